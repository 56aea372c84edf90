#include "VyrEQelTessSupportObj.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportObj, VyrEQelTessSupportAdaptor, "VyrQelTopologyObj", "VyrQelPartitionHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportObj);

VyrEQelTessSupportObj::VyrEQelTessSupportObj()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportObj");
}

VyrEQelTessSupportObj::~VyrEQelTessSupportObj()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportObj");
}

HRESULT VyrEQelTessSupportObj::SetTessellationParameters(VyrBaseUnknown*, int version, double angle)
{
  VYR_TRY(StartParameters(version, 1, 1));
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!topologyAccess)
    return E_FAIL;
  _sagVersion = version;
  const double geometrySize = ReadDouble(topologyAccess, "GeometrySizeValue");
  return _support->SetParameters(0.0, 0.01 * geometrySize, 0.1 * geometrySize, 0, 10.0 * geometrySize, angle);
}

std::uint32_t VyrEQelTessSupportObj::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  return VyrEQelTessSupportAdaptor::GetSagStamp(mesher, version);
}
