// The topology's work after a mesh: the post-mesh optimisation of its constraints, the removal of
// guides, and the update that solves intersections and interferences after a failed mesh.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrRawCollint.h"

class VyrQelMapPtrToPtr;

extern const IID IID_VyrIQelOptimizeConstraints;

class VyrIQelOptimizeConstraints : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelOptimizeConstraints)

public:
  // Inactivates the vertices and edges whose tags are listed (step 0 after a mesh) so that the
  // domains around them merge; `count` receives the number of entities inactivated.
  virtual HRESULT OptimizeConstraints(int step, VyrRawCollint& tags, int& count) = 0;
  virtual HRESULT RemoveGuides() = 0;
  // Lets the topology change inside boxes after a mesh: `boxes` maps each studio partition to the
  // `std::vector<VyrMathBox>` of boxes around its failures and interfering elements (empty for a
  // failed partition without position); `changes` receives the number of topology changes made.
  virtual HRESULT UpdateTopology(VyrQelMapPtrToPtr& boxes, int& changes) = 0;
};

using VyrIQelOptimizeConstraints_var = VyrHandle<VyrIQelOptimizeConstraints>;
