// The studio transaction: the chain of per-partition records of one undo step.
#include "VyrQelStTransaction.h"

#include "VyrCallbackManager.h"
#include "VyrFatalError.h"
#include "VyrIQelStudio.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStSpecMemento.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrTrace.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelTraceServices.h"

#include <cstdint>

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStTransaction";

[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

VyrQelStudioBase* Implementation(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioBase*>(studio->GetImpl()) : nullptr;
}

// Tells the listeners of the studio that its mesh changed under them.
void NotifyListeners(VyrQelStudioBase* studio)
{
  auto* notification = new VyrQelStModifNotification();
  DispatchCallbacks(studio, notification);
  notification->Release();
}
}  // namespace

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
    Fatal("Transaction");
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
    Fatal("Transaction");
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

VyrQelStTransaction::~VyrQelStTransaction()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStTransaction");
  if (!_Studio)
    return;  // never attached: it recorded nothing
  if (VyrQelStudioBase* studio = Implementation(_Studio); studio && studio->GetCurrentTransactionPointer() == this)
    studio->SetCurrentTransaction(nullptr);
  while (_First)
    delete _First;  // each record leaves the chain
  _Studio->Release();
  _Studio = nullptr;
}

HRESULT VyrQelStTransaction::Open()
{
  if (_Open || !_Studio)
    Fatal("!_Open && _Studio");
  if (VyrQelStudioBase* studio = Implementation(_Studio))
    studio->SetCurrentTransaction(this);
  for (VyrQelStPartitionTransaction* record = _First; record; record = record->GetNext())
    record->Reopen();
  _Open = 1;
  return S_OK;
}

HRESULT VyrQelStTransaction::Close()
{
  if (!_Open || !_Studio)
    Fatal("_Open && _Studio");
  for (VyrQelStPartitionTransaction* record = _First; record; record = record->GetNext())
    record->Check();
  for (VyrQelStPartitionTransaction* record = _First; record; record = record->GetNext())
    record->Close();
  _Open = 0;
  if (VyrQelStudioBase* studio = Implementation(_Studio))
  {
    studio->SetCurrentTransaction(nullptr);
    studio->Check(3);
  }
  return S_OK;
}

HRESULT VyrQelStTransaction::Undo()
{
  if (!_Studio)
    Fatal("_Studio");
  VyrQelStudioBase* studio = Implementation(_Studio);
  if (!studio || !studio->IsInitialized())
    return S_OK;
  Open();
  VyrQelTraceServices::_Print->TraPut("VyrQelStTransaction Abort\n");
  for (VyrQelStPartitionTransaction* record = _Last; record; record = record->GetPrevious())
    record->Undo(studio->GetExportUndo());
  Close();
  _Aborted = 1;
  NotifyListeners(studio);
  return S_OK;
}

HRESULT VyrQelStTransaction::Redo()
{
  if (!_Studio)
    Fatal("_Studio");
  VyrQelStudioBase* studio = Implementation(_Studio);
  if (!studio || !studio->IsInitialized())
    return S_OK;
  Open();
  VyrQelTraceServices::_Print->TraPrint("VyrQelStTransaction Redo %d\n", _NbRecords);
  for (VyrQelStPartitionTransaction* record = _First; record; record = record->GetNext())
    record->Redo(studio->GetExportUndo());
  Close();
  _Aborted = 0;
  NotifyListeners(studio);
  return S_OK;
}

void VyrQelStTransaction::Dump() const
{
  int created = 0;
  int deleted = 0;
  int modified = 0;
  for (VyrQelStPartitionTransaction* record = _First; record; record = record->GetNext())
  {
    created += record->GetNumberOfCreated();
    deleted += record->GetNumberOfDeleted();
    modified += record->GetNumberOfModified();
  }
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPut("\n");
  print->TraPrint("VyrQelStTransaction Studio:%x Open:%d Impacted Partition:%d\n",
                  static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(_Studio)), _Open, _NbRecords);
  print->TraPrint("Number of Objects Created:%d  Deleted: %d  Modified:%d \n", created, deleted, modified);
}

namespace
{
HRESULT RecordSpec(VyrIQelStudio* studio, VyrIQelStSpec* spec, int mode)
{
  if (!studio || !studio->GetSpecManager())
    return E_UNEXPECTED;
  if (!studio->GetSpecManager()->WithUndo())
    return S_FALSE;
  return VyrQelMementoServices::RecordMemento(new VyrQelStSpecMemento(mode, spec, studio->GetBase()), 1);
}
}  // namespace

HRESULT VyrQelStTransaction::RegisterSpec(VyrIQelStSpec* spec)
{
  return RecordSpec(_Studio, spec, VyrQelStSpecMemento::Registration);
}

HRESULT VyrQelStTransaction::UnRegisterSpec(VyrIQelStSpec* spec)
{
  return RecordSpec(_Studio, spec, VyrQelStSpecMemento::Unregistration);
}
