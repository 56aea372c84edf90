// The edge's curve on support: storage, lengths, tangents, points and distances on the tessellation.
#include "VyrQelTopEdge.h"

#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kTangentWidthOfScale = 0.01;  // of the scale factor
constexpr double kTangentStepOfSize = 0.01;    // of the topology size, without a step
}  // namespace

// The edge takes over one reference to the curve, so a caller that wants to keep the curve needs
// another of its own. A null curve with refuseNull at 0 is the way to clear the edge's curve.
void VyrQelTopEdge::SetTessellation(VyrQelTessCurve* curve, unsigned char refuseNull)
{
  // A refused null leaves the present curve, its owner and the modified mark as they were.
  if (!curve && refuseNull)
  {
    VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return;
  }
  // The edge holds one reference to its curve, and it has to be given back before the pointer is
  // overwritten.
  if (_CurveOnSupport)
    _CurveOnSupport->Release();
  _CurveOnSupport = curve;  // the caller's reference passes to the edge
  if (_CurveOnSupport)
    _CurveOnSupport->SetOwner(this);
  // Set after a clearing as well, because losing the curve changes the edge as much as gaining
  // one.
  SetModified(1);
}

// Computes a new curve and swaps it in only when there is one: a null result is logged and the
// edge keeps the curve it had.
void VyrQelTopEdge::StoreTessellation(unsigned char option)
{
  VyrQelTessCurve* curve = ComputeTessellation(option);
  if (!curve)
  {
    VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return;
  }
  // The computed curve's reference moves to the edge here, so this method must not release it.
  SetTessellation(curve, 1);
}

// The result is 0 with or without a curve, so it tells the caller nothing about whether something
// was updated.
short VyrQelTopEdge::UpdateCurveOnSupport()
{
  if (_CurveOnSupport)
    _CurveOnSupport->Update();
  return 0;
}

// The caller's box is added to, not reset, so boxes of several edges can be gathered in one
// variable. Without a curve the box stays untouched and the result is still S_OK. The double
// argument has no effect here.
HRESULT VyrQelTopEdge::Get3DBoundingBox(VyrMathBox& box, double) const
{
  if (_CurveOnSupport)
  {
    VyrMathBox curveBox;
    _CurveOnSupport->Get3DBoundingBox(curveBox);
    box.AddInside(curveBox);
  }
  return S_OK;
}

// Answers -1 without a manager, so callers must test the sign before summing lengths. The CAD
// length is used only for an edge of one component, since the cell at position 0 speaks for that
// component alone; otherwise the length comes from the tessellation.
double VyrQelTopEdge::GetLength(unsigned char onGeometry) const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return -1.0;
  if (onGeometry && GetNumberOfComponents() == 1)
  {
    VyrCell* cell = GetVyrCell(0.0);
    // The dimension has to be tested before the static_cast: a cell of another dimension is not a
    // VyrEdge, and such an edge is measured on its tessellation.
    if (cell && cell->GetDimension() == 1)
      return VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), manager->GetSoftwareConfig());
  }
  return GetLengthOnTess();
}

// Gives the length that can be traced back to CAD edges, and 0 where the trail ends elsewhere.
// Merges are followed in the loop, while cuts and wires recurse into their parents. A wire over a
// Topo edge of length 3 and an on-face edge gives 3 + 0 = 3.
double VyrQelTopEdge::GetNativeLength() const
{
  const VyrQelTopEdge* edge = this;
  // Only a merge goes round again, with edge moved to the parent that carries its geometry; the
  // other kinds return within the pass.
  for (;;)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    if ((start && start->GetCurrentVertex() != start) || (end && end->GetCurrentVertex() != end))
      return 0.0;  // a vertex was merged away
    // A Topo edge ends the climb, and its tessellation stands for the CAD length.
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)))
      return edge->GetLengthOnTess();
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)))
    {
      // A cut must have exactly one parent. The parent only decides whether the cut counts: a cut
      // of length 4 in a Topo edge of length 10 gives 4, not 10.
      const VyrQelTopEdge* parent =
        VyrQelTopLists::Count(edge->_ParentEdges.get()) == 1 ? edge->GetParentEdge(0) : nullptr;
      return parent && parent->GetNativeLength() >= DBL_EPSILON ? edge->GetLengthOnTess() : 0.0;
    }
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)))
    {
      const std::uint32_t status = static_cast<const VyrQelTopEdgeMerge*>(edge)->GetMergeStatus();
      const int parents = VyrQelTopLists::Count(edge->_ParentEdges.get());
      // Tested before the carrier bits, so an averaged merge gives 0 even if one of those is set
      // too.
      if (status & Mask(VyrQelTopEdgeMergeStatus::AverageOfParents))
        return 0.0;
      const VyrQelTopEdge* next = nullptr;
      // The first parent wins when both carrier bits are set. The parent count is checked with the
      // bit, so a list that is too short ends in 0 instead of an index out of range.
      if (status & Mask(VyrQelTopEdgeMergeStatus::FirstCarriesGeometry) && parents >= 1)
        next = edge->GetParentEdge(0);
      else if (status & Mask(VyrQelTopEdgeMergeStatus::SecondCarriesGeometry) && parents >= 2)
        next = edge->GetParentEdge(1);
      if (!next)
        return 0.0;
      edge = next;
      // The carrier's native length replaces the merge's own, and its vertices are checked in turn
      // at the top of the loop.
      continue;
    }
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
    {
      double length = 0.0;
      const int parents = VyrQelTopLists::Count(edge->_ParentEdges.get());
      // Bounded by both counts, because the number of components and the number of parents are
      // kept apart and need not agree. A null parent adds nothing.
      for (int i = 0; i < edge->GetNumberOfComponents() && i < parents; ++i)
        if (const VyrQelTopEdge* parent = edge->GetParentEdge(i))
          length += parent->GetNativeLength();
      return length;
    }
    return 0.0;  // external, on-face and other edges do not come from CAD edges
  }
}

// -- Tangents ---------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdge::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const
{
  // Zeroed before the checks, so a missing vertex leaves a null vector and not the caller's old
  // values.
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (!vertex)
    return E_INVALIDARG;
  if (onGeometry)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GetCurrentVertices(start, end);
    // The vertex is brought to its current one before the comparison, as the ends are current
    // vertices too. Whatever is not the end counts as the start; on an edge closed on one vertex
    // the answer is ratio 1.
    const double ratio = vertex->GetCurrentVertex() == end ? 1.0 : 0.0;
    const HRESULT onCad = GetTangentOnGeom(ratio, tangent);
    // A failure on the CAD geometry is not reported: the tessellation is tried next, and its
    // result is the one returned.
    if (onCad >= 0)
      return onCad;
  }
  // The step of -1 asks for the default width, derived from the mesh size in the abscissa version
  // of GetTangentOnTess.
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdge::GetTangentOnTess(double abscissa, double* tangent, double step, unsigned char flag) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (!manager || !_CurveOnSupport)
  {
    print.TraPrint("Pas de curveOnSupport\n");
    return E_UNEXPECTED;
  }
  const double length = GetLengthOnTess();
  // True when the length is so small that adding it to 1 is lost in rounding, around 1e-16. Such
  // an edge has no direction to give.
  if (length + 1.0 == 1.0)
  {
    print.TraPrint("Edge %u de longueur nul \n", GetTag());
    return VYR_FAIL("the edge has no length");
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  // The width is the given step or 1% of the topology size, but never under 1% of the scale
  // factor. With scale factor 1 and size 50, no step gives max(0.01, 0.5) = 0.5, and a step of
  // 0.001 is raised to 0.01.
  const double width = std::max(kTangentWidthOfScale * specifications->GetScaleFactor(),
                                step > 0.0 ? step : kTangentStepOfSize * specifications->GetMaxSize());
  return _CurveOnSupport->GetTangent(abscissa, tangent, width, flag);
}

HRESULT VyrQelTopEdge::GetTangentOnTess(const VyrQelTopVertex* vertex, double* tangent, double step,
                                        unsigned char flag) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (!vertex || !_CurveOnSupport)
    return E_INVALIDARG;
  // A vertex that was merged away is represented by its current vertex. Comparing the original
  // pointer with the current ends would miss it.
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (!current)
  {
    VyrQelTraceServices::_Print->TraPrint("vertex courant nul\n");
    return VYR_FAIL("the vertex has no current vertex");
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge has no current vertices");
  double abscissa = 0.0;
  // The start is tested first, so on an edge closed on one vertex the tangent is taken at abscissa
  // 0.
  if (current == start)
    abscissa = 0.0;
  else if (current == end)
    abscissa = GetLengthOnTess();
  else
  {
    // A vertex at neither end is an error here: it is not projected on the curve to find a
    // position.
    VyrQelTraceServices::_Print->TraPrint(" %s : %u not linked to %s %u\n", vertex->IsA(), vertex->GetTag(), IsA(),
                                          GetTag());
    return VYR_QEL_LOG_ERROR("Unlinked vertex", E_FAIL);
  }
  return GetTangentOnTess(abscissa, tangent, step, flag);
}

// -- Points and distances --------------------------------------------------------------------------------

HRESULT VyrQelTopEdge::LocatePoint(double abscissa, VyrQel2DPointOnSupport* point) const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || !point)
    return VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
  // Without a curve the point stays as it was and the result is S_OK, so success alone does not
  // prove that the point was placed.
  if (!_CurveOnSupport)
    return S_OK;
  // Abscissas outside the edge go to the nearer end: on a length of 10, 12 becomes 10 and -3
  // becomes 0. The inner max keeps the upper bound from falling below 0, which std::clamp
  // requires.
  const double clamped = std::clamp(abscissa, 0.0, std::max(0.0, GetLengthOnTess()));
  double xyz[3];
  int segment = 0;
  _CurveOnSupport->GetCoorOnTess(clamped, segment, xyz);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!start || !end)
    return S_OK;
  // The location needs a place to begin, and a point without one borrows the start vertex's. This
  // comes before SetCoordinates because the assignment replaces the whole point, coordinates
  // included.
  if (!point->IsLocatedOnSupport())
    *point = *start->GetPointOnSupport();
  point->SetCoordinates(xyz);
  // With no face in the manager there is nothing to locate on, and the point gets its coordinates
  // only.
  if (manager->GetFirstFace())
    point->LocateOnSupport(nullptr, 0, 0, nullptr);
  return S_OK;
}

HRESULT VyrQelTopEdge::GetPointOnSupportFromUse(VyrQel2DPointOnSupport* point, VyrQelTopEdgeUse* use,
                                                double abscissa) const
{
  // Only the location is worked out here; the coordinates are the caller's task, as
  // PlacePointOnSupportFromUse shows by setting them before the call.
  if (!point || !use)
    return VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return E_FAIL;
  // A point that is already located keeps its own place as the beginning of the search; others
  // begin at the start vertex.
  if (!point->IsLocatedOnSupport())
    point->CopyLocation(start->GetPointOnSupport(), 1);
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  // The abscissa picks the face along the use. The local use and local abscissa are needed by the
  // call but not read afterwards.
  VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa);
  VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
  // A face already sewn on the support may have no tessellated face of its own, so the face on
  // another use of this edge is taken in its place.
  if (face && !tessFace && face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
  {
    VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopEdge::GetPointOnSupportFromUse : face %u sans TessFace ( IsAlreadySewOnSupport ) \n", face->GetTag());
    // The iterator wants a non-const edge, hence the cast in this const method.
    VyrQelTopEdgeUseIterator uses(const_cast<VyrQelTopEdge*>(this), 1, nullptr);
    while (VyrQelTopEdgeUse* other = uses.Next())
      if (other != use)
      {
        VyrQelTopFace* otherFace = other->GetFace(abscissa, local, localAbscissa);
        tessFace = otherFace ? otherFace->GetTessFace() : nullptr;
        // Only the first other use is asked. If it gives no tessellated face either, the point is
        // located with a null face below.
        break;
      }
  }
  VyrQelTessSupport* support = tessFace ? tessFace->GetSupport() : nullptr;
  // The grid is used only if it is both active and present. The results of the two location calls
  // are not passed on, so S_OK here does not vouch for the location.
  if (support && support->IsGridActive() && support->GetGrid())
    point->LocateOnSupportFromGrid(tessFace, support->GetGrid(), 0, nullptr);
  else
    point->LocateOnSupport(tessFace, 0, 0, nullptr);
  return S_OK;
}

HRESULT VyrQelTopEdge::PlacePointOnSupportFromUse(VyrQel2DPointOnSupport& point, VyrQelTopEdgeUse* use,
                                                  double abscissa) const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // The start vertex's point is checked here because the next step copies from it.
  if (!_CurveOnSupport || !start || !start->GetPointOnSupport())
    return VYR_FAIL("a point is placed on an edge without a curve or a start vertex");
  // The caller's point is overwritten whole, so its earlier location has no influence. That copy
  // also gives the search its beginning, next to the edge.
  point = *start->GetPointOnSupport();
  double xyz[3];
  int segment = 0;
  // Unlike LocatePoint, this passes the abscissa on unclamped; callers should give one between 0
  // and the edge's length.
  _CurveOnSupport->GetCoorOnTess(abscissa, segment, xyz);
  point.SetCoordinates(xyz);
  return GetPointOnSupportFromUse(&point, use, abscissa);
}

HRESULT VyrQelTopEdge::GetDistanceUseTesselation(const double* point, double& distance) const
{
  // On failure the distance is not written. On success the closest point and its abscissa are
  // dropped.
  if (!_CurveOnSupport)
    return E_FAIL;
  double closest[3];
  double abscissa = 0.0;
  _CurveOnSupport->ClosestPoint(point, closest, abscissa, distance);
  return S_OK;
}

namespace
{
// The parent edge whose curve passes strictly closest to point, and the abscissa of that closest point.
VyrQelTopEdge* ClosestParent(const std::vector<VyrQelTopEdge*>& parents, const double point[3], double& abscissa)
{
  VyrQelTopEdge* closest = nullptr;
  double best = DBL_MAX;
  for (VyrQelTopEdge* parent : parents)
  {
    const VyrQelTessCurve* curve = parent->GetCurveOnSupport();
    // Parents without a curve are passed over; if none has one, the result is null and abscissa
    // keeps the caller's value.
    if (!curve)
      continue;
    double projection[3];
    double s = 0.0;
    double distance = DBL_MAX;
    curve->ClosestPoint(point, projection, s, distance);
    // Strictly less, so the earlier parent wins a tie: distances 0.2, 0.1 and 0.1 choose the
    // second. The abscissa is written together with the parent, so the two belong together.
    if (distance < best)
    {
      best = distance;
      closest = parent;
      abscissa = s;
    }
  }
  return closest;
}
}  // namespace

// Splits the edge's curve at its internal vertices and gives each piece the CAD edge of the
// nearest parent. The caller receives new curves to release as well as the array that holds them.
HRESULT VyrQelTopEdge::GetBasicTessCurves(int& count, VyrQelTessCurve**& curves) const
{
  // Cleared first, so a failure leaves an empty result that can be handled like any other.
  count = 0;
  curves = nullptr;
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!support || !start || !end || !_CurveOnSupport)
    return VYR_FAIL("the support, a vertex or the curve on the support is missing");
  const double length = GetLengthOnTess();

  // The parents that lie on CAD geometry.
  VyrQelListOfTopologicalObject parentList(0);
  GetParentEdges(parentList);
  parentList.RemoveDuplicate();
  std::vector<VyrQelTopEdge*> parents;
  for (int i = 0; i < VyrQelTopLists::Count(&parentList); ++i)
  {
    auto* parent = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(parentList, i));
    // Parents of other kinds are left out, so they cannot compete for a piece. Null entries are
    // dropped here too, which ClosestParent relies on.
    if (parent && (parent->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)) ||
                   parent->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)) ||
                   parent->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnTess))))
      parents.push_back(parent);
  }

  // The cuts: both ends and where the internal vertices fall on the curve.
  std::vector<double> cuts = {0.0, length};
  VyrQelListOfTopologicalObject internals(0);
  GetInternalVertices(internals, 0);
  internals.RemoveDuplicate();
  for (int i = 0; i < VyrQelTopLists::Count(&internals); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(internals, i));
    // The two ends are already in the cuts as 0 and the length.
    if (!vertex || vertex == start || vertex == end)
      continue;
    double xyz[3];
    vertex->GetPointOnSupport()->GetCoordinates(xyz);
    double projection[3];
    double s = 0.0;
    double distance = DBL_MAX;
    _CurveOnSupport->ClosestPoint(xyz, projection, s, distance);
    // Strictly inside, so a vertex that projects on an end makes no empty piece there.
    if (s > 0.0 && s < length)
      cuts.push_back(s);
  }
  // Vertices come in list order, not along the curve. On a length of 10 with vertices at 7 and 3,
  // the cuts 0, 10, 7, 3 become 0, 3, 7, 10, which gives three pieces.
  std::stable_sort(cuts.begin(), cuts.end());

  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  std::vector<VyrQelTessCurve*> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
  {
    double middle[3];
    int segment = 0;
    // The middle of the piece chooses the parent, because at a cut two neighbouring parents can be
    // equally close.
    _CurveOnSupport->GetCoorOnTess(0.5 * (cuts[i] + cuts[i + 1]), segment, middle);
    double parentAbscissa = 0.0;
    VyrEdge* cadEdge = nullptr;
    // The CAD edge stays null when no parent has a curve or when the cell is not an edge. The
    // piece is made all the same.
    if (const VyrQelTopEdge* parent = ClosestParent(parents, middle, parentAbscissa))
      cadEdge = dynamic_cast<VyrEdge*>(parent->GetVyrCell(parentAbscissa));
    double* xyz = nullptr;
    const int n = _CurveOnSupport->GetCoordinates(cuts[i], cuts[i + 1], xyz, scale, 0.0);
    // Takes the array over at once, so it is freed at the end of each pass, also when too few
    // points came back.
    const std::unique_ptr<double[]> owned(xyz);
    // Fewer than two points make no curve, so count can be lower than the number of intervals
    // between cuts.
    if (n >= 2)
      pieces.push_back(new VyrQelTessCurve(n, xyz, 1, cadEdge));
  }

  // The array comes from the runtime heap: the caller frees it with free.
  const std::size_t slots = std::max<std::size_t>(pieces.size(), 1);
  // At least one slot is requested, since malloc of 0 bytes may return null, which would look like
  // a lack of memory.
  curves = static_cast<VyrQelTessCurve**>(std::malloc(sizeof(VyrQelTessCurve*) * slots));
  if (!curves)
  {
    // Nobody else knows these curves yet, so they are released here; count is still 0 at this
    // point.
    for (VyrQelTessCurve* piece : pieces)
      piece->Release();
    return E_OUTOFMEMORY;
  }
  std::copy(pieces.begin(), pieces.end(), curves);
  count = static_cast<int>(pieces.size());
  return S_OK;
}
