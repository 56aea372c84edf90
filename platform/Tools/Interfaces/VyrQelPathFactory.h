// Building the path of a host object.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrQelPath;

class VyrQelPathFactory
{
public:
  // The path of an object: the host object it extends (when it is an extension) followed by the
  // object itself; the body when the object is one (or designates one), identity placement. The
  // caller holds one reference on the new path. E_INVALIDARG for a null object.
  static HRESULT BuildFromObject(VyrBaseUnknown* object, VyrQelPath*& path);
};
