#include "VyrEQelTessSupportSurfaceRules.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTessSupportSurfaceRules, VyrEQelTessSupportAdaptor, "VyrQelSurfaceRulesTopology", "VyrQelSurfaceRulesTopology_Memory");
VYR_REGISTER_BOA(VyrIQelTessSupport, VyrEQelTessSupportSurfaceRules);

VyrEQelTessSupportSurfaceRules::VyrEQelTessSupportSurfaceRules()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportSurfaceRules");
}

VyrEQelTessSupportSurfaceRules::~VyrEQelTessSupportSurfaceRules()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportSurfaceRules");
}

HRESULT VyrEQelTessSupportSurfaceRules::SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle)
{
  VYR_TRY(StartParameters(version, 3, 3));
  VyrHandle<VyrIQelParameterAccess> mesherAccess = MesherParameters(mesher);
  VyrHandle<VyrIQelParameterAccess> topologyAccess = TopologyParameters();
  if (!mesherAccess || !topologyAccess)
    return E_FAIL;
  _sagVersion = version;
  const double offset = ReadDouble(topologyAccess, "OffsetValue");
  const double geometrySize = ReadDouble(topologyAccess, "GeometrySizeValue");
  const bool sagDriven = IsSagDriven(mesher);
  const double sag = sagDriven ? 0.05 * ReadDouble(mesherAccess, "MinSizeForSagsValue") : 0.01 * geometrySize;
  const bool twoCellsPerGap = ReadInt(mesherAccess, "MinCellsPerGap") == 2;
  double step = (!sagDriven && twoCellsPerGap ? 200.0 : 1000.0) * sag;
  if (twoCellsPerGap)
    step = CapStep(step);
  return _support->SetParameters(offset, sag, 0.1 * geometrySize, sagDriven ? 1 : 0, step, angle);
}

std::uint32_t VyrEQelTessSupportSurfaceRules::GetSagStamp(VyrBaseUnknown* mesher, int version)
{
  if (!mesher)
    return 0;
  VyrHandle<VyrIQelParameterAccess> access = MesherParameters(mesher);
  if (!access)
    return static_cast<std::uint32_t>(E_FAIL);
  if (version > 2)
    return 0;
  if (version == 2)
  {
    VyrBaseUnknown* implementation = mesher->GetImpl();
    const bool rulesMesher = implementation && (implementation->IsAKindOf("VyrQelSurfaceRulesMesher") ||
                                                implementation->IsAKindOf("VyrQelSurfaceRulesMesher_Memory"));
    return ReadStamp(access, rulesMesher ? "SurfaceMeshRule" : "MeshRule");
  }
  return ReadStamp(access, "Rules");
}
