// The interface by which the host holds a selected topological vertex.
//
// The topology's vertex class answers it through a tie adapter bound to the object itself, so that
// GetSelectedObject gives back the object behind the selection; it never fails.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelTopVertex;

extern const IID IID_VyrIQelTopSelectedVertex;

class VyrIQelTopSelectedVertex : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopSelectedVertex)

public:
  virtual VyrQelTopVertex* GetSelectedObject() = 0;
};

using VyrIQelTopSelectedVertex_var = VyrHandle<VyrIQelTopSelectedVertex>;

// The tie adapter of every class that implements the selection: it answers the object it is bound to.
template <class Class>
class VyrTieForward<VyrIQelTopSelectedVertex, Class> : public VyrTieBase<VyrIQelTopSelectedVertex, Class>
{
public:
  VyrQelTopVertex* GetSelectedObject() override { return this->Target(); }
};
