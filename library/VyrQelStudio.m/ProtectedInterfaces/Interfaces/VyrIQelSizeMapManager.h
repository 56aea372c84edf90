// The host's builder of a studio's size map; the specs manager calls it before it takes the size
// map of the studio on which it is queried.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelSizeMapManager;

class VyrIQelSizeMapManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSizeMapManager)

public:
  virtual HRESULT BuildSizeMap() = 0;
};

using VyrIQelSizeMapManager_var = VyrHandle<VyrIQelSizeMapManager>;
