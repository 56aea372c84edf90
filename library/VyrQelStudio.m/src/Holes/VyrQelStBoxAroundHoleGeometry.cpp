// The boxes around holes, the geometry of a hole: the points of its curves, its box size, the
// constraints near it, the straight portion of an edge that turns its box, and the box corners.
#include "VyrQelStBoxAroundHoleManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathOBB.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStBoxAroundHoleLocal.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

using namespace VyrQelStBoxAroundHoleLocal;

namespace
{
constexpr double kRadianToDegree = 57.29577951308232;
constexpr double kNearSquaredFactor = 20.0;  // of the mesh size, on squared box distances
constexpr double kNearFactor = 2.0;          // of the mesh size, beyond the given distance
// Passed to the projection in SegmentGap, which gives the distances compared in the search for a
// straight portion.
constexpr double kSegmentTolerance = 0.05;
constexpr double kStraightRatio = 0.7;       // of the threshold, on the distance to the centre
constexpr double kLongestRunRatio = 0.2;     // of the contour, for a run to give the direction
constexpr double kUnitTolerance = 1.05;
constexpr int kBoxCorners = 4;

// Collinear within 1.5 degree, either way round.
bool Collinear(double angle)
{
  return angle < 1.5 || (angle > 178.5 && angle < 181.5) || (angle > 358.5 && angle < 361.5);
}

// The squared distance from `point` to the segment [a, b].
double SegmentGap(const double a[3], const double b[3], const double point[3])
{
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double squared = 0.0;
  VyrQelMath::ProjectPointOnSegment(a, b, point, kSegmentTolerance, t, u, foot, squared);
  return squared;
}

// Null, a partition of another dimension and a failed cast all give null, so callers need a single
// test.
VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition) : nullptr;
}
}  // namespace

// Geometry of a hole ------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::ComputePointsOfTessCurv(VyrIQelStPartition* partition, int& count,
                                                              double*& coordinates)
{
  // The outputs are cleared first, so a failure leaves no array behind. On success the caller owns
  // the array, three doubles for each of count points, and must release it with delete[].
  count = 0;
  coordinates = nullptr;
  VyrQelExtIStPartition1D* edge = AsEdge(partition);
  VyrQelTessCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve)
    return VYR_FAIL("the partition is not an edge with a curve");
  double* compacted = nullptr;
  const int n = curve->GetCompactedCoordinates(compacted, nullptr);
  if (!compacted)
    return E_OUTOFMEMORY;
  coordinates = compacted;
  count = n;
  return S_OK;
}

// The layers and the mesh size count twice because they lie on both sides of the hole. With
// diameter 10, layers 1 and 2 and mesh size 5, washerSize is 10 + 6 = 16 and globalSize is 16 + 10
// = 26.
HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxSize(VyrIQelStPartition* hole, double diameter,
                                                           double& globalSize, double& washerSize)
{
  if (!_Studio || !hole || !_LayerTable)
    return VYR_FAIL("the box manager has no studio or layer table, or no hole is given");
  const int index = _LayerTable->FindHoleInd(hole->GetTag());
  if (index < 0)
    return VYR_FAIL("the hole is not in the layer table");
  double layers = 0.0;
  // The stored layer count is capped at kMaxLayers so that the loop reads no height beyond that
  // index.
  for (int k = 0; k < std::min(_LayerTable->LayerCounts[index], kMaxLayers); ++k)
    layers += _LayerTable->LayerHeights[index][k];
  washerSize = diameter + 2.0 * layers;
  globalSize = diameter + 2.0 * _Studio->GetMeshSize() + 2.0 * layers;
  return S_OK;
}

// Looks at the edges bounding the hole's face and appends those near the hole to constraints,
// which is not emptied first. The hole itself and other hole contours are left out. Distances are
// measured between bounding boxes, so an edge can be kept although its curve lies farther away
// than its box.
HRESULT VyrQelStBoxAroundHoleManager::ComputeConstraintProximity(double distance, VyrIQelStPartition* hole,
                                                                 VyrQelStListOfPartitions& constraints)
{
  if (!hole)
    return E_INVALIDARG;
  VyrMathBox holeBox;
  if (const HRESULT boxed = hole->ComputeBox(holeBox); FAILED(boxed))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeConstraintProximity::ComputeBox \n");
    return boxed;
  }
  VyrIQelStPartition* face = FirstSon(hole);
  if (!face)
    return VYR_FAIL("the hole has no face");
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  if (n == 0 || !fathers)
    return VYR_FAIL("the hole's face has no bounding edges");
  const double meshSize = _Studio ? _Studio->GetMeshSize() : 0.0;
  for (unsigned int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* candidate = fathers[i];
    if (!candidate)
      return VYR_FAIL("a bounding edge of the hole's face is missing");
    bool free = false;
    bool round = false;
    if (candidate == hole ||
        (candidate->GetDimension() == 1 &&
         VyrQelExtIStPartition1D::IsHoleContour(candidate, free, round, nullptr, nullptr, nullptr)))
      continue;
    VyrMathBox box;
    if (const HRESULT boxed = candidate->ComputeBox(box); FAILED(boxed))
    {
      Print("    Failed VyrQelStBoxAroundHoleManager::ComputeConstraintProximity::ComputeBox \n");
      return boxed;
    }
    const double squared = holeBox.SquareDistanceTo(box);
    // A distance of 0 selects the default limit and a negative one accepts nothing. With a
    // positive distance of 3 and a mesh size of 5, boxes up to 2 * 5 + 3 = 13 apart are near.
    const bool near = distance == 0.0 ? squared <= kNearSquaredFactor * meshSize
                      : distance > 0.0 ? std::sqrt(squared) <= kNearFactor * meshSize + distance
                                       : false;
    if (near)
      constraints.Add(candidate);
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("\n    ---> Number of candidate's constraints : %d \n \n",
                                          constraints.GetNumberOf());
  return S_OK;
}

// Gives the angle in degrees, from 0 to 180. A zero vector has no angle and gives DBL_MAX, which
// Collinear rejects, so a step of zero length is handled as a corner.
double VyrQelStBoxAroundHoleManager::ComputeAngle(const double u[3], const double v[3])
{
  const double nu = VyrMathVector(u).Norm();
  const double nv = VyrMathVector(v).Norm();
  if (nu == 0.0 || nv == 0.0)
    return DBL_MAX;
  double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return NaN.
  c = std::max(-1.0, std::min(1.0, c));
  return std::acos(c) * kRadianToDegree;
}

// Walks the points of the curve and groups collinear segments into runs. With threshold 0 it keeps
// the longest run and ignores center. Otherwise it looks for a run longer than the threshold that
// also passes close enough to center, and stops at the first one. In that second mode direction is
// set only together with found, so test found before using it.
HRESULT VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition(VyrIQelStPartition* partition,
                                                                     const double center[3], double direction[3],
                                                                     double& portionLength, bool& found,
                                                                     double& partitionLength, double threshold)
{
  if (!partition)
    return E_INVALIDARG;
  direction[0] = direction[1] = direction[2] = 0.0;
  portionLength = 0.0;
  found = false;
  // The length is summed as the walk goes on, so it covers the whole curve only if the loop
  // reaches the last point, as it does with threshold 0. An early return or break leaves a partial
  // sum.
  partitionLength = 0.0;
  int n = 0;
  double* xyz = nullptr;
  if (const HRESULT read = ComputePointsOfTessCurv(partition, n, xyz); FAILED(read))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition::ComputePointsOfTessCurv : %d \n",
        static_cast<int>(read));
    return read;
  }
  const std::unique_ptr<double[]> owned(xyz);
  if (n < 2)
    return S_OK;
  const auto point = [xyz](int i) { return xyz + 3 * i; };
  const double* a = point(0);
  double d[3] = {point(1)[0] - a[0], point(1)[1] - a[1], point(1)[2] - a[2]};
  partitionLength += VyrMathVector(d).Norm();
  const auto setDirection = [&]() {
    for (int k = 0; k < 3; ++k)
      direction[k] = d[k];
    Normalise(direction);
  };
  if (threshold == 0.0)
    setDirection();
  // Two points make a single segment, so there is no run to build: it is accepted when longer than
  // the threshold, or unconditionally when the threshold is 0.
  if (n == 2)
  {
    if (VyrMathVector(d).Norm() > threshold || threshold == 0.0)
    {
      found = true;
      portionLength = VyrMathVector(d).Norm();
      setDirection();
    }
    return S_OK;
  }

  // With a threshold, this holds the squared distance from the centre to the latest accepted
  // segment. With threshold 0 the gap is taken as 0 further down, so the value 1.0 lets the
  // comparison pass at each step.
  double reference = threshold == 0.0 ? 1.0 : SegmentGap(a, point(1), center);
  portionLength = VyrMathVector(d).Norm();
  double run = VyrMathVector(d).Norm();
  double best = run;
  const double* previous = point(1);
  VyrIQelStPartition* son = FirstSon(partition);
  for (int i = 2; i < n; ++i)
  {
    const double* p = point(i);
    // In mode 1 the points are also displayed, which needs a studio, a face and its work point;
    // without them the search fails, while in other modes they are not required.
    if (_Mode == 1)
    {
      if (!_Studio || !son || !son->GetWorkPoint())
        return VYR_FAIL("there is no studio, face or work point to show the portion on");
      const double* shown[4] = {a, point(1), previous, p};
      for (int k = 0; k < 4; ++k)
        ShowPoint(partition, shown[k], 245 + k);
    }
    const double step[3] = {p[0] - previous[0], p[1] - previous[1], p[2] - previous[2]};
    partitionLength += VyrMathVector(step).Norm();
    // Each step is compared with the first segment of the run and not with the previous step, so a
    // gentle curve cannot pass for a straight line. With steps turning 1 degree each, the second
    // segment joins the run and the third, at 2 degrees from the first, ends it.
    const double angle = std::fabs(ComputeAngle(step, d));
    if (_Mode == 1)
      VyrQelTraceServices::_Print->TraPrint(" L'angle est de : %f \n", angle);
    const bool last = i + 1 == n;
    if (Collinear(angle))
    {
      run += VyrMathVector(step).Norm();
      // The gap is measured to the whole run so far, from its start a to the present point.
      const double gap = threshold != 0.0 ? SegmentGap(a, p, center) : 0.0;
      if (gap <= reference || last)
      {
        if (threshold == 0.0)
        {
          if (run > best)
          {
            best = run;
            portionLength = run;
            setDirection();
          }
        }
        else
        {
          reference = gap;
          // The gap is squared, hence the root. With threshold 10 a run must be longer than 10 and
          // pass less than 7 from the centre: a gap of 36 is 6 away and is accepted.
          if (run > threshold && std::sqrt(gap) < kStraightRatio * threshold)
          {
            portionLength = run;
            setDirection();
            found = true;
            return S_OK;
          }
        }
      }
      previous = p;
      continue;
    }
    // A corner ends the run.
    if (threshold != 0.0)
    {
      // The run ended at the previous point, so the gap is taken up to there. A run farther from
      // the centre than the reference means the walk is moving away, and the search stops with
      // found still false.
      const double gap = SegmentGap(a, previous, center);
      if (gap > reference)
        break;
      reference = gap;
      if (run > threshold && std::sqrt(gap) < kStraightRatio * threshold)
      {
        portionLength = run;
        setDirection();
        found = true;
        return S_OK;
      }
    }
    else if (run > best)
    {
      best = run;
      portionLength = run;
      setDirection();
    }
    if (!last)
    {
      // The corner point starts the new run, and d becomes its first segment, the one later steps
      // are compared with.
      a = previous;
      for (int k = 0; k < 3; ++k)
        d[k] = p[k] - previous[k];
      run = VyrMathVector(d).Norm();
      previous = p;
    }
  }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole(VyrIQelStPartition* hole, double direction[3],
                                                                      double& size)
{
  direction[0] = direction[1] = direction[2] = 0.0;
  size = 0.0;
  if (!hole)
    return E_INVALIDARG;
  double run = 0.0;
  double contour = 0.0;
  bool found = false;
  // This point is only a placeholder, since the search below uses threshold 0 and then never
  // measures a distance to the centre.
  const double origin[3] = {0.0, 0.0, 0.0};
  if (const HRESULT searched = FindStraigthPortionOnPartition(hole, origin, direction, run, found, contour, 0.0);
      FAILED(searched))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole::FindStraigthPortionOnPartition \n");
    return searched;
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("length portion : %f , length partition : %f ( %f ) \n", run, contour,
                                          contour > 0.0 ? run / contour : 0.0);
  // A run above a fifth of the contour gives the direction, and size stays 0. On a contour of 100,
  // a run of 25 is kept, while one of 15 is replaced by an axis of the oriented box around the
  // points.
  if (run > kLongestRunRatio * contour)
    return S_OK;
  int n = 0;
  double* xyz = nullptr;
  if (const HRESULT read = ComputePointsOfTessCurv(hole, n, xyz); FAILED(read))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole::ComputePointsOfTessCurv \n");
    return read;
  }
  const std::unique_ptr<double[]> owned(xyz);
  const VyrMathOBB box(n, xyz);
  box.GetAxis(2).GetCoord(direction);
  for (int i = 0; i < 3; ++i)
  {
    double axis[3];
    box.GetAxis(i).GetCoord(axis);
    // In this branch size is the largest norm among the three axes of the box. The direction is
    // copied without being normalised; ComputeBoxPoints shortens it later if needed.
    size = std::max(size, VyrMathVector(axis).Norm());
  }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxPoints(double size, const double center[3], const double d1[3],
                                                       const double d2[3], const double normal[3], int& pointCount,
                                                       double (*&points)[3])
{
  // The former array is released here, so points must be null or come from new[] when this is
  // called. The caller owns the new array, also when a projection fails, in which case pointCount
  // stays 0.
  delete[] points;
  points = new (std::nothrow) double[kBoxCorners][3];
  pointCount = 0;
  if (!points)
    return E_OUTOFMEMORY;
  double u[3] = {d1[0], d1[1], d1[2]};
  double v[3] = {d2[0], d2[1], d2[2]};
  // Only vectors clearly longer than one are normalised; shorter ones are used as they come, and
  // would shrink the box along their side.
  if (VyrMathVector(u).Norm() > kUnitTolerance)
    Normalise(u);
  if (VyrMathVector(v).Norm() > kUnitTolerance)
    Normalise(v);
  const double half = size / 2.0;
  // The signs go round the box so that consecutive corners share a side. With size 4, the centre
  // at the origin and u and v along x and y, the corners are (-2,-2), (2,-2), (2,2) and (-2,2).
  const double signs[kBoxCorners][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < kBoxCorners; ++i)
  {
    double corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = center[k] + (signs[i][0] * u[k] + signs[i][1] * v[k]) * half;
    if (VyrQelMath::ProjectPointOnPlane(corner, center, normal, points[i]) != 0)
      return VYR_FAIL("a box corner cannot be projected on the hole's plane");
  }
  pointCount = kBoxCorners;
  return S_OK;
}

// Orients the box in the mean plane of the hole's points and returns the normal of that plane. The
// box is centred on the given center, not on the mean of the points.
HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints(double size, int count, const double* coordinates,
                                                             const double center[3], const double direction[3],
                                                             double normal[3], int& pointCount, double (*&points)[3],
                                                             int& noDirection)
{
  VyrMathPlane plane;
  double mean[3];
  if (const HRESULT planed = VyrQelMath::ComputeMeanPlane(count, coordinates, mean, plane, nullptr); FAILED(planed))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints::VyrQelMath::ComputeMeanPlane \n");
    return planed;
  }
  plane.GetNormal().GetCoord(normal);
  double first[3];
  double second[3];
  if (VyrMathVector(direction).Norm() == 0.0)
  {
    VyrMathVector u;
    VyrMathVector v;
    plane.GetDirections(u, v);
    u.GetCoord(first);
    v.GetCoord(second);
    // The counter is incremented and not reset, so the caller sets its start value and can total
    // the holes without a direction over several calls.
    ++noDirection;
  }
  else
  {
    for (int k = 0; k < 3; ++k)
      first[k] = direction[k];
    // The second side is the cross product of normal and direction, which makes it perpendicular
    // to both. With normal (0,0,1) and direction (1,0,0) it is (0,1,0).
    second[0] = normal[1] * direction[2] - normal[2] * direction[1];
    second[1] = normal[2] * direction[0] - normal[0] * direction[2];
    second[2] = normal[0] * direction[1] - normal[1] * direction[0];
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("\n               ---> Directions : Second direction ( %f %f %f ) \n \n",
                                          second[0], second[1], second[2]);
  return ComputeBoxPoints(size, center, first, second, normal, pointCount, points);
}

// The point is shown by moving the face's own work point to it, so whatever coordinates that work
// point held are lost. A studio without a display is not an error.
HRESULT VyrQelStBoxAroundHoleManager::ShowPoint(VyrIQelStPartition* hole, const double point[3], int colour)
{
  VyrIQelStPartition* son = FirstSon(hole);
  VyrQelPointOnSupport* work = son ? son->GetWorkPoint() : nullptr;
  if (!_Studio || !work)
    return E_FAIL;
  if (VyrQelStVisu* visu = _Studio->GetVisu())
  {
    work->SetCoordinates(point);
    visu->ShowEntityColoured(work, colour);
  }
  return S_OK;
}
