// Stubs of the rib fillets until they are written: the recognition finds none, the processing
// leaves the topology as it is.
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureServices.h"

HRESULT VyrQelTopFeatureAlgorithms::ComputeRibsFillets()
{
  VYR_NOT_YET("rib fillets");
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
