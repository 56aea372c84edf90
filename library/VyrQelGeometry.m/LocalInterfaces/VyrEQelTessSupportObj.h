// The tessellated-support extension of the "Obj" kind of topology: its tessellation parameters
// and their stamp from the mesher's and the topology's parameters.
#pragma once

#include "VyrEQelTessSupportAdaptor.h"

class VyrEQelTessSupportObj : public VyrEQelTessSupportAdaptor
{
  VYR_DECLARE_CLASS(VyrEQelTessSupportObj)

public:
  VyrEQelTessSupportObj();
  ~VyrEQelTessSupportObj() override;

  HRESULT SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle) override;
  std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) override;
};
