// The disc rule: a disc specification with the studio's sizes on every recognised disc of its scope.
#include "VyrEQelStDiscRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <string>

// Gives the discs accepted by the rule's selection a mesh specification of their own. Execute
// binds the rule to the studio in the context, lets CreateFeatureSpecs do the work, then unbinds
// it, so CreateFeatureSpecs needs SetContext to have run before it asks GetStudio. The sizes and
// the parameter are read once, then the features are taken one by one through scope test, face
// lookup, creation, filling and registration. A disc that fails before registration is passed over
// without an error, while a failed registration becomes the result of the run.
VYR_DEFINE_EXTENSION(VyrEQelStDiscRule, VyrEQelStRule, "VyrQelStDiscRule", "VyrQelStDiscRule_Volatile");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStDiscRule);

namespace
{
constexpr const char* kCensusName = "VyrEQelStDiscRule";
constexpr const char* kMinimize = "MinimizeNbElements";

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
}  // namespace

VyrEQelStDiscRule::VyrEQelStDiscRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), kMinimize, VyrQelRuleParameterType::Boolean, true, false, 0, nullptr);
}

VyrEQelStDiscRule::~VyrEQelStDiscRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStDiscRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  // Other phases leave with S_FALSE before the context is bound, so there is nothing to undo for
  // them.
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);
  if (FAILED(SetContext(context)))
    return VYR_FAIL("the disc rule's context is not a studio");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the disc rule's context carries no studio");
  VyrQelRulesSet* rules = studio->GetRulesSet();
  if (!rules)
  {
    ResetContext();
    return VYR_FAIL("the disc rule's studio has no rule set");
  }
  const int trace = TraceSwitch(studio);

  int nbFeatures = 0;
  int nbInScope = 0;
  int nbSpecs = 0;
  const HRESULT result = CreateFeatureSpecs(rules, trace, nbFeatures, nbInScope, nbSpecs);
  // Unbinds before the result is looked at, so a failed run and a successful one leave the rule in
  // the same state.
  ResetContext();

  if (trace)
  {
    Print(VyrQelTraceServices::_Print,
          "VyrEQelStDiscRule::Execute nbFeaures:%d, NbFilletsInScope:%d, NbSpecs:%d HR:%d \n", nbFeatures,
          nbInScope, nbSpecs, static_cast<int>(result));
    Print(VyrQelTraceServices::_Print, "VyrEQelStDiscRule::Execute HRESULT:%d Cpu: %f\n",
          static_cast<int>(result), VyrQelTimer(0) - start);
  }
  // The text is copied into a string because c_str() must stay valid until the print below, after
  // the temporary late type is gone.
  const std::string lateType = GetLateType().ConvertToChar();
  Print(VyrQelTraceServices::_MshRef, "Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n", lateType.c_str(),
        nbFeatures, nbInScope, nbSpecs);
  return result;
}

HRESULT VyrEQelStDiscRule::CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures,
                                             int& nbInScope, int& nbSpecs)
{
  nbFeatures = 0;
  nbInScope = 0;
  nbSpecs = 0;
  VyrIQelStudio* studio = GetStudio();
  if (!rules || !studio)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the disc rule has no feature selection");

  // The order is mesh size, minimum size, maximum size; the fill step below relies on these
  // indices.
  double sizes[3] = {};
  studio->GetMeshSizes(sizes[0], sizes[1], sizes[2]);
  int count = 0;
  VYR_TRY(GetNumberOfValues(kMinimize, count));
  unsigned char minimize = 0;
  // Without a stored value the flag stays 0, and the attribute is then left out of the
  // specification instead of being written as 0.
  if (count > 0)
    VYR_TRY(GetParameter(kMinimize, 1, &minimize));

  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, kFeatureShape);
  HRESULT result = S_OK;
  for (int i = 0; i < features.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = features[i];
    // A null entry ends the whole loop rather than being skipped, so features behind it are
    // neither counted nor meshed.
    if (!feature)
      break;
    ++nbFeatures;
    if (!feature->IsInScope(selection))
      continue;
    ++nbInScope;
    VyrRawCollint tags;
    VyrRawCollint second;
    if (FAILED(feature->GetSupports(tags, second, nullptr, 0)))
      continue;
    VyrQelStListOfPartitions partitions(4);
    partitions.Add(studio, tags, 0);
    // A disc must rest on exactly one face that has no active specification yet. A disc with two
    // support faces, or one whose face another specification already holds, still counts in
    // nbInScope but gets nothing.
    if (partitions.GetNumberOf() != 1 || !partitions[0] || partitions[0]->GetActiveSpec())
      continue;

    VyrIQelStSpec* spec = nullptr;
    if (FAILED(CreateSpec(kSpecType, GetSpecMode(), spec)) || !spec)
      continue;
    // A failing step leaves this lambda and not the method, so the Release at the end of the loop
    // body is still reached. The three sizes and the partitions must succeed; the two optional
    // switches are set without a check.
    const auto fill = [&]() -> HRESULT {
      VYR_TRY(SetAttribute(spec, "MeshSize", 1, &sizes[0]));
      VYR_TRY(SetAttribute(spec, "MinSize", 1, &sizes[1]));
      VYR_TRY(SetAttribute(spec, "MaxSize", 1, &sizes[2]));
      const int on = 1;
      SetAttribute(spec, "Allow4Elem8PtPattern", 1, &on);
      if (minimize)
        SetAttribute(spec, kMinimize, 1, &on);
      return SetPartitions(spec, partitions);
    };
    if (SUCCEEDED(fill()))
    {
      int registered = 0;
      const HRESULT registration = RegisterSpec(spec, registered);
      if (FAILED(registration))
      {
        Print(VyrQelTraceServices::_Print, "Failed to set disc spec!!! \n");
        spec->Dump(1, VyrQelTraceServices::_Print);
        // The loop goes on with the next disc, and a later success does not clear the error: with
        // discs 1 and 3 registered and disc 2 failing, nbSpecs is 2 and the result is the failure
        // of disc 2.
        result = registration;
      }
      else if (registered)
      {
        ++nbSpecs;
        if (traceSwitch)
        {
          Print(VyrQelTraceServices::_Print, "Spec %d on GeometricFeature:%d\n", nbSpecs, feature->GetIdentifier());
          spec->Dump(1, VyrQelTraceServices::_Print);
        }
      }
    }
    // Gives back the reference from CreateSpec. No path between creation and this line leaves the
    // iteration, which a new continue there would break.
    spec->Release();
  }
  return result;
}
