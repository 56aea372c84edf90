// Creation of mesh managers, and the manager that a component belongs to.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelMeshManager;

class VyrQelMeshManagerServices
{
public:
  // A new, empty mesh manager with its mesh; the caller holds the reference.
  static HRESULT CreateManager(VyrIQelMeshManager*& manager);

  // The manager of a mesh part, a mesh or a manager itself (and of an extension of one of them);
  // null for anything else. No reference is added.
  static VyrIQelMeshManager* GetManagerFrom(VyrBaseUnknown* object);
};
