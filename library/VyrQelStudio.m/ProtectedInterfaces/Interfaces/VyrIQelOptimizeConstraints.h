// The topology's work after a mesh: the post-mesh optimisation of its constraints, the removal of
// guides, and the update that solves intersections and interferences after a failed mesh.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelOptimizeConstraints;

class VyrIQelOptimizeConstraints : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelOptimizeConstraints)

public:
  virtual HRESULT OptimizeConstraints() = 0;
  virtual HRESULT RemoveGuides() = 0;
  virtual HRESULT UpdateTopology() = 0;
};

using VyrIQelOptimizeConstraints_var = VyrHandle<VyrIQelOptimizeConstraints>;
