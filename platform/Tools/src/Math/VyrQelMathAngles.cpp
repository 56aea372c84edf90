// Angles, rotations, triangles, circles, normals and planes.
#include "VyrQelMath.h"

#include "VyrMathConstants.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace
{
VyrMathVector Vec(const double* v)
{
  return VyrMathVector(v);
}
}  // namespace

// Gives the angle in degrees that turns a towards b, counterclockwise about the normal. The value
// 360 reports that there is no angle to measure, because the normal is null or a point lies too
// close to the axis.
double VyrQelMath::GetAngle(const double origin[3], const double a[3], const double b[3], const double normal[3],
                            double tolerance)
{
  constexpr double kUndecided = 360.0;
  const VyrMathVector n = Vec(normal).Normalized();
  if (n.SquareNorm() == 0.0)
    return kUndecided;
  // Both directions seen in the plane normal to the axis of turn.
  VyrMathVector u = Vec(a) - Vec(origin);
  VyrMathVector v = Vec(b) - Vec(origin);
  u -= (u * n) * n;
  v -= (v * n) * n;
  const double lu = u.Norm();
  const double lv = v.Norm();
  if (lu <= tolerance || lv <= tolerance || lu == 0.0 || lv == 0.0)
    return kUndecided;
  // The tolerance has two uses: it is a length in the test above and a sine in the one below.
  const double sine = ((u ^ v) * n) / (lu * lv);
  const double cosine = (u * v) / (lu * lv);
  // Aligned points within the tolerance give exactly 0 or 180.
  if (std::abs(sine) <= tolerance)
    return cosine > 0.0 ? 0.0 : 180.0;
  double angle = std::atan2(sine, cosine) * VyrRadianToDegree;
  // atan2 gives negative angles for the far half turn: about z, going from the x axis to minus y
  // yields -90, which becomes 270.
  if (angle < 0.0)
    angle += 360.0;
  return angle;
}

double VyrQelMath::GetAngle(const VyrMathPoint& origin, const VyrMathPoint& a, const VyrMathPoint& b,
                            const VyrMathVector& normal, double tolerance)
{
  return GetAngle(origin.Data(), a.Data(), b.Data(), normal.Data(), tolerance);
}

// The angle is in radians, unlike the degrees that GetAngle returns. The result is written after
// the last input is read, so rotated may be the same array as point.
HRESULT VyrQelMath::ComputeRotation(const double point[3], const double origin[3], const double direction[3],
                                    double angle, double rotated[3])
{
  const VyrMathVector k = Vec(direction).Normalized();
  if (k.SquareNorm() == 0.0)
    return E_FAIL;
  // Rodrigues' formula about the axis through the origin.
  const VyrMathVector r = Vec(point) - Vec(origin);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Turning (1, 0, 0) about z by pi / 2 makes the first and last terms vanish and leaves k ^ r =
  // (0, 1, 0).
  const VyrMathVector turned = r * c + (k ^ r) * s + k * ((k * r) * (1.0 - c));
  (Vec(origin) + turned).GetCoord(rotated);
  return S_OK;
}

// Gives the radius of the circle through three points, or -1 when two of them coincide or all are
// aligned within the tolerance; centre is then left unwritten.
double VyrQelMath::ComputeRadius(const double p1[3], const double p2[3], const double p3[3], double tolerance,
                                 double* centre)
{
  const VyrMathVector a = Vec(p1) - Vec(p3);
  const VyrMathVector b = Vec(p2) - Vec(p3);
  const VyrMathVector c = Vec(p1) - Vec(p2);
  const double la = a.Norm(), lb = b.Norm(), lc = c.Norm();
  if (la <= tolerance || lb <= tolerance || lc <= tolerance)
    return -1.0;
  const VyrMathVector cross = a ^ b;
  const double crossNorm = cross.Norm();
  // Aligned: the middle point within the tolerance of the chord through the other two.
  const double longest = std::max({la, lb, lc});
  // The cross product's norm is twice the area, so dividing it by the longest side gives the
  // smallest height of the triangle.
  if (crossNorm / longest <= tolerance || crossNorm == 0.0)
    return -1.0;
  if (centre)
  {
    // This leads from p3 to the centre. For (2, 0, 0), (0, 2, 0) and p3 at the origin, cross is
    // (0, 0, 4) and the offset is (32, 32, 0) / 32 = (1, 1, 0).
    const VyrMathVector offset = ((b * (a * a) - a * (b * b)) ^ cross) / (2.0 * crossNorm * crossNorm);
    (Vec(p3) + offset).GetCoord(centre);
  }
  return la * lb * lc / (2.0 * crossNorm);
}

double VyrQelMath::ComputeMinTriangleHeight(const double p1[3], const double p2[3], const double p3[3])
{
  const double doubleArea = ((Vec(p2) - Vec(p1)) ^ (Vec(p3) - Vec(p1))).Norm();
  const double longest = std::max({(Vec(p2) - Vec(p1)).Norm(), (Vec(p3) - Vec(p2)).Norm(), (Vec(p1) - Vec(p3)).Norm()});
  // The smallest height stands on the longest side: a 3-4-5 triangle gives 12 / 5 = 2.4. Three
  // coincident points give 0 and no division.
  return longest > 0.0 ? doubleArea / longest : 0.0;
}

double VyrQelMath::ComputeTriangleSurface(const double p1[3], const double p2[3], const double p3[3], double tolerance)
{
  const double area = 0.5 * ((Vec(p2) - Vec(p1)) ^ (Vec(p3) - Vec(p1))).Norm();
  // The tolerance is an area here, not a length, and smaller surfaces become exactly 0.
  return area < tolerance ? 0.0 : area;
}

HRESULT VyrQelMath::ComputeNormal(const double p1[3], const double p2[3], const double p3[3], double normal[3])
{
  VyrMathVector n = (Vec(p2) - Vec(p1)) ^ (Vec(p3) - Vec(p1));
  if (n.Normalize() != 0)
  {
    // On failure the output is a null vector, whereas AverageNormal leaves its output as it was.
    VyrMathVector().GetCoord(normal);
    return E_FAIL;
  }
  n.GetCoord(normal);
  return S_OK;
}

HRESULT VyrQelMath::Normalize(double vector[3])
{
  VyrMathVector v = Vec(vector);
  // A vector that cannot be normalised is left unchanged in the caller's array.
  if (v.Normalize() != 0)
    return E_FAIL;
  v.GetCoord(vector);
  return S_OK;
}

HRESULT VyrQelMath::Normalize(VyrMathVector& vector)
{
  return vector.Normalize() == 0 ? S_OK : E_FAIL;
}

HRESULT VyrQelMath::ComputePlaneDirectionsFromNormal(const double normal[3], double u[3], double v[3])
{
  const VyrMathVector n = Vec(normal).Normalized();
  if (n.SquareNorm() == 0.0)
    return E_FAIL;
  // Taking v as n ^ u makes u, v and n a right-handed frame: with n along z and u along x, v lies
  // along y.
  const VyrMathVector first = n.GetOrthogonalVector();
  first.GetCoord(u);
  (n ^ first).GetCoord(v);
  return S_OK;
}

HRESULT VyrQelMath::AverageNormal(int n, const double* points, double normal[3])
{
  if (n < 3 || !points)
    return E_FAIL;
  // Newell: the sum of the cross products of consecutive positions about the first point.
  VyrMathVector sum;
  const VyrMathVector first = Vec(points);
  // The triangles fan out from the first point. Where the outline is concave, some face the other
  // way and subtract, so the sum is still twice the vector area; an outline whose parts cancel out
  // ends in failure below.
  for (int i = 1; i + 1 < n; ++i)
    sum += (Vec(points + 3 * i) - first) ^ (Vec(points + 3 * (i + 1)) - first);
  if (sum.Normalize() != 0)
    return E_FAIL;
  sum.GetCoord(normal);
  return S_OK;
}

HRESULT VyrQelMath::Barycenter(int n, const double* points, double centre[3])
{
  if (n < 1 || !points)
    return E_INVALIDARG;
  VyrMathVector sum;
  for (int i = 0; i < n; ++i)
    sum += Vec(points + 3 * i);
  (sum / n).GetCoord(centre);
  return S_OK;
}

HRESULT VyrQelMath::ComputeMeanPlane(int n, const double* points, double* centre, VyrMathPlane& plane,
                                     double* maxDistance)
{
  if (n < 3 || !points)
    return E_INVALIDARG;
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (int i = 0; i < n; ++i)
    mean += Eigen::Vector3d(points + 3 * i);
  mean /= n;
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
  for (int i = 0; i < n; ++i)
  {
    const Eigen::Vector3d d = Eigen::Vector3d(points + 3 * i) - mean;
    // The sum is not divided by n: only the directions and the ratio of the spreads are used, and
    // a common factor changes neither.
    covariance += d * d.transpose();
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
  const Eigen::Vector3d spread = solver.eigenvalues();  // increasing
  // Aligned (or coincident) points span no plane: their second spread is rounding noise of the first.
  if (!(spread[2] > 0.0) || !(spread[1] > 1.0e-12 * spread[2]))
    return E_FAIL;
  // Eigenvalues come in increasing order, so columns 2 and 1 are the directions of widest spread
  // and span the plane. Column 0, the least spread, is normal to it.
  const Eigen::Vector3d u = solver.eigenvectors().col(2);
  const Eigen::Vector3d v = solver.eigenvectors().col(1);
  const VyrMathPoint origin(mean.x(), mean.y(), mean.z());
  VYR_TRY(plane.Set(origin, VyrMathVector(u.x(), u.y(), u.z()), VyrMathVector(v.x(), v.y(), v.z())));
  if (centre)
    origin.GetCoord(centre);
  if (maxDistance)
  {
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
      largest = std::max(largest, plane.DistanceTo(VyrMathPoint(points + 3 * i)));
    *maxDistance = largest;
  }
  return S_OK;
}

HRESULT VyrQelMath::IsInPlane(int n, const double* points, int& inPlane, double tolerance)
{
  if (n < 1 || !points)
    return E_INVALIDARG;
  // The answer is set to yes beforehand because both early returns below rely on it: fewer than
  // four points, and points that give no mean plane.
  inPlane = 1;
  if (n < 4)
    return S_OK;
  VyrMathPlane plane;
  double largest = 0.0;
  // Aligned points lie in a plane.
  if (FAILED(ComputeMeanPlane(n, points, nullptr, plane, &largest)))
    return S_OK;
  // The farthest point decides, so a single outlier is enough for a no, however close the others
  // lie.
  inPlane = largest <= tolerance ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelMath::Statistics(int n, const double* values, double& minimum, double& maximum, double& mean,
                               double& deviation)
{
  if (n < 1 || !values)
    return E_INVALIDARG;
  minimum = maximum = values[0];
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
  {
    minimum = std::min(minimum, values[i]);
    maximum = std::max(maximum, values[i]);
    sum += values[i];
  }
  mean = sum / n;
  double squares = 0.0;
  for (int i = 0; i < n; ++i)
    squares += (values[i] - mean) * (values[i] - mean);
  // The division is by n, not n - 1: {1, 3} has mean 2 and deviation 1, and a single value has
  // deviation 0.
  deviation = std::sqrt(squares / n);
  return S_OK;
}

HRESULT VyrQelMath::SolveSystem(const double matrix[9], const double rightHandSide[3], double solution[3])
{
  Eigen::Matrix3d a;
  // The nine numbers are read row by row: matrix[1] is row 0, column 1.
  a << matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5], matrix[6], matrix[7], matrix[8];
  // With a precision of 0, only a matrix made entirely of zeros is turned down here; other
  // singular ones go on to the decomposition.
  if (a.isZero(0.0))
    return E_FAIL;
  // The minimum-norm least-squares solution; small singular values (relative) count as zero, so
  // that singular systems such as those of a flat region still get their natural solution.
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
  // The threshold is relative to the largest singular value. For diag(1, 1, 0), the right-hand
  // sides (2, 3, 0) and (2, 3, 5) both give (2, 3, 0), so S_OK does not mean that the equations
  // hold exactly.
  svd.setThreshold(1.0e-10);
  const Eigen::Vector3d x = svd.solve(Eigen::Vector3d(rightHandSide[0], rightHandSide[1], rightHandSide[2]));
  // The caller's array is written only once all three numbers are known to be finite.
  if (!x.allFinite())
    return E_FAIL;
  solution[0] = x[0];
  solution[1] = x[1];
  solution[2] = x[2];
  return S_OK;
}
