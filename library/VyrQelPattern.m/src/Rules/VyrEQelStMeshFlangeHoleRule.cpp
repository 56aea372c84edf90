// The flange-hole rule: an isometric distribution on the circular edge of every flange hole of its
// scope and a mapped specification on each of its collar faces; its checks, warnings, texts and
// preference defaults.
#include "VyrEQelStMeshFlangeHoleRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

#include <string>

// Turns each in-scope flange hole into mesh specifications before meshing, and keeps the rule's
// settings consistent for that work. Preferences fill the diameter and height ranges and the three
// integer parameters; the definition check then settles which edge count is in force, and Execute
// reads the same parameters again. Execute sets the studio context, sorts the supports of a hole
// into faces and edges, and passes them to the two Compute methods. Those need that context and
// raise counters passed by reference. The context is reset once the walk over the holes has ended.
VYR_DEFINE_EXTENSION(VyrEQelStMeshFlangeHoleRule, VyrEQelStRule, VyrEQelStMeshFlangeHoleRule::kLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMeshFlangeHoleRule);

using namespace VyrQelStFeatureRuleTexts;

namespace
{
constexpr const char* kCensusName = "VyrEQelStMeshFlangeHoleRule";
constexpr const char* kNbLayers = "NbLayers";
constexpr const char* kNbMinElements = "NbMinElements";
constexpr const char* kNbElements = "NbElements";
// The uses of NbLayers: 0 leaves the number of layers automatic, 1 applies the stored number.
constexpr int kLayerUses[] = {0, 1};
// CheckDefinition refuses a count below this: 2 edges around the hole give RuleERR_0017, 3 pass.
constexpr int kMinEdgesAround = 3;
constexpr int kImposedMinEdges = 4;  // the minimum left beside an imposed count
constexpr int kDefaultMinElements = 6;
constexpr double kDefaultUpperBound = 10.0;
constexpr int kPropagationMode = 2;

constexpr VyrQelStRangeSettings::Keys kDiameterKeys{
    "VyrQelStMeshFlangeHoleRuleMinDiameter", "VyrQelStMeshFlangeHoleRuleMaxDiameter",
    "VyrQelStMeshFlangeHoleRuleMinDiameterValue", "VyrQelStMeshFlangeHoleRuleMaxDiameterValue"};
constexpr VyrQelStRangeSettings::Keys kHeightKeys{"VyrQelStMeshFlangeHoleRuleMinHeight", "VyrQelStMeshFlangeHoleRuleMaxHeight",
                                "VyrQelStMeshFlangeHoleRuleMinHeightValue",
                                "VyrQelStMeshFlangeHoleRuleMaxHeightValue"};


// The first integer value of the parameter: false when it has none.
bool ReadFirst(const VyrQelExtIRule& rule, const char* name, int& value, HRESULT& result)
{
  // A false return has two meanings, told apart by result: a failure code for a failed call, a
  // success code for a parameter without values. Callers therefore set their own fallback value
  // first and test result afterwards.
  int count = 0;
  result = rule.GetNumberOfValues(name, count);
  if (FAILED(result) || count < 1)
    return false;
  result = rule.GetParameter(name, 1, &value);
  return SUCCEEDED(result);
}

// Whether the edge closes on itself: no vertex, or the same one at both ends.
bool IsClosed(VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  // The fathers of a cell are the cells that bound it, so the end vertices are the fathers of
  // dimension 0.
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  VyrIQelStPartition* ends[2] = {};
  int nbEnds = 0;
  for (unsigned int i = 0; fathers && i < n; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 0 && nbEnds < 2)
      ends[nbEnds++] = fathers[i];
  // An edge with no fathers, no vertex or a single vertex leaves nbEnds at 0 or 1 and counts as
  // closed. With two, V1 and V1 give true while V1 and V2 give false; a third vertex would not be
  // looked at.
  return nbEnds <= 1 || ends[0] == ends[1];
}
}  // namespace

VyrEQelStMeshFlangeHoleRule::VyrEQelStMeshFlangeHoleRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  // The count has to cover the slots filled below, 0 to 2. Only NbLayers passes a table of uses,
  // with its length 2, because it alone is switched between a given and an automatic number.
  SetParameterCount(3);
  AddParameterInfos(ParameterInfos(0), kNbLayers, 1, 1, 0, 2, kLayerUses);
  AddParameterInfos(ParameterInfos(1), kNbMinElements, 1, 0, 0, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), kNbElements, 1, 0, 0, 0, nullptr);
}

VyrEQelStMeshFlangeHoleRule::~VyrEQelStMeshFlangeHoleRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStMeshFlangeHoleRule::Initialize() { return S_OK; }

HRESULT VyrEQelStMeshFlangeHoleRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, kDiameterRange, *repository, kDiameterKeys, kDefaultUpperBound);
  VyrQelStRangeSettings::Read(selection, kHeightRange, *repository, kHeightKeys, kDefaultUpperBound);
  // The locals hold the defaults before the reads: a minimum of 6 elements, no imposed count, and
  // a layer count of 0 that is in use. The results are copied into the rule's parameters because
  // the checks, the texts and Execute read those and not the preferences.
  int minElements = kDefaultMinElements;
  int elements = 0;
  int layers = 0;
  int layersInUse = 1;
  repository->ReadPreference("VyrQelStMeshFlangeHoleRuleNbMinElements", minElements);
  repository->ReadPreference("VyrQelStMeshFlangeHoleRuleNbElements", elements);
  repository->ReadPreference("VyrQelStMeshFlangeHoleRuleNbLayersValue", layers);
  repository->ReadPreference("VyrQelStMeshFlangeHoleRuleNbLayers", layersInUse);
  SetParameter(kNbMinElements, 1, &minElements);
  SetParameter(kNbElements, 1, &elements);
  SetParameter(kNbLayers, 1, &layers);
  // The switch tells whether the collar takes the given number of layers or an automatic one.
  SetParameterUse(kNbLayers, layersInUse > 0 ? 1 : 0);
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeHoleRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return VYR_FAIL("the flange-hole rule has no feature selection to describe");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kDiameterRange, flags, bounds));
  text += Message("Diameter", "diameter");
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += Message("RightOpenInterval", ")");
  // The same two arrays are filled again here, so the diameter part of the text has to be finished
  // before this call. Index 0 is the lower bound and index 1 the upper one, each with its own
  // flag.
  VYR_TRY(selection->GetParameterRange(kHeightRange, flags, bounds));
  text += Message("Height", ", height");
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += "]";
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeHoleRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  text += Message("MeshFlangeHole", "Mesh flange hole: ");
  VYR_TRY(DisplayText(text, units));
  int use = 0;
  GetParameterUse(kNbLayers, use);
  HRESULT read = S_OK;
  if (use != 0)
  {
    int layers = 0;
    // A missing or unreadable layer count is shown as 0, so the help text does not fail because of
    // it.
    if (!ReadFirst(*this, kNbLayers, layers, read))
      layers = 0;
    text += Message("NbLayers", ", number of layers=");
    text += VyrUnicodeString::FromNum(layers);
  }
  else
    text += Message("AutomaticNbLayers", ", number of layers=automatic");
  int value = 0;
  if (ReadFirst(*this, kNbMinElements, value, read))
    text += VyrUnicodeString::FromNum(value);
  if (ReadFirst(*this, kNbElements, value, read))
    text += VyrUnicodeString::FromNum(value);
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeHoleRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error,
                                                     VyrBaseUnknown* units)
{
  // A wrong definition is reported through error while the method still returns S_OK; a failure
  // code means that the check itself could not be carried out. Callers have to look at both.
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();
  HRESULT read = S_OK;
  int minElements = 0;
  if (!ReadFirst(*this, kNbMinElements, minElements, read))
    minElements = 0;
  VYR_TRY(read);
  // The minimum takes precedence over an imposed count.
  if (minElements > 0)
  {
    // The check changes the rule: with a minimum of 6 and an imposed count of 8, NbElements
    // becomes 0. Execute depends on this, because there a positive NbElements overrides the
    // minimum.
    const int none = 0;
    SetParameter(kNbElements, 1, &none);
  }
  int elements = 0;
  if (!ReadFirst(*this, kNbElements, elements, read))
    elements = 0;
  VYR_TRY(read);

  // Names the one count to be checked, or null when neither is positive.
  const char* inForce = minElements > 0 ? kNbMinElements : elements > 0 ? kNbElements : nullptr;
  double count = 0.0;
  if (inForce)
  {
    VYR_TRY(CheckPositiveParameter(inForce, 1, count, error));
    if (error)
      return S_OK;
  }
  // With no count in force, count is still 0.0, so this one test also catches a rule without any
  // count and reports it with an empty parameter name.
  if (count < kMinEdgesAround)
    error = MakeError("RuleERR_0017", kDefinitionError, {name, VyrUnicodeString(inForce ? inForce : "")});

  // The layer count, when one is given, ends the check.
  int nbValues = 0;
  int layers = 0;
  // A layer count of 0 is not checked. With a nonzero one, any error found so far is returned
  // before the scope is looked at; with 0, a count error is carried on to the scope checks, where
  // a scope error takes its place.
  if (SUCCEEDED(GetNumberOfValues(kNbLayers, nbValues)) && nbValues == 1 &&
      SUCCEEDED(GetParameter(kNbLayers, 1, &layers)) && layers != 0)
  {
    VyrQelError* layerError = nullptr;
    double value = 0.0;
    VYR_TRY(CheckPositiveParameter(kNbLayers, 1, value, layerError));
    if (layerError)
    {
      // Only one error can be handed back, so the count's error is released before the layer's
      // overwrites the pointer.
      if (error)
        error->Release();
      error = layerError;
    }
    if (error)
      return S_OK;
  }

  VyrQelError* scopeError = nullptr;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    scopeError = MakeError("RuleERR_0007", kDefinitionError, {name});
  // Diameter is tested before height, and the first range in error stops the loop, so a wrong
  // diameter hides a wrong height.
  for (int index : {kDiameterRange, kHeightRange})
  {
    if (!selection || scopeError)
      break;
    const VyrQelGeometricFeature::ParameterInfos* infos =
        VyrQelGeometricFeature::GetParameterInfos(kFeatureShape, index);
    const VyrUnicodeString parameter = VyrMsgCatalog::BuildMessage(
        "VyrQelServantModel", infos ? infos->Name : (index == kDiameterRange ? "Diameter" : "Height"), {},
        VyrUnicodeString());
    // A bound counts only when its flag is set. A set bound of -1 gives RuleERR_0014, and a range
    // from 8 to 5 gives RuleERR_0015; the order of the bounds is tested only when both are set.
    unsigned char flags[2] = {};
    double bounds[2] = {};
    VYR_TRY(selection->GetParameterRange(index, flags, bounds));
    if (flags[0] && bounds[0] < 0.0)
      scopeError =
          MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[0], units)});
    else if (flags[1] && bounds[1] < 0.0)
      scopeError =
          MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[1], units)});
    else if (flags[0] && flags[1] && bounds[0] > bounds[1])
      scopeError =
          MakeError("RuleERR_0015", kDefinitionError,
                    {name, parameter, Value("Length", bounds[0], units), Value("Length", bounds[1], units)});
  }
  if (scopeError)
  {
    // The count's error stays registered; the scope's is the output.
    if (error)
      error->Release();
    error = scopeError;
  }
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeHoleRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error,
                                                   VyrBaseUnknown* units)
{
  return VyrQelRulesSetServicesPrivate::CheckHolePerimeterWarnings(this, rules, error, units);
}

HRESULT VyrEQelStMeshFlangeHoleRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_INVALIDARG;
  // In any other phase the rule answers S_FALSE before it touches the context, so nothing has to
  // be undone.
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);
  if (FAILED(SetContext(context)))
    return VYR_FAIL("the flange-hole rule's context is not a studio");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the flange-hole rule's context carries no studio");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the flange-hole rule has no feature selection");
  const int trace = TraceSwitch(studio);
  const double h = studio->GetMeshSize();
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the flange-hole rule's studio has no specs manager");
  const int splitMode = DefaultSpecMakesTriangles(manager) ? 1 : 0;

  int nbFeatures = 0;
  int nbHoles = 0;
  int nbDistributions = 0;
  int nbMapped = 0;
  HRESULT result = S_OK;
  if (VyrQelRulesSet* rules = studio->GetRulesSet())
  {
    // The walk is a lambda so that its early returns, through VYR_TRY or directly, leave only the
    // walk: the context reset and the traces after it still run.
    const auto walk = [&]() -> HRESULT {
      int layers = 0;
      int use = 0;
      HRESULT read = S_OK;
      if (ReadFirst(*this, kNbLayers, layers, read))
      {
        // A stored layer count that is not in use is dropped: 3 layers with use 0 become 0, the
        // value passed on for an automatic number.
        VYR_TRY(GetParameterUse(kNbLayers, use));
        if (use != 1)
          layers = 0;
      }
      VYR_TRY(read);
      int minEdges = 0;
      // A rule without a minimum falls back to 4 edges; a stored minimum of 0 is kept as it is.
      if (!ReadFirst(*this, kNbMinElements, minEdges, read))
        minEdges = kImposedMinEdges;
      VYR_TRY(read);
      int elements = 0;
      if (!ReadFirst(*this, kNbElements, elements, read))
        elements = 0;
      VYR_TRY(read);
      double size = h;
      // An imposed count replaces the size criterion. With NbElements 8 the distribution gets 8
      // elements, a minimum of 4 and size 0; with NbElements 0 and a minimum of 6 it gets that
      // minimum and the mesh size h.
      if (elements > 0)
      {
        minEdges = kImposedMinEdges;
        size = 0.0;
      }

      VyrQelList<VyrQelGeometricFeature> features;
      rules->GetGeometricFeatures(features, kFeatureShape);
      for (int f = 0; f < features.Size(); ++f)
      {
        // The feature list is indexed from 0, while the integer collections below are indexed from
        // 1. A null entry ends the loop instead of being skipped.
        VyrQelGeometricFeature* feature = features[f];
        if (!feature)
          break;
        ++nbFeatures;
        if (!feature->IsInScope(selection))
          continue;
        ++nbHoles;
        VyrRawCollint tags;
        VyrRawCollint second;
        VYR_TRY(feature->GetSupports(tags, second, nullptr, 1));
        VyrQelStListOfPartitions faces(4);
        VyrQelStListOfPartitions edges(4);
        for (int t = 1; t <= tags.Size(); ++t)
        {
          VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[t]));
          // A cell without partition ends the pass; what was registered stays.
          if (!partition)
            return S_OK;
          // Supports are sorted by dimension: 2 for the collar faces, 1 for the edges. Cells of
          // any other dimension are ignored.
          if (partition->GetDimension() == 2)
            faces.Add(partition);
          else if (partition->GetDimension() == 1)
            edges.Add(partition);
        }
        VyrListPtr<VyrQelPointOnSupport> points;
        VyrRawCollint values;
        feature->GetPoints(points, values, 1);
        // The first value that comes with the feature's points decides whether the default corners
        // are kept; without values it is 0.
        const int keepCorners = values.Size() > 0 ? values[1] : 0;
        // The counters run on from hole to hole, so the specification numbers in the trace are
        // numbered over the whole execution. The results of both calls are not tested, and the
        // next hole is handled whatever they are.
        if (edges.GetNumberOf() > 0)
          ComputeDistributionSpecs(edges, minEdges, elements, size, nbDistributions);
        if (faces.GetNumberOf() > 0)
          ComputeMappedSpecs(faces, splitMode, layers, keepCorners, nbMapped);
      }
      return S_OK;
    };
    result = walk();
  }

  // This has to follow the walk, because the Compute methods get their studio from the context.
  ResetContext();
  if (trace)
  {
    Print(VyrQelTraceServices::_Print,
          "VyrEQelStMeshFlangeHoleRule::Execute NbFlangeHoles:%d NbSpec:%d HR:%d \n", nbHoles, nbMapped,
          static_cast<int>(result));
    Print(VyrQelTraceServices::_Perfo, "VyrEQelStMeshFlangeHoleRule::Execute HRESULT:%d Cpu: %f\n",
          static_cast<int>(result), VyrQelTimer(0) - start);
  }
  // The copy in a local string keeps the characters alive until the print below has used them.
  const std::string lateType = GetLateType().ConvertToChar();
  Print(VyrQelTraceServices::_MshRef, "Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n", lateType.c_str(),
        nbFeatures, nbHoles, nbMapped);
  return result;
}

HRESULT VyrEQelStMeshFlangeHoleRule::ComputeDistributionSpecs(VyrQelStListOfPartitions& edges, int minNbEdges,
                                                              int nbElements, double size, int& counter)
{
  if (edges.GetNumberOf() == 0)
    return S_OK;
  if (!GetStudio())
    return VYR_FAIL("the flange-hole rule has no studio");
  VyrIQelStPartition* edge = nullptr;
  // At most one edge per hole gets a distribution: the first closed one without an active
  // specification. Open edges are passed over, and an edge that already has a specification keeps
  // it.
  for (VyrIQelStPartition* candidate : edges)
    if (candidate && !candidate->GetActiveSpec() && IsClosed(candidate))
    {
      edge = candidate;
      break;
    }
  if (!edge)
    return S_OK;
  VyrIQelStSpec* spec = nullptr;
  if (FAILED(CreateSpec(kDistributionSpecType, GetSpecMode(), spec)) || !spec)
    return S_OK;
  // A VYR_TRY that fails in here leaves only the lambda, so the Release below it is still reached.
  const auto fill = [&]() -> HRESULT {
    const VyrUnicodeString isometric("Isometric");
    VYR_TRY(SetAttribute(spec, "DistributionType", 1, &isometric));
    // NbElements is written only when a count is imposed; the minimum and the size are written in
    // both cases.
    if (nbElements > 0)
      VYR_TRY(SetAttribute(spec, "NbElements", 1, &nbElements));
    VYR_TRY(SetAttribute(spec, "NbMinEdges", 1, &minNbEdges));
    VYR_TRY(SetAttribute(spec, "SizeValue", 1, &size));
    VyrQelStListOfPartitions only(1);
    only.Add(edge);
    VYR_TRY(SetPartitions(spec, only));
    int registered = 0;
    // The registered flag, not the return code, decides whether the specification is counted and
    // traced.
    RegisterSpec(spec, registered);
    if (registered)
    {
      ++counter;
      if (TraceSwitch(GetStudio()))
      {
        VyrQelTraceServices::_Print->TraPrint("VyrEQelStMeshFlangeHoleRule::ComputeDistributionSpecs: "
                                              "DistributionSpec n\260%d created on Partition %u\n",
                                              counter, edge->GetTag());
        spec->Dump(1, VyrQelTraceServices::_Print);
      }
    }
    return S_OK;
  };
  // The outcome is dropped on purpose of the flow: the reference obtained from CreateSpec is
  // released either way, and a distribution that could not be filled does not stop the rule.
  fill();
  spec->Release();
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeHoleRule::ComputeMappedSpecs(VyrQelStListOfPartitions& faces, int splitMode,
                                                        int nbLayers, int keepDefaultCorners, int& counter)
{
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the flange-hole rule has no studio");
  const double h = studio->GetMeshSize();
  const int trace = TraceSwitch(studio);
  for (VyrIQelStPartition* face : faces)
  {
    // Faces that already carry an active specification are left alone, so this rule does not
    // replace what is in place.
    if (!face || face->GetDimension() != 2 || face->GetActiveSpec())
      continue;
    VyrIQelStSpec* spec = nullptr;
    // A failed creation ends the work on this hole's faces but is returned as S_OK.
    if (FAILED(CreateSpec(kMappedSpecType, GetSpecMode(), spec)) || !spec)
      return S_OK;
    const auto fill = [&]() -> HRESULT {
      VYR_TRY(SetAttribute(spec, "SplitMode", 1, &splitMode));
      // A value of 0 here is the automatic number of layers chosen in Execute.
      VYR_TRY(SetAttribute(spec, "Layers", 1, &nbLayers));
      VYR_TRY(SetAttribute(spec, "KeepDefaultCorners", 1, &keepDefaultCorners));
      VYR_TRY(SetAttribute(spec, "SizeValue", 1, &h));
      VYR_TRY(SetAttribute(spec, "PropagationMode", 1, &kPropagationMode));
      VyrQelStListOfPartitions only(1);
      only.Add(face);
      VYR_TRY(SetPartitions(spec, only));
      int registered = 0;
      RegisterSpec(spec, registered);
      if (registered)
      {
        ++counter;
        if (trace)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrEQelStMeshFlangeHoleRule::ComputeMappedSpecs: MappedSpec n\260%d created on Partition %u\n",
              counter, face->GetTag());
          spec->Dump(1, VyrQelTraceServices::_Print);
        }
      }
      return S_OK;
    };
    // The specification is released before the result is tested, so leaving the loop on a failure
    // does not leak it. Faces done earlier keep their specifications.
    const HRESULT filled = fill();
    spec->Release();
    if (FAILED(filled))
      break;
  }
  return S_OK;
}
