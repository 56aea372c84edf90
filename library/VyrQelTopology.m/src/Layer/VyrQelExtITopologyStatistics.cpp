// The statistics tables of the topology rules, and whether the new domain grouping applies.

#include "VyrQelExtITopology.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"

#include <initializer_list>

namespace
{
struct StatisticsTable
{
  const char* name;
  // The list is only a view of its strings. Brace initialization directly in kTables keeps the
  // backing arrays alive as long as the table; a list assigned later from a temporary would
  // dangle.
  std::initializer_list<const char*> columns;
};

// The order of the names matters: ResetStats numbers the columns by position, so a name inserted
// in the middle shifts all those after it.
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
}  // namespace

// Declares the columns of the tables above in the statistics object, and does nothing when that
// object is absent or its state is 0.
void VyrQelExtITopology::ResetStats()
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || stats->GetState() == 0)
    return;
  for (const StatisticsTable& table : kTables)
  {
    // Numbering starts again at 1 for each table: in RECOGNIZE_DISC, NbDisc is column 1 and
    // NbGeomFeature column 2.
    int column = 1;
    // The state is read again for each column, and one is added only in state 1; other non-zero
    // states pass through without adding.
    for (const char* attribute : table.columns)
      if (stats->GetState() == 1)
        stats->AddColumnAttrValue(table.name, column++, attribute, 0, "SUM", "", 1, true);
  }
}

bool VyrQelExtITopology::IsNewGroupingActive(VyrQelTopManager* manager)
{
  return VyrQelTopGlobalSpecifications::IsNewGroupingActive(manager);
}
