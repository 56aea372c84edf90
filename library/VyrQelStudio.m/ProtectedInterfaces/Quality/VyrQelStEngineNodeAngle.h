// The angle of every node of a face partition, in degrees (360 inside the surface, less at the
// corners of its boundary), computed once per partition and cached until another partition is
// asked for.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrIQelStPartition;
class VyrQelMapPtrToDouble;
class VyrQelStNode;

class VyrQelStEngineNodeAngle
{
public:
  VyrQelStEngineNodeAngle();
  virtual ~VyrQelStEngineNodeAngle();
  VyrQelStEngineNodeAngle(const VyrQelStEngineNodeAngle&) = delete;
  VyrQelStEngineNodeAngle& operator=(const VyrQelStEngineNodeAngle&) = delete;

  HRESULT Compute(VyrIQelStPartition* partition);
  // 360 and E_FAIL for a node without angle; E_UNEXPECTED before any computation.
  HRESULT GetAngle(const VyrQelStNode* node, double& angle) const;

private:
  HRESULT AddNumberOfNodes(VyrIQelStPartition* partition, int& count) const;

  std::unique_ptr<VyrQelMapPtrToDouble> _Angles;
  VyrIQelStPartition* _Partition = nullptr;
};
