// A piece of geometry attached to a partition: points on support (owned), indices into them and
// the partitions it relates to, with a shape type and an identifier. Connecting it to a partition
// registers it there; deleting it unregisters it.
#pragma once

#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrMathBox;
class VyrQelPointOnSupport;

class VyrQelStSubGeometry
{
public:
  enum ShapeType : int
  {
    Unset = -1,
  };

  VyrQelStSubGeometry();
  virtual ~VyrQelStSubGeometry();

  HRESULT ConnectToPartition(VyrIQelStPartition* partition);
  // Takes over the points; E_FAIL for the type -1.
  HRESULT SetGeometries(int type, const VyrRawCollint& indices, const VyrQelList<VyrQelPointOnSupport>& points,
                        const VyrQelStListOfPartitions& partitions);
  HRESULT GetGeometries(VyrRawCollint& indices, VyrQelList<VyrQelPointOnSupport>& points,
                        VyrQelStListOfPartitions& partitions) const;
  HRESULT ComputeBox(VyrMathBox& box) const;
  VyrIQelStPartition* GetPartition() const { return _Partition; }
  // For the partition that deletes its sub-geometries.
  void ForgetPartition() { _Partition = nullptr; }
  int GetShapeType() const { return _ShapeType; }
  unsigned int GetTag() const { return _Tag; }
  int GetShapeId() const { return _ShapeId; }
  void SetShapeId(int id) { _ShapeId = id; }

  VyrQelStSubGeometry(const VyrQelStSubGeometry&) = delete;
  VyrQelStSubGeometry& operator=(const VyrQelStSubGeometry&) = delete;

private:
  VyrIQelStPartition* _Partition = nullptr;
  VyrRawCollint _Indices;
  VyrQelList<VyrQelPointOnSupport> _Points;
  VyrQelStListOfPartitions _Partitions;
  int _ShapeType = Unset;
  unsigned int _Tag;
  int _ShapeId = 0;
};
