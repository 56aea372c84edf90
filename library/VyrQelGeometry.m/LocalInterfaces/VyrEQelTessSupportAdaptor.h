// The common body of the tessellated-support extensions of the topology kinds: it owns the support
// and the sag version; each derived class reads its mesher's parameters in SetTessellationParameters
// and GetSagStamp.
#pragma once

#include "VyrIQelTessSupport.h"

class VyrEQelTessSupportAdaptor : public VyrIQelTessSupport
{
  VYR_DECLARE_CLASS(VyrEQelTessSupportAdaptor)

public:
  VyrEQelTessSupportAdaptor();
  ~VyrEQelTessSupportAdaptor() override;

  HRESULT CreateSupport(VyrQelSupportDefinition* definition) override;
  void ResetSagVersion() override;
  void RemoveSupport() override;
  int GetSagVersion() override;
  // 0xFFFFFFFF: the adaptor reads no parameter.
  std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) override;
  VyrQelTessSupport* GetSupport() override;

protected:
  VyrQelTessSupport* _support = nullptr;
  int _sagVersion = -1;
};
