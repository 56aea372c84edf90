// Finds, for an object of a mesh request (a topology, a mesher, a local specification, a mesh part),
// the representation manager of its mesh part and asks it for an interface.
//
// A mesh part carries its representation manager as its component "RepManager" (`RepManagerComponent`),
// set by the host that shows the part; without one, nothing is found.
#pragma once

#include "VyrBaseUnknown.h"

extern const IID IID_VyrIQelRepManagerServices;

class VyrIQelRepManagerServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelRepManagerServices)

public:
  static constexpr const char* RepManagerComponent = "RepManager";

  // The interface `iid` of the representation manager of the object's mesh part (of the mesh manager
  // itself for a mesh manager), with a reference for the caller; null when there is none.
  virtual VyrBaseUnknown* GetRepManager(VyrBaseUnknown* object, const IID& iid) = 0;
  // The host mesh behind the object, or null when it is no mesh; no reference is added.
  virtual void* GetMeshData(VyrBaseUnknown* object) = 0;
  virtual HRESULT Refresh() = 0;
  virtual bool IsActive() = 0;
};
