// The sweep 3D mesher's statistics: the hexahedra and wedges of the part and their quality, as the
// table "Sweep_Quality" on the statistics channel.
#include "VyrQelSweep3DMesherADP.h"

#include <string_view>

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelEQCManager.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kTable = "Sweep_Quality";

// The criteria of the statistics, with their limits for HE8, HE20, WE6 and WE15, and the row each
// one's bad elements go to.
struct StatisticsCriterion
{
  const char* name;
  double firstLimits[4];
  double secondLimits[4];
  int row;
  const char* column;
};
// The limits of each entry follow the order of `kConnectivities`, so the two tables must be
// changed together. Rows 7 to 9 come after the rows 1 to 6 that DumpStatistics writes directly.
constexpr StatisticsCriterion kCriteria[] = {
    {"Distorsion", {80.0, 80.0, 180.0, 180.0}, {79.9, 79.9, 180.0, 180.0}, 7, "NbBadDistorsion"},
    {"GaussJacobian", {0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}, 8, "NbBadGJ"},
    {"ElementValidity", {1.0, 1.0, 1.0, 1.0}, {0.99, 0.99, 0.99, 0.99}, 9, "NbElemValidity"},
};
constexpr const char* kConnectivities[] = {"HE8", "HE20", "WE6", "WE15"};
// This count is kept by hand and sizes the arrays and loops below. A criterion added to the table
// without raising it would not reach the criteria set.
constexpr int kCriterionCount = 3;
constexpr int kConnectivityCount = 4;
constexpr int kBad = 3;  // the distribution's count of elements in error

// Turns the table into the flat arrays that the builder takes. On success the caller holds the set
// and releases it; an unknown criterion or connectivity ends the build before any set exists.
HRESULT BuildStatisticsSet(VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  VyrIQelCriterion* criteria[kCriterionCount] = {};
  double first[kCriterionCount * kConnectivityCount] = {};
  double second[kCriterionCount * kConnectivityCount] = {};
  for (int c = 0; c < kCriterionCount; ++c)
  {
    criteria[c] = VyrQelCriterionServices::GetCriterion(kCriteria[c].name);
    if (!criteria[c])
      return VYR_FAIL("a criterion of the sweep statistics is unknown");
    for (int k = 0; k < kConnectivityCount; ++k)
    {
      // The limits are laid out criterion by criterion, four connectivities each. GaussJacobian (c
      // = 1) for WE6 (k = 2) lands at index 1 * 4 + 2 = 6.
      first[c * kConnectivityCount + k] = kCriteria[c].firstLimits[k];
      second[c * kConnectivityCount + k] = kCriteria[c].secondLimits[k];
    }
  }
  VyrIQelConnectivity* connectivities[kConnectivityCount] = {};
  for (int k = 0; k < kConnectivityCount; ++k)
    if (!(connectivities[k] = VyrQelConnectivityServices::GetConnectivity(kConnectivities[k])))
      return VYR_FAIL("a connectivity of the sweep statistics is unknown");
  if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(kCriterionCount, criteria, kConnectivityCount,
                                                                 connectivities, first, second, set)) ||
      !set)
    return VYR_FAIL("the criteria set of the sweep statistics cannot be built");
  return S_OK;
}
}  // namespace

// With the statistics channel missing or off it returns S_FALSE at once, before the walk over the
// elements and the quality computation, which are the costly part.
HRESULT VyrQelSweep3DMesherADP::DumpStatistics(int /*unused*/)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || !stats->IsActive())
    return S_FALSE;
  if (!_meshPart || !_studio || !_topology)
    return E_UNEXPECTED;
  // A row is written only while the channel stays on; the averages weigh by the element count.
  const auto row = [&](int index, const char* column, double value, const char* aggregation,
                       const char* weight, int mode) {
    if (stats->IsActive())
      stats->AddColumnAttrValue(kTable, index, column, value, aggregation, weight, mode, false);
  };

  // The connectivities are fetched once and then compared by address in the loop, which relies on
  // one shared object for each name.
  const VyrIQelConnectivity* he8 = VyrQelConnectivityServices::GetConnectivity("HE8");
  const VyrIQelConnectivity* he20 = VyrQelConnectivityServices::GetConnectivity("HE20");
  const VyrIQelConnectivity* we6 = VyrQelConnectivityServices::GetConnectivity("WE6");
  const VyrIQelConnectivity* we15 = VyrQelConnectivityServices::GetConnectivity("WE15");
  int hexahedra = 0;
  int wedges = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_meshPart))
  {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // Elements with no connectivity, or with one outside these four, count in neither total, so
    // NbElements is the sum of hexahedra and wedges and not the size of the whole mesh.
    if (!connectivity)
      continue;
    if (connectivity == he8 || connectivity == he20)
      ++hexahedra;
    else if (connectivity == we6 || connectivity == we15)
      ++wedges;
  }
  const int elements = hexahedra + wedges;
  row(1, "NbElements", elements, "SUM", "", 0);
  row(2, "NbHexa", hexahedra, "SUM", "", -1);
  row(3, "NbWedge", wedges, "SUM", "", -1);
  // Starting with 100.0 makes the division a real one: 90 hexahedra and 10 wedges give 90.0. A
  // part with neither kind gives 0.0 instead of dividing by zero.
  row(4, "% Hexa", elements ? 100.0 * hexahedra / elements : 0.0, "AVERAGE", "NbElements", -1);

  VyrIQelCriteriaSet* set = nullptr;
  VYR_TRY(BuildStatisticsSet(set));
  VyrQelEQCManager quality(_meshPart, set);
  quality.Compute();
  int counts[4] = {};
  quality.GetQualityDistribution(counts);
  // The overall count is copied out now because the loop over the criteria reuses `counts` for its
  // own distributions.
  const int bad = counts[kBad];
  const int checked = quality.GetNumberOfElementsChecked();
  // The share is taken over the elements actually checked, not over NbElements: with counts[0] not
  // zero, 5 bad out of 200 checked give 2.5. If nothing was checked the share is 0.0.
  const double badShare = counts[0] != 0 && checked > 0 ? 100.0 * bad / checked : 0.0;
  row(5, "NbBad", bad, "SUM", "", 1);
  row(6, "% Bad", badShare, "AVERAGE", "NbElements", 1);

  // Criteria are numbered from 1 in the set. One whose distribution cannot be read is skipped, and
  // its row is then simply absent from the table.
  for (int c = 1; c <= set->GetNumberOfCriteria(); ++c)
  {
    const VyrIQelCriterion* criterion = set->GetCriterion(c);
    if (!criterion || FAILED(quality.GetQualityDistribution(criterion->GetName(), counts)))
      continue;
    // The row is found by the text of the name, not by position, so the order of the criteria in
    // the set does not matter. A name missing from the table writes nothing.
    for (const StatisticsCriterion& known : kCriteria)
      if (std::string_view(criterion->GetName()) == known.name)
        row(known.row, known.column, counts[kBad], "SUM", "", -1);
  }
  set->Release();
  return S_OK;
}
