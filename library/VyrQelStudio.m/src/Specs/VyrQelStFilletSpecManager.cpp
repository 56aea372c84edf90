// The fillet rules of a rule set each make specs on the fillet faces they find. Registered one rule
// at a time, the specs of the first rule would take faces that a later rule meshes better, so they
// are held here until the last fillet rule has run, then registered together: mapped specs first,
// the faces of a chain of fillets in chain order, the other specs after them.
#include "VyrQelStFilletSpecManager.h"

#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kFilletRuleTypes[] = {"VyrQelStFilletRule", "VyrQelStFilletRibRule",
                                            "VyrQelStFilletRule_Default"};
constexpr const char* kCorners = "Corners";
constexpr int kCornersOfAFace = 4;

template <class T>
bool Holds(const VyrQelList<T>& list, const T* item)
{
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Mapped-free specs are named apart from mapped ones, so both names are looked for, in the late
// type the spec was made for (its class serves other late types too).
bool IsMapped(VyrIQelStSpec* spec)
{
  const char* type = VyrQelStSpecTools::LateType(spec);
  return type && (std::strstr(type, "VyrQelStudioMappedSpec") || std::strstr(type, "VyrQelStudioMappedFreeSpec"));
}

void ReleaseAll(VyrQelList<VyrIQelStSpec>& specs)
{
  for (VyrIQelStSpec* spec : specs)
    if (spec)
      spec->Release();
  specs.RemoveAll();
}

// The partition that the specification meshes alone, or null. A partition whose condition cannot be
// computed (-1) is not one the specification is known to mesh alone.
VyrIQelStPartition* ExclusivePartition(VyrIQelStSpec* spec)
{
  VyrQelStListOfPartitions partitions;
  if (FAILED(spec->GetPartitions(partitions)))
    return nullptr;
  for (VyrIQelStPartition* partition : partitions)
    if (partition && spec->IsExclusivePartition(partition) == 1)
      return partition;
  return nullptr;
}
}  // namespace

VyrQelStFilletSpecManager::VyrQelStFilletSpecManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStFilletSpecManager");
}

VyrQelStFilletSpecManager::~VyrQelStFilletSpecManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStFilletSpecManager");
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  Reset();
}

HRESULT VyrQelStFilletSpecManager::Initialize(VyrIQelStudio* studio)
{
  if (_Studio)
    return VYR_FAIL("the manager already has a studio");
  _Studio = studio;
  if (!_Studio)
    return VYR_FAIL("no studio is given");
  _Studio->AddRef();
  return S_OK;
}

HRESULT VyrQelStFilletSpecManager::AddRule(VyrIQelRule* rule, VyrQelRulesSet* rules)
{
  if (!rule || !rules)
    return E_INVALIDARG;
  if (_FilletRules.Size() == 0)
  {
    VyrQelRuleFilter filter;
    filter.Initialize();
    // Only switched-on rules are executed: waiting for another would hold the specs forever.
    filter.Active = 1;
    for (const char* type : kFilletRuleTypes)
    {
      filter.Type = type;
      rules->GetRules(_FilletRules, filter);
    }
    for (VyrIQelRule* fillet : _FilletRules)
      _RulesToRun.AddUnique(fillet);
  }
  _RulesToRun.Remove(rule);
  return S_OK;
}

HRESULT VyrQelStFilletSpecManager::AddSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (spec->GetStudio() != _Studio)
    return VYR_FAIL("the spec belongs to another studio");
  if (Holds(_Specs, spec))
    return S_FALSE;
  spec->AddRef();
  _Specs.Append(spec);
  return S_OK;
}

HRESULT VyrQelStFilletSpecManager::RegisterSpecs()
{
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_FAIL;
  if (_RulesToRun.Size() > 0)
    return S_FALSE;

  SortSpecs();
  HRESULT pending = S_OK;
  for (VyrIQelStSpec* spec : _Specs)
  {
    VyrIQelStPartition* partition = spec ? ExclusivePartition(spec) : nullptr;
    if (!partition || partition->GetActiveSpec())
      continue;
    // In a work studio the main studio's partition may carry a spec of its own.
    VyrIQelStPartition* support = _Studio->GetSupport(partition);
    if (!support || support->GetActiveSpec())
      continue;
    int conflicts = 0;
    const HRESULT compatibility = manager->ComputeCompatibility(spec, conflicts);
    if (FAILED(compatibility))
    {
      pending = compatibility;
      continue;
    }
    if (conflicts != 0)
      continue;
    const HRESULT added = manager->AddSpec(spec);
    if (FAILED(added))
      pending = added;
  }
  ReleaseAll(_Specs);
  _FilletRules.RemoveAll();
  return pending;
}

void VyrQelStFilletSpecManager::Reset()
{
  ReleaseAll(_Specs);
  _FilletRules.RemoveAll();
  _RulesToRun.RemoveAll();
}

HRESULT VyrQelStFilletSpecManager::SortSpecs()
{
  if (_Specs.Size() == 0)
    return S_FALSE;
  VyrQelList<VyrIQelStSpec> mapped;
  VyrQelList<VyrIQelStSpec> others;
  for (VyrIQelStSpec* spec : _Specs)
    if (spec)
      (IsMapped(spec) ? mapped : others).AddUnique(spec);
  // A failed face sort leaves the mapped specs in their order.
  SortSpecs(mapped);
  _Specs.RemoveAll();
  for (VyrIQelStSpec* spec : mapped)
    _Specs.AddUnique(spec);
  for (VyrIQelStSpec* spec : others)
    _Specs.AddUnique(spec);
  return S_OK;
}

HRESULT VyrQelStFilletSpecManager::SortSpecs(VyrQelList<VyrIQelStSpec>& specs)
{
  if (specs.Size() == 0)
    return S_FALSE;
  VyrQelStListOfPartitions faces;
  VyrQelStListOfPartitions corners;
  VyrRawCollint cornerStart{0};
  VyrQelMapPtrToPtr specOfFace(32, 100);
  for (VyrIQelStSpec* spec : specs)
  {
    VyrQelStListOfPartitions partitions;
    VyrQelStListOfPartitions faceCorners;
    if (FAILED(spec->GetPartitions(partitions)) || partitions.GetNumberOf() != 1 ||
        FAILED(spec->GetLocalSpecification(kCorners, faceCorners)) ||
        faceCorners.GetNumberOf() != kCornersOfAFace)
      continue;
    faces.Add(partitions[0]);
    corners.Add(faceCorners);
    cornerStart.Append(cornerStart[cornerStart.Size()] + kCornersOfAFace);
    specOfFace.Add(partitions[0], spec);
  }
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VYR_TRY(VyrQelExtIStPartition2D::SortPartitions(faces, cornerStart, corners, nullptr));
  // The sorted specs go after those that could not be sorted, in the order of their faces.
  VyrQelList<VyrIQelStSpec> sorted;
  for (VyrIQelStPartition* face : faces)
  {
    void* spec = nullptr;
    if (specOfFace.Lookup(face, spec) >= 0)
      sorted.AddUnique(static_cast<VyrIQelStSpec*>(spec));
  }
  for (VyrIQelStSpec* spec : sorted)
    specs.Remove(spec);
  for (VyrIQelStSpec* spec : sorted)
    specs.Append(spec);
  return S_OK;
}
