// The map from the solids of an inflated shell back to its shell elements.
//
// The inflation mesher answers it: `BuildMapping` meshes the part as `Mesh` does, without the checks
// and the trace, and appends to `list` one element set bound to the part's path holding the pairs
// (solid element, its shell element), one pair per solid made from a shell face, in the order in which
// the solids were made. `filter` holds the positions, counted from 0 in each support part's element
// order, of the support elements that take part; null means all of them.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrIQelMeshPart;
class VyrQelHashITab;
class VyrQelListOfFEEntities;

extern const IID IID_VyrIQelInflate3DElementMap;

class VyrIQelInflate3DElementMap : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelInflate3DElementMap)

public:
  virtual HRESULT BuildMapping(VyrIQelMeshPart* part, VyrQelListOfFEEntities* list,
                               VyrQelHashITab* filter) = 0;
};

using VyrIQelInflate3DElementMap_var = VyrHandle<VyrIQelInflate3DElementMap>;

template <class Class>
class VyrTieForward<VyrIQelInflate3DElementMap, Class> : public VyrTieBase<VyrIQelInflate3DElementMap, Class>
{
public:
  HRESULT BuildMapping(VyrIQelMeshPart* part, VyrQelListOfFEEntities* list, VyrQelHashITab* filter) override
  {
    return this->Target()->BuildMapping(part, list, filter);
  }
};
