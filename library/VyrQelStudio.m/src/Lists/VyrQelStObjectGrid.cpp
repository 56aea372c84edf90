// A hashed regular grid over the centres of studio objects. The cell size follows the largest
// object, so that an object near a point has its centre in the point's cell or in a neighbour; the
// cells are hashed into a tenth as many buckets as objects, and the objects of a bucket are chained
// through their work word.
#include "VyrQelStObjectGrid.h"

#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr double kEmptyLow = 1e50;
constexpr double kMargin = 1.01;            // of the half cell, around the objects' box
constexpr double kMostCells = 2e9;          // per axis, so that a cell index fits 32 bits
constexpr int kObjectsPerBucket = 10;
}  // namespace

VyrQelStObjectGrid::VyrQelStObjectGrid(double tolerance) : _Tolerance(tolerance)
{
}

VyrQelStObjectGrid::~VyrQelStObjectGrid()
{
  delete[] _Buckets;
}

HRESULT VyrQelStObjectGrid::FillGrid(int n, VyrQelStObject* const* objects)
{
  if (!objects || n <= 0)
    return VYR_FAIL("no objects are given");

  for (int axis = 0; axis < 3; ++axis)
  {
    _Min[axis] = kEmptyLow;
    _Max[axis] = -kEmptyLow;
    _Extent[axis] = 0.0;
  }
  std::vector<double> centres;
  centres.reserve(3 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    if (!objects[i])
      return VYR_FAIL("an object of the grid is null");
    double low[3];
    double high[3];
    objects[i]->GetBox(low, high);
    for (int axis = 0; axis < 3; ++axis)
    {
      _Min[axis] = std::min(_Min[axis], low[axis]);
      _Max[axis] = std::max(_Max[axis], high[axis]);
      _Extent[axis] = std::max(_Extent[axis], high[axis] - low[axis]);
      centres.push_back(0.5 * (low[axis] + high[axis]));
    }
  }

  DimensionBox(n);
  if (!_Buckets)
    return E_OUTOFMEMORY;
  for (int i = 0; i < n; ++i)
  {
    const double* centre = &centres[3 * static_cast<std::size_t>(i)];
    const std::uint32_t cell[3] = {CellOf(centre, 0), CellOf(centre, 1), CellOf(centre, 2)};
    VyrQelStObject*& head = _Buckets[BucketOf(cell)];
    objects[i]->SetWorkAsPtr(head);
    head = objects[i];
  }
  return S_OK;
}

HRESULT VyrQelStObjectGrid::GetObjectsAtLocation(const double point[3], VyrQelStListOfObjects& objects) const
{
  if (!_Buckets)
    return S_OK;
  for (int axis = 0; axis < 3; ++axis)
    if (_Min[axis] >= point[axis] || point[axis] >= _Max[axis])
      return S_OK;

  std::uint32_t first[3];
  for (int axis = 0; axis < 3; ++axis)
    first[axis] = CellOf(point, axis) - 1u;
  std::uint32_t visited[27];
  int nbVisited = 0;
  for (std::uint32_t dx = 0; dx < 3; ++dx)
    for (std::uint32_t dy = 0; dy < 3; ++dy)
      for (std::uint32_t dz = 0; dz < 3; ++dz)
      {
        const std::uint32_t cell[3] = {first[0] + dx, first[1] + dy, first[2] + dz};
        const std::uint32_t bucket = BucketOf(cell);
        if (std::find(visited, visited + nbVisited, bucket) != visited + nbVisited)
          continue;
        visited[nbVisited++] = bucket;
        for (VyrQelStObject* object = _Buckets[bucket]; object;
             object = static_cast<VyrQelStObject*>(object->GetWorkAsPtr()))
          objects.Add(object);
      }
  return S_OK;
}

void VyrQelStObjectGrid::DimensionBox(int n)
{
  for (int axis = 0; axis < 3; ++axis)
  {
    const double half = 0.5 * _Extent[axis] + _Tolerance;
    _Min[axis] -= kMargin * half;
    _Max[axis] += kMargin * half;
    const double span = _Max[axis] - _Min[axis];
    const double size = span / half > kMostCells ? span / kMostCells : half;
    // Objects that are all one point, with no tolerance, share one cell.
    _Extent[axis] = size > 0.0 ? 1.0 / size : 0.0;
  }
  delete[] _Buckets;
  _NbBuckets = n / kObjectsPerBucket + 1;
  _Buckets = new (std::nothrow) VyrQelStObject*[static_cast<std::size_t>(_NbBuckets)]();
  if (!_Buckets)
    _NbBuckets = 0;
}

std::uint32_t VyrQelStObjectGrid::CellOf(const double point[3], int axis) const
{
  return static_cast<std::uint32_t>(std::trunc((point[axis] - _Min[axis]) * _Extent[axis]));
}

std::uint32_t VyrQelStObjectGrid::BucketOf(const std::uint32_t cell[3]) const
{
  return (cell[0] * cell[0] + cell[1] * cell[1] + cell[2] * cell[2]) % static_cast<std::uint32_t>(_NbBuckets);
}
