/*
 * Gives a bi-tangent fillet feature its text dump, its rules and its scope test. The rules are
 * fetched with the owning feature manager, and the caller hands the list back to the scope test.
 */
#include "VyrQelTopFeatureFilletBiTgt.h"

#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopRibFilletRules.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFilletBiTgt, VyrQelTopFeatureTypeFilletBiTgt);

VyrQelTopFeatureFilletBiTgt::VyrQelTopFeatureFilletBiTgt(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                   std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFilletBiTgt::~VyrQelTopFeatureFilletBiTgt() { Remove(); }

void VyrQelTopFeatureFilletBiTgt::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Fillet bi-tangent = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  if (GetFeatureManager())
    VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Fillet bi-tangent  ********\n");
}

HRESULT VyrQelTopFeatureFilletBiTgt::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  return VyrQelTopRibFilletRules(GetFeatureManager(), rules);
}

// The feature itself is not examined: one rule in the list puts it in scope, and an empty list
// gives 0.
int VyrQelTopFeatureFilletBiTgt::IsInScope(VyrQelList<VyrIQelRule> rules) { return rules.Size() > 0 ? 1 : 0; }
