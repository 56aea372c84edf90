// Stubs of the flange holes, flanges, logos and rib fillets until they are written: the
// recognition finds none, the processing and the removal leave the topology as it is.
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureServices.h"

HRESULT VyrQelTopFeatureAlgorithms::ComputeLogos() { return VYR_NOT_YET("logos"); }

HRESULT VyrQelTopFeatureAlgorithms::ComputeRibsFillets()
{
  VYR_NOT_YET("rib fillets");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessLogosRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("logos");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFilletsForRibs(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("rib fillets");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::GetFeatureRibDomains(VyrQelTopDomain*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("rib fillets");
  return S_OK;
}
