// Empty cells of a composite laminate: each becomes one inactive domain bounded by the cell.
//
// A cell is settled when the topological edges on its boundary curves bound exactly one domain,
// found as it stands or made by merging everything inside the boundary. Cells that cannot be settled
// are tried again in later passes, once their neighbours are settled.

#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrEdge.h"
#include "VyrIQelCompositeEntry.h"
#include "VyrListPtrVyrCell.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMathTransformation.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Passes run from 0 to 9 and stop earlier once a pass leaves no cell unsettled, so a cell that
// cannot be settled costs at most ten attempts.
constexpr int kMaxPasses = 10;
constexpr int kPassOfChoice = 6;       // from this pass on, several candidates are chosen among
// Compared for equality, not as a threshold: the component filter applies in pass 7 alone, and
// passes 8 and 9 see the unfiltered candidates again.
constexpr int kPassOfComponentTest = 7;
// This factor and the next multiply the sag, so both limits follow the fineness of the
// tessellation. With a sag of 0.1, an edge is close below 0.5, and two intervals still count as
// overlapping across a gap of 2.0.
constexpr double kClosenessFactor = 5.0;
constexpr double kOverlapFactor = 20.0;
constexpr int kSamplesPerEdge = 9;
// A plain length in model units, unlike the two factors above, which scale with the sag.
constexpr double kSideOffset = 0.5;
constexpr double kTangentWindow = 0.001;

constexpr int Kind(VyrQelTopEdgeKind kind) { return static_cast<int>(kind); }

// The working state of one call.
struct Context
{
  VyrQelTopManager* manager = nullptr;
  VyrQelTopModifier* modifier = nullptr;
  VyrPvqTopMathEvalToolKit* evaluator = nullptr;
  // One scratch point shared by all samples of all cells. Its position is overwritten each time,
  // so nothing may rely on it between two samples.
  VyrQel2DPointOnSupport* point = nullptr;
  const VyrQelPath* support = nullptr;  // the path of the part's support, when the support has one
  double sag = 0.0;
  int pass = 0;
};

// The working sets of one cell.
struct CellSets
{
  VyrQelListOfTopologicalObject boundary;   // B
  // The external edges that were replaced in E. ChooseCandidate compares them with the external
  // links of a candidate's contour.
  VyrQelListOfTopologicalObject externals;  // X
  // Holds the explicitation edges as selected, before they are resolved to current edges. That is
  // why it is compared with the components of contour edges and not with the contour edges
  // themselves.
  VyrQelHashPTab explicitation{100};        // T
  // Number of boundary edge ends at each vertex. An edge closed on a single vertex adds 2 there,
  // so it does not look like a dangling branch.
  VyrQelMapPtrToInt degrees;
};

// A use agrees with a sign when it runs forward for +1 and backward for -1.
bool Agrees(const VyrQelTopEdgeUse* use, int sign)
{
  // Any sign other than +1 or -1 agrees with neither direction, so an orientation left at 0 gives
  // false.
  const bool positive = use->IsPositive() != 0;
  return (positive && sign == 1) || (!positive && sign == -1);
}

// Drops the closest point itself. The abscissa serves to order points along the curve, the
// distance to judge closeness.
void Distance(const VyrQelTessCurve* curve, const double point[3], double& abscissa, double& distance)
{
  double closest[3];
  curve->ClosestPoint(point, closest, abscissa, distance);
}

// The one active contour of a domain, when it has exactly one and that contour is active.
VyrQelTopDomainContour* SingleActiveContour(const VyrQelTopDomain* domain)
{
  // Zero or several active contours both give null, which callers read as "not a candidate".
  if (!domain || domain->GetNumberOfActiveContour() != 1)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (contours.Size() != 1)
    return nullptr;
  auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(0));
  return contour && contour->IsActive() ? contour : nullptr;
}

// A vertex not seen before is first entered with 0, then read back and shifted: a first call with
// +1 stores 1. The index stays usable because nothing is inserted between finding the entry and
// changing it.
void AddDegree(VyrQelMapPtrToInt& degrees, VyrQelTopVertex* vertex, int delta)
{
  int index = -1;
  degrees.FindOrAdd(vertex, 0, index);
  int value = 0;
  degrees.Lookup(vertex, value);
  degrees.ModifyValueAt(index, value + delta);
}

// Gives -1 for a null or unknown vertex, so that neither can be mistaken for a dangling end of
// degree 1 or for a vertex whose degree has dropped to 0.
int Degree(const VyrQelMapPtrToInt& degrees, VyrQelTopVertex* vertex)
{
  int value = 0;
  return vertex && degrees.Lookup(vertex, value) >= 0 ? value : -1;
}

// The edge of the closest search: the first explicit external edge of the curve projections that lies
// within the closeness limit of the middle point.
VyrQelTopEdge* ClosestProjectedEdge(const Context& context, const double middle[3])
{
  for (VyrQelTopProjectCurve* projection = context.manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    VyrQelListOfTopologicalObject edges;
    projection->GetEdges(edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
      if (!curve || !edge->IsExplicit())
        continue;
      double abscissa = 0.0;
      double distance = 0.0;
      Distance(curve, middle, abscissa, distance);
      // The first edge under the limit wins, even if a later one is nearer, so the order of the
      // projections matters. The middle of the CAD edge is tested because its ends also lie close
      // to the neighbouring edges that meet there.
      if (distance < kClosenessFactor * context.sag)
        return edge;
    }
  }
  return nullptr;
}

// Replaces the external edges of E by their explicitation edges between the CAD edge's ends.
void ReplaceExternalEdges(const Context& context, CellSets& sets, VyrQelListOfTopologicalObject& edges,
                          const double start[3], const double end[3])
{
  // The loop walks a copy because it removes external edges from the list and appends their
  // replacements to it.
  const VyrQelListOfTopologicalObject present(edges);
  const double overlap = kOverlapFactor * context.sag;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(present))
  {
    if (!edge || !edge->IsEdgeType(Kind(VyrQelTopEdgeKind::External)))
      continue;
    sets.externals.Append(edge);
    edges.RemoveValue(edge);
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate:deb=(%f, %f, %f), fin=(%f, %f, %f), "
        "external edge=%u\n",
        start[0], start[1], start[2], end[0], end[1], end[2], edge->GetTag());
    auto* external = static_cast<VyrQelTopEdgeExternal*>(edge);
    VyrQelListOfTopologicalObject explicitation;
    external->GetExplicitEdges(explicitation);
    // A single explicitation edge is taken without any overlap test; the interval comparison below
    // serves to pick among several pieces.
    if (explicitation.Size() == 1)
    {
      edges.Append(explicitation.GetFastAt(0));
      sets.explicitation.Insert(explicitation.GetFastAt(0));
      continue;
    }
    const VyrQelTessCurve* curve = external->GetCurveOnSupport();
    if (!curve)
      continue;
    double s0 = 0.0;
    double s1 = 0.0;
    double distance = 0.0;
    Distance(curve, start, s0, distance);
    Distance(curve, end, s1, distance);
    // The CAD edge may run against the external curve, so its two abscissas are put in order
    // before they are used as an interval.
    const double lo = std::min(s0, s1);
    const double hi = std::max(s0, s1);
    for (VyrQelTopEdge* piece : VyrTyped<VyrQelTopEdge>(explicitation))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      if (piece)
        piece->GetCurrentVertices(first, second);
      if (!first || !second)
        continue;
      double p0[3];
      double p1[3];
      first->GetCurrentCoor(p0);
      second->GetCurrentCoor(p1);
      double a = 0.0;
      double b = 0.0;
      Distance(curve, p0, a, distance);
      Distance(curve, p1, b, distance);
      if (a > b)
        std::swap(a, b);
      // Interval overlap with a tolerance at both ends. With the CAD edge on [10, 30] and a
      // tolerance of 2, a piece on [31, 40] is kept, since 31 <= 32 and 10 <= 42, while a piece on
      // [33, 40] is left out.
      if (a <= hi + overlap && lo <= b + overlap)
      {
        edges.Append(piece);
        sets.explicitation.Insert(piece);
      }
    }
  }
}

// Step 3: the boundary edges of the cell, from the CAD edges of its boundary objects.
void CollectBoundaryEdges(const Context& context, CellSets& sets, const VyrListValVyrBaseUnknown_var& objects)
{
  // The object and cell lists are read from 1, whereas GetFastAt on topological lists counts from
  // 0.
  for (int k = 1; k <= objects.Size(); ++k)
  {
    // The object is taken within the part's support, placed as the part is, so that its points land
    // where the topology lies and its curves match the connectors projected from the same objects.
    VyrQelPath* path = nullptr;
    if (!objects[k])
      continue;
    if (context.support)
      path = VyrQelTopSpecificationTools::PathWithinSupport(*context.support, objects[k].operator->());
    else if (FAILED(VyrQelPathFactory::BuildFromObject(objects[k].operator->(), path)))
      path = nullptr;
    // An object without a path is skipped and the cell is still attempted with the remaining
    // edges. The object still counts in the number that ChooseCandidate compares with the contour
    // size.
    if (!path)
      continue;
    VyrListPtrVyrCell cells;
    VyrQelPathServices::GetCellsOfSupport(path, cells, nullptr, 1, 0, 0, 1);
    const VyrMathTransformation& transformation = path->GetTransformation();
    for (int c = 1; c <= cells.Size(); ++c)
    {
      VyrCell* cell = cells[c];
      // Other dimensions are filtered out here, which is what makes the cast to an edge below
      // valid.
      if (!cell || cell->GetDimension() != 1)
        continue;
      auto* cadEdge = static_cast<VyrEdge*>(cell);
      VyrQelListOfTopologicalObject edges;
      context.manager->GetBasicTopEdges(cadEdge, path, edges, 0, nullptr);

      VyrCrvLimits limits;
      cadEdge->GetLimits(limits);
      VyrCrvParam middleParameter;
      middleParameter.SetParam(0.5, limits.GetLow(), limits.GetHigh());
      double raw[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
      context.evaluator->EvalPoint(cadEdge, limits.GetLow(), raw[0]);
      context.evaluator->EvalPoint(cadEdge, limits.GetHigh(), raw[1]);
      context.evaluator->EvalPoint(cadEdge, middleParameter, raw[2]);
      double start[3];
      double end[3];
      double middle[3];
      // The evaluator is given the bare cell, so the path's transformation is applied to bring the
      // three points to where the tessellated curves lie. Without it the distances to those curves
      // would mean nothing for a moved part.
      transformation.ApplyToPoint(raw[0], start);
      transformation.ApplyToPoint(raw[1], end);
      transformation.ApplyToPoint(raw[2], middle);

      int closest = 0;
      // The closest search is a fallback for a CAD edge that has no topological edge of its own.
      // The flag it sets is used in the trace alone.
      if (edges.Size() == 0)
        if (VyrQelTopEdge* found = ClosestProjectedEdge(context, middle))
        {
          edges.Append(found);
          closest = 1;
        }
      // Runs after the fallback so that an external edge found there is replaced by its
      // explicitation as well.
      ReplaceExternalEdges(context, sets, edges, start, end);

      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (!edge)
          continue;
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate:BoundaryCellTags[%i]=%u, edge=%u, "
            "closest=%i\n",
            k, cadEdge->GetTag(), edge->GetTag(), closest);
        VyrQelListOfTopologicalObject current;
        // The edges collected so far may have been superseded in the topology, so each is resolved
        // to its current edges, and those with the External status form the boundary.
        edge->GetCurrentEdges(0, current, nullptr);
        for (VyrQelTopologicalObject* currentEdge : current)
          if (currentEdge && currentEdge->HasStatus(VyrQelTopStatus::External))
            sets.boundary.Append(currentEdge);
      }
    }
    path->Release();
  }
  // Two CAD edges can lead to the same topological edge. Left in twice, it would count double in
  // the vertex degrees, and a dangling branch would look closed.
  sets.boundary.RemoveDuplicate();
  sets.externals.RemoveDuplicate();
}

// Step 4: drops the dangling branches of B and activates what is left.
void PruneAndActivate(const Context& context, CellSets& sets)
{
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(sets.boundary))
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    object->GetCurrentVertices(first, second);
    if (!first || !second)
      continue;
    AddDegree(sets.degrees, first, 1);
    AddDegree(sets.degrees, second, 1);
  }
  // Removing one edge can expose the next, so the sweep repeats until nothing changes. For a
  // square with a tail of two edges, the outer tail edge goes first, the vertex between them drops
  // from 2 to 1, the inner edge follows, and the corner falls from 3 to 2, which leaves the
  // square.
  for (bool removed = true; removed;)
  {
    removed = false;
    // Walking backwards keeps the positions still to be visited unchanged when an edge is removed.
    for (int i = sets.boundary.Size() - 1; i >= 0; --i)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(sets.boundary.GetFastAt(i));
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      edge->GetCurrentVertices(first, second);
      if (Degree(sets.degrees, first) != 1 && Degree(sets.degrees, second) != 1)
        continue;
      // RemovePosition counts from 1 while GetFastAt counts from 0, hence the shift by one here
      // and in the other backward loops.
      sets.boundary.RemovePosition(i + 1);
      if (first)
        AddDegree(sets.degrees, first, -1);
      if (second)
        AddDegree(sets.degrees, second, -1);
      removed = true;
    }
  }
  // Activation waits until the pruning is finished, so that this step activates no dropped branch.
  for (int i = 0; i < sets.boundary.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(sets.boundary.GetFastAt(i));
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate: Boundary edge[%i]=%u\n", i, edge->GetTag());
    if (!edge->IsActive())
      context.modifier->ActivateEdge(edge, 0);
  }
}

// Whether every component of every all-Topo contour edge was selected as an explicitation edge.
bool ComponentsSelected(const VyrQelTopDomainContour* contour, const VyrQelHashPTab& explicitation)
{
  // Contour edges with a component of another type are left out of the test, so a contour without
  // any all-Topo edge passes.
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge)
      continue;
    const int count = edge->GetNumberOfComponents();
    std::vector<VyrQelTopEdge*> components;
    bool allTopo = true;
    for (int j = 0; j < count; ++j)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      edge->GetComponentAt(j, component, first, second, orientation);
      if (!component || !component->IsEdgeType(Kind(VyrQelTopEdgeKind::Topo)))
      {
        allTopo = false;
        break;
      }
      components.push_back(component);
    }
    if (!allTopo)
      continue;
    for (const VyrQelTopEdge* component : components)
      if (!explicitation.IsIn(component))
        return false;
  }
  return true;
}

// Step 5: the domains that the boundary may bound as they stand.
void CandidateDomains(const Context& context, const CellSets& sets, VyrQelListOfTopologicalObject& domains)
{
  domains.RemoveAll();
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(sets.boundary))
  {
    // Gathers the domains on both sides of each boundary edge, outer ones included; the contour
    // test below sorts them out.
    VyrQelTopEdgeUseIterator uses(object, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
      if (VyrQelTopDomain* domain = use->GetDomain())
        domains.Append(domain);
  }
  domains.RemoveDuplicate();
  for (int i = domains.Size() - 1; i >= 0; --i)
  {
    const VyrQelTopDomainContour* contour = SingleActiveContour(static_cast<VyrQelTopDomain*>(domains.GetFastAt(i)));
    bool keep = contour != nullptr;
    for (int j = 0; keep && j < contour->GetNumberOfComponents(); ++j)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(j);
      // One contour edge that is neither in B nor reported as 2 by IsMonoDomain rejects the
      // domain. The reverse is not required: B may hold edges that the contour lacks, so several
      // domains can pass.
      keep = edge && (sets.boundary.Contains(edge) || edge->IsMonoDomain() == 2);
    }
    if (!keep)
      domains.RemovePosition(i + 1);
  }
  // This filter can remove every candidate. The cell then goes on to the merge along the boundary
  // wire.
  if (context.pass == kPassOfComponentTest && domains.Size() > 1)
    for (int i = domains.Size() - 1; i >= 0; --i)
      if (!ComponentsSelected(SingleActiveContour(static_cast<VyrQelTopDomain*>(domains.GetFastAt(i))),
                              sets.explicitation))
        domains.RemovePosition(i + 1);
}

// Step 6: one candidate among several, by the external edges met or by the number of boundary objects.
void ChooseCandidate(const CellSets& sets, int numberOfObjects, VyrQelListOfTopologicalObject& domains)
{
  // The code below uses the contour without a null check and relies on this removal.
  for (int i = domains.Size() - 1; i >= 0; --i)
    if (!SingleActiveContour(static_cast<VyrQelTopDomain*>(domains.GetFastAt(i))))
      domains.RemovePosition(i + 1);
  if (domains.Size() >= 2)
  {
    VyrQelTopologicalObject* match = nullptr;
    int matches = 0;
    for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
    {
      const VyrQelTopDomainContour* contour = SingleActiveContour(object);
      VyrQelListOfTopologicalObject links;
      for (int j = 0; j < contour->GetNumberOfComponents(); ++j)
        if (const VyrQelTopEdge* edge = contour->GetEdgeAt(j))
          if (const VyrQelListOfTopologicalObject* external = edge->GetExternalLink())
            links.Append(*external);
      links.RemoveDuplicate();
      // A contour without external links counts as a match too. The result is accepted when
      // exactly one domain matches; otherwise the contour size decides.
      bool all = true;
      for (VyrQelTopologicalObject* link : links)
        all = all && sets.externals.Contains(link);
      if (all)
      {
        match = object;
        ++matches;
      }
    }
    if (matches == 1)
    {
      domains.RemoveAll();
      domains.Append(match);
      return;
    }
  }
  VyrQelTopologicalObject* match = nullptr;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
  {
    const VyrQelTopDomainContour* contour = SingleActiveContour(object);
    // With four boundary objects, a domain whose contour has four components is chosen. If a
    // second domain also has four, the function returns with the list unchanged, and the caller
    // treats the cell as undecided.
    if (contour->GetNumberOfComponents() != numberOfObjects)
      continue;
    if (match)
      return;
    match = object;
  }
  if (match)
  {
    domains.RemoveAll();
    domains.Append(match);
  }
}

// The wires made by GroupEdgesInWire are owned here, so any wire pointer taken from the array is
// dead after this call.
void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

void TraceInconsistentWires(int number)
{
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate: Inconsistent wires nbWires=%i\n", number);
}

// Step 7a: B as one closed wire, once the wires made only of free edges are dropped; null otherwise.
VyrQelTopWire* BoundaryWire(CellSets& sets, VyrQelArrayOfPtr& wires)
{
  VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(sets.boundary, wires, 0, 1);
  if (wires.Size() != 1)
  {
    TraceInconsistentWires(wires.Size());
    // A wire counts as free when each of its edges has a single use. If B splits into a closed
    // loop of shared edges and a separate free wire, the free edges leave B and the second
    // grouping yields the loop alone.
    for (const VyrQelTopWire* wire : VyrTyped<const VyrQelTopWire>(wires))
    {
      bool free = true;
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
        free = free && object && object->GetNumberOfEdgeUse() == 1;
      if (free)
        for (VyrQelTopologicalObject* object : wire->GetEdges())
          sets.boundary.RemoveValue(object);
    }
    // The first set of wires is deleted before the array is filled again, and after their edges
    // have been read. The regrouping is tried once only.
    DeleteWires(wires);
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(sets.boundary, wires, 0, 1);
  }
  VyrQelTopWire* wire = wires.Size() == 1 ? static_cast<VyrQelTopWire*>(wires.GetFirst()) : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (wire)
    wire->GetCurrentVertices(start, end);
  // Start and end must be the same vertex, since an open wire has no inside. The returned wire
  // still belongs to the array, so the caller must keep the array until it has finished with the
  // wire.
  if (!wire || !start || !end || start != end)
  {
    TraceInconsistentWires(wires.Size());
    return nullptr;
  }
  return wire;
}

// Step 7b: the side of the wire given by the first edge with exactly one use in an active domain.
int TopologicalSide(const VyrQelTopWire* wire)
{
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
    if (!edge)
      continue;
    VyrQelTopEdgeUse* single = nullptr;
    int count = 0;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
      if (const VyrQelTopDomain* domain = use->GetDomain(); domain && domain->IsActive())
      {
        single = use;
        ++count;
      }
    // A side of +1 means that the inner uses agree with the edge's orientation in the wire, and -1
    // that they oppose it. For an edge with orientation -1 whose one active use runs backward, the
    // two agree and the side is +1. An edge with active domains on both sides tells nothing, so
    // the search goes on.
    if (count == 1)
      return Agrees(single, orientation) ? 1 : -1;
  }
  return 0;
}

// Step 7c: the side of the wire on which the points beside its edges fall inside its polygon.
int GeometricSide(const Context& context, const VyrQelTopWire* wire)
{
  VyrQelTessCurve* curve = wire->BuildCurve(1);
  if (!curve)
    return 0;
  double* polygon = nullptr;
  const int count = curve->GetCompactedCoordinates(polygon, nullptr);
  // Takes over the coordinate array so that it is freed on every return. The polygon is still read
  // after the curve has been released.
  const std::unique_ptr<double[]> owned(polygon);
  curve->Release();
  // One or two points enclose no area, so no side can be voted on.
  if (count <= 2 || !polygon)
    return 0;
  int inside = 0;
  int outside = 0;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
    const VyrQelTessCurve* edgeCurve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!edgeCurve || edgeCurve->GetNumberOfPoints() < 1)
      continue;
    const bool reversed = orientation < 0;
    const double length = edgeCurve->GetLength(edgeCurve->GetNumberOfPoints() - 1);
    for (int k = 1; k <= kSamplesPerEdge; ++k)
    {
      // Samples stay off the ends, where edges meet: on a length of 100 they fall at 10, 20, up to
      // 90. For a reversed edge the abscissa is mirrored, so 10 becomes 90.
      double abscissa = k * length / (kSamplesPerEdge + 1);
      if (reversed)
        abscissa = length - abscissa;
      double p[3];
      double t[3];
      int segment = 0;
      edgeCurve->GetCoorOnTess(abscissa, segment, p);
      if (FAILED(edgeCurve->GetTangent(abscissa, t, kTangentWindow, 0)))
        continue;
      // The tangent must follow the wire's direction and not the edge's own, otherwise reversed
      // edges would vote for the opposite side.
      if (reversed)
        for (double& component : t)
          component = -component;
      double n[3];
      // The point has to be placed and located on the support before its direction can be
      // evaluated. A sample that fails at any step simply casts no vote.
      context.point->SetCoordinates(p);
      if (FAILED(context.point->LocateOnSupport(nullptr, 0)) || FAILED(context.point->EvalDirection(n)))
        continue;
      // The cross product of normal and tangent points to the left of travel: n = (0, 0, 1) and t
      // = (1, 0, 0) give (0, 1, 0). The test point q lies half a unit that way.
      const double side[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
      const double q[3] = {p[0] + kSideOffset * side[0], p[1] + kSideOffset * side[1], p[2] + kSideOffset * side[2]};
      int result = 0;
      if (FAILED(VyrQelMath::IsInsidePolygon(q, n, 0.0, count, polygon, result)))
        continue;
      if (result)
        ++inside;
      else
        ++outside;
    }
  }
  // The majority decides, so a few samples misjudged near corners or narrow places do not matter.
  // A tie gives -1.
  return inside > outside ? 1 : -1;
}

// Step 7d-e: inactivates every edge inside the wire on the given side; domains receives the result.
void MergeInside(const Context& context, const VyrQelTopWire* wire, int side, VyrQelListOfTopologicalObject& domains)
{
  VyrQelListOfTopologicalObject inside;
  {
    // The two reservations live only as long as the flood below and are gone before the modifier
    // starts to change the topology.
    const VyrQelTopKeyReservation edgeKey(context.manager, VyrQelTopologicalDimension::Edge);
    const VyrQelTopKeyReservation domainKey(context.manager, VyrQelTopologicalDimension::Domain);
    VyrQelListOfTopologicalObject seeds;
    // Marks the wire's edges as walls before the flood starts. The flood skips marked edges, and
    // without these marks it would spread through the boundary into neighbouring cells.
    for (int i = 0; i < wire->GetNbEdge(); ++i)
      if (VyrQelTopEdge* edge = wire->GetEdge(i, nullptr))
        edge->SetCurrentKey();
    for (int i = 0; i < wire->GetNbEdge(); ++i)
    {
      int orientation = 0;
      VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
      if (!edge)
        continue;
      // The first use on the inner side: a use of the outer domain may come first.
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (VyrQelTopDomain* domain = use->GetDomain();
            domain && domain->IsActive() && Agrees(use, orientation * side))
        {
          seeds.Append(domain);
          break;
        }
    }
    seeds.RemoveDuplicate();
    // Each round collects the unmarked edges of the current domains, then crosses them to reach
    // the next ones. If D1 and D2 share edge e inside the wire and D1 is the seed, the first round
    // collects e and seeds D2; the second finds nothing new and the flood ends.
    while (seeds.Size() > 0)
    {
      VyrQelListOfTopologicalObject collected;
      for (VyrQelTopDomain* seed : VyrTyped<VyrQelTopDomain>(seeds))
      {
        VyrQelListOfTopologicalObject contours;
        seed->GetActiveContours(contours);
        for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
        {
          for (int j = 0; contour && j < contour->GetNumberOfComponents(); ++j)
            if (VyrQelTopEdge* edge = contour->GetEdgeAt(j); edge && edge->IsActive() && !edge->HasCurrentKey())
              collected.Append(edge);
        }
        // Marked once its contours are read, so that crossing an edge back does not seed this
        // domain again.
        seed->SetCurrentKey();
      }
      // Two seeds of the same round that share an edge both collect it.
      collected.RemoveDuplicate();
      inside.Append(collected);
      seeds.RemoveAll();
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(collected))
      {
        if (!edge->IsActive() || edge->HasCurrentKey())
          continue;
        edge->SetCurrentKey();
        VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
          if (VyrQelTopDomain* domain = use->GetDomain();
              domain && domain->IsActive() && !domain->HasCurrentKey() && !seeds.Contains(domain))
            seeds.Append(domain);
      }
    }
  }
  inside.RemoveDuplicate();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(inside))
  {
    // Checked again because inactivating one edge may already have affected others in the list.
    if (!edge->IsActive())
      continue;
    VyrQelTopDomain* domain = nullptr;
    // The domain handed back is not used, since a later inactivation can merge it further. The
    // result is read from the edges once all of them are done.
    context.modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
  }
  domains.RemoveAll();
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(inside))
  {
    // Edges that are still active do not belong to the merged result. When the merge gave one
    // domain, the inactive edges all lead to it and the duplicates collapse to a single entry.
    if (edge->IsActive() || !edge->GetFirstUse())
      continue;
    if (VyrQelTopDomain* domain = edge->GetFirstUse()->GetDomain())
      domains.Append(domain);
  }
  domains.RemoveDuplicate();
}

// Steps 3 to 9 for one cell; true when the cell is settled.
bool TreatCell(const Context& context, const VyrListValVyrBaseUnknown_var& objects)
{
  // The sets are rebuilt on every attempt because settling other cells changes the current edges.
  // What a failed attempt has activated or merged is not undone; the next pass starts from the
  // topology as it was left.
  CellSets sets;
  CollectBoundaryEdges(context, sets, objects);
  if (sets.boundary.Size() == 0)
    return false;
  PruneAndActivate(context, sets);

  VyrQelListOfTopologicalObject domains;
  CandidateDomains(context, sets, domains);
  if (context.pass >= kPassOfChoice && domains.Size() != 1)
    ChooseCandidate(sets, objects.Size(), domains);

  // Reached with no candidate as well as with several. MergeInside replaces the list, while a
  // missing wire or side leaves it as it is and the cell fails below.
  if (domains.Size() != 1)
  {
    VyrQelArrayOfPtr wires;
    if (const VyrQelTopWire* wire = BoundaryWire(sets, wires))
    {
      // The uses of the edges are asked first; the sampling is needed only when no edge of the
      // wire settles the side.
      int side = TopologicalSide(wire);
      if (side == 0)
        side = GeometricSide(context, wire);
      if (side != 0)
        MergeInside(context, wire, side, domains);
    }
    DeleteWires(wires);
  }

  if (domains.Size() != 1)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate: Unexpected number of domains=%i\n",
        domains.Size());
    return false;
  }
  auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(0));
  VyrQelTraceServices::_Print->TraPrint("VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate: domain=%u found\n",
                                        domain->GetTag());
  // Once this domain is inactive, an edge shared with a neighbouring cell may have just one use
  // left in an active domain. TopologicalSide can then decide for that neighbour, which is one
  // reason why later passes succeed where earlier ones failed.
  context.modifier->ModifyDomainActivity(domain, 0);
  return true;
}

// Gives up the reference held by each entry and empties the array, so the caller must not use the
// entries afterwards.
void ReleaseEntries(VyrRawCollPV& entries)
{
  for (int i = 1; i <= entries.Size(); ++i)
    if (auto* cell = static_cast<VyrIQelCompositeEntry*>(entries[i]))
      cell->Release();
  entries.RemoveAll();
}
}  // namespace

// Consumes the entries on every return. Cells still unsettled after the last pass do not change
// the S_OK result; E_UNEXPECTED reports missing working objects.
long VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate(VyrRawCollPV& emptyCells)
{
  Context context;
  context.manager = GetTopManager();
  context.modifier = _Modifier;
  context.evaluator = context.manager ? context.manager->GetPolyEval() : nullptr;
  VyrQelTessSupport* support = context.manager ? context.manager->GetTessSupport() : nullptr;
  if (!_Topology || !context.manager || !context.modifier || !context.evaluator || !support)
  {
    ReleaseEntries(emptyCells);
    return E_UNEXPECTED;
  }
  // The support stores the squared sag, while the limits need a length: 0.01 gives 0.1.
  context.sag = std::sqrt(support->GetSag2());
  // Without a definition the path stays null, and the boundary objects are then turned into paths
  // on their own.
  if (const VyrQelSupportDefinition* definition = support->GetSupportDefinition())
    context.support = definition->GetSupport();
  VyrQel2DPointOnSupport point(support, nullptr);
  context.point = &point;

  // Keyed by position in emptyCells, which holds because the array is left untouched until the
  // passes are over.
  VyrQelHashITab treated(100);
  bool unsettled = true;
  for (int pass = 0; pass < kMaxPasses && unsettled; ++pass)
  {
    context.pass = pass;
    unsettled = false;
    for (int i = 1; i <= emptyCells.Size(); ++i)
    {
      auto* cell = static_cast<VyrIQelCompositeEntry*>(emptyCells[i]);
      // Null entries, entries not to be treated and cells already settled do not set the unsettled
      // flag, so they cause no further pass.
      if (treated.IsIn(i) || !cell || !cell->IsToTreat())
        continue;
      if (pass >= 1)
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate:traitement empty cell=%i, iter=%i\n", i, pass);
      VyrListValVyrBaseUnknown_var objects;
      cell->GetObjects(objects);
      if (TreatCell(context, objects))
        treated.Insert(i);
      else
        unsettled = true;
    }
  }
  ReleaseEntries(emptyCells);
  return S_OK;
}
