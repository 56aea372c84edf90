// The input surface of a remeshing, kept as it was given: the remeshed vertices are projected back
// onto it, ridge vertices onto its ridge polylines, and it carries the local size at every point.
#pragma once

#include "VyrMathPoint.h"

#include <array>
#include <unordered_map>
#include <vector>

class VyrRemeshSurface
{
public:
  // `triangles` and `ridges` number the vertices of `vertices` from 0.
  VyrRemeshSurface(const std::vector<VyrMathPoint>& vertices, const std::vector<std::array<int, 3>>& triangles,
                   const std::vector<std::array<int, 2>>& ridges);

  // Sets the local size at the vertices: `target` lowered where the sag would be exceeded, bounded by
  // `minSize` and `maxSize`, then graded so that neighbours differ by at most the ratio `gradation`.
  void ComputeSizes(double target, double minSize, double maxSize, double sag, double gradation);

  // The closest point of the surface, and the local size there.
  VyrMathPoint Project(const VyrMathPoint& p, double* size = nullptr) const;
  // The closest point of the ridge polylines (the point itself when there is no ridge).
  VyrMathPoint ProjectOnRidge(const VyrMathPoint& p, double* size = nullptr) const;
  // The unit normal of the surface at the closest point of `p`.
  VyrMathVector Normal(const VyrMathPoint& p) const;

private:
  struct Hit
  {
    VyrMathPoint point;
    int element = -1;
    double u = 0.0, v = 0.0, w = 0.0;  // barycentric weights of the element's vertices
  };
  using Cell = std::array<long long, 3>;

  Hit Closest(const VyrMathPoint& p, bool onRidge) const;
  Cell CellOf(const VyrMathPoint& p) const;
  static long long Key(const Cell& c);
  void Insert(int element, const VyrMathPoint& low, const VyrMathPoint& high, bool ridge);
  double SizeAt(const Hit& hit, bool onRidge) const;

  std::vector<VyrMathPoint> _vertices;
  std::vector<std::array<int, 3>> _triangles;
  std::vector<std::array<int, 2>> _ridges;
  std::vector<VyrMathVector> _normals;  // of the triangles
  std::vector<double> _sizes;           // at the vertices
  double _cell = 1.0;
  std::unordered_map<long long, std::vector<int>> _triangleCells;
  std::unordered_map<long long, std::vector<int>> _ridgeCells;
};
