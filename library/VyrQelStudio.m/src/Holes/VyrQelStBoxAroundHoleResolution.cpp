// The resolution of the boxes around holes: boxes that touch are shrunk or dropped, boxes that
// nearly touch are grown until they meet, and every box is snapped to the face's edges and
// vertices and checked; then the report and the view of the boxes.
#include "VyrQelStBoxAroundHoleManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStHoleBox.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kContact = 0.5;          // distance between box sides that counts as contact
constexpr double kDistinct = 0.5;         // coordinate difference of two distinct contact points
constexpr int kMaxContacts = 4;
constexpr double kParallel = 0.5;         // degrees
constexpr double kCollinear = 0.05;       // degrees
constexpr double kCrossEpsilon = 2.220446049250313e-16;
// The two bounds lie just outside 0 and 1, so a parameter that rounding pushed slightly past an
// end of a side still counts as on the side.
constexpr double kSLow = -2.220446049250313e-16;
constexpr double kSHigh = 1.0000000000000002;
constexpr double kShrinkFactor = 0.95;    // of the washer size
constexpr double kNearLow = 0.05;
constexpr double kNearFactor = 0.5;       // of the mesh size
constexpr double kCornerReach = 0.5;      // of the global size
constexpr double kSideReach = 0.5;        // of the minimum size
constexpr double kVertexSnap = 0.85;      // of the mesh size
constexpr double kMinCorner = 80.0;
constexpr double kMaxCorner = 100.0;
constexpr double kPerimeterMargin = 0.05;
// A length, compared with the components of a side before it is scaled to unit length.
constexpr double kZeroComponent = 0.05;

// Angles near 0, 180 and 360 degrees all mean parallel, whichever way the two vectors point.
// Within 0.5, an angle of 179.7 passes and 179.4 does not.
bool NearFlat(double angle, double within)
{
  return std::fabs(angle) <= within || std::fabs(angle - 180.0) <= within || std::fabs(angle - 360.0) <= within;
}

void Copy(const double from[3], double to[3])
{
  for (int k = 0; k < 3; ++k)
    to[k] = from[k];
}

int Tag(const VyrQelStHoleBox* box)
{
  return box && box->Hole ? static_cast<int>(box->Hole->GetTag()) : -1;
}

// The point partitions are read by corner index, so a corner that could not be placed keeps an empty
// slot and the later corners keep theirs. Without a face no corner of the box is placed at all.
void AddEmptySlot(VyrQelStHoleBox* box)
{
  // The face is added only to gain a slot, which is then overwritten with null. Replace counts
  // from 0, hence the last index is the count less one.
  if (box->Face && SUCCEEDED(box->PointPartitions.Add(box->Face)))
    box->PointPartitions.Replace(box->PointPartitions.GetNumberOf() - 1, nullptr);
}
}  // namespace

// An invalid box still takes part as long as its hole has washer layers, since it can be turned to
// fit a neighbour. Without a layer table the size stays 0, and the state alone decides.
bool VyrQelStBoxAroundHoleManager::IsEligible(const VyrQelStHoleBox& box) const
{
  double layers = 0.0;
  GetHoleLayerSize(&box, layers);
  return box.State != VyrQelStHoleBoxInvalid || layers != 0.0;
}

// Sums the heights of the layers in use: a count of 2 with heights 3, 2 and 4 gives 5. The size is
// set to 0 before any exit, which IsEligible relies on because it does not look at the result. A
// hole that is not in the table has size 0 and is no failure.
HRESULT VyrQelStBoxAroundHoleManager::GetHoleLayerSize(const VyrQelStHoleBox* box, double& size) const
{
  size = 0.0;
  if (!box)
    return E_INVALIDARG;
  if (!_LayerTable)
    return VYR_FAIL("the box manager has no layer table");
  const int index = box->Hole ? _LayerTable->FindHoleInd(box->Hole->GetTag()) : -1;
  if (index < 0)
    return S_OK;
  for (int k = 0; k < std::min(_LayerTable->LayerCounts[index], VyrQelStHoleLayerTable::kMaxLayers); ++k)
    size += _LayerTable->LayerHeights[index][k];
  return S_OK;
}

// The directions are the first two consecutive sides of the box, scaled to unit length. Small
// components are cleared first, so a side of (10, 0.03, 0) gives exactly (1, 0, 0).
HRESULT VyrQelStBoxAroundHoleManager::GetHoleDirections(VyrQelStHoleBox* box, double d1[3], double d2[3]) const
{
  if (!box)
    return E_INVALIDARG;
  if (!box->Points || box->NbPoints < 3)
    return VYR_FAIL("the hole box has fewer than three points");
  for (int k = 0; k < 3; ++k)
  {
    d1[k] = box->Points[1][k] - box->Points[0][k];
    d2[k] = box->Points[2][k] - box->Points[1][k];
    if (std::fabs(d1[k]) < kZeroComponent)
      d1[k] = 0.0;
    if (std::fabs(d2[k]) < kZeroComponent)
      d2[k] = 0.0;
  }
  // A side whose three components were cleared has no length. It stays a zero vector rather than
  // being divided by 0.
  for (double* d : {d1, d2})
    if (const double n = VyrMathVector(d).Norm(); n > 0.0)
      for (int k = 0; k < 3; ++k)
        d[k] /= n;
  return S_OK;
}

// Gives the distance between two sides and a point on each, c1 and c2. Sides that are not parallel
// are solved as two lines whose parameters are then held to the sides. Parallel sides give 0 when
// they overlap on one line, and otherwise DBL_MAX, in which case c1 and c2 are not set.
double VyrQelStBoxAroundHoleManager::DistanceSegmentToSegment(const double a1[3], const double b1[3],
                                                              const double a2[3], const double b2[3], double c1[3],
                                                              double c2[3], int& flag) const
{
  flag = 0;
  const double u[3] = {b1[0] - a1[0], b1[1] - a1[1], b1[2] - a1[2]};
  const double v[3] = {b2[0] - a2[0], b2[1] - a2[1], b2[2] - a2[2]};
  const double w[3] = {a2[0] - a1[0], a2[1] - a1[1], a2[2] - a1[2]};
  const double theta = ComputeAngle(u, v);
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint(" L'angle est de : %f \n", theta);
  double uv[3];
  (VyrMathVector(u) ^ VyrMathVector(v)).GetCoord(uv);
  const double cross = VyrMathVector(uv).SquareNorm();
  // The squared cross product divides below, so nearly parallel sides and sides without length
  // must not come this way.
  if (!(NearFlat(theta, kParallel) || cross <= kCrossEpsilon))
  {
    double wv[3];
    double wu[3];
    (VyrMathVector(w) ^ VyrMathVector(v)).GetCoord(wv);
    (VyrMathVector(w) ^ VyrMathVector(u)).GetCoord(wu);
    // The parameters s and t run from 0 to 1 along their sides. For a side from (0,0) to (4,0) and
    // one from (2,-1) to (2,3), cross is 256, s is 0.5 and t is 0.25; both points are (2,0) and
    // the distance is 0.
    const double s = VyrMathVector(wv).Dot(uv) / cross;
    const double t = VyrMathVector(wu).Dot(uv) / cross;
    for (int k = 0; k < 3; ++k)
    {
      // A parameter outside its side falls back to the nearer end: s of 1.4 gives b1 and s of -0.3
      // gives a1.
      c1[k] = s > kSLow && s < kSHigh ? a1[k] + s * u[k] : (s >= 0.0 ? b1[k] : a1[k]);
      c2[k] = t > kSLow && t < kSHigh ? a2[k] + t * v[k] : (t >= 0.0 ? b2[k] : a2[k]);
    }
    return VyrMathPoint(c1).DistanceTo(c2);
  }

  // Parallel sides meet only when they lie on one line and overlap.
  const double across[3] = {a2[0] - b1[0], a2[1] - b1[1], a2[2] - b1[2]};
  const double theta2 = ComputeAngle(u, across);
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint(" L'angle est de : %f \n", theta2);
  // Parallel sides with a gap between them are reported as far apart. The gap between two aligned
  // boxes is still found, through the sides of one that run at right angles to the facing side of
  // the other.
  if (!NearFlat(theta2, kCollinear))
    return DBL_MAX;
  // Two sides on one line overlap when no two of their ends lie further apart than both lengths
  // together. Sides from 0 to 4 and 3 to 5 span 5 against a reach of 6; from 0 to 4 and 5 to 7 the
  // span is 7, and they are apart.
  const double reach = VyrMathVector(u).Norm() + VyrMathVector(v).Norm();
  if (VyrMathPoint(a1).DistanceTo(a2) > reach || VyrMathPoint(b1).DistanceTo(a2) > reach ||
      VyrMathPoint(b1).DistanceTo(b2) > reach || VyrMathPoint(a1).DistanceTo(b2) > reach)
    return DBL_MAX;
  const double fromStart[3] = {a2[0] - a1[0], a2[1] - a1[1], a2[2] - a1[2]};
  const double toEnd[3] = {b1[0] - a2[0], b1[1] - a2[1], b1[2] - a2[2]};
  // Past this test both vectors have a component that is not zero, so the two searches below stop
  // before 3 and the divisions by those components are defined.
  if (VyrMathVector(fromStart).Norm() == 0.0 || VyrMathVector(toEnd).Norm() == 0.0)
    return DBL_MAX;
  int k1 = 0;
  while (k1 < 3 && fromStart[k1] == 0.0)
    ++k1;
  int k2 = 0;
  while (k2 < 3 && toEnd[k2] == 0.0)
    ++k2;
  // Each ratio compares a side with the distance from a2 to one end of the first side. For sides
  // from 0 to 4 and 3 to 6, a is 4/3 and b is 3, so the points are b1 at 4 and a2 at 3, the ends
  // of the shared stretch.
  const double a = std::fabs(u[k1] / fromStart[k1]);
  const double b = std::fabs(v[k2] / toEnd[k2]);
  if (a > 1.0 && b > 1.0)
  {
    Copy(b1, c1);
    Copy(a2, c2);
  }
  else if (a > 1.0)
  {
    Copy(a1, c1);
    Copy(a2, c2);
  }
  else if (b > 1.0)
  {
    Copy(b1, c1);
    Copy(b2, c2);
  }
  else
  {
    Copy(a1, c1);
    Copy(b2, c2);
  }
  // A distance of 0 with two separate points stands for a shared stretch, not a crossing.
  // BoxBoxIntersection tells the two apart by the coordinates of the points.
  return 0.0;
}

// Compares each side of one box with each side of the other and counts at most four different
// contact points. With keep set and a contact found, the caller receives two arrays to delete[]:
// three coordinates per contact, and the two side indices, counted from 0. Otherwise both pointers
// are null.
HRESULT VyrQelStBoxAroundHoleManager::BoxBoxIntersection(VyrQelStHoleBox* a, VyrQelStHoleBox* b, int keep, int& count,
                                                         double*& points, int*& sides)
{
  count = 0;
  points = nullptr;
  sides = nullptr;
  if (!a || !b)
    return E_INVALIDARG;
  std::vector<double> recorded;
  std::vector<int> pairs;
  // The comparison is exact. It drops a corner that is met again from the neighbouring side with
  // the same coordinates.
  const auto known = [&recorded](const double p[3]) {
    for (std::size_t i = 0; i + 2 < recorded.size(); i += 3)
      if (recorded[i] == p[0] && recorded[i + 1] == p[1] && recorded[i + 2] == p[2])
        return true;
    return false;
  };
  const auto record = [&](const double p[3], int i, int j) {
    recorded.insert(recorded.end(), p, p + 3);
    pairs.push_back(i);
    pairs.push_back(j);
  };
  for (int i = 0; i < a->NbPoints && static_cast<int>(recorded.size()) / 3 < kMaxContacts; ++i)
    for (int j = 0; j < b->NbPoints && static_cast<int>(recorded.size()) / 3 < kMaxContacts; ++j)
    {
      double c1[3];
      double c2[3];
      int flag = 0;
      const double d = DistanceSegmentToSegment(a->Points[i], a->Points[(i + 1) % a->NbPoints], b->Points[j],
                                                b->Points[(j + 1) % b->NbPoints], c1, c2, flag);
      if (d >= kContact)
        continue;
      // A crossing closer than 0.5 cannot differ by 0.5 in a coordinate, so this picks out the
      // overlaps of collinear sides, which come back with distance 0 and two points apart. Both
      // ends count there, while a crossing counts once, by its point on the first box.
      const bool distinct = std::fabs(c1[0] - c2[0]) >= kDistinct || std::fabs(c1[1] - c2[1]) >= kDistinct ||
                            std::fabs(c1[2] - c2[2]) >= kDistinct;
      if (distinct)
      {
        if (!known(c1) && static_cast<int>(recorded.size()) / 3 < kMaxContacts)
          record(c1, i, j);
        // The limit is tested again because c1 may just have taken the fourth place.
        if (!known(c2) && static_cast<int>(recorded.size()) / 3 < kMaxContacts)
          record(c2, i, j);
      }
      else if (!known(c1))
        record(c1, i, j);
      if (_Mode == 2 && FAILED(ShowPoint(a->Hole, c1, 246)))
        return VYR_FAIL("a contact point cannot be shown");
    }
  count = static_cast<int>(recorded.size()) / 3;
  if (keep && count > 0)
  {
    points = new double[recorded.size()];
    std::copy(recorded.begin(), recorded.end(), points);
    sides = new int[pairs.size()];
    std::copy(pairs.begin(), pairs.end(), sides);
  }
  return S_OK;
}

// Works in two passes. The first records who touches whom and lets boxes without washer give way;
// the second marks the boxes that still have a valid opponent. The states set by the first pass
// must be complete before the second reads them.
HRESULT VyrQelStBoxAroundHoleManager::ComputeIntersection()
{
  if (!_Boxes)
    return E_INVALIDARG;
  // The whole array is checked before anything is recorded, so this failure leaves the boxes as
  // they were.
  for (int i = 0; i < _NbBoxes; ++i)
    if (!_Boxes[i] || !_Boxes[i]->Face)
      return VYR_FAIL("a hole box is missing or has no face");
  for (int i = 0; i < _NbBoxes; ++i)
    for (int j = i + 1; j < _NbBoxes; ++j)
    {
      VyrQelStHoleBox* a = _Boxes[i];
      VyrQelStHoleBox* b = _Boxes[j];
      // Eligibility is asked again for each pair, because a box without washer that gave way to an
      // earlier neighbour must not touch the following ones.
      if (a->Face != b->Face || !IsEligible(*a) || !IsEligible(*b))
        continue;
      int n = 0;
      double* points = nullptr;
      int* sides = nullptr;
      if (FAILED(BoxBoxIntersection(a, b, 0, n, points, sides)))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeIntersectionBetweenBoxes::BoxBoxIntersection \n");
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeIntersection::ComputeIntersectionBetweenBoxes \n");
        continue;
      }
      if (n <= 0)
        continue;
      // The entries are positions in _Boxes, counted from 0, while the lists themselves are read
      // from index 1. Both boxes record the contact, so either can be treated on its own later.
      a->IntersectedBoxes.Append(j);
      a->IntersectionCounts.Append(n);
      b->IntersectedBoxes.Append(i);
      b->IntersectionCounts.Append(n);
      if (a->State == VyrQelStHoleBoxNotAdjusted)
      {
        double layersA = 0.0;
        double layersB = 0.0;
        GetHoleLayerSize(a, layersA);
        GetHoleLayerSize(b, layersB);
        // A box without washer gives way to one with.
        if (layersA == 0.0 && b->State == VyrQelStHoleBoxNotAdjusted && layersB != 0.0)
          a->State = VyrQelStHoleBoxInvalid;
        else if (layersA != 0.0 && b->State == VyrQelStHoleBoxNotAdjusted && layersB == 0.0)
          b->State = VyrQelStHoleBoxInvalid;
      }
    }

  for (int i = 0; i < _NbBoxes; ++i)
  {
    VyrQelStHoleBox* box = _Boxes[i];
    if (!IsEligible(*box))
      continue;
    for (int c = 1; c <= box->IntersectedBoxes.Size(); ++c)
    {
      VyrQelStHoleBox* other = _Boxes[box->IntersectedBoxes[c]];
      // A neighbour that gave way no longer counts. A washer box that touched nothing else thus
      // stays not adjusted and keeps its full size.
      if (box->IntersectionCounts[c] == 0 || other->State == VyrQelStHoleBoxInvalid)
        continue;
      double layers = 0.0;
      GetHoleLayerSize(box, layers);
      if (box->State == VyrQelStHoleBoxInvalid && layers != 0.0)
      {
        // A washer box without direction takes the orientation of the box it touches.
        double d1[3];
        double d2[3];
        if (FAILED(GetHoleDirections(other, d1, d2)) || FAILED(ReshapeBox(box->GlobalSize, box, d1, d2)))
        {
          VyrQelTraceServices::_Print->TraPrint(
              "    Failed VyrQelStBoxAroundHoleManager::ComputeIntersection::GetHoleDirections \n");
          // The box stays invalid, and its next neighbour may still lend it a direction.
          continue;
        }
        // The other box may have been passed already, or have become not invalid for its own
        // reasons; the turned box now conflicts with it, so both go to the shrinking step.
        other->State = VyrQelStHoleBoxIntersected;
      }
      box->State = VyrQelStHoleBoxIntersected;
    }
  }

  if (_Mode == 2)
    for (int i = 0; i < _NbBoxes; ++i)
    {
      if (!IsEligible(*_Boxes[i]))
        continue;
      VyrQelTraceServices::_Print->TraPrint("\n List of boxes intersected with box %d (hole %d) : ", i,
                                            Tag(_Boxes[i]));
      for (int c = 1; c <= _Boxes[i]->IntersectedBoxes.Size(); ++c)
        VyrQelTraceServices::_Print->TraPrint("%d  ", _Boxes[i]->IntersectedBoxes[c]);
      VyrQelTraceServices::_Print->TraPrint(" \n \n");
    }
  return S_OK;
}

// Shrinks the intersected boxes, then counts their contacts again. A box without contacts returns
// to not adjusted; the others stay intersected, and ComputeBoxAdjustement passes them over.
HRESULT VyrQelStBoxAroundHoleManager::ProcessIntersection()
{
  if (!_Boxes)
    return E_INVALIDARG;
  for (int i = 0; i < _NbBoxes; ++i)
    if (!_Boxes[i])
      return VYR_FAIL("a hole box is missing");
  for (int i = 0; i < _NbBoxes; ++i)
  {
    VyrQelStHoleBox* box = _Boxes[i];
    if (box->State != VyrQelStHoleBoxIntersected)
      continue;
    if (!_Studio)
      return VYR_FAIL("the box manager has no studio");
    // One mesh size is taken off on either side. With a size of 20 and a mesh of 3 the box becomes
    // 14. If its washer size is 16, then 14 would be too small and the box gets 0.95 times 16,
    // which is 15.2.
    const double shrunk = box->GlobalSize - 2.0 * _Studio->GetMeshSize();
    ReshapeBox(shrunk > box->WasherSize ? shrunk : kShrinkFactor * box->WasherSize, box);
  }
  // This needs its own loop: measuring before the last box has shrunk would count contacts that
  // are about to vanish.
  for (int i = 0; i < _NbBoxes; ++i)
  {
    VyrQelStHoleBox* box = _Boxes[i];
    if (box->State != VyrQelStHoleBoxIntersected)
      continue;
    int total = 0;
    // Only the neighbours recorded by ComputeIntersection are tested again, whatever state they
    // are in now.
    for (int c = 1; c <= box->IntersectedBoxes.Size(); ++c)
    {
      if (box->IntersectionCounts[c] == 0)
        continue;
      VyrQelStHoleBox* other = _Boxes[box->IntersectedBoxes[c]];
      if (!other)
        return VYR_FAIL("an intersected hole box is missing");
      int n = 0;
      double* points = nullptr;
      int* sides = nullptr;
      if (const HRESULT met = BoxBoxIntersection(box, other, 0, n, points, sides); FAILED(met))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ProcessIntersection::BoxBoxIntersection \n");
        return met;
      }
      if (_Mode == 2)
        VyrQelTraceServices::_Print->TraPrint(" box 1 ( %d ) has %d intersections with box 2 ( %d ) \n", Tag(box),
                                              n, Tag(other));
      total += n;
    }
    if (total == 0)
      box->State = VyrQelStHoleBoxNotAdjusted;
  }
  return S_OK;
}

// Without directions the box keeps its orientation and its sides are moved one by one. With both
// directions its corners are built anew around the present center, in the plane given by its
// normal.
HRESULT VyrQelStBoxAroundHoleManager::ReshapeBox(double size, VyrQelStHoleBox* box, const double* d1, const double* d2)
{
  if (!box)
    return E_INVALIDARG;
  if (!box->Points || box->NbPoints <= 0)
    return VYR_FAIL("the hole box has no points");
  if (!d1 || !d2)
  {
    // GlobalSize must hold the old size until the last side has moved, because ReshapeSegment
    // takes the shift from the difference. That is why it is written at the end of the method.
    for (int k = 0; k < box->NbPoints; ++k)
      VYR_TRY(ReshapeSegment(size, k, box));
  }
  else
  {
    double center[3];
    VYR_TRY(GetHoleCenter(box, center));
    int count = 0;
    double(*points)[3] = nullptr;
    // The new corners replace the old ones only after they were built in full, so a failure leaves
    // the box with its former shape and size.
    if (const HRESULT built = ComputeBoxPoints(size, center, d1, d2, box->Normal, count, points); FAILED(built))
    {
      delete[] points;
      VyrQelTraceServices::_Print->TraPrint("    Failed VyrQelStBoxAroundHoleManager::ReshapeBox::ComputeBoxPoints : %d \n",
                                            Tag(box));
      return built;
    }
    delete[] box->Points;
    box->Points = points;
    box->NbPoints = count;
  }
  box->GlobalSize = size;
  return S_OK;
}

// Moves one side, that is its two corners, along the line from the box center to the middle of the
// side. The shift is half the change in size, since the opposite side moves by the other half. It
// does not update GlobalSize; ReshapeBox does that after the last side.
HRESULT VyrQelStBoxAroundHoleManager::ReshapeSegment(double size, int side, VyrQelStHoleBox* box)
{
  if (!box)
    return E_INVALIDARG;
  // The center is taken afresh for each side, as the sides moved before have shifted the mean of
  // the corners. In a rectangle this does not bend the shift, which stays at right angles to the
  // side.
  double center[3];
  if (FAILED(GetHoleCenter(box, center)))
  {
    VyrQelTraceServices::_Print->TraPrint("    Failed VyrQelStBoxAroundHoleManager::ReshapeSegment::GetHoleCenter : %d \n",
                                          Tag(box));
    return VYR_FAIL("the hole box has no center");
  }
  double* p = box->Points[side];
  double* q = box->Points[(side + 1) % box->NbPoints];
  double n[3] = {(p[0] + q[0]) / 2.0 - center[0], (p[1] + q[1]) / 2.0 - center[1], (p[2] + q[2]) / 2.0 - center[2]};
  const double length = VyrMathVector(n).Norm();
  // A side whose middle is the center gives no direction to move in. It is left alone, and the
  // division below is avoided.
  if (length <= 0.0)
    return S_OK;
  // The factor applies to n, which is not of unit length. From size 20 to 14 the shift is 3; with
  // n of length 10 the factor is -0.3, and the side moves 3 towards the center. A larger new size
  // turns the sign and moves it outwards.
  const double move = -(box->GlobalSize - size) / 2.0 / length;
  for (int k = 0; k < 3; ++k)
  {
    p[k] += n[k] * move;
    q[k] += n[k] * move;
  }
  return S_OK;
}

// Takes the smallest distance over all pairs of sides. It starts from DBL_MAX, which is also the
// answer when no pair gives a distance, as for a box without corners.
HRESULT VyrQelStBoxAroundHoleManager::DistanceBoxToBox(VyrQelStHoleBox* a, VyrQelStHoleBox* b, double& distance) const
{
  if (!a || !b)
    return E_INVALIDARG;
  distance = DBL_MAX;
  for (int i = 0; i < a->NbPoints; ++i)
    for (int j = 0; j < b->NbPoints; ++j)
    {
      double c1[3];
      double c2[3];
      int flag = 0;
      distance = std::min(distance, DistanceSegmentToSegment(a->Points[i], a->Points[(i + 1) % a->NbPoints],
                                                             b->Points[j], b->Points[(j + 1) % b->NbPoints], c1,
                                                             c2, flag));
    }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeProximityBoxBox(VyrQelStHoleBox* a, VyrQelStHoleBox* b)
{
  if (!a || !b)
    return E_INVALIDARG;
  double d = 0.0;
  if (const HRESULT measured = DistanceBoxToBox(a, b, d); FAILED(measured))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::ComputeProximityBoxBox::DistanceBoxToBox holebox : %d & holebox : %d \n",
        Tag(a), Tag(b));
    return measured;
  }
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  // Boxes that touch, or lie too far apart, are left alone. With a mesh size of 3 the gap must lie
  // between 0.05 and 1.55. For a gap of 1 and sizes 10 and 12 the new sizes are 11 and 13: each
  // side moves out by 0.5, so two facing sides meet halfway.
  if (d <= kNearLow || d >= kNearFactor * _Studio->GetMeshSize() + kNearLow)
    return S_OK;
  if (_Mode == 2)
    VyrQelTraceServices::_Print->TraPrint(" box 1 ( %d ) is %f close with box 2 ( %d ) \n", Tag(a), d, Tag(b));
  // The two boxes grow until they meet.
  for (VyrQelStHoleBox* box : {a, b})
    if (const HRESULT grown = ReshapeBox(d + box->GlobalSize, box); FAILED(grown))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "    Failed VyrQelStBoxAroundHoleManager::MergeBox::ReshapeBox holebox : %d \n", Tag(box));
      VyrQelTraceServices::_Print->TraPrint(
          "    Failed VyrQelStBoxAroundHoleManager::ComputeProximityBoxBox::MergeBox holebox : %d & holebox : %d \n",
          Tag(a), Tag(b));
      // If the second box fails, the first one has already grown and stays so.
      return grown;
    }
  return S_OK;
}

// The pairs are handled in turn, and a box grown for one pair is measured with its new size in the
// next. A pair that fails is traced and does not stop the others.
HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxProximities()
{
  if (!_Boxes)
    return E_INVALIDARG;
  for (int i = 0; i < _NbBoxes; ++i)
    if (!_Boxes[i] || !_Boxes[i]->Face)
      return VYR_FAIL("a hole box is missing or has no face");
  for (int i = 0; i < _NbBoxes; ++i)
    for (int j = i + 1; j < _NbBoxes; ++j)
    {
      if (_Boxes[i]->Face != _Boxes[j]->Face || !IsEligible(*_Boxes[i]) || !IsEligible(*_Boxes[j]))
        continue;
      if (FAILED(ComputeProximityBoxBox(_Boxes[i], _Boxes[j])))
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxProximities::ComputeProximityBoxBox \n");
    }
  return S_OK;
}

// Adjustment --------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::FindBestConstraint(const double point[3],
                                                         const VyrQelStListOfPartitions& constraints,
                                                         VyrIQelStPartition*& best)
{
  // Cleared first, since best can also stay null on success, when no constraint reports a distance
  // below DBL_MAX. The callers test for that.
  best = nullptr;
  if (constraints.GetNumberOf() == 0)
    return E_INVALIDARG;
  double nearest = DBL_MAX;
  for (VyrIQelStPartition* constraint : constraints)
  {
    VyrQelPointOnSupport* work = constraint ? constraint->GetWorkPoint() : nullptr;
    if (!work)
      return VYR_FAIL("a constraint is missing or has no work point");
    // The search moves the work point of each constraint onto the projection of the given point,
    // so a position held there before is lost. On equal distances the first constraint in the list
    // wins.
    work->SetCoordinates(point);
    double distance = DBL_MAX;
    work->LocateOnSupport(&distance, 1);
    if (distance < nearest)
    {
      nearest = distance;
      best = constraint;
    }
  }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeSegmentType(const VyrQelStListOfPartitions& constraints,
                                                         VyrIQelStPartition* face, const double p[3],
                                                         const double q[3], int& type)
{
  // Without constraints the type is not written, so the caller has to set it beforehand, as
  // ComputeBoxAdjustement does with 0.
  if (constraints.GetNumberOf() == 0 || !face)
    return S_OK;
  type = 0;
  const double middle[3] = {(p[0] + q[0]) / 2.0, (p[1] + q[1]) / 2.0, (p[2] + q[2]) / 2.0};
  VyrIQelStPartition* best = nullptr;
  if (const HRESULT found = FindBestConstraint(middle, constraints, best); FAILED(found))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::ComputeSegmentType::FindBestConstraint : %d \n",
        static_cast<int>(found));
    return found;
  }
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  if (!best)
    return E_INVALIDARG;
  // The type is narrowed step by step: 2 when the middle of the side is away from the nearest
  // constraint, 1 when it lies on it, 0 when it also lies near an end of that constraint. An early
  // return keeps the value reached so far.
  type = 2;
  _Studio->ActivateSupport(face);
  VyrQelPointOnSupport* onFace = face->GetWorkPoint();
  VyrQelPointOnSupport* onConstraint = best->GetWorkPoint();
  if (!onFace || !onConstraint)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::ComputeSegmentType::ProjectBoxPointOnConstraint : %d \n",
        static_cast<int>(E_FAIL));
    return VYR_FAIL("the face or the constraint has no work point");
  }
  // The middle goes onto the face first and from there onto the constraint. The distance is
  // therefore measured from the face, not from the plane of the box, which a curved face can
  // leave.
  onFace->SetCoordinates(middle);
  onFace->LocateOnSupport(nullptr, 1);
  onConstraint->SetCoordinates(onFace->GetCoordinates());
  double distance = DBL_MAX;
  onConstraint->LocateOnSupport(&distance, 1);
  // With a minimum size of 2, a middle more than 1 away from the constraint keeps type 2.
  if (distance > kSideReach * _Studio->GetMinMeshSize(1))
    return S_OK;
  type = 1;
  if (_Mode == 1)
    ShowPoint(best, onConstraint->GetCoordinates(), 246);
  if (best->GetNumberOfFathers() == 0)
    return S_OK;
  VyrQelPointOnSupport* ends[2] = {nullptr, nullptr};
  if (FAILED(VyrQelExtIStPartition1D::BuildExtremities(best, ends)))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::ProjectBoxPointOnConstraint::VyrQelExtIStPartition1D::BuildExtremities  \n");
    return S_OK;
  }
  // The two extremities belong to the caller of BuildExtremities; the owners free them, and a null
  // end is harmless to them.
  const std::unique_ptr<VyrQelPointOnSupport> first(ends[0]);
  const std::unique_ptr<VyrQelPointOnSupport> second(ends[1]);
  double nearest = DBL_MAX;
  for (VyrQelPointOnSupport* end : {ends[0], ends[1]})
    if (end)
      nearest =
          std::min(nearest, VyrMathPoint(end->GetCoordinates()).DistanceTo(onConstraint->GetCoordinates()));
  // With a mesh size of 10, an end closer than 8.5 turns the side into type 0.
  if (nearest < kVertexSnap * _Studio->GetMeshSize())
    type = 0;
  return S_OK;
}

// Sets the state of the box from its shape: each corner must turn by 80 to 100 degrees, and the
// perimeter must exceed that of the washer square. The verdict is in the state; S_OK also comes
// back for a box found invalid.
HRESULT VyrQelStBoxAroundHoleManager::CheckValidityBox(VyrQelStHoleBox* box)
{
  if (!box)
    return E_INVALIDARG;
  double perimeter = 0.0;
  const int n = box->NbPoints;
  for (int k = 0; k < n; ++k)
  {
    // Adding n before the modulo keeps the index from going negative at corner 0, whose
    // predecessor is the last corner.
    const double* before = box->Points[(k + n - 1) % n];
    const double* at = box->Points[k];
    const double* after = box->Points[(k + 1) % n];
    const double a[3] = {at[0] - before[0], at[1] - before[1], at[2] - before[2]};
    const double b[3] = {after[0] - at[0], after[1] - at[1], after[2] - at[2]};
    perimeter += VyrMathVector(a).Norm();
    const double angle = ComputeAngle(a, b);
    if (_Mode == 2)
      VyrQelTraceServices::_Print->TraPrint(" L'angle est de : %f entre les point %d, %d et %d \n", angle,
                                            (k + n - 1) % n, k, (k + 1) % n);
    if (std::fabs(angle) > kMaxCorner || std::fabs(angle) < kMinCorner)
    {
      box->State = VyrQelStHoleBoxInvalid;
      return S_OK;
    }
  }
  // The washer square has four sides of WasherSize. With a washer size of 10, the perimeter must
  // be at least 40.05.
  box->State = perimeter - 4.0 * box->WasherSize >= kPerimeterMargin ? VyrQelStHoleBoxValid : VyrQelStHoleBoxInvalid;
  return S_OK;
}

// Handles only the boxes that the earlier stages left as not adjusted. Its corners are placed
// first, then its sides are typed from the placed corners, and last the shape is checked, because
// the snapping can have bent it.
HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement()
{
  if (!_Boxes)
    return E_INVALIDARG;
  for (int i = 0; i < _NbBoxes; ++i)
  {
    VyrQelStHoleBox* box = _Boxes[i];
    if (!box)
      return VYR_FAIL("a hole box is missing");
    if (box->State != VyrQelStHoleBoxNotAdjusted)
      continue;
    const int tag = Tag(box);
    VyrQelStListOfPartitions constraints(10);
    if (FAILED(ComputeConstraintProximity(box->GlobalSize, box->Hole, constraints)))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement::ComputeConstraintProximity holebox : %d & i = %d \n",
          tag, i);
      box->State = VyrQelStHoleBoxInvalid;
      continue;
    }

    // Each corner goes onto the nearest constraint, and onto its vertex when one is close.
    VyrIQelStPartition* face = box->Face;
    for (int k = 0; k < box->NbPoints; ++k)
    {
      double* corner = box->Points[k];
      VyrIQelStPartition* best = nullptr;
      if (constraints.GetNumberOf() == 0 || FAILED(FindBestConstraint(corner, constraints, best)) || !best)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement::FindBestConstraint : holebox : %d & i = %d \n",
            tag, i);
        box->State = VyrQelStHoleBoxInvalid;
        AddEmptySlot(box);
        continue;
      }
      VyrQelPointOnSupport* onFace = face ? face->GetWorkPoint() : nullptr;
      VyrQelPointOnSupport* onConstraint = best->GetWorkPoint();
      if (!face || !_Studio || !onFace || !onConstraint)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement::ProjectBoxPointOnConstraint : holebox : %d & i = %d \n",
            tag, i);
        box->State = VyrQelStHoleBoxInvalid;
        AddEmptySlot(box);
        continue;
      }
      // The face is made the active support before its work point is located, and the constraint
      // is then measured from the point found on the face.
      _Studio->ActivateSupport(face);
      onFace->SetCoordinates(corner);
      onFace->LocateOnSupport(nullptr, 1);
      onConstraint->SetCoordinates(onFace->GetCoordinates());
      double distance = DBL_MAX;
      onConstraint->LocateOnSupport(&distance, 1);
      // A corner too far from the constraint belongs to the face and keeps its coordinates; the
      // projection serves for measuring only.
      VyrIQelStPartition* on = face;
      // With a global size of 20, a corner up to 10 away is pulled onto the constraint.
      if (distance <= kCornerReach * box->GlobalSize)
      {
        Copy(onConstraint->GetCoordinates(), corner);
        on = best;
        if (_Mode == 1)
          ShowPoint(best, corner, 246);
        unsigned int nbEnds = 0;
        VyrIQelStPartition** endPartitions = best->GetFathers(nbEnds);
        if (nbEnds > 0 && endPartitions)
        {
          VyrQelPointOnSupport* ends[2] = {nullptr, nullptr};
          if (FAILED(VyrQelExtIStPartition1D::BuildExtremities(best, ends)))
            VyrQelTraceServices::_Print->TraPrint(
                "    Failed VyrQelStBoxAroundHoleManager::ProjectBoxPointOnConstraint::VyrQelExtIStPartition1D::BuildExtremities  \n");
          else
          {
            const std::unique_ptr<VyrQelPointOnSupport> first(ends[0]);
            const std::unique_ptr<VyrQelPointOnSupport> second(ends[1]);
            // Both ends are measured from the point on the constraint, not from an end already taken.
            double located[3];
            Copy(corner, located);
            // The limit serves as the first distance to beat, so an end must be within it and
            // nearer than the end taken before. With a mesh size of 4 the limit is 3.4; ends at 3
            // and 2 are taken in turn, and the second one stays.
            double nearest = kVertexSnap * _Studio->GetMeshSize();
            for (int e = 0; e < 2; ++e)
              if (ends[e] && VyrMathPoint(ends[e]->GetCoordinates()).DistanceTo(located) < nearest &&
                  static_cast<unsigned int>(e) < nbEnds)
              {
                nearest = VyrMathPoint(ends[e]->GetCoordinates()).DistanceTo(located);
                // The end points and the father partitions are matched by index. The test against
                // nbEnds keeps the second end from reading past a list with a single father.
                on = endPartitions[e];
                Copy(ends[e]->GetCoordinates(), corner);
              }
          }
        }
      }
      // Each corner adds one entry, so the position in the list is the corner index.
      box->PointPartitions.Add(on);
    }

    // Side k runs from corner k to the next one, and the last side closes the box at corner 0.
    // This waits for the corner loop, since the corners may have moved.
    for (int k = 0; k < box->NbPoints; ++k)
    {
      int type = 0;
      if (FAILED(ComputeSegmentType(constraints, face, box->Points[k], box->Points[(k + 1) % box->NbPoints], type)))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement::ComputeSegmentType : %d \n", tag);
        continue;
      }
      box->SideTypes.Append(type);
    }
    if (_Mode == 1)
    {
      VyrQelTraceServices::_Print->TraPrint(" \n Type Segment Box : %d \n", tag);
      for (int k = 1; k <= box->SideTypes.Size(); ++k)
        VyrQelTraceServices::_Print->TraPrint("  Type Segment %d : %d D\n", k, box->SideTypes[k]);
    }
    if (const HRESULT checked = CheckValidityBox(box); FAILED(checked))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "    Failed VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement::CheckValidityBox : %d \n", tag);
      return checked;
    }
  }
  return S_OK;
}

// Report ----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::Dump(int& invalid, int& notAdjusted, int& intersected, int& valid, int& washers,
                                           int& washerValid)
{
  // The counters start at zero on each call, so the numbers describe the present boxes and do not
  // add up over several calls.
  invalid = notAdjusted = intersected = valid = washers = washerValid = 0;
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("**\t Hole's Tag \t**\t Diameter \t**\t Layer's Number \t**\t Box creation \t**\t Global Box Size \t**\n");
  print->TraPrint("**\t************\t**\t**********\t**\t****************\t**\t**************\t**\t*****************\t**\n");
  for (int i = 0; i < _NbBoxes; ++i)
  {
    VyrQelStHoleBox* box = _Boxes ? _Boxes[i] : nullptr;
    // The report needs the layer table even for boxes without washer, so Initialize must have
    // built one. The lines printed before this exit remain.
    if (!box || !box->Hole || !_LayerTable)
      return E_FAIL;
    int count = 0;
    double* xyz = nullptr;
    if (const HRESULT read = ComputePointsOfTessCurv(box->Hole, count, xyz); FAILED(read))
    {
      print->TraPrint("  Failed VyrQelStBoxAroundHoleManager::GetholeDiameter::ComputePointsOfTessCurv : %d \n", Tag(box));
      return read;
    }
    const std::unique_ptr<double[]> owned(xyz);
    double center[3];
    if (const HRESULT centred = VyrQelMath::Barycenter(count, xyz, center); FAILED(centred))
    {
      print->TraPrint("    Failed VyrQelStBoxAroundHoleManager::ComputeCenterAndDiameter::Barycenter \n");
      print->TraPrint("  Failed VyrQelStBoxAroundHoleManager::GetholeDiameter::ComputeCenterAndDiameter : %d \n",
                      Tag(box));
      return centred;
    }
    // The diameter is measured anew from the contour because the box does not keep it.
    const double diameter = VyrQelMath::Diameter(count, xyz);
    // A hole that is not in the table is reported with 0 layers and not as an error.
    const int index = _LayerTable->FindHoleInd(box->Hole->GetTag());
    const int layers = index >= 0 ? _LayerTable->LayerCounts[index] : 0;
    if (layers > 0)
      ++washers;
    print->TraPrint("**\t %d \t\t**\t %f \t**\t %d \t\t\t**\t %d \t\t\t**\t %f \t\t**\n", Tag(box), diameter, layers,
                    box->State, box->GlobalSize);
    switch (box->State)
    {
    case VyrQelStHoleBoxInvalid:
      ++invalid;
      break;
    case VyrQelStHoleBoxNotAdjusted:
      ++notAdjusted;
      break;
    case VyrQelStHoleBoxValid:
      ++valid;
      // Washer boxes that are valid are counted in both figures, so washerValid is a part of valid
      // and the four state counts add up to the number of boxes.
      if (layers > 0)
        ++washerValid;
      break;
    default:
      ++intersected;
      break;
    }
  }
  const int n = _NbBoxes;
  // The share is taken of all boxes, also for the washers: 3 of 8 gives 37.5. A run without boxes
  // prints 0 instead of dividing by it.
  const auto percent = [n](int count) { return n > 0 ? count * 100.0 / n : 0.0; };
  print->TraPrint("\n  Detected Holes : \t\t %d \n", n);
  print->TraPrint("  Detected Washers : \t\t %d \n", washers);
  print->TraPrint("   Invalid boxes      : \t %d \t ( %f %%) \n", invalid, percent(invalid));
  print->TraPrint("   Not Adjusted boxes : \t %d \t ( %f %%) \n", notAdjusted, percent(notAdjusted));
  print->TraPrint("   Intersected boxes  : \t %d \t ( %f %%) \n", intersected, percent(intersected));
  print->TraPrint("   Valid boxes        : \t %d \t ( %f %%) \n", valid, percent(valid));
  print->TraPrint("   Washer Valid boxes : \t %d \t ( %f %%) \n \n", washerValid, percent(washerValid));
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::Visualize()
{
  VyrQelStVisu* visu = _Studio ? _Studio->GetVisu() : nullptr;
  if (!visu)
    return S_OK;
  // The state of the box is the index into this array, so the order of the colours has to follow
  // the values of the states.
  static const int colours[] = {247, 248, 242, 245};  // invalid, not adjusted, intersected, valid
  // The display stops at the first missing box. A state outside the known range is passed over,
  // which keeps the lookup inside the array.
  for (int i = 0; i < _NbBoxes && _Boxes && _Boxes[i]; ++i)
    if (_Boxes[i]->State >= VyrQelStHoleBoxInvalid && _Boxes[i]->State <= VyrQelStHoleBoxValid)
      visu->ShowEntity(_Boxes[i], colours[_Boxes[i]->State]);
  return S_OK;
}
