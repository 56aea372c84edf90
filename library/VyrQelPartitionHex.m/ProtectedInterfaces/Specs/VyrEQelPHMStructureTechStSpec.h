// The structured technique specification ("VyrQelStudioPHMStructureTechSpec"): the picked bodies are
// meshed as mapped or midpoint blocks; a body that cannot be structured is reported.
#pragma once

#include "VyrQelPHMMeshTechStSpec.h"

class VyrEQelPHMStructureTechStSpec : public VyrQelPHMMeshTechStSpec
{
  VYR_DECLARE_CLASS(VyrEQelPHMStructureTechStSpec)

public:
  VyrEQelPHMStructureTechStSpec();
  ~VyrEQelPHMStructureTechStSpec() override;

  // The whole spec only: a given partition is refused with E_INVALIDARG.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // 1 when none of the regions has the technique, 2 when some have it, 4 when all have it.
  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override;
  bool MustEmptyPartition(VyrIQelStPartition* partition) override;
  HRESULT ApplyTechnique() override;
};
