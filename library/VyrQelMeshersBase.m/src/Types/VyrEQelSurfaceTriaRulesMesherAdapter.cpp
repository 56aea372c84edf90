// The rules-mesher adapter of the triangle surface mesher: rule checks and completion, studio
// set-up, optimisation criteria and the translation of parameter names.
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

VYR_DEFINE_EXTENSION(VyrEQelSurfaceTriaRulesMesherAdapter, VyrQelExtIRulesMesherAdapter, "VyrQelSurfTriaMesher",
                     "VyrQelSurfTriaMesher_Memory");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSurfaceTriaRulesMesherAdapter);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTriaRulesMesherAdapter";
constexpr int kTriangles = 1;
constexpr int kTechniqueAuto = 2;
constexpr int kSplitLayers = 2;
constexpr double kMinSizeRatio = 0.6;
constexpr double kFallbackMinRatio = 0.1;
constexpr double kMaxSizeRatio = 2.0;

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

HRESULT AddRule(VyrQelRulesSet* rules, VyrIQelRule* rule)
{
  if (!rule)
    return E_FAIL;
  rules->AddRule(rule);
  rule->Release();
  return S_OK;
}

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

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(
      rules, this, {"VyrQelSurfaceTriaMeshRule", "VyrQelSurfaceTriaTopologyRule", "VyrQelSurfaceTriaQualityRule"});
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           unsigned char& value)
{
  return VyrQelSurfaceAdapterSteps::FlagParameter(this, object, name, value);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           int& value)
{
  if (name == "ElementShape")
  {
    value = kTriangles;
    return S_OK;
  }
  return VyrQelExtIRulesMesherAdapter::GetParameter(object, name, value);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                           double& value)
{
  return VyrQelSurfaceAdapterSteps::RealParameter(this, object, name, value, kRealNames);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  static const VyrSwitch noDisc("VyrQelNoMeshDisc");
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
  return VyrQelExtIRulesMesherAdapter::CompleteRulesSet(rules);
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::InitializeStudioParameters(VyrQelRulesSet* rules,
                                                                         VyrBaseUnknown* studioObject)
{
  if (!rules || !studioObject)
    return E_INVALIDARG;
  VyrIQelStudio_var studio;
  studio.Attach(VyrQelSurfaceAdapterSteps::StudioOf(studioObject));
  if (!studio)
    return VYR_FAIL("the studio object is not a studio");

  int order = 1;
  GetParameter(rules, "ElementOrder", order);
  studio->SetElementOrder(order);
  unsigned char midSide = 0;
  GetParameter(rules, "MidSideNodeOnGeometry", midSide);
  int midSideMode = midSide;
  static const VyrSwitch midSideSwitch("VyrQelMidSideNodeOnGeometry");
  if (midSideSwitch.IsOn())
    midSideMode = midSideSwitch.IntValue();
  studio->SetMidSideNodeOnGeometry(midSideMode);

  unsigned char simplificationOn = 0;
  double simplification = 0.0;
  GetParameter(rules, "GeometrySimplification", simplificationOn);
  if (simplificationOn)
    GetParameter(rules, "GeometrySimplification", simplification);
  double size = 0.0;
  GetParameter(rules, "MeshSize", size);

  unsigned char absoluteSag = 0;
  unsigned char proportionalSag = 0;
  GetParameter(rules, "AbsoluteSag", absoluteSag);
  if (!absoluteSag)
    GetParameter(rules, "ProportionalSag", proportionalSag);
  double minimum = 0.0;
  if (absoluteSag || proportionalSag)
    GetParameter(rules, "MinMeshSize", minimum);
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
  studio->SetMeshSizes(size, minimum, maximum);

  const VyrQelSurfaceAdapterSteps::Deviations deviations = VyrQelSurfaceAdapterSteps::ReadDeviations(this, rules);
  studio->SetDeviationSizes(deviations.constraint, deviations.boundary, deviations.surface);
  studio->SetSmooth1DMode(1);
  studio->SetSimplexOnly(1);

  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  specs->SetStripOptimization(0);
  static const VyrSwitch bestMeshTria("VyrQelBestMeshSpecTria");
  static const VyrSwitch instantMesh("VyrQelInstantMeshSpec");
  static const VyrSwitch planyx("VyrQelPlanyxSpec");
  const char* type = "VyrQelStudioFrontTriaSpecObj";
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
                                                  {{"MeshSize", size}, {"MinSize", minimum}}));
  static const VyrSwitch noResilience("VyrQelNoResilientSpecMode");
  if (!noResilience.IsOn())
    specs->SetResilientMode(1);

  return VyrQelSurfaceAdapterSteps::FinishStudioSetUp(this, rules, studio, SetOptimizationCriteria(rules, studio));
}

HRESULT VyrEQelSurfaceTriaRulesMesherAdapter::SetOptimizationCriteria(VyrQelRulesSet* rules,
                                                                      VyrBaseUnknown* studioObject)
{
  if (!rules || !studioObject)
    return E_INVALIDARG;
  VyrIQelStudio_var studio;
  studio.Attach(VyrQelSurfaceAdapterSteps::StudioOf(studioObject));
  if (!studio)
    return E_INVALIDARG;

  double shapeFactor = 0.0;
  double aspectRatio = 0.0;
  double jacobian = 0.0;
  unsigned char jacobianOn = 0;
  GetParameter(rules, "ShapeFactor", shapeFactor);
  GetParameter(rules, "AspectRatio", aspectRatio);
  GetParameter(rules, "Jacobian", jacobian);
  GetParameter(rules, "Jacobian", jacobianOn);

  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  studio->GetMeshSizes(size, minimum, maximum);
  unsigned char sag = 0;
  GetParameter(rules, "AbsoluteSag", sag);
  if (!sag)
    GetParameter(rules, "ProportionalSag", sag);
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
  AddEntry(set, "MinAngle", "QD4", 45.0, 55.0, &minQuad);
  AddEntry(set, "MinAngle", "TR3", 19.0, 20.0, &minTria);
  AddEntry(set, "MaxAngle", "QD4", 135.0, 125.0, &maxQuad);
  AddEntry(set, "MaxAngle", "TR3", 135.0, 125.0, &maxTria);
  AddEntry(set, "MinLength", "QD4", minimum, minimum * 1.02, &minimumReference);
  AddEntry(set, "MinLength", "TR3", minimum, minimum * 1.02, &minimumReference);
  AddEntry(set, "MaxLength", "QD4", maximum, maximum * 0.9, &maximumReference);
  AddEntry(set, "MaxLength", "TR3", maximum, maximum * 0.9, &maximumReference);
  AddEntry(set, "ShapeFactor", "TR3", shapeFactor, shapeFactor, &shapeReference);
  AddEntry(set, "AspectRatio", "TR3", aspectRatio, aspectRatio, &aspectReference);
  if (jacobianOn && studio->GetElementOrder() == 2)
    AddEntry(set, "Jacobian", "TR6", jacobian, jacobian, nullptr);
  studio->SetCriteriaSet(set);
  set->Release();

  VyrIQelCriteriaSet* geometry = nullptr;
  VyrQelStServices::BuildCriteriaSetForGeometry(studio->GetCriteriaSet(), geometry);
  if (!geometry)
    return VYR_FAIL("the criteria set for the geometry could not be built");
  studio->SetCriteriaSetForGeometry(geometry);
  geometry->Release();

  VyrIQelCriteriaSet* shape = nullptr;
  VyrQelStServices::BuildCriteriaSet("VyrQelStOperSplitQuadFree", shape, 0);
  if (!shape)
    return VYR_FAIL("the criteria set for splitting quadrangles could not be built");
  studio->SetCriteriaSetForShape(shape);
  shape->Release();

  VyrQelCriteriaSetServicesPrivate::Dump(studio->GetCriteriaSet());
  return S_OK;
}
