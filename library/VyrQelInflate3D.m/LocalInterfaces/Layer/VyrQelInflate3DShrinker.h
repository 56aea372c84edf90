// Pulls every sheet back from the junctions it meets, by the room that the neighbouring sheets'
// solids take, so that the solids of the sheets meet without overlapping.
//
// Pass 1 computes every moving node's displacement and writes the in-face direction of every side
// node; pass 2 moves the nodes.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <vector>

class VyrQelHashPTab;
class VyrQelInflate3DThicknessMap;
class VyrQelInflate3DTopology;
class VyrQelStudioOfMesh;

class VyrQelInflate3DShrinker
{
public:
  VyrQelInflate3DShrinker(VyrQelStudioOfMesh* studio, VyrQelInflate3DThicknessMap* thickness,
                          VyrQelInflate3DTopology* topology, VyrQelHashPTab* openBoundaryNodes,
                          std::uint8_t quadratic);
  ~VyrQelInflate3DShrinker();
  VyrQelInflate3DShrinker(const VyrQelInflate3DShrinker&) = delete;
  VyrQelInflate3DShrinker& operator=(const VyrQelInflate3DShrinker&) = delete;

  HRESULT ComputeDisplacements();
  HRESULT MoveNodes();

private:
  VyrQelStudioOfMesh* _studio = nullptr;  // borrowed
  std::uint8_t _quadratic = 0;
  VyrQelInflate3DThicknessMap* _thickness = nullptr;  // borrowed
  VyrQelHashPTab* _openBoundaryNodes = nullptr;       // borrowed
  VyrQelInflate3DTopology* _topology = nullptr;       // borrowed
  std::vector<std::array<double, 3>> _displacements;  // per entry
  // Per entry: the shrink distance of a copy's node, -1.0 for a mid-side node, 0 for a node that stays.
  std::vector<double> _distances;
  VyrQelMapPtrToInt _nodeIndex;  // studio node to its entry
  VyrQelCensusEntry _census{this, "VyrQelInflate3DShrinker"};
};
