// The node-transformation specification: once the partitions are meshed, moves the nodes of its partitions
// (or of every face partition inside a box) by one translation or by an offset along the mean
// normal of their faces. The move is undone, every node put back at its place on the support,
// when the transformation leaves the done state, when it is removed and before each new application, so
// that moves never add up.
//
// Attributes: "TransformationMode" (1 translation, 2 offset), "Distance", "Direction",
// "Mode" (2 or more: the face partitions in the box "Origin", "V0", "V1", "V2").
#pragma once

#include "VyrQelExtIStSpec.h"

#include <vector>

class VyrQelStNode;

class VyrEQelStMoveNodeSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMoveNodeSpec)

public:
  VyrEQelStMoveNodeSpec();
  ~VyrEQelStMoveNodeSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  int IsMultiSupports() override;
  // Applies the move; a given partition is refused.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT SetState(VyrQelStSpecState state) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT BeforeRemove() override;
  HRESULT ComputePartitions() override;

private:
  HRESULT CollectNodes(std::vector<VyrQelStNode*>& nodes);
  HRESULT RestoreNodes(const std::vector<VyrQelStNode*>& nodes);
  HRESULT TransformNodes(const std::vector<VyrQelStNode*>& nodes);
  // The least-squares direction d of each node with n · d = 1 for the normals n of its faces.
  HRESULT ComputeOffsetDirections(const std::vector<VyrQelStNode*>& nodes, std::vector<double>& directions);
};
