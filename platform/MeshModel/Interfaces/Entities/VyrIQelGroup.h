// A named group of finite-element entities that the user made in the host's mesh.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelListOfFEEntities;

extern const IID IID_VyrIQelGroup;

class VyrIQelGroup : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelGroup)

public:
  // A new list holding the group's entity sets, one per kind, in the order they were added; the
  // caller deletes it. E_FAIL when the group cannot give one.
  virtual HRESULT GetFEEntities(VyrQelListOfFEEntities*& entities) = 0;
};
