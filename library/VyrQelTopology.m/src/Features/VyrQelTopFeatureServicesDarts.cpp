// What the dart rules make of darts: each dart in a rule's scope becomes its own domain.
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFeatureDart.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cfloat>

namespace
{
// The values double as the mode of ManageFeatureConstraints. 1 activates and constrains the
// boundary edges, 3 activates them without a constraint; both ask for a domain with one active
// contour.
enum Decision : int
{
  Mesh = 1,
  // Its own domain, without recording its boundary as constrained: a dart at a free edge.
  MeshUnconstrained = 3,
};

// A rule whose selection cannot be had, or is null, takes nothing, and an empty list leaves the
// darts as they are.
bool AnyRuleTakes(const VyrQelList<VyrIQelRule>& rules, const VyrQelGeometricFeature* feature)
{
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && feature->IsInScope(selection))
      return true;
  }
  return false;
}
}  // namespace

HRESULT VyrQelTopFeatureServices::ProcessDarts(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!features || !set)
    return VYR_FAIL("dart processing without topology, features or rules");
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStDartRule";
  filter.Active = 1;
  VyrQelList<VyrIQelRule> rules;
  set->GetRules(rules, filter);
  FilterDarts(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureTypeDart), VyrQelShapeDart);
  return S_OK;
}

// Skips a dart that cannot be gathered or measured, or that no rule takes, and goes on to the
// next, so S_OK does not mean that a domain was made. The chain must hold darts alone, as the cast
// below is unchecked. No first dart is a success even with null algorithms.
HRESULT VyrQelTopFeatureServices::FilterDarts(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                              VyrQelTopFeature* firstDart, VyrQelGeometricFeatureShape shape)
{
  if (!firstDart)
    return S_OK;
  if (!algorithms)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager() || !algorithms->GetModifier())
    return VYR_FAIL("dart filtering without topology or modifier");
  if (shape != VyrQelShapeDart)
    return E_INVALIDARG;
  if (!algorithms->GetFeatureManager())
    return VYR_FAIL("dart filtering without features");
  for (VyrQelTopFeature* feature = firstDart; feature; feature = feature->GetNext())
  {
    auto* dart = static_cast<VyrQelTopFeatureDart*>(feature);
    VyrQelTopSkin skin(algorithms, 1);
    if (FAILED(dart->GetAllFaces(&skin)))
      continue;
    VyrQelList<VyrQelPointOnSupport> points;
    dart->GetPoints(points);
    double length[2];
    double width[2];
    double height[2];
    if (FAILED(VyrQelTopFeature::ComputeDimensions(algorithms, VyrQelShapeDart, &skin, points, length, width, height)))
      continue;
    auto* probe = new VyrQelGeometricFeature();
    // Set up right after the allocation so that the continue below releases the probe too.
    const VyrScopeExit release([probe] { probe->Release(); });
    probe->SetShape(VyrQelShapeDart);
    // Bounds in pairs, in the order width, height, length, which differs from that of
    // ComputeDimensions. Width 2 to 3, height 4 to 5 and length 10 to 12 give {2, 3, 4, 5, 10,
    // 12}.
    const double ranges[6] = {width[0], width[1], height[0], height[1], length[0], length[1]};
    probe->SetGeometricParameters(3, ranges);
    if (!AnyRuleTakes(rules, probe))
      continue;
    int decision = Mesh;
    if (dart->IsCloseToFreeEdge())
    {
      decision = MeshUnconstrained;
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureServices::FilterDarts: dart %u too close from free edge \n", dart->GetTag());
    }
    VyrQelTopDomain* domain = nullptr;
    // The call does the work for both decisions and so stands first in the condition. Tag and
    // dimensions are stored only for Mesh; a dart near a free edge is handled but records no
    // domain.
    if (SUCCEEDED(ManageFeatureConstraints(algorithms, dart, decision, domain, nullptr)) && domain &&
        decision == Mesh)
    {
      dart->SetTagDomain(domain->GetTag());
      dart->SetDimensions(length, width, height);
    }
  }
  return S_OK;
}
