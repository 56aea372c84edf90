// The rules that the mesher adds to its rule set for one meshing step: recognition of 3D holes,
// rectangles and discs on the faces concerned, and the studio rules that put specifications on what
// was recognised. Recognition is kept to those faces by masking the others with a domain flag.
#include "VyrQelPartitionHexMesherADP.h"

#include <vector>

#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrSwitch.h"

namespace
{
// A set bit hides a face from recognition and a cleared bit opens it. RecognitionMask sets it on
// the active faces, and the two SetMeshingRules methods then clear it on the faces they want
// examined.
constexpr int kRecognitionMask = 0x80;
constexpr double kUnbounded = 1e20;

// Read when the library loads: setting either afterwards changes nothing in the process.
const VyrSwitch skipRectangleMapping("VyrQelAutoMapSkipRectangle");
const VyrSwitch noDiscMeshing("VyrQelNoMeshDisc");

// The first rule of the set of that late type, whatever its activity.
VyrIQelRule* FindRule(const VyrQelRulesSet* rules, const char* lateType)
{
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Type = lateType;
  rules->GetRules(found, filter);
  // The pointer leaves without an AddRef made here, so FindOrCreate takes one before handing the
  // rule on. Callers read null as "no such rule in the set".
  return found[0];
}

// The rule of that late type in the set, or a new one recorded in `created`. Either way the caller
// gets a reference of its own. E_FAIL when nothing makes the type, E_OUTOFMEMORY when the record
// cannot grow.
HRESULT FindOrCreate(const VyrQelRulesSet* rules, const char* lateType, VyrQelArrayOfPtr& created,
                     VyrIQelRule*& rule, bool& isNew)
{
  isNew = false;
  rule = FindRule(rules, lateType);
  // A rule that was already in the set is not recorded in `created`. The removal methods walk
  // those arrays, so they take out what a step made and leave the rest of the set as it was.
  if (rule)
  {
    rule->AddRef();
    return S_OK;
  }
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule)) || !rule)
  {
    rule = nullptr;
    return VYR_FAIL("the rule of the late type could not be created");
  }
  isNew = true;
  // The record is what lets the rule be removed later, so a rule that cannot be recorded is given
  // up at once and the caller sees null.
  if (FAILED(created.Append(rule)))
  {
    rule->Release();
    rule = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// A feature selection of that shape, with parameter range 0 over [0, 1e20] when asked.
void Select(VyrIQelRule* rule, int shape, bool withRange)
{
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(shape);
  if (withRange)
  {
    const unsigned char flags[2] = {1, 1};
    const double range[2] = {0.0, kUnbounded};
    selection->SetParameterRange(0, flags, range);
  }
  rule->SetSelection(selection);
  // Drops the reference that came with `new`, once the rule has been given the selection.
  selection->Release();
}

// A studio rule of a shape with one integer parameter, switched on.
void ConfigureStudioRule(VyrIQelRule* rule, int shape, const char* parameter, int value)
{
  Select(rule, shape, true);
  rule->SetParameter(parameter, 1, &value);
  rule->SetActivity(1);
}

// The flag of every active domain before masking, and the restore afterwards.
class RecognitionMask
{
public:
  // Once this has run, each active domain carries the flag, and `_flagged` holds those that had it
  // before. With A flagged and B not, both end up flagged and only A is remembered; the destructor
  // sets A again and clears B, whatever was cleared in between.
  explicit RecognitionMask(VyrQelTopManager* manager) : _manager(manager)
  {
    for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    {
      if (!domain->IsActive())
        continue;
      if (domain->IsFlagged(kRecognitionMask) > 0)
        _flagged.push_back(domain);
      else
        domain->SetFlag(kRecognitionMask);
    }
  }
  RecognitionMask(const RecognitionMask&) = delete;
  RecognitionMask& operator=(const RecognitionMask&) = delete;
  // Runs on every way out of the scope, early returns included. It walks the manager's current
  // domains and only compares the remembered pointers by address, so a domain that vanished in the
  // meantime is never dereferenced.
  ~RecognitionMask()
  {
    for (VyrQelTopDomain* domain = _manager->GetFirstDomain(); domain; domain = domain->GetNext())
    {
      bool was = false;
      for (const VyrQelTopDomain* kept : _flagged)
        if (kept == domain)
        {
          was = true;
          break;
        }
      if (was)
        domain->SetFlag(kRecognitionMask);
      else
        domain->SetNotFlag(kRecognitionMask);
    }
  }

private:
  // Not owned: the manager has to outlive the mask, because the destructor walks its domains
  // again.
  VyrQelTopManager* _manager;
  std::vector<const VyrQelTopDomain*> _flagged;
};

// The specs are collected into a list of their own first, so removing them does not disturb the
// walk. The result is S_OK even when there was none to remove.
HRESULT RemoveSpecsOfType(VyrQelStSpecsManager* specs, const char* type)
{
  VyrQelList<VyrIQelStSpec> found;
  specs->GetSpecs(found, type);
  for (VyrIQelStSpec* spec : found)
    if (spec)
      specs->RemoveSpec(spec, 0);
  return S_OK;
}
}  // namespace

// Records new rules in `_MappedMeshingRules`, which RemoveRulesForTopoConstruction later empties.
// A rule found in the set is configured and passed to AddRule as well, whereas the recognition
// steps leave a found rule untouched.
HRESULT VyrQelPartitionHexMesherADP::AddDefaultRulesForMappedMeshing()
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return E_UNEXPECTED;
  VyrIQelRule* rule = nullptr;
  bool isNew = false;
  VYR_TRY(FindOrCreate(rules, "VyrQelStMesh3DHoleRule_Volatile", _MappedMeshingRules, rule, isNew));
  ConfigureStudioRule(rule, 7, "NbMinElements", 4);
  HRESULT added = rules->AddRule(rule);
  // Released before the result is looked at, so the reference goes on both paths.
  rule->Release();
  if (FAILED(added))
    return added;
  VYR_TRY(FindOrCreate(rules, "VyrQelStAutoMapRule", _MappedMeshingRules, rule, isNew));
  ConfigureStudioRule(rule, 4, "NbMinLayers", 1);
  added = rules->AddRule(rule);
  rule->Release();
  if (FAILED(added))
    return added;
  // Sorting comes last, when both rules are in the set.
  return SortRules();
}

// Puts four rules in place, two that recognise and two that mesh, then runs only the two that
// recognise. References to the hole and rectangle recognitions are held until they have run, so
// each failure in between has to release them. Without a rule set the answer is S_FALSE, not an
// error.
HRESULT VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForFreeTech(VyrQelArrayOfPtr& volatileRules)
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return S_FALSE;
  VyrIQelRule* holes = nullptr;
  bool isNew = false;
  VYR_TRY(FindOrCreate(rules, "VyrQelTopRuleRecognize3DHole_Volatile", volatileRules, holes, isNew));
  // Only a new rule is switched on and added; one already in the set keeps the activity it has.
  if (isNew)
  {
    holes->SetActivity(1);
    const HRESULT added = rules->AddRule(holes);
    if (FAILED(added))
    {
      holes->Release();
      return added;
    }
  }

  VyrIQelRule* holeMesh = nullptr;
  HRESULT step = FindOrCreate(rules, "VyrQelStMesh3DHoleRule_Volatile", volatileRules, holeMesh, isNew);
  if (FAILED(step))
  {
    holes->Release();
    return step;
  }
  if (isNew)
  {
    ConfigureStudioRule(holeMesh, 7, "NbMinElements", 4);
    step = rules->AddRule(holeMesh);
  }
  // This rule is not executed here, so its reference can go right after the addition.
  holeMesh->Release();
  if (FAILED(step))
  {
    holes->Release();
    return step;
  }

  // A new rectangle recognition on every call, even when the set holds one.
  VyrIQelRule* rectangles = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeRectangle", rectangles)) ||
      !rectangles)
  {
    holes->Release();
    return VYR_FAIL("the rectangle recognition rule could not be created");
  }
  // Recording it lets RemoveLocalMeshingRules take out this very rule, even beside another of the
  // same type.
  if (FAILED(volatileRules.Append(rectangles)))
  {
    rectangles->Release();
    holes->Release();
    return E_OUTOFMEMORY;
  }
  const double deviation = 0.0;
  rectangles->SetParameter("MaxDeviation", 1, &deviation);
  rectangles->SetActivity(1);
  rules->AddRule(rectangles);

  VyrIQelRule* autoMap = nullptr;
  step = FindOrCreate(rules, "VyrQelStAutoMapRule", volatileRules, autoMap, isNew);
  if (FAILED(step))
  {
    rectangles->Release();
    holes->Release();
    return step;
  }
  if (isNew)
  {
    ConfigureStudioRule(autoMap, 4, "NbMinLayers", 1);
    // With the switch on, the rule is still created and recorded but stays out of the set, while
    // the rectangles are recognised all the same.
    if (!skipRectangleMapping.IsOn())
      rules->AddRule(autoMap);
  }
  autoMap->Release();

  // Holes come first, and rectangles are tried only if that succeeded. Both references are
  // released before the combined result is tested.
  HRESULT executed = holes->Execute(_topology, VyrQelRulePhaseAfterMeshUpdate);
  if (SUCCEEDED(executed))
    executed = rectangles->Execute(_topology, VyrQelRulePhaseAfterMeshUpdate);
  holes->Release();
  rectangles->Release();
  if (FAILED(executed))
    return executed;
  return SortRules();
}

// Recognises discs, after making sure that a rule to mesh them is in the set. With disc meshing
// switched off it returns S_OK before adding anything.
HRESULT VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForSweepTech(VyrQelArrayOfPtr& volatileRules)
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return S_FALSE;
  if (noDiscMeshing.IsOn())
    return S_OK;
  VyrIQelRule* discs = nullptr;
  bool isNew = false;
  VYR_TRY(FindOrCreate(rules, "VyrQelTopRuleRecognizeDisc", volatileRules, discs, isNew));
  if (isNew)
  {
    discs->SetActivity(1);
    const HRESULT added = rules->AddRule(discs);
    if (FAILED(added))
    {
      discs->Release();
      return added;
    }
  }

  // FindRule is enough here: a rule already present needs neither a reference nor new settings.
  if (!FindRule(rules, "VyrQelStDiscRule_Volatile"))
  {
    VyrIQelRule* discMesh = nullptr;
    if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStDiscRule_Volatile", discMesh)) || !discMesh)
    {
      discs->Release();
      return VYR_FAIL("the volatile disc rule could not be created");
    }
    // Stays 0 when the set has no mesh rule or the parameter is left unwritten. A nonzero value is
    // reduced to 1 before it is passed on, so 3 gives `minimize` 1 and 0 gives 0.
    unsigned char minimumQuads = 0;
    if (VyrIQelRule* meshRule = FindRule(rules, "VyrQelPartitionHexMeshRule"))
      meshRule->GetParameter("MinimumQuads", 1, &minimumQuads);
    const unsigned char minimize = minimumQuads ? 1 : 0;
    discMesh->SetParameter("MinimizeNbElements", 1, &minimize);
    if (FAILED(volatileRules.Append(discMesh)))
    {
      discMesh->Release();
      discs->Release();
      return E_OUTOFMEMORY;
    }
    // ConfigureStudioRule does not fit: it would add the parameter range and expects an integer
    // parameter.
    Select(discMesh, 10, false);
    discMesh->SetActivity(1);
    rules->AddRule(discMesh);
    discMesh->Release();
  }

  const HRESULT executed = discs->Execute(_topology, VyrQelRulePhaseAfterMeshUpdate);
  discs->Release();
  if (FAILED(executed))
    return executed;
  return SortRules();
}

// Works in two passes: it first collects the interface faces, then masks all active faces and
// reopens those of the free regions that are not interfaces. The result of the recognition step is
// not passed on.
HRESULT VyrQelPartitionHexMesherADP::SetMeshingRulesForFreeTech(VyrQelArrayOfPtr& regions,
                                                                VyrQelArrayOfPtr& volatileRules)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  if (regions.Size() == 0)
    return S_OK;
  // The faces between a free region and a region of another technique stay masked.
  VyrQelListOfTopologicalObject interfaces;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    VyrQelTopRegion* sides[2] = {nullptr, nullptr};
    // A face without a region on both sides cannot be an interface, so a free region's outer faces
    // are opened.
    if (domain->GetRegions(sides) != 2)
      continue;
    // Locate answers with a position above 0 when the region is in the list. With R1 and R2 free,
    // the face R1/R2 gives true and true and is opened, while R1/R3 gives true and false and is
    // kept as an interface. R3/R4 gives false twice and stays masked because no free region
    // reaches it.
    const bool first = regions.Locate(sides[0]) > 0;
    const bool second = regions.Locate(sides[1]) > 0;
    if (first != second && FAILED(interfaces.Append(domain)))
      return E_OUTOFMEMORY;
  }
  {
    // The inner block ends the mask's life before the method returns, and recognition has to run
    // inside it.
    RecognitionMask mask(manager);
    // Pointer arrays are counted from 1, the domains of a region from 0.
    for (int i = 1; i <= regions.Size(); ++i)
    {
      auto* region = static_cast<VyrQelTopRegion*>(regions[i]);
      if (!region)
        continue;
      for (int d = 0; d < region->GetNumberOfDomains(); ++d)
      {
        short orientation = 0;
        VyrQelTopDomain* domain = region->GetDomain(d, orientation);
        if (domain && interfaces.Locate(domain) <= 0)
          domain->SetNotFlag(kRecognitionMask);
      }
    }
    ExecuteTopRecognitionRulesForFreeTech(volatileRules);
  }
  return S_OK;
}

// Here the caller names the faces directly, so no interface search is needed. Entries that are not
// two-dimensional, or whose tag leads to no topological object, are passed over and open nothing.
HRESULT VyrQelPartitionHexMesherADP::SetMeshingRulesForSweepTech(VyrQelStListOfPartitions& faces,
                                                                 VyrQelArrayOfPtr& volatileRules)
{
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  RecognitionMask mask(manager);
  for (VyrIQelStPartition* face : faces)
    if (face && face->GetDimension() == 2)
      if (VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(face->GetTag()))
        object->SetNotFlag(kRecognitionMask);
  ExecuteTopRecognitionRulesForSweepTech(volatileRules);
  return S_OK;
}

// Undoes a local meshing step: it resets the recognised features, takes the recorded rules out of
// the set and deletes the disc specs. The array itself is not emptied, unlike
// `_MappedMeshingRules` in the next method.
HRESULT VyrQelPartitionHexMesherADP::RemoveLocalMeshingRules(VyrQelArrayOfPtr& volatileRules)
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!_topology || !rules || !_studio)
    return S_OK;
  rules->ResetGeometricFeatures();
  for (int i = 1; i <= volatileRules.Size(); ++i)
    if (auto* rule = static_cast<VyrIQelRule*>(volatileRules[i]))
      rules->RemoveRule(rule);
  if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
    RemoveSpecsOfType(specs, "VyrQelStudioDiscSpecObj");
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::RemoveRulesForTopoConstruction()
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!_topology || !rules)
    return S_OK;
  rules->ResetGeometricFeatures();
  for (int i = 1; i <= _MappedMeshingRules.Size(); ++i)
    if (auto* rule = static_cast<VyrIQelRule*>(_MappedMeshingRules[i]))
      rules->RemoveRule(rule);
  // Emptied so that a second call removes nothing twice and the next
  // AddDefaultRulesForMappedMeshing starts a fresh record.
  _MappedMeshingRules.RemoveAll();
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::RemoveRulesAndSpecsBeforeMeshing()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  return RemoveSpecsOfType(specs, "VyrQelStudioMappedSpecObj");
}

// Runs again the active face captures that touch a face of the given regions. The cheap exits come
// first, so the face table is built only when there are captures to test against it.
HRESULT VyrQelPartitionHexMesherADP::UpdateFaceCaptureSpecs(VyrQelArrayOfPtr& regions) const
{
  VyrQelStSpecsManager* specs = _studio && _topology ? _studio->GetSpecManager() : nullptr;
  if (!specs || regions.Size() == 0)
    return S_OK;
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec");
  if (captures.Size() == 0 || !_topology->GetTopologyManager())
    return S_OK;
  VyrQelHashPTab faces(32, 8);
  // GetPartition2D is not const, hence the cast in this const method.
  const_cast<VyrQelPartitionHexMesherADP*>(this)->GetPartition2D(regions, faces);
  for (VyrIQelStSpec* capture : captures)
  {
    if (!capture || !capture->IsActive())
      continue;
    VyrQelStListOfPartitions partitions;
    capture->GetPartitions(partitions);
    for (VyrIQelStPartition* partition : partitions)
      if (partition && faces.IsIn(partition))
      {
        // One shared face is enough; leaving the loop keeps a capture on several of these faces
        // from running more than once.
        specs->ExecuteSpec(capture);
        break;
      }
  }
  return S_OK;
}
