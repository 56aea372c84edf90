// One entry of a host's composite definition: a cell of the laminate (or a connector) bounded by CAD
// objects. An empty cell of the laminate is one that is to be treated: it must not be meshed.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListValVyrBaseUnknown_var.h"

extern const IID IID_VyrIQelCompositeEntry;

class VyrIQelCompositeEntry : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelCompositeEntry)

public:
  // Whether the entry is to be treated (an empty cell).
  virtual bool IsToTreat() = 0;
  // Appends the CAD objects of the entry; a support path can be built from each.
  virtual HRESULT GetObjects(VyrListValVyrBaseUnknown_var& objects) = 0;
};

using VyrIQelCompositeEntry_var = VyrHandle<VyrIQelCompositeEntry>;
