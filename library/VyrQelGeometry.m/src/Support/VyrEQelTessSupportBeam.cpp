#include "VyrEQelTessSupportBeam.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportBeam, VyrEQelTessSupportAdaptor, "VyrQelBeamRulesTopology");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportBeam);

VyrEQelTessSupportBeam::VyrEQelTessSupportBeam()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportBeam");
}

VyrEQelTessSupportBeam::~VyrEQelTessSupportBeam()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportBeam");
}

HRESULT VyrEQelTessSupportBeam::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VYR_TRY(StartParameters(version, 1, 1));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  if (!mesherAccess)
    return E_FAIL;
  _sagVersion = version;
  const double sag = 0.01 * ReadDouble(mesherAccess, "MeshSizeValue");
  return _support->SetParameters(0.0, sag, 0.0, 0, 1000.0 * sag, angle);
}

std::uint32_t VyrEQelTessSupportBeam::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  if (version == 0)
    version = _sagVersion;
  VyrHandle<VyrIQelParameterAccess> access = MesherParameters(mesher);
  if (!access)
    return 0;
  return version == 1 ? ReadStamp(access, "MeshSizeValue") : 0xFFFFFFFFu;
}
