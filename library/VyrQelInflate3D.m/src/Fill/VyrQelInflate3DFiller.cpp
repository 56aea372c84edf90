// The fill of the junctions.
#include "VyrQelInflate3DFiller.h"

#include "VyrQelPointOnSupport.h"

namespace
{
constexpr int kListRoom = 10;  // elements of each list, to start with
}  // namespace

VyrQelInflate3DFiller::VyrQelInflate3DFiller(VyrQelStudioBase* studio, VyrIQelMeshPart* part,
                                             VyrQelInflate3DTopology* topology, VyrQelInflate3DOffset* offset)
    : _studio(studio),
      _part(part),
      _topology(topology),
      _offset(offset),
      _layer(kListRoom),
      _flatJunction(kListRoom),
      _junction(kListRoom),
      _corner(kListRoom)
{
  VYR_NOT_YET("inflate: filler set-up");
}

VyrQelInflate3DFiller::~VyrQelInflate3DFiller() = default;

HRESULT VyrQelInflate3DFiller::Fill() { return VYR_NOT_YET("inflate: junction fill"); }
