// Stubs of the 3D holes and revolutes until they are written: the recognition finds none, the
// processing and the removal leave the topology as it is.
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureServices.h"

HRESULT VyrQelTopFeatureAlgorithms::Compute3DHoles() const { return VYR_NOT_YET("3D holes"); }

HRESULT VyrQelTopFeatureAlgorithms::ComputeRevolutes() const { return VYR_NOT_YET("revolutes"); }

HRESULT VyrQelTopFeatureServices::Process3DHoles(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("3D holes");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::Process3DHolesRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("3D holes");
  return S_OK;
}

// No revolute exists before its class: the feature list never asks.
const char* VyrQelTopFeatureRevoluteKindLine(const VyrQelTopFeature*) { return "\n"; }
