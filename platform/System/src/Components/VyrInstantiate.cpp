/*
 * Creates an object by class name, through the factory of its meta-object or else as a VyrObject
 * of that late type, and hands out the requested interface.
 */
#include "VyrInstantiate.h"

#include "VyrBaseUnknown.h"
#include "VyrMetaClass.h"
#include "VyrModule.h"
#include "VyrObject.h"

HRESULT VyrInstantiate(const char* name, const IID& iid, void** out)
{
  if (!out)
    return E_INVALIDARG;
  *out = nullptr;
  if (!name || !*name)
    return E_INVALIDARG;
  VyrModule::Load();

  VyrBaseUnknown* object = nullptr;
  const VyrMetaClass* meta = VyrMetaClass::Find(name);
  // An unknown name is no error: the VyrObject made for it registers the name as a late type.
  if (meta && meta->GetKind() != VyrMetaKind::LateType && meta->GetFactory())
    object = meta->GetFactory()();
  else
    object = new VyrObject(name);

  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();  // the creation reference; the interface holds its own
  return SUCCEEDED(hr) ? S_OK : E_NOINTERFACE;
}
