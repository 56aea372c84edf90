// The distribution spec: imposes a node distribution on edge partitions, by a number of
// elements, a size, a progression, a sag law or explicit abscissas, optionally reversed or
// symmetric. The 1D mesher places the nodes; this spec chooses the law from its attributes
// ("DistributionType" and the values of that law), caches the distribution of each partition for
// the mesh conditions, abscissas and state, feeds the size map and meshes its partitions.
//
// A spec made on a "VyrQelStudioDistributionSpecMinimalObj" is minimal: it reads no attribute and
// gives each edge its smallest valid isometric distribution.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"

#include <cstdint>

class VyrIQelLocalSpecification;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;

class VyrEQelStDistributionSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStDistributionSpec)

public:
  VyrEQelStDistributionSpec();
  ~VyrEQelStDistributionSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  int GetSupportDimension() override;
  int IsMultiSupports() override;
  // A null partition meshes every partition of the specification.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  // The points (ends included) of the partition's distribution; the caller owns the array and the
  // points.
  HRESULT ComputeDistribution(VyrIQelStPartition* partition, int& count, VyrQelPointOnSupport**& points) override;
  HRESULT ComputePartitions() override;
  using VyrQelExtIStSpec::ComputeDistribution;

  // The distribution of the mesher's support from the attributes of `spec`; `violatedSeed`, when
  // given, is cleared.
  static HRESULT ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher, int* violatedSeed);
  static HRESULT GetSpec(VyrIQelStSpec* spec, VyrQelStIsoDistribution& isoDistribution);
  // Fills the record, then computes the mesher's distribution from the specification's "Abscissas".
  static HRESULT GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::LawSpec& lawSpec, VyrQelStMesher1D& mesher);
  static HRESULT GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::ProgressSpec& progressSpec);
  static HRESULT GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::SagSpec& sagSpec);
  // The host's distribution of `localSpecification` written as attributes of `spec`.
  static HRESULT LoadDistribution(VyrIQelStSpec* spec, VyrIQelLocalSpecification* localSpecification);

private:
  HRESULT Simulate();
  HRESULT Mesh1D(VyrIQelStPartition* partition, int* violatedSeed);
  void FreeTables();
  // The index of the partition among the specification's partitions, -1 when it is not one of them.
  int FindPartition(const VyrIQelStPartition* partition) const;

  double* _abscissas = nullptr;     // owned
  std::int32_t* _offsets = nullptr;  // owned
  std::int32_t _nbOffsets = 0;
  std::int32_t* _edgeCounts = nullptr;  // owned
};
