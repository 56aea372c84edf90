// The frame that the quadrangle and triangle surface adapters share: their rule checks, the
// parameters they translate, and the order of the studio set-up around the steps each gives.
#include "VyrQelSurfaceShapeRulesMesherAdapter.h"

#include "VyrQelSurfaceAdapterSteps.h"

HRESULT VyrQelSurfaceShapeRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  // The derived adapter's table supplies the three type names, so the quadrangle and triangle
  // kinds share this one check.
  const Table& kind = Kind();
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(rules, this,
                                                   {kind.ruleTypes[0], kind.ruleTypes[1], kind.ruleTypes[2]});
}

HRESULT VyrQelSurfaceShapeRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           unsigned char& value)
{
  return VyrQelSurfaceAdapterSteps::FlagParameter(this, object, name, value);
}

HRESULT VyrQelSurfaceShapeRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           double& value)
{
  return VyrQelSurfaceAdapterSteps::RealParameter(this, object, name, value, Kind().realNames);
}

// Fills the studio in a fixed order: the shared beginning, modes, sizes, deviations, specs, then
// the optimization criteria and the shared end. The studio is changed step by step, so a failure
// midway leaves the earlier settings in place.
HRESULT VyrQelSurfaceShapeRulesMesherAdapter::InitializeStudioParameters(VyrQelRulesSet* rules,
                                                                         VyrBaseUnknown* studioObject)
{
  VyrIQelStudio_var studio;
  VYR_TRY(VyrQelSurfaceAdapterSteps::BeginStudioSetUp(this, rules, studioObject, studio));
  int mode = 0;
  // The mode stays 0 when the parameter gives no value. The same mode later goes to InstallSpecs,
  // so both steps see one element shape.
  GetParameter(rules, "ElementShape", mode);
  SetStudioModes(rules, studio, mode);

  const Sizes sizes = ReadMeshSizes(rules);
  studio->SetMeshSizes(sizes.size, sizes.minimum, sizes.maximum);
  const VyrQelSurfaceAdapterSteps::Deviations deviations = VyrQelSurfaceAdapterSteps::ReadDeviations(this, rules);
  studio->SetDeviationSizes(deviations.constraint, deviations.boundary, deviations.surface);
  const Table& kind = Kind();
  // With a minimum of 2.0 and a constraint deviation of 0.5 the smallest geometry size becomes
  // 1.5. The strict comparison keeps the difference above zero; otherwise the studio's own value
  // stands.
  if (kind.minGeomSizeBelowConstraint && deviations.constraint < sizes.minimum)
    studio->SetMinGeomSize(sizes.minimum - deviations.constraint);

  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  specs->SetStripOptimization(kind.stripOptimization);
  VYR_TRY(InstallSpecs(rules, studio, specs, mode, sizes));

  // The criteria are set while the argument is evaluated, so before FinishStudioSetUp starts,
  // which receives their result.
  return VyrQelSurfaceAdapterSteps::FinishStudioSetUp(this, rules, studio, SetOptimizationCriteria(rules, studio));
}
