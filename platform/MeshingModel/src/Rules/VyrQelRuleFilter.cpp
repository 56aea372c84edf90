/*
 * Tests a rule against criteria that must all hold; an empty string or a zero shape leaves its
 * criterion out.
 */
#include "VyrQelRuleFilter.h"

#include "VyrIQelRule.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"

namespace
{
// The late type of a rule: that of its host object, or the one it was given.
VyrUnicodeString LateTypeOf(const VyrIQelRule* rule)
{
  // This cast comes first so that a rule's given late type wins over its host's type.
  if (const auto* base = dynamic_cast<const VyrQelExtIRule*>(rule))
    return base->GetLateType();
  if (const VyrBaseUnknown* host = rule->GetExtendedObject())
    return host->IsA();
  return rule->IsA();
}
}  // namespace

bool VyrQelRuleFilter::Matches(const VyrIQelRule* rule) const
{
  if (!rule)
    return false;
  // Active only narrows: when it is off, active and inactive rules both pass.
  if (Active && !rule->GetActivity())
    return false;
  if (!Component.IsEmpty())
  {
    VyrUnicodeString component;
    if (FAILED(rule->GetComponent(component)) || component != Component)
      return false;
  }
  if (!Type.IsEmpty() && LateTypeOf(rule) != Type)
    return false;
  if (Shape != 0)
  {
    VyrQelFeatureSelection* selection = nullptr;
    // A rule whose selection can't be read, or is null, never matches a shape.
    if (FAILED(rule->GetSelection(selection)) || !selection || selection->GetType() != Shape)
      return false;
  }
  return true;
}
