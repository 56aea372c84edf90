// The free technique specification ("VyrQelStudioPHMFreeTechSpec"): the picked bodies are meshed
// with the free (tetrahedral) technique whatever the meshability analysis found.
#pragma once

#include "VyrQelPHMMeshTechStSpec.h"

class VyrEQelPHMFreeTechStSpec : public VyrQelPHMMeshTechStSpec
{
  VYR_DECLARE_CLASS(VyrEQelPHMFreeTechStSpec)

public:
  VyrEQelPHMFreeTechStSpec();
  ~VyrEQelPHMFreeTechStSpec() override;

  // The whole spec only: a given partition is refused with E_INVALIDARG.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // 1 when none of the regions has the technique, 2 when some have it, 4 when all have it.
  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override;
  bool MustEmptyPartition(VyrIQelStPartition* partition) override;
  HRESULT ApplyTechnique() override;
  HRESULT UpdateTopoVisualization() override;
};
