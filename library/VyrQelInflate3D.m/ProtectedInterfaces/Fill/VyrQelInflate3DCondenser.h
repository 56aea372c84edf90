// Merges the layer nodes of neighbouring sheets at every junction: the offset nodes of two sides that
// look into the angle between them become one node where the two solids meet, so that the solids of
// the sheets share their faces there. Afterwards it reports the condensed nodes around which the
// solids came out poor.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelMeshPart;
class VyrQelInflate3DOffset;
class VyrQelInflate3DTopology;
class VyrQelPointOnSupport;
class VyrQelStudioBase;

class VyrQelInflate3DCondenser
{
public:
  // `variableThickness`: the thickness is not uniform (it selects the error number).
  VyrQelInflate3DCondenser(VyrQelStudioBase* studio, VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                           std::uint8_t parabolic, std::uint8_t variableThickness);
  ~VyrQelInflate3DCondenser();
  VyrQelInflate3DCondenser(const VyrQelInflate3DCondenser&) = delete;
  VyrQelInflate3DCondenser& operator=(const VyrQelInflate3DCondenser&) = delete;

  // After the layer nodes exist; once. E_UNEXPECTED without topology, S_OK when it has no junction.
  HRESULT Condense(VyrQelInflate3DOffset* offset);
  // After the layer elements exist: one positioned error on the part at the condensed nodes around
  // which the solids are poor.
  HRESULT CheckCondensedNodes(VyrQelInflate3DOffset* offset);

private:
  VyrQelStudioBase* _studio = nullptr;  // borrowed
  std::uint8_t _parabolic = 0;          // the shell carries mid-side nodes
  VyrIQelMeshPart* _part = nullptr;     // receives the error
  VyrQelInflate3DTopology* _topology = nullptr;
  std::unique_ptr<VyrQelPointOnSupport> _point;  // every node move goes through it; null without volume
  std::uint8_t _variableThickness = 0;
  VyrQelCensusEntry _census{this, "VyrQelInflate3DCondenser"};
};
