// An axis-aligned box. A new box is empty: it contains nothing and extending it by a point makes it
// that point. Lengths are millimetres.
#pragma once

#include "VyrMathPoint.h"

class VyrMathTransformation;

class VyrMathBox
{
public:
  VyrMathBox() = default;
  VyrMathBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
  {
    SetExtremities(xmin, xmax, ymin, ymax, zmin, zmax);
  }
  // The smallest box of two corners given in any order.
  VyrMathBox(const VyrMathPoint& a, const VyrMathPoint& b);

  bool IsEmpty() const { return _low[0] > _high[0] || _low[1] > _high[1] || _low[2] > _high[2]; }
  void SetToEmpty();

  void SetExtremities(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
  void GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) const;
  VyrMathPoint GetLow() const { return VyrMathPoint(_low); }
  VyrMathPoint GetHigh() const { return VyrMathPoint(_high); }
  VyrMathPoint GetCenter() const;
  // The size along each axis (0 for an empty box) and the length of the diagonal.
  double GetSize(int axis) const;
  double GetDiagonal() const;
  double Volume() const;

  // Extends the box to contain a point, three coordinates, or another box.
  void AddInside(const VyrMathPoint& point);
  void AddInside(const double coordinates[3]);
  void AddInside(const VyrMathBox& box);
  void Extend(const VyrMathPoint& point) { AddInside(point); }
  void Extend(const VyrMathBox& box) { AddInside(box); }
  // Grows the box by a distance on every side (shrinks it for a negative one); an empty box stays empty.
  void Inflate(double distance);

  // Containment and overlap, each widened by a tolerance; an empty box contains and meets nothing.
  bool IsContaining(const VyrMathPoint& point, double tolerance = 0.0) const;
  bool IsContaining(const double coordinates[3], double tolerance = 0.0) const;
  bool IsContaining(const VyrMathBox& box, double tolerance = 0.0) const;
  bool IsIntersecting(const VyrMathBox& box, double tolerance = 0.0) const;
  // The common part of two boxes; empty when they do not meet.
  VyrMathBox Intersection(const VyrMathBox& box) const;

  // Squared distance to a point or a box, 0 when they meet. The largest double for an empty box.
  double SquareDistanceTo(const VyrMathPoint& point) const;
  double SquareDistanceTo(const VyrMathBox& box) const;
  double DistanceTo(const VyrMathPoint& point) const;
  double DistanceTo(const VyrMathBox& box) const;

  // The box of the eight transformed corners.
  VyrMathBox Transformed(const VyrMathTransformation& transformation) const;

private:
  double _low[3] = {1.0, 1.0, 1.0};
  double _high[3] = {-1.0, -1.0, -1.0};
};
