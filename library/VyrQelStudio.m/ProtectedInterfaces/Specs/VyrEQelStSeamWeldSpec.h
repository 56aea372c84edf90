// The seam-weld spec: meshes the edge partitions under a seam weld (late type
// "VyrQelExternalCurveWeldLocalSpec") with the distribution of the weld object, consistent with the
// other welds and the imposed supports of its spec services, and like a boundary layer keeps up to
// four rows of quadrangles along the weld. It takes the edge partitions, edge counts, rows, content
// and statistics of the boundary-layer spec and replaces its distribution, partitions, conditions,
// state and meshing by the weld object's.
#pragma once

#include "VyrEQelStBoundaryLayerSpec.h"
#include "VyrQelStSeamWeld.h"

class VyrEQelStSeamWeldSpec : public VyrEQelStBoundaryLayerSpec
{
  VYR_DECLARE_CLASS(VyrEQelStSeamWeldSpec)

public:
  VyrEQelStSeamWeldSpec();
  ~VyrEQelStSeamWeldSpec() override;

  // Kind 2 (shared) for a partition that other welds run over too, kind 1 otherwise.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  // The specification meshes only as a whole: a given partition is refused.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // E_FAIL for a weld stored without its line's row or with more rows than heights.
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT InvalidComputation() override;
  HRESULT ResetComputation() override;
  HRESULT ComputeProximities() override;
  HRESULT ComputePartitions() override;
  using VyrEQelStBoundaryLayerSpec::ComputeProximities;

private:
  HRESULT Simulate();

  VyrQelStSeamWeld _Weld;
};
