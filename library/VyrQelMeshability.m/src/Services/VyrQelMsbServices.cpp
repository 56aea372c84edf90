#include "VyrQelMsbServices.h"

#include "VyrCell.h"
#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, VyrQelTopWire*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(VyrQelTopDomain*, VyrQelTopRegion*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopDomain*, VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelArrayOfPtr&, double, int, unsigned char)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, int)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, double, double, int)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainOneLoop(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainTwoLoops(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, VyrQelTopWire*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}
