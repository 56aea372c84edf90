/*
 * Builds domains from the faces linked to a flange specification. Apply clears the earlier errors
 * and gives EditOwnCells a callback, which receives the algorithms and the cells, checks their
 * dimension and runs ComputeDomains in the flange mode. The result of the callback reaches the
 * caller through EditOwnCells.
 */
#include "VyrEQelTopologySpecCreateFlange.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelTopology.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCreateFlange, VyrQelExtITopologySpecification, "VyrQelFlangeLocalSpec",
                     "VyrQelFlangeLocalSpecObj", "VyrQelFlangeLocalSpec_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCreateFlange);

namespace
{
constexpr int kFaceDimension = 2;
constexpr int kFlangeDomains = 1;
}  // namespace

VyrEQelTopologySpecCreateFlange::VyrEQelTopologySpecCreateFlange()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecCreateFlange");
}
VyrEQelTopologySpecCreateFlange::~VyrEQelTopologySpecCreateFlange()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecCreateFlange");
}

HRESULT VyrEQelTopologySpecCreateFlange::Apply()
{
  ClearErrors();
  // A flange takes its faces from its own link; a connector's link designates nothing to build.
  return EditOwnCells([](VyrQelTopManagerAlgorithms& algorithms, const OwnCells& faces) -> HRESULT {
    // Just the highest dimension is tested: faces mixed with edges or vertices pass, while a set
    // of edges alone, whose highest dimension is 1, is refused.
    if (faces.highest != kFaceDimension)
      return E_FAIL;
    return algorithms.ComputeDomains(faces.count, faces.cells, faces.paths, kFlangeDomains);
  });
}

bool VyrEQelTopologySpecCreateFlange::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}
