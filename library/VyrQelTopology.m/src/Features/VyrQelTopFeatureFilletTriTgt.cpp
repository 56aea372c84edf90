/*
 * Supplies the dump, the rules and the scope test of a tri-tangent fillet feature.
 * ComputeFilletsToRemove calls GetRules on the first such feature and passes the list to IsInScope
 * of each one; the faces of those in scope then keep their fillets from being removed.
 */
#include "VyrQelTopFeatureFilletTriTgt.h"

#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopRibFilletRules.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFilletTriTgt, VyrQelTopFeatureTypeFilletTriTgt);

VyrQelTopFeatureFilletTriTgt::VyrQelTopFeatureFilletTriTgt(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                   std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFilletTriTgt::~VyrQelTopFeatureFilletTriTgt() { Remove(); }

void VyrQelTopFeatureFilletTriTgt::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Fillet tri-tangent = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  // The closing line depends on a feature manager; the heading and the base dump are printed
  // without one.
  if (GetFeatureManager())
    VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Fillet tri-tangent  ********\n");
}

HRESULT VyrQelTopFeatureFilletTriTgt::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  return VyrQelTopRibFilletRules(GetFeatureManager(), rules);
}

int VyrQelTopFeatureFilletTriTgt::IsInScope(VyrQelList<VyrIQelRule> rules) { return rules.Size() > 0 ? 1 : 0; }
