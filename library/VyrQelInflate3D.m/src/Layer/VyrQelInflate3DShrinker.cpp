// The shrink of the sheets away from the junctions.
#include "VyrQelInflate3DShrinker.h"

VyrQelInflate3DShrinker::VyrQelInflate3DShrinker(VyrQelStudioOfMesh* studio,
                                                 VyrQelInflate3DThicknessMap* thickness,
                                                 VyrQelInflate3DTopology* topology,
                                                 VyrQelHashPTab* openBoundaryNodes, std::uint8_t quadratic)
    : _studio(studio),
      _quadratic(quadratic),
      _thickness(thickness),
      _openBoundaryNodes(openBoundaryNodes),
      _topology(topology)
{}

VyrQelInflate3DShrinker::~VyrQelInflate3DShrinker() = default;

HRESULT VyrQelInflate3DShrinker::ComputeDisplacements()
{
  return VYR_NOT_YET("inflate: shrink displacements");
}

HRESULT VyrQelInflate3DShrinker::MoveNodes() { return VYR_NOT_YET("inflate: shrink moves"); }
