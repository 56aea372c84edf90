// The feature interaction solver: its set-up and run order, and the analysis of a reference wire:
// the chains that leave it across the band (left alone), the edges near it, their proximities with
// its curve, and the stretches of a wire that lie inside the band.
#include "VyrQelTopFeatureInteractions.h"

#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInteractionGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
using Geometry = VyrQelTopInteractionGeometry;
using Dim = VyrQelTopologicalDimension;

constexpr double kBandToleranceOfDistance = 0.7;
// A mesh size of 10 without a distance gives a tolerance of 6.3; a distance of 10 gives 7.
constexpr double kBandToleranceOfSize = 0.63;    // of the mesh size, without a distance
constexpr double kFarMoveRatio = 0.25;           // of the mesh size: a weld moves the vertex far
// Both ends of the edge are included, so 10 samples make 9 equal intervals.
constexpr int kChainSamples = 10;
// Tangents less than 75 degrees apart count as running along the reference, the others as crossing
// it.
constexpr double kAcrossCosine = 0.25881904510252074;  // cos 75 degrees
constexpr double kThinLayersRatio = 0.8;
// A chain continues only into an edge within about 26 degrees of its own direction.
constexpr double kFollowCosine = 0.9;
constexpr int kNearbyRings = 3;
constexpr double kMaxFaceAngle = 60.0 * std::numbers::pi / 180.0;
constexpr double kEndRatio = 0.001;              // of the scale: at an end of the reference curve
constexpr double kBeyondEndCosine = 0.707;
constexpr double kCoverageRatio = 0.001;         // of the band radius: the border-following tolerance
constexpr double kGrazingAngle = 45.0;           // degrees
constexpr double kFollowsBorder = 0.98;
constexpr double kGrazingShare = 0.7;

// Used both as a filter for queries and as a mask; the status test on a vertex asks for both bits.
constexpr int kActiveExternal = 0x1 | 0x2;
constexpr int kExternalSpecEdge = 0x8000;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// An edge that may carry stray topology: inside a face, made by no external specification, not
// constrained.
bool IsFreeDouble(const VyrQelTopEdge* edge)
{
  return edge && edge->IsDouble() && !(edge->GetStatus() & kExternalSpecEdge) && !edge->IsConstraint();
}

// The location objects of a weld's vertices, freed with the map.
struct Locations
{
  VyrQelMapPtrToPtr map{192, 100};
  ~Locations()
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

// The set answers whether an edge is known and the vector keeps the order of first arrival, so
// later loops do not depend on hash order.
void AppendUnique(std::vector<VyrQelTopEdge*>& into, std::unordered_set<const VyrQelTopEdge*>& seen,
                  VyrQelTopEdge* edge)
{
  if (edge && seen.insert(edge).second)
    into.push_back(edge);
}
}  // namespace

VyrQelTopEdgeProximity::VyrQelTopEdgeProximity() = default;
VyrQelTopEdgeProximity::~VyrQelTopEdgeProximity() = default;

// The index holds positions in _Entries, not pointers, so it stays right when the vector grows.
// Null means that the edge has no record.
VyrQelTopFeatureInteractions::Proximity* VyrQelTopFeatureInteractions::ProximityMap::Find(const VyrQelTopEdge* edge) const
{
  const auto found = _Index.find(edge);
  return found == _Index.end() ? nullptr : _Entries[found->second].second.get();
}

// Returns the record already there for a known edge, so what was stored in it is kept. Records are
// allocated one by one, and their addresses survive later additions.
VyrQelTopFeatureInteractions::Proximity* VyrQelTopFeatureInteractions::ProximityMap::Add(VyrQelTopEdge* edge)
{
  if (Proximity* existing = Find(edge))
    return existing;
  // The position must be taken before the entry is appended: the current size is the slot that the
  // new entry will get.
  _Index.emplace(edge, _Entries.size());
  _Entries.emplace_back(edge, std::make_unique<Proximity>());
  return _Entries.back().second.get();
}

VyrQelTopFeatureInteractions::VyrQelTopFeatureInteractions(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{
}

VyrQelTopFeatureInteractions::~VyrQelTopFeatureInteractions()
{
  // The given wires to modify are deleted by the planning; any left over were never taken.
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_GivenWires))
    delete wire;
}

// Gives 0 when the algorithms, the manager or the specifications are absent, which Run takes as
// having no band.
double VyrQelTopFeatureInteractions::MeshSize() const
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  if (specs)
    specs->GetMeshSizes(meshSize, minSize, maxSize);
  return meshSize;
}

// Checks the arguments before storing anything, so a refused call leaves the solver as it was.
// Heights may be zero but not negative, and a negative distance means that none is given.
HRESULT VyrQelTopFeatureInteractions::Initialize(const VyrQelArrayOfPtr& wires, int count, const double* heights,
                                                 VyrQelTopSeamWeld* weld, VyrQelStSeedData* seed, double distance)
{
  if (wires.IsEmpty() || count < 1 || !heights)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (heights[i] < 0.0)
      return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;

  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    _Wires.push_back(wire);
  _Heights.assign(heights, heights + count);
  _Height = 0.0;
  // The layers are stacked: heights of 2, 3 and 5 make a total of 10.
  for (double height : _Heights)
    _Height += height;
  _Weld = weld;
  _Seed = seed;
  if (distance >= 0.0)
  {
    _Distance = distance;
    _Tolerance = kBandToleranceOfDistance * distance;
  }
  else
    _Tolerance = kBandToleranceOfSize * MeshSize();
  _Interactions = 0;
  return S_OK;
}

// S_FALSE means there was nothing to do, either no wire or no mesh size; E_UNEXPECTED means the
// set-up is incomplete.
HRESULT VyrQelTopFeatureInteractions::Run()
{
  if (_Wires.empty())
    return S_FALSE;
  if (!_Algorithms || _Heights.empty())
    return E_UNEXPECTED;
  // Every measure of the band is a share of the mesh size: without one there is no band.
  if (!(MeshSize() > 0.0))
    return S_FALSE;

  // Equal reference wires are treated once.
  for (std::size_t i = 0; i < _Wires.size(); ++i)
    for (std::size_t j = i + 1; _Wires[i] && j < _Wires.size(); ++j)
      if (_Wires[j] && _Wires[i]->IsEqual(_Wires[j], 0))
        _Wires[j] = nullptr;
  // Duplicates are only nulled inside the double loop and removed here, so the indices stay valid
  // while pairs are compared.
  std::erase(_Wires, nullptr);

  // One wire is fully treated before the next is analysed, so the analysis of a later wire works
  // on the topology its predecessors left.
  for (VyrQelTopWire* wire : _Wires)
  {
    VyrQelListOfTopologicalObject all;
    wire->GetAllVertices(all, 0);
    // The vertices are noted before the topology is modified and handed to the planning of the
    // modifications.
    WireSet vertices;
    for (const VyrQelTopVertex* vertex : VyrTyped<const VyrQelTopVertex>(all))
      vertices.insert(vertex);
    // Comes first because ComputeProximities asks IsTransverse for each edge; the set is rebuilt
    // for each wire.
    const HRESULT transverse = ComputeTransverseEdges({wire});
    if (FAILED(transverse))
      return transverse;
    std::vector<VyrQelTopEdge*> nearby;
    ComputeNearbyEdges(wire, nearby);
    ComputeModifications(wire, nearby, vertices);
    ExecuteTopologyModification(wire);
  }
  // Runs once, after the last wire; a failed transverse analysis returns before it.
  InactivateVertices();
  return S_OK;
}

// Follows the chains of free edges that leave each wire vertex, up to the length Reach() gives. A
// chain is transverse when no sample of it runs along the reference nearby and it either goes the
// whole way or ends on the free boundary.
HRESULT VyrQelTopFeatureInteractions::ComputeTransverseEdges(const std::vector<VyrQelTopWire*>& wires)
{
  _Transverse.clear();
  if (wires.empty())
    return S_FALSE;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager || _Heights.empty() || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double M = MeshSize();
  const double D = Reach();

  // How far the layer heights are from the mesh size.
  double ratio = 1.0;
  for (double h : _Heights)
    if (h > 0.0)
    {
      // Folds each height to a ratio of at most 1, whichever side of the mesh size it is on. With
      // a mesh size of 10, heights of 4 and 20 give 0.4 and 0.5, and the smaller, 0.4, is kept.
      // Zero heights are skipped, since they would force the ratio to 0.
      const double q = h / M;
      ratio = std::min(ratio, q > 1.0 ? M / h : q);
    }

  // Edges of chains that failed the test. They are removed from the set at the end, so an edge
  // shared with an accepted chain is excluded whatever the order of the vertices.
  std::vector<VyrQelTopEdge*> others;
  for (VyrQelTopWire* wire : wires)
  {
    VyrQelTessCurve* built = wire ? wire->BuildCurve(1) : nullptr;
    if (!built)
      continue;
    const Geometry::CurveHandle curve(built);
    Locations located;
    // Where the weld will put the vertices, needed because the chains must be judged from there;
    // without weld and seed the map stays empty and the present positions serve.
    if (_Weld && _Seed)
      _Weld->ComputeVerticesLocation(wire, M, *_Seed, located.map);

    VyrQelListOfTopologicalObject vertices;
    wire->GetAllVertices(vertices, kActiveExternal);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      const int degree = vertex->GetDegree(0);
      // A vertex shared by several wires is recorded once, with the first wire that meets it.
      if ((vertex->GetStatus() & kActiveExternal) == kActiveExternal && degree > 1 &&
          _WireVertexSet.insert(vertex).second)
        _WireVertices.emplace_back(vertex, wire);

      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(Dim::Edge, edges, kActiveExternal, 0);
      const VyrMathVector P = Geometry::Coordinates(vertex);
      VyrMathVector Q = P;
      void* location = nullptr;
      if (located.map.Lookup(vertex, location) >= 0 && location)
        static_cast<VyrQel2DPointOnSupport*>(location)->GetCoordinates(Q.Data());
      // Stores the abscissa of the vertex's final position on the first wire that reaches it, or
      // -1 when the projection fails. It is done before the degree test so that vertices without a
      // chain have one too.
      if (!_VertexAbscissas.count(vertex))
      {
        VyrQelTopEdge* onEdge = nullptr;
        double edgeAbscissa = 0.0, distance = 0.0, closest[3], along = -1.0;
        if (FAILED(wire->ComputeDistance(Q.Data(), onEdge, edgeAbscissa, distance, closest, &along)))
          along = -1.0;
        _VertexAbscissas[vertex] = along;
      }
      if (degree <= 1)
        continue;
      const Geometry::Foot foot = Geometry::Closest(curve.get(), Q);
      const VyrMathVector T = Geometry::TangentAt(curve.get(), foot.s, M);
      // With a mesh size of 10, a weld moving the vertex by more than 2.5 distorts the edges
      // around it, so their chains start as found and cannot be transverse.
      const bool movesFar = (Q - P).Norm() > kFarMoveRatio * M;

      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (!IsFreeDouble(edge))
          continue;
        bool found = movesFar;
        // Set when the chain cannot or need not go further: full length covered, closed on itself,
        // or an edge without usable ends.
        bool reached = false;
        std::vector<VyrQelTopEdge*> chain;
        std::unordered_set<const VyrQelTopEdge*> inChain;
        double length = 0.0;
        VyrQelTopVertex* at = vertex;
        VyrQelTopVertex* last = vertex;
        // Goes on after found is set, because all edges of the chain must be known to be excluded
        // together.
        while (edge && length < D)
        {
          // A chain closing on itself would lap for ever: it has gone as far as it can.
          if (!inChain.insert(edge).second)
          {
            reached = true;
            break;
          }
          chain.push_back(edge);
          const double edgeLength = edge->GetLengthOnTess();
          length += edgeLength;
          VyrQelTopVertex* a = nullptr;
          VyrQelTopVertex* b = nullptr;
          if (!Geometry::Ends(edge, a, b))
          {
            reached = true;
            break;
          }
          // Tells whether the edge is walked from its first end; the samples and the next vertex
          // depend on it.
          const bool fromStart = a == at;
          VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
          for (int k = 0; !found && k < kChainSamples; ++k)
          {
            const double along = k * edgeLength / (kChainSamples - 1);
            // Counts from the vertex the walk arrived at. On an edge of length 9 the samples are
            // at 0, 1, ... 9, or at 9, 8, ... 0 when it is walked backwards.
            const double s = fromStart ? along : edgeLength - along;
            const VyrMathVector tangent = Geometry::EdgeTangentAt(edge, s, M);
            if (!edgeCurve)
              continue;
            const double d = Geometry::Closest(curve.get(), Geometry::PointAt(edgeCurve, s)).d;
            // A sample counts against the chain when it is near the curve and not steep to it. If
            // a layer height differs enough from the mesh size, a ratio under 0.8, nearness alone
            // is enough.
            if (d < D && (std::fabs(T * tangent) > kAcrossCosine || ratio < kThinLayersRatio))
              found = true;
          }
          VyrQelTopVertex* next = fromStart ? b : a;
          last = next;
          const VyrMathVector here = Geometry::EdgeTangentAt(edge, next, M);
          VyrQelListOfTopologicalObject around;
          next->GetConnected(Dim::Edge, around, kActiveExternal, 0);
          VyrQelTopEdge* best = nullptr;
          double bestCosine = kFollowCosine;
          for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
          {
            if (candidate == edge || !IsFreeDouble(candidate))
              continue;
            // The absolute value is taken because the tangents follow each edge's own direction,
            // which may oppose the walk. The straightest continuation wins, and the first one on a
            // tie.
            const double cosine = std::fabs(here * Geometry::EdgeTangentAt(candidate, next, M));
            if (cosine > bestCosine)
            {
              bestCosine = cosine;
              best = candidate;
            }
          }
          at = next;
          edge = best;
        }
        if (length >= D)
          reached = true;
        // Does the chain end on the free boundary, every other edge at its last vertex free?
        bool endsOnFree = true;
        {
          VyrQelListOfTopologicalObject around;
          last->GetConnected(Dim::Edge, around, kActiveExternal, 0);
          const VyrQelTopEdge* lastEdge = chain.empty() ? nullptr : chain.back();
          // The chain's own last edge is left out; a vertex with no other edge therefore counts as
          // an end on the free boundary.
          for (VyrQelTopologicalObject* other : around)
            if (other != lastEdge && !(other->GetStatus() & 0x800))
              endsOnFree = false;
        }
        // A chain that stops short inside the surface is not transverse even if nothing was found
        // along it.
        if (!found && (reached || endsOnFree))
          _Transverse.insert(chain.begin(), chain.end());
        else
          others.insert(others.end(), chain.begin(), chain.end());
      }
    }
  }
  for (const VyrQelTopEdge* edge : others)
    _Transverse.erase(edge);
  return S_OK;
}

// Spreads from the wire through neighbouring domains, then keeps the free external edges whose box
// meets that of the curve. The output is emptied first, so a failure leaves no old edges in it.
HRESULT VyrQelTopFeatureInteractions::ComputeNearbyEdges(VyrQelTopWire* wire, std::vector<VyrQelTopEdge*>& edges)
{
  edges.clear();
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  if (!wire)
    return E_INVALIDARG;
  VyrQelTessCurve* built = wire->BuildCurve(1);
  if (!built)
    return VYR_FAIL("a reference wire has no curve");
  const Geometry::CurveHandle curve(built);
  // The fold between faces is examined only with a support of dimension 3 or without external
  // contour.
  const bool angleTest = manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1;
  VyrMathBox box;
  curve->Get3DBoundingBox(box);
  // Widened by the reach, so an edge that does not touch the curve but lies within the band is
  // still found.
  box.Inflate(Reach());

  VyrQelListOfTopologicalObject current;
  wire->GetCurrentEdges(kActiveExternal, &current);
  std::vector<VyrQelTopEdge*> ring;
  std::unordered_set<const VyrQelTopEdge*> inRing;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    AppendUnique(ring, inRing, edge);
  std::vector<VyrQelTopDomain*> domains;
  std::unordered_set<const VyrQelTopDomain*> seenDomains;
  for (int pass = 0; pass < kNearbyRings; ++pass)
  {
    // The radial uses of an edge lead to the domains on its sides; a domain already gathered is
    // not added again.
    for (VyrQelTopEdge* edge : ring)
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
        if (VyrQelTopDomain* domain = use->GetDomain(); domain && seenDomains.insert(domain).second)
          domains.push_back(domain);
    // The ring is rebuilt from all the domains gathered so far, not just the new ones, so after
    // the last pass it holds the edges of the whole neighbourhood.
    ring.clear();
    inRing.clear();
    for (VyrQelTopDomain* domain : domains)
    {
      VyrQelListOfTopologicalObject domainEdges;
      domain->GetEdges(domainEdges, 1, 2);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(domainEdges))
        AppendUnique(ring, inRing, edge);
    }
  }

  std::unordered_set<const VyrQelTopEdge*> kept;
  for (VyrQelTopEdge* edge : ring)
  {
    if (!IsFreeDouble(edge) || !edge->IsExternal())
      continue;
    if (angleTest && edge->GetAngleBetweenFaces() > kMaxFaceAngle)
      continue;
    VyrMathBox edgeBox;
    edge->Get3DBoundingBox(edgeBox, 0.0);
    // Overlapping boxes are a coarse test that can keep an edge farther than the reach; the true
    // distances are measured in ComputeProximities.
    if (edgeBox.IsIntersecting(box, 0.0))
      AppendUnique(edges, kept, edge);
  }
  return S_OK;
}

// Fills one record per edge with two kinds of data: confusions, the stretches close to the
// reference, and crossings with the curve offset by the band radius. The status flags tell how the
// edge lies relative to that border.
HRESULT VyrQelTopFeatureInteractions::ComputeProximities(VyrQelTessCurve* reference,
                                                         const std::vector<VyrQelTopEdge*>& edges, ProximityMap& map)
{
  if (!reference)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support || !manager->GetMeshPart())
    return E_UNEXPECTED;
  const std::string part = Geometry::MeshPartName(manager);
  const double epsilon = kEndRatio * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  const double D = Reach();
  const double R = BandRadius();
  const double L = Geometry::Length(reference);

  for (VyrQelTopEdge* edge : edges)
  {
    if (!edge)
      continue;
    // Made before the curve is looked up, so an edge without curve has an empty record rather than
    // none.
    Proximity* record = map.Add(edge);
    VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
    if (!edgeCurve)
      continue;
    const double edgeLength = Geometry::Length(edgeCurve);

    // Transverse edges are to be left alone, so they get no confusions, though their crossings are
    // still computed.
    if (!IsTransverse(edge))
    {
      VyrQelTessCurveInt all;
      all.Initialize(reference, edgeCurve, support, TessCurveConfusion);
      // The search goes as far as D; the limits applied below then decide which results are kept.
      reference->ComputeIntersections(edgeCurve, 0.0, L, 0.0, edgeLength, D, &all, 0);
      if (all.GetNbInt() > 0)
        all.ComputeConfusions(D);
      auto close = std::make_unique<VyrQelTessCurveInt>();
      VYR_TRY(close->Initialize(reference, edgeCurve, support, TessCurveConfusion));
      for (int i = 1; i <= all.GetNbInt(); ++i)
      {
        // Entries 0 and 1 bound the stretch and entry 2 is the abscissa used for its closest
        // point, a on the reference and b on the edge.
        double a[3], b[3], distance = 0.0;
        int k1 = 0, k2 = 0;
        if (FAILED(all.GetInt(i, a, b, distance, k1, k2)))
          continue;
        // Beyond an open end of the wire only the layers themselves count.
        double limit = R;
        if (a[2] < epsilon || a[2] > L - epsilon)
        {
          const VyrMathVector onReference = Geometry::PointAt(reference, a[2]);
          const VyrMathVector onEdge = Geometry::PointAt(edgeCurve, b[2]);
          const VyrMathVector tangent = Geometry::TangentAt(reference, a[2], 0.001);
          // Compares the direction to the edge with the tangent at the end. A point straight ahead
          // gives 1 and is held to the total layer height; one abreast gives 0 and keeps the band
          // radius.
          if (std::fabs((onEdge - onReference).Normalized() * tangent) > kBeyondEndCosine)
            limit = _Height;
        }
        if (distance >= limit)
        {
          if (VyrTrace* print = Print())
            print->TraPrint("VyrQelTopFeatureInteractions::ComputeProximities: Confusion too far for edge = %u "
                            "(abscDeb=%f, abscFin=%f, distmin=%f), meshPart=%s \n",
                            edge->GetTag(), b[0], b[1], distance, part.c_str());
          continue;
        }
        VYR_TRY(close->Append(a[0], a[1], a[2], b[0], b[1], b[2], distance, k1, k2));
      }
      // A record without confusions keeps a null pointer, so consumers can test the pointer alone.
      if (close->GetNbInt() > 0)
        record->confusions = std::move(close);
    }

    VyrQelTessCurveInt crossings;
    crossings.Initialize(reference, edgeCurve, support, TessCurvePointIntersection);
    int side = 0, direction = 0, ends = 0;
    // Both values go in as tolerances, a length and an angle, and are read after the call as
    // shares to compare with 0.98 and 0.7. They must be set again for each edge.
    double coverage = kCoverageRatio * R;
    double grazing = kGrazingAngle;
    // A failure here skips just this edge and keeps the confusions already stored for it.
    if (FAILED(VyrQelTessCurveServices::ComputeIntersectionsWithOffsetCurve(support, reference, edgeCurve, R, crossings,
                                                                            side, direction, ends, &coverage,
                                                                            &grazing)))
      continue;
    if (coverage > kFollowsBorder)
    {
      // The edge already runs along the band border.
      record->confusions.reset();
      record->crossings.reset();
      // Leaves before the status flags are set, so ComputeWireIntervals does not see this edge as
      // inside through this call.
      continue;
    }
    auto copy = std::make_unique<VyrQelTessCurveInt>();
    VYR_TRY(copy->Initialize(reference, edgeCurve, support, TessCurvePointIntersection));
    for (int i = 1; i <= crossings.GetNbInt(); ++i)
    {
      double a[3], b[3], distance = 0.0;
      int k1 = 0, k2 = 0;
      if (SUCCEEDED(crossings.GetInt(i, a, b, distance, k1, k2)))
        VYR_TRY(copy->Append(a[0], a[1], a[2], b[0], b[1], b[2], distance, k1, k2));
    }
    // Stored even when empty, unlike the confusions, so readers must look at the number of
    // crossings.
    record->crossings = std::move(copy);
    if (grazing > kGrazingShare)
      record->status |= Proximity::Grazing;
    // Side 1 or -1 is set only for an edge on one side of the border; other values leave both
    // flags clear.
    if (side == 1)
      record->status |= Proximity::InsideSide;
    if (side == -1)
      record->status |= Proximity::OutsideSide;
    if (IsTransverse(edge))
      record->status |= Proximity::Transverse;
    if (direction == 1)
      record->status |= Proximity::SameDirection;
    if (ends == 1)
      record->status |= Proximity::BeyondEnds;
  }
  return S_OK;
}

// Turns the crossings stored per edge into stretches of the wire inside the band, as matching
// entries of starts and ends in wire abscissas. The map must be filled by ComputeProximities
// first, since edges without a record are skipped. New stretches are appended to the vectors.
HRESULT VyrQelTopFeatureInteractions::ComputeWireIntervals(VyrQelTessCurve* reference, VyrQelTopWire* wire,
                                                           ProximityMap& map, std::vector<double>& starts,
                                                           std::vector<double>& ends, int& side)
{
  side = 0;
  if (!reference || !wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support)
    return E_UNEXPECTED;
  VyrQelTessCurve* built = wire->BuildCurve(1);
  if (!built)
    return VYR_FAIL("a wire to modify has no curve");
  const Geometry::CurveHandle wireCurve(built);
  const double R = BandRadius();

  // Side of the reference on which a point lies, from the support normal and the curve tangent at
  // the closest point of the reference.
  auto sideAt = [&](const VyrMathVector& p) {
    const Geometry::Foot foot = Geometry::Closest(reference, p);
    const VyrMathVector T = Geometry::TangentAt(reference, foot.s, 0.001);
    const VyrMathVector N = Geometry::NormalAt(support, foot.point);
    return Geometry::Side(N, T, foot.point, p);
  };

  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    double a0 = 0.0, a1 = 0.0;
    VyrQelTopEdge* edge = wire->GetAbscissa(i, a0, a1);
    int orientation = 1;
    wire->GetEdge(i, &orientation);
    VyrQelTessCurve* edgeCurve = edge ? edge->GetCurveOnSupport() : nullptr;
    Proximity* record = edge ? map.Find(edge) : nullptr;
    if (!edgeCurve || !record)
      continue;
    const double L = Geometry::Length(edgeCurve);
    const int n = record->crossings ? record->crossings->GetNbInt() : 0;
    // Without a crossing the edge cannot change side, so the flag settles it as a whole and the
    // full range is taken or left.
    if (n == 0)
    {
      if (record->Has(Proximity::InsideSide))
      {
        starts.push_back(a0);
        ends.push_back(a1);
      }
      // The side of the wire is that of its first such edge, in the band or not.
      if (side == 0)
        side = sideAt(Geometry::PointAt(edgeCurve, 0.5 * L));
      continue;
    }
    // The cuts are abscissas on the edge, with its two ends added so that the pieces cover it
    // entirely.
    std::vector<double> cuts{0.0};
    for (int k = 1; k <= n; ++k)
    {
      double a[3], b[3], distance = 0.0;
      int k1 = 0, k2 = 0;
      if (SUCCEEDED(record->crossings->GetInt(k, a, b, distance, k1, k2)))
        cuts.push_back(b[2]);
    }
    cuts.push_back(L);
    // The crossings need not come in order along the edge, and the pieces are built from
    // neighbouring cuts.
    std::stable_sort(cuts.begin(), cuts.end());
    const bool forward = orientation >= 0;
    const int pieces = static_cast<int>(cuts.size()) - 1;
    for (int j = 0; j < pieces; ++j)
    {
      // An edge used backwards has its pieces visited from last to first, so the stretches come
      // out in the order of the wire.
      const int k = forward ? j : pieces - 1 - j;
      const double u0 = cuts[k];
      const double u1 = cuts[k + 1];
      // A piece between two border crossings stays on one side, so its middle is enough to
      // classify it.
      const VyrMathVector middle = Geometry::PointAt(edgeCurve, 0.5 * (u0 + u1));
      if (Geometry::Closest(reference, middle).d >= R)
        continue;
      // Mirrors the cuts for a reversed edge. With a0 = 100, L = 10 and a cut at 4, the piece from
      // 4 to 10 becomes 100 to 106 on the wire, and the piece from 0 to 4 becomes 106 to 110.
      starts.push_back(forward ? a0 + u0 : a0 + L - u1);
      ends.push_back(forward ? a0 + u1 : a0 + L - u0);
      // The first piece inside the band gives the side if no earlier edge has; it stays 0 when
      // nothing qualifies.
      if (side == 0)
        side = sideAt(middle);
    }
  }
  return S_OK;
}
