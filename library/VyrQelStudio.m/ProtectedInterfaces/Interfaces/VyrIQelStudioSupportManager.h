// Sets up and switches the tessellated supports of a studio built on a mesh part.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelStudioSupportManager;

class VyrIQelStudioSupportManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStudioSupportManager)

public:
  virtual HRESULT Initialize(VyrBaseUnknown* meshPart) = 0;
  virtual HRESULT Remove() = 0;
  // Index 0 or 1.
  virtual HRESULT SetActiveSupport(int index) = 0;
};

using VyrIQelStudioSupportManager_var = VyrHandle<VyrIQelStudioSupportManager>;
