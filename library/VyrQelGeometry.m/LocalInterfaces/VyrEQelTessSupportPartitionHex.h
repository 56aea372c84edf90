// The tessellated-support extension of the "PartitionHex" kind of topology: its tessellation parameters
// and their stamp from the mesher's and the topology's parameters.
#pragma once

#include "VyrEQelTessSupportAdaptor.h"

class VyrEQelTessSupportPartitionHex : public VyrEQelTessSupportAdaptor
{
  VYR_DECLARE_CLASS(VyrEQelTessSupportPartitionHex)

public:
  VyrEQelTessSupportPartitionHex();
  ~VyrEQelTessSupportPartitionHex() override;

  HRESULT SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle) override;
  std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) override;
};
