// The upkeep of the thin areas around each topology edit of the simplification: detach before,
// move the positions onto the new objects and re-attach after, and drop the areas that degenerate.
#include "VyrQelTopAreaSimplificationServices.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopAreaSimplificationServices";  // the source named in the error log
// With a scale factor of 1000 the tolerance is 0.001. The cut and the vertex inactivation below
// both compare abscissas and positions with it.
constexpr double kToleranceRatio = 1e-6;                                 // of the scale factor
// Both bits must be set, so a test has to compare the masked status with the whole mask; a plain
// non-zero test would also accept an object that holds only one of them.
constexpr int kFullyActive = 0x1 | 0x2;
// This is the upper of the two bits in kFullyActive. The before and after calls read it to verify
// that they run on the right side of an edit: a vertex to inactivate still has it before and must
// have lost it after.
constexpr int kExternal = 0x2;
// Area status bits that the upkeep reads.
constexpr int kReducedSide1 = 0x2;
constexpr int kReducedSide2 = 0x4;
constexpr int kPoint = 0x8;
// Two bits, 0x200 and 0x400; IsDegenerate is satisfied by either one.
constexpr int kPointedEnds = 0x600;
constexpr int kWideAngle = 0x800;
constexpr int kVisited = 1;

double Tolerance(const VyrQelTopAreaManager* manager) { return kToleranceRatio * manager->GetScaleFactor(); }

// The edge use of a side that lies on one edge use, or null.
VyrQelTopEdgeUse* SideUse(const VyrQelTopArea* area, int side)
{
  // A side counts as lying on an edge only when both of its positions exist and share one edge
  // use. Callers therefore get null, and skip the side, when it spans several uses.
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr))
    return nullptr;
  return start->GetEdgeUse();
}

VyrQelTopEdge* SideEdge(const VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = SideUse(area, side);
  return use ? use->GetEdge() : nullptr;
}

// The edges are worked out from the current positions, so this has to run before the positions
// move; afterwards SideEdge would name the new edge and the area would stay on the list of the old
// one. The null domain leaves the domain's list alone.
void DetachFromSideEdges(VyrQelTopAreaManager* manager, VyrQelTopArea* area)
{
  for (int side = 1; side <= 2; ++side)
    if (VyrQelTopEdge* edge = SideEdge(area, side))
      manager->RemoveInList(area, edge, nullptr);
}

// Puts the area on the lists of its side edges and of its domain.
void Reattach(VyrQelTopAreaManager* manager, VyrQelTopArea* area)
{
  // The domain goes with the first call only, so the area is entered there once. That call is made
  // even when side 1 has no single edge, because the area must still return to its domain; side 2
  // has nothing left to enter without an edge.
  manager->InsertInList(area, SideEdge(area, 1), area->GetDomain());
  if (VyrQelTopEdge* edge = SideEdge(area, 2))
    manager->InsertInList(area, edge, nullptr);
}

// A point area is degenerate by itself, while a reduced side is so only together with a pointed
// end. Thus 0x8 and 0x202 are degenerate, but 0x2 or 0x200 alone is not. The answer comes from the
// stored status, so RefreshStatus must have run since the positions last moved.
bool IsDegenerate(const VyrQelTopArea* area)
{
  const int status = area->GetStatus();
  return (status & kPoint) || ((status & (kReducedSide1 | kReducedSide2 | kPoint)) && (status & kPointedEnds));
}

// After the positions of an area moved: refresh, drop it when it degenerated, else check it and
// put it back on its lists. True when it survives.
bool Settle(VyrQelTopAreaManager* manager, VyrQelTopArea* area)
{
  area->RefreshStatus();
  if (IsDegenerate(area))
  {
    // A degenerate area is not put back on any list. The callers have already taken it off its
    // side edges, and off its domain in their earlier call with before set.
    area->SetDeleted();
    return false;
  }
  area->Check(0);
  Reattach(manager, area);
  return true;
}

// A null list is accepted, which lets callers pass on an optional output argument without testing
// it; null objects and repeats are dropped.
void AppendOnce(VyrQelArrayOfPtr* list, void* object)
{
  if (list && object && !list->Contains(object))
    list->Append(object);
}

void AppendOnce(VyrQelListOfTopologicalObject* list, VyrQelTopologicalObject* object)
{
  if (list && object && !list->Contains(object))
    list->Append(object);
}

// The uses of a contour around a vertex: the one arriving at it and the one leaving it.
struct UsesAtVertex
{
  VyrQelTopEdgeUse* in = nullptr;
  VyrQelTopEdgeUse* out = nullptr;
};

// Starts from a use that should have the vertex at one end and takes the neighbour in the contour
// for the other half of the pair. The end is tested first, so a use that starts and ends at the
// vertex is taken as the arriving one. Both stay null when the use does not touch the vertex, and
// LookUpByVertex then fills the gaps.
UsesAtVertex AroundVertex(VyrQelTopEdgeUse* use, const VyrQelTopVertex* vertex)
{
  UsesAtVertex around;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  if (end == vertex)
  {
    around.in = use;
    around.out = use->GetNextInContour();
  }
  else if (start == vertex)
  {
    around.out = use;
    around.in = use->GetPrevInContour();
  }
  return around;
}

// The uses of a contour (at most its use count) from first forward to last, both included.
std::vector<VyrQelTopEdgeUse*> Half(VyrQelTopDomainContour* contour, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last)
{
  // The count bounds the walk, since a closed contour would otherwise be circled without end if
  // last is never met. For a contour a, b, c, d, going from d to a gives d, a; a null first gives
  // an empty result.
  std::vector<VyrQelTopEdgeUse*> half;
  const int count = contour->GetNumberOfComponents();
  VyrQelTopEdgeUse* use = first;
  for (int i = 0; use && i < count; ++i)
  {
    half.push_back(use);
    if (use == last)
      break;
    use = use->GetNextInContour();
  }
  return half;
}

// Finds in a contour the uses arriving at and leaving a vertex, where they are still missing.
void LookUpByVertex(VyrQelTopDomainContour* contour, const VyrQelTopVertex* vertex, UsesAtVertex& around)
{
  // Only the empty slots are filled, so what AroundVertex found is kept, and the first match in
  // contour order wins. The scan stops once both uses are known.
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count && (!around.in || !around.out); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    if (!use)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    if (!around.out && start == vertex)
      around.out = use;
    if (!around.in && end == vertex)
      around.in = use;
  }
}

bool Contains(const std::vector<VyrQelTopEdgeUse*>& uses, const VyrQelTopEdgeUse* use)
{
  return std::find(uses.begin(), uses.end(), use) != uses.end();
}

// The steps of the preparation of a domain's areas for the activation of an edge across it.
class ActivationPreparation
{
public:
  ActivationPreparation(VyrQelTopAreaManager* manager, VyrQelTopEdgeUse* use1, VyrQelTopEdgeUse* use2,
                        VyrQelTopVertex* vertex1, VyrQelTopVertex* vertex2)
      : _Manager(manager), _Vertex1(vertex1), _Vertex2(vertex2), _Use1(use1), _Use2(use2)
  {}

  // Works in two passes: the first classifies each reduced area once and reseats those that lie
  // across the future edge, the second moves those that touch its ends. The move waits until the
  // whole snapshot has been classified.
  HRESULT Prepare()
  {
    VYR_TRY(FindUsesAroundVertices());
    VyrQelArrayOfPtr* areas = nullptr;
    if (!_Manager->GetAreasOnDomain(_Domain, areas) || !areas)
      return VYR_FAIL("the domain of an edge to activate has no list of thin areas");
    // A copy is walked because reseating and moving take areas off the manager's lists and insert
    // them again during the loops.
    const VyrQelArrayOfPtr snapshot = *areas;
    // Working values outlive a run, so a mark left by an earlier use would make the next loop skip
    // the area.
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(snapshot))
      if (area && !area->IsDeleted())
        area->SetWorkingValue(0);
    std::vector<VyrQelTopArea*> atVertices;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(snapshot))
    {
      // Only areas with at least one reduced side matter here. The visited mark also keeps an area
      // that is listed twice from being treated twice.
      if (!area || area->IsDeleted() || area->GetWorkingValue() == kVisited ||
          !(area->GetStatus() & (kReducedSide1 | kReducedSide2)))
        continue;
      area->SetWorkingValue(kVisited);
      if (TouchesVerticesAlongNeighbours(area))
        atVertices.push_back(area);
      else if (_Contour1 == _Contour2 && LiesAcrossHalves(area))
        Reseat(area);
    }
    for (VyrQelTopArea* area : atVertices)
      if (!area->IsDeleted())
        MoveToTarget(area);
    return S_OK;
  }

private:
  HRESULT FindUsesAroundVertices()
  {
    // The domain is read from the first contour. The two contours may differ, when the edge links
    // two loops of the boundary; the halves then stay empty and Prepare does not look for areas
    // across them.
    _Contour1 = _Use1->GetContour();
    _Contour2 = _Use2->GetContour();
    _Domain = _Contour1 ? _Contour1->GetDomain() : nullptr;
    if (!_Contour1 || !_Contour2 || !_Domain)
      return VYR_FAIL("an edge use of an edge to activate has no contour or domain");
    _At1 = AroundVertex(_Use1, _Vertex1);
    _At2 = AroundVertex(_Use2, _Vertex2);
    if (!_At1.in || !_At1.out)
      LookUpByVertex(_Contour1, _Vertex1, _At1);
    if (!_At2.in || !_At2.out)
      LookUpByVertex(_Contour2, _Vertex2, _At2);
    // All four uses are required, because the halves and the choice of a target are built from
    // them.
    if (!_At1.in || !_At1.out || !_At2.in || !_At2.out)
      return VYR_FAIL("the contour uses around the ends of an edge to activate are missing");
    if (_Contour1 == _Contour2)
    {
      // The new edge cuts a single contour into these two halves. For a square with uses ab, bc,
      // cd, da and an edge from a to c, the first half is ab, bc and the second is cd, da.
      _HalfA = Half(_Contour1, _At1.out, _At2.in);
      _HalfB = Half(_Contour1, _At2.out, _At1.in);
    }
    return S_OK;
  }

  // Side 1 wins when both sides are reduced. Side 2 is also the answer when neither is, so the
  // result has a meaning only for the areas that Prepare has let through.
  static int ReducedSide(const VyrQelTopArea* area) { return area->GetStatus() & kReducedSide1 ? 1 : 2; }

  bool IsAroundUse(const VyrQelTopEdgeUse* use) const
  {
    return use && (use == _At1.in || use == _At1.out || use == _At2.in || use == _At2.out);
  }

  bool HasEndAtVertices(const VyrQelTopArea* area, int side) const
  {
    for (int end = 1; end <= 2; ++end)
    {
      VyrQelTopVertex* vertex = area->GetVertexOnArea(side, end);
      if (vertex && (vertex == _Vertex1 || vertex == _Vertex2))
        return true;
    }
    return false;
  }

  // An end of the reduced side at an end of the new edge, and the side with an edge on one of the
  // four contour uses there.
  bool TouchesVerticesAlongNeighbours(const VyrQelTopArea* area) const
  {
    // Side 2 is examined only if side 1 is not reduced or does not touch an end of the new edge.
    // The carrying side is the one opposite the reduced side, and it is side 2 when both are
    // reduced.
    const int status = area->GetStatus();
    bool atVertex = false;
    if (status & kReducedSide1)
      atVertex = HasEndAtVertices(area, 1);
    if (status & kReducedSide2 && (!(status & kReducedSide1) || !atVertex))
      atVertex = atVertex || HasEndAtVertices(area, 2);
    const int carrying = status & kReducedSide1 ? 2 : 1;
    return atVertex && IsAroundUse(area->GetEdgeUse(carrying));
  }

  // True when the new edge would pass between the two sides. A null use matches neither half,
  // since Half stores non-null uses only, so an area lacking a use on one side is never reseated.
  bool LiesAcrossHalves(const VyrQelTopArea* area) const
  {
    VyrQelTopEdgeUse* first = area->GetEdgeUse(1);
    VyrQelTopEdgeUse* second = area->GetEdgeUse(2);
    return (Contains(_HalfA, first) && Contains(_HalfB, second)) ||
           (Contains(_HalfB, first) && Contains(_HalfA, second));
  }

  void Reseat(VyrQelTopArea* area)
  {
    const int side = ReducedSide(area);
    // The manager lets an area go from an edge's list only while it lies on the edge: it leaves the
    // list before its positions move off the edge.
    if (VyrQelTopEdge* before = SideEdge(area, side))
      _Manager->RemoveInList(area, before, nullptr);
    // Both ends move, because SideEdge, on which Reattach relies, finds an edge only when the two
    // positions share one edge use.
    area->GetPtOnArea(side, 1)->MoveEdgeUse();
    area->GetPtOnArea(side, 2)->MoveEdgeUse();
    Reattach(_Manager, area);
    area->RefreshStatus();
    area->Check(0);
  }

  // The contour use onto which the reduced side moves, with the vertex where it lies.
  VyrQelTopEdgeUse* Target(const VyrQelTopArea* area, VyrQelTopVertex*& vertex, bool& leaving) const
  {
    // The reduced side moves to the other use at the same vertex so that both sides end in the
    // same half of the contour. In the square cut from a to c, an area reduced at a on da and
    // facing bc goes to ab, which shares the half ab, bc. The leaving flag tells whether the
    // target starts at the vertex. Other combinations give null and the area stays where it is.
    const int side = ReducedSide(area);
    VyrQelTopEdgeUse* main = area->GetEdgeUse(side);
    VyrQelTopEdgeUse* other = area->GetEdgeUse(3 - side);
    const auto touches = [&](const VyrQelTopVertex* v) {
      return area->GetVertexOnArea(side, 1) == v || area->GetVertexOnArea(side, 2) == v;
    };
    if (touches(_Vertex1))
    {
      vertex = _Vertex1;
      if (main == _At1.in && other == _At2.in)
        return leaving = true, _At1.out;
      if (main == _At1.out && other == _At2.out)
        return leaving = false, _At1.in;
    }
    if (touches(_Vertex2))
    {
      vertex = _Vertex2;
      if (main == _At2.in && other == _At1.in)
        return leaving = true, _At2.out;
      if (main == _At2.out && other == _At1.out)
        return leaving = false, _At2.in;
    }
    return nullptr;
  }

  void MoveToTarget(VyrQelTopArea* area)
  {
    VyrQelTopVertex* vertex = nullptr;
    bool leaving = false;
    VyrQelTopEdgeUse* target = Target(area, vertex, leaving);
    if (!target || !target->GetEdge())
      return;
    const int side = ReducedSide(area);
    // An abscissa is measured along the edge, not along the use, so a reversed use swaps the ends.
    // On an edge of length 12, a positive use leaving the vertex gives 0 and a reversed one gives
    // 12; for an arriving use it is the other way round.
    const bool atStart = target->IsPositive() ? leaving : !leaving;
    const double abscissa = atStart ? 0.0 : target->GetEdge()->GetLengthOnTess();
    const VyrQelTopPositionOnArea place(target, abscissa, vertex, 0);
    if (VyrQelTopEdge* before = SideEdge(area, side))
      _Manager->RemoveInList(area, before, nullptr);
    // Both positions take the same place, so the reduced side stays collapsed at the vertex.
    area->GetPtOnArea(side, 1)->Move(&place);
    area->GetPtOnArea(side, 2)->Move(&place);
    Reattach(_Manager, area);
    area->RefreshStatus();
    area->Check(0);
  }

  VyrQelTopAreaManager* _Manager;
  VyrQelTopVertex* _Vertex1;
  VyrQelTopVertex* _Vertex2;
  VyrQelTopEdgeUse* _Use1;
  VyrQelTopEdgeUse* _Use2;
  VyrQelTopDomainContour* _Contour1 = nullptr;
  VyrQelTopDomainContour* _Contour2 = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  // The uses arriving at and leaving the first vertex in the first contour; the next field holds
  // the same for the second vertex in the second contour.
  UsesAtVertex _At1;
  UsesAtVertex _At2;
  // Runs from the first vertex to the second, and the other half runs back. Both are filled only
  // when the two uses share a contour.
  std::vector<VyrQelTopEdgeUse*> _HalfA;
  std::vector<VyrQelTopEdgeUse*> _HalfB;
};

// Whether the abscissa lies strictly inside the side's span, by more than tolerance.
bool IsInsideSide(const VyrQelTopArea* area, int side, double abscissa, double tolerance)
{
  // The two abscissas can come in either order, hence the minimum and maximum. With a span from 10
  // down to 2 and a tolerance of 0.001, 5 is inside while 2.0005 counts as the end itself. Both
  // positions must exist; callers check that first.
  const double a = area->GetPtOnArea(side, 1)->GetAbscissa();
  const double b = area->GetPtOnArea(side, 2)->GetAbscissa();
  return abscissa > std::min(a, b) + tolerance && abscissa < std::max(a, b) - tolerance;
}

// The side of a new area of a split that matches the side cut still holds the cut: a wrong split.
bool StillHoldsCut(const VyrQelTopArea* area, int side, double abscissa, double tolerance)
{
  return area->GetPtOnArea(side, 1) && area->GetPtOnArea(side, 2) && IsInsideSide(area, side, abscissa, tolerance);
}

// The cut of an edge, after the modifier made it, for one area on the edge.
HRESULT UpdateAreaAfterCut(VyrQelTopAreaManager* manager, VyrQelTopArea* area, VyrQelTopEdge* edge, double abscissa,
                           VyrQelTopVertex* vertex, VyrQelTopEdge* newEdge1, VyrQelTopEdge* newEdge2,
                           VyrQelArrayOfPtr& copy, VyrQelArrayOfPtr* modifiedAreas)
{
  const double tolerance = Tolerance(manager);
  // Must come before any position is touched, since the edges to leave are derived from the
  // positions. The lists are restored by Settle at the end, if the area survives.
  DetachFromSideEdges(manager, area);
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
    if (!use || use->GetEdge() != edge)
      continue;
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
    if (!start || !end)
      return VYR_FAIL("a side of a thin area on a cut edge has lost a position");
    // A side already collapsed to one place is not split; its positions are only carried over to
    // the new edges below.
    const bool degenerate = start->GetDistance(end) <= tolerance && start->IsEqual(end, tolerance);
    if ((newEdge1 || newEdge2) && IsInsideSide(area, side, abscissa, tolerance) && !degenerate)
    {
      VyrQelTopArea* first = nullptr;
      VyrQelTopArea* second = nullptr;
      VYR_TRY(area->Split(abscissa, side, nullptr, first, second, 1));
      // A new area whose side still held the cut strictly inside would be split again each time
      // the caller's loop reached it, so the update stops with an error instead.
      if (first && StillHoldsCut(first, side, abscissa, tolerance))
        return VyrQelTraceServices::QelLogError(kSource, 997, "\"Bad new areas after split\"", E_FAIL);
      if (second && StillHoldsCut(second, side, abscissa, tolerance))
        return VyrQelTraceServices::QelLogError(kSource, 1008, "\"Bad new areas after split\"", E_FAIL);
      // Appending to the caller's copy is what gets the new areas treated: their sides no longer
      // contain the cut, so on their turn they take the branch that updates the positions.
      AppendOnce(&copy, first);
      AppendOnce(&copy, second);
      continue;
    }
    // Computed before either end moves, since the first update may change an abscissa that the
    // mean needs. Both ends receive the same value: for a side from 4 to 10 cut at 4, it is 7,
    // which lies beyond the cut and so tells on which part the side lies.
    const double middle = 0.5 * (start->GetAbscissa() + end->GetAbscissa());
    VYR_TRY(start->UpdatePositionOnEdgeCut(abscissa, newEdge1, newEdge2, vertex, middle, tolerance));
    VYR_TRY(end->UpdatePositionOnEdgeCut(abscissa, newEdge1, newEdge2, vertex, middle, tolerance));
  }
  area->Correct();
  // An area found deleted after the correction is neither listed again nor reported.
  if (area->IsDeleted())
    return S_OK;
  if (Settle(manager, area))
    AppendOnce(modifiedAreas, area);
  return S_OK;
}

// The positions of the far side of the area X that touches an inactivated edge with one side, in
// the order the new area across the edge takes them.
void FarSideOfX(const VyrQelTopArea* area, int touchingSide, VyrQelTopPositionOnArea*& first,
                VyrQelTopPositionOnArea*& second)
{
  // The pair is given in the reverse order to the one FarSideOfY uses for the same touching side.
  // For X touching with side 1 and Y with side 2, the new area is built from X's side 2, end 2
  // then end 1, followed by Y's side 1, end 2 then end 1.
  first = touchingSide == 1 ? area->GetPtOnArea(2, 2) : area->GetPtOnArea(1, 1);
  second = touchingSide == 1 ? area->GetPtOnArea(2, 1) : area->GetPtOnArea(1, 2);
}

// The same for its partner Y across the edge.
void FarSideOfY(const VyrQelTopArea* area, int touchingSide, VyrQelTopPositionOnArea*& first,
                VyrQelTopPositionOnArea*& second)
{
  first = touchingSide == 2 ? area->GetPtOnArea(1, 2) : area->GetPtOnArea(2, 1);
  second = touchingSide == 2 ? area->GetPtOnArea(1, 1) : area->GetPtOnArea(2, 2);
}

// Whether a new area across an inactivated edge is not worth keeping.
bool IsUselessAcross(const VyrQelTopArea* area)
{
  if (IsDegenerate(area))
    return true;
  // An area with a side that does not lie on a single edge cannot be judged by its edges, so it is
  // kept.
  VyrQelTopEdge* first = SideEdge(area, 1);
  VyrQelTopEdge* second = SideEdge(area, 2);
  if (!first || !second)
    return false;
  const auto both = [&](int bits) { return (first->GetStatus() & bits) && (second->GetStatus() & bits); };
  // The degree test rejects the area only when neither edge has degree 2: degrees 1 and 3 make it
  // useless, 2 and 3 do not.
  return both(0x40) || both(0x10) || (first->GetDegree(0) != 2 && second->GetDegree(0) != 2);
}
}  // namespace

// Called in a pair around the change of a domain. The first call moves the domain's areas into the
// given array and off its map, the second enters them again from that same array, which the caller
// must keep in between. The array is optional in the first call but required in the second, and
// without it the areas cannot be put back.
HRESULT VyrQelTopAreaSimplificationServices::UpdateAreasOnDomainModification(bool before,
                                                                             VyrQelTopAreaManager* manager,
                                                                             VyrQelTopDomain* domain,
                                                                             VyrQelArrayOfPtr* areas)
{
  if (!manager)
    return E_UNEXPECTED;
  if (before)
  {
    if (!domain)
      return E_UNEXPECTED;
    VyrQelArrayOfPtr* list = nullptr;
    if (!manager->GetAreasOnDomain(domain, list) || !list)
      return S_OK;
    // Copied first, because each removal below changes the list that the manager handed out.
    const VyrQelArrayOfPtr taken = *list;
    if (areas)
      areas->Append(taken);
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(taken))
      manager->RemoveThinAreaInDomainMap(domain, area);
    return S_OK;
  }
  if (!areas)
    return E_UNEXPECTED;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
  {
    if (!area || area->IsDeleted())
      continue;
    // The domain is asked of the area and not taken from the argument, so areas that now belong to
    // different domains each go to their own. The edge lists are not touched in either call.
    if (VyrQelTopDomain* own = area->GetDomain())
      manager->InsertInList(area, nullptr, own);
  }
  return S_OK;
}

HRESULT VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeActivation(bool before, VyrQelTopAreaManager* manager,
                                                                         VyrQelTopEdgeUse* use1,
                                                                         VyrQelTopEdgeUse* use2,
                                                                         VyrQelTopVertex* vertex1,
                                                                         VyrQelTopVertex* vertex2,
                                                                         VyrQelListOfTopologicalObject* modifiedEdges)
{
  if (!manager || !vertex1 || !vertex2)
    return E_UNEXPECTED;
  // The two calls do unrelated work: the one before prepares the areas, the one after only reports
  // the edges around the two ends.
  if (!before)
  {
    if (!modifiedEdges)
      return E_UNEXPECTED;
    VyrQelListOfTopologicalObject edges;
    VYR_TRY(vertex1->GetConnected(VyrQelTopologicalDimension::Edge, edges, kFullyActive, 0));
    if (vertex2 != vertex1)
      VYR_TRY(vertex2->GetConnected(VyrQelTopologicalDimension::Edge, edges, kFullyActive, 0));
    // An edge that joins the two vertices, such as the one just activated, can be collected from
    // both ends.
    edges.RemoveDuplicate();
    for (VyrQelTopologicalObject* edge : edges)
      if (edge && (edge->GetStatus() & kFullyActive) == kFullyActive)
        AppendOnce(modifiedEdges, edge);
    return S_OK;
  }
  // Without a contour use at both ends there is no pair of places to prepare, and this counts as
  // success.
  if (!use1 || !use2)
    return S_OK;
  ActivationPreparation preparation(manager, use1, use2, vertex1, vertex2);
  return preparation.Prepare();
}

HRESULT VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeCut(bool before, VyrQelTopAreaManager* manager,
                                                                  VyrQelTopEdge* edge, double abscissa,
                                                                  VyrQelTopVertex* vertex, VyrQelTopEdge* newEdge1,
                                                                  VyrQelTopEdge* newEdge2,
                                                                  VyrQelListOfTopologicalObject* modifiedEdges,
                                                                  VyrQelArrayOfPtr* modifiedAreas)
{
  if (!manager || !edge)
    return E_UNEXPECTED;
  // After a cut into two edges the old edge must have lost its external bit; finding it still set
  // means that the call came at the wrong moment.
  if (!before && (!vertex || ((edge->GetStatus() & kExternal) && newEdge1 && newEdge2)))
    return E_UNEXPECTED;
  VyrQelArrayOfPtr* list = manager->GetAreasOnEdge(edge);
  if (list)
  {
    // The copy is not constant because splits append to it, and the loop reads its size again on
    // each turn.
    VyrQelArrayOfPtr copy = *list;
    if (before)
    {
      // Only the domain's list is left here. The areas stay on the list of the edge, since that is
      // where the call after the cut finds them again.
      for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(copy))
        if (area && !area->IsDeleted())
          manager->RemoveInList(area, nullptr, area->GetDomain());
      return S_OK;
    }
    // New areas of a split join the copy and are treated by this same loop.
    for (int i = 1; i <= copy.Size(); ++i)
    {
      auto* area = static_cast<VyrQelTopArea*>(copy[i]);
      if (area && !area->IsDeleted())
        VYR_TRY(UpdateAreaAfterCut(manager, area, edge, abscissa, vertex, newEdge1, newEdge2, copy, modifiedAreas));
    }
  }
  if (!before && modifiedEdges)
  {
    // Reported even when the edge carried no area. A new edge that was not made is null and is
    // dropped.
    AppendOnce(modifiedEdges, newEdge1);
    AppendOnce(modifiedEdges, newEdge2);
  }
  return S_OK;
}

// Replaces each pair of areas that meet across the edge by one area between their far sides, and
// deletes an area that has no partner there. It must run while the areas can still be found on the
// edge.
HRESULT VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeInactivation(VyrQelTopAreaManager* manager,
                                                                           VyrQelTopEdge* edge,
                                                                           VyrQelArrayOfPtr* modifiedAreas)
{
  if (!manager || !edge || !modifiedAreas)
    return E_UNEXPECTED;
  // Runs first because the loop below accepts at most one partner across the edge and fails on
  // more. A manager of another type goes straight to the loop.
  if (auto* simplification = dynamic_cast<VyrQelTopAreaManagerSimplification*>(manager))
    VYR_TRY(simplification->AdjustRadialConnections(edge, *modifiedAreas));

  // Holds the key for the whole treatment and gives it up on every way out, early errors included.
  const VyrQelTopAreaManager::KeyReservation key(*manager, VyrQelTopAreaManager::AreaKey);
  constexpr int kAreaKey = VyrQelTopAreaManager::AreaKey;
  for (bool treated = true; treated;)
  {
    treated = false;
    VyrQelArrayOfPtr active;
    // The list is read again in each pass, so areas that came onto the edge meanwhile are seen.
    // The key lets each area be treated once, and the loop ends with the first pass that finds
    // none without it.
    manager->GetActiveAreasOnEdge(edge, active, 0);
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(active))
      if (area && (area->GetStatus() & kPoint))
        area->SetDeleted();
    for (VyrQelTopArea* x : VyrTyped<VyrQelTopArea>(active))
    {
      if (!x || x->IsDeleted() || x->HasCurrentKey(kAreaKey))
        continue;
      x->SetCurrentKey(kAreaKey);
      treated = true;
      for (int side = 1; side <= 2 && !x->IsDeleted(); ++side)
      {
        VyrQelTopEdgeUse* use = SideUse(x, side);
        if (!use || use->GetEdge() != edge)
          continue;
        int* sides = nullptr;
        VyrQelArrayOfPtr* partners = manager->GetAreasRadiallyConnected(x, side, sides, 1);
        // The array of partners and the array of their sides belong to this function once
        // returned; wrapping them before any test frees them on the error returns too.
        const std::unique_ptr<VyrQelArrayOfPtr> ownedPartners(partners);
        const std::unique_ptr<int[]> ownedSides(sides);
        if (!partners)
          return VyrQelTraceServices::QelLogError(kSource, 196, "\"Null Pointer\"", E_FAIL);
        if (partners->Size() > 1)
        {
          if (VyrTrace* print = VyrQelTraceServices::_Print)
            print->TraPrint("VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeInactivation : More than one "
                            "radial area after ComputeRadial pour la zone mince %d\n",
                            x->GetTag());
          return VYR_FAIL("a thin area has more than one radial area");
        }
        auto* y = partners->Size() == 1 ? static_cast<VyrQelTopArea*>((*partners)[1]) : nullptr;
        if (!y || y->IsDeleted())
        {
          // With nothing on the other side of the edge, the area would lose the edge that bounds
          // it, so it goes.
          x->SetDeleted();
          continue;
        }
        VyrQelTopPositionOnArea* p[4] = {};
        FarSideOfX(x, side, p[0], p[1]);
        // The partner array counts from 1 and the side array from 0, so sides[0] belongs to the
        // partner taken as (*partners)[1].
        FarSideOfY(y, sides[0] == 2 ? 2 : 1, p[2], p[3]);
        // One wide area of the two is enough to make the new one wide.
        const int wide = (x->GetStatus() | y->GetStatus()) & kWideAngle ? 1 : 0;
        if (VyrQelTopArea* created = manager->CreateArea(p[0], p[1], p[2], p[3], wide))
        {
          if (IsUselessAcross(created))
            created->SetDeleted();
          else
            AppendOnce(modifiedAreas, created);
        }
        // Deleted only now, since the four positions given to CreateArea belong to these two
        // areas. They go even when no new area was made, and the key on the partner keeps it from
        // being taken up on its own turn.
        x->SetDeleted();
        y->SetDeleted();
        y->SetCurrentKey(kAreaKey);
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelTopAreaSimplificationServices::UpdateAreasOnVertexInactivation(bool before,
                                                                            VyrQelTopAreaManager* manager,
                                                                            VyrQelTopEdge* edge1, VyrQelTopEdge* edge2,
                                                                            VyrQelTopVertex* vertex,
                                                                            VyrQelListOfTopologicalObject* modifiedEdges,
                                                                            VyrQelArrayOfPtr* modifiedAreas)
{
  if (!manager || !edge1 || !edge2 || !vertex)
    return E_UNEXPECTED;
  VyrQelTopEdgeWire* wire = nullptr;
  if (before)
  {
    // The call before needs a vertex that is still external, the one after needs one that no
    // longer is, so a call on the wrong side of the edit is refused.
    if (!(vertex->GetStatus() & kExternal))
      return E_UNEXPECTED;
  }
  else
  {
    if ((vertex->GetStatus() & kExternal) || !modifiedEdges || !modifiedAreas)
      return E_UNEXPECTED;
    // The merged edge is found through the vertex, which lies inside it after the edit; the
    // positions are moved onto this wire.
    wire = vertex->GetCurrentEdgeWire();
    if (!wire || !(wire->GetStatus() & kExternal))
      return VYR_FAIL("an inactivated vertex lies in no current merged edge");
  }
  const double tolerance = Tolerance(manager);
  for (VyrQelTopEdge* edge : {edge1, edge2})
  {
    VyrQelArrayOfPtr* list = manager->GetAreasOnEdge(edge);
    if (!list)
      continue;
    // Each list is copied just before its walk, because the treatment of the areas changes the
    // lists of the edges.
    const VyrQelArrayOfPtr copy = *list;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(copy))
    {
      if (!area || area->IsDeleted())
        continue;
      if (before)
      {
        // The edge lists are kept, as the later call looks the areas up through the same two
        // edges.
        manager->RemoveInList(area, nullptr, area->GetDomain());
        for (int side = 1; side <= 2; ++side)
          for (int end = 1; end <= 2; ++end)
            if (VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end))
              position->UpdatePositionBeforeVertexInactivation(edge1, edge2, vertex);
        continue;
      }
      DetachFromSideEdges(manager, area);
      // Reported before Settle, unlike after a cut, so the array may hold areas that are then
      // deleted; a reader has to test IsDeleted, as GetImpactedObjects does.
      AppendOnce(modifiedAreas, area);
      for (int side = 1; side <= 2; ++side)
        for (int end = 1; end <= 2; ++end)
          if (VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end))
            position->UpdatePositionOnVertexInactivation(edge1, edge2, vertex, wire, tolerance);
      // Only the areas that survive are listed again: a deleted area on a list would be read
      // after it is freed.
      Settle(manager, area);
    }
  }
  if (!before)
    AppendOnce(modifiedEdges, wire);
  return S_OK;
}
