/*
 * Holds an affine transformation as a 3 x 3 matrix stored by rows in _m and a translation in _t.
 * Points receive both parts, vectors the matrix only, and several methods rely on that difference
 * to leave the translation out. The product composes two transformations, and inversion goes
 * through ComputeInverse, which reports singular matrices.
 */
#include "VyrMathTransformation.h"

#include "VyrMathLine.h"

#include <algorithm>
#include <cmath>

VyrMathTransformation::VyrMathTransformation(double angle, const VyrMathLine& axis)
{
  // An invalid axis leaves the default-constructed state, the same one that SetIdentity assigns.
  if (!axis.IsValid())
    return;
  // Rodrigues' rotation matrix about the unit direction, then the translation that keeps the axis
  // origin fixed: t = o - R o.
  const VyrMathVector& k = axis.GetDirection();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1.0 - c;
  const double x = k.GetX(), y = k.GetY(), z = k.GetZ();
  // Positive angles turn counterclockwise seen from the tip of the axis: 90 degrees about Z gives
  // c = 0 and s = 1, which sends (1, 0, 0) to (0, 1, 0).
  const double m[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                       t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                       t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  for (int i = 0; i < 9; ++i)
    _m[i] = m[i];
  const VyrMathVector origin = axis.GetOrigin().AsVector();
  // The matrix must be filled before this product, which uses the vector overload and so ignores
  // _t. For 90 degrees about a Z-parallel axis through (1, 0, 0), moved is (0, 1, 0) and the
  // translation becomes (1, -1, 0).
  const VyrMathVector moved = *this * origin;
  for (int i = 0; i < 3; ++i)
    _t[i] = origin[i] - moved[i];
}

VyrMathTransformation::VyrMathTransformation(const VyrMathVector& translation)
{
  for (int i = 0; i < 3; ++i)
    _t[i] = translation[i];
}

HRESULT VyrMathTransformation::GetCoefficients(double coefficients[12]) const
{
  if (!coefficients)
    return E_INVALIDARG;
  // The layout is nine matrix values by rows, then the translation; SetCoefficients reads the same
  // order, so the two round-trip.
  for (int i = 0; i < 9; ++i)
    coefficients[i] = _m[i];
  for (int i = 0; i < 3; ++i)
    coefficients[9 + i] = _t[i];
  return S_OK;
}

HRESULT VyrMathTransformation::SetCoefficients(const double coefficients[12])
{
  if (!coefficients)
    return E_INVALIDARG;
  // Values are stored as given, so the matrix may be singular or no rotation at all.
  for (int i = 0; i < 9; ++i)
    _m[i] = coefficients[i];
  for (int i = 0; i < 3; ++i)
    _t[i] = coefficients[9 + i];
  return S_OK;
}

bool VyrMathTransformation::IsIdentity(double tolerance) const
{
  static constexpr double kIdentity[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  for (int i = 0; i < 9; ++i)
    if (std::abs(_m[i] - kIdentity[i]) > tolerance)
      return false;
  for (int i = 0; i < 3; ++i)
    if (std::abs(_t[i]) > tolerance)
      return false;
  return true;
}

bool VyrMathTransformation::IsRotation(double tolerance) const
{
  bool identity = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k)
        dot += _m[k * 3 + i] * _m[k * 3 + j];
      // Dot products of the columns must form the identity matrix, which makes the transformation
      // free of scaling and shear.
      if (std::abs(dot - (i == j ? 1.0 : 0.0)) > tolerance)
        return false;
      identity = identity && std::abs(_m[i * 3 + j] - (i == j ? 1.0 : 0.0)) <= tolerance;
    }
  // Mirrors such as diag(1, 1, -1) also pass the column test, and only the determinant of -1
  // excludes them. The identity is not reported as a rotation, and the translation plays no part.
  return !identity && std::abs(Determinant() - 1.0) <= tolerance;
}

void VyrMathTransformation::SetIdentity()
{
  *this = VyrMathTransformation();
}

double VyrMathTransformation::Determinant() const
{
  return _m[0] * (_m[4] * _m[8] - _m[5] * _m[7]) - _m[1] * (_m[3] * _m[8] - _m[5] * _m[6]) +
         _m[2] * (_m[3] * _m[7] - _m[4] * _m[6]);
}

HRESULT VyrMathTransformation::ComputeInverse(VyrMathTransformation& inverse) const
{
  const double determinant = Determinant();
  // The determinant grows with the cube of the coefficients, hence the cubed scale in the limit. A
  // uniform scaling by 1e-5 has a determinant of 1e-15 against a limit near 1e-29, so it still
  // inverts.
  double scale = 0.0;
  for (double coefficient : _m)
    scale = std::max(scale, std::abs(coefficient));
  // Singular relative to the size of the matrix.
  if (scale == 0.0 || std::abs(determinant) <= 1.0e-14 * scale * scale * scale)
    return E_FAIL;
  VyrMathTransformation result;
  const double* m = _m;
  // These are the cofactors, transposed and divided by the determinant.
  result._m[0] = (m[4] * m[8] - m[5] * m[7]) / determinant;
  result._m[1] = (m[2] * m[7] - m[1] * m[8]) / determinant;
  result._m[2] = (m[1] * m[5] - m[2] * m[4]) / determinant;
  result._m[3] = (m[5] * m[6] - m[3] * m[8]) / determinant;
  result._m[4] = (m[0] * m[8] - m[2] * m[6]) / determinant;
  result._m[5] = (m[2] * m[3] - m[0] * m[5]) / determinant;
  result._m[6] = (m[3] * m[7] - m[4] * m[6]) / determinant;
  result._m[7] = (m[1] * m[6] - m[0] * m[7]) / determinant;
  result._m[8] = (m[0] * m[4] - m[1] * m[3]) / determinant;
  // The inverse translation is -R^-1 t.
  const VyrMathVector moved = result * VyrMathVector(_t[0], _t[1], _t[2]);
  for (int i = 0; i < 3; ++i)
    result._t[i] = -moved[i];
  // Assigning last lets `inverse` be this very object, and leaves it unchanged on failure.
  inverse = result;
  return S_OK;
}

VyrMathTransformation VyrMathTransformation::Inverse() const
{
  VyrMathTransformation inverse;
  // A singular matrix silently yields the identity here; callers that must tell the difference
  // need ComputeInverse.
  if (FAILED(ComputeInverse(inverse)))
    inverse.SetIdentity();
  return inverse;
}

VyrMathVector VyrMathTransformation::operator*(const VyrMathVector& vector) const
{
  double out[3];
  ApplyToVector(vector.Data(), out);
  return VyrMathVector(out);
}

VyrMathPoint VyrMathTransformation::operator*(const VyrMathPoint& point) const
{
  double out[3];
  ApplyToPoint(point.Data(), out);
  return VyrMathPoint(out);
}

VyrMathTransformation VyrMathTransformation::operator*(const VyrMathTransformation& other) const
{
  VyrMathTransformation result;
  for (int row = 0; row < 3; ++row)
  {
    for (int column = 0; column < 3; ++column)
    {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += _m[row * 3 + k] * other._m[k * 3 + column];
      result._m[row * 3 + column] = sum;
    }
    // The right operand acts first, so its translation goes through this matrix: a 90 degree turn
    // about Z times a translation by (1, 0, 0) has the translation (0, 1, 0).
    double translation = _t[row];
    for (int k = 0; k < 3; ++k)
      translation += _m[row * 3 + k] * other._t[k];
    result._t[row] = translation;
  }
  return result;
}

void VyrMathTransformation::ApplyToPoint(const double in[3], double out[3]) const
{
  // The input is copied before any output is written, so `in` and `out` may be the same array.
  double x = in[0], y = in[1], z = in[2];
  out[0] = _m[0] * x + _m[1] * y + _m[2] * z + _t[0];
  out[1] = _m[3] * x + _m[4] * y + _m[5] * z + _t[1];
  out[2] = _m[6] * x + _m[7] * y + _m[8] * z + _t[2];
}

void VyrMathTransformation::ApplyToVector(const double in[3], double out[3]) const
{
  double x = in[0], y = in[1], z = in[2];
  out[0] = _m[0] * x + _m[1] * y + _m[2] * z;
  out[1] = _m[3] * x + _m[4] * y + _m[5] * z;
  out[2] = _m[6] * x + _m[7] * y + _m[8] * z;
}

bool VyrMathTransformation::operator==(const VyrMathTransformation& other) const
{
  // Exact comparison, so results that differ only by rounding are unequal.
  for (int i = 0; i < 9; ++i)
    if (_m[i] != other._m[i])
      return false;
  for (int i = 0; i < 3; ++i)
    if (_t[i] != other._t[i])
      return false;
  return true;
}
