// The studio transaction: the chain of per-partition records of one undo step.
#include "VyrQelStTransaction.h"

#include "VyrIQelStudio.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelTraceServices.h"

VyrQelStTransaction::VyrQelStTransaction(VyrBaseUnknown* base) : VyrQelMemento(base)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStTransaction");
}

HRESULT VyrQelStTransaction::SetStudio(VyrIQelStudio* studio)
{
  if (_Studio)
    return S_FALSE;
  if (!studio)
    return E_FAIL;
  _Studio = studio;
  _Studio->AddRef();
  return Open();
}

void VyrQelStTransaction::Add(VyrQelStPartitionTransaction* record)
{
  if (!record)
    return;
  record->SetPrevious(_Last);
  record->SetNext(nullptr);
  if (_Last)
    _Last->SetNext(record);
  else
    _First = record;
  _Last = record;
  ++_NbRecords;
}

void VyrQelStTransaction::Remove(VyrQelStPartitionTransaction* record)
{
  if (!record)
    return;
  VyrQelStPartitionTransaction* previous = record->GetPrevious();
  VyrQelStPartitionTransaction* next = record->GetNext();
  if (previous)
    previous->SetNext(next);
  else if (_First == record)
    _First = next;
  if (next)
    next->SetPrevious(previous);
  else if (_Last == record)
    _Last = previous;
  record->SetNext(nullptr);
  record->SetPrevious(nullptr);
  --_NbRecords;
}
