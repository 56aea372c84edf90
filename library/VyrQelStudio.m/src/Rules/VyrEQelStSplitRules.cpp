// The two split rules of a finished studio mesh: bad quadrangles and surface layers.
#include "VyrEQelStSplitRule.h"
#include "VyrEQelStSplitSurfaceLayersRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMetaClass.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStRuleDebug.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitFaces.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"


// Two late types share this one class; Execute asks for the late type to tell which of the two
// behaviours is wanted.
VYR_DEFINE_EXTENSION(VyrEQelStSplitRule, VyrEQelStRule, "VyrQelStSplitRule", "VyrQelStSplitInvalidRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStSplitRule);
VYR_DEFINE_EXTENSION(VyrEQelStSplitSurfaceLayersRule, VyrEQelStRule, "VyrQelStSplitSurfaceLayersRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStSplitSurfaceLayersRule);

namespace
{
// Must stay equal to the second late type declared for VyrEQelStSplitRule, or the invalid-only
// behaviour is never chosen.
constexpr const char* kInvalidVariant = "VyrQelStSplitInvalidRule";
constexpr const char* kLayersName = "NbLayersSplit";
// Stays within the bounds below, so a rule without a value runs with a count that CheckDefinition
// would accept.
constexpr int kDefaultLayers = 2;
constexpr int kMinLayers = 2;
constexpr int kMaxLayers = 4;
using VyrQelStRuleDebug::EndLines;
using VyrQelStRuleDebug::TraceEnd;

// The first format takes the result alone, the second the result and the elapsed time, so the
// conversions must keep this order and these types.
constexpr EndLines kSplitRuleLines{"VyrEQelStSplitRule::Execute HR:%d\n",
                                   "VyrEQelStSplitRule::Execute HRESULT:%d Cpu: %f\n"};
constexpr EndLines kLayersRuleLines{"VyrEQelStSplitSurfaceLayersRule::Execute HR:%d\n",
                                    "VyrEQelStSplitSurfaceLayersRule::Execute HRESULT:%d Cpu: %f\n"};

// Freezes (or thaws) every node that an interactive move put off its computed position.
void FreezeMovedNodes(VyrIQelStudio* studio, bool freeze)
{
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      if (node->IsOutsideGeometry())
      {
        if (freeze)
          node->Freeze(0);
        else
          node->UnFreeze();
      }
}
}  // namespace

VyrEQelStSplitRule::VyrEQelStSplitRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStSplitRule");
}

VyrEQelStSplitRule::~VyrEQelStSplitRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStSplitRule");
}

HRESULT VyrEQelStSplitRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  if (!rules)
    return E_INVALIDARG;
  error = nullptr;
  return S_OK;
}

HRESULT VyrEQelStSplitRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

// Splits bad quadrangles once the mesh update is over. The studio is bound by
// StartAfterMeshUpdate, and every return after that point resets it.
HRESULT VyrEQelStSplitRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  const double start = VyrQelStRuleDebug::Start();
  if (const HRESULT started = StartAfterMeshUpdate(context, phase); started != S_OK)
    return started;
  VyrIQelStudio* studio = GetStudio();
  const VyrQelStRuleDebug::Request debug = VyrQelStRuleDebug::Read(studio);
  // A debug request can end the rule before the mesh is touched; S_FALSE reports that nothing was
  // done.
  if (debug.stop)
  {
    ResetContext();
    return S_FALSE;
  }

  VyrMetaClass* lateType = VyrMetaClass::LateType(GetLateType().ConvertToChar());
  // The late type sets both options: "VyrQelStSplitInvalidRule" gives smoothing 0 and invalidQuads
  // 1, the plain rule smoothing 1 and invalidQuads 0. An unresolved late type counts as the plain
  // rule.
  const bool invalidOnly = lateType && lateType->IsAKindOf(kInvalidVariant);
  const int smoothing = invalidOnly ? 0 : 1;
  const unsigned char invalidQuads = invalidOnly ? 1 : 0;

  studio->UnOptimized();
  // Nodes moved by hand are frozen for the duration of the split, which may smooth, and thawed
  // afterwards.
  FreezeMovedNodes(studio, true);
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
  int attempted = 0;
  int executed = 0;
  const HRESULT result = VyrQelStSplit::SplitQuads(studio, attempted, executed, &filter, smoothing, invalidQuads);
  // Optimized and the thaw come before the result is tested, so a failed split also leaves the
  // studio optimized again and its moved nodes unfrozen.
  studio->Optimized();
  FreezeMovedNodes(studio, false);
  if (FAILED(result))
  {
    ResetContext();
    return result;
  }
  VyrQelTraceServices::_Print->TraPrint("Bad Quads Final Final Split   Attempted: %8d  Executed: %8d \n", attempted,
                                        executed);
  ResetContext();
  // Works after the reset because debug is a local value and no longer needs the studio.
  TraceEnd(debug.trace, kSplitRuleLines, result, start);
  return result;
}

VyrEQelStSplitSurfaceLayersRule::VyrEQelStSplitSurfaceLayersRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStSplitSurfaceLayersRule");
  // The count comes first, since the next line fills slot 0.
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), kLayersName, VyrQelRuleParameterType::Integer, false, false, 0, nullptr);
}

VyrEQelStSplitSurfaceLayersRule::~VyrEQelStSplitSurfaceLayersRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStSplitSurfaceLayersRule");
}

HRESULT VyrEQelStSplitSurfaceLayersRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  if (!rules)
    return E_INVALIDARG;
  error = nullptr;
  double layers = 0.0;
  // The interval is 2 to 4. A bad value may be reported through error while the HRESULT is a
  // success, so both are tested before S_OK is returned.
  const HRESULT checked = CheckIntervalParameter(kLayersName, layers, error, kMinLayers, kMaxLayers);
  if (FAILED(checked) || error)
    return checked;
  return S_OK;
}

// Same frame as the quadrangle split: bind, look for a debug stop, split between UnOptimized and
// Optimized, reset. The number of layers comes from the rule's parameter.
HRESULT VyrEQelStSplitSurfaceLayersRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  const double start = VyrQelStRuleDebug::Start();
  if (const HRESULT started = StartAfterMeshUpdate(context, phase); started != S_OK)
    return started;
  VyrIQelStudio* studio = GetStudio();
  const VyrQelStRuleDebug::Request debug = VyrQelStRuleDebug::Read(studio);
  if (debug.stop)
  {
    ResetContext();
    return S_FALSE;
  }

  int layers = kDefaultLayers;
  int count = 0;
  // With no value stored the default of 2 stays; a stored 3 replaces it and is passed on as the
  // layer count.
  if (SUCCEEDED(GetNumberOfValues(kLayersName, count)) && count != 0)
    GetParameter(kLayersName, 1, &layers);

  studio->UnOptimized();
  int created = 0;
  int identified = 0;
  int tested = 0;
  int executed = 0;
  const HRESULT result =
      VyrQelStSplitFaces::SplitSurfaceLayers(studio, created, identified, tested, executed, true, false, layers);
  // Called before the failure test so that UnOptimized is balanced on both paths.
  studio->Optimized();
  if (FAILED(result))
  {
    ResetContext();
    return result;
  }
  // "Attempted" prints the tested count, not the identified or created one.
  VyrQelTraceServices::_Print->TraPrint("Split Surface Layers Rule   Attempted: %8d  Executed: %8d \n", tested,
                                        executed);
  ResetContext();
  TraceEnd(debug.trace, kLayersRuleLines, result, start);
  return result;
}
