// Point sets and contours: filtering, diameters, dimensions, polygon and axis tests, the square
// around a circular hole.
#include "VyrQelMath.h"

#include "VyrMathConstants.h"
#include "VyrMathOBB.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
VyrMathVector Vec(const double* v)
{
  return VyrMathVector(v);
}
}  // namespace

HRESULT VyrQelMath::FilterCoordinates(int& n, double*& points)
{
  if (n < 0 || (n > 0 && !points))
    return E_INVALIDARG;
  int kept = n > 0 ? 1 : 0;
  for (int i = 1; i < n; ++i)
  {
    const double* previous = points + 3 * (kept - 1);
    const double* current = points + 3 * i;
    if (current[0] == previous[0] && current[1] == previous[1] && current[2] == previous[2])
      continue;
    std::copy_n(current, 3, points + 3 * kept);
    ++kept;
  }
  n = kept;
  return S_OK;
}

double VyrQelMath::Diameter(int n, const double* points, int& i, int& j)
{
  i = j = -1;
  if (n < 2 || !points)
    return -1.0;
  double best = -1.0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
    {
      const double d = (Vec(points + 3 * a) - Vec(points + 3 * b)).SquareNorm();
      if (d > best)
      {
        best = d;
        i = a;
        j = b;
      }
    }
  return std::sqrt(best);
}

double VyrQelMath::Diameter(int n, const double* points)
{
  int i = 0, j = 0;
  return Diameter(n, points, i, j);
}

HRESULT VyrQelMath::ContourDiameter(int n, const double* points, double& diameter, double tolerance)
{
  if (n < 3 || !points)
    return E_INVALIDARG;
  VyrMathPlane plane;
  double flatness = 0.0;
  if (FAILED(ComputeMeanPlane(n, points, nullptr, plane, &flatness)))
    return E_FAIL;
  // The spread across the principal direction, in the mean plane.
  const VyrMathVector u = plane.GetFirstDirection().Normalized();
  const VyrMathVector v = (plane.GetNormal() ^ u).Normalized();
  const VyrMathVector origin = plane.GetOrigin().AsVector();
  double width = 0.0;
  for (int k = 0; k < n; ++k)
    width = std::max(width, std::abs((Vec(points + 3 * k) - origin) * v));
  // Aligned points: their spread across the principal direction is negligible.
  const double length = Diameter(n, points);
  if (!(length > 0.0) || width <= tolerance * length)
    return E_FAIL;
  diameter = length;
  return S_OK;
}

HRESULT VyrQelMath::GetContourDimensions(int n, const float* points, double& d1, double& d2, double& d3)
{
  d1 = d2 = d3 = 0.0;
  if (n < 1 || !points)
    return E_INVALIDARG;
  std::vector<double> coordinates(points, points + 3 * static_cast<std::size_t>(n));
  const VyrMathOBB box(n, coordinates.data());
  double extents[3];
  for (int k = 0; k < 3; ++k)
    extents[k] = 2.0 * box.GetAxis(k).Norm();
  std::sort(extents, extents + 3, [](double x, double y) { return x > y; });
  d1 = extents[0];
  d2 = extents[1];
  d3 = extents[2];
  return S_OK;
}

HRESULT VyrQelMath::IsInsidePolygon(const double point[3], const double normal[3], double tolerance, int n,
                                    const double* polygon, int& result)
{
  result = 0;
  if (n < 3 || !polygon || !point)
    return E_INVALIDARG;
  double u3[3], v3[3];
  if (FAILED(ComputePlaneDirectionsFromNormal(normal, u3, v3)))
    return E_FAIL;
  const VyrMathVector u(u3), v(v3), p = Vec(point);
  // A repeated closing point adds nothing.
  int count = n;
  if (Vec(polygon) == Vec(polygon + 3 * (n - 1)))
    --count;
  if (count < 3)
    return E_INVALIDARG;
  std::vector<double> x(static_cast<std::size_t>(count)), y(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
  {
    const VyrMathVector d = Vec(polygon + 3 * k) - p;
    x[static_cast<std::size_t>(k)] = d * u;
    y[static_cast<std::size_t>(k)] = d * v;
  }
  // On the boundary within the tolerance counts as inside.
  for (int k = 0; k < count; ++k)
  {
    const int next = (k + 1) % count;
    const double ax = x[k], ay = y[k], bx = x[next], by = y[next];
    const double ex = bx - ax, ey = by - ay;
    const double length2 = ex * ex + ey * ey;
    const double t = length2 > 0.0 ? std::clamp(-(ax * ex + ay * ey) / length2, 0.0, 1.0) : 0.0;
    const double cx = ax + t * ex, cy = ay + t * ey;
    if (cx * cx + cy * cy <= tolerance * tolerance)
    {
      result = 1;
      return S_OK;
    }
  }
  // Crossing number of a ray from the point along +u.
  bool inside = false;
  for (int k = 0, previous = count - 1; k < count; previous = k++)
  {
    const double yk = y[k], yp = y[previous];
    if ((yk > 0.0) != (yp > 0.0))
    {
      const double crossing = x[k] + (0.0 - yk) * (x[previous] - x[k]) / (yp - yk);
      if (crossing > 0.0)
        inside = !inside;
    }
  }
  result = inside ? 1 : 0;
  return S_OK;
}

bool VyrQelMath::IsAMainBoundary(int n, const double* points, const double origin[3], const double direction[3],
                                 double tolerance)
{
  if (n < 3 || !points)
    return false;
  const VyrMathVector axis = Vec(direction).Normalized();
  if (axis.SquareNorm() == 0.0)
    return false;
  // The winding number of the loop about the axis: the sum of the turning angles seen from it.
  const auto radial = [&](int k) {
    VyrMathVector r = Vec(points + 3 * k) - Vec(origin);
    return r - (r * axis) * axis;
  };
  // The turn from one radial direction to the next, in (-pi, pi].
  const auto turn = [&](int from, int to) {
    const double angle = radial(from).GetAngleTo(radial(to), axis);
    return angle > VyrPI ? angle - 2.0 * VyrPI : angle;
  };
  double total = 0.0;
  int previous = -1;
  int first = -1;
  for (int k = 0; k < n; ++k)
  {
    if (radial(k).Norm() <= tolerance)
      continue;
    if (previous >= 0)
      total += turn(previous, k);
    else
      first = k;
    previous = k;
  }
  if (first < 0 || previous == first)
    return false;
  total += turn(previous, first);
  return std::abs(total) > VyrPI;
}

namespace
{
// The contour nodes that stand at the square's corners, first corner first, for the even counts that
// the pattern around a hole lays out; others are spread evenly from an eighth of a turn.
void SquareCorners(int n, int corners[4])
{
  static constexpr int kTable[11][4] = {{0, 1, 2, 3},   {1, 2, 4, 5},   {1, 4, 5, 0},    {1, 4, 6, 9},
                                        {2, 5, 8, 11},  {2, 5, 9, 12},  {2, 6, 10, 14},  {2, 7, 11, 16},
                                        {3, 8, 13, 18}, {3, 8, 14, 19}, {3, 9, 15, 21}};
  if (n >= 4 && n <= 24 && n % 2 == 0)
  {
    std::copy_n(kTable[(n - 4) / 2], 4, corners);
    return;
  }
  const int first = static_cast<int>(std::lround(n / 8.0));
  for (int k = 0; k < 4; ++k)
    corners[k] = (first + static_cast<int>(std::lround(k * n / 4.0))) % n;
}
}  // namespace

HRESULT VyrQelMath::SquareAroundCircle(int n, const double* contour, double radius, int& count, double*& points,
                                       double corners[12], int cornerIndices[4])
{
  count = 0;
  points = nullptr;
  if (n < 4 || !contour)
    return E_INVALIDARG;
  // Centre and plane of the contour, oriented so that the contour turns counter-clockwise.
  double centre[3];
  VYR_TRY(Barycenter(n, contour, centre));
  double normal[3];
  VYR_TRY(AverageNormal(n, contour, normal));
  const VyrMathVector c(centre), axis(normal);
  double meanRadius = 0.0;
  for (int k = 0; k < n; ++k)
    meanRadius += (Vec(contour + 3 * k) - c).Norm();
  meanRadius /= n;
  if (!(radius > meanRadius))
    return E_FAIL;

  int cornerNodes[4];
  SquareCorners(n, cornerNodes);
  for (int k = 0; k < 4; ++k)
    for (int l = k + 1; l < 4; ++l)
      if (cornerNodes[k] == cornerNodes[l])
        return E_FAIL;

  // Orientation of the square: the circular mean of the angles of the corner nodes, each less its
  // quarter turns, so that square corner k faces contour corner k.
  double u3[3], v3[3];
  VYR_TRY(ComputePlaneDirectionsFromNormal(normal, u3, v3));
  const VyrMathVector u(u3), v(v3);
  double sx = 0.0, sy = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    const VyrMathVector d = Vec(contour + 3 * cornerNodes[k]) - c;
    const double angle = std::atan2(d * v, d * u) - k * VyrPI / 2.0;
    sx += std::cos(angle);
    sy += std::sin(angle);
  }
  const double theta = std::atan2(sy, sx);
  VyrMathVector squareCorners[4];
  for (int k = 0; k < 4; ++k)
  {
    const double angle = theta + k * VyrPI / 2.0;
    squareCorners[k] = c + (std::cos(angle) * u + std::sin(angle) * v) * (radius * VyrSQRT2);
  }

  // Outer numbering: from the first corner's middle node, walking the contour; a corner node owns
  // three outer nodes (first, middle, last), any other node one.
  const int m = n + 8;
  std::vector<int> middles;  // outer index of each corner's middle node
  int index = 0;
  for (int step = 0; step < n; ++step)
  {
    const int node = (cornerNodes[0] + step) % n;
    const bool isCorner = std::find(cornerNodes, cornerNodes + 4, node) != cornerNodes + 4;
    if (isCorner)
    {
      middles.push_back(index == 0 ? 0 : index + 1);
      index += index == 0 ? 2 : 3;  // the first corner's first node is the last outer index
    }
    else
      ++index;
  }
  if (index + 1 != m || static_cast<int>(middles.size()) != 4)
    return E_FAIL;

  points = new double[3 * static_cast<std::size_t>(m)];
  for (int side = 0; side < 4; ++side)
  {
    const int from = middles[static_cast<std::size_t>(side)];
    const int to = side == 3 ? m : middles[static_cast<std::size_t>(side + 1)];
    for (int q = from; q < to; ++q)
    {
      const double t = static_cast<double>(q - from) / (to - from);
      const VyrMathVector p = squareCorners[side] + t * (squareCorners[(side + 1) % 4] - squareCorners[side]);
      p.GetCoord(points + 3 * q);
    }
  }
  for (int k = 0; k < 4; ++k)
  {
    cornerIndices[k] = middles[static_cast<std::size_t>(k)];
    squareCorners[k].GetCoord(corners + 3 * k);
  }
  count = m;
  return S_OK;
}

HRESULT VyrQelMath::RectangleAroundOblong(int n, const double* contour, int a0, int a1, const int cornerPositions[4],
                                          int p, double size, int& count, double*& points, double corners[12],
                                          int cornerIndices[4])
{
  count = 0;
  points = nullptr;
  for (int k = 0; k < 4; ++k)
    cornerIndices[k] = -1;
  if (n < 4 || n % 2 || !contour || !cornerPositions || a0 < 0 || a0 >= n || a1 < 0 || a1 >= n || p < -1)
    return E_INVALIDARG;
  for (int k = 0; k < 4; ++k)
    if (cornerPositions[k] < 0 || cornerPositions[k] >= n)
      return E_INVALIDARG;
  const int ends = p == -1 ? 3 : 2 * p + 2;            // A
  const int longs = p == -1 ? (n - 2) / 2 : n / 2 - 2 * p;  // L
  if (longs < 0)
    return E_INVALIDARG;
  const int m = 2 * ends + 2 * longs + 4;
  const int sideCounts[4] = {ends + 1, longs + 3, ends + 1, longs + 3};
  const int start = p == -1 ? m - 2 : m - ends / 2;

  // The slot's frame: the axis from anchor to anchor, across it in the contour's plane.
  double normal3[3];
  VYR_TRY(AverageNormal(n, contour, normal3));
  const VyrMathVector normal(normal3);
  VyrMathVector axis = Vec(contour + 3 * a1) - Vec(contour + 3 * a0);
  axis -= (axis * normal) * normal;
  if (axis.Normalize() != 0)
    return E_FAIL;
  const VyrMathVector across = normal ^ axis;
  const VyrMathVector origin = Vec(contour + 3 * a0);
  double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const VyrMathVector d = Vec(contour + 3 * k) - origin;
    uLow = std::min(uLow, d * axis);
    uHigh = std::max(uHigh, d * axis);
    vLow = std::min(vLow, d * across);
    vHigh = std::max(vHigh, d * across);
  }
  if (!(uHigh - uLow > 0.0) || !(vHigh - vLow > 0.0))
    return E_FAIL;
  uLow -= size;
  uHigh += size;
  vLow -= size;
  vHigh += size;
  // Side 1 is the long side that the contour reaches first when it leaves a0.
  const VyrMathVector quarter = Vec(contour + 3 * ((a0 + n / 4) % n)) - origin;
  const double side1 = quarter * across >= 0.0 ? vHigh : vLow;
  const double side3 = side1 == vHigh ? vLow : vHigh;
  const auto at = [&](double u, double v) { return origin + u * axis + v * across; };
  // The corner at the end of each side.
  const VyrMathVector rectangle[4] = {at(uLow, side1), at(uHigh, side1), at(uHigh, side3), at(uLow, side3)};

  points = new double[3 * static_cast<std::size_t>(m)];
  int index = start;
  for (int side = 0; side < 4; ++side)
  {
    const VyrMathVector& from = rectangle[(side + 3) % 4];
    const VyrMathVector& to = rectangle[side];
    const int last = sideCounts[side] - 1;
    for (int q = 0; q < last; ++q)
    {
      const VyrMathVector point = from + (static_cast<double>(q) / last) * (to - from);
      point.GetCoord(points + 3 * (index % m));
      ++index;
    }
    cornerIndices[side] = index % m;
    to.GetCoord(corners + 3 * side);
  }
  count = m;
  return S_OK;
}
