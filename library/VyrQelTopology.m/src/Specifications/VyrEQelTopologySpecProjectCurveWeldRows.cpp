// The seam-weld side of the project-curve specification. Once every specification is applied, the
// extremity vertices of each weld wire stay in the topology and are constrained, so that the
// simplification and the meshers keep a node at each end of the weld. The weld's rows of elements
// need room: the topology edges inside the band they will cover are handed to the feature
// interactions, or removed here.
#include "VyrEQelTopologySpecProjectCurve.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kKeepDistanceRatio = 0.3;   // of the mesh size: an extremity this far inside a wire edge is activated
constexpr double kShortEdgeRatio = 0.001;    // of the scale: shorter active edges do not hold an extremity
constexpr double kRowReachRatio = 0.9;       // of the mesh size, added to the rows' height
constexpr double kCutRatio = 0.005;          // of the mesh size
constexpr double kSmallEdgeRatio = 0.02;     // of the mesh size
constexpr double kDisplacedRatio = 0.1;      // of the mesh size: a located vertex this far off has moved
constexpr double kAcrossCosine = 0.1;        // an edge less aligned with the weld than this crosses it
constexpr double kThinRowsRatio = 0.8;       // rows whose height differs more from the mesh size interfere anyway
constexpr double kFollowCosine = 0.9;        // a chain goes on along the edge this parallel
constexpr double kMaxFaceAngle = 60.0;       // degrees: on a closed support, sharper edges are kept
constexpr int kSamples = 10;
constexpr double kReconnectTolerance = 0.001;   // of the mesh size
constexpr double kReconnectEndRatio = 1e-8;     // of the mesh size
constexpr double kReconnectSnapRatio = 0.1;     // of the mesh size
constexpr double kReconnectAcrossCosine = 0.866;
constexpr double kRowOffsetFactor = 1.1;        // of the rows' height

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

bool Unit(const double from[3], const double to[3], double u[3])
{
  for (int i = 0; i < 3; ++i)
    u[i] = to[i] - from[i];
  return SUCCEEDED(VyrQelMath::Normalize(u));
}

double CurveLength(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
}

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

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  return a == vertex ? b : a;
}

// The tangent of an edge at one of its ends, pointing out of the edge.
bool TangentAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex, double tangent[3])
{
  return SUCCEEDED(edge->GetTangentOnTess(vertex, tangent, 0.0, 0)) && SUCCEEDED(VyrQelMath::Normalize(tangent));
}

bool IsInactivable(VyrQelTopVertex* vertex)
{
  return vertex && VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2);
}

// The seam weld's wires as topology wires, with the vertices where they touch.
struct WeldWires
{
  ~WeldWires()
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      delete wire;
  }
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject vertices;
};
}  // namespace

HRESULT VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities(const VyrListPtrVyrCell& edges,
                                                                      const VyrQelListOfPath& paths, int mode,
                                                                      bool multipleProjection)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || !support || !specs)
    return E_FAIL;
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  specs->GetMeshSizes(meshSize, minSize, maxSize);
  const double keep = kKeepDistanceRatio * meshSize;
  const double shortest = kShortEdgeRatio * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());

  VyrQelTopSeamWeld weld;
  VyrListPtrVyrCell cells = edges;
  VyrQelListOfPath cellPaths = paths;
  VYR_TRY(weld.Initialize(manager, cells, cellPaths, mode));

  VyrQelListOfTopologicalObject vertices;
  bool oneByOne = false;
  if (multipleProjection)
  {
    unsigned char multiple = 0;
    oneByOne = SUCCEEDED(weld.ComputeExtremityVerticesForMultipleProjection(vertices, multiple)) && multiple &&
               !vertices.IsEmpty();
  }
  if (!oneByOne)
  {
    vertices.RemoveAll();
    if (FAILED(weld.ComputeExtremityVertices(vertices)))
      return S_OK;
  }

  auto constrain = [&](VyrQelTopVertex* vertex, const char* format) {
    modifier->StreamConstraintState(vertex, 1);
    if (VyrTrace* print = Print())
      print->TraPrint(format, vertex->GetTag());
  };
  const int step = oneByOne ? 1 : 2;
  for (int g = 0; g < vertices.Size(); g += step)
  {
    auto* first = static_cast<VyrQelTopVertex*>(vertices.GetAt(g));
    VyrQelTopVertex* second = step == 2 && g + 1 < vertices.Size() ? static_cast<VyrQelTopVertex*>(vertices.GetAt(g + 1)) : nullptr;
    if (step == 2 && first == second)
      continue;
    for (VyrQelTopVertex* vertex : {first, second})
    {
      if (!vertex)
        continue;
      if (IsInactivable(vertex))
      {
        VyrQelTopEdge* a = nullptr;
        VyrQelTopEdge* b = nullptr;
        VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, a, b);
        const int external = static_cast<int>(VyrQelTopEdgeKind::External);
        if (a && b && a->IsEdgeType(external) && b->IsEdgeType(external) && a->IsConstraint() == b->IsConstraint() &&
            a->GetLengthOnTess() >= shortest && b->GetLengthOnTess() >= shortest)
          constrain(vertex, "VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities I: vertex = %u \n");
        continue;
      }
      if (vertex->IsInWire())
      {
        VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (wire)
          wire->GetCurrentVertices(start, end);
        if (!wire || !start || !end)
          continue;
        double position = -1.0, walked = 0.0;
        for (int c = 0; c < wire->GetNumberOfComponents(); ++c)
        {
          VyrQelTopEdge* component = nullptr;
          VyrQelTopVertex* c0 = nullptr;
          VyrQelTopVertex* c1 = nullptr;
          int orientation = 1;
          if (FAILED(wire->GetComponentAt(c, component, c0, c1, orientation)) || !component)
            continue;
          if ((orientation == 1 ? c0 : c1) == vertex)
          {
            position = walked;
            break;
          }
          walked += component->GetLengthOnTess();
        }
        const double length = wire->GetLengthOnTess();
        bool activate = false;
        if (position >= keep)
          activate = position <= length - keep || IsInactivable(end);
        else
          activate = IsInactivable(start) && (position <= length - keep || IsInactivable(end));
        if (!activate)
          continue;
        VyrQelTopEdge* e1 = nullptr;
        VyrQelTopEdge* e2 = nullptr;
        modifier->ActivateVertex(vertex, e1, e2);
      }
      if (vertex->IsActive() && !vertex->IsInWire())
        constrain(vertex, "VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities A: vertex = %u \n");
    }
  }
  return S_OK;
}

HRESULT VyrEQelTopologySpecProjectCurve::ComputeFeatureInteractions(const VyrListPtrVyrCell& edges,
                                                                    const VyrQelListOfPath& paths, double,
                                                                    const double heights[3], VyrQelStSeedData& seed)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !algorithms || !specs)
    return E_FAIL;
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  specs->GetMeshSizes(meshSize, minSize, maxSize);
  VyrQelTopSeamWeld weld;
  VyrListPtrVyrCell cells = edges;
  VyrQelListOfPath cellPaths = paths;
  VYR_TRY(weld.Initialize(manager, cells, cellPaths, 1));
  WeldWires wires;
  const HRESULT computed = weld.ComputeWires(wires.wires, wires.vertices);
  if (SUCCEEDED(computed))
  {
    std::vector<double> rows;
    for (int i = 0; i < 3; ++i)
      if (heights[i] > 0.0)
        rows.push_back(heights[i]);
    VyrQelTopFeatureInteractions interactions(algorithms);
    if (SUCCEEDED(interactions.Initialize(wires.wires, static_cast<int>(rows.size()), rows.data(), &weld, &seed,
                                          kRowReachRatio * meshSize)))
      interactions.Run();
  }
  return computed;
}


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
    closedSupport_ = manager_->GetSupportDimension() == 3 || manager_->GetNumberOfExternalContours() == 0;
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

HRESULT VyrEQelTopologySpecProjectCurve::ReconnectedVertices(VyrQelTopWire* wire, VyrQelTessCurve* curve,
                                                             VyrQelTopSeamWeld& weld,
                                                             VyrQelListOfTopologicalObject& vertices, double angle,
                                                             double meshSize, double height, VyrQelStSeedData& seed)
{
  if (!wire || !curve)
    return E_INVALIDARG;
  if (vertices.IsEmpty())
    return S_OK;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support || !modifier)
    return VYR_FAIL("no topology manager, tessellated support or modifier");
  if (wire->GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edge");
  const double tolerance = kReconnectTolerance * meshSize;
  const double endTolerance = kReconnectEndRatio * meshSize;
  const double snap = kReconnectSnapRatio * meshSize;

  // The weld's nodes on its curve.
  VyrQelArrayOfPtr objects;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
    objects.Append(wire->GetEdges().GetAt(i));
  int count = 0;
  double* points = nullptr;
  if (FAILED(weld.ComputeProjectionPoints(objects, 0, seed, 0, count, points, nullptr)) || !points || count == 0)
  {
    delete[] points;
    return S_OK;
  }
  const int n = curve->GetNumberOfPoints();
  double first[3], last[3];
  curve->GetCoordinatesAt(0, first);
  curve->GetCoordinatesAt(n - 1, last);
  const bool closed = VyrMathPoint(first).DistanceTo(last) < endTolerance;
  if (closed)
    --count;
  double* parameters = nullptr;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  const HRESULT projected = VyrQelTopSeamWeld::ProjectOnSupport(curve, closed ? 1 : 0, count, 0, scale, points,
                                                                parameters);
  delete[] points;
  if (FAILED(projected) || !parameters)
    return S_OK;
  const std::vector<double> nodes(parameters, parameters + count);
  delete[] parameters;
  const double L = CurveLength(curve);

  struct Reconnection
  {
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* edgeAncestor = nullptr;
    double edgeAbscissa = 0.0;
    VyrQelTopEdge* weldAncestor = nullptr;
    double weldAbscissa = 0.0;
    double point[3] = {0, 0, 0};
  };
  std::vector<Reconnection> records;
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (!vertex || !vertex->IsActive() || vertex->IsInWire() || vertex->GetDegree(0) != 1)
      continue;
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 1, 3);
    auto* edge = connected.Size() == 1 ? static_cast<VyrQelTopEdge*>(connected.GetAt(0)) : nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetCurrentVertices(a, b);
    if (!edge || !a || !b || !edge->GetCurveOnSupport())
      continue;
    const double edgeLength = edge->GetLengthOnTess();
    const int k = VyrQelMath::ComputeNumberOfNode(edgeLength, meshSize);
    const double step = edgeLength / (k + 1);
    double p[3], closest[3], t = 0.0, d = 0.0;
    vertex->GetCurrentCoor(p);
    curve->ClosestPoint(p, closest, t, d);
    if (t < endTolerance || t > L - endTolerance)
      continue;
    double u[3], Te[3];
    if (!Unit(closest, p, u) || !TangentAt(edge, vertex, Te) ||
        std::fabs(VyrMathVector(u).Dot(Te)) < kReconnectAcrossCosine)
      continue;

    // The two node parameters around t, the nearer first.
    std::vector<double> candidates;
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j)
      if (nodes[j] <= t && t <= nodes[j + 1])
      {
        const bool lowFirst = t - nodes[j] <= nodes[j + 1] - t;
        candidates = lowFirst ? std::vector<double>{nodes[j], nodes[j + 1]} : std::vector<double>{nodes[j + 1], nodes[j]};
        break;
      }
    if (candidates.empty())
    {
      if (!closed || nodes.empty())
        continue;
      candidates = t < nodes.front() ? std::vector<double>{nodes.back(), nodes.front()}
                                     : std::vector<double>{nodes.front(), nodes.back()};
    }
    const bool fromStart = a == vertex;
    for (double c : candidates)
    {
      VyrQelTopEdge* weldEdge = nullptr;
      double weldAbscissa = 0.0;
      if (FAILED(wire->GetAbscissa(c, weldEdge, weldAbscissa)) || !weldEdge)
        continue;
      const double weldLength = weldEdge->GetLengthOnTess();
      if (weldAbscissa < snap)
        weldAbscissa = 0.0;
      else if (weldLength - weldAbscissa < snap)
        weldAbscissa = weldLength;
      double before[3], after[3], D[3];
      int segment = 0;
      curve->GetCoorOnTess(std::max(c - step, 0.0), segment, before);
      curve->GetCoorOnTess(std::min(c + step, L), segment, after);
      if (!Unit(before, after, D))
        continue;
      // The side of the weld the dangling edge lies on, on the face under the weld.
      VyrQel2DPointOnSupport best;
      double bestSide = -1.0, X[3] = {0, 0, 0};
      for (VyrQelTopEdgeUse* use = weldEdge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQel2DPointOnSupport onUse;
        double normal[3];
        if (FAILED(weldEdge->PlacePointOnSupportFromUse(onUse, use, weldAbscissa)) || FAILED(onUse.EvalDirection(normal)))
          continue;
        const double cross[3] = {normal[1] * D[2] - normal[2] * D[1], normal[2] * D[0] - normal[0] * D[2],
                                 normal[0] * D[1] - normal[1] * D[0]};
        const double side = std::fabs(VyrMathVector(cross).Dot(u));
        if (side > bestSide)
        {
          bestSide = side;
          best = onUse;
          const double sign = VyrMathVector(cross).Dot(u) < 0.0 ? -1.0 : 1.0;
          for (int q = 0; q < 3; ++q)
            X[q] = sign * cross[q];
        }
      }
      if (bestSide < 0.0 || FAILED(VyrQelMath::Normalize(X)))
        continue;
      best.Displace(X, kRowOffsetFactor * height, nullptr, VyrQelPointOnSupport::Geodesic);
      double P[3], K[3], N[3];
      best.GetCoordinates(P);
      curve->GetCoorOnTess(c, segment, K);
      if (!Unit(K, P, N))
        continue;
      // Walk the dangling edge from the vertex until it heads for the row's offset point.
      const double edgeLengthOnCurve = edge->GetLengthOnTess();
      bool found = false;
      double hit = 0.0;
      for (double along = 0.0; along + step <= edgeLengthOnCurve + 1e-12; along += step)
      {
        const double abscissa = fromStart ? along : edgeLengthOnCurve - along;
        const double nextAbscissa = fromStart ? along + step : edgeLengthOnCurve - along - step;
        double e0[3], e1[3], w1[3], w2[3];
        edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, e0);
        edge->GetCurveOnSupport()->GetCoorOnTess(nextAbscissa, segment, e1);
        if (!Unit(P, e0, w1) || !Unit(e0, e1, w2))
          continue;
        const double a1 = std::acos(std::clamp(VyrMathVector(N).Dot(w1), -1.0, 1.0));
        const double a2 = std::acos(std::clamp(VyrMathVector(w2).Dot(w1), -1.0, 1.0));
        if (a1 <= angle && a2 <= angle)
        {
          found = a1 < angle && a2 < angle;
          hit = abscissa;
          break;
        }
      }
      if (!found)
        continue;
      Reconnection record;
      record.vertex = vertex;
      VyrQelTopEdge* specEdge = nullptr;
      if (FAILED(edge->GetAncestorEdge(hit, record.edgeAncestor, record.edgeAbscissa, specEdge, 0, nullptr)) ||
          !record.edgeAncestor)
      {
        record.edgeAncestor = edge;
        record.edgeAbscissa = hit;
      }
      if (FAILED(weldEdge->GetAncestorEdge(weldAbscissa, record.weldAncestor, record.weldAbscissa, specEdge, 0,
                                           nullptr)) ||
          !record.weldAncestor)
      {
        record.weldAncestor = weldEdge;
        record.weldAbscissa = weldAbscissa;
      }
      std::copy(P, P + 3, record.point);
      records.push_back(record);
      break;
    }
  }

  for (const Reconnection& record : records)
  {
    VyrQelTopEdge* weldEdge = nullptr;
    VyrQelTopEdge* danglingEdge = nullptr;
    double weldAt = 0.0, edgeAt = 0.0;
    record.weldAncestor->GetCurrentAbsc(record.weldAbscissa, weldEdge, weldAt);
    record.edgeAncestor->GetCurrentAbsc(record.edgeAbscissa, danglingEdge, edgeAt);
    if (!weldEdge || !danglingEdge)
      continue;
    VyrQelTopVertex* weldVertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    const double weldLength = weldEdge->GetLengthOnTess();
    modifier->CutEdgeOrBetter(weldEdge, weldLength > 0.0 ? weldAt / weldLength : 0.0, tolerance, weldVertex, first,
                              second, kind);
    if (!weldVertex)
      continue;
    VyrQelTopVertex* edgeVertex = nullptr;
    first = second = nullptr;
    const double danglingLength = danglingEdge->GetLengthOnTess();
    modifier->CutEdgeOrBetter(danglingEdge, danglingLength > 0.0 ? edgeAt / danglingLength : 0.0, tolerance,
                              edgeVertex, first, second, kind);
    if (!edgeVertex)
      continue;
    // The piece of the dangling edge between the vertex and the cut goes; there is none when the cut
    // falls on the vertex itself (the cut then hands back the whole edge as its first piece).
    VyrQelTopEdge* piece = nullptr;
    if (edgeVertex == record.vertex)
      first = second = nullptr;
    for (VyrQelTopEdge* candidate : {first, second})
      if (candidate && (OtherEnd(candidate, record.vertex) != nullptr))
      {
        VyrQelTopVertex* v0 = nullptr;
        VyrQelTopVertex* v1 = nullptr;
        candidate->GetCurrentVertices(v0, v1);
        if (v0 == record.vertex || v1 == record.vertex)
          piece = candidate;
      }
    if (!piece && !first && !second && edgeVertex != record.vertex)
      piece = danglingEdge;
    // A dangling edge that already heads for the offset point from its vertex keeps all of itself:
    // the vertex is joined to the weld in the domain the edge lies in.
    VyrQelTopDomain* domain = nullptr;
    if (piece)
    {
      modifier->InactivateEdge(piece, domain, 0, 1, nullptr);
      modifier->StreamConstraintState(piece, 0);
    }
    else if (edgeVertex == record.vertex && danglingEdge->GetFirstUse())
      domain = danglingEdge->GetFirstUse()->GetDomain();
    if (!domain)
      continue;
    VyrRawColl<double> coordinates{record.point[0], record.point[1], record.point[2]};
    VyrQelListOfTopologicalObject created;
    modifier->CreateEdgesFromVertices(weldVertex, edgeVertex, domain, coordinates, tolerance, created, nullptr);
    for (int i = 0; i < created.Size(); ++i)
      if (VyrTrace* print = Print())
        print->TraPrint("VyrEQelTopologySpecProjectCurve::ReconnectedVertices: edge = %u has been created \n",
                        created.GetAt(i) ? created.GetAt(i)->GetTag() : 0u);
  }
  return S_OK;
}
