// A vector of three doubles: the one type through which all geometric arithmetic goes.
//
// Points, directions and displacements are all computed with it; `VyrMathPoint` is a position that
// converts to and from it. Lengths are millimetres, angles radians.
#pragma once

#include <cmath>

class VyrMathVector
{
public:
  constexpr VyrMathVector() = default;
  constexpr VyrMathVector(double x, double y, double z) : _c{x, y, z} {}
  explicit VyrMathVector(const double coordinates[3]) : _c{coordinates[0], coordinates[1], coordinates[2]} {}

  constexpr double GetX() const { return _c[0]; }
  constexpr double GetY() const { return _c[1]; }
  constexpr double GetZ() const { return _c[2]; }
  void SetX(double x) { _c[0] = x; }
  void SetY(double y) { _c[1] = y; }
  void SetZ(double z) { _c[2] = z; }
  void SetCoord(double x, double y, double z) { _c[0] = x; _c[1] = y; _c[2] = z; }
  void SetCoord(const double coordinates[3]) { SetCoord(coordinates[0], coordinates[1], coordinates[2]); }
  void GetCoord(double& x, double& y, double& z) const { x = _c[0]; y = _c[1]; z = _c[2]; }
  void GetCoord(double coordinates[3]) const { GetCoord(coordinates[0], coordinates[1], coordinates[2]); }

  // Coordinate 0, 1 or 2, and the three coordinates as an array, for the routines that take arrays.
  constexpr double operator[](int i) const { return _c[i]; }
  constexpr double& operator[](int i) { return _c[i]; }
  constexpr const double* Data() const { return _c; }
  constexpr double* Data() { return _c; }

  constexpr VyrMathVector operator+(const VyrMathVector& v) const { return {_c[0] + v._c[0], _c[1] + v._c[1], _c[2] + v._c[2]}; }
  constexpr VyrMathVector operator-(const VyrMathVector& v) const { return {_c[0] - v._c[0], _c[1] - v._c[1], _c[2] - v._c[2]}; }
  constexpr VyrMathVector operator-() const { return {-_c[0], -_c[1], -_c[2]}; }
  constexpr VyrMathVector operator*(double s) const { return {_c[0] * s, _c[1] * s, _c[2] * s}; }
  constexpr VyrMathVector operator/(double s) const { return {_c[0] / s, _c[1] / s, _c[2] / s}; }
  friend constexpr VyrMathVector operator*(double s, const VyrMathVector& v) { return v * s; }
  VyrMathVector& operator+=(const VyrMathVector& v) { return *this = *this + v; }
  VyrMathVector& operator-=(const VyrMathVector& v) { return *this = *this - v; }
  VyrMathVector& operator*=(double s) { return *this = *this * s; }
  VyrMathVector& operator/=(double s) { return *this = *this / s; }
  constexpr bool operator==(const VyrMathVector& v) const
  {
    return _c[0] == v._c[0] && _c[1] == v._c[1] && _c[2] == v._c[2];
  }

  // Scalar product.
  constexpr double operator*(const VyrMathVector& v) const { return _c[0] * v._c[0] + _c[1] * v._c[1] + _c[2] * v._c[2]; }
  constexpr double Dot(const VyrMathVector& v) const { return *this * v; }
  double Dot(const double coordinates[3]) const { return *this * VyrMathVector(coordinates); }
  // Vector product.
  constexpr VyrMathVector operator^(const VyrMathVector& v) const
  {
    return {_c[1] * v._c[2] - _c[2] * v._c[1], _c[2] * v._c[0] - _c[0] * v._c[2],
            _c[0] * v._c[1] - _c[1] * v._c[0]};
  }
  constexpr VyrMathVector Cross(const VyrMathVector& v) const { return *this ^ v; }

  constexpr double SquareNorm() const { return *this * *this; }
  double Norm() const { return std::sqrt(SquareNorm()); }
  // The norm through std::hypot, whose squares neither overflow nor underflow; its last bit may differ
  // from that of Norm(), so a computation keeps the one it was tuned with.
  double HypotNorm() const { return std::hypot(_c[0], _c[1], _c[2]); }

  // Makes the vector unit length. A zero vector is left as it is and the result is -1; else 0.
  int Normalize()
  {
    const double norm = Norm();
    if (norm == 0.0)
      return -1;
    *this /= norm;
    return 0;
  }
  // The unit vector of the same direction, or the zero vector.
  VyrMathVector Normalized() const
  {
    VyrMathVector unit = *this;
    unit.Normalize();
    return unit;
  }

  // The angle to another vector in radians, from 0 to pi; 0 when either is zero.
  double GetAngleTo(const VyrMathVector& v) const
  {
    // atan2 of the cross and dot products keeps its precision near 0 and pi, where acos loses it.
    const double cross = (*this ^ v).Norm();
    const double dot = *this * v;
    if (cross == 0.0 && dot == 0.0)
      return 0.0;
    return std::atan2(cross, dot);
  }
  // The angle to another vector turning about a reference normal, in radians from 0 to 2 pi.
  double GetAngleTo(const VyrMathVector& v, const VyrMathVector& normal) const;

  // A unit vector perpendicular to this one (this one need not be unit); the zero vector for zero.
  VyrMathVector GetOrthogonalVector() const;

private:
  double _c[3] = {0.0, 0.0, 0.0};
};

inline const VyrMathVector VyrMathI(1.0, 0.0, 0.0);
inline const VyrMathVector VyrMathJ(0.0, 1.0, 0.0);
inline const VyrMathVector VyrMathK(0.0, 0.0, 1.0);
