// The objects of a studio: their counts, registration and lookup, their host entities, and the
// calls that only a studio of a host mesh answers.
#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMementoServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStudioBase";

// Reports a broken precondition and does not come back. Because it is [[noreturn]], functions with
// a return type, such as Export(int), may consist of this call alone.
[[noreturn]] void Fatal(const char* text) { VyrFatalErrorSimple(text, kSource, 0); }
}  // namespace

// Objects ---------------------------------------------------------------------------------------

unsigned int VyrQelStudioBase::GetNumberOf(int type)
{
  // The range test guards the direct index into _NbObjects. A type below 0 or from
  // kVyrQelStNumberOfTypes up is answered with zero objects, not with an error.
  return type >= 0 && type < kVyrQelStNumberOfTypes ? _NbObjects[type] : 0;
}

void VyrQelStudioBase::CountObject(int type, int delta)
{
  // A negative delta works through unsigned wrap-around: with a count of 5 and a delta of -1, 5 +
  // 4294967295 wraps to 4. Nothing stops a count of 0 from wrapping upwards, so each decrement
  // must match an earlier increment. A type out of range is ignored.
  if (type >= 0 && type < kVyrQelStNumberOfTypes)
    _NbObjects[type] += static_cast<std::uint32_t>(delta);
}

int VyrQelStudioBase::IsEmpty()
{
  for (std::uint32_t count : _NbObjects)
    if (count)
      return 0;
  return 1;
}

int VyrQelStudioBase::GetIncrement(int type)
{
  return type >= 0 && type < kVyrQelStNumberOfTypes ? _Increments[type] : 0;
}

// Enters a node under its host entity, which links that entity to exactly one studio node. Objects
// of other dimensions are accepted with S_OK but not recorded, so FindStNode can only ever answer
// nodes.
HRESULT VyrQelStudioBase::Register(VyrQelStObject* object)
{
  if (!object)
    return VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
  if (!_ExpNodeTab)
  {
    // The table is made at the first registration, whatever the object's dimension. SetNodeTable
    // takes ownership when it succeeds, so the table is deleted here only when it was refused.
    auto* table = new VyrQelHashPTab(100, 80);
    const HRESULT installed = SetNodeTable(table);
    if (FAILED(installed))
      delete table;
  }
  if (object->GetDimension() != 0)
    return S_OK;
  // The node table's indices move when an entry goes, so the nodes are kept by host entity.
  const void* entity = object->GetExported();
  VyrQelStNode* known = _ExpNodes.Find(entity);
  // The same node may register again, but a second node for an entity already taken is refused
  // with E_UNEXPECTED and the first one stays in place.
  if (known && known != object)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStudioBase::Register Failed Object:%x StNodeOfMshNode %d: %x \n",
        static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object)), _ExpNodeTab->Find(entity),
        static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(known)));
    object->Dump();
    return E_UNEXPECTED;
  }
  // The entity has to be in both tables: FindStNode reads _ExpNodes, while UnRegister decides by
  // _ExpNodeTab. The Locate test keeps a repeated registration from adding the entity twice.
  if (!_ExpNodeTab->Locate(entity))
    _ExpNodeTab->FindOrAdd(entity);
  _ExpNodes.Set(entity, static_cast<VyrQelStNode*>(object));
  return S_OK;
}

HRESULT VyrQelStudioBase::UnRegister(VyrQelStObject* object)
{
  // The table exists only after a first Register or SetNodeTable, so unregistering before either
  // of them is fatal, as is a null object.
  if (!object || !_ExpNodeTab)
    Fatal("Object && _ExpNodeTab");
  if (object->GetDimension() != 0)
    return S_OK;
  const void* entity = object->GetExported();
  // An entity missing from the table is not fatal: the object is dumped and S_FALSE returned,
  // which SUCCEEDED still counts as success.
  if (!_ExpNodeTab->Locate(entity))
  {
    object->Dump();
    return S_FALSE;
  }
  // Both entries go together; one left in _ExpNodes would let FindStNode return a node that is no
  // longer registered.
  _ExpNodeTab->Remove(entity);
  _ExpNodes.Remove(entity);
  return S_OK;
}

VyrQelStNode* VyrQelStudioBase::FindStNode(void* node)
{
  if (!node || !_ExpNodeTab)
    return nullptr;
  VyrQelStNode* found = _ExpNodes.Find(node);
  // A node whose exported entity changed after Register would still be filed under its old key.
  // That mismatch is fatal here, so unregister a node before changing its entity and register it
  // again afterwards.
  if (found && found->GetExported() != node)
    Fatal("stnode && stnode -> _ExportedEntity == node");
  return found;
}

VyrQelStNode* VyrQelStudioBase::FindStNode(VyrBaseUnknown*) { return nullptr; }

VyrQelStEdge* VyrQelStudioBase::FindStEdge(VyrBaseUnknown*) { return nullptr; }

VyrQelStFace* VyrQelStudioBase::FindStFace(VyrBaseUnknown*) { return nullptr; }

VyrQelHashPTab* VyrQelStudioBase::GetNodeTable() { return _ExpNodeTab.get(); }

// On success the studio owns the table through _ExpNodeTab. On failure ownership stays with the
// caller, and a table already in place is never replaced, since its entries would be lost.
HRESULT VyrQelStudioBase::SetNodeTable(VyrQelHashPTab* table)
{
  if (_ExpNodeTab)
    return VYR_QEL_LOG_ERROR("\"Export node table already exist\"", E_FAIL);
  _ExpNodeTab.reset(table);
  return S_OK;
}

HRESULT VyrQelStudioBase::SetExternal(VyrQelStObject* object, void* external)
{
  if (!object)
    Fatal("Object");
  // The external pointer itself is not stored; only its being null or not matters. A non-null one
  // freezes the object and sets the bit, a null one clears the bit alone.
  if (!external)
    object->ClearExternalBit();
  else
  {
    object->Freeze(0);
    object->SetExternalBit();
  }
  return S_OK;
}

void VyrQelStudioBase::Updated(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  object->ResetModified();
}

VyrIQelStPartition* VyrQelStudioBase::GetSupport(VyrIQelStPartition* partition) { return partition; }

VyrIQelStPartition* VyrQelStudioBase::GetSupport(VyrQelStObject* object)
{
  return object ? object->GetPartition() : nullptr;
}

HRESULT VyrQelStudioBase::GetAllElements(VyrQelStListOfObjects& elements)
{
  // Each partition adds to the same list. The walk stops at the first one that reports 0, and the
  // elements gathered up to then stay in the caller's list.
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!partition->GetElements(elements))
      return E_FAIL;
  return S_OK;
}

int VyrQelStudioBase::ElementOrder(VyrQelStObject*) { return GetElementOrder(); }

// Export defaults of a studio that has no host mesh.
void* VyrQelStudioBase::Export(VyrQelStObject*) { Fatal("NULL"); }
// The defaults that return S_OK do nothing, so a caller sees success without any effect.
// E_NOINTERFACE and E_NOTIMPL tell it that the request was not carried out.
HRESULT VyrQelStudioBase::Export(VyrQelStListOfPartitions&, int) { return E_NOINTERFACE; }
HRESULT VyrQelStudioBase::Export(int) { Fatal("NULL"); }
HRESULT VyrQelStudioBase::UpdateAssociativity() { return S_OK; }
HRESULT VyrQelStudioBase::ExportAssociativity() { return S_OK; }
unsigned int VyrQelStudioBase::GetExternalTag(VyrQelStObject*) { return 0; }
HRESULT VyrQelStudioBase::DeleteExportedEntity(VyrQelStObject*) { return E_NOINTERFACE; }
HRESULT VyrQelStudioBase::ReplaceExternal(VyrQelStObject*, void*) { return E_NOINTERFACE; }
HRESULT VyrQelStudioBase::Import(VyrIQelStPartition*, VyrIQelStPartition*&, unsigned char, unsigned char,
                                 unsigned int*)
{
  return E_NOTIMPL;
}
HRESULT VyrQelStudioBase::BuildGeomSupport(VyrBaseUnknown*) { return E_NOTIMPL; }
HRESULT VyrQelStudioBase::OpenEdition() { return S_OK; }
HRESULT VyrQelStudioBase::FlagExternalObjects(unsigned char) { return S_OK; }
HRESULT VyrQelStudioBase::ResetExportedEntities(unsigned char) { return S_OK; }
HRESULT VyrQelStudioBase::AddQuadraticPartition(VyrIQelStPartition*) { return E_NOTIMPL; }
void VyrQelStudioBase::ClearQuadraticPartitions() {}
VyrQelHashPTab* VyrQelStudioBase::GetQuadraticPartitions() { return nullptr; }
HRESULT VyrQelStudioBase::CheckInterNode()
{
  // S_FALSE means there was no stack to reset, which is not an error.
  if (!_Stack)
    return S_FALSE;
  _Stack->Reset();
  return S_OK;
}
