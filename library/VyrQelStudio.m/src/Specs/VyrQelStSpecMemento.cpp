// The undo record of a registration or an unregistration of a specification.
#include "VyrQelStSpecMemento.h"

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelTraceServices.h"

VyrQelStSpecMemento::VyrQelStSpecMemento(int mode, VyrIQelStSpec* spec, VyrBaseUnknown* owner)
    : VyrQelMemento(owner), _Mode(mode), _Spec(spec)
{
  if (_Spec)
  {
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
