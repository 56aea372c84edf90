// What a mesh part offers to manage the stored stream of one of its components.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrTie.h"

extern const IID IID_VyrIQelStreamManager;

class VyrIQelStreamManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamManager)

public:
  // Drops the stored stream: the next read finds nothing. S_FALSE when nothing was stored.
  virtual HRESULT DropStream() = 0;
  virtual bool HasStream() const = 0;
};

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelStreamManager, Class> : public VyrTieBase<VyrIQelStreamManager, Class>
{
public:
  HRESULT DropStream() override { return this->Target()->DropStream(); }
  bool HasStream() const override { return this->Target()->HasStream(); }
};
