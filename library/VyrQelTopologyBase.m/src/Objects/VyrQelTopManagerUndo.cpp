// What the manager tells the undo transaction of topology edits.
#include "VyrQelTopManager.h"

#include "VyrIQelMementoFactory.h"
#include "VyrQelTopLayerServices.h"

#include <cstdint>

namespace
{
// Puts a status word in place for the time of a recording and the saved one back afterwards,
// unless Keep is called.
class StatusForRecording
{
public:
  // The old word is saved even for a negative status, which leaves the word as it is. Changes made
  // to it during the recording are therefore undone too.
  StatusForRecording(VyrQelTopologicalObject& object, int status) : _object(object), _saved(object.GetStatus())
  {
    if (status >= 0)
      _object.SetStatus(status);
  }
  ~StatusForRecording()
  {
    if (_restore)
      _object.SetStatus(_saved);
  }
  StatusForRecording(const StatusForRecording&) = delete;
  StatusForRecording& operator=(const StatusForRecording&) = delete;

  void Keep() { _restore = false; }

private:
  VyrQelTopologicalObject& _object;
  int _saved;
  bool _restore = true;
};
}  // namespace

// The new factory is referenced before the old one is released, so setting the same factory again
// cannot destroy it in between. Null detaches the current one.
HRESULT VyrQelTopManager::SetMementoFactory(VyrIQelMementoFactory* factory)
{
  if (factory)
    factory->AddRef();
  if (_MementoFactory)
    _MementoFactory->Release();
  _MementoFactory = factory;
  return S_OK;
}

// A non-null result also shows that the layer services are registered, which is why the callers
// below use them without a test of their own.
VyrQelTopologyMemento* VyrQelTopManager::GetCurrentMemento()
{
  if (!_MementoFactory)
    return nullptr;
  // The factory of a topology builds topology mementos only; anything else is not ours to fill.
  VyrQelMemento* current = _MementoFactory->GetCurrentMemento();
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  return services ? services->TopologyMementoOf(current) : nullptr;
}

unsigned char VyrQelTopManager::IsUndoActive() { return _MementoFactory || _ForcedUndoContext ? 1 : 0; }

void VyrQelTopManager::ForceUndoRedoContext() { _ForcedUndoContext = 1; }

void VyrQelTopManager::ResetUndoRedoContext() { _ForcedUndoContext = 0; }

HRESULT VyrQelTopManager::RegisterObjectCreation(VyrQelTopologicalObject* object, int status)
{
  if (!object)
    return E_FAIL;
  VyrQelTopologyMemento* memento = GetCurrentMemento();
  if (!memento)
    return S_FALSE;
  // The given status must be in place before the bits are cleared below, or it would overwrite
  // them. The service then records the adjusted word, and the destructor puts the saved one back:
  // an external edge is recorded as not external yet stays external.
  const StatusForRecording recording(*object, status);
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex:
  case VyrQelTopologicalDimension::Edge: object->SetNotFlag(VyrQelTopStatus::External); break;
  case VyrQelTopologicalDimension::Domain: object->SetNotActive(); break;
  default: break;
  }
  VyrQelTopLayerServices::Get()->RegisterObjectCreation(memento, object);
  return S_OK;
}

HRESULT VyrQelTopManager::RegisterObjectModification(VyrQelTopologicalObject* object, int status)
{
  if (!object)
    return E_FAIL;
  VyrQelTopologyMemento* memento = GetCurrentMemento();
  if (!memento)
    return S_FALSE;
  const StatusForRecording recording(*object, status);
  VyrQelTopLayerServices::Get()->RegisterObjectModification(memento, object, -1);
  return S_OK;
}

// With a memento, the service records the deletion and reports whether the object went at once.
// With undo active but no memento, the object is removed here. Without either, S_FALSE leaves it
// untouched and deleted at 0.
HRESULT VyrQelTopManager::RegisterObjectDeletion(VyrQelTopologicalObject* object, int status,
                                                 unsigned char& deleted)
{
  deleted = 0;
  if (!object)
    return E_FAIL;
  if (VyrQelTopologyMemento* memento = GetCurrentMemento())
  {
    StatusForRecording recording(*object, status);
    VyrQelTopLayerServices::Get()->RegisterObjectDeletion(memento, object, deleted);
    // An object deleted at once is gone; without a given status the word was never replaced.
    if (deleted || status < 0)
      recording.Keep();
    return S_OK;
  }
  // Reached only without a memento. The object is removed first and then unchained, and deleted is
  // set even if the unchaining fails, so the caller must not use the object after either result.
  if (_MementoFactory || _ForcedUndoContext)
  {
    object->Remove(1);
    const HRESULT unchained = UnChainObject(object, 1);
    deleted = 1;
    return FAILED(unchained) ? unchained : S_OK;
  }
  return S_FALSE;
}

HRESULT VyrQelTopManager::RegisterStream(VyrQelTopOperStream* precedingRecord, VyrQelTopOperStream* firstRecord,
                                         int recordCount)
{
  // Tested first, so a call with both records null succeeds with nothing to register, while a
  // missing first record alone is an error.
  if (!precedingRecord)
    return S_OK;
  if (!firstRecord)
    return E_FAIL;
  if (VyrQelTopologyMemento* memento = GetCurrentMemento())
    VyrQelTopLayerServices::Get()->RegisterStream(memento, precedingRecord, firstRecord,
                                                  static_cast<std::uint32_t>(recordCount));
  return S_OK;
}

HRESULT VyrQelTopManager::RegisterStreamNumber(unsigned number)
{
  // Without a memento the number is dropped and the call still succeeds, unlike the object
  // registrations, which answer S_FALSE.
  if (VyrQelTopologyMemento* memento = GetCurrentMemento())
    VyrQelTopLayerServices::Get()->RegisterStreamNumber(memento, number);
  return S_OK;
}
