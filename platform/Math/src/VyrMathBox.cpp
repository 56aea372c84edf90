/*
 * Keeps a box as its low and high corners and computes its growth, overlap, distances and mapping
 * axis by axis. Emptiness has no flag of its own: a low value above the high one on any axis means
 * empty. Most methods therefore test IsEmpty first, so that the inverted corners never enter the
 * arithmetic.
 */
#include "VyrMathBox.h"

#include "VyrMathTransformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

VyrMathBox::VyrMathBox(const VyrMathPoint& a, const VyrMathPoint& b)
{
  AddInside(a);
  AddInside(b);
}

void VyrMathBox::SetToEmpty()
{
  *this = VyrMathBox();
}

void VyrMathBox::SetExtremities(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
{
  // The values are stored unsorted, so a minimum above its maximum on a single axis makes the
  // whole box empty.
  _low[0] = xmin;
  _high[0] = xmax;
  _low[1] = ymin;
  _high[1] = ymax;
  _low[2] = zmin;
  _high[2] = zmax;
}

void VyrMathBox::GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                           double& zmax) const
{
  xmin = _low[0];
  xmax = _high[0];
  ymin = _low[1];
  ymax = _high[1];
  zmin = _low[2];
  zmax = _high[2];
}

VyrMathPoint VyrMathBox::GetCenter() const
{
  // There is no test for emptiness here: the default corners 1 and -1 average to the origin.
  return VyrMathPoint::Middle(GetLow(), GetHigh());
}

double VyrMathBox::GetSize(int axis) const
{
  return IsEmpty() ? 0.0 : _high[axis] - _low[axis];
}

double VyrMathBox::GetDiagonal() const
{
  return IsEmpty() ? 0.0 : GetLow().DistanceTo(GetHigh());
}

double VyrMathBox::Volume() const
{
  return GetSize(0) * GetSize(1) * GetSize(2);
}

void VyrMathBox::AddInside(const double coordinates[3])
{
  if (IsEmpty())
  {
    // The first point replaces both corners. Taking minima against the empty corners instead would
    // turn the point 5 into the range 1 to 5.
    for (int i = 0; i < 3; ++i)
      _low[i] = _high[i] = coordinates[i];
    return;
  }
  for (int i = 0; i < 3; ++i)
  {
    _low[i] = std::min(_low[i], coordinates[i]);
    _high[i] = std::max(_high[i], coordinates[i]);
  }
}

void VyrMathBox::AddInside(const VyrMathPoint& point)
{
  AddInside(point.Data());
}

void VyrMathBox::AddInside(const VyrMathBox& box)
{
  // Without this return, the inverted corners of an empty box would be added as two real points.
  if (box.IsEmpty())
    return;
  AddInside(box._low);
  AddInside(box._high);
}

void VyrMathBox::Inflate(double distance)
{
  // Inflating the default corners 1 and -1 by 2 would give -1 and 1, a box that is no longer
  // empty.
  if (IsEmpty())
    return;
  for (int i = 0; i < 3; ++i)
  {
    // A negative distance beyond half the size empties the box: 0 to 4 with -3 becomes 3 to 1.
    _low[i] -= distance;
    _high[i] += distance;
  }
}

bool VyrMathBox::IsContaining(const double coordinates[3], double tolerance) const
{
  if (IsEmpty())
    return false;
  for (int i = 0; i < 3; ++i)
    if (coordinates[i] < _low[i] - tolerance || coordinates[i] > _high[i] + tolerance)
      return false;
  return true;
}

bool VyrMathBox::IsContaining(const VyrMathPoint& point, double tolerance) const
{
  return IsContaining(point.Data(), tolerance);
}

bool VyrMathBox::IsContaining(const VyrMathBox& box, double tolerance) const
{
  // Two opposite corners are enough, because each axis is an independent interval.
  return !box.IsEmpty() && IsContaining(box._low, tolerance) && IsContaining(box._high, tolerance);
}

bool VyrMathBox::IsIntersecting(const VyrMathBox& box, double tolerance) const
{
  if (IsEmpty() || box.IsEmpty())
    return false;
  for (int i = 0; i < 3; ++i)
    if (box._low[i] > _high[i] + tolerance || box._high[i] < _low[i] - tolerance)
      return false;
  return true;
}

VyrMathBox VyrMathBox::Intersection(const VyrMathBox& box) const
{
  VyrMathBox common;
  if (!IsIntersecting(box))
    return common;
  for (int i = 0; i < 3; ++i)
  {
    // Boxes that only touch give a common box of zero thickness, which is not empty.
    common._low[i] = std::max(_low[i], box._low[i]);
    common._high[i] = std::min(_high[i], box._high[i]);
  }
  return common;
}

double VyrMathBox::SquareDistanceTo(const VyrMathPoint& point) const
{
  if (IsEmpty())
    return std::numeric_limits<double>::max();
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    // At most one difference is positive: for the range 0 to 4, the point 7 gives max(-7, 0, 3) =
    // 3.
    const double gap = std::max({_low[i] - point[i], 0.0, point[i] - _high[i]});
    sum += gap * gap;
  }
  return sum;
}

double VyrMathBox::SquareDistanceTo(const VyrMathBox& box) const
{
  if (IsEmpty() || box.IsEmpty())
    return std::numeric_limits<double>::max();
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    const double gap = std::max({box._low[i] - _high[i], 0.0, _low[i] - box._high[i]});
    sum += gap * gap;
  }
  return sum;
}

double VyrMathBox::DistanceTo(const VyrMathPoint& point) const
{
  // Testing first returns the largest double itself, not its square root.
  return IsEmpty() ? std::numeric_limits<double>::max() : std::sqrt(SquareDistanceTo(point));
}

double VyrMathBox::DistanceTo(const VyrMathBox& box) const
{
  return IsEmpty() || box.IsEmpty() ? std::numeric_limits<double>::max() : std::sqrt(SquareDistanceTo(box));
}

VyrMathBox VyrMathBox::Transformed(const VyrMathTransformation& transformation) const
{
  VyrMathBox result;
  if (IsEmpty())
    return result;
  for (int corner = 0; corner < 8; ++corner)
  {
    // Bits 0, 1 and 2 pick the high side in X, Y and Z: corner 5 is high X, low Y, high Z.
    const VyrMathPoint point(corner & 1 ? _high[0] : _low[0], corner & 2 ? _high[1] : _low[1],
                             corner & 4 ? _high[2] : _low[2]);
    result.AddInside(transformation * point);
  }
  return result;
}
