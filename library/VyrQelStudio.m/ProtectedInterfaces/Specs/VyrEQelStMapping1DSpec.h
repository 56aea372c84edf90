// The propagation spec: copies the node distribution of source edge partitions (the transmitters,
// meshed by exclusive specs of their own) onto other edge partitions (the receivers), by the ratio
// of lengths or along the curves or a given direction, so that opposite sides of a mapped region
// carry matching nodes. The 1D mapping does the transfer; this spec chooses sources and receivers,
// validates them, meshes the receivers and checks the result.
//
// Attributes: "Transmitters" (partitions), "PropagationMode" (1 ratio, 2 along the curves,
// 3 along "Direction"), "Direction" (3 doubles), and the receivers' "ConnectorList".
#pragma once

#include "VyrQelExtIStSpec.h"

#include <cstdint>
#include <vector>

class VyrQelStMapping1D;

class VyrEQelStMapping1DSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMapping1DSpec)

public:
  VyrEQelStMapping1DSpec();
  ~VyrEQelStMapping1DSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  HRESULT IsMeshUpToDate(int& upToDate) override;
  // The whole spec contributes: the partition is not used.
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  int GetSupportDimension() override;
  int IsMultiSupports() override;
  // The specification meshes only as a whole: a given partition is refused.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT ResetSupport() override;
  HRESULT ComputePartitions() override;

  // Gives the specification's transmitters and receivers to the mapping and computes it in the specification's mode.
  static HRESULT ComputePropagation(VyrIQelStSpec* spec, VyrQelStMapping1D& mapping);
  // The four-corner test of a face boundary: `order` (new, the caller's) sorts the angles.
  static HRESULT CheckAngles(VyrIQelStPartition* partition, int count, const double* angles, int*& order);
  // The source side of a four-sided face (the edges held by exclusive specs) and the side opposite.
  static HRESULT DecodeDomain(VyrIQelStPartition* face, VyrQelStListOfPartitions& sources,
                              VyrQelStListOfPartitions& receivers);

private:
  HRESULT Simulate();
  void FreeComputation();
  int IndexOf(const VyrIQelStPartition* partition) const;
  // The number of sources among the partitions.
  int TransmitterCount();

  std::vector<std::vector<double>> _abscissas;  // of each spec partition
  std::int32_t* _edgeCounts = nullptr;           // owned, one per spec partition
  std::int32_t _nbTransmitters = 0;
  std::int32_t _computed = 0;
};
