#include "VyrEQelTessSupportSurface.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportSurface, VyrEQelTessSupportAdaptor, "VyrQelSurfaceTopology");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportSurface);

VyrEQelTessSupportSurface::VyrEQelTessSupportSurface()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportSurface");
}

VyrEQelTessSupportSurface::~VyrEQelTessSupportSurface()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportSurface");
}

HRESULT VyrEQelTessSupportSurface::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VYR_TRY(StartParameters(version, 1, 1));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!mesherAccess || !topologyAccess)
    return E_FAIL;
  _sagVersion = version;
  const double offset = ReadDouble(topologyAccess, "OffsetValue");
  const double geometrySize = ReadDouble(topologyAccess, "GeometrySizeValue");
  const bool sagDriven = IsSagDriven(mesher);
  const double sag = sagDriven ? 0.05 * ReadDouble(mesherAccess, "MinSizeForSagsValue") : 0.01 * geometrySize;
  return _support->SetParameters(offset, sag, 0.1 * geometrySize, sagDriven ? 1 : 0, 1000.0 * sag, angle);
}

std::uint32_t VyrEQelTessSupportSurface::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  if (version == 0)
    version = _sagVersion;
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!mesherAccess || !topologyAccess)
    return static_cast<std::uint32_t>(E_FAIL);
  if (version != 1)
    return 0xFFFFFFFFu;
  return IsSagDriven(mesher) ? ReadStamp(mesherAccess, "MinSizeForSagsValue")
                             : ReadStamp(topologyAccess, "GeometrySizeValue");
}
