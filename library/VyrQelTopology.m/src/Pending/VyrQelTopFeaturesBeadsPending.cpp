// Stubs of the beads, half-beads and darts until they are written: the recognition finds none,
// the processing and the removal leave the topology as it is.
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureServices.h"

HRESULT VyrQelTopFeatureAlgorithms::ComputeBeads()
{
  VYR_NOT_YET("beads");
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeHalfBeads()
{
  VYR_NOT_YET("half-beads");
  return S_OK;
}

// Darts are asked for by default: their absence must not stop the other families.
HRESULT VyrQelTopFeatureAlgorithms::ComputeDarts()
{
  VYR_NOT_YET("darts");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessBeads(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("beads");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessBeadsRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("beads");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessDarts(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("darts");
  return S_OK;
}
