// The geometric services of the manager algorithms: polylines of chains of free edges, their
// coincidence with other polylines, points attached to an edge's partition, and vertices near a
// point.
#include "VyrQelTopManagerAlgorithmsServices.h"

#include "VyrIQelStPartition.h"
#include "VyrMallocPtr.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGrid.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

namespace
{
  // Shares of the curve's length: within this, a part starts at the start or ends at the end.
  constexpr double kEndRatio = 0.001;
  constexpr double kFullRatio = 0.999;
  // Of the step: the gap allowed between two coincident parts.
  constexpr double kGapRatio = 0.001;
  // A curve no longer than this counts as a single point, and its length is never used as a
  // divisor.
  constexpr double kNoLength = 2.220446049250313e-16;

  // The length read at the last point is the curve's whole length, which also serves as the upper
  // end of the range handed to CoincidentPart.
  double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

  // The part [start, end] of curve's range [from, to] that lies within tolerance of other, and the
  // largest distance from that range to other (-1 when it cannot be measured). Only the curve's side
  // counts: other may run on beyond it.
  double CoincidentPart(const VyrQelTessCurve* other, const VyrQelTessCurve* curve, double from, double to,
                        double tolerance, double& start, double& end)
  {
    double r1 = 0.0;
    double r2 = 0.0;
    double r3 = 0.0;
    double farthest = -1.0;
    // Both ends start at -1 so that a caller can tell an unset part from one that begins at 0.
    start = -1.0;
    end = -1.0;
    if (other->DistanceToCurve(curve, 0.0, -1.0, from, to, tolerance, r1, r2, r3, start, farthest, end) < 0.0 ||
        farthest < 0.0)
      return -1.0;
    // The call above gives the farthest place as a position along curve, not as a distance, so it
    // is turned into a point and measured against other.
    double point[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    curve->GetCoorOnTess(farthest, segment, point);
    double closest[3];
    double at = 0.0;
    double distance = -1.0;
    other->ClosestPoint(point, closest, at, distance);
    return distance;
  }

  // The box of half side radius around a point, as the grid reads it (lower then upper corner).
  bool GridBox(const double point[3], double radius, double box[6])
  {
    // For the point (10, 20, 30) and radius 2 the box becomes {8, 18, 28, 12, 22, 32}. GetLimits
    // pairs the two limits of each axis, hence the crossed indices below.
    VyrMathBox around(VyrMathPoint(point[0] - radius, point[1] - radius, point[2] - radius),
                      VyrMathPoint(point[0] + radius, point[1] + radius, point[2] + radius));
    if (around.IsEmpty())
      return false;
    around.GetLimits(box[0], box[3], box[1], box[4], box[2], box[5]);
    return true;
  }
}

// Groups the free edges into wires, puts each wire's edges in order and joins their curves into
// one polyline per wire. A wire that cannot be ordered or lacks a curve is left out and the result
// is still S_OK, so nbCurves may be smaller than the number of wires, even 0 with an array
// allocated. The array and its curves are created with new and left to the caller.
HRESULT VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(VyrQelListOfTopologicalObject& edges,
                                                                           int& nbCurves,
                                                                           VyrQelTessCurve**& curves)
{
  nbCurves = 0;
  curves = nullptr;
  VyrQelArrayOfPtr wires;
  VYR_TRY(GroupEdgesInWire(edges, wires, FollowFreeEdges, 0));
  if (wires.Size() == 0)
    return S_OK;
  // Sized for the case where every wire yields a curve. The parentheses null the entries, so those
  // from nbCurves on stay null when wires are skipped.
  curves = new VyrQelTessCurve*[wires.Size()]();

  for (VyrQelTopWire* item : VyrTyped<VyrQelTopWire>(wires))
  {
    // Takes over the wire from the array, so that it is deleted on every way out of this pass, the
    // skips included.
    std::unique_ptr<VyrQelTopWire> wire(item);
    if (!wire || wire->GetNbEdge() == 0)
      continue;
    VyrQelListOfTopologicalObject ordered;
    for (int i = 0; i < wire->GetNbEdge(); ++i)
      ordered.Append(wire->GetEdge(i, nullptr));
    int* orientations = nullptr;
    short closed = 0;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    const HRESULT order = OrderEdges(nullptr, nullptr, ordered, orientations, closed, start, end);
    // Held before the result is tested, so that the orientations are freed even when the ordering
    // fails.
    const std::unique_ptr<int[]> ownOrientations(orientations);
    // A chain that cannot be ordered has no orientations to join its parts with.
    if (FAILED(order) || !orientations || ordered.Size() == 0)
    {
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Free edges that do not chain\"", E_FAIL);
      continue;
    }
    std::vector<VyrQelTessCurve*> parts(static_cast<std::size_t>(ordered.Size()));
    std::vector<int> signs(parts.size());
    bool complete = true;
    for (int j = 0; j < ordered.Size(); ++j)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(ordered.GetFastAt(j));
      parts[j] = edge ? edge->GetCurveOnSupport() : nullptr;
      // The sign at j belongs to the edge at j of the list as OrderEdges leaves it, so both must
      // be read after that call. Zero counts as forward.
      signs[j] = orientations[j] < 0 ? -1 : 1;
      complete = complete && parts[j];
    }
    // One edge without a curve drops the whole chain, since joining the others would bridge the
    // hole.
    if (!complete)
      continue;
    curves[nbCurves++] = new VyrQelTessCurve(ordered.Size(), parts.data(), signs.data());
  }
  return S_OK;
}

// Answers 1 as soon as one of the curves runs along the whole of curve, with at most one small gap
// allowed. The test is one-sided: a candidate longer than curve still matches, while one that
// covers only a part of it does not.
unsigned char VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(VyrQelTessCurve* curve, int nbCurves,
                                                                       VyrQelTessCurve** curves, double tolerance,
                                                                       double step)
{
  if (!curve || nbCurves <= 0 || !curves)
    return 0;
  const double length = LengthOf(curve);
  const double gap = step * kGapRatio;
  for (int i = 0; i < nbCurves; ++i)
  {
    const VyrQelTessCurve* other = curves[i];
    if (!other)
      continue;
    // One point in the middle rules out distant candidates before the costlier comparison of whole
    // curves.
    double middle[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    curve->GetCoorOnTess(0.5 * length, segment, middle);
    double closest[3];
    double at = 0.0;
    double distance = 0.0;
    other->ClosestPoint(middle, closest, at, distance);
    if (distance > tolerance)
      continue;
    double a = -1.0;
    double b = -1.0;
    const double whole = CoincidentPart(other, curve, 0.0, length, tolerance, a, b);
    if (whole < 0.0 || whole > tolerance)
      continue;
    // Every test below divides by the length. A curve reduced to a point has already been found
    // within tolerance, which is enough.
    if (length <= kNoLength)
      return 1;
    double a2 = -1.0;
    double b2 = -1.0;
    if (a / length <= kEndRatio)
    {
      // Coincident from the start: to the end, or again after one gap.
      if (b / length >= kFullRatio)
        return 1;
      // With a length of 100 and a step of 10 the gap is 0.01. If the first part ends at 60, the
      // search resumes at 60.01, and the second part must start by 60.11 and reach at least 99.9.
      const double restart = b + gap;
      CoincidentPart(other, curve, restart, length, tolerance, a2, b2);
      if ((a2 - restart) / length <= kEndRatio && b2 / length >= kFullRatio)
        return 1;
    }
    else if (b / length >= kFullRatio)
    {
      // Coincident to the end: from the start too, before one gap.
      const double stop = a - gap;
      CoincidentPart(other, curve, 0.0, stop, tolerance, a2, b2);
      if (a2 / length <= kEndRatio && (stop - b2) / length <= kEndRatio)
        return 1;
    }
  }
  return 0;
}

// Creates one point on the edge's partition for each triple of coordinates in points and gathers
// them in a new sub-geometry. With no points to add it succeeds without creating anything.
HRESULT VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(VyrQelTopEdge* edge, int nbPoints,
                                                                  const double* points)
{
  if (!edge || !points)
    return VYR_FAIL("no edge or no points are given");
  if (nbPoints < 1)
    return S_OK;
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
  if (!partition)
    return VYR_FAIL("the edge has no studio partition");
  auto geometry = std::make_unique<VyrQelStSubGeometry>();
  // The sub-geometry is connected before it is released: should the connection fail, the unique
  // pointer still deletes it.
  VYR_TRY(geometry->ConnectToPartition(partition));
  // The partition holds the sub-geometry now.
  VyrQelStSubGeometry* connected = geometry.release();

  VyrRawCollint indices;
  VyrQelList<VyrQelPointOnSupport> created;
  for (int i = 0; i < nbPoints; ++i)
  {
    VyrQelPointOnSupport* point = partition->CreatePoint();
    if (!point)
      continue;
    point->SetCoordinates(points + 3 * i);
    // The index is the point's place in created, read before the append. If the second of three
    // points cannot be created, the indices are 0 and 1, with no hole.
    indices.Append(created.Size());
    created.Append(point);
  }
  VyrQelStListOfPartitions partitions(1);
  partitions.Add(partition);
  return connected->SetGeometries(0, indices, created, partitions);
}

// Hands out the grid's answer for the cube around the point unfiltered, so with a radius of 1 an
// object near a corner may be about 1.73 away. The caller receives the array itself;
// GetVerticesNearVertex holds the same kind of array in a VyrMallocPtr to free it.
HRESULT VyrQelTopManagerAlgorithmsServices::GetVerticesAroundPoint(VyrQelTopManager* manager, const double point[3],
                                                                   double radius, int& nbObjects, void**& objects)
{
  nbObjects = 0;
  objects = nullptr;
  VyrQelGrid* grid = manager ? manager->GetGrid() : nullptr;
  if (!manager || !point || radius <= 0.0 || !grid)
    return VYR_FAIL("no manager, point, grid or positive radius");
  double box[6];
  if (!GridBox(point, radius, box))
    return VYR_FAIL("no box of the grid around the point");
  grid->GetNeighborObjects(box, nbObjects, objects);
  return S_OK;
}

// Narrows the grid's answer for the cube down to vertices strictly closer than distance. The
// vertex itself is left out, but another one at the same place is kept. The list is emptied first,
// even when the call then fails.
HRESULT VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(VyrQelTopVertex* vertex, double distance,
                                                                  int flagMask,
                                                                  VyrQelListOfTopologicalObject& vertices)
{
  vertices.RemoveAll();
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  VyrQelGrid* grid = manager ? manager->GetGrid() : nullptr;
  if (!vertex || distance <= 0.0 || !grid)
    return VYR_FAIL("no vertex, grid or positive distance");
  double center[3];
  vertex->GetCurrentCoor(center);
  double box[6];
  if (!GridBox(center, distance, box))
    return VYR_FAIL("no box of the grid around the vertex");
  int count = 0;
  void** objects = nullptr;
  grid->GetNeighborObjects(box, count, objects);
  const VyrMallocPtr<void*[]> ownObjects(objects);
  const VyrMathPoint from(center[0], center[1], center[2]);
  for (int i = 0; i < count; ++i)
  {
    auto* near = static_cast<VyrQelTopVertex*>(objects[i]);
    // All the bits of the mask must be set: with a mask of 6, a status of 7 passes and a status of
    // 4 does not. A mask of 0 lets every status through.
    if (!near || near == vertex || (flagMask != 0 && (near->GetStatus() & flagMask) != flagMask))
      continue;
    double xyz[3];
    near->GetCurrentCoor(xyz);
    if (from.DistanceTo(VyrMathPoint(xyz[0], xyz[1], xyz[2])) < distance)
      vertices.Append(near);
  }
  return S_OK;
}
