// The tessellated-support extension of the "Sweep" kind of topology: its tessellation parameters
// and their stamp from the mesher's and the topology's parameters.
#pragma once

#include "VyrEQelTessSupportAdaptor.h"

class VyrEQelTessSupportSweep : public VyrEQelTessSupportAdaptor
{
  VYR_DECLARE_CLASS(VyrEQelTessSupportSweep)

public:
  VyrEQelTessSupportSweep();
  ~VyrEQelTessSupportSweep() override;

  HRESULT SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle) override;
  std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) override;

private:
  static HRESULT MeshSizeFromGeometry(VyrQelSupportDefinition* definition, double& size);
};
