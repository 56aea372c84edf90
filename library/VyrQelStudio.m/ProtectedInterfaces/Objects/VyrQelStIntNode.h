// An inner node: the extra node of a quadratic edge or face. It is carried by that object (its
// support, held where a node's connectivity array would be) and has no fathers or sons. Inner
// nodes come from the node pool.
#pragma once

#include "VyrQelStNode.h"

class VyrQelStIntNode : public VyrQelStNode
{
public:
  explicit VyrQelStIntNode(VyrQelExtIStPartition* partition);

  const char* IsA() const override;
  int GetType() const override { return VyrQelStTypeIntNode; }
  ~VyrQelStIntNode() override;

  // The node's `Initialize`, then the carrier when given; returns 0 unless the first fails.
  HRESULT Initialize(const VyrQelPointOnSupport* point, VyrQelStObject* support);
  void UnsetEdgeSupport();
};
