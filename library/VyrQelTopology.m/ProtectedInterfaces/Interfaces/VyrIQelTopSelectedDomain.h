// The interface by which the host holds a selected topological domain.
//
// The topology's domain class answers it through a tie adapter bound to the object itself, so that
// GetSelectedObject gives back the object behind the selection; it never fails.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelTopDomain;

extern const IID IID_VyrIQelTopSelectedDomain;

class VyrIQelTopSelectedDomain : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopSelectedDomain)

public:
  virtual VyrQelTopDomain* GetSelectedObject() = 0;
};

using VyrIQelTopSelectedDomain_var = VyrHandle<VyrIQelTopSelectedDomain>;

// The tie adapter of every class that implements the selection: it answers the object it is bound to.
template <class Class>
class VyrTieForward<VyrIQelTopSelectedDomain, Class> : public VyrTieBase<VyrIQelTopSelectedDomain, Class>
{
public:
  VyrQelTopDomain* GetSelectedObject() override { return this->Target(); }
};
