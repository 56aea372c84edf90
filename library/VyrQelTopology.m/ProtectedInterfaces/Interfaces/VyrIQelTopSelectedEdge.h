// The interface by which the host holds a selected topological edge.
//
// The topology's edge class answers it through a tie adapter bound to the object itself, so that
// GetSelectedObject gives back the object behind the selection; it never fails.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelTopEdge;

extern const IID IID_VyrIQelTopSelectedEdge;

class VyrIQelTopSelectedEdge : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopSelectedEdge)

public:
  virtual VyrQelTopEdge* GetSelectedObject() = 0;
};

using VyrIQelTopSelectedEdge_var = VyrHandle<VyrIQelTopSelectedEdge>;

// The tie adapter of every class that implements the selection: it answers the object it is bound to.
template <class Class>
class VyrTieForward<VyrIQelTopSelectedEdge, Class> : public VyrTieBase<VyrIQelTopSelectedEdge, Class>
{
public:
  VyrQelTopEdge* GetSelectedObject() override { return this->Target(); }
};
