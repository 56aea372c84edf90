// The vertices that bound the stretch of a side edge to give up: where each is placed along the
// edge, and when an end is better left uncut.

#include "VyrBaseUnknown.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kOffsetLimit = 1.01;        // of the minimum size: a longer offset is not taken
constexpr double kTooCloseToStart = 0.001;   // of the scale factor
constexpr double kNearEnd = 3.0;             // of the minimum size
constexpr double kNearEndAtCorner = 1.0;     // of the minimum size, when the faces meet below 120 degrees
constexpr double kCornerAngle = 120.0;       // degrees
constexpr double kSmoothAngleLimit = 100.0;  // degrees: below it a wide strip is left alone on solids
constexpr double kThinRatio = 0.001;         // width ratio and width (of the minimum size) of a needle
// In radians, so 72 degrees. GoesOnSmoothly compares it with the angle between two edges at a
// vertex, where a larger angle means a straighter passage from one to the other.
constexpr double kSmoothContinuation = 0.4 * std::numbers::pi;
constexpr double kCutTolerance = 0.001;  // of the minimum size
constexpr int kSamples = 7;              // GetDistToCut samples, i = 0 to 6
constexpr double kSampleOffset = 0.01;   // of a sample step
constexpr double kReached = 0.1;         // of the minimum size: a sample on the other side
constexpr double kFlattening = 1.005;    // a distance growing slower than this has stopped growing

// Both accessors can give null, so each caller tests the pointer before it prints.
VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

// A solid without outer contour meshed in quadrangles: the strips are taken out whatever the angle.
bool IsQuadMeshedClosedSolid(VyrQelTopManager* topology)
{
  // A missing contour list counts as no outer contour, just as an empty one does. Without a mesh
  // part or a "Mesh" component the answer is false, and the usual angle limit then holds.
  const VyrQelListOfTopologicalObject* contours = topology->GetExternalContours();
  if (contours && contours->Size() > 0)
    return false;
  VyrIQelMeshPart* part = topology->GetMeshPart();
  VyrBaseUnknown* mesher = part ? part->GetComponent("Mesh") : nullptr;
  return mesher && mesher->IsAKindOf("VyrQelSurfQuadMesher");
}

bool PointOnCurve(VyrQelTessCurve* curve, double abscissa, double xyz[3])
{
  // The constant true lets the evaluation stand inside the && chain of GetDistToCut, after the
  // range test on the abscissa and before the triangle test that reads the point.
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return true;
}
}  // namespace

// Goes through the ends asked for in _TreatmentFlags. For each it takes the area's position on the
// edge, moves it outward by GetDistToCut where there is room, weighs the angle between the faces
// and the distance to the edge's end, then cuts through CreateVertexOnEdge. A skipped end does not
// stop the others. The count covers vertices that were not already corners of the area.
HRESULT VyrQelTopAreaOperSimplifyPropagation::CreateAllVertices(VyrQelTopArea* area, int& count)
{
  count = 0;
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !area)
    return VYR_FAIL("the vertices of an area need a manager and the area");
  if (area->IsDeleted())
    return S_OK;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!topology)
    return VYR_FAIL("the vertices of an area need the topology");

  double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
  area->GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 0, 1e-6);
  // The corners as they are before any cut. A cut may answer with one of them instead of a new
  // vertex, and the search at the end of the loop then keeps it out of the count. Index 2, for
  // example, is side 2, end 1.
  VyrQelTopVertex* initial[4];
  for (int i = 0; i < 4; ++i)
    initial[i] = area->GetVertexOnArea(i / 2 + 1, i % 2 + 1);
  area->FixExtremities();

  const double minSize = GetMinSize();
  const double meshSize = GetMeshSize();
  const bool solid = topology->GetSupportDimension() == 3;
  // The order must match the side and end worked out from k in the loop: k = 1 gives side 1, end
  // 2, and k = 2 gives side 2, end 1.
  constexpr std::uint32_t flags[4] = {VertexAtSide1Start, VertexAtSide1End, VertexAtSide2Start,
                                      VertexAtSide2End};
  for (int k = 0; k < 4; ++k)
  {
    if (!(_TreatmentFlags & flags[k]))
      continue;
    const int side = k / 2 + 1, end = k % 2 + 1;
    VyrQelTopPositionOnArea* p = area->GetPtOnArea(side, end);
    // 3 - end swaps 1 and 2, and 3 - side does the same for the sides: pf is the far end of the
    // same side, pa faces p on the other side, and pfa faces pf.
    VyrQelTopPositionOnArea* pf = area->GetPtOnArea(side, 3 - end);
    VyrQelTopPositionOnArea* pa = area->GetPtOnArea(3 - side, end);
    VyrQelTopPositionOnArea* pfa = area->GetPtOnArea(3 - side, 3 - end);
    if (!p || !pf || !pa || !p->GetEdge() || !pa->GetEdge())
      return VYR_FAIL("an end of the area lacks a position or an edge");
    VyrQelTopEdge* edge = p->GetEdge();
    const double length = edge->GetLengthOnTess();
    double t = p->GetAbscissa();
    const int o = t < pf->GetAbscissa() ? -1 : 1;  // away from the area

    // When both sides end on the same edge there is no separate opposite curve to measure against,
    // so the position stays where the area ends.
    if (pa->GetEdge() != edge)
    {
      double d = GetDistToCut(area, p, pf, pa, pfa);
      VyrQelTopArea* contiguous = nullptr;
      int contiguousEnd = 0;
      // On a solid, an end that another area prolongs gets no offset: the vertex goes exactly
      // where the two strips follow each other.
      if (solid &&
          SUCCEEDED(manager->GetAreaLongitudinallyContiguous(area, end, contiguous, contiguousEnd)) &&
          contiguous)
        d = 0.0;
      // Too long an offset is dropped, not clamped. GetDistToCut samples every fifth of the
      // minimum size: with a size of 10, its sixth sample gives 10.02 and passes the limit of
      // 10.1, while the seventh gives 12.02 and becomes 0. The negative answer for missing data
      // becomes 0 as well.
      if (d > kOffsetLimit * minSize || d < 0.0)
        d = 0.0;
      const double moved = t + o * d;
      // The move is made only if more than a mesh size remains up to the edge's end. With o = 1,
      // length 100, mesh size 20 and d = 8, t = 60 moves to 68 since 32 remain, but t = 75 stays
      // since only 17 would.
      if ((o == 1 && length - moved > meshSize) || (o == -1 && moved > meshSize))
      {
        t = moved;
        if (VyrTrace* print = TopologyPrint())
          print->TraPrint(
              "- VyrQelTopAreaOperSimplifyPropagation::CreateAllVertices edge = %u, delta = %f \n",
              edge->GetTag(), d);
      }
    }

    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    edge->GetCurrentVertices(first, last);
    if (t < kTooCloseToStart * GetScaleFactor() || !first || !last)
      continue;
    VyrQelTopVertex* beyond = o == 1 ? last : first;

    // The angle is measured on the stretch that remains outside the area, from the cut to the
    // vertex beyond. With t = 70 on an edge of length 100, that is 70 to 100 for o = 1 and 0 to 70
    // for o = -1.
    double lower = o == 1 ? t : 0.0;
    double upper = o == 1 ? length : t;
    double minimum = 0.0, maximum = 0.0, alpha = 0.0;
    // An alpha of 0 stands for an angle that could not be measured. The tests near the edge's end
    // are then skipped, and on a solid with the usual limit a wide strip that is not pointed is
    // refused.
    if (FAILED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(
            edge, manager, &lower, &upper, minimum, maximum, alpha, 1, -1.0, 0)))
      alpha = 0.0;
    const double nearEnd = (alpha > 0.0 && alpha < kCornerAngle ? kNearEndAtCorner : kNearEnd) * minSize;

    if (solid)
    {
      bool pointed = area->Is(kVyrQelTopAreaPointedMask) != 0;
      // A strip not flagged as pointed is still treated as such when its narrow end nearly
      // vanishes, both against its widest part and against the minimum size. Testing maxWidth
      // first keeps the division valid.
      if (!pointed && maxWidth > 0.0 && minWidth / maxWidth < kThinRatio && minWidth < kThinRatio * minSize)
        pointed = true;
      const double limit = IsQuadMeshedClosedSolid(topology) ? 0.0 : kSmoothAngleLimit;
      // This refusal ends the whole call, whereas the other reasons not to cut just pass on to the
      // next end.
      if (alpha < limit && maxWidth >= 0.5 * minSize && !pointed)
        return VYR_FAIL("a wide strip between faces that meet at a small angle is left as it is");
      if (limit < kSmoothAngleLimit && alpha < kSmoothAngleLimit)
        if (VyrTrace* print = AlwaysPrint())
          print->TraPrint(
              "VyrQelTopAreaOperSimplifyPropagation::CreateAllVertices:Changement d'angle limite edge = "
              "%u, angle = %u \n",
              edge->GetTag(), static_cast<unsigned>(alpha));
    }

    if (alpha != 0.0)
    {
      const double toEnd = o == 1 ? length - t : t;
      // With a minimum size of 10 and faces at 150 degrees, nearEnd is 30. At 12 from a vertex of
      // degree 3 the cut is dropped at once; at 25 from it, or at 12 from a vertex of degree 2,
      // GoesOnSmoothly decides. At 90 degrees nearEnd is 10, and 12 is far enough to cut.
      if (toEnd < nearEnd)
      {
        if (toEnd < 2.0 * minSize && beyond->GetDegree(0) != 2)
        {
          if (VyrTrace* print = TopologyPrint())
            print->TraPrint(
                "-VyrQelTopAreaOperSimplifyPropagation::CreateAllVertices \n Vertex is not created on "
                "edge = %u, distance to extremety = %f \n",
                edge->GetTag(), toEnd);
          continue;
        }
        if (!GoesOnSmoothly(edge, beyond))
        {
          if (VyrTrace* print = TopologyPrint())
            print->TraPrint(" Edge %u n a pas de continute au vertex %u  \n", edge->GetTag(),
                            beyond->GetTag());
          continue;
        }
      }
    }

    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    const HRESULT hr = VyrQelTopAreaOperTools::CreateVertexOnEdge(
        manager, edge, t, kCutTolerance * minSize, vertex, pieces, &_ModifiedAreas, &_ModifiedEdges);
    if (FAILED(hr))
    {
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint(
            "-VyrQelTopAreaOperSimplifyPropagation::CreateAllVertices failed apres le Cut pour la "
            "position: de la zone mince %d %u\n",
            k, area->GetTag());
      // After a failed cut the area is given up, so that later steps do not work from positions
      // that may no longer fit the topology.
      area->SetDeleted();
      return hr;
    }
    if (vertex && std::find(initial, initial + 4, vertex) != initial + 4)
    {
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint("Already existing vertex:%u\n", vertex->GetTag());
    }
    else if (vertex)
      ++count;
  }
  if (!area->IsDeleted())
    area->RefreshStatus();
  return S_OK;
}

bool VyrQelTopAreaOperSimplifyPropagation::GoesOnSmoothly(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  // The member list is scratch space shared through the object: its former contents are lost, so a
  // caller must not keep results in it across this call.
  VyrQelListOfTopologicalObject& edges = _WorkList;
  edges.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  if (edges.Size() >= 4)
    return false;
  // A closed edge alone at its vertex runs on into itself, so there is no other edge to compare it
  // with.
  if (edge->IsLoop() && edges.Size() == 1)
    return true;
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!other || other == edge)
      continue;
    const double angle = vertex->GetAngle(other, edge, -1.0, 0, 0, 0);
    // One edge that continues well enough is sufficient. A negative angle is no valid measure and
    // never counts.
    if (angle >= 0.0 && angle > kSmoothContinuation)
      return true;
  }
  return false;
}

// Walks from p away from the area and returns the first distance at which the other side is far
// enough. It answers -1 when a position, an edge or a curve is missing, and 0 when a sample nearly
// touches the other side.
double VyrQelTopAreaOperSimplifyPropagation::GetDistToCut(VyrQelTopArea* area, VyrQelTopPositionOnArea* p,
                                                          VyrQelTopPositionOnArea* pf,
                                                          VyrQelTopPositionOnArea* pa,
                                                          VyrQelTopPositionOnArea* pfa)
{
  if (!area || !p || !pf || !pa || !pfa || !p->GetEdge() || !pa->GetEdge())
    return -1.0;
  VyrQelTessCurve* curve = p->GetEdge()->GetCurveOnSupport();
  VyrQelTessCurve* other = pa->GetEdge()->GetCurveOnSupport();
  if (!curve || !other)
    return -1.0;
  const double minSize = GetMinSize();
  const double maxSize = GetMaxSize();
  const double t = p->GetAbscissa();
  // The sign is the reverse of o in CreateAllVertices, but it is subtracted below, so the
  // direction is the same: with t = 2 and the far end at 8, o is 1 and u = 2 - d moves away from
  // the area.
  const int o = t > pf->GetAbscissa() ? -1 : 1;
  const int oa = pa->GetAbscissa() > pfa->GetAbscissa() ? -1 : 1;
  const double length = p->GetEdge()->GetLengthOnTess();
  const double otherLength = pa->GetEdge()->GetLengthOnTess();
  const double step = minSize / 5.0;
  // Pointed ends and long strips whose sides stay free: the kept part must also make a triangle
  // of the minimum height with the other side.
  const bool byTriangle = area->Is(VyrQelTopAreaIsEnd1Pointe) ||
                          (area->Is(VyrQelTopAreaIsEnd2Pointe) &&
                           !area->Is(VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2) &&
                           std::fabs(pfa->GetAbscissa() - pa->GetAbscissa()) > maxSize);
  double d = 0.0;
  double previous = 0.0;
  int i = 0;
  for (; i < kSamples; ++i)
  {
    // The small shift keeps the first sample off the end of the area itself: with a minimum size
    // of 10 the step is 2, and the samples lie at 0.02, 2.02, 4.02 and so on.
    d = (i + kSampleOffset) * step;
    const double u = t - o * d;
    // Past the edge's end, the previous sample's distance is the answer. At i = 3 that is 2.01
    // steps; at i = 0 it would be negative, hence the floor of 0.
    if (u < 0.0 || u > length)
      return std::max(d - step, 0.0);
    double q[3] = {0.0, 0.0, 0.0};
    double z[3] = {0.0, 0.0, 0.0};
    double c = 0.0, delta = 0.0;
    PointOnCurve(curve, u, q);
    other->ClosestPoint(q, z, c, delta);
    if (delta < kReached * minSize)
      return 0.0;
    if (byTriangle)
    {
      // Once the sides stop diverging, going further gains nothing. From the third sample on, a
      // distance of 4.01 after 4.0 is below 4.02 and ends the walk at the present d.
      if (i >= 2 && delta < kFlattening * previous)
        break;
      previous = delta;
      // The third corner lies on the other side, one maximum size back from the closest point in
      // the direction of pfa, so the triangle spans the area's side of the cut. If that falls off
      // the edge, the sample cannot pass and the walk goes on.
      const double beyond = c + oa * maxSize;
      double r[3] = {0.0, 0.0, 0.0};
      if (beyond >= 0.0 && beyond <= otherLength && PointOnCurve(other, beyond, r) &&
          VyrQelMath::ComputeMinTriangleHeight(q, z, r) >= minSize)
        return d;
    }
    else if (delta >= minSize)
      return d;
  }
  if (VyrTrace* print = TopologyPrint())
    print->TraPrint(
        "- VyrQelTopAreaOperSimplifyPropagation::GetDistToCut edge = %u, delta = %f, NbIter = %d \n",
        p->GetEdge()->GetTag(), d, i);
  return d;
}
