// An affine transformation: a 3x3 matrix and a translation, twelve coefficients in all. A point is
// mapped by matrix and translation; a vector by the matrix only.
//
// Coefficient order: the matrix by rows (a11 a12 a13 a21 a22 a23 a31 a32 a33), then the translation
// (t1 t2 t3). The default transformation is the identity.
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrResult.h"

class VyrMathLine;

class VyrMathTransformation
{
public:
  VyrMathTransformation() = default;
  explicit VyrMathTransformation(const double coefficients[12]) { SetCoefficients(coefficients); }
  // The rotation by an angle (radians, right-handed about the line's direction) about a line.
  VyrMathTransformation(double angle, const VyrMathLine& axis);
  // A pure translation.
  explicit VyrMathTransformation(const VyrMathVector& translation);

  HRESULT GetCoefficients(double coefficients[12]) const;
  void GetCoef(double coefficients[12]) const { GetCoefficients(coefficients); }
  HRESULT SetCoefficients(const double coefficients[12]);
  // One coefficient of the matrix (row, column from 0 to 2).
  double GetMatrixCoef(int row, int column) const { return _m[row * 3 + column]; }
  VyrMathVector GetTranslation() const { return VyrMathVector(_t[0], _t[1], _t[2]); }
  // The translation vector, by the name the mesh-editing moves use.
  VyrMathVector GetVector() const { return GetTranslation(); }

  // True when the twelve coefficients are those of the identity within the tolerance.
  bool IsIdentity(double tolerance = 0.0) const;
  // True when the matrix turns space without stretching or mirroring it (orthonormal, determinant
  // 1) and is not the identity matrix; the translation may be anything.
  bool IsRotation(double tolerance = 1e-9) const;
  void SetIdentity();

  // The inverse transformation. E_FAIL, and the output untouched, when the matrix is singular.
  HRESULT ComputeInverse(VyrMathTransformation& inverse) const;
  VyrMathTransformation Inverse() const;
  double Determinant() const;

  VyrMathPoint operator*(const VyrMathPoint& point) const;
  VyrMathVector operator*(const VyrMathVector& vector) const;
  // The composition: (a * b) applied to p is a applied to (b applied to p).
  VyrMathTransformation operator*(const VyrMathTransformation& other) const;

  // Maps three coordinates as a point (matrix and translation) or as a vector (matrix only); input
  // and output may be the same array.
  void ApplyToPoint(const double in[3], double out[3]) const;
  void ApplyToVector(const double in[3], double out[3]) const;

  bool operator==(const VyrMathTransformation& other) const;

private:
  double _m[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  double _t[3] = {0.0, 0.0, 0.0};
};
