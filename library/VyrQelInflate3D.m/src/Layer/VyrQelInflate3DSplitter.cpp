// The division of the layer into conforming layers.
#include "VyrQelInflate3DSplitter.h"

#include "VyrQelPointOnSupport.h"

VyrQelInflate3DSplitter::VyrQelInflate3DSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                                 std::uint8_t quadratic)
    : _studio(studio),
      _part(part),
      _quadratic(quadratic)
{
  VYR_NOT_YET("inflate: splitter set-up");
}

VyrQelInflate3DSplitter::~VyrQelInflate3DSplitter() = default;

HRESULT VyrQelInflate3DSplitter::Split(VyrQelInflate3DFiller*, int)
{
  return VYR_NOT_YET("inflate: layer split");
}
