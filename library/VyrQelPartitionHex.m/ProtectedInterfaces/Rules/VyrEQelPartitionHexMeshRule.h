// The mesh rule of the partition hex mesher ("VyrQelPartitionHexMeshRule", component "Mesh"): element
// order and shape, mesh size, the automatic mapping, the shape of the elements that are not
// hexahedra, and the counters that the mesher writes back after meshing.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelPartitionHexMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelPartitionHexMeshRule)

public:
  VyrEQelPartitionHexMeshRule();
  ~VyrEQelPartitionHexMeshRule() override;

  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;  // reads no preference
  HRESULT Initialize() override;
};
