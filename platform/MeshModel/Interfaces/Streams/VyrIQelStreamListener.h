// What a component that keeps streams in a mesh part is told when the part is saved: it writes them.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

extern const IID IID_VyrIQelStreamListener;

class VyrIQelStreamListener : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamListener)

public:
  virtual HRESULT OnSave() = 0;
};

using VyrIQelStreamListener_var = VyrHandle<VyrIQelStreamListener>;

// The tie adapter forwards to the class's operation of the same name.
template <class Class>
class VyrTieForward<VyrIQelStreamListener, Class> : public VyrTieBase<VyrIQelStreamListener, Class>
{
public:
  HRESULT OnSave() override { return this->Target()->OnSave(); }
};
