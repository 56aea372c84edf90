// The interface of a numbered topology operator, as the replay of a topology stream sees it.
//
// Every operator class registers an implementation of this interface on its late type
// "VyrQelTopOperator%3.3d" (its number in three digits). The replay creates the component by that
// late type, asks it for this interface, then calls InitFromStream and Execute in that order; a
// negative result of either stops the replay. The operator base (VyrQelTopOperator) declares its
// further operations after these two.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelTopology;
class VyrMarshal;

extern const IID IID_VyrIQelTopOperator;

class VyrIQelTopOperator : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopOperator)

public:
  // Binds the operator to the topology and reads the rest of its record from the archive.
  virtual HRESULT InitFromStream(VyrIQelTopology* topology, VyrMarshal* archive) = 0;
  // Checks once, runs, and on success appends the operator's record to the topology's store.
  virtual HRESULT Execute() = 0;
};

using VyrIQelTopOperator_var = VyrHandle<VyrIQelTopOperator>;
