// A piece of geometry attached to a partition: its points (owned), indices into them and the
// partitions it relates to.
#include "VyrQelStSubGeometry.h"

#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTraceServices.h"

#include <atomic>

namespace
{
constexpr const char* kClassName = "VyrQelStSubGeometry";

unsigned int NextTag()
{
  // Atomic, so objects built on several threads at once still get distinct tags. The first tag is
  // 1; 0 is not handed out unless the counter wraps.
  static std::atomic<unsigned int> counter{0};
  return ++counter;
}
}  // namespace

VyrQelStSubGeometry::VyrQelStSubGeometry() : _Tag(NextTag())
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStSubGeometry::~VyrQelStSubGeometry()
{
  // The partition drops its link first, while this object and its points are still whole.
  if (_Partition)
    _Partition->RemoveSubGeometry(this);
  _Partition = nullptr;
  for (int i = 0; i < _Points.Size() && _Points[i]; ++i)
    delete _Points[i];
  _Points.RemoveAll();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrQelStSubGeometry::ConnectToPartition(VyrIQelStPartition* partition)
{
  // At most one partition at a time: a second call fails, even with the same partition, and leaves
  // the link as it was.
  if (_Partition)
    return VYR_FAIL("the sub-geometry is already connected to a partition");
  _Partition = partition;
  if (!_Partition)
    return VYR_FAIL("no partition to connect to");
  return _Partition->AddSubGeometry(this);
}

HRESULT VyrQelStSubGeometry::SetGeometries(int type, const VyrRawCollint& indices,
                                           const VyrQelList<VyrQelPointOnSupport>& points,
                                           const VyrQelStListOfPartitions& partitions)
{
  if (type == Unset)
    return E_FAIL;
  _ShapeType = type;
  _Indices = indices;
  // The points held so far are ours: those that the new set does not take over go now.
  for (int i = 0; i < _Points.Size() && _Points[i]; ++i)
  {
    // Pointers are compared, not coordinates: with {A, B} held and {B, C} given, only A is
    // deleted, B survives and C becomes ours.
    bool kept = false;
    for (int j = 0; j < points.Size() && !kept; ++j)
      kept = points[j] == _Points[i];
    if (!kept)
      delete _Points[i];
  }
  _Points = points;
  _Partitions = partitions;
  return S_OK;
}

HRESULT VyrQelStSubGeometry::GetGeometries(VyrRawCollint& indices, VyrQelList<VyrQelPointOnSupport>& points,
                                           VyrQelStListOfPartitions& partitions) const
{
  // The points handed out stay owned by this object, so the caller must not delete them.
  if (_ShapeType == Unset)
    return E_FAIL;
  indices = _Indices;
  points = _Points;
  partitions = _Partitions;
  return S_OK;
}

HRESULT VyrQelStSubGeometry::ComputeBox(VyrMathBox& box) const
{
  box.SetToEmpty();
  for (int k = 1; k <= _Indices.Size(); ++k)
  {
    // The index array is read from 1, but its values count from 0: with three points, 2 is the
    // last one and 3 is skipped. If nothing qualifies the box stays empty.
    const int index = _Indices[k];
    if (index >= 0 && index < _Points.Size() && _Points[index])
      box.AddInside(_Points[index]->GetCoordinates());
  }
  return S_OK;
}
