// The fillet rule: its parameters, its execution over the fillets of its scope, its checks and texts.
#include "VyrEQelStFilletRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFeatureRuleFrame.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrSysPreferenceRepository.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Gives fillets on a single face a layered mesh specification, and checks and describes the rule's
// own settings. Execute passes CreateFeatureSpecs to the shared frame; it orders the fillets,
// frees faces held by a 3D hole's specification, computes the element size and fills the
// attributes. Finished specifications go to the studio's fillet manager, which registers them
// together after the loop, or are registered directly if there is none. CheckDefinition looks for
// invalid settings and CheckWarnings compares widths with mesh sizes; both deliver their findings
// through the error argument.
VYR_DEFINE_EXTENSION(VyrEQelStFilletRule, VyrEQelStRule, VyrEQelStFilletRule::kLateType,
                     VyrEQelStFilletRule::kVolatileLateType, VyrEQelStFilletRule::kDefaultLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStFilletRule);

namespace
{
namespace Frame = VyrQelStFeatureRuleFrame;
using Type = VyrQelRuleParameterType;

constexpr const char* kClassName = "VyrEQelStFilletRule";
// Where the developer log places the refusal of a rule without any layer count.
constexpr const char* kLogSource = "VyrQelPattern.m\\src\\VyrEQelStFilletRule";
constexpr int kInvalidOptionLine = 299;
constexpr int kFilletCorners = 4;
constexpr double kRadianToDegree = 180.0 / 3.14159265358979323846;
constexpr double kMinLayerAngle = 20.0;                 // degrees: flatter layers get the fixed ratio below
constexpr double kFlatLayerSquare = 8.554083177024001;  // the square of size / layer height then
constexpr double kKeepMeshSizeRatio = 0.9;              // of the mesh size: closer sizes take it
constexpr double kSmallestSizeRatio = 0.5;              // of the mesh size: the smallest size given
constexpr double kMaxWidthRatio = 1.3;                  // of the maximum size: widest layer without warning
constexpr double kMinWidthRatio = 0.7;  // of the minimum size: narrowest layer without warning

// The element size across a fillet of mean width (w0 + w1) / 2 in n layers at mesh size s, with the
// largest aspect ratio A. A layer of no height, or a ratio limit below 1 (for which no element fits),
// gives no reduction by the ratio.
double FilletSize(double w0, double w1, int n, double s, double A)
{
  // n must not be 0. The caller ensures it: a fillet without a positive count is dropped before
  // its size is computed.
  const double h = (w0 + w1) * 0.5 / n;
  double size = s;
  if (h > 0.0)
  {
    double ratio = std::sqrt(h * h + s * s) / h;
    if (ratio > A && A >= 1.0)
    {
      // The size at which the ratio equals A. With widths 4 and 4, 2 layers, s = 10 and A = 5, h
      // is 2, the ratio 5.1 exceeds 5 and the size becomes sqrt(24) * 2 = 9.8.
      size = std::sqrt(A * A - 1.0) * h;
      // The angle below must belong to the reduced size, so the ratio has to follow it.
      ratio = A;
    }
    // The cap at 1 keeps a rounding error from pushing the argument out of the domain of asin.
    const double angle = std::asin(std::min(1.0, 1.0 / ratio)) * kRadianToDegree;
    // Replaces the size from the ratio limit. In the example asin(1 / 5) is 11.5 degrees, so the
    // size becomes 2.925 * 2 = 5.85. An angle of 20 degrees corresponds to a ratio of about 2.92,
    // so a limit above that does not decide the size by itself.
    if (angle < kMinLayerAngle)
      size = std::sqrt(kFlatLayerSquare) * h;
  }
  // This and the next test keep the result between half the mesh size and the mesh size: for s =
  // 10, 9.3 becomes 10, 5.85 stays and 3.5 becomes 5.
  if (size >= kKeepMeshSizeRatio * s)
    size = s;
  if (kSmallestSizeRatio * s >= size)
    size = kSmallestSizeRatio * s;
  return size;
}
}  // namespace

VyrEQelStFilletRule::VyrEQelStFilletRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(4);
  AddParameterInfos(ParameterInfos(0), "NbLayers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "NbMinLayers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MaxAspectRatio", Type::Real, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "CondenseForQuality", Type::Boolean, true, false, 0, nullptr);
}

VyrEQelStFilletRule::~VyrEQelStFilletRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelStFilletRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  Frame::Options options;
  options.countersText =
      "VyrEQelStFilletRule::Execute nbFeaures:%d, NbFilletsInScope:%d, NbSpecs:%d HR:%d \n";
  options.cpuText = "VyrEQelStFilletRule::Execute HRESULT:%d Cpu: %f\n";
  options.globalStudio = true;
  // Asks the frame to end the run with a statistics record; the table, first column and counter
  // name set below belong to it.
  options.endRecord = Frame::EndRecord::Statistics;
  options.statisticsTable = kStatisticsTable;
  options.firstColumn = 7;
  options.specsCounter = "NbStFilletSpecs";
  return Frame::Execute(
      *this, context, phase, options,
      [this](VyrQelRulesSet* rules, int global, int trace, int& features, int& inScope, int& specs) {
        return CreateFeatureSpecs(rules, global, trace, features, inScope, specs);
      });
}

namespace
{
// The fillets with a single face of four corner vertices go last, in the order of the face sort; the
// others keep their order in front. A failed sort leaves the list as it is.
void OrderFillets(VyrIQelStudio* studio, VyrQelList<VyrQelGeometricFeature>& kept, int globalStudio)
{
  VyrQelStListOfPartitions faces(10);
  VyrQelStListOfPartitions corners(40);
  // Starts with 0 and grows by 4 per face, so two faces give 0, 4, 8: the corners of a face lie
  // between its offset and the next one.
  VyrRawCollint offsets{0};
  std::vector<std::pair<VyrIQelStPartition*, VyrQelGeometricFeature*>> candidates;
  for (VyrQelGeometricFeature* feature : kept)
  {
    VyrQelStListOfPartitions supports(2);
    if (FAILED(Frame::SupportPartitions(studio, *feature, globalStudio, supports)) ||
        supports.GetNumberOf() != 1)
      continue;
    VyrQelStListOfPartitions vertices(kFilletCorners);
    bool switchSide = false;
    if (FAILED(Frame::CornerPartitions(studio, *feature, globalStudio, vertices, switchSide)))
      continue;
    // Reduces the corners to vertices before counting, so that a corner entry of another dimension
    // cannot make up the four.
    vertices.FilterDimension(0);
    if (vertices.GetNumberOf() != kFilletCorners)
      continue;
    // The four containers are extended together, after all tests have passed. A continue between
    // these lines would shift corners and offsets against the faces.
    faces.Add(supports[0]);
    corners.Add(vertices);
    // The index Size() addresses the last entry, as the collection counts from 1.
    offsets.Append(offsets[offsets.Size()] + kFilletCorners);
    candidates.emplace_back(supports[0], feature);
  }
  // The sort rearranges the faces in place, so positions no longer match the candidates; the
  // features are found again below by comparing face pointers.
  if (candidates.empty() || FAILED(VyrQelExtIStPartition2D::SortPartitions(faces, offsets, corners, nullptr)))
    return;
  std::vector<VyrQelGeometricFeature*> sorted;
  for (VyrIQelStPartition* face : faces)
    for (const auto& [candidate, feature] : candidates)
      if (candidate == face && std::find(sorted.begin(), sorted.end(), feature) == sorted.end())
      {
        sorted.push_back(feature);
        break;
      }
  // Removing and appending moves the sorted fillets to the end. From A B C D with B and D as
  // candidates and the sort giving D before B, the list becomes A C D B.
  for (VyrQelGeometricFeature* feature : sorted)
    kept.Remove(feature);
  for (VyrQelGeometricFeature* feature : sorted)
    kept.Append(feature);
}
}  // namespace

HRESULT VyrEQelStFilletRule::CreateFeatureSpecs(VyrQelRulesSet* rules, int globalStudio, int traceSwitch,
                                                int& nbFeatures, int& nbInScope, int& nbSpecs)
{
  nbFeatures = 0;
  nbInScope = 0;
  nbSpecs = 0;
  if (!rules)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the fillet rule runs without a studio");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the fillet rule has no feature selection");

  const double meshSize = studio->GetMeshSize();
  int nbLayers = 0;
  int nbMinLayers = 0;
  double maxAspectRatio = -1.0;
  VYR_TRY(Frame::ReadParameter(*this, "NbLayers", nbLayers));
  VYR_TRY(Frame::ReadParameter(*this, "NbMinLayers", nbMinLayers));
  VYR_TRY(Frame::ReadParameter(*this, "MaxAspectRatio", maxAspectRatio));
  static const VyrSwitch noAspectRatio("VyrQelNoFilletAspectRatio");
  // Zero fails the test for a positive limit in the fill step, so the fillets get the plain mesh
  // size and no MaxAspectRatio attribute.
  if (noAspectRatio.IsOn())
    maxAspectRatio = 0.0;
  const bool triangles = Frame::IsTriangleDefault(studio);
  static const VyrSwitch noPropagation("VyrQelNoPropagation");
  const bool propagation = !noPropagation.IsOn();

  VyrQelList<VyrQelGeometricFeature> kept;
  Frame::GatherFeatures(*rules, kFeatureShape, selection, kept, nbFeatures, nbInScope);
  if (nbInScope > 0)
    OrderFillets(studio, kept, globalStudio);

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrQelStFilletSpecManager* fillets = manager ? manager->GetFilletSpecManager() : nullptr;
  // Must precede the AddSpec calls in the loop; RegisterSpecs follows once all fillets have been
  // visited.
  if (fillets)
    fillets->AddRule(this, rules);

  HRESULT result = S_OK;
  VyrQelStSpecsManager* supportManager = nullptr;  // of the support studio, found once
  // A fixed count wins over the minimum: counts 3 and 2 give 3, counts 0 and 2 give 2. The value
  // serves the size computation, while the specification receives the count under its own
  // attribute name.
  const int layers = nbLayers > 0 ? nbLayers : nbMinLayers;
  for (VyrQelGeometricFeature* feature : kept)
  {
    VyrQelStListOfPartitions supports(2);
    if (FAILED(Frame::SupportPartitions(studio, *feature, globalStudio, supports)) ||
        supports.GetNumberOf() != 1)
      continue;
    VyrIQelStPartition* face = supports[0];
    // The face in this studio must be free without exception; the exception for holes below
    // concerns its support.
    if (!face || face->GetActiveSpec())
      continue;
    VyrIQelStPartition* support = studio->GetSupport(face);
    if (!support)
      continue;
    if (VyrIQelStSpec* active = support->GetActiveSpec())
    {
      // Only the spec that a 3D hole put on the face gives it up to the fillet.
      int count = 0;
      int from3DHole = 0;
      const VyrUnicodeString key("CreatedFrom3DHole");
      // Exactly one value must be present. If the key is missing or cannot be read, from3DHole
      // stays 0 and the existing specification keeps the face.
      if (SUCCEEDED(active->GetNumberOfValues(key, count)) && count == 1)
        active->GetLocalSpecification(key, 1, &from3DHole);
      if (from3DHole == 0)
        continue;
      if (!supportManager && support->GetStudio())
        supportManager = support->GetStudio()->GetSpecManager();
      if (!supportManager)
        continue;
      // Has to happen before the new specification is registered, since the old one is still
      // active on the support.
      supportManager->UnRegisterSpec(active, 0, 0);
    }

    VyrIQelStSpec* spec = nullptr;
    if (FAILED(CreateSpec(kSpecType, GetSpecMode(), spec)) || !spec)
      continue;
    VyrIQelStSpec_var held;
    // Takes over the reference from CreateSpec, so the continue statements below release a
    // fillet's unfinished specification.
    held.Attach(spec);
    spec->SetMeshMethod(VyrString(kMeshMethod));

    // One of the two count attributes is written, not both: Layers for a fixed count, otherwise
    // NbMinLayers.
    if (nbLayers > 0)
      SetAttribute(spec, "Layers", 1, &nbLayers);
    else if (nbMinLayers > 0)
    {
      if (FAILED(SetAttribute(spec, "NbMinLayers", 1, &nbMinLayers)))
        continue;
    }
    else
    {
      // Neither count is positive. The error is logged and kept as the result, and since the
      // counts are the same for the whole run, this happens for each fillet that gets this far.
      result = VyrQelTraceServices::QelLogError(kLogSource, kInvalidOptionLine, "\"Invalid option\"", E_FAIL);
      continue;
    }

    // A failing step ends the lambda, and the fillet is then dropped without changing the result
    // of the run; the steps before it have no effect outside the discarded specification.
    const auto fill = [&]() -> HRESULT {
      // The aspect ratio shapes the size for triangles; quadrangles take the mesh size unchanged.
      if (maxAspectRatio > 0.0 && triangles)
      {
        double widths[2] = {};
        VYR_TRY(feature->GetGeometricParameter(kWidthParameter, widths));
        const double size = FilletSize(widths[0], widths[1], layers, meshSize, maxAspectRatio);
        VYR_TRY(SetAttribute(spec, "SizeValue", 1, &size));
        VYR_TRY(SetAttribute(spec, "MaxAspectRatio", 1, &maxAspectRatio));
      }
      else
        VYR_TRY(SetAttribute(spec, "SizeValue", 1, &meshSize));
      VYR_TRY(SetPartitions(spec, supports));
      VyrQelStListOfPartitions corners(kFilletCorners);
      bool switchSide = false;
      // Finds the corners and decides switchSide, so it has to run before the side is written.
      VYR_TRY(Frame::CornerPartitions(studio, *feature, globalStudio, corners, switchSide));
      const int side = switchSide ? 1 : 0;
      VYR_TRY(SetAttribute(spec, "SwitchSide", 1, &side));
      const int mapped = feature->GetVariant() == kMappedVariant ? 1 : 0;
      VYR_TRY(SetAttribute(spec, "ForceMapped", 1, &mapped));
      // An empty corner list is accepted and the attribute left out; a failed lookup has already
      // ended the fill.
      if (corners.GetNumberOf() > 0)
        VYR_TRY(SetAttribute(spec, "Corners", corners));
      const int on = 1;
      const int propagationMode = 2;
      // Triangles get SplitMode and quadrangles get MeshFlowCheck further down; no specification
      // has both from here.
      if (triangles)
        VYR_TRY(SetAttribute(spec, "SplitMode", 1, &on));
      if (propagation)
        VYR_TRY(SetAttribute(spec, "PropagationMode", 1, &propagationMode));
      if (!triangles)
        VYR_TRY(SetAttribute(spec, "MeshFlowCheck", 1, &on));
      return S_OK;
    };
    if (FAILED(fill()))
      continue;

    if (fillets)
    {
      // The counter is not passed on this path, so nbSpecs keeps its value for specifications that
      // go through the manager.
      fillets->AddSpec(spec);
      continue;
    }
    const HRESULT registered =
        Frame::RegisterSpec(*this, spec, "Failed to set fillet spec!!! \n", traceSwitch, *feature, nbSpecs);
    if (FAILED(registered))
      result = registered;
  }
  if (fillets)
    fillets->RegisterSpecs();
  return result;
}

// A broken setting is reported through the error object, so a successful return alone does not
// mean that the definition is valid. The checks stop at the first finding.
HRESULT VyrEQelStFilletRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();
  for (const char* count : {"NbMinLayers", "NbLayers"})
  {
    int value = 0;
    VYR_TRY(Frame::ReadParameter(*this, count, value));
    // Zero or less means that this way of counting is not in use, which is no error here; the
    // default NbLayers of 0 passes this way.
    if (value <= 0)
      continue;
    double checked = 0.0;
    VYR_TRY(CheckPositiveParameter(count, 1, checked, error));
    if (error)
      return S_OK;
  }

  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    return Frame::MakeError("RuleERR_0007", 2, {name}, error);
  for (int index = 0; index < VyrQelGeometricFeature::GetNumberOfParameters(kFeatureShape); ++index)
  {
    const VyrQelGeometricFeature::ParameterInfos* infos =
        VyrQelGeometricFeature::GetParameterInfos(selection->GetType(), index);
    if (!infos)
      continue;
    const VyrUnicodeString parameter = DisplayName(infos->Name);
    unsigned char flags[2] = {};
    // The first entry belongs to the lower bound, the second to the upper one. A bound has a
    // meaning only if its flag is set, so the flag is tested before the value.
    double range[2] = {};
    VYR_TRY(selection->GetParameterRange(index, flags, range));
    const auto show = [&](double value) { return Frame::ShowValue(value, infos->Magnitude, units); };
    if (flags[0] && range[0] < 0.0)
      return Frame::MakeError("RuleERR_0014", 2, {name, parameter, show(range[0])}, error);
    if (flags[1] && range[1] < 0.0)
      return Frame::MakeError("RuleERR_0014", 2, {name, parameter, show(range[1])}, error);
    // Both bounds must exist to be compared. A range from 5 to 3 is refused, one from 5 to 5
    // passes.
    if (flags[0] && flags[1] && range[0] > range[1])
      return Frame::MakeError("RuleERR_0015", 2, {name, parameter, show(range[0]), show(range[1])}, error);
  }
  return S_OK;
}

HRESULT VyrEQelStFilletRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  if (!Frame::HasValue(*this, "NbMinLayers"))
    return VYR_FAIL("the fillet rule has no minimum layer count");
  int nbMinLayers = 0;
  VYR_TRY(GetParameter("NbMinLayers", 1, &nbMinLayers));
  int nbLayers = 0;
  // The fixed count is looked up only when the minimum count is not in use, so a missing NbLayers
  // is no failure as long as NbMinLayers is at least 1.
  if (nbMinLayers < 1)
  {
    if (!Frame::HasValue(*this, "NbLayers"))
      return VYR_FAIL("the fillet rule has neither a minimum nor a fixed layer count");
    VYR_TRY(GetParameter("NbLayers", 1, &nbLayers));
    if (nbLayers < 1)
      return VYR_FAIL("the fillet rule's fixed layer count is below 1");
  }
  const int used = nbMinLayers >= 1 ? nbMinLayers : nbLayers;
  // Stays 0 when the minimum count is in use, which switches off the two checks of the upper width
  // below: more layers can be added then, so a wide fillet is no concern.
  const int fixed = nbMinLayers < 1 ? nbLayers : 0;

  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    return VYR_FAIL("the fillet rule has no feature selection");
  unsigned char flags[2] = {};
  double range[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthParameter, flags, range));
  // A missing lower bound counts as width 0. It then falls below the smallest layer height, so an
  // open range gives the last warning whenever the minimum size is positive.
  const double minWidth = flags[0] ? range[0] : 0.0;
  // -1 marks a missing upper bound and is tested as such below.
  const double maxWidth = flags[1] ? range[1] : -1.0;

  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  // The sizes come from the rule set passed in, not from GetStudio, so no execution context has to
  // be bound.
  VYR_TRY(VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minSize, maxSize));
  const auto length = [&](double value) { return Frame::ShowValue(value, "Length", units); };
  const auto count = [&](int value) { return Frame::ShowValue(value, "Dimensionless", units); };
  if (fixed > 0)
  {
    // The widest fillet in a fixed number of layers: width 30 in 2 layers gives 15, which is above
    // 1.3 * 10 for a maximum size of 10 and raises the warning.
    if (maxWidth > 0.0 && maxWidth / fixed > kMaxWidthRatio * maxSize)
      return Frame::MakeError("RuleERR_0025", 3, {length(maxWidth), count(fixed), length(maxSize)}, error);
    if (maxWidth == -1.0)
      return Frame::MakeError("RuleERR_0026", 3, {}, error);
  }
  // The narrowest fillet: width 1 in 2 layers gives 0.5, below 0.7 * 1 for a minimum size of 1.
  // The count is at least 1 here, so the division is defined.
  if (used >= 1 && minWidth / used < kMinWidthRatio * minSize)
    return Frame::MakeError("RuleERR_0027", 3, {length(minWidth), count(used), length(minSize)}, error);
  return S_OK;
}

HRESULT VyrEQelStFilletRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return VYR_FAIL("a fillet rule without selection has no scope to describe");
  // The width range closes with a round bracket, as its upper bound is excluded, and the separator
  // is added to it so that the radius range can follow directly. The radius closes with a square
  // bracket.
  VyrUnicodeString closing = Frame::Message("RightOpenInterval", ")");
  closing += ", ";
  VYR_TRY(Frame::AppendRange(text, *selection, kWidthParameter, "Width", "width", closing, units));
  return Frame::AppendRange(text, *selection, kRadiusParameter, "Radius", "radius", VyrUnicodeString("]"),
                            units);
}

HRESULT VyrEQelStFilletRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  text += Frame::Message("NLayers", "N-Layers: ");
  // The outcome is kept and returned at the end, so the layer count is still appended when the
  // ranges cannot be described.
  const HRESULT result = DisplayText(text, units);
  text += Frame::Message("NbLayers", ", number of layers=");
  int shown = 0;
  int nbMinLayers = 0;
  // The minimum count is shown if it is not 0, otherwise the fixed one; without either the text
  // ends in 0. The defaults therefore show 2.
  if (Frame::HasValue(*this, "NbMinLayers") && SUCCEEDED(GetParameter("NbMinLayers", 1, &nbMinLayers)) &&
      nbMinLayers != 0)
    shown = nbMinLayers;
  else if (Frame::HasValue(*this, "NbLayers"))
    GetParameter("NbLayers", 1, &shown);
  VyrUnicodeString number;
  number.BuildFromNum(shown, "%d");
  text += number;
  return result;
}

HRESULT VyrEQelStFilletRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  // Takes nothing from the repository; the parameters keep their values, and a null repository is
  // refused.
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelStFilletRule::Initialize()
{
  // Zero turns the fixed count off, so a new rule works with at least 2 layers. Both counts at 0
  // would make execution log an error for its fillets.
  const int nbLayers = 0;
  const int nbMinLayers = 2;
  const double maxAspectRatio = 5.0;
  const unsigned char condense = 1;
  SetParameter("NbLayers", 1, &nbLayers);
  SetParameter("NbMinLayers", 1, &nbMinLayers);
  SetParameter("MaxAspectRatio", 1, &maxAspectRatio);
  SetParameter("CondenseForQuality", 1, &condense);
  return S_OK;
}
