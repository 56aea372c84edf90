// The topology of the partition hex mesher (late types "VyrQelPartitionHexTopology" and
// "VyrQelPartitionHexTopologyObj"): shaped by the meshability analysis that the mesher installs in
// the topology manager, with short edges collapsed or merged, and simplified in two passes (the
// hex-meshable volumes first, then the others).
#pragma once

#include "VyrEQelTopology.h"

class VyrEQelTopologyPartitionHex : public VyrEQelTopology
{
  VYR_DECLARE_CLASS(VyrEQelTopologyPartitionHex)

public:
  // The passes of Simplify.
  enum SimplificationPass : int {
    OutsideSimplify = 0,
    HexMeshableVolumes = 1,
    RemainingVolumes = 2,
  };

  VyrEQelTopologyPartitionHex();
  ~VyrEQelTopologyPartitionHex() override;

  // VyrIQelTopology
  HRESULT Load() override;
  HRESULT LoadInitTopology() override;
  HRESULT Simplify() override;
  HRESULT ResetMeshabilityFromVyrEntities() override;

  // The base's own operations. ExecuteRules always gives S_OK.
  HRESULT ExecuteRules(VyrQelRuleProcessPhase phase) override;
  HRESULT PreProcessSimplification(VyrQelListOfTopologicalObject& objects) override;

  int GetSimplificationPass() const { return _SimplificationPass; }

protected:
  HRESULT BuildTopology() override;

private:
  HRESULT BuildTopologyFromMeshability();
  // S_FALSE without meshability manager.
  HRESULT CollapseShortEdges();
  HRESULT MergeShortEdges();
  // The domains the current pass keeps away from the rules and the simplification.
  void GetKeptAsideDomains(VyrQelListOfTopologicalObject& domains) const;
  // The passes and the post-processing; abandoned when the second pass has no specifications.
  HRESULT SimplifyByMeshability(bool& abandoned);
  void PrintSimplificationMemory(double milliseconds) const;

  int _SimplificationPass = OutsideSimplify;
};
