/*
 * Creates an object by name and interface, giving null when creation fails.
 */
#include "VyrQelInstantiate.h"

#include "VyrBaseUnknown.h"
#include "VyrInstantiate.h"

VyrBaseUnknown* VyrQelInstantiate::Instantiate(const char* name, const IID& iid)
{
  void* found = nullptr;
  if (FAILED(VyrInstantiate(name, iid, &found)))
    return nullptr;
  return static_cast<VyrBaseUnknown*>(found);
}
