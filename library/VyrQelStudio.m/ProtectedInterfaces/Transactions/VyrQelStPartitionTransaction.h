// What one open transaction changed in one partition: the objects created, the objects deleted
// (kept inactive so that undo can put them back), the old positions of the nodes moved (owned by
// the record), the partition's attribute word as it was, and whether the partition was connected
// or disconnected in the transaction.
//
// Results: 0, E_UNEXPECTED for a null object or a missing partition or transaction, E_OUTOFMEMORY
// when a list cannot grow.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelExtIStPartition;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStTransaction;

class VyrQelStPartitionTransaction
{
public:
  enum ConnectionState : int
  {
    Unchanged = 0,
    Connected = 1,
    Disconnected = 2,
  };

  struct Modification
  {
    VyrQelStNode* Node;
    VyrQelPointOnSupport* Position;  // owned by the record
  };

  VyrQelStPartitionTransaction(VyrQelStTransaction* transaction, VyrQelExtIStPartition* partition);
  virtual ~VyrQelStPartitionTransaction();

  HRESULT RegisterObjectCreation(VyrQelStObject* object);
  HRESULT RegisterObjectDeletion(VyrQelStObject* object);
  HRESULT RegisterPositionModification(VyrQelStNode* node, VyrQelPointOnSupport* oldPosition);
  HRESULT RegisterPartitionConnection();
  HRESULT RegisterPartitionDisconnection();
  int Check() const;
  HRESULT Close();
  HRESULT Reopen();
  HRESULT SwapPositions(int notify);
  HRESULT Undo(int notify);
  HRESULT Redo(int notify);
  void Dump(int details) const;

  VyrQelStTransaction* GetStTransaction() const { return _StTransaction; }
  VyrQelExtIStPartition* GetPartition() const { return _Partition; }
  VyrQelStPartitionTransaction* GetNext() const { return _Next; }
  VyrQelStPartitionTransaction* GetPrevious() const { return _Previous; }
  void SetNext(VyrQelStPartitionTransaction* next) { _Next = next; }
  void SetPrevious(VyrQelStPartitionTransaction* previous) { _Previous = previous; }
  int GetNumberOfCreated() const { return _NbCreated; }
  int GetNumberOfDeleted() const { return _NbDeleted; }
  int GetNumberOfModified() const { return _NbModified; }
  int GetConnectionState() const { return _Connection; }

  VyrQelStPartitionTransaction(const VyrQelStPartitionTransaction&) = delete;
  VyrQelStPartitionTransaction& operator=(const VyrQelStPartitionTransaction&) = delete;

private:
  void TakeOut(VyrQelStObject* object, int notify);
  void PutBack(VyrQelStObject* object, int notify);

  VyrQelStTransaction* _StTransaction;
  VyrQelExtIStPartition* _Partition;  // referenced
  VyrQelStPartitionTransaction* _Previous = nullptr;
  VyrQelStPartitionTransaction* _Next = nullptr;
  Modification* _ListModified = nullptr;
  VyrQelStObject** _Created = nullptr;
  VyrQelStObject** _Deleted = nullptr;
  int _NbCreated = 0;
  int _SiCreated = 0;
  int _NbModified = 0;
  int _SiModified = 0;
  int _NbDeleted = 0;
  int _SiDeleted = 0;
  std::uint32_t _SavedAttributes = 0;
  int _Connection = Unchanged;
};
