// The explicitation of the external edges of a topology, one after the other along the path
// machinery, and the clean-up of what it leaves: tiny explicited edges, dangling ends just short of
// another edge, and explicit vertices left unconnected.
#include "VyrQelTopExternalCurveExplicitation.h"

#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;

// The shares below multiply the maximum size in the mesh specifications, so those tolerances scale
// with the model. At a size of 100, the base tolerance is 0.5, the short edge length 0.2 and the
// cutting tolerance 0.1.
constexpr double kBaseToleranceShare = 0.005;   // of the topology size
constexpr double kConfusionFactor = 5.0;
constexpr double kWideConfusionFactor = 6.0;
constexpr double kShortEdgeShare = 0.002;       // of the topology size
constexpr double kCutToleranceShare = 0.001;    // of the topology size
constexpr double kContinuingCosine = 0.707;
constexpr double kExtrapolationCosine = 0.707;  // within 45 degrees
constexpr double kExtrapolationShare = 0.9;     // of the tolerance
// Passed with a plus sign to mark an edge created by the clean-up, and with a minus sign before an
// edge is unconstrained or collapsed.
constexpr int kConstraintBit = 0x10;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Returns null when the topology, its algorithms or the modifier is absent. The code in missing
// means something only in that case: E_FAIL when the algorithms could not be reached, E_UNEXPECTED
// when they exist but give no modifier. It is written on success too, so test the pointer and not
// the code.
VyrQelTopModifier* ModifierOf(VyrQelTopManager* manager, HRESULT& missing)
{
  VyrIQelTopology* topology = manager->GetTopology();
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  missing = !algorithms ? E_FAIL : E_UNEXPECTED;
  return algorithms ? algorithms->GetModifier() : nullptr;
}
}  // namespace

VyrQelTopExternalCurveExplicitation::VyrQelTopExternalCurveExplicitation(VyrQelTopManager* manager,
                                                                         unsigned char wideConfusion)
    : VyrQelTopCurveExplicitation(manager, wideConfusion)
{}

// The list is a clone made by SetExternalEdges and belongs to this object. Deleting it is harmless
// when none was ever set, since delete accepts null.
VyrQelTopExternalCurveExplicitation::~VyrQelTopExternalCurveExplicitation() { delete _ExternalEdges; }

// Restricts ExplicitExternalEdges to the given edges instead of those of the curve projections.
// The list is cloned, so later changes to the caller's list have no effect here. A null argument
// keeps whatever was set before; it does not clear it.
int VyrQelTopExternalCurveExplicitation::SetExternalEdges(VyrQelListOfTopologicalObject* edges)
{
  if (!edges)
    return 0;
  delete _ExternalEdges;
  _ExternalEdges = edges->Clone();
  return 0;
}

// Gives the bounds between which SetExternalEdge clamps the intersection tolerance, chosen by the
// order of magnitude of the size. Both outputs are written on every path.
void VyrQelTopExternalCurveExplicitation::GetIntersectionToleranceRange(double size, double& low,
                                                                        double& high)
{
  struct Range
  {
    double from;
    double low;
    double high;
  };
  // Ordered from the largest threshold down, because the first row whose threshold the size
  // reaches wins. A size of 100 passes over 1e6 and 1e4 and stops at 1.0, giving 0.01 to 0.1; with
  // the rows reversed, every size from 1e-4 up would get the smallest row.
  static constexpr Range kRanges[] = {
      {1e6, 1.0, 10.0}, {1e4, 0.1, 1.0}, {1.0, 0.01, 0.1}, {0.01, 1e-4, 0.01}, {1e-4, 1e-6, 1e-4},
  };
  for (const Range& range : kRanges)
    if (size >= range.from)
    {
      low = range.low;
      high = range.high;
      return;
    }
  // Sizes below 1e-4 reach no row and get this last range.
  low = 1e-7;
  high = 1e-6;
}

// Loads one edge as the current path for ExplicitPath. An edge that is already explicit returns
// S_OK with no path set, so success alone does not mean there is something to work on.
HRESULT VyrQelTopExternalCurveExplicitation::SetExternalEdge(VyrQelTopEdgeExternal* edge)
{
  // The state of the previous edge is dropped before any check can return, so a failed call never
  // leaves the old path or result to be taken for those of the new edge.
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  _StartVertex = _EndVertex = nullptr;
  _Domain = nullptr;
  _Result.Reset();
  if (!_Manager)
    return VYR_FAIL("there is no topology manager");
  _ExternalEdge = edge;
  if (!edge)
    return E_INVALIDARG;
  if (edge->IsExplicit())
    return S_OK;
  VyrQelTessCurve* curve = edge->GetGeomTessellation();
  if (!curve)
    return VYR_FAIL("the external edge has no geometric tessellation");
  // The reference taken here is the one released when the next edge is set.
  curve->AddRef();
  _Path = curve;
  // The three tolerances are computed once and then kept for the following edges; a vertex
  // tolerance that is already nonzero leaves all three as they are.
  if (_VertexTolerance == 0.0)
  {
    VyrQelTopGlobalSpecifications* specifications = _Manager->GetMeshSpecs();
    if (!specifications)
      return VYR_FAIL("the topology has no mesh specifications");
    const double size = specifications->GetMaxSize();
    const double base = kBaseToleranceShare * size;
    double low = 0.0;
    double high = 0.0;
    GetIntersectionToleranceRange(size, low, high);
    _VertexTolerance = base;
    _ConfusionTolerance = (_WideConfusion ? kWideConfusionFactor : kConfusionFactor) * base;
    // With a size of 100, the base of 0.5 exceeds the range 0.01 to 0.1, so the intersection
    // tolerance becomes 0.1, while the vertex tolerance stays 0.5 and the confusion tolerance is
    // 2.5, or 3.0 when wide.
    _IntersectionTolerance = std::clamp(base, low, high);
  }
  return S_OK;
}

// Makes the candidate edges explicit one by one and reports each result to the modifier. The
// optional output list is emptied first and receives the created edges without duplicates. A
// failure on one edge does not stop the others and does not show in the return value.
HRESULT VyrQelTopExternalCurveExplicitation::ExplicitExternalEdges(VyrQelListOfTopologicalObject* edges)
{
  if (edges)
    edges->RemoveAll();
  if (!_Manager)
    return E_UNEXPECTED;
  HRESULT missing = E_FAIL;
  VyrQelTopModifier* modifier = ModifierOf(_Manager, missing);
  if (!modifier)
    return VYR_FAIL("the topology has no modifier");

  // Worked on as a separate list, so neither the filtering nor the changes made to the topology
  // below run over the projections' own lists.
  VyrQelListOfTopologicalObject found;
  if (_ExternalEdges)
    found = *_ExternalEdges;
  else
    for (VyrQelTopProjectCurve* projection = _Manager->GetFirstCurveProjection(); projection;
         projection = projection->GetNext())
    {
      VyrQelListOfTopologicalObject projected;
      projection->GetEdges(projected);
      found.VyrQelArrayOfPtr::Append(projected);
    }
  VyrQelListOfTopologicalObject candidates;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(found))
  {
    // The dimension and kind tests are what permit the later cast to an external edge. The test on
    // vertices and tessellation below lets the sorting loop use them without checking again.
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge ||
        !edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(ends[0], ends[1]);
    if (!edge->IsExplicit() && ends[0] && ends[1] && edge->GetGeomTessellation())
      candidates.VyrQelArrayOfPtr::Append(edge);
  }
  // The same edge may be reached through several projections; it must be treated and recorded
  // once.
  candidates.RemoveDuplicate();
  if (candidates.Size() == 0)
    return S_OK;

  // Edges with both ends connected first, longest first; then the edges that end free, shortest first.
  std::vector<double> keys;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(ends[0], ends[1]);
    const double length = Geometry::Length(edge->GetGeomTessellation());
    // A free end makes the key negative, so one descending sort yields both orders. Connected
    // edges of length 3 and 8 and free ones of length 2 and 5 give keys 3, 8, -2 and -5, hence the
    // order 8, 3, 2, 5.
    keys.push_back(ends[0]->GetDegree(2) == 1 || ends[1]->GetDegree(2) == 1 ? -length : length);
  }
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted rather than the list, so keys and candidates stay aligned; the stable sort
  // keeps edges with equal keys in their found order, which makes the outcome repeatable.
  std::stable_sort(order.begin(), order.end(), [&keys](int i, int j) { return keys[i] > keys[j]; });

  VyrQelListOfTopologicalObject work(1);
  for (int index : order)
  {
    auto* edge = static_cast<VyrQelTopEdgeExternal*>(candidates.GetFastAt(index));
    work.RemoveAll();
    if (SUCCEEDED(SetExternalEdge(edge)) && SUCCEEDED(ExplicitPath()))
    {
      for (int i = 0; i < _Result.GetCount(); ++i)
      {
        auto* explicited = static_cast<VyrQelTopEdge*>(_Result.GetFastAt(i));
        work.VyrQelArrayOfPtr::Append(explicited);
        // An edge made of several components is recorded together with those components, so the
        // modifier and the caller see both levels.
        if (explicited->GetNumberOfComponents() > 1)
          for (int c = 0; c < explicited->GetNumberOfComponents(); ++c)
          {
            VyrQelTopEdge* component = nullptr;
            VyrQelTopVertex* first = nullptr;
            VyrQelTopVertex* second = nullptr;
            int orientation = 0;
            if (SUCCEEDED(explicited->GetComponentAt(c, component, first, second, orientation)) && component)
              work.VyrQelArrayOfPtr::Append(component);
          }
      }
    }
    // Recorded in every case, with what was made (perhaps nothing).
    modifier->ExplicitEdgeExternal(edge, work);
    if (edges)
      for (VyrQelTopologicalObject* explicited : work)
        edges->VyrQelArrayOfPtr::Append(explicited);
  }
  if (edges)
    edges->RemoveDuplicate();
  return S_OK;
}

namespace
{
// Whether, at one of the uses of edge in a contour, the uses before and after it continue each
// other: then collapsing edge would fold the contour.
bool NeighboursContinue(VyrQelTopEdge* edge)
{
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopEdgeUse* previous = use->GetPrevInContour();
    VyrQelTopEdgeUse* next = use->GetNextInContour();
    if (!previous || !next || !previous->GetEdge() || !next->GetEdge())
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    // Index of the end where the contour enters the edge: a positive use enters at the first
    // vertex, a reversed one at the second. The previous edge is measured at that end and the next
    // edge at the opposite one.
    const int in = use->IsPositive() ? 0 : 1;
    double arriving[3] = {0.0, 0.0, 0.0};
    double leaving[3] = {0.0, 0.0, 0.0};
    if (FAILED(previous->GetEdge()->GetTangentOnTess(ends[in], arriving, 0.0, 0)) ||
        FAILED(next->GetEdge()->GetTangentOnTess(ends[1 - in], leaving, 0.0, 0)))
      continue;
    // Tangents run from an edge's start to its end: a use that runs the other way along its edge
    // turns its tangent into the direction the contour travels.
    const VyrMathVector onward = previous->IsPositive() ? VyrMathVector(arriving) : -VyrMathVector(arriving);
    const VyrMathVector away = next->IsPositive() ? VyrMathVector(leaving) : -VyrMathVector(leaving);
    // A cosine above 0.707 means the contour turns by less than about 45 degrees across the edge.
    if (Geometry::Cosine(onward, away) > kContinuingCosine)
      return true;
    if (use->GetNextRadial() == edge->GetFirstUse())
      break;
  }
  return false;
}
}  // namespace

// Works in three passes whose order matters: tiny edges are removed or collapsed while the
// dangling ends are gathered, the ends that survive are then extended, and the unconnected
// vertices are retired last, once the topology has settled. Without a curve projection there is
// nothing to do and S_OK is returned.
HRESULT VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(VyrQelTopManager* manager, double tolerance)
{
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetFirstCurveProjection())
    return S_OK;
  if (!manager->GetTopology())
    return VYR_FAIL("the manager has no topology");
  HRESULT missing = E_FAIL;
  VyrQelTopModifier* modifier = ModifierOf(manager, missing);
  if (!modifier)
    return missing;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  const double size = specifications->GetMaxSize();
  const double shortLength = kShortEdgeShare * size;
  const double cutTolerance = kCutToleranceShare * size;

  // Tiny explicited edges.
  VyrQelListOfTopologicalObject dangling(1);
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    VyrQelListOfTopologicalObject externals;
    projection->GetEdges(externals);
    for (VyrQelTopEdgeExternal* external : VyrTyped<VyrQelTopEdgeExternal>(externals))
    {
      if (!external || !external->IsExplicit())
        continue;
      VyrQelListOfTopologicalObject explicitation;
      external->GetExplicitEdges(explicitation);
      for (VyrQelTopEdge* explicitEdge : VyrTyped<VyrQelTopEdge>(explicitation))
      {
        VyrQelListOfTopologicalObject currents;
        explicitEdge->GetCurrentEdges(3, currents, nullptr);
        for (VyrQelTopEdge* current : VyrTyped<VyrQelTopEdge>(currents))
        {
          VyrQelTopVertex* ends[2] = {nullptr, nullptr};
          current->GetCurrentVertices(ends[0], ends[1]);
          if (!current->IsExternal() || !ends[0] || !ends[1])
            continue;
          const short degrees[2] = {ends[0]->GetDegree(0), ends[1]->GetDegree(0)};
          // Ends are noted before the edge is possibly removed below, and may be noted more than
          // once; the next pass therefore checks each vertex again before using it.
          for (int side = 0; side < 2; ++side)
            if (degrees[side] == 1)
              dangling.VyrQelArrayOfPtr::Append(ends[side]);
          const double length = current->GetLength(0);
          // A short edge with a free end is dropped unless its other end has degree 2, where it is
          // the last piece of a longer line. Degrees 1 and 3 qualify, 1 and 2 do not.
          if (((degrees[0] == 1 && degrees[1] != 2) || (degrees[1] == 1 && degrees[0] != 2)) && length < tolerance)
          {
            Print()->TraPrint("VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation: Traitement edge "
                              "externe explicit\xe9 = %u trop petit (length = %f)\n",
                              current->GetTag(), length);
            modifier->StreamTopologicalFlag(current, -kConstraintBit, 0);
            VyrQelTopDomain* domain = nullptr;
            modifier->UnconstrainEdge(current, domain, 0);
          }
          else if (degrees[0] > 2 && degrees[1] > 2 && explicitation.Size() == 1 && length < shortLength &&
                   !NeighboursContinue(current))
          {
            Print()->TraPrint("VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation: Traitement par "
                              "collapse edge externe explicit\xe9 = %u trop petit (length = %f)\n",
                              current->GetTag(), length);
            // Here both ends join more than two edges, so the edge is collapsed rather than
            // released. This is limited to an external edge with a single explicit edge, and to
            // lengths below 0.002 of the size rather than the caller's tolerance.
            modifier->StreamTopologicalFlag(current, -kConstraintBit, 0);
            VyrQelTopVertex* vertex = nullptr;
            modifier->CollapseEdge(current, vertex, 4);
          }
        }
      }
    }
  }

  // Dangling ends just short of another edge are extended onto it.
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(dangling))
  {
    // The first pass, or an extension made earlier in this loop, may have deactivated the vertex
    // or changed its degree since it was noted.
    if (!vertex->IsActive() || !vertex->IsExternal() || vertex->GetDegree(0) != 1)
      continue;
    VyrQelListOfTopologicalObject own;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, own, 3, 0);
    auto* edge = own.Size() == 1 ? static_cast<VyrQelTopEdge*>(own.GetFastAt(0)) : nullptr;
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    const double length = Geometry::Length(curve);
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    const VyrMathVector at(xyz);
    // The direction of the end is taken from a chord reaching back along the curve by at most one
    // mesh size, which smooths out small wiggles at the tip. With a length of 30 and a size of 10,
    // an end at the far side looks back to abscissa 20.
    const VyrMathVector back = Geometry::PointAt(curve, ends[0] == vertex ? std::min(size, length) : std::max(length - size, 0.0));
    const VyrMathVector direction = (at - back).Normalized();

    // Only edges bounding the domains that touch this edge can be targets, so an extension does
    // not reach across into an unrelated domain.
    VyrQelListOfTopologicalObject domains(1);
    edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    VyrQelListOfTopologicalObject around(1);
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
      domain->GetEdges(around, 0, 0);
    VyrQelTopEdge* target = nullptr;
    double best = DBL_MAX;
    VyrMathVector nearest;
    for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(around))
    {
      VyrMathBox box;
      // The box test with the tolerance as margin discards distant edges cheaply before the
      // costlier projection.
      if (other == edge || !other->GetCurveOnSupport() || FAILED(other->Get3DBoundingBox(box, 0.0)) ||
          !box.IsContaining(xyz, tolerance))
        continue;
      double distance = DBL_MAX;
      const double onOther = Geometry::Project(other->GetCurveOnSupport(), at, distance);
      if (distance > tolerance)
        continue;
      const VyrMathVector point = Geometry::PointAt(other->GetCurveOnSupport(), onOther);
      // The target must lie ahead of the end, within 45 degrees. When the vertex already sits on
      // the other edge the vector has no usable direction, so the angle is not tested.
      if (distance > DBL_EPSILON && Geometry::Cosine(point - at, direction) < kExtrapolationCosine)
        continue;
      if (distance < best)
      {
        best = distance;
        target = other;
        nearest = point;
      }
    }
    if (!target || best > tolerance || (tolerance > DBL_EPSILON && best > kExtrapolationShare * tolerance))
      continue;
    VyrMathVector aim = nearest;
    if (best > DBL_EPSILON)
    {
      const double cosine = std::clamp(Geometry::Cosine(nearest - at, direction), -1.0, 1.0);
      // Follows the edge's own direction instead of dropping perpendicularly onto the target.
      // Taking the target as locally straight, the distance ahead is the gap divided by the
      // cosine: a gap of 1 at cosine 0.8 gives 1.25. The angle test above keeps the cosine at
      // 0.707 or more, so the divisor cannot vanish.
      aim = at + direction * (best / cosine);
    }
    VyrQelTessCurve* targetCurve = target->GetCurveOnSupport();
    double distance = 0.0;
    // The aimed point need not lie exactly on a curved target, so it is projected back to get the
    // abscissa for the cut.
    const double onTarget = Geometry::Project(targetCurve, aim, distance);
    const double targetLength = Geometry::Length(targetCurve);
    VyrQelTopVertex* reached = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    int kind = 0;
    // The cut position is passed as a fraction of the target's length, with 0 for a target of no
    // length. The vertex that comes back is the one the extension will join.
    modifier->CutEdgeOrBetter(target, targetLength > 0.0 ? onTarget / targetLength : 0.0, cutTolerance, reached,
                              pieces[0], pieces[1], kind);
    if (!reached)
      continue;
    VyrRawColldouble none;
    VyrQelListOfTopologicalObject created;
    modifier->CreateEdgesFromVertices(vertex, reached, nullptr, none, cutTolerance, created, nullptr);
    for (VyrQelTopologicalObject* extension : created)
    {
      modifier->StreamTopologicalFlag(extension, kConstraintBit, 0);
      VyrQelTopEdgeWire* wire = nullptr;
      modifier->InactivateVertex(vertex, wire, 1, nullptr);
      Print()->TraPrint("VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation: Extrapolation au vertex = "
                        "%u, edge = %u has been created \n",
                        vertex->GetTag(), extension->GetTag());
    }
  }

  // Explicit vertices that stayed unconnected go out of the topology.
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    // Validity is asked of the listed vertex, but the flags are taken off the vertex that
    // currently stands for it; when there is none, nothing is done.
    VyrQelTopVertex* current = vertex->IsValidVextexExplicitation() ? nullptr : vertex->GetCurrentVertex();
    if (!current)
      continue;
    modifier->StreamTopologicalFlag(current, -static_cast<int>(VyrQelTopStatus::Active), 0);
    modifier->StreamTopologicalFlag(current, -static_cast<int>(VyrQelTopStatus::External), 0);
    Print()->TraPrint("VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation: Traitement vertex externe "
                      "explicite non connecte : tag = %u\n",
                      current->GetTag());
  }
  return S_OK;
}
