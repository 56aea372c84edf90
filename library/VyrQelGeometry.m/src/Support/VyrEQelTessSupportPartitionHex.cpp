#include "VyrEQelTessSupportPartitionHex.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportPartitionHex, VyrEQelTessSupportAdaptor, "VyrQelPartitionHexTopology");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportPartitionHex);

VyrEQelTessSupportPartitionHex::VyrEQelTessSupportPartitionHex()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportPartitionHex");
}

VyrEQelTessSupportPartitionHex::~VyrEQelTessSupportPartitionHex()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportPartitionHex");
}

HRESULT VyrEQelTessSupportPartitionHex::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VYR_TRY(StartParameters(version, 2, 2));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!mesherAccess || !topologyAccess)
    return E_FAIL;
  _sagVersion = version;
  const double meshSize = ReadDouble(mesherAccess, "MeshSizeValue");
  return _support->SetParameters(0.0, 0.01 * meshSize, 0.1 * meshSize, 0, 10.0 * meshSize, angle);
}

std::uint32_t VyrEQelTessSupportPartitionHex::GetSagStamp(VyrBaseUnknown*, int)
{
  return 0;
}
