// Making components by name for the meshing code (VyrInstantiate of the object model).
#pragma once

#include "VyrIID.h"

class VyrBaseUnknown;

class VyrQelInstantiate
{
public:
  // The component of that class or late type, answering the interface, with one reference for the
  // caller; null when the name is unknown or the interface is not answered.
  static VyrBaseUnknown* Instantiate(const char* name, const IID& iid);
};
