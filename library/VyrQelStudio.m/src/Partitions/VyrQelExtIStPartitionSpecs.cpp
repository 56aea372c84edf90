// Studio partitions: the mesh state and the specs attached, active and removed.
#include "VyrQelExtIStPartition.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Mesh state ------------------------------------------------------------------------------------

VyrQelStMeshState VyrQelExtIStPartition::GetMeshState()
{
  // The state is cached, and only VyrQelStMeshToCompute triggers a computation. ComputeMeshState
  // can itself return that value, without a studio or on inconsistent links, and the next call
  // then tries again.
  if (_MeshState == VyrQelStMeshToCompute)
    _MeshState = ComputeMeshState();
  return _MeshState;
}

// Storing VyrQelStMeshToCompute makes the next GetMeshState recompute; another value is returned
// as it stands until it is set again.
void VyrQelExtIStPartition::SetMeshState(VyrQelStMeshState state)
{
  _MeshState = state;
}

// Judges the mesh by counting how many elements of this partition lean on each object one
// dimension lower. The state starts as meshed and can only get worse, so the checks below may run
// in sequence without undoing each other.
VyrQelStMeshState VyrQelExtIStPartition::ComputeMeshState()
{
  if (!_Studio)
    return VyrQelStMeshToCompute;
  VyrQelStVisu* visu = _Studio->GetVisu();
  auto highlight = [visu](VyrQelStObject* object) {
    if (visu)
      visu->ShowObject(object, 0, -1, 0, 0);
  };
  const int dimension = GetDimension();
  // The range test has to come first, because the dimension indexes _NbObjects and _First.
  if (dimension < 0 || dimension > 3 || _NbObjects[dimension] == 0)
    return VyrQelStMeshEmpty;
  VyrQelStMeshState state = VyrQelStMeshMeshed;
  // Invalid replaces whatever is held, while incomplete replaces only meshed: invalid followed by
  // incomplete stays invalid.
  auto lower = [&state](VyrQelStMeshState other) {
    if (other == VyrQelStMeshInvalid || (other == VyrQelStMeshIncomplete && state == VyrQelStMeshMeshed))
      state = other;
  };
  for (VyrQelStObject* element = _First[dimension]; element; element = element->GetNext())
  {
    short n = 0;
    VyrQelStObject** fathers = element->GetFathers(n);
    bool inner = false;
    for (int i = 0; fathers && i < n; ++i)
    {
      VyrQelStObject* father = fathers[i];
      // Fathers owned by another partition lie on the boundary; they are counted in the loop over
      // _Fathers further down.
      if (!father || father->GetExtPartition() != this)
        continue;
      inner = true;
      short m = 0;
      VyrQelStObject** sons = father->GetSons(m);
      int count = 0;
      for (int k = 0; sons && k < m; ++k)
        count += sons[k] && sons[k]->GetExtPartition() == this ? 1 : 0;
      // The element being visited should be among its father's sons, so a count of zero means the
      // links disagree. Returning VyrQelStMeshToCompute keeps a verdict from being cached.
      if (count == 0)
      {
        VYR_QEL_LOG_ERROR("\"Invalid studio partition\"", E_FAIL);
        return VyrQelStMeshToCompute;
      }
      // An inner father should join exactly two elements. For triangles, an edge with two of them
      // is complete, with one it is an open border (incomplete), and with three the mesh is
      // invalid.
      if (count > 2)
      {
        highlight(father);
        for (int k = 0; k < m; ++k)
          highlight(sons[k]);
        lower(VyrQelStMeshInvalid);
      }
      else if (count == 1)
        lower(VyrQelStMeshIncomplete);
    }
    // An element with no father inside the partition touches no neighbour. That is accepted only
    // when it is the sole element, since its fathers may then all lie on the boundary.
    if (!inner && _NbObjects[dimension] > 1)
    {
      VyrQelTraceServices::_Print->TraPut("Element Isol\xe9 \n");
      element->Dump();
      highlight(element);
      lower(VyrQelStMeshInvalid);
    }
  }
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    if (father->GetDimension() >= dimension)
      continue;
    // A boundary object must carry as many elements of this partition as the partition uses that
    // father. With two uses, one element gives incomplete and three give invalid.
    const int uses = GetNbFatherUses(father);
    for (VyrQelStObject* object = father->GetFirst(dimension - 1); object; object = object->GetNext())
    {
      short m = 0;
      VyrQelStObject** sons = object->GetSons(m);
      int count = 0;
      for (int k = 0; sons && k < m; ++k)
        count += sons[k] && sons[k]->GetExtPartition() == this ? 1 : 0;
      if (count < uses)
        lower(VyrQelStMeshIncomplete);
      else if (count > uses)
        lower(VyrQelStMeshInvalid);
    }
  }
  // Objects of the dimensions between 1 and the partition's own must each carry at least one son
  // in this partition; one that does not is a leftover and makes the mesh invalid. Nodes are not
  // checked here.
  if (dimension >= 2)
    for (int d = dimension - 1; d >= 1; --d)
      for (VyrQelStObject* object = _First[d]; object; object = object->GetNext())
      {
        short m = 0;
        VyrQelStObject** sons = object->GetSons(m);
        bool own = false;
        for (int k = 0; sons && k < m && !own; ++k)
          own = sons[k] && sons[k]->GetExtPartition() == this;
        if (m == 0 || !own)
        {
          object->Dump();
          highlight(object);
          lower(VyrQelStMeshInvalid);
        }
      }
  return state;
}

// Specs -----------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::AddSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  // The result goes to a temporary so that, when realloc fails, _Specs still points to the old
  // block and the count still matches it.
  auto* grown = static_cast<VyrIQelStSpec**>(std::realloc(_Specs, (_NbSpecs + 1) * sizeof(VyrIQelStSpec*)));
  if (!grown)
    return E_OUTOFMEMORY;
  _Specs = grown;
  _Specs[_NbSpecs++] = spec;
  // Each slot holds one reference, given back by RemoveSpec or RemoveSpecs. Duplicates are not
  // refused: a spec added twice takes two slots and two references.
  spec->AddRef();
  return S_OK;
}

// Hands out the internal array without a copy or extra references. AddSpec can move it and
// RemoveSpec compacts or frees it, so the pointer must not be kept across those calls.
VyrIQelStSpec** VyrQelExtIStPartition::GetSpecs(unsigned int& n)
{
  n = _NbSpecs;
  return _Specs;
}

// The result is also the index of this partition's entry in the spec's compatibility table, or -1
// when the spec is null or does not list the partition.
int VyrQelExtIStPartition::FindPosition(VyrIQelStSpec* spec) const
{
  if (!spec)
    return -1;
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    // Implementations are compared as well as pointers, because one partition can be reached
    // through different interface pointers.
    if (partition == this || (partition && partition->GetImpl() == const_cast<VyrQelExtIStPartition*>(this)->GetImpl()))
      return i;
  }
  return -1;
}

namespace
{
// A null matches nothing, not even another null, so callers can pass an absent spec without
// testing it.
bool SameSpec(VyrIQelStSpec* a, VyrIQelStSpec* b)
{
  return a && b && (a == b || a->GetImpl() == b->GetImpl());
}

// Changes one entry by copying the whole table, editing the copy and setting it back. A position
// of -1 from FindPosition ends in E_FAIL.
HRESULT SetCompatibilityEntry(VyrIQelStSpec* spec, int position, VyrQelStSpecCompatibility value, bool keepDeferred)
{
  const VyrQelStSpecCompatibility* current = spec->GetCompatibility();
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  if (position < 0 || position >= partitions.GetNumberOf())
    return E_FAIL;
  std::vector<VyrQelStSpecCompatibility> values(partitions.GetNumberOf(), VyrQelStSpecNotExamined);
  if (current)
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      values[i] = current[i];
  // With keepDeferred, an entry already deferred is left as it is, so a deferred spec is not
  // turned into a merged one.
  if (!(keepDeferred && values[position] == VyrQelStSpecDeferred))
    values[position] = value;
  return spec->SetCompatibility(values.data());
}
}  // namespace

HRESULT VyrQelExtIStPartition::ActiveSpec(VyrIQelStSpec* spec)
{
  if (!_Specs || !spec)
    return S_FALSE;
  if (SameSpec(spec, GetActiveSpec()))
    return S_FALSE;
  // Slot 0 is the place of the active spec. The old occupant is marked merged before the swap, so
  // a failure there leaves the order untouched. Activating C in [A, B, C] gives [C, B, A].
  if (_NbSpecs > 1)
    for (std::uint32_t i = 1; i < _NbSpecs; ++i)
    {
      if (!SameSpec(_Specs[i], spec))
        continue;
      VyrIQelStSpec* old = _Specs[0];
      if (!old)
        return VYR_FAIL("the partition has no active spec to merge with");
      if (FAILED(SetCompatibilityEntry(old, FindPosition(old), VyrQelStSpecMerged, true)))
        return VYR_FAIL("the active spec cannot be marked merged");
      _Specs[i] = old;
      _Specs[0] = spec;
      break;
    }
  // Also reached when the spec already sits in slot 0 but is not marked alone; then only its entry
  // changes.
  return SUCCEEDED(SetCompatibilityEntry(spec, FindPosition(spec), VyrQelStSpecAlone, false)) ? S_OK : E_FAIL;
}

VyrIQelStSpec* VyrQelExtIStPartition::GetActiveSpec() const
{
  if (!_Specs || _NbSpecs == 0 || !_Specs[0])
    return nullptr;
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* modified = manager ? manager->GetModifiedSpec() : nullptr;
  // While the spec in slot 0 is being modified, the first different spec stands in for it,
  // whatever its compatibility says.
  if (modified && SameSpec(_Specs[0], modified))
  {
    for (std::uint32_t i = 1; i < _NbSpecs; ++i)
      if (!SameSpec(_Specs[i], modified))
        return _Specs[i];
    return nullptr;
  }
  const VyrQelStSpecCompatibility* compatibility = _Specs[0]->GetCompatibility();
  const int position = FindPosition(_Specs[0]);
  // Being in slot 0 is not enough: the entry for this partition must also be alone. The returned
  // pointer carries no added reference.
  return compatibility && position >= 0 && compatibility[position] == VyrQelStSpecAlone ? _Specs[0] : nullptr;
}

int VyrQelExtIStPartition::IsActiveSpec(VyrIQelStSpec* spec)
{
  if (!_Specs || !spec)
    return 0;
  return SameSpec(spec, GetActiveSpec()) ? 1 : 0;
}

// Prefers the active spec, then the first attached one that is not excluded. A null argument
// excludes nothing.
VyrIQelStSpec* VyrQelExtIStPartition::GetCurrentSpec(VyrIQelStSpec* excluded)
{
  VyrIQelStSpec* active = GetActiveSpec();
  if (active && !SameSpec(active, excluded))
    return active;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
    if (_Specs[i] && !SameSpec(_Specs[i], excluded))
      return _Specs[i];
  return nullptr;
}

HRESULT VyrQelExtIStPartition::RemoveSpec(VyrIQelStSpec* spec, int notify)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  // Read before the slots are compacted, because GetActiveSpec looks at slot 0, which may be about
  // to go.
  const bool wasActive = SameSpec(spec, GetActiveSpec());
  if (_NbSpecs == 0)
    return VYR_FAIL("the partition has no specs");
  // Compacts the array in place and keeps the order. Every slot holding the spec is released, so
  // duplicates go in one call.
  std::uint32_t kept = 0;
  bool dropped = false;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
  {
    if (SameSpec(_Specs[i], spec))
    {
      _Specs[i]->Release();
      dropped = true;
      continue;
    }
    _Specs[kept++] = _Specs[i];
  }
  _NbSpecs = kept;
  if (!dropped)
    return VYR_FAIL("the spec is not one of the partition's");
  if (_NbSpecs == 0)
  {
    std::free(_Specs);
    _Specs = nullptr;
    return S_OK;
  }
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!manager || manager->OnClose())
    return S_OK;
  VyrIQelStSpec* candidate = nullptr;
  bool exclusive = false;
  // The loop works on a copy because unregistering a spec can detach it from this partition, which
  // changes or frees _Specs.
  std::vector<VyrIQelStSpec*> remaining(_Specs, _Specs + _NbSpecs);
  for (VyrIQelStSpec* other : remaining)
  {
    VyrQelStSpecCondition condition;
    if (FAILED(other->ComputeMeshCondition(this, condition)))
      continue;
    if (condition.Kind == VyrQelStConditionStandBack)
    {
      manager->UnRegisterSpec(other, notify, 1);
      manager->AddStandbySpec(other);
    }
    else if (wasActive && !exclusive && condition.Kind == VyrQelStConditionExclusive)
    {
      candidate = other;
      exclusive = true;
    }
    else if (wasActive && !exclusive && condition.Kind == VyrQelStConditionShared)
      candidate = other;
  }
  if (notify && candidate)
    ActiveSpec(candidate);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::RemoveSpecs()
{
  if (!_Studio)
    return S_FALSE;
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  while (_NbSpecs > 0 && _Specs && _Specs[_NbSpecs - 1])
  {
    VyrIQelStSpec* spec = _Specs[_NbSpecs - 1];
    const std::uint32_t before = _NbSpecs;
    if (!manager)
      RemoveSpec(spec, 0);
    else if (spec->GetPerpetuity())
    {
      // The extra reference keeps the spec alive between unregistering, which may drop the
      // partition's own reference, and its entry in the standby list.
      spec->AddRef();
      manager->UnRegisterSpec(spec, 0, 1);
      manager->AddStandbySpec(spec);
      spec->Release();
    }
    else
      manager->DeleteSpec(spec, 0, 1);
    if (_NbSpecs == before)
      RemoveSpec(spec, 0);  // the manager did not detach it: do it here so the loop ends
  }
  // Slots remain here only if the loop stopped on a null last slot; the references of the others
  // are still to be given back.
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
    if (_Specs[i])
      _Specs[i]->Release();
  std::free(_Specs);
  _Specs = nullptr;
  _NbSpecs = 0;
  SetSmoothable(1, 0);
  SetTopoOptimizable(1, 0);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::ComputeMeshCondition(VyrQelStSpecCondition& condition)
{
  // Reports the existing mesh as an exclusive condition: the node count for dimension 0, the edge
  // count for dimension 1. For other dimensions the counts keep their initial values.
  condition.Initialize();
  condition.Kind = VyrQelStConditionExclusive;
  if (GetDimension() == 0)
    condition.VertexValue = static_cast<std::int32_t>(_NbObjects[VyrQelStTypeNode]);
  else if (GetDimension() == 1)
    condition.NbElements = static_cast<std::int32_t>(_NbObjects[VyrQelStTypeEdge]);
  return S_OK;
}
