// The rib-fillet rule: its parameters, its execution over the rib fillets of its scope and its texts.
#include "VyrEQelStFilletRibRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFeatureRuleFrame.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cmath>
#include <vector>

// Meshes rib fillets that rest on a single face, either with a mapped specification in layers or
// with a frontal one, depending on the feature's variant. Execute hands the run to the shared
// frame, which gets CreateFeatureSpecs as a callback. That method collects the parameters and
// studio sizes in RibValues, gathers and orders the features, then builds a specification for each
// usable one. If the studio has a fillet specification manager, the specifications are collected
// there and registered together after the loop; otherwise the rule registers them itself.
VYR_DEFINE_EXTENSION(VyrEQelStFilletRibRule, VyrEQelStRule, VyrEQelStFilletRibRule::kLateType,
                     VyrEQelStFilletRibRule::kVolatileLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStFilletRibRule);

namespace
{
namespace Frame = VyrQelStFeatureRuleFrame;
using Type = VyrQelRuleParameterType;

constexpr const char* kClassName = "VyrEQelStFilletRibRule";
constexpr int kWidthParameter = 0;
constexpr int kMappedVariant = 0;
constexpr double kMinSizeMargin = 1.1;  // a layer is at least this many minimum sizes high
constexpr int kOneFace = 1;

// The values of one execution, as the parameters and the studio give them.
struct RibValues
{
  double meshSize = 0.0;
  double minSize = 0.0;
  // -1 means that no count is given and differs from 0: MappedLayers tries to derive a count for
  // -1 but keeps 0.
  int nbLayers = -1;
  // A negative limit switches off the size reduction in MappedLayers, and a mapped specification
  // is not completed with it.
  double maxAspectRatio = -1.0;
  // Holds 1 or -1; the attribute is written for 1 and left out otherwise.
  int condensation = -1;
  int split = 0;
  int propagation = 2;
};

// The layer count and size of a mapped rib fillet of width w. Layers lower than the minimum size,
// or no layer count at all (-1), give way to as many layers as the minimum size allows; a count of
// 0 stays, its layers having no height to compare. Without a minimum size no count is derived, and
// a count below 1 or a ratio limit of 1 or below leaves the mesh size.
void MappedLayers(const RibValues& v, double w, int& n, double& size)
{
  n = v.nbLayers;
  size = v.meshSize;
  // The test n >= 1 protects the division. With w = 10, 4 layers and a minimum size of 3, the
  // height 2.5 is too low, so the count is derived again.
  const bool belowMinimum = n < 0 || (n >= 1 && v.minSize > w / n);
  // The cast rounds down, which keeps the layers at or above the margin: 10 / (1.1 * 3) = 3.03
  // gives 3 layers of height 3.33. A width below 1.1 minimum sizes gives 0 and leaves at the next
  // test with the mesh size.
  if (v.minSize > 0.0 && belowMinimum)
    n = static_cast<int>(w / (kMinSizeMargin * v.minSize));
  if (n < 1 || w <= 0.0 || v.maxAspectRatio <= 1.0)
    return;
  const double h = w / n;
  // The ratio is the diagonal of a layer cell over its height. For h = 2 and a mesh size of 10 it
  // is sqrt(104) / 2 = 5.1.
  const double ratio = std::sqrt(h * h + v.meshSize * v.meshSize) / h;
  // Solves the same formula for the size at which the ratio equals the limit: with a limit of 3
  // and h = 2 the size is sqrt(8) * 2 = 5.66. The limit is above 1 here, so the root is real.
  if (ratio > v.maxAspectRatio)
    size = std::sqrt(v.maxAspectRatio * v.maxAspectRatio - 1.0) * h;
}

void AddStatistic(const char* name, int column, int value)
{
  if (VyrQelTraceServices::_Stats && VyrQelTraceServices::_Stats->IsActive())
    VyrQelTraceServices::_Stats->AddColumnAttrValue(VyrEQelStFilletRibRule::kStatisticsTable, column, name,
                                                    value, "SUM", "", 1, true);
}
}  // namespace

VyrEQelStFilletRibRule::VyrEQelStFilletRibRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(3);
  AddParameterInfos(ParameterInfos(0), "NbLayers", Type::Integer, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MaxAspectRatio", Type::Real, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "CondenseForQuality", Type::Boolean, true, false, 0, nullptr);
}

VyrEQelStFilletRibRule::~VyrEQelStFilletRibRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelStFilletRibRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  Frame::Options options;
  // The format takes the three counters and the result as integers, the CPU text below an integer
  // and a floating-point value; the placeholders must keep that order and those types.
  options.countersText =
      "VyrEQelStFilletRibRule::Execute nbFeatures:%d, NbFilletsInScope:%d, NbSpecs:%d HR:%d \n";
  options.cpuText = "VyrEQelStFilletRibRule::Execute HRESULT:%d Cpu: %f\n";
  options.globalStudio = true;
  options.globalStudioFirst = true;
  options.header = "\nFillets rib mesh:\n-----------------\n";
  options.closingText = "\nEnd fillets rib mesh CPU: %f (ms)\n\n";
  return Frame::Execute(
      *this, context, phase, options,
      [this](VyrQelRulesSet* rules, int global, int trace, int& features, int& inScope, int& specs) {
        return CreateFeatureSpecs(rules, global, trace, features, inScope, specs);
      });
}

HRESULT VyrEQelStFilletRibRule::CreateFeatureSpecs(VyrQelRulesSet* rules, int globalStudio, int traceSwitch,
                                                   int& nbFeatures, int& nbInScope, int& nbSpecs)
{
  // Cleared ahead of the first return, so the caller reads defined counters even when the run
  // stops early.
  nbFeatures = 0;
  nbInScope = 0;
  nbSpecs = 0;
  if (!rules)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the rib-fillet rule runs without a studio");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the rib-fillet rule has no feature selection");

  RibValues v;
  v.meshSize = studio->GetMeshSize();
  v.minSize = studio->GetMinMeshSize(0);
  VYR_TRY(Frame::ReadParameter(*this, "NbLayers", v.nbLayers));
  VYR_TRY(Frame::ReadParameter(*this, "MaxAspectRatio", v.maxAspectRatio));
  unsigned char condense = 0;
  VYR_TRY(Frame::ReadParameter(*this, "CondenseForQuality", condense));
  v.condensation = condense ? 1 : -1;
  v.split = Frame::IsTriangleDefault(studio) ? 1 : 0;
  // Being static, the switch object is built on the first run and shared by all instances of the
  // rule; its state is asked again on each run.
  static const VyrSwitch noPropagation("VyrQelNoPropagation");
  v.propagation = noPropagation.IsOn() ? 0 : 2;

  VyrQelList<VyrQelGeometricFeature> kept;
  Frame::GatherFeatures(*rules, kFeatureShape, selection, kept, nbFeatures, nbInScope);
  // The loop below creates and hands over specifications in list order, so the ordering has to be
  // done first.
  OrderFeatures(kept, globalStudio);

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrQelStFilletSpecManager* fillets = manager ? manager->GetFilletSpecManager() : nullptr;
  // The rule is announced to the manager before the first AddSpec; RegisterSpecs closes the
  // sequence after the loop.
  if (fillets)
    fillets->AddRule(this, rules);

  HRESULT result = S_OK;
  int nbMapped = 0;
  int nbFrontal = 0;
  for (VyrQelGeometricFeature* feature : kept)
  {
    VyrQelStListOfPartitions faces(kOneFace);
    if (FAILED(Frame::SupportPartitions(studio, *feature, globalStudio, faces)) ||
        faces.GetNumberOf() != kOneFace)
      continue;
    VyrIQelStPartition* face = faces[0];
    if (!face || face->GetActiveSpec())
      continue;
    VyrIQelStPartition* support = studio->GetSupport(face);
    // Both the face and its support must be free. A fillet whose support already has an active
    // specification is left alone, whatever created that specification.
    if (!support || support->GetActiveSpec())
      continue;

    // Starts at zero so that a lookup that writes nothing leaves width 0, for which MappedLayers
    // returns the plain mesh size. The first of the two widths is the one used.
    double width[2] = {};
    feature->GetGeometricParameter(kWidthParameter, width);
    const bool frontal = feature->GetVariant() == kFrontalVariant;
    int n = v.nbLayers;
    double size = v.meshSize;
    // Frontal fillets have no layers, so they keep the plain mesh size.
    if (!frontal)
      MappedLayers(v, width[0], n, size);

    VyrIQelStSpec* spec = nullptr;
    // Takes over the reference that CreateSpec returns, so the continue statements below can drop
    // an unfinished specification without an explicit release.
    VyrIQelStSpec_var made;
    if (frontal)
    {
      const char* type = v.split == 1 ? "VyrQelStudioFrontTriaSpec" : "VyrQelStudioFrontQuadSpec";
      if (FAILED(CreateSpec(type, GetSpecMode(), spec)) || !spec)
        continue;
      made.Attach(spec);
      spec->SetMeshMethod(VyrString("Frontal"));
      // Negative sizes mean that no usable size is there; zero is let through.
      if (size < 0.0 || v.minSize < 0.0)
        continue;
      SetAttribute(spec, "MeshSize", 1, &size);
      SetAttribute(spec, "MinSize", 1, &v.minSize);
      SetPartitions(spec, faces);
    }
    else
    {
      // Corners are optional. If the points cannot be read or there are none, the list stays empty
      // and the attribute is left out, but the fillet is still meshed.
      VyrQelStListOfPartitions corners(4);
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint tags;
      if (SUCCEEDED(feature->GetPoints(points, tags, static_cast<unsigned char>(globalStudio))) &&
          tags.Size() > 0)
        corners.Add(studio, tags, 0);
      if (FAILED(CreateSpec("VyrQelStudioMappedFreeSpec", GetSpecMode(), spec)) || !spec)
        continue;
      made.Attach(spec);
      spec->SetMeshMethod(VyrString(kMeshMethod));
      // Catches the values that stayed at -1. Without a layer count and without a minimum size,
      // for example, MappedLayers cannot derive a count, n is still -1 and the fillet gets no
      // specification.
      if (n < 0 || v.maxAspectRatio < 0.0 || size < 0.0 || v.minSize < 0.0)
        continue;
      const int on = 1;
      SetAttribute(spec, "Layers", 1, &n);
      SetAttribute(spec, "MaxAspectRatio", 1, &v.maxAspectRatio);
      if (v.condensation == 1)
        SetAttribute(spec, "CondenseForQuality", 1, &on);
      // Written as 0 or 1 in both cases, whereas on the frontal branch the same value selects the
      // specification type.
      SetAttribute(spec, "SplitMode", 1, &v.split);
      SetAttribute(spec, "SplitCheck", 1, &on);
      SetAttribute(spec, "PropagationMode", 1, &v.propagation);
      SetAttribute(spec, "ForceMapped", 1, &on);
      SetAttribute(spec, "SizeValue", 1, &size);
      SetAttribute(spec, "MinSizeValue", 1, &v.minSize);
      SetPartitions(spec, faces);
      if (corners.GetNumberOf() > 0)
        SetAttribute(spec, "Corners", corners);
      spec->SetKeepOnFailure(0);
    }

    if (fillets)
    {
      // The conditional picks the variable itself, so the increment reaches nbFrontal or nbMapped.
      // On this path a specification counts as soon as it is handed over, before the manager
      // registers it.
      ++(frontal ? nbFrontal : nbMapped);
      ++nbSpecs;
      fillets->AddSpec(spec);
      continue;
    }
    int registered = 0;
    const HRESULT registration = RegisterSpec(spec, registered);
    if (FAILED(registration))
    {
      VyrQelTraceServices::_Print->TraPrint("Failed to set fillet rib spec!!! \n");
      result = registration;
      continue;
    }
    // A registration can succeed without registering anything; such a specification is neither
    // counted nor traced.
    if (!registered)
      continue;
    ++(frontal ? nbFrontal : nbMapped);
    ++nbSpecs;
    if (traceSwitch)
    {
      VyrQelTraceServices::_Print->TraPrint("Spec %d on GeometricFeature:%d\n", nbSpecs,
                                            feature->GetIdentifier());
      spec->Dump(1, VyrQelTraceServices::_Print);
    }
  }
  if (fillets)
    fillets->RegisterSpecs();
  AddStatistic("NbFilletMappedSpecs", 9, nbMapped);
  AddStatistic("NbFilletFrontalSpecs", 10, nbFrontal);
  return result;
}

// Puts the mapped variant first in the order of the rectangle sort, then the other variants, then
// the frontal ones in their original order. If the sort changes nothing, M1 F1 X1 M2 becomes M1 X1
// M2 F1 after the first half and M1 M2 X1 F1 at the end.
HRESULT VyrEQelStFilletRibRule::OrderFeatures(VyrQelList<VyrQelGeometricFeature>& features, int globalStudio)
{
  // The frontal features are gathered in a separate vector first, because removing them while
  // iterating over the list would disturb the iteration. They stay out of the list during the
  // sort.
  std::vector<VyrQelGeometricFeature*> frontal;
  for (VyrQelGeometricFeature* feature : features)
    if (feature && feature->GetVariant() == kFrontalVariant)
      frontal.push_back(feature);
  for (VyrQelGeometricFeature* feature : frontal)
    features.Remove(feature);
  Frame::OrderRectangles(GetStudio(), features, globalStudio);  // a failed sort keeps the order
  for (VyrQelGeometricFeature* feature : frontal)
    features.Append(feature);
  std::vector<VyrQelGeometricFeature*> others;
  for (VyrQelGeometricFeature* feature : features)
    if (feature && feature->GetVariant() != kMappedVariant)
      others.push_back(feature);
  for (VyrQelGeometricFeature* feature : others)
    features.Remove(feature);
  for (VyrQelGeometricFeature* feature : others)
    features.Append(feature);
  return S_OK;
}

HRESULT VyrEQelStFilletRibRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown*) const
{
  text += Frame::Message("Auto", "automatic rib detection");
  return S_OK;
}

HRESULT VyrEQelStFilletRibRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  // The selection itself is not used for the text; a failure to get it returns before the text is
  // touched.
  VYR_TRY(GetSelection(selection));
  text += Frame::Message("RibFillet", "Rib Fillet: ");
  const HRESULT result = DisplayText(text, units);
  int layers = 0;
  // A parameter that has no value or cannot be read just loses its part of the text. With 2
  // layers, ratio 5 and condensation off, the parts read "number of layers=2", "maximum aspect
  // ratio=5" and "do not allow layers condensation".
  if (Frame::HasValue(*this, "NbLayers") && SUCCEEDED(GetParameter("NbLayers", 1, &layers)))
  {
    text += Frame::Message("NbLayers", ", number of layers=");
    VyrUnicodeString number;
    number.BuildFromNum(layers, "%d");
    text += number;
  }
  double ratio = 0.0;
  if (Frame::HasValue(*this, "MaxAspectRatio") && SUCCEEDED(GetParameter("MaxAspectRatio", 1, &ratio)))
  {
    text += Frame::Message("MaxAspectRatio", ", maximum aspect ratio=");
    VyrUnicodeString number;
    number.BuildFromNum(ratio, "%g");
    text += number;
  }
  unsigned char condense = 0;
  if (Frame::HasValue(*this, "CondenseForQuality") &&
      SUCCEEDED(GetParameter("CondenseForQuality", 1, &condense)))
  {
    text += ", ";
    if (!condense)
      text += Frame::Message("Dont", "do not ");
    text += Frame::Message("Condense", "allow layers condensation");
  }
  return result;
}

HRESULT VyrEQelStFilletRibRule::Initialize()
{
  // SetParameter takes addresses, and the variable types have to match the kinds declared in the
  // constructor: int for Integer, double for Real, unsigned char for Boolean.
  const int layers = kDefaultNbLayers;
  const double ratio = kDefaultMaxAspectRatio;
  const unsigned char condense = 1;
  SetParameter("NbLayers", 1, &layers);
  SetParameter("MaxAspectRatio", 1, &ratio);
  SetParameter("CondenseForQuality", 1, &condense);
  return S_OK;
}
