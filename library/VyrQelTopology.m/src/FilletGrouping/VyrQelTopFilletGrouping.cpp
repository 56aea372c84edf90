#include "VyrQelTopFilletGrouping.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <optional>

HRESULT VyrQelTopFilletGrouping::Initialize(VyrQelTopManagerAlgorithms* algorithms)
{
  _Algorithms = algorithms;
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::SetObjects(const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("fillet grouping");
}

HRESULT VyrQelTopFilletGrouping::Execute() { return VYR_NOT_YET("fillet grouping"); }

HRESULT VyrQelTopFilletGrouping::SetDomains(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("fillet grouping");
}

HRESULT VyrQelTopFilletGrouping::ComputeDomainsData(int) { return VYR_NOT_YET("fillet grouping"); }

HRESULT VyrQelTopFilletGrouping::Create1DSubGeometries() { return VYR_NOT_YET("fillet sub-geometries"); }

// Marks the fillets whose widths and radii meet the union of the ranges of the fillet rules.
HRESULT VyrQelTopFilletGrouping::SearchFilletsInRules(VyrQelTopManagerAlgorithms* algorithms,
                                                      const VyrQelListOfTopologicalObject* domains)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!topology || !fillets)
    return E_FAIL;
  if (!topology->GetRulesSet())
    return S_OK;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nSearch Fillets in rules:\n------------------------\n");
  const double started = VyrQelTimer(0);
  int count = 0;
  const VyrQelHashPTab* all = fillets->GetAllFillets(count);
  if (!all || all->Size() == 0)
    return S_OK;

  // With domains, only the fillets that lie wholly in them.
  std::optional<VyrQelTopKeyReservation> faceKey;
  bool faceTest = false;
  if (domains)
  {
    faceKey.emplace(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* object : *domains)
    {
      auto* domain = static_cast<VyrQelTopDomain*>(object);
      for (int i = 0; domain && i < domain->GetNumberOfFaces(1); ++i)
        if (VyrQelTopFace* face = domain->GetIemeFace(i))
        {
          face->SetCurrentKey();
          faceTest = true;
        }
    }
  }

  VyrQelList<VyrIQelRule> volatiles;
  const unsigned char volatileOnly = algorithms->HasVolatileFilletRules(volatiles) > 0 ? 1 : 0;
  int rules = 0;
  double* widths = nullptr;
  double* radii = nullptr;
  int* layers = nullptr;
  const HRESULT read = algorithms->GetFilletRules(volatileOnly, rules, widths, radii, layers);
  const std::unique_ptr<double[]> ownWidths(widths);
  const std::unique_ptr<double[]> ownRadii(radii);
  const std::unique_ptr<int[]> ownLayers(layers);
  // Default fillet rules mark nothing.
  VyrQelList<VyrIQelRule> defaults;
  if (algorithms->HasDefaultFilletRules(defaults) > 0)
    rules = 0;
  if (SUCCEEDED(read))
    print.TraPrint("Number of fillet rules : %d\n", rules);
  if (FAILED(read) || rules == 0 || !widths || !radii)
    return S_OK;

  double minWidth = DBL_MAX;
  double maxWidth = -1.0;
  double minRadius = DBL_MAX;
  double maxRadius = -1.0;
  for (int k = 0; k < rules; ++k)
  {
    minWidth = std::min(minWidth, widths[2 * k]);
    maxWidth = std::max(maxWidth, widths[2 * k + 1]);
    minRadius = std::min(minRadius, radii[2 * k]);
    maxRadius = std::max(maxRadius, radii[2 * k + 1]);
  }
  print.TraPrint("Global rules range:\n");
  print.TraPrint(maxWidth > 0.5 * DBL_MAX ? " %10.3f < width  < %10.3g\n" : " %10.3f < width  < %10.3f\n", minWidth,
                 maxWidth);
  print.TraPrint(maxRadius > 0.5 * DBL_MAX ? " %10.3f < Radius < %10.3g\n\n" : " %10.3f < Radius < %10.3f\n\n",
                 minRadius, maxRadius);

  int marked = 0;
  for (const void* pointer : *all)
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(static_cast<const VyrQelTopFillet*>(pointer));
    if (!fillet)
      continue;
    bool inside = true;
    for (int i = 0; faceTest && inside && i < fillet->GetNbFaces(); ++i)
      inside = fillet->GetFace(i) && fillet->GetFace(i)->HasCurrentKey();
    if (!inside)
      continue;
    double smallWidth = 0.0;
    double largeWidth = 0.0;
    double smallRadius = 0.0;
    double largeRadius = 0.0;
    fillet->GetFilletWidth(smallWidth, largeWidth);
    fillet->GetFilletRadii(smallRadius, largeRadius);
    if ((minWidth <= smallWidth || minWidth <= largeWidth) && (smallWidth <= maxWidth || largeWidth <= maxWidth) &&
        (minRadius <= smallRadius || minRadius <= largeRadius) &&
        (smallRadius <= maxRadius || largeRadius <= maxRadius))
    {
      fillet->SetInRulesRange();
      ++marked;
    }
  }
  faceKey.reset();
  print.TraPrint(" Number of fillets in rules : %d/%d\n", marked, all->Size());
  print.TraPrint("\nEnd Search Fillets in rules CPU: %f (ms)\n\n", VyrQelTimer(0) - started);
  return S_OK;
}
