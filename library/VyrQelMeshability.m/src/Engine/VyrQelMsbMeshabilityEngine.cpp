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
