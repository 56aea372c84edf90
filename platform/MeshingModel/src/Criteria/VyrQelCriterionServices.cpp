// The criteria of the meshing model: one table row each, with its measure.

#include "VyrQelCriterionServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrQelElementShape.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <span>
#include <string_view>

namespace
{
constexpr double kDegree = 180.0 / std::numbers::pi;
constexpr double kDegenerate = 1e-300;  // an area or a length below this has no shape

// Whether a vector is shorter than kDegenerate, without its root: the root of the smallest positive
// double is far above kDegenerate, so only the zero vector is shorter.
bool Degenerate(const VyrMathVector& vector)
{
  static_assert(kDegenerate < 1e-200);
  return vector.SquareNorm() == 0.0;
}

enum Applies : unsigned
{
  kLines = 0x1,
  kTriangles = 0x2,
  kQuadrangles = 0x4,
  kVolumes = 0x8,
  kSurfaces = kTriangles | kQuadrangles,
  kShellsAndVolumes = kSurfaces | kVolumes,
  kAll = kLines | kShellsAndVolumes,
};

// A measure: S_OK with the value, E_FAIL for an element without shape for it.
using Measure = HRESULT (*)(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value);

struct Limits
{
  double First;
  double Second;
};

struct CriterionRow
{
  const char* Name;
  const char* Magnitude;
  bool LargerWorse;
  bool NeedsGeometry;
  unsigned AppliesTo;
  Measure Compute;
  bool HasTriangleLimits;
  Limits TriangleLimits;
  bool HasQuadrangleLimits;
  Limits QuadrangleLimits;
  bool HasDefaultLimits;
  Limits DefaultLimits;  // for any element type
  double TriangleIdeal;
  double QuadrangleIdeal;
};

double Largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }
double Smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Every interior angle of every face, in a buffer kept from one element to the next; empty for an
// element with a degenerate face. Taken once for the shape loaded: the smallest and the largest
// angle share them.
const std::vector<double>& AllAngles(const VyrQelElementShape& shape)
{
  // A surface element's angles are those of its one face, which the shape keeps.
  if (shape.FaceCount() == 1)
  {
    static const std::vector<double> none;
    return shape.FaceNormalNorm(0) < kDegenerate ? none : shape.FaceAngles(0);
  }
  thread_local std::vector<double> angles;
  thread_local const VyrQelElementShape* taken = nullptr;
  thread_local std::uint64_t stamp = 0;
  if (shape.Stamp() != 0 && taken == &shape && stamp == shape.Stamp())
    return angles;
  taken = &shape;
  stamp = shape.Stamp();
  angles.clear();
  for (int face = 0; face < shape.FaceCount(); ++face)
  {
    if (shape.FaceNormalNorm(face) < kDegenerate)
    {
      angles.clear();
      return angles;
    }
    const std::vector<double>& faceAngles = shape.FaceAngles(face);
    angles.insert(angles.end(), faceAngles.begin(), faceAngles.end());
  }
  return angles;
}

// What the smallest and the largest interior angle of an element are found from.
enum class AngleRange
{
  NoShape,  // a face is degenerate
  Found,    // from each face's range
  Listed,   // to be taken from the list of all angles
};

// The smallest and the largest interior angle of every face, the values that the list of all
// angles gives, measuring the angles of only the corners that can hold them.
AngleRange FindAngleRange(const VyrQelElementShape& shape, double& smallest, double& largest)
{
  for (int face = 0; face < shape.FaceCount(); ++face)
  {
    if (shape.FaceNormalNorm(face) < kDegenerate)
      return AngleRange::NoShape;
    double low = 0.0, high = 0.0;
    if (!shape.FaceAngleRange(face, low, high))
      return AngleRange::Listed;
    smallest = face == 0 ? low : std::min(smallest, low);
    largest = face == 0 ? high : std::max(largest, high);
  }
  return shape.FaceCount() == 0 ? AngleRange::NoShape : AngleRange::Found;
}

HRESULT MinAngle(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  double largest = 0.0;
  switch (FindAngleRange(shape, value, largest))
  {
  case AngleRange::NoShape:
    return E_FAIL;
  case AngleRange::Found:
    return S_OK;
  case AngleRange::Listed:
    break;
  }
  const std::vector<double>& angles = AllAngles(shape);
  if (angles.empty())
    return E_FAIL;
  value = Smallest(angles);
  return S_OK;
}

HRESULT MaxAngle(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  double smallest = 0.0;
  switch (FindAngleRange(shape, smallest, value))
  {
  case AngleRange::NoShape:
    return E_FAIL;
  case AngleRange::Found:
    return S_OK;
  case AngleRange::Listed:
    break;
  }
  const std::vector<double>& angles = AllAngles(shape);
  if (angles.empty())
    return E_FAIL;
  value = Largest(angles);
  return S_OK;
}

// The largest departure of an interior angle from that of the regular face (60 or 90 degrees),
// at most 180.
HRESULT Distortion(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  value = 0.0;
  for (int face = 0; face < shape.FaceCount(); ++face)
  {
    if (shape.FaceNormalNorm(face) < kDegenerate)
      return E_FAIL;
    const double regular = 180.0 - 360.0 / static_cast<double>(shape.Face(face).size());
    // The departure is largest at the smallest or the largest angle.
    double smallest = 0.0, largest = 0.0;
    if (shape.FaceAngleRange(face, smallest, largest))
    {
      value = std::max(value, std::abs(smallest - regular));
      value = std::max(value, std::abs(largest - regular));
      continue;
    }
    for (const double angle : shape.FaceAngles(face))
      value = std::max(value, std::abs(angle - regular));
  }
  value = std::min(value, 180.0);
  return S_OK;
}

// The angle between the planes of the two triangles of a quadrangle split along each diagonal; the
// larger. Planes, not oriented normals: a flat element has no warp, even a concave one, whose
// outer diagonal makes triangles of opposite orientation.
HRESULT WarpAngle(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  if (shape.IsTriangle())
  {
    value = 0.0;
    return S_OK;
  }
  value = 0.0;
#pragma GCC unroll 4
  for (int start = 0; start < 2; ++start)
  {
    const VyrMathVector& a = shape.Corner(start);
    const VyrMathVector& b = shape.Corner(start + 1);
    const VyrMathVector& c = shape.Corner(start + 2);
    const VyrMathVector& d = shape.Corner((start + 3) % 4);
    const VyrMathVector first = (b - a) ^ (c - a);
    const VyrMathVector second = (c - a) ^ (d - a);
    if (Degenerate(first) || Degenerate(second))
      return E_FAIL;
    const double angle = first.GetAngleTo(second) * kDegree;
    value = std::max(value, std::min(angle, 180.0 - angle));
  }
  return S_OK;
}

// The longest side over the smallest height, scaled so that the equilateral triangle and the square
// rate 1; for a quadrangle, over its shortest side where that is shorter. A quadrangle's heights
// span it from side to side whatever the length of each side: by them alone, a quadrangle with one
// side of almost no length, a triangle with four nodes, rates as a sound element. A triangle's
// smallest height is never longer than its shortest side, so triangles rate by their heights.
HRESULT AspectRatio(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  double across = shape.SmallestHeight();
  const std::vector<double>& lengths = shape.EdgeLengths();
  if (across < kDegenerate || lengths.empty())
    return E_FAIL;
  if (shape.IsQuadrangle())
  {
    // The side lengths are the edge lengths just taken when the edges run along the sides.
    const bool sidesMeasured = shape.SidesAreEdges();
    for (int side = 0; side < 4; ++side)
      across = std::min(across, sidesMeasured ? lengths[static_cast<std::size_t>(side)]
                                              : (shape.Corner((side + 1) % 4) - shape.Corner(side)).Norm());
    if (across < kDegenerate)
      return E_FAIL;
  }
  value = Largest(lengths) / across * (shape.IsTriangle() ? std::sqrt(3.0) / 2.0 : 1.0);
  return S_OK;
}

// How far the element is drawn out: the triangle's inscribed circle against its longest side, the
// quadrangle's shortest side against its longest diagonal; 1 for the regular shapes.
HRESULT Stretch(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  const std::vector<double>& lengths = shape.EdgeLengths();
  if (lengths.empty())
    return E_FAIL;
  if (shape.IsTriangle())
  {
    const double perimeter = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    const double longest = Largest(lengths);
    if (longest < kDegenerate)
      return E_FAIL;
    const double inscribed = 2.0 * shape.Area() / perimeter;
    value = 2.0 * std::sqrt(3.0) * inscribed / longest;
    return S_OK;
  }
  const double diagonal = std::max((shape.Corner(2) - shape.Corner(0)).Norm(), (shape.Corner(3) - shape.Corner(1)).Norm());
  if (diagonal < kDegenerate)
    return E_FAIL;
  value = std::sqrt(2.0) * Smallest(lengths) / diagonal;
  return S_OK;
}

// 90 degrees less the angle between the lines that join the middles of the sides (quadrangle), or
// between each median and the line through the middles of the two sides beside it (triangle; the
// smallest of the three angles).
HRESULT Skew(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  auto acuteAngle = [](const VyrMathVector& u, const VyrMathVector& v) {
    const double angle = u.GetAngleTo(v) * kDegree;
    return angle > 90.0 ? 180.0 - angle : angle;
  };
  if (shape.IsQuadrangle())
  {
    std::array<VyrMathVector, 4> middles;
#pragma GCC unroll 4
    for (int side = 0; side < 4; ++side)
      middles[static_cast<std::size_t>(side)] = (shape.Corner(side) + shape.Corner((side + 1) % 4)) * 0.5;
    const VyrMathVector first = middles[1] - middles[3];
    const VyrMathVector second = middles[2] - middles[0];
    if (Degenerate(first) || Degenerate(second))
      return E_FAIL;
    value = 90.0 - acuteAngle(first, second);
    return S_OK;
  }
  if (shape.Area() < kDegenerate)
    return E_FAIL;
  double smallest = 90.0;
#pragma GCC unroll 4
  for (int corner = 0; corner < 3; ++corner)
  {
    const VyrMathVector& here = shape.Corner(corner);
    const VyrMathVector& next = shape.Corner((corner + 1) % 3);
    const VyrMathVector& previous = shape.Corner((corner + 2) % 3);
    const VyrMathVector median = (next + previous) * 0.5 - here;
    const VyrMathVector middleLine = next - previous;  // parallel to the line through the two middles
    smallest = std::min(smallest, acuteAngle(median, middleLine));
  }
  value = 90.0 - smallest;
  return S_OK;
}

// 1 less the smallest corner triangle over the mean one: 0 for a parallelogram.
HRESULT Taper(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  const double area = shape.Area();
  if (area < kDegenerate)
    return E_FAIL;
  const std::vector<double>& corners = shape.CornerDeterminants(0);  // twice each corner triangle
  value = 1.0 - Smallest(corners) / area;  // the four corner triangles cover the element twice
  return S_OK;
}

// The map of the bilinear quadrangle at a parameter: its determinant along the element's normal.
double QuadrangleJacobian(const VyrQelElementShape& shape, double u, double v, const VyrMathVector& unit)
{
  const VyrMathVector& a = shape.Corner(0);
  const VyrMathVector& b = shape.Corner(1);
  const VyrMathVector& c = shape.Corner(2);
  const VyrMathVector& d = shape.Corner(3);
  const VyrMathVector alongU = ((b - a) * (1.0 - v) + (c - d) * (1.0 + v)) * 0.25;
  const VyrMathVector alongV = ((d - a) * (1.0 - u) + (c - b) * (1.0 + u)) * 0.25;
  return (alongU ^ alongV) * unit;
}

// The hexahedron's map at a parameter in [-1, 1]^3.
double HexahedronJacobian(const VyrQelElementShape& shape, double u, double v, double w)
{
  static constexpr int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  VyrMathVector du, dv, dw;
  for (int node = 0; node < 8; ++node)
  {
    const double su = signs[node][0], sv = signs[node][1], sw = signs[node][2];
    du += shape.Corner(node) * (su * (1.0 + sv * v) * (1.0 + sw * w) / 8.0);
    dv += shape.Corner(node) * (sv * (1.0 + su * u) * (1.0 + sw * w) / 8.0);
    dw += shape.Corner(node) * (sw * (1.0 + su * u) * (1.0 + sv * v) / 8.0);
  }
  return (du ^ dv) * dw;
}

// The smallest determinant of the element's map over the largest: 1 for a parallelogram or any
// simplex, below 1 as the element tapers, negative when it folds. At the corners, or at the Gauss
// points.
HRESULT JacobianRatio(const VyrQelElementShape& shape, bool atGaussPoints, double& value)
{
  // The shape's own determinants at the corners, or those at the Gauss points here.
  std::array<double, 8> atGauss{};
  std::span<const double> determinants;
  if (shape.Dimension() == 2)
  {
    if (shape.IsTriangle())
    {
      value = shape.Area() < kDegenerate ? 0.0 : 1.0;
      return shape.Area() < kDegenerate ? E_FAIL : S_OK;
    }
    const VyrMathVector& unit = shape.UnitFaceNormal(0);
    if (unit.Norm() < 0.5)
      return E_FAIL;
    if (atGaussPoints)
    {
      const double g = 1.0 / std::sqrt(3.0);
      std::size_t count = 0;
      for (const double u : {-g, g})
        for (const double v : {-g, g})
          atGauss[count++] = QuadrangleJacobian(shape, u, v, unit);
      determinants = std::span<const double>(atGauss.data(), count);
    }
    else
      determinants = shape.CornerDeterminants(0);
  }
  else if (shape.Dimension() == 3)
  {
    if (shape.CornerCount() == 4)
    {
      value = shape.TetraVolume(0, 1, 2, 3) > 0.0 ? 1.0 : -1.0;
      return S_OK;
    }
    if (atGaussPoints && shape.CornerCount() == 8)
    {
      const double g = 1.0 / std::sqrt(3.0);
      std::size_t count = 0;
      for (const double u : {-g, g})
        for (const double v : {-g, g})
          for (const double w : {-g, g})
            atGauss[count++] = HexahedronJacobian(shape, u, v, w);
      determinants = std::span<const double>(atGauss.data(), count);
    }
    else
      determinants = shape.VolumeCornerDeterminants();
  }
  if (determinants.empty())
    return E_NOTIMPL;
  const double largest = *std::max_element(determinants.begin(), determinants.end());
  if (std::abs(largest) < kDegenerate)
    return E_FAIL;
  value = *std::min_element(determinants.begin(), determinants.end()) / std::abs(largest);
  return S_OK;
}

HRESULT Jacobian(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  return JacobianRatio(shape, false, value);
}

HRESULT GaussJacobian(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  return JacobianRatio(shape, true, value);
}

HRESULT MinHeight(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value)
{
  value = shape.Dimension() == 2 ? shape.SmallestHeight() : engine.GetHeight();
  return S_OK;
}

HRESULT MinLength(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  const std::vector<double>& lengths = shape.EdgeLengths();
  if (lengths.empty())
    return E_FAIL;
  value = Smallest(lengths);
  return S_OK;
}

HRESULT MaxLength(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  const std::vector<double>& lengths = shape.EdgeLengths();
  if (lengths.empty())
    return E_FAIL;
  value = Largest(lengths);
  return S_OK;
}

// Size against the sum of squared edges, 1 for the regular triangle, square and tetrahedron; the
// signed form keeps the sign of the orientation.
HRESULT ShapeFactorWithSign(const VyrQelElementShape& shape, bool signedValue, double& value)
{
  const std::vector<double>& lengths = shape.EdgeLengths();
  double squares = 0.0;
  for (const double length : lengths)
    squares += length * length;
  if (squares < kDegenerate)
    return E_FAIL;
  double measure = 0.0;
  double scale = 1.0;
  if (shape.Dimension() == 2)
  {
    measure = shape.Area();
    scale = shape.IsTriangle() ? 4.0 * std::sqrt(3.0) : 4.0;
    if (signedValue && Smallest(shape.CornerDeterminants(0)) < 0.0)
      measure = -measure;
    value = scale * measure / squares;
    return S_OK;
  }
  if (shape.CornerCount() != 4)
    return E_NOTIMPL;
  measure = shape.TetraVolume(0, 1, 2, 3);
  if (!signedValue)
    measure = std::abs(measure);
  const double meanSquare = squares / 6.0;
  value = 6.0 * std::sqrt(2.0) * measure / (meanSquare * std::sqrt(meanSquare));
  return S_OK;
}

HRESULT ShapeFactor(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  return ShapeFactorWithSign(shape, false, value);
}

HRESULT ShapeFactorSigned(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  return ShapeFactorWithSign(shape, true, value);
}

// 0 for an element whose map keeps its orientation at every corner, 2 for one that folds.
HRESULT ElementValidity(const VyrQelElementShape& shape, VyrQelGeometricalEngine&, double& value)
{
  thread_local std::vector<double> determinants;  // kept from one element to the next
  determinants.clear();
  if (shape.Dimension() == 2)
    determinants = shape.CornerDeterminants(0);
  else if (shape.CornerCount() == 4)
    determinants = {shape.TetraVolume(0, 1, 2, 3)};
  else
    determinants = shape.VolumeCornerDeterminants();
  if (determinants.empty())
  {
    if (shape.Dimension() != 3)
      return E_FAIL;
    // A pyramid: valid when its four corner tetrahedra on the base keep their orientation.
    const bool folded = shape.TetraVolume(0, 1, 2, 4) <= 0.0 || shape.TetraVolume(0, 2, 3, 4) <= 0.0 ||
                        shape.TetraVolume(0, 1, 3, 4) <= 0.0 || shape.TetraVolume(1, 2, 3, 4) <= 0.0;
    value = folded ? 2.0 : 0.0;
    return S_OK;
  }
  value = Smallest(determinants) > 0.0 ? 0.0 : 2.0;
  return S_OK;
}

// The unit normal of the support geometry under each corner; false without geometry.
bool GeometryNormals(VyrQelGeometricalEngine& engine, int corners, std::vector<VyrMathVector>& normals)
{
  auto* onSupport = dynamic_cast<VyrQelGeometricalEnginePub*>(&engine);
  if (!onSupport)
    return false;
  for (int corner = 0; corner < corners; ++corner)
  {
    double normal[3] = {0.0, 0.0, 0.0};
    if (FAILED(onSupport->GetGeometryNormal(corner, normal)))
      return false;
    normals.emplace_back(normal);
  }
  return true;
}

// The largest angle between the element's normal and the geometry's under its corners.
HRESULT FaceDeviation(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value)
{
  thread_local std::vector<VyrMathVector> geometry;  // kept from one element to the next
  geometry.clear();
  if (!GeometryNormals(engine, shape.CornerCount(), geometry))
    return E_FAIL;
  const VyrMathVector& normal = shape.FaceNormal(0);
  if (shape.FaceNormalNorm(0) < kDegenerate)
    return E_FAIL;
  value = 0.0;
  for (const VyrMathVector& under : geometry)
    value = std::max(value, normal.GetAngleTo(under) * kDegree);
  return S_OK;
}

// The largest angle, at a corner, between the corner's normal and the geometry's under it.
HRESULT NodeDeviation(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value)
{
  thread_local std::vector<VyrMathVector> geometry;  // kept from one element to the next
  geometry.clear();
  if (!GeometryNormals(engine, shape.CornerCount(), geometry))
    return E_FAIL;
  const std::vector<VyrMathVector>& corners = shape.CornerNormals(0);
  value = 0.0;
  for (std::size_t corner = 0; corner < corners.size(); ++corner)
  {
    if (corners[corner].Norm() < 0.5)
      return E_FAIL;
    value = std::max(value, corners[corner].GetAngleTo(geometry[corner]) * kDegree);
  }
  return S_OK;
}

// The largest sag of an edge against the geometry: an edge of length L whose end normals turn by
// an angle t spans an arc whose sag is L/2 tan(t/4).
HRESULT EdgeSag(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value)
{
  thread_local std::vector<VyrMathVector> geometry;  // kept from one element to the next
  geometry.clear();
  if (!GeometryNormals(engine, shape.CornerCount(), geometry))
    return E_FAIL;
  value = 0.0;
  for (const auto& [first, last] : shape.Edges())
  {
    const double length = (shape.Corner(last) - shape.Corner(first)).Norm();
    const double turn = geometry[static_cast<std::size_t>(first)].GetAngleTo(geometry[static_cast<std::size_t>(last)]);
    value = std::max(value, 0.5 * length * std::tan(0.25 * turn));
  }
  return S_OK;
}

constexpr Limits kNone{0.0, 0.0};

// name, magnitude, larger worse, needs geometry, element types, measure,
// triangle limits, quadrangle limits, limits for any type (error, warning), ideals (triangle, quadrangle)
const CriterionRow kCriteria[] = {
  {"MinAngle", "Angle", false, false, kShellsAndVolumes, MinAngle, true, {20.0, 30.0}, true, {30.0, 45.0}, true, {20.0, 30.0}, 60.0, 90.0},
  {"MaxAngle", "Angle", true, false, kShellsAndVolumes, MaxAngle, true, {150.0, 120.0}, true, {150.0, 135.0}, true, {150.0, 135.0}, 60.0, 90.0},
  {"WarpAngle", "Angle", true, false, kQuadrangles | kTriangles, WarpAngle, false, kNone, true, {15.0, 10.0}, true, {15.0, 10.0}, 0.0, 0.0},
  {"Distorsion", "Angle", true, false, kShellsAndVolumes, Distortion, true, {45.0, 30.0}, true, {80.0, 60.0}, true, {80.0, 60.0}, 0.0, 0.0},
  {"AspectRatio", "Dimensionless", true, false, kSurfaces, AspectRatio, true, {10.0, 5.0}, true, {10.0, 5.0}, true, {10.0, 5.0}, 1.0, 1.0},
  {"Stretch", "Dimensionless", false, false, kSurfaces, Stretch, true, {0.1, 0.2}, true, {0.1, 0.2}, true, {0.1, 0.2}, 1.0, 1.0},
  {"Skew", "Angle", true, false, kSurfaces, Skew, true, {60.0, 45.0}, true, {60.0, 45.0}, true, {60.0, 45.0}, 0.0, 0.0},
  {"Taper", "Dimensionless", true, false, kQuadrangles, Taper, false, kNone, true, {0.8, 0.5}, true, {0.8, 0.5}, 0.0, 0.0},
  {"Jacobian", "Dimensionless", false, false, kShellsAndVolumes, Jacobian, true, {0.0, 0.5}, true, {0.0, 0.5}, true, {0.0, 0.5}, 1.0, 1.0},
  {"GaussJacobian", "Dimensionless", false, false, kShellsAndVolumes, GaussJacobian, true, {0.0, 0.5}, true, {0.0, 0.5}, true, {0.0, 0.5}, 1.0, 1.0},
  {"MinHeight", "Length", false, false, kShellsAndVolumes, MinHeight, false, kNone, false, kNone, false, kNone, 0.0, 0.0},
  {"MinLength", "Length", false, false, kAll, MinLength, false, kNone, false, kNone, false, kNone, 0.0, 0.0},
  {"MaxLength", "Length", true, false, kAll, MaxLength, false, kNone, false, kNone, false, kNone, 0.0, 0.0},
  {"ShapeFactor", "Dimensionless", false, false, kShellsAndVolumes, ShapeFactor, true, {0.1, 0.3}, true, {0.1, 0.3}, true, {0.1, 0.3}, 1.0, 1.0},
  {"ShapeFactorSigned", "Dimensionless", false, false, kShellsAndVolumes, ShapeFactorSigned, true, {0.0, 0.3}, true, {0.0, 0.3}, true, {0.0, 0.3}, 1.0, 1.0},
  {"ElementValidity", "Dimensionless", true, false, kShellsAndVolumes, ElementValidity, true, {1.0, 0.99}, true, {1.0, 0.99}, true, {1.0, 0.99}, 0.0, 0.0},
  {"VyrQelFaceDeviationCriterion", "Angle", true, true, kSurfaces, FaceDeviation, true, {45.0, 20.0}, true, {45.0, 20.0}, true, {45.0, 20.0}, 0.0, 0.0},
  {"VyrQelNodeDeviationCriterion", "Angle", true, true, kSurfaces, NodeDeviation, true, {30.0, 20.0}, true, {30.0, 20.0}, true, {30.0, 20.0}, 0.0, 0.0},
  {"VyrQelEdgeSagCriterion", "Length", true, true, kSurfaces, EdgeSag, false, kNone, false, kNone, false, kNone, 0.0, 0.0},
};

unsigned KindOf(int dimension, int corners)
{
  switch (dimension)
  {
  case 1:
    return kLines;
  case 2:
    return corners == 3 ? kTriangles : kQuadrangles;
  case 3:
    return kVolumes;
  default:
    return 0;
  }
}

unsigned KindOf(const VyrIQelConnectivity* connectivity)
{
  if (!connectivity)
    return 0;
  return KindOf(connectivity->GetDimension(), connectivity->GetNumberOfCornerNodes());
}

class VyrQelCriterion final : public VyrIQelCriterion
{
public:
  explicit VyrQelCriterion(const CriterionRow& row) : _row(row) {}

  const char* GetName() const override { return _row.Name; }
  const char* GetMagnitude() const override { return _row.Magnitude; }
  bool IsLargerWorse() const override { return _row.LargerWorse; }
  bool NeedsGeometry() const override { return _row.NeedsGeometry; }
  bool IsAvailable(const VyrIQelConnectivity* connectivity) const override
  {
    return connectivity && IsAvailable(connectivity->GetDimension(), connectivity->GetNumberOfCornerNodes());
  }

  // The same for an element of that dimension and number of corners.
  bool IsAvailable(int dimension, int corners) const
  {
    if ((KindOf(dimension, corners) & _row.AppliesTo) == 0)
      return false;
    // The Jacobians and shape factors of solids are measured on tetrahedra and hexahedra only.
    if (dimension == 3 && (_row.Compute == ShapeFactor || _row.Compute == ShapeFactorSigned))
      return corners == 4;
    if (dimension == 3 && _row.Compute == GaussJacobian)
      return corners != 5;
    return true;
  }

  HRESULT Evaluate(VyrQelGeometricalEngine& engine, double& value) const override
  {
    // One shape a thread, loaded again for every element: its buffers are kept.
    VyrQelElementShape& shape = VyrQelElementShape::Shared();
    if (!shape.Load(engine))
      return E_INVALIDARG;
    return Measure(shape, engine, value);
  }

  // The same of a shape loaded from the engine.
  HRESULT Measure(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value) const
  {
    if (!IsAvailable(shape.Dimension(), shape.CornerCount()))
      return E_NOTIMPL;
    return MeasureApplicable(shape, engine, value);
  }

  // The same of a shape whose element the criterion applies to.
  HRESULT MeasureApplicable(const VyrQelElementShape& shape, VyrQelGeometricalEngine& engine, double& value) const
  {
    double measured = 0.0;
    const HRESULT result = _row.Compute(shape, engine, measured);
    if (SUCCEEDED(result))
      value = measured;
    return result;
  }

  HRESULT GetDefaultLimits(const VyrIQelConnectivity* connectivity, double& first, double& second) const override
  {
    const unsigned kind = KindOf(connectivity);
    const Limits* limits = nullptr;
    if (kind == kTriangles && _row.HasTriangleLimits)
      limits = &_row.TriangleLimits;
    else if (kind == kQuadrangles && _row.HasQuadrangleLimits)
      limits = &_row.QuadrangleLimits;
    else if ((!connectivity || (kind & _row.AppliesTo)) && _row.HasDefaultLimits)
      limits = &_row.DefaultLimits;
    if (!limits)
      return E_FAIL;
    first = limits->First;
    second = limits->Second;
    return S_OK;
  }

  double GetIdealValue(const VyrIQelConnectivity* connectivity) const override
  {
    if (KindOf(connectivity) == kTriangles)
      return _row.TriangleIdeal;
    // A volume's faces are mostly quadrangles for hexahedra, triangles for tetrahedra.
    if (connectivity && connectivity->GetDimension() == 3 && connectivity->GetNumberOfCornerNodes() == 4)
      return _row.TriangleIdeal;
    return _row.QuadrangleIdeal;
  }

private:
  const CriterionRow& _row;
};

struct CriteriaTable
{
  CriteriaTable()
  {
    for (const CriterionRow& row : kCriteria)
      owned.emplace_back(row);
    for (VyrQelCriterion& criterion : owned)
      pointers.push_back(&criterion);
  }
  std::vector<VyrQelCriterion> owned;
  std::vector<VyrIQelCriterion*> pointers;
};

const CriteriaTable& Table()
{
  static const CriteriaTable table;
  return table;
}
}  // namespace

int VyrQelCriterionServices::GetNumberOfCriteria()
{
  return static_cast<int>(Table().pointers.size());
}

std::span<VyrIQelCriterion* const> VyrQelCriterionServices::GetAllCriteria()
{
  return Table().pointers;
}

HRESULT VyrQelCriterionServices::GetAllCriteria(int& count, VyrIQelCriterion* const*& criteria)
{
  count = GetNumberOfCriteria();
  criteria = Table().pointers.data();
  return S_OK;
}

VyrIQelCriterion* VyrQelCriterionServices::GetCriterion(std::string_view name)
{
  for (VyrIQelCriterion* criterion : Table().pointers)
    if (name == criterion->GetName())
      return criterion;
  return nullptr;
}

HRESULT VyrQelCriterionServices::GetCriterion(std::string_view name, VyrIQelCriterion*& criterion)
{
  criterion = GetCriterion(name);
  return criterion ? S_OK : E_INVALIDARG;
}

HRESULT VyrQelCriterionServices::EvaluateLoaded(const VyrIQelCriterion& criterion, const VyrQelElementShape& shape,
                                                VyrQelGeometricalEngine& engine, double& value)
{
  return static_cast<const VyrQelCriterion&>(criterion).Measure(shape, engine, value);
}

HRESULT VyrQelCriterionServices::EvaluateApplicable(const VyrIQelCriterion& criterion, const VyrQelElementShape& shape,
                                                    VyrQelGeometricalEngine& engine, double& value)
{
  return static_cast<const VyrQelCriterion&>(criterion).MeasureApplicable(shape, engine, value);
}
