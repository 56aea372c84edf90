// The base of the rules-mesher adapters: the defaults of every adapter operation and the lookup of
// the one rule of a type.
#include "VyrQelExtIRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

// Supplies the behaviour that concrete rules-mesher adapters inherit or override. The parameter
// readers share one template, which asks the mesher parameter access of the adapter's own object
// for a global specification. CompleteRulesSet uses the same access when it adds the recognition
// rules that the mesh rules of a set depend on. InitializeStudioParameters prepares the studio's
// subsets, and FindRule serves adapters that expect exactly one rule of a type. The adapter itself
// holds no state between calls.
VYR_DEFINE_CLASS(VyrQelExtIRulesMesherAdapter, VyrIQelRulesMesherAdapter);

namespace
{
constexpr const char* kClassName = "VyrQelExtIRulesMesherAdapter";

// The recognition rule added for each feature shape that some rule of the set meshes, in order.
struct Recognition
{
  int shape;
  const char* rule;
};
// The order of the entries counts: the plain hole has to come before the flange hole, because
// CompleteRulesSet decides about its trace message at the flange hole's entry from what was added
// earlier.
constexpr Recognition kRecognitions[] = {
    {VyrQelShape3DHole, "VyrQelTopRuleRecognize3DHole"},
    {VyrQelShapeHole, "VyrQelTopRuleRecognizeHole"},
    {VyrQelShapeFlangeHole, "VyrQelTopRuleRecognizeFlangeHole"},
    {VyrQelShapeOblongHole, "VyrQelTopRuleRecognizeOblongHole"},
    {VyrQelShapeBead, "VyrQelTopRuleRecognizeBead"},
    {VyrQelShapeFlange, "VyrQelTopRuleRecognizeFlanges"},
    {VyrQelShapeFillet, "VyrQelTopRuleRecognizeFillet"},
    {VyrQelShapeDisc, "VyrQelTopRuleRecognizeDisc"},
    {VyrQelShapeDart, "VyrQelTopRuleRecognizeDart"},
    {VyrQelShapeFilletRib, "VyrQelTopRuleRecognizeFilletRib"},
};

// The mesher parameter access of the adapter's object, or null.
VyrIQelMesherParameterAccess_var MesherParameterAccess(VyrBaseUnknown* adapter)
{
  VyrIQelMesherParameterAccess_var access;
  VyrIQelMesherParameterAccess* found = nullptr;
  if (SUCCEEDED(adapter->QueryInterface(IID_VyrIQelMesherParameterAccess, reinterpret_cast<void**>(&found))))
    access.Attach(found);
  return access;
}

template <class T>
HRESULT ReadGlobal(VyrBaseUnknown* adapter, VyrBaseUnknown* object, const VyrUnicodeString& name, T& value)
{
  // The value is reset before anything can fail, so a null object or a missing access leaves zero
  // or an empty string rather than what the caller had in it.
  value = T();
  if (!object)
    return E_INVALIDARG;
  const VyrIQelMesherParameterAccess_var access = MesherParameterAccess(adapter);
  if (!access)
    return VYR_FAIL("the adapter has no mesher parameter access");
  return access->GetGlobalSpecification(object, name.c_str(), value);
}
}  // namespace

VyrQelExtIRulesMesherAdapter::VyrQelExtIRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelExtIRulesMesherAdapter::~VyrQelExtIRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Accepts every set, even a null one; adapters with required rules override this.
HRESULT VyrQelExtIRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet*) { return S_OK; }

// Goes through the table and adds a recognition rule for each shape that at least one rule of the
// set selects. A set with fillet and bead rules gets two more, the bead's before the fillet's, as
// the table orders them. A failure on the way leaves the rules added before it in the set.
HRESULT VyrQelExtIRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_UNEXPECTED;
  bool holeAdded = false;
  bool flangeHoleAdded = false;
  for (const Recognition& recognition : kRecognitions)
  {
    if (VyrQelRuleMaking::Find(rules, nullptr, nullptr, recognition.shape).Size() > 0)
    {
      VyrIQelRule* rule = VyrQelRuleMaking::CreateRule(recognition.rule);
      if (!rule)
        return VYR_FAIL("the rule that meshes a recognised shape could not be made");
      // Only the fillet recognition takes a setting: the global "CurvatureAngle" becomes its
      // "MaxDeviation". An angle that cannot be read counts as 0.0, whereas a missing parameter
      // access ends the completion.
      if (recognition.shape == VyrQelShapeFillet)
      {
        const VyrIQelMesherParameterAccess_var access = MesherParameterAccess(this);
        if (!access)
        {
          // The rule is not in the set yet, so this return must release it.
          rule->Release();
          return VYR_FAIL("the adapter has no mesher parameter access");
        }
        double curvature = 0.0;
        if (FAILED(access->GetGlobalSpecification(rules, "CurvatureAngle", curvature)))
          curvature = 0.0;
        rule->SetParameter("MaxDeviation", 1, &curvature);
      }
      rules->AddRule(rule);
      rule->Release();
      holeAdded = holeAdded || recognition.shape == VyrQelShapeHole;
      flangeHoleAdded = flangeHoleAdded || recognition.shape == VyrQelShapeFlangeHole;
    }
    // Only a trace: when a hole rule was added but no flange hole rule, the message is printed and
    // the set stays as it is.
    if (recognition.shape == VyrQelShapeFlangeHole && holeAdded && !flangeHoleAdded && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("***Missing flange hole rule**** \n");
  }
  return S_OK;
}

// The rules are only tested for null here. The subset manager is initialised with the studio, and
// this method keeps no reference to it afterwards.
HRESULT VyrQelExtIRulesMesherAdapter::InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio)
{
  if (!rules || !studio)
    return E_INVALIDARG;
  VyrIQelStudio* studioInterface = nullptr;
  if (FAILED(studio->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studioInterface))) ||
      !studioInterface)
    return VYR_FAIL("the studio object is not a studio");
  auto* subsets = new VyrQelStudioSubsetManager();
  subsets->Initialize(studioInterface);
  subsets->Release();
  studioInterface->Release();
  return S_OK;
}

// The four overloads differ only in the type of the value. Derived adapters override single ones
// to answer or translate certain names, and bring the others back into view with a using
// declaration.
HRESULT VyrQelExtIRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                   VyrUnicodeString& value)
{
  return ReadGlobal(this, object, name, value);
}

HRESULT VyrQelExtIRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                   unsigned char& value)
{
  return ReadGlobal(this, object, name, value);
}

HRESULT VyrQelExtIRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value)
{
  return ReadGlobal(this, object, name, value);
}

HRESULT VyrQelExtIRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                   double& value)
{
  return ReadGlobal(this, object, name, value);
}

// Success does not mean that a rule was found: with no rule or several of the type, an error is
// registered and S_OK comes back with a null rule. Callers therefore have to test the rule as well
// as the result. E_FAIL means that the one rule found is not a VyrQelExtIRule.
HRESULT VyrQelExtIRulesMesherAdapter::FindRule(VyrQelRulesSet* rules, const VyrUnicodeString& type,
                                               VyrQelExtIRule*& rule)
{
  rule = nullptr;
  if (!rules)
    return E_INVALIDARG;
  const VyrQelList<VyrIQelRule> found = VyrQelRuleMaking::Find(rules, nullptr, type.c_str());
  if (found.Size() == 1)
  {
    rule = found[0] ? dynamic_cast<VyrQelExtIRule*>(found[0]->GetImplementation()) : nullptr;
    return rule ? S_OK : E_FAIL;
  }
  // "RuleERR_0012" reports a type without a rule, "RuleERR_0013" one with several; both carry the
  // type as their parameter.
  VyrQelError* error = new VyrQelError(found.Size() == 0 ? "RuleERR_0012" : "RuleERR_0013", "VyrQelRulesError");
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, type);
  error->Register(nullptr);
  error->Release();
  return S_OK;
}
