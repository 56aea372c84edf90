#include "VyrQelPHMTieConstraints.h"

VyrQelPHMTieConstraints::VyrQelPHMTieConstraints(VyrIQelMeshPart* part) : _Part(part) {}

VyrQelPHMTieConstraints::~VyrQelPHMTieConstraints() = default;

HRESULT VyrQelPHMTieConstraints::BuildInterfaceTie(VyrQelTopDomain*)
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::CollectSideFaces()
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::CollectFaceNodes(VyrQelStListOfObjects&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::ClassifyInterface()
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::SelectSlavePairs()
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::BuildFaceEntities(VyrQelStListOfObjects&, VyrQelStListOfObjects&, VyrQelListOfFEEntities&)
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPHMTieConstraints::BuildNodeEntities(std::span<VyrQelNode* const>, VyrQelListOfFEEntities&)
{
  return VYR_NOT_YET("partition hex: tie constraints");
}
