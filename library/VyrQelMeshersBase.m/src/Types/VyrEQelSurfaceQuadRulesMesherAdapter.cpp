// The rules-mesher adapter of the quadrangle surface mesher: its table, the shape mode, the rule
// completion, the studio's modes, sizes and specs, and the optimisation criteria.
#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrMathConstants.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelSurfaceAdapterSteps.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

// Turns the rules of the quadrangle mesher into studio settings. GetParameter derives a shape mode
// from the stored shape and the switches, and that mode decides which rules are added, how the
// studio is set and which specs are installed. SetOptimizationCriteria gets no mode: it reads the
// no-simplex and regularity settings back from the studio, so SetStudioModes and InstallSpecs have
// to run before it. It then builds the criteria sets for optimisation, condensing, shape and user
// checks from the rule values.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceQuadRulesMesherAdapter, VyrQelExtIRulesMesherAdapter, "VyrQelSurfQuadMesher",
                     "VyrQelSurfQuadMesher_Memory");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSurfaceQuadRulesMesherAdapter);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceQuadRulesMesherAdapter";

// Shape modes of the quadrangle mesher.
enum ShapeMode : int
{
  // Stored shapes lead to the modes up to 4. The modes 6 and 7 are reached by the replacements and
  // switches in GetParameter.
  kQuadDominant = 2,
  kQuadsOnlyFront = 3,
  kQuadMinimal = 4,
  kQuadsOnlySplit = 6,
  kNewFrontal = 7,
};
constexpr int kTechniqueAuto = 2;

// Several caller names may share a target: MeshSizeValue and GeometrySizeValue both lead to
// MeshSize.
constexpr VyrQelSurfaceAdapterSteps::NameTranslation kRealNames[] = {
    {"MeshSizeValue", "MeshSize"},
    {"GeometrySizeValue", "MeshSize"},
    {"SizeProgressionValue", "GrowthRatioSurface"},
    {"AngleBetweenCurvesValue", "AngleBetweenCurves"},
    {"AngleBetweenFacesValue", "AngleBetweenFaces"},
    {"CurvatureAngleValue", "CurvatureAngle"},
    {"MinimumSizeValue", "GeometrySimplification"},
    {"LogosMaxHeigthValue", "LogosMaxHeigth"},
    {"LogosMaxSizeValue", "LogosMaxSize"},
    {"CurvatureRatioValue", "CurvatureRatio"},
};

// Handed to the base class through Kind, which returns a reference, so the table has to outlive
// the call. Static storage ensures that.
constexpr VyrQelSurfaceShapeRulesMesherAdapter::Table kTable{
    {"VyrQelSurfaceQuadMeshRule", "VyrQelSurfaceQuadTopologyRule", "VyrQelSurfaceQuadQualityRule"},
    kRealNames,
    /*stripOptimization=*/1,
    /*minGeomSizeBelowConstraint=*/true,
};

bool IsQuadsOnly(int mode) { return mode == kQuadsOnlyFront || mode == kQuadsOnlySplit; }

// A quality bound with the target the optimisation aims at.
struct Bound
{
  // For the lengths and the Jacobian the target is a little stricter than the bound: a maximum
  // length of 10 aims at 9, a minimum length of 10 at 10.2.
  double value;
  double target;
};

// A rule made by type, on when asked, added and released; E_FAIL when nothing implements it.
HRESULT AddRule(VyrQelRulesSet* rules, const char* type, int shape = 0)
{
  VyrIQelRule* rule = VyrQelRuleMaking::CreateRule(type);
  if (!rule)
    return E_FAIL;
  // A shape of 0 means that nothing is selected, as for the split rules.
  if (shape)
    VyrQelRuleMaking::Select(rule, shape);
  rules->AddRule(rule);
  rule->Release();
  return S_OK;
}

void AddEntry(VyrIQelCriteriaSet* set, const char* criterion, const char* connectivity, const Bound& bound,
              const double* reference, const double* secondReference)
{
  VyrQelCriteriaSetServicesPrivate::AddCriterion(set, VyrQelCriterionServices::GetCriterion(criterion),
                                                 VyrQelConnectivityServices::GetConnectivity(connectivity),
                                                 bound.value, bound.target, nullptr, nullptr, reference,
                                                 secondReference);
}

HRESULT NewSet(VyrIQelCriteriaSet*& set)
{
  // Cleared first, and a success without a set is turned into E_FAIL, so after success the callers
  // use the set untested. They must release it.
  set = nullptr;
  VYR_TRY(VyrQelCriteriaSetServices::CreateSet(set));
  return set ? S_OK : E_FAIL;
}
}  // namespace

VyrEQelSurfaceQuadRulesMesherAdapter::VyrEQelSurfaceQuadRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceQuadRulesMesherAdapter::~VyrEQelSurfaceQuadRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           int& value)
{
  if (name != "ElementShape")
    return VyrQelExtIRulesMesherAdapter::GetParameter(object, name, value);
  int shape = 0;
  // Read into a local, so the stored shape and the derived mode are not mixed up. A stored shape
  // of 1 gives mode 2, quad dominant.
  VyrQelExtIRulesMesherAdapter::GetParameter(object, name, shape);
  int mode = shape + 1;
  // Must come before the replacements below, which bring in 6 and 7; placed after them it would
  // turn both into 2. A stored shape of 5 gives 6 here and falls back to 2.
  if (mode > kQuadMinimal)
    mode = kQuadDominant;
  static const VyrSwitch oldQuadOnly("VyrQelOldQuadOnly");
  // A stored shape of 2 gives mode 3 and, unless the old method is switched on, ends as 6.
  if (!oldQuadOnly.IsOn() && mode == kQuadsOnlyFront)
    mode = kQuadsOnlySplit;
  static const VyrSwitch forceQuadsOnly("VyrQelForceQuadsOnly");
  // Applied after the replacement above, so a forced value of 1 does yield mode 3. Values other
  // than 1 and 2 leave the mode alone.
  if (forceQuadsOnly.IsOn())
  {
    const int forced = forceQuadsOnly.IntValue();
    if (forced == 1)
      mode = kQuadsOnlyFront;
    else if (forced == 2)
      mode = kQuadsOnlySplit;
  }
  static const VyrSwitch newFrontal("VyrQelNewFrontal");
  // Last in the chain, so it wins over the stored shape and the forced modes.
  if (newFrontal.IsOn())
    mode = kNewFrontal;
  value = mode;
  return S_OK;
}

HRESULT VyrEQelSurfaceQuadRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  int mode = 0;
  // Goes through the override above, so the rules follow the mode after the switches and not the
  // stored shape.
  GetParameter(rules, "ElementShape", mode);

  static const VyrSwitch noDisc("VyrQelNoMeshDisc");
  // Discs are left out for the minimal mode, darts for the minimal and both quads-only modes. Both
  // rules enter the set before the base class completes it.
  if (!noDisc.IsOn() && mode != kQuadMinimal)
    VYR_TRY(AddRule(rules, "VyrQelStDiscRule", VyrQelShapeDisc));
  static const VyrSwitch noDart("VyrQelNoDartComputation");
  if ((mode == kQuadDominant || mode == kNewFrontal) && !noDart.IsOn())
    VYR_TRY(AddRule(rules, "VyrQelStDartRule", VyrQelShapeDart));
  VYR_TRY(VyrQelExtIRulesMesherAdapter::CompleteRulesSet(rules));

  unsigned char surfaceDeviation = 0;
  double deviation = 0.0;
  // The same name is read twice: as a byte it tells whether the limit is on, as a double it gives
  // the limit. A limit that is on but 0 adds no split rule.
  GetParameter(rules, "MaxDeviationFromSurface", surfaceDeviation);
  if (surfaceDeviation)
    GetParameter(rules, "MaxDeviationFromSurface", deviation);
  if (surfaceDeviation && deviation > 0.0)
  {
    VYR_TRY(AddRule(rules, "VyrQelStSplitRule"));
    // StudioOf hands over a reference, released after use. Without a studio the rule is still
    // added.
    if (VyrIQelStudio* studio = VyrQelSurfaceAdapterSteps::StudioOf(this))
    {
      studio->SetMinimizeSimplex(1);
      studio->Release();
    }
  }
  return AddRule(rules, "VyrQelStSplitInvalidRule");
}

const VyrQelSurfaceShapeRulesMesherAdapter::Table& VyrEQelSurfaceQuadRulesMesherAdapter::Kind() const
{
  return kTable;
}

void VyrEQelSurfaceQuadRulesMesherAdapter::SetStudioModes(VyrQelRulesSet*, VyrIQelStudio* studio, int mode)
{
  if (IsQuadsOnly(mode))
  {
    // Switched on here but not off for the other modes; CompleteRulesSet can also switch on the
    // simplex minimisation for a surface deviation.
    studio->SetSmooth1DMode(1);
    studio->SetMinimizeSimplex(1);
  }
  // Reset first, so a studio last used for quads only accepts triangles again.
  // SetOptimizationCriteria later reads this flag to recognise the quads-only modes.
  studio->SetNoSimplex(0);
  if (IsQuadsOnly(mode))
    studio->SetNoSimplex(1);
  // Mode 3 gives parity 1, mode 6 gives parity 2, and the rest give 0.
  studio->SetParityMode(mode == kQuadsOnlyFront ? 1 : mode == kQuadsOnlySplit ? 2 : 0);
}

VyrQelSurfaceShapeRulesMesherAdapter::Sizes VyrEQelSurfaceQuadRulesMesherAdapter::ReadMeshSizes(VyrQelRulesSet* rules)
{
  Sizes sizes;
  GetParameter(rules, "MeshSize", sizes.size);
  GetParameter(rules, "MinLength", sizes.minimum);
  GetParameter(rules, "MaxLength", sizes.maximum);
  return sizes;
}

HRESULT VyrEQelSurfaceQuadRulesMesherAdapter::InstallSpecs(VyrQelRulesSet* rules, VyrIQelStudio* studio,
                                                           VyrQelStSpecsManager* specs, int mode, const Sizes& sizes)
{
  static const VyrSwitch instantMesh("VyrQelInstantMeshSpec");
  static const VyrSwitch bestMesh("VyrQelBestMeshSpec");
  static const VyrSwitch planyx("VyrQelPlanyxSpec");
  const char* type = nullptr;
  // The first switch that is on wins, in the order instant, best, planyx, and each goes before the
  // new frontal mode. With none on, quad dominant and minimal look at the technique: 2 selects the
  // best-mesh spec, other values the frontal one. A mode outside the enum fails before a spec is
  // installed.
  if (mode == kQuadDominant || mode == kQuadMinimal || mode == kNewFrontal)
  {
    if (instantMesh.IsOn())
      type = "VyrQelStInstantMeshSpecObj";
    else if (bestMesh.IsOn())
      type = "VyrQelStBestMeshSpecObj";
    else if (planyx.IsOn())
      type = "VyrQelStPlanyxSpecObj";
    else if (mode == kNewFrontal)
      type = "VyrQelStudioFrontQuadNewSpecObj";
    else
    {
      int technique = 0;
      GetParameter(rules, "MeshingTechnique", technique);
      type = technique == kTechniqueAuto ? "VyrQelStBestMeshSpecObj" : "VyrQelStudioFrontQuadSpecObj";
    }
  }
  else if (mode == kQuadsOnlyFront)
    type = "VyrQelStudioFrontQuadOnlySpecObj";
  else if (mode == kQuadsOnlySplit)
    type = "VyrQelStudioFrontQuadSplitSpecObj";
  else
    return VYR_FAIL("the quadrangle mode is not known");

  using VyrQelSurfaceAdapterSteps::InstallSpec;
  using VyrQelSurfaceAdapterSteps::SpecRole;
  VYR_TRY(InstallSpec(specs, type, SpecRole::Default, {{"MeshSize", sizes.size}}));
  // The minimal and split modes add a second, dedicated spec, which takes its size as SizeValue
  // and not MeshSize. The dedicated mode itself is set for the minimal one alone.
  if (mode == kQuadMinimal)
  {
    VYR_TRY(InstallSpec(specs, "VyrQelStudioMappedFreeMinimalSpecObj", SpecRole::Dedicated,
                        {{"SizeValue", sizes.size}}));
    specs->SetDedicatedMode(1);
  }
  else if (mode == kQuadsOnlySplit)
    VYR_TRY(InstallSpec(specs, "VyrQelStudioMappedFreeSpecObj", SpecRole::Dedicated, {{"SizeValue", sizes.size}}));

  if (mode == kQuadDominant || mode == kNewFrontal)
  {
    static const VyrSwitch optimizeRegularity("VyrQelOptimizeRegularity");
    unsigned char regularity = 0;
    GetParameter(rules, "OptimizeRegularity", regularity);
    // Either the switch or the rule is enough. The setting is not cleared here, and
    // SetOptimizationCriteria reads it back when it sets the targets of the maximum angles.
    if (optimizeRegularity.IsOn() || regularity)
      studio->SetOptimizeRegularity(1);
  }
  return S_OK;
}

HRESULT VyrEQelSurfaceQuadRulesMesherAdapter::SetOptimizationCriteria(VyrQelRulesSet* rules,
                                                                      VyrBaseUnknown* studioObject)
{
  if (!rules || !studioObject)
    return E_INVALIDARG;
  VyrIQelStudio_var studio;
  // Attach takes over the reference that StudioOf returns, so the early returns below need no
  // release of their own.
  studio.Attach(VyrQelSurfaceAdapterSteps::StudioOf(studioObject));
  if (!studio)
    return E_INVALIDARG;

  const bool quadsOnly = studio->IsNoSimplex() != 0;
  static const VyrSwitch withoutMitigation("VyrQelWithoutDistortionMitigation");
  // Mitigation needs a studio that allows triangles, optimises regularity and is not of dimension
  // 3, with the switch off.
  const bool mitigation =
      !quadsOnly && studio->GetOptimizeRegularity() && !withoutMitigation.IsOn() && studio->GetDimension() != 3;
  const double size = studio->GetMeshSize();

  // The rules hold angles in radians and the criteria below are in degrees: a stored pi/6 is read
  // as 30.
  auto readAngle = [&](const char* name) {
    double radians = 0.0;
    GetParameter(rules, name, radians);
    return radians * VyrRadianToDegree;
  };
  double warp = readAngle("WarpAngle");
  // Quads-only meshes get looser limits, as they cannot fall back on triangles: a warp of 15 is
  // raised to 30, and minimum angles of 45 are lowered to 20.
  if (quadsOnly && warp < 30.0)
    warp = 30.0;
  double minTria = readAngle("MinAngleTria");
  if (quadsOnly && minTria > 20.0)
    minTria = 20.0;
  double minQuad = readAngle("MinAngleQuad");
  if (quadsOnly && minQuad > 20.0)
    minQuad = 20.0;
  auto maxAngle = [&](const char* name) {
    double angle = readAngle(name);
    if (quadsOnly && angle < 160.0)
      angle = 160.0;
    // A maximum of 135 aims at 125, or at 120 with mitigation. In quads-only mode 140 is first
    // raised to 160, which aims at about 148.
    const double target = mitigation && angle > 120.0 ? 120.0 : angle * 125.0 / 135.0;
    return Bound{angle, target};
  };
  // The factors keep a fixed ratio between bound and target: a warp of 30 aims at 28, a minimum
  // triangle angle of 19 at 20, and a minimum quadrangle angle of 45 at 55.
  const Bound W{warp, warp * 14.0 / 15.0};
  const Bound At{minTria, minTria * 20.0 / 19.0};
  const Bound Aq{minQuad, minQuad * 55.0 / 45.0};
  const Bound Bt = maxAngle("MaxAngleTria");
  const Bound Bq = maxAngle("MaxAngleQuad");
  double minLength = 0.0;
  double maxLength = 0.0;
  double jacobian = 0.0;
  GetParameter(rules, "MinLength", minLength);
  GetParameter(rules, "MaxLength", maxLength);
  GetParameter(rules, "Jacobian", jacobian);
  unsigned char jacobianOn = 0;
  GetParameter(rules, "Jacobian", jacobianOn);
  bool jacobianActive = jacobianOn != 0;
  static const VyrSwitch forceJacobian("VyrQelForceJacobian");
  // The switch turns the criterion on even when the rule has it off, and its number replaces the
  // rule's. This has to precede the bound J, which is computed from that number.
  if (forceJacobian.IsOn())
  {
    jacobianActive = true;
    jacobian = forceJacobian.DoubleValue();
  }
  const Bound L{minLength, minLength * 1.02};
  const Bound M{maxLength, maxLength * 0.9};
  const Bound J{jacobian, jacobian * 1.1};

  // Reference pairs in degrees, the better value first. The triangle values 57 and 63 lie on
  // either side of the 60 of an equilateral triangle, the quadrangle values 85 and 95 on either
  // side of a right angle.
  const double warpRefs[2] = {1.0, 60.0};
  const double minTriaRefs[2] = {57.0, 10.0};
  const double minQuadRefs[2] = {85.0, 10.0};
  const double maxTriaRefs[2] = {63.0, 170.0};
  const double maxQuadRefs[2] = {95.0, 170.0};
  // For a mesh size of 10 the height is referred to 9.5 and the length to 10.5.
  const double heightRef = size * 0.95;
  const double lengthRef = size * 1.05;

  VyrIQelCriteriaSet* optimization = nullptr;
  VYR_TRY(NewSet(optimization));
  AddEntry(optimization, "WarpAngle", "QD4", W, &warpRefs[0], &warpRefs[1]);
  AddEntry(optimization, "MinAngle", "TR3", At, &minTriaRefs[0], &minTriaRefs[1]);
  AddEntry(optimization, "MinAngle", "QD4", Aq, &minQuadRefs[0], &minQuadRefs[1]);
  AddEntry(optimization, "MaxAngle", "TR3", Bt, &maxTriaRefs[0], &maxTriaRefs[1]);
  AddEntry(optimization, "MaxAngle", "QD4", Bq, &maxQuadRefs[0], &maxQuadRefs[1]);
  AddEntry(optimization, "MinHeight", "TR3", L, &heightRef, nullptr);
  AddEntry(optimization, "MinHeight", "QD4", L, &heightRef, nullptr);
  AddEntry(optimization, "MaxLength", "TR3", M, &lengthRef, nullptr);
  AddEntry(optimization, "MaxLength", "QD4", M, &lengthRef, nullptr);
  // TR6 and QD8 are elements with mid-side nodes, so these entries make sense for order 2 alone. A
  // linear mesh gets its Jacobian check from the user set below.
  if (jacobianActive && studio->GetElementOrder() == 2)
  {
    AddEntry(optimization, "Jacobian", "TR6", J, nullptr, nullptr);
    AddEntry(optimization, "Jacobian", "QD8", J, nullptr, nullptr);
  }
  // Set before the user set is built, because that one starts as a copy of the studio's current
  // criteria.
  studio->SetCriteriaSet(optimization);
  optimization->Release();

  VyrIQelCriteriaSet* condense = nullptr;
  VYR_TRY(NewSet(condense));
  // Condensing looks at the minimum height alone, with the same bound as the optimisation but
  // without a reference.
  AddEntry(condense, "MinHeight", "TR3", L, nullptr, nullptr);
  AddEntry(condense, "MinHeight", "QD4", L, nullptr, nullptr);
  studio->SetCriteriaSetForCondense(condense);
  condense->Release();

  VyrIQelCriteriaSet* shape = nullptr;
  VYR_TRY(NewSet(shape));
  // Angles and warp without heights and lengths, so the shape set does not depend on the mesh
  // size.
  AddEntry(shape, "WarpAngle", "QD4", W, &warpRefs[0], &warpRefs[1]);
  AddEntry(shape, "MinAngle", "QD4", Aq, &minQuadRefs[0], &minQuadRefs[1]);
  AddEntry(shape, "MaxAngle", "QD4", Bq, &maxQuadRefs[0], &maxQuadRefs[1]);
  AddEntry(shape, "MinAngle", "TR3", At, &minTriaRefs[0], &minTriaRefs[1]);
  AddEntry(shape, "MaxAngle", "TR3", Bt, &maxTriaRefs[0], &maxTriaRefs[1]);
  studio->SetCriteriaSetForShape(shape);
  shape->Release();

  if (jacobianActive)
  {
    VyrIQelCriteriaSet* user = nullptr;
    // Working on a copy keeps the Gauss Jacobian entry out of the optimisation set. With the
    // Jacobian off, the user set is cleared instead, so none remains from an earlier run.
    VyrQelCriteriaSetServicesPrivate::BuildWithCopy(studio->GetCriteriaSet(), user, nullptr, nullptr, 1);
    if (!user)
      return VYR_FAIL("the user's criteria set could not be copied");
    AddEntry(user, "GaussJacobian", "QD4", J, nullptr, nullptr);
    studio->SetCriteriaSetForUser(user);
    user->Release();
  }
  else
    studio->SetCriteriaSetForUser(nullptr);

  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\n***CRITERIA FOR OPTIMIZATION***\n");
  // Called whether or not the trace is on; the test above covers just the heading.
  VyrQelCriteriaSetServicesPrivate::Dump(studio->GetCriteriaSet());
  return S_OK;
}
