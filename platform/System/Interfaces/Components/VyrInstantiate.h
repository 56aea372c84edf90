// Instantiation by name.
#pragma once

#include "VyrIID.h"
#include "VyrResult.h"

// Makes a component by name and asks it for the interface `iid`, into `out` with one reference.
// `name` is either a component class with a default constructor (its meta-object's factory), or
// else a host late type, of which a host object (VyrObject) is made. E_INVALIDARG for a null name
// or output, E_NOINTERFACE when the object does not answer the interface (it is then released).
HRESULT VyrInstantiate(const char* name, const IID& iid, void** out);

// The same with the interface type: `Interface* p = nullptr; VyrInstantiate("Name", p);`
template <class Interface>
HRESULT VyrInstantiate(const char* name, Interface*& out)
{
  void* found = nullptr;
  const HRESULT hr = VyrInstantiate(name, Interface::ClassId(), &found);
  out = static_cast<Interface*>(found);
  return hr;
}
