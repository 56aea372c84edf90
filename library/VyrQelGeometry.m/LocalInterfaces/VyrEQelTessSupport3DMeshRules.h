// The tessellated-support extension of the "3DMeshRules" kind of topology: its tessellation parameters
// and their stamp from the mesher's and the topology's parameters.
#pragma once

#include "VyrEQelTessSupportAdaptor.h"

class VyrEQelTessSupport3DMeshRules : public VyrEQelTessSupportAdaptor
{
  VYR_DECLARE_CLASS(VyrEQelTessSupport3DMeshRules)

public:
  VyrEQelTessSupport3DMeshRules();
  ~VyrEQelTessSupport3DMeshRules() override;

  HRESULT SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle) override;
  std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) override;
};
