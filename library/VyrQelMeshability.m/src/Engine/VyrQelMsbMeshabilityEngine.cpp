/*
 * Sets up the engine's calculation options and, at the end, frees the records and interfaces it
 * owns.
 */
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
#include "VyrTyped.h"

VyrQelMsbMeshabilityEngine::VyrQelMsbMeshabilityEngine(unsigned char fastCalculation, double targetMeshSize)
  : _FastCalculation(fastCalculation), _TargetMeshSize(targetMeshSize)
{
}

VyrQelMsbMeshabilityEngine::~VyrQelMsbMeshabilityEngine()
{
  _TopManager = nullptr;
  // Records may go first because an interface's destructor merely clears its pointers and does not
  // reach into the records it joined.
  for (VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    delete record;
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    delete interface;
}
