#include "VyrEQelTopologySpecGrouping.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrSwitch.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecGrouping, VyrQelExtITopologySpecification, "VyrQelGroupingLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecGrouping);

namespace
{
constexpr int kFaceDimension = 2;
constexpr int kEdgeDimension = 1;
constexpr int kGroupingDomains = 1;
constexpr int kGroupingKeepingEdges = 3;
constexpr unsigned char kInactivateInternalVertices = 1;
}  // namespace

VyrEQelTopologySpecGrouping::VyrEQelTopologySpecGrouping() = default;
VyrEQelTopologySpecGrouping::~VyrEQelTopologySpecGrouping() = default;

HRESULT VyrEQelTopologySpecGrouping::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return E_FAIL;
  int keepConstraints = 0;
  local->GetAttribute("KeepConstraints", keepConstraints);
  if (keepConstraints > 0)
    --keepConstraints;

  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  const HRESULT found = GetGeometryLink(link, onSpecification);
  if (FAILED(found))
    return found;
  VyrIQelGeometryLink_var held;
  held.Attach(link);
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
  if (highest == kFaceDimension)
  {
    static const VyrSwitch keepInternalEdges("VyrQelKeepInternalEdges");
    const int mode = keepConstraints != 0 || keepInternalEdges.IsOn() ? kGroupingKeepingEdges : kGroupingDomains;
    return algorithms->ComputeDomains(cells.count, cells.cells, cells.paths, mode);
  }
  if (highest == kEdgeDimension)
    return algorithms->ComputeWires(cells.count, cells.cells, cells.paths, kInactivateInternalVertices);
  return E_FAIL;
}

bool VyrEQelTopologySpecGrouping::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}
