#include "VyrQelMsbMeshabilityEngine.h"

#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

VyrQelMsbMeshabilityEngine::VyrQelMsbMeshabilityEngine(unsigned char fastCalculation, double targetMeshSize)
  : _FastCalculation(fastCalculation), _TargetMeshSize(targetMeshSize)
{
}

VyrQelMsbMeshabilityEngine::~VyrQelMsbMeshabilityEngine()
{
  _TopManager = nullptr;
  for (void* record : _Records)
    delete static_cast<VyrQelMsbRegionMeshability*>(record);
  for (void* interface : _Interfaces)
    delete static_cast<VyrQelMsbInterface*>(interface);
}

void VyrQelMsbMeshabilityEngine::Reset()
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::SetTopManager(VyrQelTopManager*)
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::SetRespectTopology(unsigned char)
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ComputeMeshability(unsigned char, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::OrderRegions(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::AddRegion(VyrQelTopRegion*, unsigned char, unsigned char, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::CreateInterfaces(VyrQelMsbRegionMeshability*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbInterfaceState VyrQelMsbMeshabilityEngine::ComputeInterfaceState(VyrQelMsbMeshableVol*, VyrQelMsbMeshableVol*, VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: computation");
  return {};
}

HRESULT VyrQelMsbMeshabilityEngine::EvaluateInterfaces(VyrQelMsbRegionMeshability*, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ResolveConflicts(VyrQelMsbRegionMeshability*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::PropagateTechnique(VyrQelMsbRegionMeshability*, VyrQelMsbMeshableVol*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::EvaluateTrialStates(VyrQelMsbRegionMeshability*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::PushPending(VyrQelMsbRegionMeshability*, VyrQelMsbRegionMeshability*, VyrQelMsbInterface*, int)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

int VyrQelMsbMeshabilityEngine::CountConflicts() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return 0;
}

void VyrQelMsbMeshabilityEngine::SaveActiveTechniques()
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ReorderAfterSweep(VyrQelArrayOfPtr&, int)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::CollectNeighbourMapDomains()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::FinalizeInterfaces()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::ResetConstraining()
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::AddMeshedDependent(VyrQelMsbRegionMeshability*, VyrQelTopDomain*, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

