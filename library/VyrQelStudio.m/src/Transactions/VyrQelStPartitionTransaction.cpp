// What one open transaction changed in one partition, and its replay backwards and forwards.
#include "VyrQelStPartitionTransaction.h"

#include "VyrFatalError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStPartitionTransaction";

// Callers depend on this not returning: after a failed test they go straight on to use the pointer
// or index they have just tested.
[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// An address as the traces print it: its low 32 bits in hexadecimal.
unsigned int Address(const void* pointer)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Realloc moves the entries byte by byte, so T must be a plain type such as a pointer or
// Modification. It also accepts a null list, which covers the first growth. On failure the old
// list and size stay valid, and the added slots are not initialised.
template <class T>
bool GrowList(T*& list, int& size, int extra)
{
  auto* grown = static_cast<T*>(std::realloc(list, sizeof(T) * static_cast<std::size_t>(size + extra)));
  if (!grown)
    return false;
  list = grown;
  size += extra;
  return true;
}

// Drops the null entries, keeping the order.
template <class T, class IsNull>
void Compact(T*& list, int& count, int& size, IsNull isNull)
{
  // Works in place, since the write index cannot pass the read index. From a, null, b the list
  // becomes a, b with count 2, so b moves from position 2 to 1. Positions stored in the objects
  // are therefore out of date until Reopen sets them again.
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (!isNull(list[i]))
      list[kept++] = list[i];
  count = kept;
  // An emptied list is freed and its size reset to 0, which lets a later registration grow it
  // again from null.
  if (count == 0)
  {
    std::free(list);
    list = nullptr;
    size = 0;
  }
}

// Only the fathers' lists of sons change. The object keeps its own list of fathers, and that is
// what lets AttachToFathers link it again later.
void DetachFromFathers(VyrQelStObject* object)
{
  short n = 0;
  VyrQelStObject** fathers = object->GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
    if (fathers[i] && fathers[i]->IsASon(object))
      fathers[i]->RemoveSon(object);
}

void AttachToFathers(VyrQelStObject* object)
{
  short n = 0;
  VyrQelStObject** fathers = object->GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
    if (fathers[i])
      fathers[i]->AddSon(object, 2);
}
}  // namespace

VyrQelStPartitionTransaction::VyrQelStPartitionTransaction(VyrQelStTransaction* transaction,
                                                           VyrQelExtIStPartition* partition)
    : _StTransaction(transaction), _Partition(partition)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStPartitionTransaction");
  if (!_Partition || !_StTransaction)
    Fatal("_Partition && _StTransaction");
  // This reference keeps the partition alive as long as the record exists, even if it leaves the
  // studio meanwhile; the destructor gives it back.
  _Partition->AddRef();
  // The flags as they stand when the record is made, kept so that the first undo can bring them
  // back.
  _SavedAttributes = _Partition->GetAttributeWord();
  _StTransaction->Add(this);
}

VyrQelStPartitionTransaction::~VyrQelStPartitionTransaction()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStPartitionTransaction");
  if (!_Partition || !_StTransaction)
    Fatal("_Partition && _StTransaction");
  // What remains in the list is the position each node does not hold now, so the record owns it.
  // Entries cleared by a deletion hold null, which delete accepts.
  for (int i = 0; i < _NbModified; ++i)
    delete _ListModified[i].Position;
  // The side that the final state no longer holds is destroyed.
  VyrQelStObject** doomed = _StTransaction->IsAborted() ? _Created : _Deleted;
  // After a kept transaction the deleted objects are destroyed and the created ones live on in the
  // partition. After an aborted one it is the reverse: the created objects are out and the deleted
  // ones are back.
  const int count = _StTransaction->IsAborted() ? _NbCreated : _NbDeleted;
  for (int i = 0; i < count; ++i)
  {
    VyrQelStObject* object = doomed[i];
    if (!object)
      continue;
    // An active object is still in use by the partition, so destroying it would leave dangling
    // pointers there. The program stops instead.
    if (object->IsActive())
    {
      object->Dump();
      if (_StTransaction->IsAborted())
      {
        Dump(0);
        Fatal("! localcreated -> IsActive()");
      }
      Fatal("! localdeleted -> IsActive()");
    }
    // The link is cut from the other side before the object goes, but only if it still points to
    // this object, so that a link to another support is kept.
    if (VyrQelStObject* inter = object->GetInter())
      if (inter->GetInterSupport() == object)
        inter->ForgetInterSupport();
    object->ResetFromTransaction();
    delete object;
  }
  std::free(_ListModified);
  std::free(_Created);
  std::free(_Deleted);
  // The partition must have let go of this record first, which Close does through
  // ForgetTransaction; otherwise it would keep a pointer to freed memory.
  if (_Partition->GetCurrentTransactionRecord() == this)
  {
    VyrQelTraceServices::_Print->TraPrint("Destructor of a Active PartitionTransaction:%x\n", Address(this));
    _StTransaction->Dump();
    Fatal("_Partition -> _Transaction != this");
  }
  _StTransaction->Remove(this);
  // The release comes last because it may end the partition's life, and the lines above still use
  // it.
  _Partition->Release();
}

HRESULT VyrQelStPartitionTransaction::RegisterObjectCreation(VyrQelStObject* object)
{
  if (!object)
    return E_UNEXPECTED;
  // The growth follows the partition's size to keep reallocations few: with 200 objects each step
  // adds 4 + 20 = 24 slots.
  if (_NbCreated >= _SiCreated &&
      !GrowList(_Created, _SiCreated, 4 + static_cast<int>(0.1f * static_cast<float>(_Partition->GetNumberOfObjects()))))
    return E_OUTOFMEMORY;
  // The object remembers its slot, which lets RegisterObjectDeletion clear the entry without a
  // search and lets Check compare the two.
  object->CreatedInTransaction(_NbCreated);
  _Created[_NbCreated++] = object;
  return S_OK;
}

// Three cases: an object created in this transaction vanishes at once, a moved node first gets its
// starting position back, and the others go straight to the deleted list. The object is destroyed
// only in the first case, after which the caller must not use it.
HRESULT VyrQelStPartitionTransaction::RegisterObjectDeletion(VyrQelStObject* object)
{
  if (!object)
    return E_UNEXPECTED;
  if (!_StTransaction->IsOpen())
  {
    _StTransaction->Dump();
    Fatal("GetStudioTransaction() -> IsOpen()");
  }
  if (object->IsCreatedInTransaction())
  {
    const int position = object->GetPositionTransaction();
    if (position < 0)
      Fatal("Object ->_PositionTransaction >= 0");
    // The slot is emptied rather than removed, because the objects behind it have stored their own
    // index in this list. Close removes the gaps.
    _Created[position] = nullptr;
    object->ResetFromTransaction();
    delete object;
    return S_OK;
  }
  if (object->IsModifiedInTransaction())
  {
    const int position = object->GetPositionTransaction();
    if (position < 0)
      Fatal("Object ->_PositionTransaction >= 0");
    // The node goes back to where it stood when the transaction began, so that an undo puts it
    // back there; its later position dies with the deletion.
    delete static_cast<VyrQelStNode*>(object)->ExchangePosition(_ListModified[position].Position);
    // The entry no longer owns a position and must not be replayed: the deleted list alone now
    // accounts for this node.
    _ListModified[position].Node = nullptr;
    _ListModified[position].Position = nullptr;
    object->ResetFromTransaction();
  }
  if (_NbDeleted >= _SiDeleted &&
      !GrowList(_Deleted, _SiDeleted, 4 + static_cast<int>(0.1f * static_cast<float>(_Partition->GetNumberOfObjects()))))
    return E_OUTOFMEMORY;
  object->DeletedInTransaction(_NbDeleted);
  _Deleted[_NbDeleted++] = object;
  return S_OK;
}

// Takes ownership of oldPosition and keeps only the first one of the transaction. For a node moved
// from A to B to C, A is stored and B is deleted at the second call. A node created in the
// transaction needs none, since undo removes it altogether.
HRESULT VyrQelStPartitionTransaction::RegisterPositionModification(VyrQelStNode* node, VyrQelPointOnSupport* oldPosition)
{
  if (!node)
    return E_UNEXPECTED;
  if (node->IsCreatedInTransaction() || node->IsModifiedInTransaction())
  {
    delete oldPosition;
    return S_OK;
  }
  if (_NbModified >= _SiModified &&
      !GrowList(_ListModified, _SiModified,
                2 + static_cast<int>(0.2f * static_cast<float>(_Partition->GetNumberOf(VyrQelStTypeNode)))))
    return E_OUTOFMEMORY;
  node->ModifiedInTransaction(_NbModified);
  _ListModified[_NbModified++] = Modification{node, oldPosition};
  return S_OK;
}

HRESULT VyrQelStPartitionTransaction::RegisterPartitionConnection()
{
  if (!_Partition)
    return E_UNEXPECTED;
  // Opposite events cancel out: a partition that is disconnected and then connected again ends as
  // Unchanged, and neither Undo nor Redo touches its connection.
  _Connection = _Connection == Disconnected ? Unchanged : Connected;
  return S_OK;
}

HRESULT VyrQelStPartitionTransaction::RegisterPartitionDisconnection()
{
  if (!_Partition)
    return E_UNEXPECTED;
  _Connection = _Connection == Connected ? Unchanged : Disconnected;
  return S_OK;
}

// The lists are compacted before the objects are reset, because the three reset loops use their
// entries without a null test.
HRESULT VyrQelStPartitionTransaction::Close()
{
  _Partition->ForgetTransaction();
  Compact(_Created, _NbCreated, _SiCreated, [](VyrQelStObject* object) { return object == nullptr; });
  Compact(_Deleted, _NbDeleted, _SiDeleted, [](VyrQelStObject* object) { return object == nullptr; });
  Compact(_ListModified, _NbModified, _SiModified, [](const Modification& entry) { return entry.Node == nullptr; });
  for (int i = 0; i < _NbCreated; ++i)
    _Created[i]->ResetFromTransaction();
  for (int i = 0; i < _NbDeleted; ++i)
    _Deleted[i]->ResetFromTransaction();
  for (int i = 0; i < _NbModified; ++i)
    _ListModified[i].Node->ResetFromTransaction();
  return S_OK;
}

// Makes the record current again and gives each object its index in the compacted list.
// SwapPositions stops the program when a node's stored index differs from its place, so a closed
// record has to be reopened before Undo or Redo replays moved nodes.
HRESULT VyrQelStPartitionTransaction::Reopen()
{
  _Partition->SetTransactionRecord(this);
  for (int i = 0; i < _NbModified; ++i)
  {
    if (!_ListModified[i].Node)
      Fatal("_ListModified[iobj].Node");
    _ListModified[i].Node->ModifiedInTransaction(i);
  }
  for (int i = 0; i < _NbDeleted; ++i)
  {
    if (!_Deleted[i])
      Fatal("localdeleted");
    _Deleted[i]->DeletedInTransaction(i);
  }
  for (int i = 0; i < _NbCreated; ++i)
  {
    if (!_Created[i])
      Fatal("localcreated");
    _Created[i]->CreatedInTransaction(i);
  }
  return S_OK;
}

// Returns 0 when everything holds; a broken rule ends in Fatal instead of an error code. The
// partition must point to this record exactly while the transaction is open.
int VyrQelStPartitionTransaction::Check() const
{
  if (_StTransaction->IsOpen())
  {
    if (_Partition->GetCurrentTransactionRecord() != this)
    {
      VyrQelTraceServices::_Print->TraPrint("Transaction Open %x de la partition\n",
                                            Address(_Partition->GetCurrentTransactionRecord()));
      Dump(0);
      Fatal("GetPartition() -> _Transaction == this");
    }
  }
  else if (_Partition->GetCurrentTransactionRecord() == this)
  {
    VyrQelTraceServices::_Print->TraPrint("Transaction Close %x de la partition\n", Address(this));
    Dump(0);
    Fatal("GetPartition() -> _Transaction != this");
  }
  if (_SiCreated < _NbCreated)
    Fatal("_SiCreated >= _NbCreated");
  if (_SiDeleted < _NbDeleted)
    Fatal("_SiDeleted >= _NbDeleted");
  if (_SiModified < _NbModified)
    Fatal("_SiModified >= _NbModified");
  // The marks and indices in the objects are meaningful only while the transaction is open, since
  // Close resets them.
  if (!_StTransaction->IsOpen())
    return 0;
  for (int i = 0; i < _NbCreated; ++i)
    if (VyrQelStObject* object = _Created[i])
    {
      if (!object->IsCreatedInTransaction())
      {
        Dump(1);
        object->Dump();
        Fatal("localcreated -> IsCreatedInTransaction()");
      }
      if (object->GetPositionTransaction() != i)
        Fatal("localcreated -> _PositionTransaction == iobj");
    }
  for (int i = 0; i < _NbDeleted; ++i)
    if (VyrQelStObject* object = _Deleted[i])
    {
      if (!object->IsDeletedInTransaction())
      {
        Dump(1);
        object->Dump();
        Fatal("localcreated && localcreated -> IsDeletedInTransaction()");
      }
      if (object->GetPositionTransaction() != i)
        Fatal("localdeleted -> _PositionTransaction == iobj");
    }
  for (int i = 0; i < _NbModified; ++i)
    if (VyrQelStNode* node = _ListModified[i].Node)
    {
      if (!node->IsModifiedInTransaction())
        Fatal("_ListModified[iobj].Node->IsModifiedInTransaction()");
      if (node->GetPositionTransaction() != i)
        Fatal("_ListModified[iobj].Node->_PositionTransaction == iobj");
    }
  return 0;
}

HRESULT VyrQelStPartitionTransaction::SwapPositions(int notify)
{
  if (!_Partition)
    return E_UNEXPECTED;
  // The flags go back and forth with the step; the connected mark stays the live one, which the
  // replay itself sets when it connects or disconnects the partition. A partition made and removed
  // in one step would otherwise come back out of the studio yet marked as connected, and refuse
  // any later connection.
  const std::uint32_t current = _Partition->GetAttributeWord();
  // Low half from the saved word, high half from the live one. With 0x00010005 saved and
  // 0x00020003 current, the partition gets 0x00020005 and 0x00020003 is saved, so the next call
  // brings 0x0003 back into the low half.
  _Partition->SetAttributeWord((_SavedAttributes & 0xFFFFu) | (current & 0xFFFF0000u));
  _SavedAttributes = current;
  for (int i = 0; i < _NbModified; ++i)
  {
    VyrQelStNode* node = _ListModified[i].Node;
    if (!node)
      continue;
    // A node in this list was neither created nor deleted in the transaction, so it has to be in
    // the partition both before and after the step.
    if (!node->IsActive() || node->GetPositionTransaction() != i)
      Fatal("_ListModified[iobj].Node->IsActive() && _ListModified[iobj].Node->_PositionTransaction==iobj");
    // The exchange is its own inverse: the entry now holds the position the node has just left, so
    // the same loop serves undo and redo.
    _ListModified[i].Position = node->ExchangePosition(_ListModified[i].Position);
    if (notify)
      node->Modified();
  }
  return S_OK;
}

// Removes the object from its support, the partition and its fathers without destroying it; the
// record keeps it so that PutBack can restore it.
void VyrQelStPartitionTransaction::TakeOut(VyrQelStObject* object, int notify)
{
  if (object->IsInter())
  {
    if (VyrQelStObject* support = object->GetInterSupport())
      support->TakeInterOut();
  }
  _Partition->SuppressFromTransaction(object);
  DetachFromFathers(object);
  if (notify)
    if (VyrQelStudioBase* studio = _Partition->GetStudioBase())
      studio->DeleteExportedEntity(object);
}

void VyrQelStPartitionTransaction::PutBack(VyrQelStObject* object, int notify)
{
  // Every node, an inner one too, is located again when the studio's support changed meanwhile.
  if (object->GetDimension() == 0)
    static_cast<VyrQelStNode*>(object)->UpdatePosition();
  if (object->IsInter())
  {
    if (VyrQelStObject* support = object->GetInterSupport())
      support->AddInter(object);
  }
  _Partition->InsertFromTransaction(object);
  AttachToFathers(object);
  if (notify)
    object->Modified();
}

HRESULT VyrQelStPartitionTransaction::Undo(int notify)
{
  if (!_Partition || !_StTransaction)
    return E_UNEXPECTED;
  // A partition that the step disconnected is connected before its content is replayed, and one
  // that the step connected is disconnected only at the very end. In both cases the content
  // changes while the partition is in the studio.
  if (_Connection == Disconnected)
    _Partition->ConnectFromTransaction(_StTransaction->GetStudio());
  SwapPositions(notify);
  // Going backwards, the object registered last leaves first, so one built on an earlier object is
  // out before that one goes.
  for (int i = _NbCreated - 1; i >= 0; --i)
  {
    if (!_Created[i])
      Fatal("cobj");
    TakeOut(_Created[i], notify);
  }
  for (int i = _NbDeleted - 1; i >= 0; --i)
  {
    if (!_Deleted[i])
      Fatal("dobj");
    PutBack(_Deleted[i], notify);
  }
  _Partition->ImpactSpecFromTransaction();
  if (_Connection == Connected)
    _Partition->DisconnectFromTransaction();
  return S_OK;
}

// The mirror of Undo: the connection tests are exchanged, deletions are replayed before creations,
// and both lists run forwards in the order in which they were registered.
HRESULT VyrQelStPartitionTransaction::Redo(int notify)
{
  if (!_Partition || !_StTransaction)
    return E_UNEXPECTED;
  if (_Connection == Connected)
    _Partition->ConnectFromTransaction(_StTransaction->GetStudio());
  SwapPositions(notify);
  for (int i = 0; i < _NbDeleted; ++i)
  {
    if (!_Deleted[i])
      Fatal("dobj");
    TakeOut(_Deleted[i], notify);
  }
  for (int i = 0; i < _NbCreated; ++i)
  {
    if (!_Created[i])
      Fatal("obj");
    PutBack(_Created[i], notify);
  }
  _Partition->ImpactSpecFromTransaction();
  if (_Connection == Disconnected)
    _Partition->DisconnectFromTransaction();
  return S_OK;
}

// With details at 0 only the counts are printed and no entry is read, so the call also works while
// the lists have empty slots. With details, a null entry in the created or deleted list stops the
// program.
void VyrQelStPartitionTransaction::Dump(int details) const
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("VyrQelStPartitionTransaction Partition:%d \n", static_cast<int>(_Partition->GetTag()));
  print->TraPrint("Created List Number:%d Size:%d\n", _NbCreated, _SiCreated);
  for (int i = 0; details && i < _NbCreated; ++i)
  {
    if (!_Created[i])
      Fatal("obj");
    print->TraPrint("%s Position:%d  Object:%x\n", _Created[i]->IsA(), i, Address(_Created[i]));
  }
  print->TraPrint("Deleted List Number:%d Size:%d\n", _NbDeleted, _SiDeleted);
  for (int i = 0; details && i < _NbDeleted; ++i)
  {
    if (!_Deleted[i])
      Fatal("obj");
    print->TraPrint("%s Position:%d  Object:%x\n", _Deleted[i]->IsA(), i, Address(_Deleted[i]));
  }
  print->TraPrint("Modified List Number:%d Size:%d\n", _NbModified, _SiModified);
}
