// The common body of the tessellated-support extensions of the topology kinds: it owns the support
// and the sag version; each derived class reads its mesher's parameters in SetTessellationParameters
// and GetSagStamp.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelParameterAccess.h"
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
  // The common start of SetTessellationParameters: E_FAIL without support, when a version is already
  // recorded or the version exceeds the highest one; 0 becomes the default. The version is recorded.
  HRESULT StartParameters(int& version, int highest, int defaultVersion);
  // The parameter access of the mesher, and of the topology this extension extends.
  static VyrHandle<VyrIQelParameterAccess> MesherParameters(VyrBaseUnknown* mesher);
  VyrHandle<VyrIQelParameterAccess> TopologyParameters() const;
  // A parameter read as 0 when the object does not have it.
  static double ReadDouble(VyrIQelParameterAccess* access, const char* name);
  static int ReadInt(VyrIQelParameterAccess* access, const char* name);
  static bool ReadSwitch(VyrIQelParameterAccess* access, const char* name);
  static std::uint32_t ReadStamp(VyrIQelParameterAccess* access, const char* name);
  // Whether the mesher's sizes follow its sags: triangles asked with an absolute or proportional sag,
  // or local sizes given.
  static bool IsSagDriven(VyrBaseUnknown* mesher);
  // The step capped by the body's recommended size.
  double CapStep(double step) const;

  VyrQelTessSupport* _support = nullptr;
  int _sagVersion = -1;
};
