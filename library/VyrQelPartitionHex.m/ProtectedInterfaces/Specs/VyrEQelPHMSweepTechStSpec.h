// The sweep technique specification ("VyrQelStudioPHMSweepTechSpec"): one picked body is swept from
// the picked source faces ("Source") to the picked target faces ("Target"). A spec with only a source
// is completed from the sweep that the analysis finds; when the analysis swaps source and target, the
// attributes are rewritten swapped and the swap is reported.
#pragma once

#include "VyrQelPHMMeshTechStSpec.h"

class VyrQelTopRegion;

class VyrEQelPHMSweepTechStSpec : public VyrQelPHMMeshTechStSpec
{
  VYR_DECLARE_CLASS(VyrEQelPHMSweepTechStSpec)

public:
  VyrEQelPHMSweepTechStSpec();
  ~VyrEQelPHMSweepTechStSpec() override;

  // The whole spec only: a given partition is refused with E_INVALIDARG.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // 1 when none of the regions has the technique, 2 when some have it, 4 when all have it.
  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT Remove() override;
  bool MustEmptyPartition(VyrIQelStPartition* partition) override;
  HRESULT ApplyTechnique() override;
  HRESULT UpdateTopoVisualization() override;

  // Completes a spec for which the user picked only source faces.
  virtual HRESULT CompleteFromSource();
  // Swaps source and target when the analysis asked for it; answers whether a swap was pending.
  virtual bool ApplyPendingSwap();
  virtual HRESULT SwapSourceTarget();
  // Builds the sweep from the region and the source domains; `swapped` answers whether the analysis
  // swapped them (false first).
  virtual HRESULT BuildFromSource(bool& swapped);
  // Writes "Source" and "Target" from the region's active sweep technique.
  virtual HRESULT FillFromActiveSweep();

  // The single region of "ConnectorList" (null unless exactly one).
  HRESULT GetRegion(VyrQelTopRegion*& region);
  // The region, then the domains of "Source" and of "Target", as far as the reads succeed.
  HRESULT GetRegionSourceTarget(VyrQelTopRegion*& region, VyrQelListOfTopologicalObject& sources,
                                VyrQelListOfTopologicalObject& targets);
  // Replaces a path-list attribute of the local specification by paths built from the objects.
  HRESULT SetAttributeObjects(const VyrUnicodeString& name, VyrQelListOfTopologicalObject& objects);

private:
  bool _SwapPending = false;
  bool _FirstLoad = true;
};
