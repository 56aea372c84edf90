// The tests that leave a thin area out of the simplification: open ends that a mesh of the target
// size covers anyway, pointed corners whose elements would be acceptable, areas whose shape makes
// bad elements whatever is done, areas in conflict at one vertex and areas between edges that
// cannot change.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrIQelMeshPart.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopBadAreasLocal.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopBadAreasLocal;

namespace
{
// A chord no longer than this counts as having no direction, which keeps the division by its norm
// in the half-point test from dividing by zero.
constexpr double kLengthEpsilon = 2.220446049250313e-16;

// The unit vector from a to b; false when it cannot be normalised.
bool Unit(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrMathVector& unit)
{
  // The output is overwritten even when the call fails, so it may be read only after a true
  // result.
  unit = Coordinates(b) - Coordinates(a);
  return unit.Normalize() == 0;
}

// The edge use of a side whose two positions lie on one use, else null.
VyrQelTopEdgeUse* SideUse(const VyrQelTopArea* area, int side)
{
  // Positions are addressed by side (1 or 2) and then by end (1 or 2); the same end number on both
  // sides means the two positions face each other.
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  return start && end && start->IsOnSameEdgeUse(end, nullptr) ? start->GetEdgeUse() : nullptr;
}

// Serves the trace texts only; 0 stands for a side without a single edge use or without an edge.
unsigned EdgeTag(const VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = SideUse(area, side);
  return use && use->GetEdge() ? use->GetEdge()->GetTag() : 0u;
}

}  // namespace

// Sorts the area by its type flags and passes it to the test that fits. The order matters:
// IsAreaBadQuality answers 0 for pointed and closed areas, so these must be settled before it is
// reached. A null area is not bad.
unsigned char VyrQelTopAreaManagerSimplification::IsAreaBad(VyrQelTopArea* area)
{
  if (!area)
    return 0;
  if (area->Is(VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
    return 1;
  if (area->Is(VyrQelTopAreaIsClosed))
    return 0;
  if (area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe))
    return IsAreaBadPointeNew(area);
  // Only a bad verdict is final here; an open area that passes still goes through the chain test
  // below.
  if (area->Is(VyrQelTopAreaIsOpen) && IsAreaBadOpen(area))
    return 1;
  // The chain lives on the stack and is only lent to IsAreaBadQuality for the length of the call.
  VyrQelTopAreaPropagation chain;
  chain.Build(area, 1, 0.0);
  if (chain.GetNumberOfAreas() < 1)
    return 1;
  return IsAreaBadQuality(area, &chain);
}

// Answers 1 when the specifications, the edge uses or their edges are missing, and also for a
// deleted area, so callers that want deleted areas left alone must filter them first. Further
// down, most missing geometry gives 0 instead.
unsigned char VyrQelTopAreaManagerSimplification::IsAreaBadOpen(VyrQelTopArea* area)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!area || !specifications || area->IsDeleted())
    return 1;
  if (!area->Is(VyrQelTopAreaIsOpen))
    return 0;
  const double width = GetWidthLimit();
  const double meshSize = specifications->GetMaxSize();
  const double tol = kPositionTolerance * GetScaleFactor();
  const double length = LongerSide(area);
  VyrQelTopEdgeUse* use1 = SideUse(area, 1);
  VyrQelTopEdgeUse* use2 = SideUse(area, 2);
  if (!use1 || !use2 || !use1->GetEdge() || !use2->GetEdge())
    return 1;

  // Both sides lie on one edge use, so the area is a fold of an edge onto itself and gets its own
  // test, which always returns from this block.
  if (use1 == use2)
  {
    // Only short folds go on: with a width limit of 10, a longer side of 6 is kept as not bad,
    // while one of 5 is examined further.
    if (length > 0.5 * width || use1->GetEdge() != use2->GetEdge())
      return 0;
    VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
    VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
    if (!s1 || !e1 || !s2 || !e2)
      return 1;
    if (area->GetNbVertices() > 1)
      return 0;
    // Facing positions closer than half the width limit at either end settle the case without
    // looking at tangents.
    if (s1->GetDistance(s2) < 0.5 * width || e1->GetDistance(e2) < 0.5 * width)
      return 1;
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    VyrQelTopEdge* edge = use1->GetEdge();
    if (FAILED(edge->GetTangentOnTess(s1->GetAbscissa(), t1, -1.0, 0)) ||
        FAILED(edge->GetTangentOnTess(s2->GetAbscissa(), t2, -1.0, 0)))
      return 1;
    // The norm of the cross product grows as the tangents at the two starts turn away from each
    // other; for unit tangents, 0.5 is reached at 30 degrees.
    return (VyrMathVector(t1) ^ VyrMathVector(t2)).Norm() > 0.5 ? 1 : 0;
  }

  // Past this point the topology is open and the longer side is at most one mesh size.
  if (TopologyIsClosed(manager) || length > meshSize)
    return 0;
  // Returns 1 whether or not printing is on, so "return trace(...)" gives the verdict and the
  // message in one step.
  const auto trace = [&](const char* text) {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(text, area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2));
    return 1;
  };
  // Each end is tried as the closed one. Inside the loop, "continue" still gives the other end its
  // chance, whereas "return 0" settles the answer for the whole area.
  for (int end = 1; end <= 2; ++end)
  {
    if (area->IsClosedArea(end, 1.5, 0, kClosedTolerance) != 1)
      continue;
    if (!area->GetVertexOnArea(1, end) || !area->GetVertexOnArea(2, end))
      return 0;
    VyrQelTopPositionOnArea* a = area->GetPtOnArea(1, end);
    VyrQelTopPositionOnArea* b = area->GetPtOnArea(2, end);
    // 3 - end is the opposite end: 1 gives 2 and 2 gives 1.
    VyrQelTopPositionOnArea* a2 = area->GetPtOnArea(1, 3 - end);
    VyrQelTopPositionOnArea* b2 = area->GetPtOnArea(2, 3 - end);
    if (!a || !b || !a2 || !b2)
      return 0;
    // u runs across the closed end from side 1 to side 2; v and w run along side 1 and side 2,
    // away from that end.
    VyrMathVector u;
    VyrMathVector v;
    VyrMathVector w;
    if (!Unit(a, b, u) || !Unit(a, a2, v) || !Unit(b, b2, w))
      return 0;
    // A cosine of -0.9 or less means an angle of about 154 degrees or more at a: side 1 carries on
    // almost straight from the closing segment, so the outline is nearly a triangle with its
    // corner at b.
    if (u * v <= -0.9)
    {
      VyrMathVector x;
      VyrMathVector y;
      // The corner is bad when its angle lies between 60 and 120 degrees, where the cosine stays
      // below 0.5 in size.
      if (Unit(b, a2, x) && Unit(b, b2, y) && std::fabs(x * y) < 0.5)
        return trace("IsAreaBadOpen:Detection de la zone mince %d (edge1 = %u, edge2 = %u) open de forme "
                     "triangulaire \n");
      continue;
    }
    // Neither corner is flat here, so the outline is treated as a quadrangle. -u is the closing
    // segment seen from b, which makes this the mirror of the test at a.
    if ((-u) * w > -0.9)
    {
      VyrQelTopAreaPropagation chain;
      chain.Build(area, 1, 0.0);
      // The quadrangle tests apply only to an area that is alone in its chain.
      if (chain.GetNumberOfAreas() != 1)
        continue;
      if (std::fabs(v * w) < 0.5)
        return trace("IsAreaBadOpen:Detection de la zone mince %d  (edge1 = %u, edge2 = %u) open de forme "
                     "quadrangulaire avec des c\xf4t\xe9s perpendiculaires \n");
      // Into the area by the whole length, or by a mesh size when the area is shorter than its
      // edges.
      const double edge1 = use1->GetEdge()->GetLengthOnTess();
      const double edge2 = use2->GetEdge()->GetLengthOnTess();
      const double m = (length >= edge1 - tol || length >= edge2 - tol) ? length : meshSize;
      // Copies are moved, so the area's own positions stay where they are.
      VyrQelTopPositionOnArea movedA(*a);
      VyrQelTopPositionOnArea movedB(*b);
      // The two signs differ because, starting from the same end, going into the area is a forward
      // move on one side and a backward move on the other.
      movedA.Move(end == 1 ? m : -m, tol, nullptr, nullptr);
      movedB.Move(end == 1 ? -m : m, tol, nullptr, nullptr);
      double pa[3] = {0.0, 0.0, 0.0};
      double pb[3] = {0.0, 0.0, 0.0};
      double pm[3] = {0.0, 0.0, 0.0};
      movedA.GetCoor(pa);
      movedB.GetCoor(pb);
      const VyrMathVector middle = 0.5 * (Coordinates(a) + Coordinates(b));
      for (int k = 0; k < 3; ++k)
        pm[k] = middle[k];
      // The triangle joins the middle of the closing segment to the two moved points. Its smallest
      // height must exceed the width limit for a bad verdict, unless the area is very short: with
      // a limit of 8, a length below 2 is enough by itself.
      if (VyrQelMath::ComputeMinTriangleHeight(pa, pb, pm) > width || length < 0.25 * width)
        return trace("IsAreaBadOpen:Detection de la zone mince %d  (edge1 = %u, edge2 = %u) open de hauteur "
                     "consistente \n");
      continue;
    }
    // Reached only when side 2 carries on almost straight from the closing segment; the corner of
    // the triangle is then at a, with the same 60 to 120 degree range.
    VyrMathVector x;
    VyrMathVector y;
    if (Unit(a, a2, x) && Unit(a, b2, y) && std::fabs(x * y) < 0.5)
      return trace("IsAreaBadOpen:Detection de la zone mince %d (edge1 = %u, edge2 = %u) open de forme "
                   "triangulaire \n");
  }
  return 0;
}

// Judges the area by its place in the chain, which is borrowed. Unlike IsAreaBadOpen, it answers 0
// for a deleted area. Missing prerequisites give 1.
unsigned char VyrQelTopAreaManagerSimplification::IsAreaBadQuality(VyrQelTopArea* area,
                                                                    VyrQelTopAreaPropagation* chain)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!area || !chain || !manager)
    return 1;
  if (area->IsDeleted())
    return 0;
  if (area->Is(VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
    return 1;
  if (area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe | VyrQelTopAreaIsClosed))
    return 0;
  VyrQelTopEdgeUse* use1 = SideUse(area, 1);
  VyrQelTopEdgeUse* use2 = SideUse(area, 2);
  // The sides must have edges and contours and share one domain; otherwise the area is dumped and
  // declared bad.
  if (!use1 || !use2 || !use1->GetEdge() || !use2->GetEdge() || !use1->GetContour() || !use2->GetContour() ||
      !use1->GetDomain() || use1->GetDomain() != use2->GetDomain())
  {
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("\n IsAreaBadQuality : Pas de domain ou domaines differents pour la zone mince %d \n",
                      area->GetTag());
    area->Dump();
    return 1;
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications || chain->GetNumberOfAreas() == 0)
    return 1;
  if (chain->IsLoop())
    return 0;
  const ChainPlace place = PlaceInChain(area, *chain);
  if (place.count == 1 && chain->GetArea() != area)
    return 0;
  // freeEnd is 0 for no free end, 1 or 2 for that end alone, and 3 for both. An area held at both
  // ends is kept.
  if (place.freeEnd == 0)
    return 0;
  const double meshSize = specifications->GetMaxSize();
  const double width = GetWidthLimit();
  const double l1 = SideLength(area, 1);
  const double l2 = SideLength(area, 2);
  // With a mesh size of 10, one side longer than 15 is enough to keep the area.
  if (l1 > 1.5 * meshSize || l2 > 1.5 * meshSize)
    return 0;
  const bool closed = TopologyIsClosed(manager);
  VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
  VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
  VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
  const auto closedAt = [area](int end, unsigned char flag) {
    return area->IsClosedArea(end, 2.0, flag, kClosedTolerance);
  };

  const bool point1 = area->Is(VyrQelTopAreaIsHalfPoint1) != 0;
  const bool point2 = area->Is(VyrQelTopAreaIsHalfPoint2) != 0;
  if (point1 || point2)
  {
    // v is the position on the side reduced to a point; b and e are the start and end of the
    // opposite side.
    VyrQelTopPositionOnArea* v = point1 ? s1 : s2;
    VyrQelTopPositionOnArea* b = point1 ? s2 : s1;
    VyrQelTopPositionOnArea* e = point1 ? e2 : e1;
    if (!v || !b || !e)
      return 0;
    if (!((point1 && l2 < width) || (point2 && l1 < width)))
      return 0;
    if (place.freeEnd == 3)
    {
      // A closed topology is far stricter: with a width limit of 10, the opposite side must be
      // shorter than 2 instead of 10.
      const double share = closed ? 0.2 : 1.0;
      if (!((point1 && l2 < share * width) || (point2 && l1 < share * width)))
        return 0;
      if (closedAt(1, 1) != 1 && closedAt(2, 1) != 1)
        return 0;
      if (!v->GetEdge())
        return 0;
      const VyrMathVector d = Coordinates(e) - Coordinates(b);
      if (d.Norm() <= kLengthEpsilon)
        return 0;
      double t[3] = {0.0, 0.0, 0.0};
      if (FAILED(v->GetEdge()->GetTangentOnTess(v->GetAbscissa(), t, -1.0, 0)))
        return 0;
      // Only d is divided by its norm, so this is a true cosine as far as t is a unit vector. The
      // area is bad when the edge at v stands nearly perpendicular to the opposite side.
      const double pcos = VyrMathVector(t) * d / d.Norm();
      if (std::fabs(pcos) >= (closed ? 0.2 : 0.3))
        return 0;
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("IsAreaBadQuality:Detection de la zone mince %d (edge1 = %u, edge2 = "
                                              "%u, pcos = %f) half-point tr\xe8s ouverte \n",
                                              area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2), pcos);
      return 1;
    }
    // One answer at the free end, without the potential check, decides both ways.
    VyrQelTopPositionOnArea* atFree = place.freeEnd == 1 ? b : e;
    const int answer = closedAt(place.freeEnd, 0);
    // An open free end is bad only without a vertex there. An answer of 1 leaves the decision to
    // the normals, and every other case is not bad.
    if (answer == 0 && !atFree->GetVertex())
      return 1;
    if (answer != 1)
      return 0;
    return NormalsArePerpendicular(area, place) ? 1 : 0;
  }

  if (!closed && ((l1 < width && l2 < meshSize) || (l2 < width && l1 < meshSize)))
  {
    // Without the two side directions nothing is known of the shape: not bad.
    VyrMathVector u;
    VyrMathVector v;
    if (!s1 || !e1 || !s2 || !e2 || !Unit(s1, e1, u) || !Unit(s2, e2, v))
      return 0;
    const double dot = u * v;
    // Both directions go from end 1 to end 2, so ordinary facing sides give a value near 1. Bad
    // are sides roughly perpendicular to each other, or opposed by more than about 143 degrees:
    // -0.9 is bad, -0.5 is not.
    if (std::fabs(dot) < 0.3 || dot < -0.8)
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("IsAreaBadQuality:Detection de la zone mince %d (edge1 = %u, edge2 = "
                                              "%u) open tr\xe8s ouverte \n",
                                              area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2));
      return 1;
    }
  }
  if ((place.freeEnd == 1 || place.freeEnd == 3) && closedAt(1, 0) == 0 && (!e1 || !e2))
    return 1;
  if ((place.freeEnd == 2 || place.freeEnd == 3) && closedAt(2, 0) == 0 && (!s1 || !s2))
    return 1;
  // What remains concerns only areas with both sides shorter than the width limit and exactly one
  // free end, closed there. Both perpendicularity tests must then agree before the area is bad.
  if (l1 >= width || l2 >= width)
    return 0;
  if (place.freeEnd == 3 || closedAt(place.freeEnd, 0) != 1)
    return 0;
  if (!NormalsArePerpendicular(area, place))
    return 0;
  return PerpendicularChainIsBad(area, place) ? 1 : 0;
}

// Works in two passes: the first only marks bad areas as deleted, the second calls RemoveBadAreas
// and then ComputeContiguousConnections for each domain. A null map fails, an empty one succeeds.
HRESULT VyrQelTopAreaManagerSimplification::RemoveBadAreasOfDomains(VyrQelMapPtrToPtr* domains)
{
  if (!domains)
    return E_FAIL;
  if (domains->NbElements() == 0)
    return S_OK;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  for (int i = 0; i < domains->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    // Without specifications IsAreaBadOpen would answer 1 for every area that reaches it, so no
    // area is judged in that case.
    if (!domains->GetElement(i, key, value) || !manager || !manager->GetMeshSpecs())
      continue;
    VyrQelArrayOfPtr* areas = nullptr;
    if (!GetAreasOnDomain(static_cast<VyrQelTopDomain*>(key), areas) || !areas)
      continue;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
    {
      if (!area)
      {
        VYR_QEL_LOG_ERROR("NULL Pointer on Object", E_FAIL);
        // Ends the scan of this domain only; areas already marked stay marked and the next domain
        // is still handled.
        break;
      }
      if (area->IsDeleted())
        continue;
      // The chain test of IsAreaBad takes no part here; either of these two answers is enough to
      // mark the area.
      if (IsAreaBadPointeNew(area) || IsAreaBadOpen(area))
        area->SetDeleted();
    }
  }
  for (int i = 0; i < domains->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!domains->GetElement(i, key, value) || !key)
      continue;
    RemoveBadAreas(static_cast<VyrQelTopDomain*>(key));
    ComputeContiguousConnections(static_cast<VyrQelTopDomain*>(key));
  }
  return S_OK;
}

// Despite its name this changes the areas: each one counted is also marked deleted, so a second
// call does not count it again. Returns -1 without a manager.
int VyrQelTopAreaManagerSimplification::CountUnusableAreas()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return -1;
  bool hexMesher = false;
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      hexMesher = mesher->IsAKindOf("VyrQelPartitionHexMesher");
  int count = 0;
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted())
      continue;
    VyrQelTopEdgeUse* use1 = SideUse(area, 1);
    VyrQelTopEdgeUse* use2 = SideUse(area, 2);
    VyrQelTopEdge* edge1 = use1 ? use1->GetEdge() : nullptr;
    VyrQelTopEdge* edge2 = use2 ? use2->GetEdge() : nullptr;
    if (!edge1 || !edge2)
      continue;
    // One edge that can be inactivated is enough to keep the area.
    if (VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge1, 1, 0) ||
        VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge2, 1, 0))
      continue;
    // Unless the part's mesher is the hexahedral one, an edge of degree 3 or more also keeps the
    // area: degrees 2 and 3 keep it, 2 and 2 do not.
    if (!hexMesher && (edge1->GetDegree(0) >= 3 || edge2->GetDegree(0) >= 3))
      continue;
    area->SetDeleted();
    ++count;
  }
  return count;
}
