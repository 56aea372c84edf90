// The medial skeleton of a domain bounded by closed loops of points (an outer boundary and holes).
//
// The loops are sampled at a quarter of the size (a thousandth of the boundary's extent when the size
// is 0, coarser when there would be more than 3000 samples), triangulated (Delaunay) in the plane of
// the boundary, and the centres of the triangles that lie inside the domain are the points of the
// skeleton. Simplification mode 1 keeps only the points whose two nearest boundary points are seen at
// an angle of at least 180 - 2 x angle degrees, which drops the short branches that run into the
// corners of the boundary; mode 0 keeps every point between two boundary points that are not
// neighbours. The points are chained into edges between branch points and ends.
//
// With a size, an edge keeps its two ends and, between them, the points nearest to an even division
// of its length into steps of about the size, and each point's boundary points are the nearest
// points of its two sides, so that along a strip both move by about the size from one point to the
// next. With a size of 0 every point of the triangulation is kept, between two boundary samples.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrQelListOfPath;
class VyrQelMedialSkeleton;

class VyrQelMedialAxisComputation
{
public:
  // `loopPointCounts[l]` points of loop l, one loop after the other in `coordinates` (3 doubles a
  // point); the paths name the geometry (kept for the caller, not read).
  VyrQelMedialAxisComputation(const VyrQelListOfPath* paths, int nbLoops, const int* loopPointCounts,
                              const double* coordinates, double size);

  // How the points of each loop divide into curves: loopSizes[l] curves in loop l, then for every
  // curve in order its number of points, its orientation (below 1: its points run against the
  // curve), the curve and its start vertex as the caller knows them. E_INVALIDARG when the counts do
  // not add up to the loops' points.
  HRESULT AddBoundaryData(const int* loopSizes, const int* pointsPerCurve, const int* orientations,
                          const void* const* curves, const void* const* vertices);
  // Mode 0 or 1 and its angle in degrees.
  HRESULT SetSimplification(int mode, double angle);

  // A new skeleton (the caller holds its reference). E_FAIL when the boundary has fewer than three
  // points, spans no plane, or leaves no skeleton point.
  HRESULT Compute(VyrQelMedialSkeleton*& skeleton);

private:
  struct Curve
  {
    int loop = 0;
    int position = 0;
    int first = 0;  // index of its first point in the coordinates
    int count = 0;
    int orientation = 1;
    const void* curve = nullptr;
  };

  int _nbLoops;
  std::vector<int> _loopCounts;
  std::vector<double> _coordinates;
  double _size;
  std::vector<Curve> _curves;
  int _mode = 0;
  double _angle = 30.0;
};
