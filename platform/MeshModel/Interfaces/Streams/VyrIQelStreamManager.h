// What a mesh part offers to manage the stored stream of one of its components.
#pragma once

#include "VyrBaseUnknown.h"

extern const IID IID_VyrIQelStreamManager;

class VyrIQelStreamManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamManager)

public:
  // Drops the stored stream: the next read finds nothing. S_FALSE when nothing was stored.
  virtual HRESULT DropStream() = 0;
  virtual bool HasStream() const = 0;
};
