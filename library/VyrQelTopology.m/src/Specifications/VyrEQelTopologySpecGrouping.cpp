/*
 * Groups the linked cells: faces into domains, edges into wires. Apply reads the option about
 * constraints first, because the callback that it gives to EditOwnCells captures the value, then
 * lets the highest dimension among the cells choose the algorithm.
 */
#include "VyrEQelTopologySpecGrouping.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"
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

VyrEQelTopologySpecGrouping::VyrEQelTopologySpecGrouping()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecGrouping");
}
VyrEQelTopologySpecGrouping::~VyrEQelTopologySpecGrouping()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecGrouping");
}

HRESULT VyrEQelTopologySpecGrouping::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  int keepConstraints = 0;
  local->GetAttribute("KeepConstraints", keepConstraints);
  // Shifts the option down by one, so that 1 ends as 0 and groups like an absent attribute, while
  // 2 ends as 1 and selects the mode that keeps edges.
  if (keepConstraints > 0)
    --keepConstraints;

  return EditOwnCells(
      [keepConstraints](VyrQelTopManagerAlgorithms& algorithms, const OwnCells& cells) -> HRESULT {
        // Faces take precedence: if edges are mixed in, the highest dimension is still 2 and the
        // whole set goes to ComputeDomains.
        if (cells.highest == kFaceDimension)
        {
          // Built once, at the first grouping of faces, and shared by later ones. When it is on,
          // the edges are kept whatever the option says.
          static const VyrSwitch keepInternalEdges("VyrQelKeepInternalEdges");
          const int mode =
              keepConstraints != 0 || keepInternalEdges.IsOn() ? kGroupingKeepingEdges : kGroupingDomains;
          return algorithms.ComputeDomains(cells.count, cells.cells, cells.paths, mode);
        }
        // Reached when there is no face. The option about constraints plays no part for wires, and
        // their internal vertices are made inactive.
        if (cells.highest == kEdgeDimension)
          return algorithms.ComputeWires(cells.count, cells.cells, cells.paths, kInactivateInternalVertices);
        return VYR_FAIL("the cells are neither faces nor edges");
      });
}

bool VyrEQelTopologySpecGrouping::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}
