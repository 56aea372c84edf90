/*
 * Answers distance, containment and overlap queries on a box held as a centre and three half-axes
 * whose lengths are the half-sizes. UnitFrame first turns the half-axes into unit directions, so
 * flat, linear and point-like boxes go through the same formulas as full ones. Containment reduces
 * to the squared distance, and an axis-aligned box is converted to this form before the overlap
 * test.
 */
#include "VyrMathOBBBase.h"

#include "VyrMathBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

VyrMathOBBBase::VyrMathOBBBase(const VyrMathPoint& center, const VyrMathVector& axis1, const VyrMathVector& axis2,
                               const VyrMathVector& axis3)
    : _center(center), _axes{axis1, axis2, axis3}, _empty(false)
{
}

void VyrMathOBBBase::GetAxes(VyrMathVector& axis1, VyrMathVector& axis2, VyrMathVector& axis3) const
{
  axis1 = _axes[0];
  axis2 = _axes[1];
  axis3 = _axes[2];
}

namespace
{
// Unit directions of the three half-axes, also for degenerate boxes: a zero half-axis gets a direction
// that completes the others into a direct orthonormal frame.
void UnitFrame(const VyrMathVector axes[3], VyrMathVector units[3])
{
  int present[3];
  int count = 0;
  for (int i = 0; i < 3; ++i)
    if (axes[i].SquareNorm() > 0.0)
      present[count++] = i;
  if (count == 0)
  {
    units[0] = VyrMathVector(1.0, 0.0, 0.0);
    units[1] = VyrMathVector(0.0, 1.0, 0.0);
    units[2] = VyrMathVector(0.0, 0.0, 1.0);
    return;
  }
  for (int k = 0; k < count; ++k)
    units[present[k]] = axes[present[k]].Normalized();
  if (count == 2)
  {
    // The indices add up to 3, so with 0 and 2 present the missing one is 1. Taking the next two
    // cyclically, here 2 and 0, keeps the frame direct.
    const int missing = 3 - present[0] - present[1];
    units[missing] = (units[(missing + 1) % 3] ^ units[(missing + 2) % 3]).Normalized();
  }
  else if (count == 1)
  {
    const int i = present[0];
    units[(i + 1) % 3] = units[i].GetOrthogonalVector();
    units[(i + 2) % 3] = units[i] ^ units[(i + 1) % 3];
  }
}
}  // namespace

void VyrMathOBBBase::Inflate(double distance)
{
  if (_empty)
    return;
  VyrMathVector units[3];
  UnitFrame(_axes, units);
  // A negative distance shrinks the box, and a half-length stops at zero: 2 with a distance of -3
  // becomes 0. A half-axis that reaches zero no longer stores its direction, so later calls get
  // one from UnitFrame.
  for (int i = 0; i < 3; ++i)
    _axes[i] = units[i] * std::max(0.0, _axes[i].Norm() + distance);
}

bool VyrMathOBBBase::IsContaining(const VyrMathPoint& point, double tolerance) const
{
  if (_empty)
    return false;
  return SquareDistanceTo(point) <= tolerance * tolerance;
}

double VyrMathOBBBase::SquareDistanceTo(const VyrMathPoint& point) const
{
  if (_empty)
    return std::numeric_limits<double>::max();
  VyrMathVector units[3];
  UnitFrame(_axes, units);
  const VyrMathVector offset = point - _center;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    const double half = _axes[i].Norm();
    const double along = offset * units[i];
    // Only the part beyond the face counts: a half-length of 2 and an offset of -5 give a gap of
    // 3, while a point between the two faces gives 0.
    const double gap = std::max(0.0, std::abs(along) - half);
    sum += gap * gap;
  }
  return sum;
}

bool VyrMathOBBBase::IsIntersecting(const VyrMathOBBBase& other, double tolerance) const
{
  if (_empty || other._empty)
    return false;
  // Separating axis test on the 3 + 3 face normals and the 9 edge cross products.
  VyrMathVector a[3], b[3];
  UnitFrame(_axes, a);
  UnitFrame(other._axes, b);
  const VyrMathVector between = other._center - _center;
  const auto separated = [&](const VyrMathVector& axis) {
    const double norm = axis.Norm();
    // Parallel edges have a vanishing cross product, which gives no usable axis; it must not count
    // as separating, and the face normals cover that case.
    if (norm <= 1.0e-12)
      return false;
    const VyrMathVector unit = axis / norm;
    double ra = 0.0, rb = 0.0;
    for (int i = 0; i < 3; ++i)
    {
      ra += std::abs(_axes[i] * unit);
      rb += std::abs(other._axes[i] * unit);
    }
    // The boxes are apart on this axis when their centres are further apart than both projected
    // radii plus the tolerance.
    return std::abs(between * unit) > ra + rb + tolerance;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(a[i]) || separated(b[i]))
      return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(a[i] ^ b[j]))
        return false;
  return true;
}

bool VyrMathOBBBase::IsIntersecting(const VyrMathBox& box, double tolerance) const
{
  if (box.IsEmpty())
    return false;
  const VyrMathPoint center = box.GetCenter();
  const VyrMathOBBBase aligned(center, VyrMathVector(box.GetSize(0) / 2.0, 0.0, 0.0),
                               VyrMathVector(0.0, box.GetSize(1) / 2.0, 0.0),
                               VyrMathVector(0.0, 0.0, box.GetSize(2) / 2.0));
  return IsIntersecting(aligned, tolerance);
}

VyrMathBox VyrMathOBBBase::GetAlignedBox() const
{
  VyrMathBox box;
  if (_empty)
    return box;
  VyrMathVector extent;
  // Each half-axis adds its absolute component, which reaches the furthest corner: (1, 1, 0), (-1,
  // 1, 0) and a zero half-axis give an extent of (2, 2, 0).
  for (int k = 0; k < 3; ++k)
    extent[k] = std::abs(_axes[0][k]) + std::abs(_axes[1][k]) + std::abs(_axes[2][k]);
  box.AddInside(_center - extent);
  box.AddInside(_center + extent);
  return box;
}
