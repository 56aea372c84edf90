#include "VyrEQelTessSupport3DMeshRules.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cstdlib>

VYR_DEFINE_EXTENSION(VyrEQelTessSupport3DMeshRules, VyrEQelTessSupportAdaptor, "VyrQel3DRulesTopology", "VyrQel3DRulesTopology_Memory", "VyrQelTetRulesTopology", "VyrQelTetRulesTopology_Memory");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupport3DMeshRules);

VyrEQelTessSupport3DMeshRules::VyrEQelTessSupport3DMeshRules()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupport3DMeshRules");
}

VyrEQelTessSupport3DMeshRules::~VyrEQelTessSupport3DMeshRules()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupport3DMeshRules");
}

HRESULT VyrEQelTessSupport3DMeshRules::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VYR_TRY(StartParameters(version, 2, 2));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!mesherAccess || !topologyAccess)
    return E_FAIL;
  _sagVersion = version;
  const double offset = ReadDouble(topologyAccess, "OffsetValue");
  double geometrySize = ReadDouble(topologyAccess, "GeometrySizeValue");
  // A spatial local size, given by the environment, bounds the geometry size.
  static const VyrSwitch localSizeSpatial("VyrQelLocalSizeSpatial");
  if (localSizeSpatial.IsOn())
    geometrySize = std::min(geometrySize, std::atof(localSizeSpatial.Value()));
  const bool sagDriven = IsSagDriven(mesher);
  const double sag = sagDriven ? 0.05 * ReadDouble(mesherAccess, "MinSizeForSagsValue") : 0.01 * geometrySize;
  const int layerControl = ReadInt(mesherAccess, "LayerControl");
  double step = (!sagDriven && layerControl == 3 ? 200.0 : 1000.0) * sag;
  if (layerControl == 3)
    step = CapStep(step);
  return _support->SetParameters(offset, sag, 0.1 * geometrySize, sagDriven ? 1 : 0, step, angle);
}

std::uint32_t VyrEQelTessSupport3DMeshRules::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  if (version > 1)
    return 0;
  VyrHandle<VyrIQelParameterAccess> access = MesherParameters(mesher);
  if (!access)
    return static_cast<std::uint32_t>(E_FAIL);
  return ReadStamp(access, "MeshRule");
}
