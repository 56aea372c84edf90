// The representation manager of the mesh part behind an object of a mesh request (a topology, a
// mesher, a local specification, a mesh part), asked for an interface through the representation-
// manager services that the library registers.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelRepManagerServices
{
public:
  VyrQelRepManagerServices() = delete;

  // The interface `iid` of the manager (`IID_VyrBaseUnknown` for the manager itself), with a
  // reference for the caller; null when the object is null, has no such manager or the services
  // are not registered.
  static VyrBaseUnknown* GetRepManagerFromFeature(VyrBaseUnknown* feature, const IID& iid);
};
