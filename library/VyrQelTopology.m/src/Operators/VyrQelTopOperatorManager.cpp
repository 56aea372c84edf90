#include "VyrQelTopOperatorManager.h"

#include "VyrEQelTopologyStream.h"
#include "VyrMarshal.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopologicalObject.h"

#include <vector>

VyrQelTopOperatorManager::VyrQelTopOperatorManager(VyrQelTopManager* manager)
    : _Archive(std::make_unique<VyrMarshal>(VyrMarshalMode::Write)),
      _Manager(manager)
{
  _Archive->OpenArchiving();
}

VyrQelTopOperatorManager::~VyrQelTopOperatorManager()
{
  _Archive->CloseArchiving();
  VyrQelTopOperStream::DestroyChain(_FirstRecord);
  _FirstRecord = nullptr;
  _LastRecord = nullptr;
  _ReplayTable = nullptr;
}

HRESULT VyrQelTopOperatorManager::RegisterStream(VyrMarshal* archive)
{
  if (!archive || !_Manager)
    return E_FAIL;
  const std::uint32_t length = archive->FlushDataLength();
  std::vector<unsigned char> bytes(length);
  if (length > 0 && FAILED(archive->FlushMarshalData(bytes.data(), length)))
    return E_FAIL;
  VyrQelTopOperStream* record = VyrQelTopOperStream::Create(bytes.data(), length);
  if (!record)
    return E_OUTOFMEMORY;
  // The manager hands the append to an open memento, which can cut it off again.
  _Manager->RegisterStream(_LastRecord, record, static_cast<int>(_RecordCount));
  if (_LastRecord)
    _LastRecord->SetNext(record);
  else
    _FirstRecord = record;
  _LastRecord = record;
  ++_RecordCount;
  return S_OK;
}

std::uint32_t VyrQelTopOperatorManager::CreateStreamNumber(VyrQelTopologicalObject* object)
{
  if (!object || !_Manager)
    return 0;
  _Manager->RegisterStreamNumber(_MaxStreamNumber);
  // A full table refuses the object; the number is given all the same.
  if (_ReplayTable)
    _ReplayTable->AddStreamedObject(object);
  return ++_MaxStreamNumber;
}

VyrQelTopologicalObject* VyrQelTopOperatorManager::GetObjectFromStreamNumber(std::uint32_t number) const
{
  if (!_ReplayTable || number == 0)
    return nullptr;
  return _ReplayTable->GetStreamedObject(number);
}

void VyrQelTopOperatorManager::SetObjectFromStreamNumber(std::uint32_t number,
                                                         VyrQelTopologicalObject* object)
{
  // A removed object is cleared with a null, so that later records do not resolve to it.
  if (_ReplayTable && number > 0)
    _ReplayTable->SetStreamedObject(number, object);
}

HRESULT VyrQelTopOperatorManager::CollectExternalSpecGeometries(VyrIQelMeshPart*, VyrBaseUnknown*)
{
  return VYR_NOT_YET("external geometry of replayed streams");
}

HRESULT VyrQelTopOperatorManager::SetMaxStreamNumber(std::uint32_t number)
{
  _MaxStreamNumber = number;
  if (_ReplayTable)
    _ReplayTable->SetNumberOfStreamedObjects(number);
  return S_OK;
}
