// The undo record of a registration or an unregistration of a specification.
#include "VyrQelStSpecMemento.h"

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>

// Puts a specification back into its studio or takes it out again, according to the mode recorded
// at construction. Redo repeats the recorded action and Refuse reverses it: Place serves a redone
// registration and a refused unregistration, TakeOut the two other cases. Both helpers do nothing
// without a spec and a studio.
VyrQelStSpecMemento::VyrQelStSpecMemento(int mode, VyrIQelStSpec* spec, VyrBaseUnknown* owner)
    : VyrQelMemento(owner), _Mode(mode), _Spec(spec)
{
  if (_Spec)
  {
    // The reference keeps the spec alive after the manager has let go of it, so that it can be
    // placed again. The studio is held without an AddRef here.
    _Spec->AddRef();
    _Studio = _Spec->GetStudio();
  }
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStSpecMemento");
}

VyrQelStSpecMemento::~VyrQelStSpecMemento()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStSpecMemento");
  if (_Spec)
    _Spec->Release();
  _Spec = nullptr;
  _Studio = nullptr;
}

namespace
{
bool IsLocalSpecification(VyrIQelStSpec* spec)
{
  return VyrQelStSpecsManager::IsLocalSpecification(spec);
}
}  // namespace

HRESULT VyrQelStSpecMemento::Redo()
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelStSpecMemento %x Redo: %d %x\n",
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)), _Mode,
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(_Spec)));
  if (_Mode == Registration)
  {
    Place();
    // Runs after Place, which has given the spec its studio back.
    if (_Studio && _Spec)
      _Spec->PostRedo(_Studio);
  }
  else if (_Mode == Unregistration)
    TakeOut();
  return 0;
}

HRESULT VyrQelStSpecMemento::Refuse()
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelStSpecMemento %x Refuse: %d %x\n",
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)), _Mode,
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(_Spec)));
  if (_Mode == Registration)
  {
    TakeOut();
    if (_Spec)
      _Spec->UpdateTopoVisualization();
  }
  else if (_Mode == Unregistration)
    Place();
  return 0;
}

// The specification goes back to its partitions, or to standby when it now conflicts.
HRESULT VyrQelStSpecMemento::Place()
{
  if (!_Spec || !_Studio)
    return S_OK;
  _Spec->SetStudio(_Studio);
  // A local specification must load before it can be placed. If it does not, it goes neither to
  // the manager's table nor to standby, and the result is still S_OK.
  if (IsLocalSpecification(_Spec) && FAILED(_Spec->Load()))
    return S_OK;
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!manager)
    return S_OK;
  int conflicts = 0;
  // A compatibility check that fails is treated like a conflict.
  if (FAILED(manager->ComputeCompatibility(_Spec, conflicts)) || conflicts)
    manager->AddStandbySpec(_Spec);
  else
    manager->AddSpec(_Spec);
  return S_OK;
}

HRESULT VyrQelStSpecMemento::TakeOut()
{
  if (!_Spec || !_Studio)
    return S_OK;
  if (VyrQelStSpecsManager* manager = _Studio->GetSpecManager())
    manager->RemoveSpec(_Spec, 0);
  // The manager lets go of the spec first; then a local specification is itself removed.
  if (IsLocalSpecification(_Spec))
    _Spec->Remove();
  return S_OK;
}
