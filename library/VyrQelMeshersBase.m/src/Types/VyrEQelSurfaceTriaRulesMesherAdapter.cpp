// The rules-mesher adapter of the triangle surface mesher: its table, the rule completion, the
// studio's modes, sizes and specs, and the optimisation criteria.
#include "VyrEQelSurfaceTriaRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelStServices.h"
#include "VyrQelSurfaceAdapterSteps.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>

// Registered for both triangle late types, so the fixed element shape and the size limits below
// hold for each of them.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceTriaRulesMesherAdapter, VyrQelExtIRulesMesherAdapter, "VyrQelSurfTriaMesher",
                     "VyrQelSurfTriaMesher_Memory");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSurfaceTriaRulesMesherAdapter);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTriaRulesMesherAdapter";
constexpr int kTriangles = 1;
constexpr int kTechniqueAuto = 2;
constexpr int kSplitLayers = 2;
// Ratios to the mesh size used by ReadMeshSizes: the minimum is capped at 0.6 of the size, a
// missing minimum becomes 0.1 of it and a missing maximum twice the size.
constexpr double kMinSizeRatio = 0.6;
constexpr double kFallbackMinRatio = 0.1;
constexpr double kMaxSizeRatio = 2.0;

// Pairs each outside name with the rule parameter behind it. Two names lead to MeshSize, so both
// stand for one value. The strings are keys, so their spelling has to stay as it is, "Heigth"
// included.
constexpr VyrQelSurfaceAdapterSteps::NameTranslation kRealNames[] = {
    {"MeshSizeValue", "MeshSize"},
    {"GeometrySizeValue", "MeshSize"},
    {"AbsoluteSagValue", "AbsoluteSag"},
    {"ProportionalSagValue", "ProportionalSag"},
    {"MinSizeForSagsValue", "MinMeshSize"},
    {"SizeProgressionValue", "GrowthRatioSurface"},
    {"AngleBetweenCurvesValue", "AngleBetweenCurves"},
    {"AngleBetweenFacesValue", "AngleBetweenFaces"},
    {"CurvatureAngleValue", "CurvatureAngle"},
    {"MinimumSizeValue", "GeometrySimplification"},
    {"LogosMaxHeigthValue", "LogosMaxHeigth"},
    {"LogosMaxSizeValue", "LogosMaxSize"},
};

constexpr VyrQelSurfaceShapeRulesMesherAdapter::Table kTable{
    {"VyrQelSurfaceTriaMeshRule", "VyrQelSurfaceTriaTopologyRule", "VyrQelSurfaceTriaQualityRule"},
    kRealNames,
    /*stripOptimization=*/0,
    /*minGeomSizeBelowConstraint=*/false,
};

// Takes over the caller's reference and turns a null rule into E_FAIL. Callers can therefore skip
// the configuration of a rule that was not made and still pass it here to report the failure.
HRESULT AddRule(VyrQelRulesSet* rules, VyrIQelRule* rule)
{
  if (!rule)
    return E_FAIL;
  rules->AddRule(rule);
  rule->Release();
  return S_OK;
}

// Adds one criterion for one element type. The same reference value fills both reference places; a
// null pointer means the entry has none.
void AddEntry(VyrIQelCriteriaSet* set, const char* criterion, const char* connectivity, double first,
              double second, const double* reference)
{
  VyrQelCriteriaSetServicesPrivate::AddCriterion(set, VyrQelCriterionServices::GetCriterion(criterion),
                                                 VyrQelConnectivityServices::GetConnectivity(connectivity), first,
                                                 second, reference, nullptr, reference, nullptr);
}
}  // namespace

VyrEQelSurfaceTriaRulesMesherAdapter::VyrEQelSurfaceTriaRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceTriaRulesMesherAdapter::~VyrEQelSurfaceTriaRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           int& value)
{
  // Answered without looking at the object: this mesher makes triangles whatever the rules hold.
  // Other names go to the base class.
  if (name == "ElementShape")
  {
    value = kTriangles;
    return S_OK;
  }
  return VyrQelExtIRulesMesherAdapter::GetParameter(object, name, value);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  static const VyrSwitch noDisc("VyrQelNoMeshDisc");
  // The disc rule is added unless its switch is on, whereas the fillet rib rule further down is
  // added only when its switch is on.
  if (!noDisc.IsOn())
  {
    VyrIQelRule* disc = VyrQelRuleMaking::CreateRule("VyrQelStDiscRule");
    if (disc)
      VyrQelRuleMaking::Select(disc, VyrQelShapeDisc);
    VYR_TRY(AddRule(rules, disc));
  }
  static const VyrSwitch filletRib("VyrQelMeshFilletRib");
  if (filletRib.IsOn())
  {
    VyrIQelRule* rib = VyrQelRuleMaking::CreateRule("VyrQelStFilletRibRule");
    if (rib)
      VyrQelRuleMaking::Select(rib, VyrQelShapeFilletRib);
    VYR_TRY(AddRule(rules, rib));
  }
  int layerControl = 0;
  VyrQelExtIRulesMesherAdapter::GetParameter(rules, "LayerControl", layerControl);
  // Only the value 2 adds the split rule. With LayerControl 2 and NbLayersSplit 3, the new rule
  // carries 3; with LayerControl 1, the layer count is not read.
  if (layerControl == kSplitLayers)
  {
    VyrIQelRule* split = VyrQelRuleMaking::CreateRule("VyrQelStSplitSurfaceLayersRule");
    if (split)
    {
      int layers = 0;
      VyrQelExtIRulesMesherAdapter::GetParameter(rules, "NbLayersSplit", layers);
      split->SetParameter("NbLayersSplit", 1, &layers);
    }
    VYR_TRY(AddRule(rules, split));
  }
  // Runs last so that the base completion sees the rules added above. A failure before this point
  // returns early and leaves the rules already added in the set.
  return VyrQelExtIRulesMesherAdapter::CompleteRulesSet(rules);
}

const VyrQelSurfaceShapeRulesMesherAdapter::Table& VyrEQelSurfaceTriaRulesMesherAdapter::Kind() const
{
  return kTable;
}

void VyrEQelSurfaceTriaRulesMesherAdapter::SetStudioModes(VyrQelRulesSet* rules, VyrIQelStudio* studio, int)
{
  unsigned char midSide = 0;
  GetParameter(rules, "MidSideNodeOnGeometry", midSide);
  // Widened from a byte because the switch, when on, replaces the rule's value with its own
  // integer, which need not be 0 or 1.
  int midSideMode = midSide;
  static const VyrSwitch midSideSwitch("VyrQelMidSideNodeOnGeometry");
  if (midSideSwitch.IsOn())
    midSideMode = midSideSwitch.IntValue();
  studio->SetMidSideNodeOnGeometry(midSideMode);
  studio->SetSmooth1DMode(1);
  studio->SetSimplexOnly(1);
}

// Example with size 10, no sag and no maximum: a simplification of 8 is capped to 6, a
// simplification of 2 stays 2, and with simplification off the minimum becomes 1. The maximum
// becomes 20 in each case.
VyrQelSurfaceShapeRulesMesherAdapter::Sizes VyrEQelSurfaceTriaRulesMesherAdapter::ReadMeshSizes(VyrQelRulesSet* rules)
{
  unsigned char simplificationOn = 0;
  double simplification = 0.0;
  // One name holds both a switch and a length, told apart by the type of the variable passed. The
  // length is read only when the switch is on, so a value kept behind a closed switch has no
  // effect.
  GetParameter(rules, "GeometrySimplification", simplificationOn);
  if (simplificationOn)
    GetParameter(rules, "GeometrySimplification", simplification);
  double size = 0.0;
  GetParameter(rules, "MeshSize", size);

  unsigned char absoluteSag = 0;
  unsigned char proportionalSag = 0;
  GetParameter(rules, "AbsoluteSag", absoluteSag);
  // Either sag is enough to make MinMeshSize count, so the proportional one is read only when the
  // absolute one is off.
  if (!absoluteSag)
    GetParameter(rules, "ProportionalSag", proportionalSag);
  double minimum = 0.0;
  if (absoluteSag || proportionalSag)
    GetParameter(rules, "MinMeshSize", minimum);
  // The order matters: a minimum from the sags wins over the simplification length, then the cap
  // applies to whichever was taken, and the 0.1 fallback acts only if both were missing.
  if (minimum <= 0.0)
    minimum = simplification;
  if (minimum > kMinSizeRatio * size)
    minimum = kMinSizeRatio * size;
  if (minimum <= 0.0)
    minimum = kFallbackMinRatio * size;
  double maximum = 0.0;
  GetParameter(rules, "MaxMeshSize", maximum);
  if (maximum <= 0.0)
    maximum = kMaxSizeRatio * size;
  return {size, minimum, maximum};
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::InstallSpecs(VyrQelRulesSet* rules, VyrIQelStudio*,
                                                           VyrQelStSpecsManager* specs, int, const Sizes& sizes)
{
  static const VyrSwitch bestMeshTria("VyrQelBestMeshSpecTria");
  static const VyrSwitch instantMesh("VyrQelInstantMeshSpec");
  static const VyrSwitch planyx("VyrQelPlanyxSpec");
  const char* type = "VyrQelStudioFrontTriaSpecObj";
  // The first switch that is on wins, in this order, and overrides the rules. MeshingTechnique is
  // read only when all three are off; its value 2 picks the same spec as the first switch.
  if (bestMeshTria.IsOn())
    type = "VyrQelStBestMeshSpecTriaObj";
  else if (instantMesh.IsOn())
    type = "VyrQelStInstantMeshSpecObj";
  else if (planyx.IsOn())
    type = "VyrQelStPlanyxSpecObj";
  else
  {
    int technique = 0;
    GetParameter(rules, "MeshingTechnique", technique);
    if (technique == kTechniqueAuto)
      type = "VyrQelStBestMeshSpecTriaObj";
  }
  VYR_TRY(VyrQelSurfaceAdapterSteps::InstallSpec(specs, type, VyrQelSurfaceAdapterSteps::SpecRole::Default,
                                                  {{"MeshSize", sizes.size}, {"MinSize", sizes.minimum}}));
  static const VyrSwitch noResilience("VyrQelNoResilientSpecMode");
  // Resilient mode is the normal case, set once the spec is installed; the switch suppresses it.
  if (!noResilience.IsOn())
    specs->SetResilientMode(1);
  return S_OK;
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::SetOptimizationCriteria(VyrQelRulesSet* rules,
                                                                      VyrBaseUnknown* studioObject)
{
  if (!rules || !studioObject)
    return E_INVALIDARG;
  VyrIQelStudio_var studio;
  // Attach hands the reference from StudioOf to the holder, so the early returns below need no
  // release of their own.
  studio.Attach(VyrQelSurfaceAdapterSteps::StudioOf(studioObject));
  if (!studio)
    return E_INVALIDARG;

  double shapeFactor = 0.0;
  double aspectRatio = 0.0;
  double jacobian = 0.0;
  unsigned char jacobianOn = 0;
  GetParameter(rules, "ShapeFactor", shapeFactor);
  GetParameter(rules, "AspectRatio", aspectRatio);
  // Jacobian is read twice, as a limit and as a switch; the variable's type selects which.
  GetParameter(rules, "Jacobian", jacobian);
  GetParameter(rules, "Jacobian", jacobianOn);

  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  // The sizes are read back from the studio, not from the rules, so they must have been set there
  // before this method runs.
  studio->GetMeshSizes(size, minimum, maximum);
  unsigned char sag = 0;
  GetParameter(rules, "AbsoluteSag", sag);
  if (!sag)
    GetParameter(rules, "ProportionalSag", sag);
  // With size 10 and minimum 1, the reference is 9.5 without a sag and 1.2 with one. The outer
  // limit keeps it from passing the size: with a sag and a minimum of 9, 10.8 becomes 10.
  const double minimumReference = std::min(sag ? minimum * 1.2 : size * 0.95, size);
  const double maximumReference = size * 1.05;

  VyrIQelCriteriaSet* set = nullptr;
  if (FAILED(VyrQelCriteriaSetServices::CreateSet(set)) || !set)
    return VYR_FAIL("the criteria set could not be made");
  const double minQuad = 85.0;
  const double minTria = 57.0;
  const double maxQuad = 95.0;
  const double maxTria = 63.0;
  const double shapeReference = 0.9;
  const double aspectReference = 1.5;
  // In the angle and length entries the second value is stricter than the first, and the reference
  // lies beyond it. The angle references sit either side of the ideal corner: 85 and 95 around 90
  // for quadrangles, 57 and 63 around 60 for triangles.
  AddEntry(set, "MinAngle", "QD4", 45.0, 55.0, &minQuad);
  AddEntry(set, "MinAngle", "TR3", 19.0, 20.0, &minTria);
  AddEntry(set, "MaxAngle", "QD4", 135.0, 125.0, &maxQuad);
  AddEntry(set, "MaxAngle", "TR3", 135.0, 125.0, &maxTria);
  AddEntry(set, "MinLength", "QD4", minimum, minimum * 1.02, &minimumReference);
  AddEntry(set, "MinLength", "TR3", minimum, minimum * 1.02, &minimumReference);
  // For a maximum of 20 the two limits are 20 and 18.
  AddEntry(set, "MaxLength", "QD4", maximum, maximum * 0.9, &maximumReference);
  AddEntry(set, "MaxLength", "TR3", maximum, maximum * 0.9, &maximumReference);
  // This criterion and the aspect ratio have a single limit from the rules, given for both values,
  // so there is no band between them.
  AddEntry(set, "ShapeFactor", "TR3", shapeFactor, shapeFactor, &shapeReference);
  AddEntry(set, "AspectRatio", "TR3", aspectRatio, aspectRatio, &aspectReference);
  // TR6 is the six-node triangle, so the entry makes sense only for second-order elements, and
  // only when the rules switch it on.
  if (jacobianOn && studio->GetElementOrder() == 2)
    AddEntry(set, "Jacobian", "TR6", jacobian, jacobian, nullptr);
  // Has to precede the geometry set, which is built from the set read back from the studio.
  studio->SetCriteriaSet(set);
  set->Release();

  VyrIQelCriteriaSet* geometry = nullptr;
  VyrQelStServices::BuildCriteriaSetForGeometry(studio->GetCriteriaSet(), geometry);
  if (!geometry)
    return VYR_FAIL("the criteria set for the geometry could not be built");
  studio->SetCriteriaSetForGeometry(geometry);
  geometry->Release();

  VyrIQelCriteriaSet* shape = nullptr;
  // Built from the named split operator and not from the optimisation set, so the limits above do
  // not feed into it.
  VyrQelStServices::BuildCriteriaSet("VyrQelStOperSplitQuadFree", shape, 0);
  if (!shape)
    return VYR_FAIL("the criteria set for splitting quadrangles could not be built");
  studio->SetCriteriaSetForShape(shape);
  shape->Release();

  VyrQelCriteriaSetServicesPrivate::Dump(studio->GetCriteriaSet());
  return S_OK;
}
