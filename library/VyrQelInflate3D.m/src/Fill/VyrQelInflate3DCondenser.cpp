// The merge of the layer nodes of neighbouring sheets at the junctions.
#include "VyrQelInflate3DCondenser.h"

#include "VyrQelPointOnSupport.h"

VyrQelInflate3DCondenser::VyrQelInflate3DCondenser(VyrQelStudioBase* studio, VyrIQelMeshPart* part,
                                                   VyrQelInflate3DTopology* topology, std::uint8_t parabolic,
                                                   std::uint8_t variableThickness)
    : _studio(studio),
      _parabolic(parabolic),
      _part(part),
      _topology(topology),
      _variableThickness(variableThickness)
{
  VYR_NOT_YET("inflate: condenser set-up");
}

VyrQelInflate3DCondenser::~VyrQelInflate3DCondenser() = default;

HRESULT VyrQelInflate3DCondenser::Condense(VyrQelInflate3DOffset*)
{
  return VYR_NOT_YET("inflate: node condensation");
}

HRESULT VyrQelInflate3DCondenser::CheckCondensedNodes(VyrQelInflate3DOffset*)
{
  return VYR_NOT_YET("inflate: condensed node check");
}
