#include "VyrEQelTopologySpecCreateFlange.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelTopology.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCreateFlange, VyrQelExtITopologySpecification, "VyrQelFlangeLocalSpec",
                     "VyrQelFlangeLocalSpecObj", "VyrQelFlangeLocalSpec_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCreateFlange);

namespace
{
constexpr int kFaceDimension = 2;
constexpr int kFlangeDomains = 1;
}  // namespace

VyrEQelTopologySpecCreateFlange::VyrEQelTopologySpecCreateFlange() = default;
VyrEQelTopologySpecCreateFlange::~VyrEQelTopologySpecCreateFlange() = default;

HRESULT VyrEQelTopologySpecCreateFlange::Apply()
{
  ClearErrors();
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  const HRESULT found = GetGeometryLink(link, onSpecification);
  if (FAILED(found))
    return found;
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  // A flange takes its faces from its own link; a connector's link designates nothing to build.
  if (!onSpecification)
    return found;

  VyrQelTopManager* manager = GetTopologyManager();
  VyrIQelTopology_var topology;
  topology.Attach(GetTopology());
  if (!manager || !topology)
    return E_FAIL;
  VyrQelTopSpecificationTools::LinkedCells cells;
  VYR_TRY(cells.Read(link));
  held = nullptr;
  const int highest = cells.HighestDimension();
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return E_FAIL;

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  if (highest != kFaceDimension)
    return E_FAIL;
  return algorithms->ComputeDomains(cells.count, cells.cells, cells.paths, kFlangeDomains);
}

bool VyrEQelTopologySpecCreateFlange::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}
