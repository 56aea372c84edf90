// A position in space. Differences of points are vectors; a point plus a vector is a point.
#pragma once

#include "VyrMathVector.h"

class VyrMathPoint
{
public:
  constexpr VyrMathPoint() = default;
  constexpr VyrMathPoint(double x, double y, double z) : _v(x, y, z) {}
  explicit VyrMathPoint(const double coordinates[3]) : _v(coordinates) {}
  explicit constexpr VyrMathPoint(const VyrMathVector& position) : _v(position) {}

  constexpr double GetX() const { return _v.GetX(); }
  constexpr double GetY() const { return _v.GetY(); }
  constexpr double GetZ() const { return _v.GetZ(); }
  void SetX(double x) { _v.SetX(x); }
  void SetY(double y) { _v.SetY(y); }
  void SetZ(double z) { _v.SetZ(z); }
  void SetCoord(double x, double y, double z) { _v.SetCoord(x, y, z); }
  void SetCoord(const double coordinates[3]) { _v.SetCoord(coordinates); }
  void GetCoord(double& x, double& y, double& z) const { _v.GetCoord(x, y, z); }
  void GetCoord(double coordinates[3]) const { _v.GetCoord(coordinates); }
  constexpr double operator[](int i) const { return _v[i]; }
  constexpr double& operator[](int i) { return _v[i]; }
  constexpr const double* Data() const { return _v.Data(); }
  constexpr double* Data() { return _v.Data(); }

  // The position as a vector from the origin.
  constexpr const VyrMathVector& AsVector() const { return _v; }

  constexpr VyrMathVector operator-(const VyrMathPoint& p) const { return _v - p._v; }
  constexpr VyrMathPoint operator+(const VyrMathVector& v) const { return VyrMathPoint(_v + v); }
  constexpr VyrMathPoint operator-(const VyrMathVector& v) const { return VyrMathPoint(_v - v); }
  VyrMathPoint& operator+=(const VyrMathVector& v) { _v += v; return *this; }
  VyrMathPoint& operator-=(const VyrMathVector& v) { _v -= v; return *this; }
  constexpr bool operator==(const VyrMathPoint&) const = default;

  constexpr double SquareDistanceTo(const VyrMathPoint& p) const { return (_v - p._v).SquareNorm(); }
  double DistanceTo(const VyrMathPoint& p) const { return (_v - p._v).Norm(); }
  // The same to a point given by its three coordinates, for the routines that keep points in arrays.
  double SquareDistanceTo(const double coordinates[3]) const
  {
    return SquareDistanceTo(VyrMathPoint(coordinates));
  }
  double DistanceTo(const double coordinates[3]) const { return DistanceTo(VyrMathPoint(coordinates)); }

  // The midpoint of two points.
  static constexpr VyrMathPoint Middle(const VyrMathPoint& a, const VyrMathPoint& b)
  {
    return VyrMathPoint((a._v + b._v) * 0.5);
  }

private:
  VyrMathVector _v;
};

inline const VyrMathPoint VyrMathO(0.0, 0.0, 0.0);
