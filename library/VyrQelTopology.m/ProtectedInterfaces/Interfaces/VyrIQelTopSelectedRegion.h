// The interface by which the host holds a selected topological region.
//
// The topology's region class answers it through a tie adapter bound to the object itself, so that
// GetSelectedObject gives back the object behind the selection; it never fails.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelTopRegion;

extern const IID IID_VyrIQelTopSelectedRegion;

class VyrIQelTopSelectedRegion : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopSelectedRegion)

public:
  virtual VyrQelTopRegion* GetSelectedObject() = 0;
};

using VyrIQelTopSelectedRegion_var = VyrHandle<VyrIQelTopSelectedRegion>;

// The tie adapter of every class that implements the selection: it answers the object it is bound to.
template <class Class>
class VyrTieForward<VyrIQelTopSelectedRegion, Class> : public VyrTieBase<VyrIQelTopSelectedRegion, Class>
{
public:
  VyrQelTopRegion* GetSelectedObject() override { return this->Target(); }
};
