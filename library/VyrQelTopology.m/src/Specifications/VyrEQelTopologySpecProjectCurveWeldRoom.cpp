// The room that a seam weld's rows of elements need: the topology edges inside the band the rows will
// cover, found from the weld's wires, and removed.
#include "VyrEQelTopologySpecProjectCurve.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWeldRowsLocal.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopWeldRowsLocal;

namespace
{
constexpr double kCutRatio = 0.005;          // of the mesh size
constexpr double kSmallEdgeRatio = 0.02;     // of the mesh size
constexpr double kDisplacedRatio = 0.1;      // of the mesh size: a located vertex this far off has moved
constexpr double kAcrossCosine = 0.1;        // an edge less aligned with the weld than this crosses it
constexpr double kThinRowsRatio = 0.8;       // rows whose height differs more from the mesh size interfere anyway
constexpr double kFollowCosine = 0.9;        // a chain goes on along the edge this parallel
constexpr double kMaxFaceAngle = 60.0;       // degrees: on a closed support, sharper edges are kept
constexpr int kSamples = 10;

bool HasExternalCurve(const VyrQelTopEdge* edge)
{
  const VyrQelListOfTopologicalObject* links = edge->GetExternalLink();
  return links && !links->IsEmpty();
}

// An edge a chain may follow: inside a face (both its uses on it), under no external curve, not
// constrained.
bool IsFreeDouble(const VyrQelTopEdge* edge)
{
  return edge && edge->IsDouble() && !HasExternalCurve(edge) && !edge->IsConstraint();
}
}  // namespace

namespace
{
constexpr double kSmallestGapRatio = 0.001;  // of the cut tolerance: a shorter gap between contacts is none
constexpr double kShortLoopSizes = 2.0;      // a weld loop shorter than this many mesh sizes keeps its vertices
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The points located for the weld's vertices, deleted with the map that holds them.
struct LocatedRelease
{
  VyrQelMapPtrToPtr& map;
  ~LocatedRelease()
  {
    for (int i = 0; i < map.Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map.GetElement(i, key, value))
        delete static_cast<VyrQel2DPointOnSupport*>(value);
    }
  }
};

// A place on an edge, kept through cuts as an abscissa on the edge's ancestor.
struct Mark
{
  VyrQelTopEdge* ancestor = nullptr;
  double abscissa = 0.0;
};

Mark AncestorOf(VyrQelTopEdge* edge, double abscissa)
{
  Mark mark;
  VyrQelTopEdge* specEdge = nullptr;
  if (FAILED(edge->GetAncestorEdge(abscissa, mark.ancestor, mark.abscissa, specEdge, 0, nullptr)) || !mark.ancestor)
  {
    mark.ancestor = edge;
    mark.abscissa = abscissa;
  }
  return mark;
}

// The steps of VyrEQelTopologySpecProjectCurve::RemoveInterferingEdges, over the state they share:
// the weld's wires, the chains of edges found safe, then the edges removed from the rows' band and
// the weld vertices where the weld hardly turns.
class WeldRoom
{
public:
  WeldRoom(VyrEQelTopologySpecProjectCurve& owner, VyrQelTopManager* manager, VyrQelTopManagerAlgorithms* algorithms,
           const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths, double height, const double heights[3],
           VyrQelStSeedData& seed)
      : owner_(owner), height_(height), heights_(heights), seed_(seed), manager_(manager), algorithms_(algorithms),
        cells_(edges), cellPaths_(paths)
  {
  }

  HRESULT Remove()
  {
    VYR_TRY(ReadSizes());
    VYR_TRY(weld_.Initialize(manager_, cells_, cellPaths_, 1));
    result_ = weld_.ComputeWires(wires_.wires, wires_.vertices);
    if (FAILED(result_))
      return result_;
    FindSafeChains();
    for (VyrQelTopWire* item : VyrTyped<VyrQelTopWire>(wires_.wires))
      RemoveInsideBand(item);
    InactivateStraightWeldVertices();
    algorithms_->ConcateEdge(nullptr);
    return result_;
  }

private:
  HRESULT ReadSizes()
  {
    modifier_ = algorithms_ ? algorithms_->GetModifier() : nullptr;
    VyrQelTopGlobalSpecifications* specs = manager_ ? manager_->GetMeshSpecs() : nullptr;
    if (!manager_ || !modifier_ || !specs)
      return VYR_FAIL("the weld's topology has no manager, modifier or specifications");
    double minSize = 0.0, maxSize = 0.0;
    specs->GetMeshSizes(S_, minSize, maxSize);
    angle_ = specs->GetMaxEdgeTangencyAngle();
    reach_ = kRowReachRatio * S_ + height_;
    cutTolerance_ = kCutRatio * S_;
    smallEdge_ = kSmallEdgeRatio * S_;
    smallestGap_ = cutTolerance_ * kSmallestGapRatio;
    bool anyRow = false;
    for (int i = 0; i < 3; ++i)
      if (heights_[i] > 0.0)
      {
        const double r = std::min(heights_[i] / S_, S_ / heights_[i]);
        ratio_ = anyRow ? std::min(ratio_, r) : r;
        anyRow = true;
      }
    closedSupport_ = manager_->GetSupportDimension() == 3 || manager_->GetNumberOfExternalContours() < 1;
    return S_OK;
  }

  // Chains of edges leaving the weld: safe when they reach past the rows without entering their band.
  void FindSafeChains()
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires_.wires))
    {
      if (!wire)
        continue;
      weld_.ComputeVerticesLocation(wire, S_, seed_, located_);
      VyrQelListOfTopologicalObject wireVertices;
      wire->GetAllVertices(wireVertices, 3);
      VyrQelTessCurve* curve = wire->BuildCurve(1);
      if (!curve)
        continue;
      for (int i = 0; i < wireVertices.Size(); ++i)
        ChainsFromVertex(wire, static_cast<VyrQelTopVertex*>(wireVertices.GetAt(i)), curve);
      curve->Release();
    }
    for (const void* edge : interfering_)
      if (edge)
        safe_.Remove(edge);
  }

  void ChainsFromVertex(VyrQelTopWire* wire, VyrQelTopVertex* vertex, VyrQelTessCurve* curve)
  {
    if (!vertex || vertex->GetDegree(0) <= 1)
      return;
    if (vertex->IsActive() && !vertex->IsInWire())
      vertexWire_.Add(vertex, wire);
    double p[3], q[3];
    vertex->GetCurrentCoor(p);
    void* found = nullptr;
    if (located_.Lookup(vertex, found) >= 0 && found)
      static_cast<VyrQel2DPointOnSupport*>(found)->GetCoordinates(q);
    else
      std::copy(p, p + 3, q);
    double closest[3], t = 0.0, d = 0.0, T[3] = {0, 0, 0};
    curve->ClosestPoint(q, closest, t, d);
    curve->GetTangent(t, T, 0.0, 0);
    VyrQelMath::Normalize(T);
    const bool displaced = VyrMathPoint(q).DistanceTo(p) > kDisplacedRatio * S_;

    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 1, 3);
    for (int c = 0; c < connected.Size(); ++c)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(connected.GetAt(c));
      if (IsFreeDouble(edge))
        FollowChain(edge, vertex, T, displaced, curve);
    }
  }

  // The chain from the vertex along edge and on along the most parallel edges, to the rows' reach.
  void FollowChain(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, const double T[3], bool displaced,
                   VyrQelTessCurve* curve)
  {
    std::vector<VyrQelTopEdge*> chain;
    double length = 0.0;
    bool crosses = displaced;
    VyrQelTopVertex* at = vertex;
    while (edge && length < reach_)
    {
      chain.push_back(edge);
      const double edgeLength = edge->GetLengthOnTess();
      length += edgeLength;
      if (!crosses)
        crosses = Crosses(edge, at, edgeLength, T, curve);
      // Go on along the most parallel edge of the same kind.
      VyrQelTopVertex* next = OtherEnd(edge, at);
      double here[3];
      if (!next || !TangentAt(edge, next, here))
        break;
      at = next;
      edge = MostParallel(edge, next, here);
    }
    VyrQelHashPTab& into = length >= reach_ && !crosses ? safe_ : interfering_;
    for (VyrQelTopEdge* e : chain)
      into.FindOrAdd(e);
  }

  // Whether the edge, sampled from at, runs across the weld (or beside thin rows) within reach.
  bool Crosses(VyrQelTopEdge* edge, const VyrQelTopVertex* at, double edgeLength, const double T[3],
               VyrQelTessCurve* curve) const
  {
    bool crosses = false;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    const bool fromStart = a == at;
    for (int s = 0; s < kSamples && !crosses; ++s)
    {
      const double along = s * edgeLength / (kSamples - 1);
      const double abscissa = fromStart ? along : edgeLength - along;
      double Te[3], point[3];
      if (FAILED(edge->GetTangentOnTess(abscissa, Te, 0.0, 0)) || FAILED(VyrQelMath::Normalize(Te)))
        continue;
      int segment = 0;
      edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, point);
      double onWeld[3], s2 = 0.0, distance = 0.0;
      curve->ClosestPoint(point, onWeld, s2, distance);
      crosses = (std::fabs(VyrMathVector(T).Dot(Te)) > kAcrossCosine || ratio_ < kThinRowsRatio) &&
                distance < reach_;
    }
    return crosses;
  }

  static VyrQelTopEdge* MostParallel(const VyrQelTopEdge* edge, VyrQelTopVertex* next, const double here[3])
  {
    VyrQelListOfTopologicalObject around;
    next->GetConnected(VyrQelTopologicalDimension::Edge, around, 1, 3);
    VyrQelTopEdge* best = nullptr;
    double bestCosine = kFollowCosine;
    for (int k = 0; k < around.Size(); ++k)
    {
      auto* candidate = static_cast<VyrQelTopEdge*>(around.GetAt(k));
      double there[3];
      if (candidate == edge || !IsFreeDouble(candidate) || !TangentAt(candidate, next, there))
        continue;
      const double cosine = std::fabs(VyrMathVector(here).Dot(there));
      if (cosine > bestCosine)
      {
        bestCosine = cosine;
        best = candidate;
      }
    }
    return best;
  }

  // Removal of the edges that run inside the rows' band of one wire.
  void RemoveInsideBand(VyrQelTopWire* wire)
  {
    VyrQelTessCurve* curve = wire ? wire->BuildCurve(1) : nullptr;
    if (!curve)
      return;
    VyrMathBox curveBox;
    curve->Get3DBoundingBox(curveBox);
    const double curveLength = CurveLength(curve);
    VyrQelListOfTopologicalObject gathered(1);
    GatherAround(wire, gathered);

    VyrQelListOfTopologicalObject left(1);
    for (int i = 0; i < gathered.Size(); ++i)
      if (!RemoveInsideEdge(static_cast<VyrQelTopEdge*>(gathered.GetAt(i)), curve, curveBox, curveLength, left))
        break;
    static const VyrSwitch reconnect("VyrQelSeamWeldReconnect");
    if (reconnect.IsOn() && !left.IsEmpty())
      owner_.ReconnectedVertices(wire, curve, weld_, left, angle_, S_, height_, seed_);
    curve->Release();
  }

  // The edges of the domains around the wire, and of the domains around those.
  static void GatherAround(VyrQelTopWire* wire, VyrQelListOfTopologicalObject& gathered)
  {
    VyrQelListOfTopologicalObject domains(1);
    VyrQelListOfTopologicalObject ring;
    wire->GetCurrentEdges(3, &ring);
    for (int round = 0; round < 2; ++round)
    {
      for (int i = 0; i < ring.Size(); ++i)
        if (auto* edge = static_cast<VyrQelTopEdge*>(ring.GetAt(i)))
          for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
            if (VyrQelTopDomain* domain = use->GetDomain())
              domains.Append(domain);
      gathered.RemoveAll();
      for (int d = 0; d < domains.Size(); ++d)
      {
        VyrQelListOfTopologicalObject domainEdges;
        static_cast<VyrQelTopDomain*>(domains.GetAt(d))->GetEdges(domainEdges, 1, 2);
        gathered.Append(domainEdges);
      }
      ring = gathered;
    }
  }

  // One edge near the weld: cut at its contacts with the band, the pieces inside it and the short
  // ones between removed, their ends into left. False when memory ran out (the result says so).
  bool RemoveInsideEdge(VyrQelTopEdge* edge, VyrQelTessCurve* curve, const VyrMathBox& curveBox,
                        double curveLength, VyrQelListOfTopologicalObject& left)
  {
    // External by its status (not by kind: edges of external curves carry their curve's record).
    if (!edge || !edge->IsExternal() || !IsFreeDouble(edge) || safe_.Locate(edge))
      return true;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      return true;
    if (closedSupport_ && edge->GetAngleBetweenFaces() * kDegreesPerRadian > kMaxFaceAngle)
      return true;
    VyrMathBox edgeBox;
    VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
    if (FAILED(edge->Get3DBoundingBox(edgeBox, 0.0)) || !edgeBox.IsIntersecting(curveBox, reach_) || !edgeCurve)
      return true;
    const double edgeLength = CurveLength(edgeCurve);
    VyrQelTessCurveInt contacts;
    if (FAILED(contacts.Initialize(edgeCurve, curve, nullptr, TessCurveConfusion)) ||
        FAILED(edgeCurve->ComputeIntersections(curve, 0.0, edgeLength, 0.0, curveLength, reach_, &contacts, 1)))
      return true;
    if (contacts.GetNbInt() > 0)
      contacts.ComputeConfusions(reach_);
    const int n = contacts.GetNbInt();
    if (n <= 0)
      return true;
    std::vector<std::pair<double, double>> intervals;
    std::vector<Mark> cuts, solutions, gaps;
    try
    {
      intervals.reserve(static_cast<std::size_t>(n));
    }
    catch (const std::bad_alloc&)
    {
      result_ = E_OUTOFMEMORY;
      return false;
    }
    MarkContacts(edge, contacts, n, edgeLength, intervals, cuts, solutions, gaps);
    for (const Mark& cut : cuts)
      Cut(cut);
    for (const Mark& mark : solutions)
      RemovePiece(mark, false, left);
    for (const Mark& mark : gaps)
      RemovePiece(mark, true, left);
    return true;
  }

  // The contacts as intervals along the edge: the cuts at their ends, a mark inside each, and one in
  // each gap between them.
  void MarkContacts(VyrQelTopEdge* edge, VyrQelTessCurveInt& contacts, int n, double edgeLength,
                    std::vector<std::pair<double, double>>& intervals, std::vector<Mark>& cuts,
                    std::vector<Mark>& solutions, std::vector<Mark>& gaps) const
  {
    for (int k = 1; k <= n; ++k)
    {
      double on[3], other[3], distance = 0.0;
      int k1 = 0, k2 = 0;
      if (FAILED(contacts.GetInt(k, on, other, distance, k1, k2)))
        continue;
      intervals.emplace_back(std::min(on[0], on[1]), std::max(on[0], on[1]));
      cuts.push_back(AncestorOf(edge, intervals.back().first));
      cuts.push_back(AncestorOf(edge, intervals.back().second));
    }
    std::sort(intervals.begin(), intervals.end(),
              [](const auto& x, const auto& y) { return x.first + x.second < y.first + y.second; });
    double from = 0.0;
    for (const auto& [s0, s1] : intervals)
    {
      if (s0 - from > smallestGap_)
        gaps.push_back(AncestorOf(edge, 0.5 * (from + s0)));
      solutions.push_back(AncestorOf(edge, 0.5 * (s0 + s1)));
      from = std::max(from, s1);
    }
    if (edgeLength - from > smallestGap_)
      gaps.push_back(AncestorOf(edge, 0.5 * (from + edgeLength)));
  }

  void Cut(const Mark& cut)
  {
    VyrQelTopEdge* current = nullptr;
    double at = 0.0;
    cut.ancestor->GetCurrentAbsc(cut.abscissa, current, at);
    const double length = current ? current->GetLengthOnTess() : 0.0;
    if (!current || length <= 0.0)
      return;
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    modifier_->CutEdgeOrBetter(current, at / length, cutTolerance_, vertex, first, second, kind);
  }

  void RemovePiece(const Mark& mark, bool onlyShort, VyrQelListOfTopologicalObject& left)
  {
    VyrQelTopEdge* current = nullptr;
    double at = 0.0;
    mark.ancestor->GetCurrentAbsc(mark.abscissa, current, at);
    if (!current || !current->IsActive() || (onlyShort && current->GetLengthOnTess() >= S_))
      return;
    VyrQelTopVertex* v0 = nullptr;
    VyrQelTopVertex* v1 = nullptr;
    current->GetCurrentVertices(v0, v1);
    if (v0)
      left.Append(v0);
    if (v1)
      left.Append(v1);
    VyrQelTopDomain* domain = nullptr;
    modifier_->InactivateEdge(current, domain, 0, 1, nullptr);
    modifier_->StreamConstraintState(current, 0);
  }

  // Weld vertices where the weld hardly turns go, unless they end a small weld edge.
  void InactivateStraightWeldVertices()
  {
    for (int i = vertexWire_.Size() - 1; i >= 0; --i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (!vertexWire_.GetElement(i, key, value))
        continue;
      auto* vertex = static_cast<VyrQelTopVertex*>(key);
      auto* wire = static_cast<VyrQelTopWire*>(value);
      if (!IsInactivable(vertex))
        continue;
      VyrQelTessCurve* curve = wire->BuildCurve(1);
      if (!curve)
        continue;
      const bool keepVertex = KeepsVertex(vertex, wire, curve);
      curve->Release();
      if (keepVertex)
        continue;
      VyrQelTopEdgeWire* merged = nullptr;
      modifier_->InactivateVertex(vertex, merged, 1, nullptr);
      if (VyrTrace* print = Print())
        print->TraPrint("VyrEQelTopologySpecProjectCurve::RemoveInterferingEdges: Inactivate vertex = %u connected "
                        "to small edge \n",
                        vertex->GetTag());
    }
  }

  // Whether the weld turns at the vertex, over a mesh size on each side, by more than the tangency
  // angle (and the vertex ends no small weld edge), or is a loop too short to tell.
  bool KeepsVertex(VyrQelTopVertex* vertex, VyrQelTopWire* wire, VyrQelTessCurve* curve) const
  {
    const double L = CurveLength(curve);
    double p[3], closest[3], t = 0.0, d = 0.0;
    vertex->GetCurrentCoor(p);
    curve->ClosestPoint(p, closest, t, d);
    double t0 = t - S_, t1 = t + S_;
    if (wire->IsLoop())
    {
      if (L < kShortLoopSizes * S_)
        return true;
      t0 = t0 < 0.0 ? t0 + L : t0;
      t1 = t1 > L ? t1 - L : t1;
    }
    else
    {
      t0 = std::max(t0, 0.0);
      t1 = std::min(t1, L);
    }
    double a[3], b[3], u[3], w[3];
    int segment = 0;
    curve->GetCoorOnTess(t0, segment, a);
    curve->GetCoorOnTess(t1, segment, b);
    const double turn =
        Unit(a, p, u) && Unit(p, b, w) ? std::acos(std::clamp(VyrMathVector(u).Dot(w), -1.0, 1.0)) : 0.0;
    if (!(turn > angle_))
      return false;
    bool endsSmall = false;
    VyrQelListOfTopologicalObject current;
    wire->GetCurrentEdges(0, &current);
    for (int k = 0; k < current.Size() && !endsSmall; ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(current.GetAt(k));
      VyrQelTopVertex* v0 = nullptr;
      VyrQelTopVertex* v1 = nullptr;
      if (edge)
        edge->GetCurrentVertices(v0, v1);
      endsSmall = edge && (v0 == vertex || v1 == vertex) && edge->GetLengthOnTess() < smallEdge_;
    }
    return !endsSmall;
  }

  VyrEQelTopologySpecProjectCurve& owner_;
  const double height_;
  const double* heights_;
  VyrQelStSeedData& seed_;

  VyrQelTopManager* const manager_;
  VyrQelTopManagerAlgorithms* const algorithms_;
  VyrQelTopModifier* modifier_ = nullptr;
  double S_ = 0.0;  // the mesh size
  double angle_ = 0.0;
  double reach_ = 0.0;  // how far the rows reach from the weld
  double cutTolerance_ = 0.0;
  double smallEdge_ = 0.0;
  double smallestGap_ = 0.0;
  double ratio_ = 1.0;  // of the rows' heights to the mesh size, the smaller way round
  bool closedSupport_ = false;
  HRESULT result_ = S_OK;

  // Declared in the order they are built, so that they go in the reverse order.
  VyrQelTopSeamWeld weld_;
  VyrListPtrVyrCell cells_;
  VyrQelListOfPath cellPaths_;
  WeldWires wires_;
  VyrQelHashPTab safe_{100, 152};
  VyrQelHashPTab interfering_{100, 152};
  VyrQelMapPtrToPtr located_{192, 100};
  VyrQelMapPtrToPtr vertexWire_{192, 100};
  LocatedRelease releaseLocated_{located_};
};
}  // namespace

HRESULT VyrEQelTopologySpecProjectCurve::RemoveInterferingEdges(const VyrListPtrVyrCell& edges,
                                                                const VyrQelListOfPath& paths, double height,
                                                                const double heights[3], VyrQelStSeedData& seed)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  WeldRoom room(*this, manager, algorithms, edges, paths, height, heights, seed);
  return room.Remove();
}
