// A bucket grid over studio objects, to find those near a point. Filling a grid chains the
// objects of a bucket through their work word, so it overwrites the work word of every object it
// holds; the grid owns nothing.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelStListOfObjects;
class VyrQelStObject;

class VyrQelStObjectGrid
{
public:
  explicit VyrQelStObjectGrid(double tolerance);
  virtual ~VyrQelStObjectGrid();

  HRESULT FillGrid(int n, VyrQelStObject* const* objects);
  // Appends the objects whose centre lies in the cell of the point or in one of its 26 neighbours,
  // and others that share their buckets: callers filter by distance. Nothing for a point outside
  // the grid's box.
  HRESULT GetObjectsAtLocation(const double point[3], VyrQelStListOfObjects& objects) const;

  VyrQelStObjectGrid(const VyrQelStObjectGrid&) = delete;
  VyrQelStObjectGrid& operator=(const VyrQelStObjectGrid&) = delete;

private:
  void DimensionBox(int n);
  // The cell of a coordinate along an axis, and the bucket of a cell (unsigned 32-bit arithmetic,
  // so that the cell before the first wraps round).
  std::uint32_t CellOf(const double point[3], int axis) const;
  std::uint32_t BucketOf(const std::uint32_t cell[3]) const;

  double _Tolerance;
  double _Min[3] = {};
  double _Max[3] = {};
  double _Extent[3] = {};
  VyrQelStObject** _Buckets = nullptr;
  int _NbBuckets = 0;
};
