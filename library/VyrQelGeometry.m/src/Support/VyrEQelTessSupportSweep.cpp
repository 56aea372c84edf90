#include "VyrEQelTessSupportSweep.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelWdnServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportSweep, VyrEQelTessSupportAdaptor, "VyrQelSweep3DTopology", "VyrQelSweepRulesTopology");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportSweep);

VyrEQelTessSupportSweep::VyrEQelTessSupportSweep()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportSweep");
}

VyrEQelTessSupportSweep::~VyrEQelTessSupportSweep()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportSweep");
}

HRESULT VyrEQelTessSupportSweep::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VyrQelSupportDefinition* definition = _support ? _support->GetSupportDefinition() : nullptr;
  if (!definition || !definition->GetBody())
    return VYR_FAIL("no support definition or body");
  VYR_TRY(StartParameters(version, 1, 1));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  if (!mesherAccess)
    return VYR_FAIL("the mesher has no parameters");
  _sagVersion = version;
  // The mesh size is bounded by a fifth of the size that the geometry suggests, when the platform
  // can measure one.
  double meshSize = ReadDouble(mesherAccess, "MeshSizeValue");
  double geometrySize = 0.0;
  if (SUCCEEDED(MeshSizeFromGeometry(definition, geometrySize)) && meshSize > 0.2 * geometrySize)
    meshSize = 0.2 * geometrySize;
  const bool sagDriven = IsSagDriven(mesher);
  const double sag = sagDriven ? 0.05 * ReadDouble(mesherAccess, "MinSizeForSagsValue") : 0.01 * meshSize;
  return _support->SetParameters(0.0, sag, 0.1 * meshSize, sagDriven ? 1 : 0, 1000.0 * sag, angle);
}

HRESULT VyrEQelTessSupportSweep::MeshSizeFromGeometry(VyrQelSupportDefinition* definition, double& size)
{
  size = 0.0;
  if (!definition)
    return E_FAIL;
  return VyrQelWdnServices::ComputeMeshSizeFromGeometry(definition->GetBody(), size, 0, nullptr);
}

std::uint32_t VyrEQelTessSupportSweep::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  return VyrEQelTessSupportAdaptor::GetSagStamp(mesher, version);
}
