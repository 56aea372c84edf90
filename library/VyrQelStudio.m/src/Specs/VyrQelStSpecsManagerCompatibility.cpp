// The specs manager decides whether a spec may join its partitions: each partition's condition is
// merged with those already there, and persistent specs in conflict may push out the older or the
// higher-dimensional owner.
#include "VyrQelStSpecsManager.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// The merge of two conditions on one partition: the smaller size and the larger count; an imposed
// value stands unless the other imposes a different one.
bool Merge(const VyrQelStSpecCondition& c1, const VyrQelStSpecCondition& c2, VyrQelStSpecCondition& result)
{
  result.Remove();
  if (c1.Kind == VyrQelStConditionExclusive && c2.Kind == VyrQelStConditionExclusive)
  {
    result.Kind = VyrQelStConditionExclusive;
    return false;
  }
  if (c1.NbElements == 0 && c2.NbElements == 0)
  {
    result.Size = std::min(c1.Size, c2.Size);
    result.Count = std::max(c1.Count, c2.Count);
    return true;
  }
  if (c1.NbElements != c2.NbElements && c2.NbElements != 0)
  {
    if (c1.NbElements != 0)
      return false;
    result = c2;
    return true;
  }
  result = c1;
  return true;
}

// The host object a pointer stands for: a local specification and the spec it carries are two
// extensions of one host.
VyrBaseUnknown* HostOf(VyrBaseUnknown* object)
{
  VyrBaseUnknown* implementation = object ? object->GetImpl() : nullptr;
  VyrBaseUnknown* host = implementation ? implementation->GetExtendedObject() : nullptr;
  return host ? host : implementation;
}

// The last one-based position of the component in the list, 0 when absent.
int LastPosition(const VyrListValVyrBaseUnknown_var& list, VyrBaseUnknown* component)
{
  int found = 0;
  for (int i = 1; i <= list.Size(); ++i)
    if (VyrQelStSpecsManager::SameComponent(list[i].Get(), component) ||
        (component && HostOf(list[i].Get()) == HostOf(component)))
      found = i;
  return found;
}
}  // namespace

HRESULT VyrQelStSpecsManager::MergeConditions(const VyrQelStSpecCondition& c1, const VyrQelStSpecCondition& c2,
                                              int& merged, VyrQelStSpecCondition& result)
{
  merged = Merge(c1, c2, result) ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelStSpecsManager::ComputeCompatibility(VyrIQelStSpec* spec, int& conflicts)
{
  conflicts = 0;
  if (!spec || !_Studio || !SameComponent(spec->GetStudio(), _Studio))
    return E_UNEXPECTED;
  if (spec->GetState() < VyrQelStSpecValid)
    return VYR_FAIL("the spec is not valid");

  // A support partition that is gone leaves the list shorter than the spec's codes, which then
  // could not be handed one per partition: such a spec is not valid any more.
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  const int count = partitions.GetNumberOf();
  std::vector<VyrQelStSpecCompatibility> codes;
  try
  {
    codes.assign(static_cast<std::size_t>(count), VyrQelStSpecNotExamined);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  VyrIQelStPartition* firstExclusive = nullptr;
  for (VyrIQelStPartition* partition : partitions)
    if (partition && spec->IsExclusivePartition(partition) == 1)
    {
      firstExclusive = partition;
      break;
    }
  // The owner that the spec would take an exclusive partition from, or none.
  VyrIQelStSpec* owner = nullptr;
  for (VyrIQelStPartition* partition : partitions)
  {
    VyrIQelStSpec* active = partition ? partition->GetActiveSpec() : nullptr;
    if (active && spec->IsExclusivePartition(partition) == 1 && active->IsExclusivePartition(partition) == 1)
    {
      owner = active;
      break;
    }
  }
  SetModifiedSpec(owner);

  const bool persistent = spec->GetPerpetuity() != 0;
  const auto examine = [&](VyrIQelStPartition* partition, VyrQelStSpecCompatibility& code) -> HRESULT {
    VyrQelStSpecCondition c1;
    VyrQelStSpecCondition c2;
    VyrQelStSpecCondition merged;
    VYR_TRY(spec->ComputeMeshCondition(partition, c1));
    code = VyrQelStSpecAlone;
    if (c1.Kind == VyrQelStConditionStandBack)
      return S_OK;
    if (c1.Kind == VyrQelStConditionWait)
    {
      code = VyrQelStSpecDeferred;
      return S_OK;
    }
    bool conflict = false;
    if (partition->GetMeshState() == VyrQelStMeshMeshed && partition->IsFrozen())
    {
      if (_OnStream && partition == firstExclusive)
        return S_OK;
      VYR_TRY(partition->ComputeMeshCondition(c2));
      if (Merge(c1, c2, merged))
        code = VyrQelStSpecMerged;
      else
        conflict = true;
    }
    else
    {
      unsigned int n = 0;
      VyrIQelStSpec** others = partition->GetSpecs(n);
      for (unsigned int i = 0; i < n && !conflict; ++i)
      {
        VyrIQelStSpec* other = others[i];
        if (!other || SameComponent(other, spec))
          return VYR_FAIL("a partition holds a null spec or the spec itself");
        if (other->GetPerpetuity() == 0 && persistent &&
            !(other->IsExclusivePartition(partition) == 1 && spec->IsExclusivePartition(partition) != 1))
          continue;
        if (!other->IsActive() && partition->GetMeshState() == VyrQelStMeshMeshed)
          VYR_TRY(partition->ComputeMeshCondition(c2));
        else
          VYR_TRY(other->ComputeMeshCondition(partition, c2));
        VYR_TRY(spec->ComputeMeshCondition(partition, c1));
        if (Merge(c1, c2, merged))
          code = VyrQelStSpecMerged;
        else
          conflict = true;
      }
    }
    if (conflict)
    {
      ++conflicts;
      code = VyrQelStSpecConflict;
      spec->SetState(VyrQelStSpecUndetermined);
    }
    return S_OK;
  };

  for (int i = 0; i < count; ++i)
    if (VyrIQelStPartition* partition = partitions[i])
      VYR_TRY(examine(partition, codes[static_cast<std::size_t>(i)]));

  spec->SetCompatibility(codes.data());
  SetModifiedSpec(nullptr);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::RemovingConflictsByPrecedence(VyrIQelStSpec* spec, int& conflicts)
{
  if (!spec)
    return E_INVALIDARG;
  const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
  if (spec->GetPerpetuity() == 0 || !codes)
    return S_OK;
  // The kind is the late type the spec was made for (its host's), which also names its local
  // specifications on the mesh part; the class name serves several late types.
  const char* kind = VyrQelStSpecTools::LateType(spec);
  if (!kind)
    return S_OK;
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  VyrIQelStSpec* owner = nullptr;
  for (int i = 0; i < partitions.GetNumberOf() && !owner; ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (!partition || spec->IsExclusivePartition(partition) != 1 || codes[i] != VyrQelStSpecConflict)
      continue;
    VyrIQelStSpec* current = partition->GetCurrentSpec(nullptr);
    if (current && current->GetImpl()->IsAKindOf(kind))
      owner = current;
  }
  if (!owner || !_MeshPart)
    return S_OK;
  VyrListValVyrBaseUnknown_var specs;
  ListLocalSpecifications(_MeshPart, "Mesh", kind, specs);
  const int positionOfSpec = LastPosition(specs, spec);
  const int positionOfOwner = LastPosition(specs, owner);
  if (positionOfOwner != 0 && positionOfOwner < positionOfSpec)
  {
    UnRegisterSpec(owner, 1, 1);
    ComputeCompatibility(spec, conflicts);
    if (conflicts == 0)
      RegisterSpec(spec);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::RemovingConflictsByPriority(VyrIQelStSpec* spec, int& conflicts)
{
  if (!spec)
    return E_INVALIDARG;
  const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
  if (spec->GetPerpetuity() == 0 || !codes)
    return S_OK;
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  const int dimension = spec->GetSupportDimension();
  std::vector<VyrIQelStSpec*> higher;
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (!partition || codes[i] != VyrQelStSpecConflict)
      continue;
    VyrIQelStSpec* current = partition->GetCurrentSpec(nullptr);
    if (current && current->GetSupportDimension() > dimension &&
        std::find(higher.begin(), higher.end(), current) == higher.end())
      higher.push_back(current);
  }
  if (higher.empty())
    return S_OK;
  for (VyrIQelStSpec* owner : higher)
    UnRegisterSpec(owner, 1, 1);
  ComputeCompatibility(spec, conflicts);
  if (conflicts == 0)
    RegisterSpec(spec);
  return S_OK;
}
