// The statistics tables of the topology rules, and whether the new domain grouping applies.

#include "VyrIQelMeshPart.h"
#include "VyrQelExtITopology.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <initializer_list>

namespace
{
struct StatisticsTable
{
  const char* name;
  std::initializer_list<const char*> columns;
};

const StatisticsTable kTables[] = {
    {"RECOGNIZE_FILLET",
     {"NbDomainInRules", "NbFilletRectangle", "NbFilletAnnulus", "NbFilletTriangle", "NbFilletLens",
      "NbGeomFeature", "nbStFeature", "nbStFeatInScope", "NbStFilletSpecs", "NbBadWarpingFillet",
      "FilletMeshArea", "FilletSpecArea", "PartMeshArea"}},
    {"RECOGNIZE_FILLET_RIB",
     {"NbDomainsInRule", "NbFilletRectangles", "NbFilletTriangles", "NbFilletLens", "NbFilletAnnulus",
      "NbSuitcaseCorners", "NbUndefinedDomains", "NbGeomFeatures", "NbFilletMappedSpecs",
      "NbFilletFrontalSpecs"}},
    {"RECOGNIZE_RECTANGLE",
     {"NbTopRectangle", "NbTopRectangleInScope", "NbTopAnnulus", "NbTopAnnulusInScope", "NbTopGeomFeature"}},
    {"AUTOMAP",
     {"NbRectangles", "MappedOccurence", "MappedArea", "MappedFreeOccurence", "MappedFreeArea",
      "CheckQualityKO", "TotalAutoMapArea", "PartMeshArea"}},
    {"RECOGNIZE_DISC", {"NbDisc", "NbGeomFeature"}},
    {"RECOGNIZE_DART",
     {"NbDart", "0 Corners", "1 Corners", "2 Corners", "3 Corners", "4 Corners", "NbFailed", "NbBads",
      "PatternLost", "MinLength", "MaxLength", "MinAngle", "MaxAngle", "WarpAngle", "GaussJacobian"}},
    {"RECOGNIZE_BEAD",
     {"NbBead", "NbHalfBead", "NbStamp", "NbFailed", "NbBads", "PatternLost", "MinLength", "MaxLength",
      "MinAngle", "MaxAngle", "WarpAngle", "GaussJacobian"}},
};

// The meshers whose topology keeps the first domain grouping.
constexpr const char* kFirstGroupingMeshers[] = {
    "VyrQelSurfTriaMesher",     "VyrQel3DRulesMesher",  "VyrQelSweepRulesMesher",
    "VyrQelSweep3DRulesMesher", "VyrQelTetRulesMesher", "VyrQelPartitionHexMesher",
};
}  // namespace

void VyrQelExtITopology::ResetStats()
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || stats->GetState() == 0)
    return;
  for (const StatisticsTable& table : kTables)
  {
    int column = 1;
    for (const char* attribute : table.columns)
      if (stats->GetState() == 1)
        stats->AddColumnAttrValue(table.name, column++, attribute, 0, "SUM", "", 1, true);
  }
}

bool VyrQelExtITopology::IsNewGroupingActive(VyrQelTopManager* manager)
{
  static const VyrSwitch forceFirstGrouping("VyrQelForceGrouping1");
  static const VyrSwitch forceNewGrouping("VyrQelForceNewGrouping");
  if (forceFirstGrouping.IsOn())
    return false;
  if (forceNewGrouping.IsOn())
    return true;
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part || part->IsATypeOf("1D") || part->IsATypeOf("Connection"))
    return false;
  VyrBaseUnknown* mesher = part->GetComponent("Mesh");
  if (!mesher)
    return false;
  VyrBaseUnknown* implementation = mesher->GetImpl();
  for (const char* kind : kFirstGroupingMeshers)
    if (implementation && implementation->IsAKindOf(kind))
      return false;
  return true;
}
