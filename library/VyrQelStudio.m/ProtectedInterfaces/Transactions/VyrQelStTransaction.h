// The record of one undo step of a studio: a chain of per-partition records, made by each
// partition on its first change while the transaction is open. `Close` compacts the records,
// `Undo` and `Redo` replay them in reverse and in order, and deleting the transaction destroys the
// objects that its final state no longer holds.
//
// `SetStudio` answers S_FALSE when a studio is already set and E_FAIL for a null one.
#pragma once

#include "VyrQelMemento.h"

class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelStPartitionTransaction;

class VyrQelStTransaction : public VyrQelMemento
{
public:
  explicit VyrQelStTransaction(VyrBaseUnknown* base);
  ~VyrQelStTransaction() override;

  HRESULT Undo() override;
  HRESULT Redo() override;
  virtual HRESULT Close();
  HRESULT Compact() override { return Close(); }

  HRESULT SetStudio(VyrIQelStudio* studio);
  VyrIQelStudio* GetStudio() const { return _Studio; }
  HRESULT Open();
  int IsOpen() const { return _Open; }
  int IsAborted() const { return _Aborted; }
  void Add(VyrQelStPartitionTransaction* record);
  void Remove(VyrQelStPartitionTransaction* record);
  int GetNumberOfRecords() const { return _NbRecords; }
  VyrQelStPartitionTransaction* GetFirstRecord() const { return _First; }
  void Dump() const;
  HRESULT RegisterSpec(VyrIQelStSpec* spec);
  HRESULT UnRegisterSpec(VyrIQelStSpec* spec);

private:
  VyrIQelStudio* _Studio = nullptr;  // referenced
  VyrQelStPartitionTransaction* _First = nullptr;
  VyrQelStPartitionTransaction* _Last = nullptr;
  int _NbRecords = 0;
  short _Open = 0;
  short _Aborted = 0;
};
