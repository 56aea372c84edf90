// What a chain of thin areas answers about itself: copies, the uses and vertices of its sides, the
// polyline of a side, the edges touching its corners, and whether other thin areas lie near it.
#include "VyrQelTopAreaPropagation.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopAreaPropagation";  // the source named in the error log
constexpr double kSmallShare = 0.1;          // of the distance: a nearby area this short does not count
constexpr double kClosedAreaRatio = 2.0;
constexpr double kClosedAreaTolerance = 1e-6;
constexpr int kFullyActive = 0x1 | 0x2;
// These bits are read from an area's status. ComputeCurve leaves out own side 1 on 0x2 or 0x100,
// own side 2 on 0x4 or 0x80, and both on 0x8. Note the crossing: the second half-point bit goes
// with side 1, the first with side 2.
constexpr int kReducedSide1 = 0x2;
constexpr int kReducedSide2 = 0x4;
constexpr int kPoint = 0x8;
constexpr int kHalfPoint1 = 0x80;
constexpr int kHalfPoint2 = 0x100;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Gives a use only when both corner positions of the side exist and lie on that same use. A side
// spread over several uses yields null.
VyrQelTopEdgeUse* SideUse(const VyrQelTopArea* area, int side)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  return start && end && start->IsOnSameEdgeUse(end, nullptr) ? start->GetEdgeUse() : nullptr;
}

// The smallest distance between the corner points of two areas, corners at the origin left out.
double MinDistanceBetweenAreas(VyrQelTopArea* a, VyrQelTopArea* b)
{
  // DBL_MAX stands for "too far to matter", so an area that is missing, or lacks a corner
  // position, never counts as near.
  if (!a || !b)
    return DBL_MAX;
  std::vector<std::array<double, 3>> pa;
  std::vector<std::array<double, 3>> pb;
  for (auto [area, points] : {std::pair{a, &pa}, std::pair{b, &pb}})
    for (int side = 1; side <= 2; ++side)
      for (int end = 1; end <= 2; ++end)
      {
        VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end);
        if (!position)
          return DBL_MAX;
        // Starts at the origin, so a position that writes no coordinates is dropped by the test
        // below.
        std::array<double, 3> xyz{0.0, 0.0, 0.0};
        position->GetCoor(xyz.data());
        if (xyz[0] != 0.0 || xyz[1] != 0.0 || xyz[2] != 0.0)
          points->push_back(xyz);
      }
  double best = DBL_MAX;
  // At most 4 by 4 corner pairs are compared. If either area has no usable corner, the result
  // stays DBL_MAX.
  for (const auto& p : pa)
    for (const auto& q : pb)
      best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
  return best;
}

// Releases the pieces of a curve on every way out.
struct Pieces
{
  std::vector<VyrQelTessCurve*> curves;
  std::vector<int> orientations;
  ~Pieces()
  {
    for (VyrQelTessCurve* curve : curves)
      curve->Release();
  }
};
}  // namespace

// The area map is refilled pair by pair, while the other members are copied directly. The copy
// points at the same areas as the original; the areas themselves are not duplicated.
VyrQelTopAreaPropagation::VyrQelTopAreaPropagation(const VyrQelTopAreaPropagation& other)
    : _Areas(other._Areas.Size() > 0 ? other._Areas.Size() : 80, 5),
      _InternalEdges(other._InternalEdges),
      _ExternalEdges(other._ExternalEdges),
      _Loop(other._Loop),
      _StartIndex(other._StartIndex),
      _UpToDate(other._UpToDate)
{
  for (int i = 0; i < other._Areas.Size(); ++i)
  {
    void* area = nullptr;
    int orientation = 0;
    if (other._Areas.GetElement(i, area, orientation))
      _Areas.Add(area, orientation);
  }
}

// The caller owns the new object and must delete it.
VyrQelTopAreaPropagation* VyrQelTopAreaPropagation::Clone() const { return new VyrQelTopAreaPropagation(*this); }

// The counterpart of GetSide for edge uses, with the same side swap in areas run backwards. The
// list is emptied first, so S_FALSE always comes with no uses.
HRESULT VyrQelTopAreaPropagation::GetEdgeUseSide(int side, VyrQelArrayOfPtr& uses) const
{
  uses.RemoveAll();
  VyrQelTopArea* first = nullptr;
  GetAreaAt(0, first, nullptr, nullptr);
  if (_Areas.NbElements() == 0 || !first)
    return S_FALSE;
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    GetAreaAt(i, area, &orientation, nullptr);
    if (!area)
      continue;
    const int own = orientation == 1 ? side : 3 - side;
    // The first area gives its use without a condition; later ones must have the whole side on a
    // single use.
    VyrQelTopEdgeUse* use = i == 0 ? area->GetEdgeUse(own) : SideUse(area, own);
    if (use && !(uses.IsUnique() && uses.Contains(use)))
      uses.Append(use);
  }
  uses.RemoveDuplicate();
  return S_OK;
}

// The side number is the first area's own. A side or end outside 1 and 2 is logged and gives null,
// as does a missing position; an absent first or last area gives null without a log entry.
VyrQelTopVertex* VyrQelTopAreaPropagation::GetVertexOnPropagation(int side, int end) const
{
  if (side < 1 || side > 2)
  {
    VyrQelTraceServices::QelLogError(kSource, 763, "\"VyrQelTopAreaPropagation::GetVertexOnPropagation ==>  Invalid Side number\"",
                                     E_FAIL);
    return nullptr;
  }
  if (end < 1 || end > 2)
  {
    VyrQelTraceServices::QelLogError(kSource, 764,
                                     "\"VyrQelTopAreaPropagation::GetVertexOnPropagation ==>  Invalid DebFin number\"", E_FAIL);
    return nullptr;
  }
  VyrQelTopArea* first = nullptr;
  int firstOrientation = 0;
  GetAreaAt(0, first, &firstOrientation, nullptr);
  if (!first)
    return nullptr;
  VyrQelTopPositionOnArea* position = nullptr;
  if (end == 1)
    position = first->GetPtOnArea(side, 1);
  else
  {
    VyrQelTopArea* last = nullptr;
    int lastOrientation = 0;
    GetAreaAt(_Areas.NbElements() - 1, last, &lastOrientation, nullptr);
    if (!last)
      return nullptr;
    // When the last area is oriented against the first, both its sides and its ends are exchanged.
    // Side 1 at end 2 of the chain is then found at the last area's own side 2, end 1.
    position = lastOrientation == firstOrientation ? last->GetPtOnArea(side, 2) : last->GetPtOnArea(3 - side, 1);
  }
  if (!position)
  {
    VyrQelTraceServices::QelLogError(kSource, 791, "\"VyrQelTopAreaPropagation::GetVertexOnPropagation Abnormal Situation\"",
                                     E_FAIL);
    return nullptr;
  }
  return position->GetVertex();
}

// Cuts each area's stretch out of its side edge's tessellation, then joins the stretches into one
// curve. The caller receives a reference and must release it. Null means that there is nothing to
// draw, or that an area lacks the data for its stretch: a curve with a hole is never returned.
VyrQelTessCurve* VyrQelTopAreaPropagation::ComputeCurve(int side) const
{
  VyrQelTopArea* first = nullptr;
  int firstOrientation = 0;
  GetAreaAt(0, first, &firstOrientation, nullptr);
  if (_Areas.NbElements() == 0 || !first)
    return nullptr;
  VyrQelTopAreaManager* manager = first->GetAreaManager();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = topology ? topology->GetTessSupport() : nullptr;
  if (!support)
    return nullptr;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());

  Pieces pieces;
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    GetAreaAt(i, area, &orientation, nullptr);
    if (!area)
      return nullptr;
    const int own = orientation == firstOrientation ? side : 3 - side;
    const int status = area->GetStatus();
    // A side reduced to a point has no length to add, so the area is left out without failing the
    // whole curve.
    if ((status & kPoint) || (own == 1 && (status & (kReducedSide1 | kHalfPoint2))) ||
        (own == 2 && (status & (kReducedSide2 | kHalfPoint1))))
      continue;
    VyrQelTopEdgeUse* use = area->GetEdgeUse(own);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrQelTopPositionOnArea* entry = area->GetPtOnArea(own, orientation == 1 ? 1 : 2);
    VyrQelTopPositionOnArea* exit = area->GetPtOnArea(own, orientation == 1 ? 2 : 1);
    VyrQelTessCurve* tessellation = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!entry || !exit || !tessellation)
      return nullptr;
    double* xyz = nullptr;
    // The coordinates are asked for from the smaller abscissa to the larger, whichever way the
    // area is run: an entry at 0.8 and an exit at 0.3 give 0.3 to 0.8. The sense is therefore
    // carried by the direction computed below.
    const int count = tessellation->GetCoordinates(std::min(entry->GetAbscissa(), exit->GetAbscissa()),
                                                   std::max(entry->GetAbscissa(), exit->GetAbscissa()), xyz, scale,
                                                   -1.0);
    // Ownership is taken before the count is tested, so the array is also freed when the piece is
    // rejected.
    const std::unique_ptr<double[]> ownedXyz(xyz);
    if (count < 2 || !xyz)
      return nullptr;
    int direction = use->IsPositive() ? 1 : -1;
    // Works together with the reversal at the end. For side 2 of a chain whose first orientation
    // is 1, each piece is turned here and the joined curve is turned again, so the result runs
    // from the last area to the first. Changing one of the two alone would break the joints.
    if (side != firstOrientation)
      direction = -direction;
    auto* piece = new VyrQelTessCurve(count, xyz, 1, nullptr);
    pieces.curves.push_back(piece);
    pieces.orientations.push_back(direction);
  }
  if (pieces.curves.empty())
    return nullptr;
  auto* curve = new VyrQelTessCurve(static_cast<int>(pieces.curves.size()), pieces.curves.data(),
                                    pieces.orientations.data());
  if (side == firstOrientation)
    return curve;
  const int reversed = -1;
  auto* flipped = new VyrQelTessCurve(1, &curve, &reversed);
  // The reference on the unturned curve is given up here, so the caller has only the turned one to
  // release.
  curve->Release();
  return flipped;
}

// The chain is isolated when no foreign area near its first or last area is long enough to count,
// either by itself or through the chain it belongs to.
bool VyrQelTopAreaPropagation::IsPropagationIsolated(VyrQelTopAreaManagerSimplification* manager, double distance)
{
  if (!manager)
    return false;
  VyrQelListOfTopologicalObject concerned;
  // A negative result means the edges could not be gathered over the requested distance. Isolation
  // is then unproven, and the answer is false.
  if (GetListOfConcernedEdges(distance, concerned) < 0)
  {
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>>>>>>VyrQelTopAreaPropagation::IsPropagationIsolated: La distance demande n a pas ete "
                      "satisfaite \n");
    return false;
  }
  // The key is given back on every way out.
  const VyrQelTopAreaManager::KeyReservation key(*manager, VyrQelTopAreaManager::AreaKey);
  constexpr int kAreaKey = VyrQelTopAreaManager::AreaKey;
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    GetAreaAt(i, area, nullptr, nullptr);
    // The key marks the chain's own areas, which the search below must skip: they lie on the same
    // edges and would otherwise be taken for neighbours.
    if (area && !area->IsDeleted())
      area->SetCurrentKey(kAreaKey);
  }
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  GetAreaAt(0, first, nullptr, nullptr);
  GetAreaAt(_Areas.NbElements() - 1, last, nullptr, nullptr);
  if (!first || !last)
    return false;

  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(concerned))
  {
    const VyrQelArrayOfPtr* onEdge = object ? manager->GetAreasOnEdge(object) : nullptr;
    if (!onEdge)
      continue;
    // A copy is walked, so the loop does not rely on the manager's own array staying the same
    // while Build calls into the manager.
    const VyrQelArrayOfPtr areas = *onEdge;
    for (VyrQelTopArea* other : VyrTyped<VyrQelTopArea>(areas))
    {
      if (!other || other->IsDeleted() || other->HasCurrentKey(kAreaKey))
        continue;
      // Only closeness to the two end areas matters, so an area that is near the middle of the
      // chain alone is ignored. A distance exactly equal to the limit counts as far.
      if (MinDistanceBetweenAreas(other, first) >= distance && MinDistanceBetweenAreas(other, last) >= distance)
        continue;
      int longer = 0;  // the longer side of the area
      // The cheap test comes first. With a distance of 5.0 the threshold is 0.5, and an area of
      // 0.6 settles the answer without a chain being built.
      if (other->GetLength(longer) >= kSmallShare * distance)
        return false;
      // An owned chain: freed on every way out; its length is measured on the longer sides.
      const auto chain = std::make_unique<VyrQelTopAreaPropagation>();
      // A short area may be one link of a long chain. With the threshold at 0.5, an area of 0.2
      // passes alone, but a chain of three such areas measures 0.6 and ends the isolation. Mode 1
      // walks without a length limit, so the 0.0 is not used.
      chain->Build(other, 1, 0.0);
      if (chain->GetSideLength(0) >= kSmallShare * distance)
        return false;
    }
  }
  return true;
}

// The list is filled by UpdateExternalEdges, not by Build, which empties it when it rebuilds the
// chain. Before that call, each index gives null.
VyrQelTopEdge* VyrQelTopAreaPropagation::GetExternalEdgeAt(int index) const
{
  return index >= 0 && index < _ExternalEdges.Size() ? static_cast<VyrQelTopEdge*>(_ExternalEdges.GetFastAt(index))
                                                      : nullptr;
}

// Collects the edges that belong to the strip, then the edges connected to its corners; those in
// the second group but not in the first are the external edges.
HRESULT VyrQelTopAreaPropagation::UpdateExternalEdges()
{
  if (!_UpToDate)
    return VYR_FAIL("the chain of thin areas is out of date");
  _ExternalEdges.RemoveAll();
  std::unordered_set<const VyrQelTopologicalObject*> strip;  // looked up only, never walked
  const int count = _Areas.NbElements();
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  int firstOrientation = 0;
  int lastOrientation = 0;
  GetAreaAt(0, first, &firstOrientation, nullptr);
  GetAreaAt(count - 1, last, &lastOrientation, nullptr);

  // The contour between the two sides at a closed free end belongs to the strip.
  const auto closeEnd = [&](VyrQelTopArea* area, int end) {
    if (!area || !area->IsClosedArea(end, kClosedAreaRatio, 0, kClosedAreaTolerance))
      return;
    // The start depends on the end so that the walk covers the contour piece closing that end:
    // from side 1 to side 2 at end 2, from side 2 to side 1 at end 1.
    VyrQelTopEdgeUse* from = SideUse(area, end == 2 ? 1 : 2);
    VyrQelTopEdgeUse* to = SideUse(area, end == 2 ? 2 : 1);
    if (!from || !to)
      return;
    // From the one side's use to the other's, both included; a contour that never reaches it
    // ends the walk when it comes back to the first.
    for (VyrQelTopEdgeUse* use = from; use;)
    {
      if (use->GetEdge())
        strip.insert(use->GetEdge());
      if (use == to)
        break;
      use = use->GetNextInContour();
      if (use == from)
        break;
    }
  };
  // The free end of the first area is the one the chain enters by, end 1 for orientation 1. For
  // the last area it is the one the chain leaves by, 3 - 1 = 2 for the same orientation.
  if (first)
    closeEnd(first, firstOrientation == 1 ? 1 : 2);
  if (last)
    closeEnd(last, 3 - (lastOrientation == 1 ? 1 : 2));

  std::vector<VyrQelTopVertex*> corners;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    GetAreaAt(i, area, &orientation, nullptr);
    if (!area)
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopEdgeUse* use = SideUse(area, side);
      // The edge of a reduced side is not added to the strip here, so it can still come out as
      // external if it touches a corner.
      if (use && use->GetEdge() && !(area->GetStatus() & (side == 1 ? kReducedSide1 : kReducedSide2)))
        strip.insert(use->GetEdge());
    }
    const int entryEnd = orientation == 1 ? 1 : 2;
    for (int side = 1; side <= 2; ++side)
    {
      if (VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, entryEnd))
        corners.push_back(position->GetVertex());
      // An area's exit corners are those where the next one is entered, so only the last area adds
      // its own. Three areas give at most 3 * 2 + 2 = 8 corners.
      if (i == count - 1)
        if (VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, 3 - entryEnd))
          corners.push_back(position->GetVertex());
    }
  }
  for (VyrQelTopologicalObject* edge : _InternalEdges)
    if (edge)
      strip.insert(edge);

  VyrQelListOfTopologicalObject touching;
  for (VyrQelTopVertex* vertex : corners)
    if (vertex)
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, touching, kFullyActive, 0);
  touching.RemoveDuplicate();
  // Going through the connected edges, not the set, keeps the result in the order in which they
  // were found, independent of pointer hashing.
  for (VyrQelTopologicalObject* edge : touching)
    if (edge && !strip.count(edge) && !(_ExternalEdges.IsUnique() && _ExternalEdges.Contains(edge)))
      _ExternalEdges.Append(edge);
  _ExternalEdges.RemoveDuplicate();
  return S_OK;
}

// Only reads the chain and writes to the trace; without a trace it does nothing.
void VyrQelTopAreaPropagation::Dump() const
{
  VyrTrace* print = Print();
  if (!print)
    return;
  print->TraPrint(" ******************* Begin Dump propagation ************************\n");
  print->TraPrint("Number of areas : %d\n", _Areas.NbElements());
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    GetAreaAt(i, area, nullptr, nullptr);
    if (area)
      print->TraPrint(" Area = %u\n", static_cast<unsigned>(area->GetTag()));
  }
  for (int side = 1; side <= 2; ++side)
  {
    print->TraPrint(side == 1 ? "Edges side 1 :\n" : "Edges side 2 :\n");
    VyrQelListOfTopologicalObject edges;
    // The status can be ignored, because GetSide empties the list first and an S_FALSE leaves no
    // edge to print.
    GetSide(side, edges);
    for (VyrQelTopologicalObject* edge : edges)
      if (edge)
        print->TraPrint(" Edge = %u\n", edge->GetTag());
  }
  print->TraPrint(" ******************* End Dump propagation ************************\n");
}
