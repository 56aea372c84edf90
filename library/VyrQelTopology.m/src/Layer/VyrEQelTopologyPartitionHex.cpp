#include "VyrEQelTopologyPartitionHex.h"

#include "VyrFillDictionary.h"

// Declared an extension of "VyrQelPartitionHexTopology" and "VyrQelPartitionHexTopologyObj", with its
// topology and edit registrations, once its build and simplification are in place: the memory
// topology of the meshability analysis asks that late type for a topology, and must not reach one
// that cannot load yet.
VYR_DEFINE_CLASS(VyrEQelTopologyPartitionHex, VyrEQelTopology);

VyrEQelTopologyPartitionHex::VyrEQelTopologyPartitionHex() = default;

VyrEQelTopologyPartitionHex::~VyrEQelTopologyPartitionHex() = default;

HRESULT VyrEQelTopologyPartitionHex::Load()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::LoadInitTopology()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::Simplify()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::ResetMeshabilityFromVyrEntities()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::ExecuteRules(VyrQelRuleProcessPhase)
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::PreProcessSimplification(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::BuildTopology()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::BuildTopologyFromMeshability()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::CollapseShortEdges()
{
  return VYR_NOT_YET("partition hex topology");
}

HRESULT VyrEQelTopologyPartitionHex::MergeShortEdges()
{
  return VYR_NOT_YET("partition hex topology");
}
