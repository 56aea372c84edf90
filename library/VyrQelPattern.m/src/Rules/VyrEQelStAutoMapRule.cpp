// The auto-map rule: its parameters and its execution over the rectangles of its scope.
#include "VyrEQelStAutoMapRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFeatureRuleFrame.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

VYR_DEFINE_EXTENSION(VyrEQelStAutoMapRule, VyrEQelStRule, VyrEQelStAutoMapRule::kLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStAutoMapRule);

namespace
{
namespace Frame = VyrQelStFeatureRuleFrame;
using Type = VyrQelRuleParameterType;

constexpr const char* kClassName = "VyrEQelStAutoMapRule";
constexpr int kRectangleVariant = 0;
constexpr int kWidthsParameter = 1;   // the pair of the rectangle's two widths, as recognition stores it
constexpr int kMaxAdaptedLayers = 3;  // minimum layer counts up to this one follow the widths
constexpr int kRectangleCorners = 4;
constexpr int kOneFace = 1;

// The minimum layer count of a rectangle meshed in triangles: wider rectangles take more layers.
int LayersForWidths(int minLayers, const double widths[2])
{
  constexpr double kFourLayers = 5.49;
  constexpr double kThreeLayers = 3.66;
  constexpr double kTwoLayers = 1.83;
  const auto wider = [&](double limit) { return widths[0] > limit || widths[1] > limit; };
  if (wider(kFourLayers))
    return 4;
  if (wider(kThreeLayers))
    return 3;
  if (wider(kTwoLayers) && minLayers < 2)
    return 2;
  return minLayers;
}
}  // namespace

VyrEQelStAutoMapRule::VyrEQelStAutoMapRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(2);
  AddParameterInfos(ParameterInfos(0), "NbLayers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "NbMinLayers", Type::Integer, true, false, 0, nullptr);
}

VyrEQelStAutoMapRule::~VyrEQelStAutoMapRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelStAutoMapRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  Frame::Options options;
  options.countersText =
      "VyrEQelStAutoMapRule::Execute nbFeaures:%d, NbRectanglesInScope:%d, NbSpecs:%d HR:%d \n";
  options.cpuText = "VyrEQelStAutoMapRule::Execute HRESULT:%d Cpu: %f\n";
  options.endRecord = Frame::EndRecord::Statistics;
  options.statisticsTable = kStatisticsTable;
  options.firstColumn = 6;
  options.specsCounter = "NbStRectangleSpecs";
  return Frame::Execute(
      *this, context, phase, options,
      [this](VyrQelRulesSet* rules, int, int trace, int& features, int& inScope, int& specs) {
        return CreateFeatureSpecs(rules, trace, features, inScope, specs);
      });
}

HRESULT VyrEQelStAutoMapRule::CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures,
                                                 int& nbInScope, int& nbSpecs)
{
  nbFeatures = 0;
  nbInScope = 0;
  nbSpecs = 0;
  if (!rules)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the auto-map rule runs without a studio");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the auto-map rule has no feature selection");

  const double size = studio->GetMeshSize();
  int minLayers = 0;
  VYR_TRY(Frame::ReadParameter(*this, "NbMinLayers", minLayers));
  const bool triangles = Frame::IsTriangleDefault(studio);
  const int parityMode = studio->GetParityMode();

  VyrQelList<VyrQelGeometricFeature> candidates;
  Frame::GatherFeatures(*rules, kFeatureShape, selection, candidates, nbFeatures, nbInScope);
  static const VyrSwitch sort("VyrQelAutomapSort");
  if (sort.IsOn())
    Frame::OrderRectangles(studio, candidates, 0);  // a failed sort keeps the order

  HRESULT result = S_OK;
  for (VyrQelGeometricFeature* feature : candidates)
  {
    if (!feature)
      break;
    VyrQelStListOfPartitions faces(kOneFace);
    if (FAILED(Frame::SupportPartitions(studio, *feature, 0, faces)) || faces.GetNumberOf() != kOneFace)
      continue;
    if (!faces[0] || faces[0]->GetActiveSpec())
      continue;
    const bool annulus = feature->GetVariant() == kAnnulusVariant;
    VyrIQelStSpec* spec = nullptr;
    if (FAILED(CreateSpec(annulus ? kAnnulusSpecType : kSpecType, GetSpecMode(), spec)) || !spec)
      continue;
    VyrIQelStSpec_var held;
    held.Attach(spec);
    spec->SetVolatile(1);

    const auto fill = [&]() -> HRESULT {
      if (minLayers > 0)
      {
        int layers = minLayers;
        if (triangles && minLayers <= kMaxAdaptedLayers)
        {
          double widths[2] = {};
          VYR_TRY(feature->GetGeometricParameter(kWidthsParameter, widths));
          layers = LayersForWidths(minLayers, widths);
        }
        VYR_TRY(SetAttribute(spec, "NbMinLayers", 1, &layers));
      }
      VYR_TRY(SetAttribute(spec, "SizeValue", 1, &size));
      VYR_TRY(SetPartitions(spec, faces));
      VyrQelStListOfPartitions corners(kRectangleCorners);
      bool switchSide = false;
      VYR_TRY(Frame::CornerPartitions(studio, *feature, 0, corners, switchSide));
      const int side = switchSide ? 1 : 0;
      VYR_TRY(SetAttribute(spec, "SwitchSide", 1, &side));
      const int allowMap = feature->GetVariant() == kRectangleVariant ? 1 : 0;
      VYR_TRY(SetAttribute(spec, "AllowMap", 1, &allowMap));
      if (corners.GetNumberOf() > 0)
        VYR_TRY(SetAttribute(spec, "Corners", corners));
      const int on = 1;
      if (triangles)
        VYR_TRY(SetAttribute(spec, "SplitMode", 1, &on));
      const int propagationMode = 2;
      if (annulus && !triangles)
        VYR_TRY(SetAttribute(spec, "PropagationMode", 1, &propagationMode));
      const int parity = parityMode - 1;
      if (parityMode > 1)
        VYR_TRY(SetAttribute(spec, "ForceParity", 1, &parity));
      return S_OK;
    };
    if (FAILED(fill()))
      continue;
    const HRESULT registered = Frame::RegisterSpec(*this, spec, nullptr, traceSwitch, *feature, nbSpecs);
    if (FAILED(registered))
      result = registered;
  }
  return result;
}

HRESULT VyrEQelStAutoMapRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  return S_OK;
}

HRESULT VyrEQelStAutoMapRule::CheckWarnings(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  return S_OK;
}

HRESULT VyrEQelStAutoMapRule::DisplayText(VyrUnicodeString&, VyrBaseUnknown*) const { return S_OK; }

HRESULT VyrEQelStAutoMapRule::BuildShortHelp(VyrUnicodeString&, VyrBaseUnknown*) const { return S_OK; }

HRESULT VyrEQelStAutoMapRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelStAutoMapRule::Initialize()
{
  const int minLayers = 2;
  const int layers = 0;
  SetParameter("NbMinLayers", 1, &minLayers);
  SetParameter("NbLayers", 1, &layers);
  return S_OK;
}
