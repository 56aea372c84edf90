// The rules-mesher adapter of the generic surface rules mesher: its rule checks, the rules it adds
// and the studio set-up from its surface mesher rule and criteria sets.
#include "VyrEQelSurfaceRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStServices.h"
#include "VyrQelSurfaceAdapterSteps.h"
#include "VyrQelTraceServices.h"

// The same adapter serves both late types named here, so a change to the rules or the studio
// set-up reaches the two alike.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceRulesMesherAdapter, VyrQelExtIRulesMesherAdapter, "VyrQelSurfaceRulesMesher",
                     "VyrQelSurfaceRulesMesher_Memory");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSurfaceRulesMesherAdapter);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceRulesMesherAdapter";

// ElementShape values that get their own studio set-up. Any other value, including the 0 left when
// nothing is read, takes the mixed front quadrangle spec.
enum ElementShape : int
{
  kTriangles = 1,
  kQuadsOnly = 3,
};

// The criteria set that a string parameter names in the rule set, or null.
VyrIQelCriteriaSet* NamedCriteriaSet(VyrQelExtIRulesMesherAdapter* adapter, VyrQelRulesSet* rules,
                                     const char* parameter)
{
  // Two steps: the parameter gives a name, then the same rule set is searched for it. Callers test
  // the result for null and do not release it, unlike the sets they have built themselves.
  VyrUnicodeString name;
  adapter->GetParameter(rules, parameter, name);
  return rules->GetCriteriaSet(name.c_str());
}
}  // namespace

VyrEQelSurfaceRulesMesherAdapter::VyrEQelSurfaceRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceRulesMesherAdapter::~VyrEQelSurfaceRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(rules, this, {"VyrQelSurfaceMesherRule", "VyrQelSurfaceTopologyRule"});
}

HRESULT VyrEQelSurfaceRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_UNEXPECTED;
  // However many rectangle rules are found, one fillet rule takes their place: three rectangles
  // give one addition and three removals. With none found, no fillet rule is made.
  const VyrQelList<VyrIQelRule> rectangles = VyrQelRuleMaking::Find(rules, nullptr, "VyrQelTopRuleRecognizeRectangle");
  if (rectangles.Size() > 0)
  {
    // Made inactive so that its deviation is set before it is switched on. Nothing in the set has
    // changed yet, so a failure up to the parameter access leaves the rules as they were.
    VyrIQelRule* fillet = VyrQelRuleMaking::CreateRule("VyrQelTopRuleRecognizeFillet", /*active=*/false);
    if (!fillet)
      return VYR_FAIL("the fillet recognition rule could not be made");
    VyrIQelMesherParameterAccess* access = nullptr;
    if (FAILED(QueryInterface(IID_VyrIQelMesherParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    {
      fillet->Release();
      return VYR_FAIL("the adapter has no mesher parameter access");
    }
    double curvature = 0.0;
    // The fillet rule's MaxDeviation is the curvature angle of these same rules, read through the
    // parameter access because it is a global specification and not an adapter parameter.
    access->GetGlobalSpecification(rules, "CurvatureAngleValue", curvature);
    access->Release();
    fillet->SetParameter("MaxDeviation", 1, &curvature);
    fillet->SetActivity(1);
    rules->AddRule(fillet);
    fillet->Release();
    // Walks the list found at the start, not the set being shortened, so removals do not shift the
    // index. A null entry ends the loop.
    for (int i = 0; i < rectangles.Size(); ++i)
    {
      if (!rectangles[i])
        break;
      rules->RemoveRule(rectangles[i]);
    }
  }
  // Starts at 0, so an unread parameter adds no rule. Values of 1 and above all add the same
  // single rule.
  int followUp = 0;
  GetParameter(rules, "FollowUpControl", followUp);
  if (followUp >= 1)
  {
    VyrIQelRule* rule = VyrQelRuleMaking::CreateRule("VyrQelStOpimizeFollowUpBySplitRule");
    if (!rule)
      return VYR_FAIL("the follow-up rule could not be made");
    rules->AddRule(rule);
    rule->Release();
  }
  return S_OK;
}

HRESULT VyrEQelSurfaceRulesMesherAdapter::InitializeStudioParameters(VyrQelRulesSet* rules,
                                                                     VyrBaseUnknown* studioObject)
{
  VyrIQelStudio_var studio;
  // Supplies the studio that every later step writes to, so it has to come first; a failure ends
  // the set-up here.
  VYR_TRY(VyrQelSurfaceAdapterSteps::BeginStudioSetUp(this, rules, studioObject, studio));
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  GetParameter(rules, "MeshSizeValue", size);
  GetParameter(rules, "MinMeshSizeValue", minimum);
  GetParameter(rules, "MaxMeshSizeValue", maximum);
  // The three sizes go to the studio as read, with no limits applied. The maximum reaches it only
  // here, since the spec below takes just the size and the minimum.
  studio->SetMeshSizes(size, minimum, maximum);

  int shape = 0;
  GetParameter(rules, "ElementShape", shape);
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  // Defaults for mixed meshes: strip optimisation on and no simplex flag set. Shape 1 turns strips
  // off and asks for simplices only; shape 3 keeps strips at 1 but forbids simplices.
  const char* type = "VyrQelStudioFrontQuadSpecObj";
  int strips = 1;
  if (shape == kTriangles)
  {
    type = "VyrQelStudioFrontTriaSpecObj";
    studio->SetSmooth1DMode(1);
    studio->SetSimplexOnly(1);
    strips = 0;
  }
  else if (shape == kQuadsOnly)
  {
    type = "VyrQelStudioFrontQuadOnlySpecObj";
    studio->SetSmooth1DMode(1);
    // The default spec marks only the faces it meshes; the remeshing of patches in a work studio
    // and the clean-up of failed faces read the mark on the studio, which must hold it too.
    studio->SetNoSimplex(1);
  }
  specs->SetStripOptimization(strips);
  VYR_TRY(VyrQelSurfaceAdapterSteps::InstallSpec(specs, type, VyrQelSurfaceAdapterSteps::SpecRole::Default,
                                                  {{"MeshSize", size}, {"MinSize", minimum}}));

  // Wrapped in a lambda so that each failing return ends only the criteria step, leaving one
  // status to decide whether the base set-up runs.
  const HRESULT criteria = [&]() -> HRESULT {
    VyrIQelCriteriaSet* optimization = NamedCriteriaSet(this, rules, "OptimizationCriteriaSet");
    if (!optimization)
      return VYR_FAIL("the rules name no optimisation criteria set");
    VyrQelCriteriaSetServicesPrivate::Dump(optimization);
    studio->SetCriteriaSet(optimization);
    // The condense set is derived from the optimisation set and its MinHeight criterion, so
    // without that criterion the studio gets none.
    if (optimization->HasCriterion("MinHeight"))
    {
      VyrIQelCriteriaSet* condense = nullptr;
      VyrQelCriteriaSetServicesPrivate::BuildWithCopy(optimization, condense, "MinHeight", nullptr, 1);
      if (condense)
      {
        studio->SetCriteriaSetForCondense(condense);
        condense->Release();
      }
    }
    VyrIQelCriteriaSet* shapeCriteria = NamedCriteriaSet(this, rules, "SplitQuadrangleCriteriaSet");
    if (!shapeCriteria)
      return VYR_FAIL("the rules name no split quadrangle criteria set");
    VyrQelCriteriaSetServicesPrivate::Dump(shapeCriteria);
    studio->SetCriteriaSetForShape(shapeCriteria);
    VyrIQelCriteriaSet* geometry = nullptr;
    // Optional here: when no geometry set is built, the set-up still succeeds.
    VyrQelStServices::BuildCriteriaSetForGeometry(optimization, geometry);
    if (geometry)
    {
      studio->SetCriteriaSetForGeometry(geometry);
      geometry->Release();
    }
    return S_OK;
  }();
  // The base set-up comes last, once the criteria sets are on the studio, and is skipped if one of
  // the required sets was not found.
  if (SUCCEEDED(criteria))
    VyrQelExtIRulesMesherAdapter::InitializeStudioParameters(rules, studio);
  return criteria;
}
