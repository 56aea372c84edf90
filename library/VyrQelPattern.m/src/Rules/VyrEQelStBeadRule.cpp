// The bead rule: a bead or half-bead specification, plain or advanced, on every bead of its scope;
// its checks of the layers and the width and height ranges, its texts and its preference defaults.
#include "VyrEQelStBeadRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTrace.h"

#include <initializer_list>
#include <string>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStBeadRule, VyrEQelStRule, "VyrQelStBeadRule", "VyrQelStBeadRule_Default");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStBeadRule);

namespace
{
constexpr const char* kCensusName = "VyrEQelStBeadRule";
constexpr const char* kNbLayers = "NbLayers";
constexpr int kMinLayers = 2;
constexpr int kMaxLayers = 6;
constexpr double kMaxSizeFactor = 1.3;  // of the maximum mesh size, per layer of the widest bead
constexpr double kMinSizeFactor = 0.7;  // of the minimum mesh size, per layer of the narrowest bead
constexpr double kNoUpperWidth = -1.0;
constexpr int kPropagationMode = 2;
constexpr int kDefinitionError = 2;
constexpr int kWarning = 3;

template <class... Args>
void Print(VyrTrace* channel, const char* format, Args... args)
{
  if (channel)
    channel->TraPrint(format, args...);
}

// The studio debugger's rule-trace switch (the third of its record); off without a debugger.
int TraceSwitch(VyrIQelStudio* studio)
{
  VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr;
  VyrQelDebugOptions options;
  return debugger && SUCCEEDED(debugger->GetState(options)) ? options.FrontMesherDebug : 0;
}

VyrQelError* MakeError(const char* key, int type, std::initializer_list<VyrUnicodeString> parameters)
{
  auto* error = new VyrQelError(key, "VyrQelRulesError");
  const std::vector<VyrUnicodeString> texts(parameters);
  error->SetNLSDiagnosticParams(static_cast<int>(texts.size()), texts.data());
  error->SetInformationOnErrorType(type);
  error->Register(nullptr);
  return error;
}

VyrUnicodeString Value(const char* magnitude, double value, VyrBaseUnknown* units)
{
  VyrUnicodeString text;
  if (FAILED(VyrQelUnitsServices::ShowValueWithMagnitude(magnitude, value, 1, text, units, -1)))
    text.BuildFromNum(value);
  return text;
}

VyrUnicodeString Message(const char* key, const char* text)
{
  return VyrMsgCatalog::BuildMessage("VyrIQelRule", key, {}, VyrUnicodeString(text));
}

// The bound, written as a length, or "-" when the selection has none.
VyrUnicodeString Bound(bool present, double value, VyrBaseUnknown* units)
{
  return present ? Value("Length", value, units) : VyrUnicodeString("-");
}

struct SpecChoice
{
  int variant;  // above 0: advanced
  int nbPoints;
  const char* type;
};

// The spec type of a bead feature by its variant and corner points; null when none fits.
const char* SpecType(int variant, int nbPoints)
{
  using Rule = VyrEQelStBeadRule;
  static constexpr SpecChoice kChoices[] = {{1, 0, Rule::kAdvancedBeadSpecType},
                                            {1, 2, Rule::kAdvancedHalfBeadSpecType},
                                            {0, 2, Rule::kBeadSpecType},
                                            {0, 3, Rule::kHalfBeadSpecType}};
  const int advanced = variant > 0 ? 1 : 0;
  for (const SpecChoice& choice : kChoices)
    if (choice.variant == advanced && choice.nbPoints == nbPoints)
      return choice.type;
  return nullptr;
}

constexpr VyrQelStRangeSettings::Keys kWidthKeys{"VyrQelStBeadRuleMinWidth", "VyrQelStBeadRuleMaxWidth",
                               "VyrQelStBeadRuleMinWidthValue", "VyrQelStBeadRuleMaxWidthValue"};
constexpr VyrQelStRangeSettings::Keys kHeightKeys{"VyrQelStBeadRuleMinHeight", "VyrQelStBeadRuleMaxHeight",
                                "VyrQelStBeadRuleMinHeightValue", "VyrQelStBeadRuleMaxHeightValue"};
constexpr double kDefaultUpperBound = 10.0;
constexpr int kDefaultNbLayers = 2;


// What one execution keeps from the studio and counts.
struct Pass
{
  VyrIQelStudio* studio = nullptr;
  double meshSize = 0.0;
  int nbLayers = 0;
  int splitMode = 0;
  int userDefined = 1;
  int trace = 0;
  int nbInScope = 0;
  int nbSpecs = 0;
};

// The spec of one bead in scope: S_OK when the pass goes on (with or without a spec), a failure
// when it ends there. A bead whose variant and point count fit no spec type ends the pass with
// S_OK, which `endPass` tells.
HRESULT PutSpecOn(VyrEQelStRule& rule, const VyrQelGeometricFeature& feature, Pass& pass, bool& endPass)
{
  endPass = false;
  VyrRawCollint tags;
  VyrRawCollint second;
  VYR_TRY(feature.GetSupports(tags, second, nullptr, 0));
  VyrQelStListOfPartitions faces(4);
  if (FAILED(faces.Add(pass.studio, tags, 0)) || faces.GetNumberOf() != 1 || !faces[0] ||
      faces[0]->GetActiveSpec())
    return S_OK;
  VyrListPtr<VyrQelPointOnSupport> points;
  VYR_TRY(feature.GetPoints(points, tags, 0));
  const int nbPoints = tags.Size();
  const char* type = SpecType(feature.GetVariant(), nbPoints);
  if (!type)
  {
    endPass = true;
    return S_OK;
  }
  VyrIQelStSpec* spec = nullptr;
  if (FAILED(rule.CreateSpec(type, rule.GetSpecMode(), spec)) || !spec)
  {
    if (spec)
      spec->Release();
    return S_OK;
  }
  const auto fill = [&]() -> HRESULT {
    VYR_TRY(rule.SetAttribute(spec, "SizeValue", 1, &pass.meshSize));
    if (pass.nbLayers != 0)
      VYR_TRY(rule.SetAttribute(spec, kNbLayers, 1, &pass.nbLayers));
    VYR_TRY(rule.SetPartitions(spec, faces));
    if (nbPoints > 0)
    {
      VyrQelStListOfPartitions corners(4);
      if (FAILED(corners.Add(pass.studio, tags, 0)))
        return S_FALSE;
      VYR_TRY(rule.SetAttribute(spec, "Corners", corners));
    }
    if (pass.splitMode)
      VYR_TRY(rule.SetAttribute(spec, "SplitMode", 1, &pass.splitMode));
    VYR_TRY(rule.SetAttribute(spec, "PropagationMode", 1, &kPropagationMode));
    VYR_TRY(rule.SetAttribute(spec, "UserDefined", 1, &pass.userDefined));
    int registered = 0;
    VYR_TRY(rule.RegisterSpec(spec, registered));
    if (registered)
    {
      ++pass.nbSpecs;
      if (pass.trace)
      {
        Print(VyrQelTraceServices::_Print, "Spec %d on GeometricFeature:%d\n", pass.nbSpecs, feature.GetIdentifier());
        spec->Dump(1, VyrQelTraceServices::_Print);
      }
    }
    return S_OK;
  };
  const HRESULT filled = fill();
  spec->Release();
  // S_FALSE: the corners could not be listed, and the feature is skipped.
  return FAILED(filled) ? filled : S_OK;
}
}  // namespace

VyrEQelStBeadRule::VyrEQelStBeadRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), kNbLayers, VyrQelRuleParameterType::Integer, true, false, 0, nullptr);
}

VyrEQelStBeadRule::~VyrEQelStBeadRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStBeadRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);

  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the bead rule has no feature selection");
  const HRESULT contextResult = SetContext(context);
  if (FAILED(contextResult))
    return VYR_FAIL("the bead rule's context is not a studio");
  Pass pass;
  pass.studio = GetStudio();
  if (!pass.studio)
    return VYR_FAIL("the bead rule's context carries no studio");
  pass.trace = TraceSwitch(pass.studio);
  pass.userDefined = std::string(GetLateType().ConvertToChar()) == kDefaultLateType ? 0 : 1;
  pass.meshSize = pass.studio->GetMeshSize();

  VyrQelStSpecsManager* manager = pass.studio->GetSpecManager();
  if (!manager)
  {
    ResetContext();
    return VYR_FAIL("the bead rule's studio has no specs manager");
  }
  VyrIQelStSpec* defaultSpec = manager->GetDefaultSpec();
  VyrBaseUnknown* defaultImpl = defaultSpec ? defaultSpec->GetImpl() : nullptr;
  if (defaultImpl && (defaultImpl->IsAKindOf("VyrQelStudioFrontTriaSpecObj") ||
                      defaultImpl->IsAKindOf("VyrQelStBestMeshSpecTriaObj")))
    pass.splitMode = 1;

  int nbFeatures = 0;
  HRESULT result = contextResult;
  if (VyrQelRulesSet* rules = pass.studio->GetRulesSet())
  {
    // The pass over the features: an end before the list's last feature keeps its result.
    const auto walk = [&]() -> HRESULT {
      int count = 0;
      VYR_TRY(GetNumberOfValues(kNbLayers, count));
      if (count > 0)
        VYR_TRY(GetParameter(kNbLayers, 1, &pass.nbLayers));
      VyrQelList<VyrQelGeometricFeature> features;
      rules->GetGeometricFeatures(features, kFeatureShape);
      // The end record counts the whole list, also when the pass stops before its end.
      nbFeatures = features.Size();
      for (int i = 0; i < features.Size(); ++i)
      {
        VyrQelGeometricFeature* feature = features[i];
        if (!feature)
          break;
        if (!feature->IsInScope(selection))
          continue;
        ++pass.nbInScope;
        bool endPass = false;
        VYR_TRY(PutSpecOn(*this, *feature, pass, endPass));
        if (endPass)
          break;
      }
      return S_OK;
    };
    result = walk();
  }

  ResetContext();
  if (pass.trace)
  {
    Print(VyrQelTraceServices::_Print, "VyrEQelStBeadRule::Execute NbBead:%d NbSpec:%d HR:%d \n", pass.nbInScope,
          pass.nbSpecs, static_cast<int>(result));
    Print(VyrQelTraceServices::_Perfo, "VyrEQelStBeadRule::Execute HRESULT:%d Cpu: %f\n",
          static_cast<int>(result), VyrQelTimer(0) - start);
  }
  const std::string lateType = GetLateType().ConvertToChar();
  Print(VyrQelTraceServices::_MshRef, "Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n", lateType.c_str(),
        nbFeatures, pass.nbInScope, pass.nbSpecs);
  return result;
}

HRESULT VyrEQelStBeadRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();
  double positive = 0.0;
  VYR_TRY(CheckPositiveParameter(kNbLayers, 1, positive, error));
  if (error)
    return S_OK;
  int nbLayers = 0;
  int count = 0;
  if (SUCCEEDED(GetNumberOfValues(kNbLayers, count)) && count == 1)
    VYR_TRY(GetParameter(kNbLayers, 1, &nbLayers));
  if (nbLayers < kMinLayers || nbLayers > kMaxLayers)
  {
    error = MakeError("RuleERR_0017", kDefinitionError, {name, VyrUnicodeString(kNbLayers)});
    return S_OK;
  }
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
  {
    error = MakeError("RuleERR_0007", kDefinitionError, {name});
    return S_OK;
  }
  for (int index : {kWidthRange, kHeightRange})
  {
    const VyrQelGeometricFeature::ParameterInfos* infos =
        VyrQelGeometricFeature::GetParameterInfos(kFeatureShape, index);
    if (!infos)
      continue;
    const VyrUnicodeString parameter =
        VyrMsgCatalog::BuildMessage("VyrQelServantModel", infos->Name, {}, VyrUnicodeString());
    unsigned char flags[2] = {};
    double bounds[2] = {};
    VYR_TRY(selection->GetParameterRange(index, flags, bounds));
    if (flags[0] && bounds[0] < 0.0)
      error = MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[0], units)});
    else if (flags[1] && bounds[1] < 0.0)
      error = MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[1], units)});
    else if (flags[0] && flags[1] && bounds[0] > bounds[1])
      error = MakeError("RuleERR_0015", kDefinitionError,
                        {name, parameter, Value("Length", bounds[0], units), Value("Length", bounds[1], units)});
    if (error)
      return S_OK;
  }
  return S_OK;
}

HRESULT VyrEQelStBeadRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  int count = 0;
  int nbLayers = 0;
  if (FAILED(GetNumberOfValues(kNbLayers, count)) || count < 1 || FAILED(GetParameter(kNbLayers, 1, &nbLayers)) ||
      nbLayers <= 0)
    return VYR_FAIL("the bead rule's warnings need a positive number of layers");
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    return VYR_FAIL("the bead rule's warnings need a feature selection");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthRange, flags, bounds));
  const double minWidth = flags[0] ? bounds[0] : 0.0;
  const double maxWidth = flags[1] ? bounds[1] : kNoUpperWidth;
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  VYR_TRY(VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minSize, maxSize));

  const VyrUnicodeString layers = Value("Dimensionless", nbLayers, units);
  if (maxWidth > 0.0 && maxWidth / nbLayers > kMaxSizeFactor * maxSize)
    error = MakeError("RuleERR_0033", kWarning,
                      {Value("Length", maxWidth, units), layers, Value("Length", maxSize, units)});
  else if (maxWidth == kNoUpperWidth)
    error = MakeError("RuleERR_0034", kWarning, {});
  else if (minWidth / nbLayers < kMinSizeFactor * minSize)
    error = MakeError("RuleERR_0035", kWarning,
                      {Value("Length", minWidth, units), layers, Value("Length", minSize, units)});
  return S_OK;
}

HRESULT VyrEQelStBeadRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return VYR_FAIL("the bead rule has no feature selection to describe");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthRange, flags, bounds));
  text += Message("Width", "width");
  text += "=[";
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += Message("RightOpenInterval", ")");
  VYR_TRY(selection->GetParameterRange(kHeightRange, flags, bounds));
  text += Message("Height", ", height=[");
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += "]";
  return S_OK;
}

HRESULT VyrEQelStBeadRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  text += Message("MeshBead", "Mesh bead: ");
  VYR_TRY(DisplayText(text, units));
  text += Message("NbLayers", ", number of layers=");
  int nbLayers = 0;
  int count = 0;
  if (SUCCEEDED(GetNumberOfValues(kNbLayers, count)) && count > 0)
    GetParameter(kNbLayers, 1, &nbLayers);
  text += VyrUnicodeString::FromNum(nbLayers);
  return S_OK;
}

HRESULT VyrEQelStBeadRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, kWidthRange, *repository, kWidthKeys, kDefaultUpperBound);
  VyrQelStRangeSettings::Read(selection, kHeightRange, *repository, kHeightKeys, kDefaultUpperBound);
  int nbLayers = kDefaultNbLayers;
  repository->ReadPreference("VyrQelStBeadRuleNbLayers", nbLayers);
  SetParameter(kNbLayers, 1, &nbLayers);
  return S_OK;
}

HRESULT VyrEQelStBeadRule::Initialize()
{
  return S_OK;
}
