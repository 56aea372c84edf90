// Giving up a side: the inactivation of its edge, and for a pointed area the closure of its free
// end by an edge across to the kept side, placed so that it is neither too short nor too oblique.

#include "VyrBaseUnknown.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double kSolidAngleLimit = 100.0;  // degrees, the inactivation's limit on solids
constexpr double kShellAngleLimit = 80.0;   // degrees, elsewhere
constexpr double kOpenTip = 120.0;          // degrees: a tip wider than this is no point
// Used for two ratios in InactivateSide: the smallest width over the largest, and the smallest
// width over the minimum size. An area must be under it in both to count as pointed.
constexpr double kThinRatio = 0.001;
constexpr double kCutTolerance = 0.001;      // of the minimum size
constexpr double kSmallEdge = 1.01;          // of the minimum size
constexpr double kNear = 2.5;                // of the mesh size
constexpr double kFarOnKept = 4.0;           // of the mesh size
constexpr double kMinClosingAngle = 30.0;    // degrees
constexpr double kSharpClosingAngle = 45.0;  // degrees

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

// Both low bits of the status have to be set: a status of 1 or 2 is refused, 3 or 7 is accepted. A
// null vertex counts as not active, so callers may pass what they got without a test.
bool IsActiveVertex(const VyrQelTopVertex* vertex) { return vertex && (vertex->GetStatus() & 3) == 3; }

// Null when the side has no use or its use has no edge. The answer is read from the area at each
// call, so it follows changes of the topology; callers ask again after an operation rather than
// keep an old pointer.
VyrQelTopEdge* SideEdge(VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
  return use ? use->GetEdge() : nullptr;
}

// One external contour is enough to answer false. A missing mesh part or a part without a "Mesh"
// component also gives false, so the caller then keeps the angle limit it had.
bool IsQuadMeshedClosedSolid(VyrQelTopManager* topology)
{
  const VyrQelListOfTopologicalObject* contours = topology->GetExternalContours();
  if (contours && contours->Size() > 0)
    return false;
  VyrIQelMeshPart* part = topology->GetMeshPart();
  VyrBaseUnknown* mesher = part ? part->GetComponent("Mesh") : nullptr;
  return mesher && mesher->IsAKindOf("VyrQelSurfQuadMesher");
}

// The end of an area that its sides meet at, and the other one.
int PointedEnd(const VyrQelTopArea* area) { return area->Is(VyrQelTopAreaIsEnd2Pointe) ? 2 : 1; }

VyrMathPoint PointOf(VyrQelTopPositionOnArea* position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

VyrMathPoint PointOf(const VyrQelTopVertex* vertex)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// The abscissa is a length along the tessellated curve, as with GetLengthOnTess, not a ratio
// between 0 and 1.
VyrMathPoint PointOnCurve(VyrQelTessCurve* curve, double abscissa)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return VyrMathPoint(xyz);
}

// The distance from a point to a curve; false without curve.
bool DistanceToCurve(VyrQelTessCurve* curve, const VyrMathPoint& point, double& distance)
{
  // On false the caller's distance is left as it was, so the answer must be tested before the
  // distance is used.
  if (!curve)
    return false;
  double closest[3] = {0.0, 0.0, 0.0};
  double s = 0.0;
  curve->ClosestPoint(point.Data(), closest, s, distance);
  return true;
}
}  // namespace

// Chooses an angle limit from the shape of the area, inactivates the edge of the given side under
// that limit, closes the free end when CanClosePointeArea allowed it, then clears the small edges
// around the ends that remain. Both sides must still have an edge on entry, and the kept one must
// have one on exit. The closure reads the dropped side from _Choice and not from the side
// argument, so the two have to agree.
HRESULT VyrQelTopAreaOperSimplifyPropagation::InactivateSide(VyrQelTopArea* area, int side)
{
  const int kept = 3 - side;
  VyrQelTopEdge* edge = SideEdge(area, side);
  VyrQelTopEdge* keptEdge = SideEdge(area, kept);
  if (!edge || !keptEdge)
    return VYR_FAIL("a side of the area lost its edge");
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopManager* topology = manager->GetTopManagerAlgorithms()->GetTopManager();

  double limit = kShellAngleLimit;
  if (topology->GetSupportDimension() == 3)
  {
    // In dimension 3 the limit starts at 100 degrees and falls to 0 for a narrow area, a pointed
    // one, or a part without external contours meshed by the quad mesher. Elsewhere it starts at
    // 80, and only a kept edge that is double and unconstrained brings it to 0.
    limit = kSolidAngleLimit;
    double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
    area->GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 0, 1e-6);
    bool pointed = area->Is(kVyrQelTopAreaPointedMask) != 0;
    // The two end angles are held in radians and count only when positive. An angle of 2.2 is
    // about 126 degrees, over the 120 of an open tip, so the area loses its pointed status here
    // even if its mask says otherwise.
    for (double angle : {_PointedEndAngle, _FreeEndAngle})
      if (angle > 0.0 && Degrees(angle) > kOpenTip)
        pointed = false;
    // Runs after the angle test and can make the area pointed again on widths alone. With a
    // minimum size of 5, widths of 8 and 0.004 give a ratio of 0.0005 and a smallest width under
    // 0.005, so both conditions hold. Testing maxWidth first avoids a division by zero.
    if (!pointed && maxWidth > 0.0 && minWidth / maxWidth < kThinRatio &&
        minWidth < kThinRatio * GetMinSize())
      pointed = true;
    if (maxWidth < 0.5 * GetMinSize() || pointed)
      limit = 0.0;
    else if (IsQuadMeshedClosedSolid(topology))
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint(
            "VyrQelTopAreaOperSimplifyPropagation::InactivateSide:Changement d'angle limite edge %u sur la "
            "zone %u de la propagation \n",
            edge->GetTag(), area->GetTag());
      limit = 0.0;
    }
  }
  else if (keptEdge->IsDouble() && !keptEdge->IsConstraint())
    limit = 0.0;

  // Asked before the edge is inactivated, because the test needs the edges, lengths and end
  // positions of both sides as they still stand. Moved below InactivateEdge, it would judge an
  // area that has already lost a side.
  const bool closing = CanClosePointeArea(area);
  VyrQelTopDomain* merged = nullptr;
  const HRESULT hr = VyrQelTopAreaOperTools::InactivateEdge(manager, edge, merged, &_ModifiedAreas,
                                                            &_ModifiedEdges, limit, 0);
  if (FAILED(hr))
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(
          "VyrQelTopAreaOperSimplifyPropagation::InactivateSide: Echec Inactivate edge %u sur la zone %u de "
          "la propagation \n",
          edge->GetTag(), area->GetTag());
    // A failed inactivation gives up the whole area: it is marked deleted, and the lists of
    // modified areas and edges are emptied, including whatever they held before this call. The
    // failure code still goes back to the caller.
    area->SetDeleted();
    _ModifiedAreas.RemoveAll();
    _ModifiedEdges.RemoveAll();
    return hr;
  }

  VyrQelTopVertex* va = nullptr;
  VyrQelTopVertex* vb = nullptr;
  edge->GetCurrentVertices(va, vb);
  if (!va || !vb)
    return VYR_FAIL("the inactivated edge lost a current vertex");
  // Holds the ends of the dropped edge that are still active, each once even when the edge is
  // closed on a single vertex. ClosePointe removes from it the vertices it merges away, so the
  // search for small edges below starts only from those left.
  VyrQelListOfTopologicalObject ends;
  if (IsActiveVertex(va))
    ends.Append(va);
  if (vb != va && IsActiveVertex(vb))
    ends.Append(vb);

  if (closing)
  {
    if (VyrTrace* print = AlwaysPrint())
      print->TraPrint("VyrQelTopAreaOperSimplifyPropagation::InactivateSide avant appel de ClosePointe: "
                      "edgeToInactivate=%u, vtxd=%u, vtxf=%u\n",
                      edge->GetTag(), va->GetTag(), vb->GetTag());
    // Counts attempts: it goes up before ClosePointe runs, so a closure that fails or finds
    // nothing to close is counted too.
    ++_ClosureCount;
    VYR_TRY(ClosePointe(area, edge, ends));
  }

  // Comes after the closure so that short edges made by the closing edge and its cut are seen as
  // well. The threshold lies one percent above the minimum size: for a size of 5 it is 5.05.
  VyrQelTopAreaOperTools::InactivateSmallEdges(manager, ends, _WorkList, kSmallEdge * GetMinSize(),
                                               GetMeshSize(), &_ModifiedAreas, &_ModifiedEdges);
  // The closure may have cut the kept edge and the small edge pass may have removed edges, so the
  // kept side is read again from the area instead of trusting keptEdge.
  if (!SideEdge(area, kept))
    return VYR_FAIL("the kept side lost its edge");
  return S_OK;
}

// Joins the free end of the dropped edge to the free end of the kept side by a new edge that
// splits their common domain, then merges the vertices in ends left with a degree of 2. It runs
// after the dropped edge is inactivated, and ends is both input and output. S_OK can also mean
// that no edge was made.
HRESULT VyrQelTopAreaOperSimplifyPropagation::ClosePointe(VyrQelTopArea* area, VyrQelTopEdge* edge,
                                                          VyrQelListOfTopologicalObject& ends)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopManager* topology = manager ? manager->GetTopManagerAlgorithms()->GetTopManager() : nullptr;
  if (!topology || !topology->GetTopology())
    return VYR_FAIL("closing a pointed area needs the topology");
  const int pointedEnd = PointedEnd(area);
  VyrQelTopPositionOnArea* tip1 = area->GetPtOnArea(1, pointedEnd);
  VyrQelTopPositionOnArea* tip2 = area->GetPtOnArea(2, pointedEnd);
  VyrQelTopVertex* tip = tip1->GetVertex();
  if (tip && tip2->GetVertex() != tip)
    return S_OK;  // the sides do not meet at one vertex: nothing to close
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  edge->GetCurrentVertices(first, last);
  // The free vertex is the end of the dropped edge opposite the tip. If neither end is the tip, it
  // stays null and the closure fails on the next test.
  VyrQelTopVertex* freeVertex = first == tip ? last : last == tip ? first : nullptr;
  if (!freeVertex || !SideEdge(area, 1) || !SideEdge(area, 2))
    return VYR_FAIL("the dropped edge does not end at the tip of the area");
  // Choice 2 drops side 1 and keeps side 2; choice 3 does the reverse. Any other choice leaves 0,
  // which gives no free end position and so ends in the failure below.
  int keptSide = 0;
  if (_Choice == 2)
    keptSide = 2;
  else if (_Choice == 3)
    keptSide = 1;
  VyrQelTopPositionOnArea* keptFree = keptSide ? area->GetPtOnArea(keptSide, 3 - pointedEnd) : nullptr;
  if (!keptFree)
    return VYR_FAIL("the kept side has no free end");
  VyrQelTopEdge* keptEdge = SideEdge(area, keptSide);

  VyrQelTopVertex* keptVertex = keptFree->GetVertex();
  // The free end of the kept side may lie inside its edge, with no vertex there. The edge is then
  // cut at that abscissa, with a tolerance of 0.001 of the minimum size, since the closing edge
  // needs a vertex at both ends.
  if (!keptVertex)
  {
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    if (FAILED(VyrQelTopAreaOperTools::CreateVertexOnEdge(manager, keptEdge, keptFree->GetAbscissa(),
                                                          kCutTolerance * GetMinSize(), keptVertex, pieces,
                                                          &_ModifiedAreas, &_ModifiedEdges)) ||
        !keptVertex)
      return VYR_FAIL("no vertex at the free end of the kept side");
  }
  // The new edge has to run inside one domain, so its two ends must border the same one. When they
  // share several, the first is split; the list counts from 1.
  VyrQelListOfTopologicalObject domains;
  freeVertex->GetCommonObjects(keptVertex, VyrQelTopologicalDimension::Domain, domains, 0, nullptr);
  if (domains.Size() < 1)
    return VYR_FAIL("the two ends of the closing edge share no domain");
  VyrQelTopVertex* pair[2] = {freeVertex, keptVertex};
  VyrQelTopEdge* closingEdge = nullptr;
  VyrQelTopologicalObject* unused = nullptr;
  VYR_TRY(VyrQelTopAreaOperTools::CreateSplitEdge(manager, pair, static_cast<VyrQelTopDomain*>(domains[1]),
                                                  nullptr, 0.0, closingEdge, unused, &_ModifiedAreas,
                                                  &_ModifiedEdges));
  if (!closingEdge)
    return S_OK;
  // In the list's order, the first end of the inactivated edge first.
  for (int i = 1; i <= ends.Size();)
  {
    // Removing a position moves the next vertex into it, so i advances only when the vertex stays.
    // A vertex that could not be merged remains in the list for the small edge pass of
    // InactivateSide.
    auto* vertex = static_cast<VyrQelTopVertex*>(ends[i]);
    VyrQelTopEdgeWire* mergedEdge = nullptr;
    if (vertex && vertex->GetDegree(0) == 2 && SUCCEEDED(InactivateVertexAlone(vertex, mergedEdge)) &&
        mergedEdge)
      ends.RemovePosition(i);
    else
      ++i;
  }
  return S_OK;
}

// Decides whether a free end may be closed, going from cheap tests to costly ones: the switch and
// state of the area, then its ends, the choice, the sizes, the surroundings, and last the angle at
// the far end of the shorter side. It leaves the topology alone but records a yes in
// _TreatmentFlags and overwrites _WorkList.
bool VyrQelTopAreaOperSimplifyPropagation::CanClosePointeArea(VyrQelTopArea* area)
{
  static const VyrSwitch closePointe("VyrQelClosePointeArea");
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!closePointe.IsOn() || !manager || !area)
    return false;
  if (area->IsDeleted() || !area->Is(VyrQelTopAreaIsOpen) || !area->Is(kVyrQelTopAreaPointedMask))
    return false;
  // An earlier yes stands: the geometry is not measured again while the flag is set. The switch
  // and the deleted, open and pointed states above are still tested at each call.
  if (_TreatmentFlags & ClosureAccepted)
    return true;
  const int pointedEnd = PointedEnd(area), freeEnd = 3 - pointedEnd;
  VyrQelTopPositionOnArea* tip1 = area->GetPtOnArea(1, pointedEnd);
  VyrQelTopPositionOnArea* tip2 = area->GetPtOnArea(2, pointedEnd);
  VyrQelTopPositionOnArea* free1 = area->GetPtOnArea(1, freeEnd);
  VyrQelTopPositionOnArea* free2 = area->GetPtOnArea(2, freeEnd);
  if (!tip1 || !tip2 || !free1 || !free2)
    return false;
  const bool tipClosed = tip1->GetVertex() == tip2->GetVertex() || (!tip1->GetVertex() && tip2->GetVertex());
  const bool freeOpen = !free1->GetVertex() || free1->GetVertex() != free2->GetVertex();
  if (!tipClosed || !freeOpen)
    return false;
  VyrQelTopEdge* edge1 = SideEdge(area, 1);
  VyrQelTopEdge* edge2 = SideEdge(area, 2);
  if (!edge1 || !edge2 || !area->GetDomain())
    return false;
  // Only choices 2 and 3 name a side to drop; with any other choice there is no closing edge to
  // judge.
  int dropped = 0;
  if (_Choice == 2)
    dropped = 1;
  else if (_Choice == 3)
    dropped = 2;
  else
    return false;
  const int kept = 3 - dropped;
  VyrQelTopEdge* droppedEdge = dropped == 1 ? edge1 : edge2;
  VyrQelTopEdge* keptEdge = dropped == 1 ? edge2 : edge1;
  int s = dropped;
  const double droppedLength = area->GetLength(s);
  s = kept;
  const double keptLength = area->GetLength(s);
  VyrQelTopPositionOnArea* droppedTip = area->GetPtOnArea(dropped, pointedEnd);
  VyrQelTopPositionOnArea* droppedFree = area->GetPtOnArea(dropped, freeEnd);
  VyrQelTopPositionOnArea* keptTip = area->GetPtOnArea(kept, pointedEnd);
  VyrQelTopPositionOnArea* keptFree = area->GetPtOnArea(kept, freeEnd);

  const double meshSize = GetMeshSize(), minSize = GetMinSize();
  double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
  area->GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 0, 1e-6);
  // With a mesh size of 10, an area wider than 30 is not closed. A kept edge that is free adds a
  // limit on length: neither side may then run over 50.
  if (maxWidth > 3.0 * meshSize)
    return false;
  if (keptEdge->IsFree() && (droppedLength > 5.0 * meshSize || keptLength > 5.0 * meshSize))
    return false;
  if (!droppedFree || !droppedTip || !keptTip || !keptFree)
    return false;
  VyrQelTopVertex* tip = droppedTip->GetVertex();
  if (!tip || tip->GetDegree(0) > 3)
    return false;

  // A vertex that is near both the tip and the free end of the dropped side rules the closure out.
  // With a mesh size of 10, one found near the tip and 20 away from the free end is under the 25
  // required. The free end is measured as a position because it may have no vertex.
  VyrQelListOfTopologicalObject near;
  VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(tip, kNear * meshSize, 3, near);
  const VyrMathPoint freePoint = PointOf(droppedFree);
  for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(near))
    if (object && PointOf(object).DistanceTo(freePoint) < kNear * meshSize)
      return false;

  // An area that propagates into at least one other is not closed by itself. If the chain cannot
  // be built, this test does not refuse and the later ones decide.
  VyrQelTopAreaPropagation chain;
  if (SUCCEEDED(chain.Build(area, 1, 0.0)) && chain.GetNumberOfAreas() >= 2)
    return false;

  int state = 0;
  // Both start at the largest double so that an edge on which no distance is written passes as far
  // from other areas.
  double distance1 = std::numeric_limits<double>::max(), distance2 = std::numeric_limits<double>::max();
  GetDistToOtherAreasOnEdge(area, edge1, state, distance1);
  GetDistToOtherAreasOnEdge(area, edge2, state, distance2);
  if (!(distance1 >= kNear * meshSize) || !(distance2 >= kFarOnKept * meshSize))
    return false;

  // The shorter of the two edges bounds the room for the closing triangle; at equal lengths the
  // kept edge is taken. Below the minimum size the closure is refused.
  VyrQelTopEdge* shorter =
      droppedEdge->GetLengthOnTess() < keptEdge->GetLengthOnTess() ? droppedEdge : keptEdge;
  const double m = shorter->GetLengthOnTess();
  if (m < minSize)
    return false;
  // The angle test below is only for a double edge that is short. With a mesh size of 10 and a
  // minimum size of 2, a double edge of 22 or more is accepted here, as is an edge of any accepted
  // length that is not double. The comma sets the flag first, then returns true.
  if (!shorter->IsDouble() || m >= 2.0 * meshSize + minSize)
    return _TreatmentFlags |= ClosureAccepted, true;

  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  shorter->GetCurrentVertices(first, last);
  VyrQelTopVertex* tip1Vertex = tip1->GetVertex();
  VyrQelTopVertex* far = first == tip1Vertex ? last : last == tip1Vertex ? first : nullptr;
  if (!far)
    return false;
  // The domain across the shorter edge from the area. The angle is measured on that side, so an
  // edge with the area's own domain on all its uses ends in a refusal.
  VyrQelTopDomain* beyond = nullptr;
  VyrQelTopEdgeUseIterator uses(shorter, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (use->GetDomain() && use->GetDomain() != area->GetDomain())
      beyond = use->GetDomain();
  if (!beyond)
    return false;
  // Stays at -1 when no other edge at the far vertex borders the domain beyond, which the test
  // after the loop refuses. The first edge that does border it gives the angle, and the search
  // stops there.
  double theta = -1.0;
  // This is the member list that InactivateSide also hands to InactivateSmallEdges. It is emptied
  // here, so nothing kept in it survives a call to this method.
  VyrQelListOfTopologicalObject& edges = _WorkList;
  edges.RemoveAll();
  far->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!other || other == shorter)
      continue;
    bool inBeyond = false;
    VyrQelTopEdgeUseIterator otherUses(other, 0, nullptr);
    while (VyrQelTopEdgeUse* use = otherUses.Next())
      inBeyond = inBeyond || use->GetDomain() == beyond;
    if (!inBeyond)
      continue;
    theta = far->GetAngle(shorter, other, kSmallEdge * minSize, 0, 0, 1);
    break;
  }
  if (theta <= 0.0 || Degrees(theta) < kMinClosingAngle)
    return false;
  // Under 30 degrees the closure is already refused, and above 45 it is accepted. In between, an
  // edge no longer than the mesh size is accepted as it is, and a longer one must pass the
  // triangle test.
  const bool sharp = Degrees(theta) <= kSharpClosingAngle;
  if (sharp && m > meshSize)
  {
    // Points half the shorter length from the tip on both sides: the closing triangle must stay
    // as high as the minimum size.
    auto fromTip = [m](VyrQelTopEdge* sideEdge, VyrQelTopPositionOnArea* tipPosition) {
      const double length = sideEdge->GetLengthOnTess();
      // The tip can be at either end of the abscissas. For m = 12 on an edge of length 20, a tip
      // at 0 gives the point at 6 and a tip at 20 gives 14, both 6 from the tip. As m is the
      // shorter length, half of it fits on either edge.
      const double at = tipPosition->GetAbscissa() <= 0.5 * length ? m / 2.0 : length - m / 2.0;
      return PointOnCurve(sideEdge->GetCurveOnSupport(), at);
    };
    if (!droppedEdge->GetCurveOnSupport() || !keptEdge->GetCurveOnSupport())
      return false;
    const VyrMathPoint a = fromTip(droppedEdge, droppedTip);
    const VyrMathPoint b = fromTip(keptEdge, keptTip);
    const VyrMathPoint p = PointOf(tip);
    if (VyrQelMath::ComputeMinTriangleHeight(p.Data(), a.Data(), b.Data()) > minSize)
      return _TreatmentFlags |= ClosureAccepted, true;
    return false;
  }
  _TreatmentFlags |= ClosureAccepted;
  return true;
}

double VyrQelTopAreaOperSimplifyPropagation::GetCloseAngle()
{
  // Both statics are set on the first call, so the text of the switch is parsed once and a later
  // change has no effect. The angle is in degrees, and ParseCloseAngle gives 35 when the text is
  // missing, not a number or not positive.
  static const VyrSwitch closeAngle("VyrQelTopAngleToCloseDomain");
  static const double angle = ParseCloseAngle(closeAngle.Value());
  return angle;
}

// Slides the free ends of a pointed area along their edges, the dropped one away from the tip and
// then the kept one toward it, until a line across would be long enough and not too oblique. Only
// positions move. ClosePointe cuts the kept edge at the abscissa held by the kept position, so a
// move made before it decides where the closing edge lands. S_FALSE means that the angle was
// already under the minimum at the start.
HRESULT VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe(VyrQelTopArea* area)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!area || !manager)
    return VYR_FAIL("the closure of a pointed area needs the area and its manager");
  const int pointedEnd = PointedEnd(area), freeEnd = 3 - pointedEnd;
  VyrQelTopPositionOnArea* free1 = area->GetPtOnArea(1, freeEnd);
  VyrQelTopPositionOnArea* free2 = area->GetPtOnArea(2, freeEnd);
  if (!free1 || !free2 || free1->GetVertex() || free2->GetVertex() || !SideEdge(area, 1) ||
      !SideEdge(area, 2))
    return S_OK;
  VyrQelTopManager* topology = manager->GetTopManagerAlgorithms()->GetTopManager();
  if (!topology || !topology->GetTopology() || (_Choice != 2 && _Choice != 3))
    return VYR_FAIL("the closure of a pointed area needs the topology and a dropped side");
  const int dropped = _Choice == 2 ? 1 : 2, kept = 3 - dropped;
  VyrQelTopPositionOnArea* fd = area->GetPtOnArea(dropped, freeEnd);
  VyrQelTopPositionOnArea* fk = area->GetPtOnArea(kept, freeEnd);
  VyrQelTopPositionOnArea* pd = area->GetPtOnArea(dropped, pointedEnd);
  VyrQelTopPositionOnArea* pk = area->GetPtOnArea(kept, pointedEnd);
  if (!fd || !fk || !pd || !pk || !pd->GetVertex() || pd->GetVertex() != pk->GetVertex())
    return S_OK;
  VyrQelTopVertex* tip = pd->GetVertex();
  VyrQelTopEdge* droppedEdge = SideEdge(area, dropped);
  VyrQelTopEdge* keptEdge = SideEdge(area, kept);
  const double ld = droppedEdge->GetLengthOnTess(), lk = keptEdge->GetLengthOnTess();
  double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
  VYR_TRY(area->GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 0, 1e-6));
  const double minSize = GetMinSize(), meshSize = GetMeshSize();
  // The width is capped at 1.5 times the minimum size. With a minimum size of 2, a width of 5
  // becomes 3, which is over 2.6, so the dropped end is not moved; a width of 2.2 enters the block
  // below.
  const double w = std::min(maxWidth, 1.5 * minSize);
  const double tol1 = GetScaleFactor() * 1e-5, tol2 = GetScaleFactor() * 1e-6;
  const double minAngle = manager->GetMinAngle();
  // +1 when the tip lies toward larger abscissas.
  const int towardTipD = pd->GetAbscissa() >= fd->GetAbscissa() ? 1 : -1;
  const int towardTipK = pk->GetAbscissa() >= fk->GetAbscissa() ? 1 : -1;
  VyrQelTessCurve* keptCurve = keptEdge->GetCurveOnSupport();
  // Both moves are held within the edge, so a step past an end stops at that end instead of
  // leaving the curve.
  auto moveFd = [&](double abscissa) { fd->MoveAbsc(std::clamp(abscissa, 0.0, ld), tol2); };
  auto moveFk = [&](double abscissa) { fk->MoveAbsc(std::clamp(abscissa, 0.0, lk), tol2); };

  if (w < 1.3 * minSize)
  {
    double delta0 = 0.0;
    if (!DistanceToCurve(keptCurve, PointOf(fd), delta0))
      return S_OK;
    // The starting distance is the reference that later distances must not fall below. One out of
    // proportion to the width would reject nearly any move, so it is replaced: for w = 2, a
    // distance of 7 becomes 2.4.
    if (delta0 > 2.0 * w)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint(
            "VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe: Area = %u, dist "
            "initiale=%f, maxWidth=%f dans les choux\n",
            area->GetTag(), delta0, w);
      delta0 = 1.2 * w;
    }
    const double start = fd->GetAbscissa();
    const VyrMathPoint initial = PointOf(fd);
    // The minus sign leads away from the tip, where the sides spread. With w = 2 and a start at
    // 10, the end goes to 8 if the tip lies at larger abscissas and to 12 if not.
    moveFd(start - towardTipD * w);
    double delta1 = 0.0;
    if (!DistanceToCurve(keptCurve, PointOf(fd), delta1))
    {
      moveFd(start);
      return S_OK;
    }
    if (delta1 < delta0 - tol1)
    {
      // Moving away brought the end closer to the kept side, so the move is undone and both ends
      // stay as they were. The moved point is saved first because the trace still needs it.
      const VyrMathPoint moved = PointOf(fd);
      moveFd(start);
      if (VyrTrace* print = AlwaysPrint())
      {
        double closest[3] = {0.0, 0.0, 0.0};
        double s = 0.0, d = 0.0;
        keptCurve->ClosestPoint(moved.Data(), closest, s, d);
        const VyrMathPoint tipPoint = PointOf(tip);
        print->TraPrint(
            "VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe: new coor closer to "
            "thin area %u other side %u, distInitial=%e, dist=%e\n",
            area->GetTag(), keptEdge->GetTag(), delta0, delta1);
        print->TraPrint("coorOtherSide=%f, %f, %f\n", closest[0], closest[1], closest[2]);
        print->TraPrint("coorInitial=%f, %f, %f, coorIp= %f, %f, %f\n", initial.GetX(), initial.GetY(),
                        initial.GetZ(), tipPoint.GetX(), tipPoint.GetY(), tipPoint.GetZ());
        print->TraPrint("newCoor=%f, %f, %f, coorp= %f, %f, %f\n", moved.GetX(), moved.GetY(), moved.GetZ(),
                        tipPoint.GetX(), tipPoint.GetY(), tipPoint.GetZ());
      }
      area->Dump();
      return S_OK;
    }

    // For an area narrower than the minimum size, up to four more steps of a quarter of that size
    // follow, stopping once the distance passes 1.1 times it. With a minimum size of 4, the steps
    // are 1 and the goal is over 4.4.
    if (w < 0.99 * minSize)
    {
      const double t0 = fd->GetAbscissa();
      double delta = delta1;
      for (int iteration = 0; iteration < 4; ++iteration)
      {
        const VyrMathPoint point = PointOf(fd);
        double foot[3] = {0.0, 0.0, 0.0};
        double s = 0.0, squared = 0.0;
        // A foot at no distance is no measure; without a foot the closest point measures.
        bool measured = false;
        if (keptCurve->OrthogonalProjection(point.Data(), point.Data(), tol1, foot, s, squared) > 0)
        {
          // The projection gives the square of the distance, hence the root before it is compared
          // with lengths.
          measured = squared != 0.0;
          if (measured)
            delta = std::sqrt(squared);
        }
        else
          measured = DistanceToCurve(keptCurve, point, delta);
        if (!measured || delta < delta0)
        {
          // Goes back to t0, the place reached by the first move of w, and not to the original
          // start.
          moveFd(t0);
          break;
        }
        if (delta > 1.1 * minSize)
          break;
        const double t = std::clamp(fd->GetAbscissa() - towardTipD * 0.25 * minSize, 0.0, ld);
        // The free end must stay at least the minimum size from both ends of its edge; a step that
        // would break this is not made.
        if (t < minSize || t > ld - minSize)
          break;
        moveFd(t);
      }
      if (delta < 0.99 * minSize && w < 0.1 * minSize && delta < 0.1 * minSize)
      {
        if (VyrTrace* print = AlwaysPrint())
          print->TraPrint(
              "VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe: Area= %u, failed to "
              "obtain Minsize=%f, dist=%f after iterations\n",
              area->GetTag(), minSize, delta);
        return S_OK;
      }
    }
  }

  // Keeps the close angle above the minimum one: 35 with a minimum of 40 becomes 44. The minimum
  // is tested only inside the close angle test below, so with a lower close angle an angle between
  // the two would pass as wide enough.
  double closeAngle = GetCloseAngle();
  if (minAngle > closeAngle)
    closeAngle = 1.1 * minAngle;
  int s = kept;
  const double sk = area->GetLength(s);
  if (sk < tol2)
    return S_OK;
  // A tenth of the kept length, but at most half the minimum size: for a length of 30 and a
  // minimum size of 4 the step is 2. The first pass tests the present position, so seven steps at
  // most cover no more than 0.7 of the length.
  const double step = std::min(0.1 * sk, 0.5 * minSize);
  const double u0 = fk->GetAbscissa();
  double previous = u0;
  for (int i = 0; i < 8; ++i)
  {
    const double u = std::clamp(u0 + towardTipK * i * step, 0.0, lk);
    if (i > 0)
      moveFk(u);
    const VyrMathPoint pointK = PointOf(fk);
    const VyrMathPoint pointD = PointOf(fd);
    if (pointK.DistanceTo(pointD) <= tol2)
      return S_OK;
    double tangent[3] = {0.0, 0.0, 0.0};
    keptEdge->GetTangentOnTess(u, tangent, -1.0, 0);
    // The tangent follows growing abscissas, so the sign turns it away from the tip. Say the tip
    // is at 0, the kept end at 10 and the dropped end one unit above it: the angle is 90 degrees,
    // then 45 with the kept end at 9 and about 27 at 8. The slide stops there, under 35.
    VyrMathVector away = VyrMathVector(tangent) * static_cast<double>(-towardTipK);
    VyrMathVector across = pointD - pointK;
    double theta = 0.0;
    if (away.Norm() > 0.0 && across.Norm() > 0.0)
      theta = Degrees(std::acos(std::clamp((away / away.Norm()) * (across / across.Norm()), -1.0, 1.0)));
    if (theta < closeAngle)
    {
      // An angle between the minimum and the close angle is kept as the result. Below the minimum,
      // the position before is taken back: in the example above, a minimum of 30 returns the end
      // from 8 to 9. On the first pass there is no position before, so the method gives up.
      if (theta < minAngle)
      {
        if (i == 0)
        {
          if (VyrTrace* print = AlwaysPrint())
            print->TraPrint(
                "VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe: Abscisse precedente "
                "negative: Treatment Area=%u\n",
                area->GetTag());
          return S_FALSE;
        }
        moveFk(previous);
      }
      break;
    }
    const double toTip = pointK.DistanceTo(PointOf(tip));
    // At a tip of degree over 3 the kept end must stay about a mesh size away. With a mesh size of
    // 10, a position nearer than 9.5 is given up for the one before.
    if (tip->GetDegree(0) > 3 && toTip < 0.95 * meshSize)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("VyrQelTopAreaOperSimplifyPropagation::UpdateBoundariesOfThinAreaPointe: iter =%d, "
                        "vtxPointe=%u, distToPointe=%f, MaxSize=%f\n",
                        i, tip->GetTag(), toTip, meshSize);
      if (i > 0)
        moveFk(previous);
      break;
    }
    // Reached only when both tests let the position through, so going back lands on one that was
    // accepted.
    previous = u;
  }
  return S_OK;
}
