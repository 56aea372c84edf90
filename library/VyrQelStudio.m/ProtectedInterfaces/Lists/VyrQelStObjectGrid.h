// A bucket grid over studio objects, to find those near a point. Filling a grid chains the
// objects of a bucket through their work word, so it overwrites the work word of every object it
// holds; the grid owns nothing.
#pragma once

#include "VyrResult.h"

class VyrQelStListOfObjects;
class VyrQelStObject;

class VyrQelStObjectGrid
{
public:
  explicit VyrQelStObjectGrid(double tolerance);
  virtual ~VyrQelStObjectGrid();

  HRESULT FillGrid(int n, VyrQelStObject* const* objects);
  // The objects whose box, widened by the tolerance, holds the point.
  HRESULT GetObjectsAtLocation(const double point[3], VyrQelStListOfObjects& objects) const;

  VyrQelStObjectGrid(const VyrQelStObjectGrid&) = delete;
  VyrQelStObjectGrid& operator=(const VyrQelStObjectGrid&) = delete;

private:
  void DimensionBox(int n);
  int BucketOf(const double point[3]) const;

  double _Tolerance;
  double _Min[3] = {};
  double _Max[3] = {};
  double _Extent[3] = {};
  VyrQelStObject** _Buckets = nullptr;
  int _NbBuckets = 0;
  int _Cells[3] = {};
};
