// The mapped rule: the parameters of a stored rule of this earlier kind, and its upgrade into the
// fillet rule that carries its layers and its scope over.
#include "VyrEQelStMappedRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

VYR_DEFINE_EXTENSION(VyrEQelStMappedRule, VyrEQelStRule, VyrEQelStMappedRule::kLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMappedRule);

namespace
{
constexpr const char* kClassName = "VyrEQelStMappedRule";
constexpr int kFilletShape = 6;
constexpr int kDefaultMinLayers = 2;
constexpr int kDefaultLayers = 0;  // no imposed number of layers

using Type = VyrQelRuleParameterType;

// The rule's single integer value of the parameter; false when it holds none.
bool ReadInt(const VyrIQelRule* rule, const char* name, int& value)
{
  int count = 0;
  return SUCCEEDED(rule->GetNumberOfValues(name, count)) && count > 0 &&
         SUCCEEDED(rule->GetParameter(name, 1, &value));
}
}  // namespace

VyrEQelStMappedRule::VyrEQelStMappedRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(4);
  AddParameterInfos(ParameterInfos(0), "Layers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "Criteria", Type::Choice, false, false, 0, nullptr,
                    {"WidthAndRadius", "WidthAndAngle"});
  AddParameterInfos(ParameterInfos(2), "NbLayers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "NbMinLayers", Type::Integer, true, false, 0, nullptr);
}

VyrEQelStMappedRule::~VyrEQelStMappedRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelStMappedRule::Initialize()
{
  const int minLayers = kDefaultMinLayers;
  const int layers = kDefaultLayers;
  SetParameter("NbMinLayers", 1, &minLayers);
  SetParameter("NbLayers", 1, &layers);
  return S_OK;
}

HRESULT VyrEQelStMappedRule::Upgrade(VyrIQelRule*& newRule)
{
  newRule = nullptr;
  VyrIQelRule* fillet = nullptr;
  VyrQelRulesSetServicesPrivate::CreateRule(kUpgradeLateType, fillet);
  if (!fillet)
    return VYR_FAIL("no fillet rule could be made to replace the mapped rule");

  // "Criteria" has no counterpart on the fillet rule.
  int value = 0;
  int count = 0;
  if (SUCCEEDED(GetNumberOfValues("Layers", count)) && count > 0)
  {
    if (ReadInt(this, "Layers", value) && value > 0)
    {
      const int none = kDefaultLayers;
      fillet->SetParameter("NbMinLayers", 1, &value);
      fillet->SetParameter("NbLayers", 1, &none);
    }
  }
  else
  {
    if (ReadInt(this, "NbMinLayers", value))
      fillet->SetParameter("NbMinLayers", 1, &value);
    if (ReadInt(this, "NbLayers", value))
      fillet->SetParameter("NbLayers", 1, &value);
  }

  VyrQelFeatureSelection* selection = nullptr;
  if (SUCCEEDED(GetSelection(selection)) && selection)
  {
    selection->SetType(kFilletShape);
    fillet->SetSelection(selection);
  }
  newRule = fillet;
  return S_OK;
}
