// The host's display of the specifications of a studio, kept by the specs manager. Both
// operations are the host's.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelStudioSpecVisuManager;

class VyrIQelStudioSpecVisuManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStudioSpecVisuManager)

public:
  virtual HRESULT ShowSpecs() = 0;
  virtual HRESULT UpdateSpec(VyrBaseUnknown* spec) = 0;
};

using VyrIQelStudioSpecVisuManager_var = VyrHandle<VyrIQelStudioSpecVisuManager>;
