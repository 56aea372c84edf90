// The cut of the shell along its topology edges.
#include "VyrQelInflate3DUnzipper.h"

VyrQelInflate3DUnzipper::VyrQelInflate3DUnzipper(VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                                                 std::uint8_t quadratic)
    : _topology(topology),
      _quadratic(quadratic),
      _part(part)
{}

VyrQelInflate3DUnzipper::~VyrQelInflate3DUnzipper() = default;

HRESULT VyrQelInflate3DUnzipper::Unzip(VyrQelMapPtrToPtr*)
{
  return VYR_NOT_YET("inflate: unzip along junctions");
}
