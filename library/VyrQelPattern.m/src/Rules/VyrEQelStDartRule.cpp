// The dart rule: a dart specification on the face partition of every dart recognised on the part.
#include "VyrEQelStDartRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrListPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStDartRule, VyrEQelStRule, VyrEQelStDartRule::kLateType,
                     VyrEQelStDartRule::kVolatileLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStDartRule);

namespace
{
constexpr const char* kCensusName = "VyrEQelStDartRule";
constexpr int kNbCorners = 4;

// The rule-trace switch of the studio's debugger (the third of its record); off without debugger.
bool TraceSwitch(VyrIQelStudio* studio)
{
  VyrQelDebugger* debugger = studio->GetDebugger();
  VyrQelDebugOptions options;
  return debugger && SUCCEEDED(debugger->GetState(options)) && options.FrontMesherDebug != 0;
}
}  // namespace

VyrEQelStDartRule::VyrEQelStDartRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrEQelStDartRule::~VyrEQelStDartRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStDartRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != 1)
    return S_FALSE;
  const double start = VyrQelTimer(0);
  if (FAILED(SetContext(context)))
    return VYR_FAIL("the dart rule's context could not be set");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the dart rule was given no studio");
  VyrQelRulesSet* rules = studio->GetRulesSet();
  if (!rules)
  {
    ResetContext();
    return VYR_FAIL("the studio of the dart rule has no rule set");
  }
  const int traceSwitch = TraceSwitch(studio) ? 1 : 0;
  int nbFeatures = 0;
  int nbInScope = 0;
  int nbSpecs = 0;
  const HRESULT result = CreateFeatureSpecs(rules, traceSwitch, nbFeatures, nbInScope, nbSpecs);
  ResetContext();
  if (traceSwitch)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrEQelStDartRule::Execute nbFeaures:%d, NbFilletsInScope:%d, NbSpecs:%d HR:%d \n", nbFeatures, nbInScope,
        nbSpecs, result);
    VyrQelTraceServices::_Print->TraPrint("VyrEQelStDartRule::Execute HRESULT:%d Cpu: %f\n", result,
                                          VyrQelTimer(0) - start);
  }
  if (VyrQelTraceServices::_MshRef)
  {
    const VyrBaseUnknown* host = GetExtendedObject();
    const char* type = host ? host->IsA() : IsA();
    VyrQelTraceServices::_MshRef->TraPrint("Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n", type ? type : "",
                                           nbFeatures, nbInScope, nbSpecs);
  }
  return result;
}

HRESULT VyrEQelStDartRule::CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures,
                                              int& nbInScope, int& nbSpecs)
{
  nbFeatures = nbInScope = nbSpecs = 0;
  VyrIQelStudio* studio = GetStudio();
  if (!rules || !studio)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the dart rule has no selection");
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  studio->GetMeshSizes(size, minimum, maximum);

  VyrListPtr<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, kFeatureShape);
  HRESULT result = S_OK;
  for (VyrQelGeometricFeature* feature : features)
  {
    if (!feature)
      break;
    // Every dart counts as in scope: the rule has no scope of its own.
    ++nbFeatures;
    ++nbInScope;

    VyrRawCollint tags;
    VyrRawCollint secondTags;
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 0)))
      continue;
    VyrQelStListOfPartitions partitions(4);
    partitions.Add(studio, tags, 0);
    if (partitions.GetNumberOf() != 1 || !partitions[0] || partitions[0]->GetActiveSpec())
      continue;

    VyrIQelStSpec* spec = nullptr;
    if (FAILED(CreateSpec(kSpecType, GetSpecMode(), spec)) || !spec)
      continue;
    if (FAILED(SetAttribute(spec, "SizeValue", 1, &size)))
    {
      spec->Release();
      continue;
    }
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint pointTags;
    // The four corners of the dart; a feature without them cannot place its dart.
    if (FAILED(feature->GetPoints(points, pointTags, 0)) || pointTags.Size() < kNbCorners)
    {
      spec->Release();
      continue;
    }
    int corners[kNbCorners];
    for (int k = 0; k < kNbCorners; ++k)
      corners[k] = pointTags[k + 1];  // the tags count from 1
    if (FAILED(SetAttribute(spec, "Corners", kNbCorners, corners)) || FAILED(SetPartitions(spec, partitions)))
    {
      spec->Release();
      continue;
    }
    int registered = 0;
    const HRESULT registration = RegisterSpec(spec, registered);
    if (FAILED(registration))
    {
      VyrQelTraceServices::_Print->TraPrint("Failed to set dart spec!!! \n");
      spec->Dump(1, VyrQelTraceServices::_Print);
      result = registration;
    }
    else if (registered)
    {
      ++nbSpecs;
      if (traceSwitch)
      {
        VyrQelTraceServices::_Print->TraPrint("Spec %d on GeometricFeature:%d\n", nbSpecs, feature->GetIdentifier());
        spec->Dump(1, VyrQelTraceServices::_Print);
      }
    }
    spec->Release();
  }
  return result;
}
