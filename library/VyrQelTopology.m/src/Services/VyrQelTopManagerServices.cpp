#include "VyrQelTopManagerServices.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

HRESULT VyrQelTopManagerServices::CheckHolesBetweenFaces(const VyrQelTopFace*, const VyrQelTopFace*, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ClosestPointOnEdge(VyrQelTopManager*, VyrQelTopVertexExternal*, double,
                                                     double /*point*/[], double&, VyrQelTopEdgeExternal*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal*, VyrQelTopEdge*,
                                                           double /*point*/[], double, double, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal*, VyrQelTopVertex*, double,
                                                           double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ComputeGroupOfFaces(VyrQelTopManager*, VyrQelListOfTopologicalObject&,
                                                      VyrQelMapUIntToPtr&)
{
  return VYR_NOT_YET("topology services");
}

VyrQelTopEdge* VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(VyrQelTopVertex*, VyrQelTopVertex*,
                                                                        VyrQelTopFace*)
{
  VYR_NOT_YET("topology services");
  return nullptr;
}

HRESULT VyrQelTopManagerServices::DisAssembleWire(VyrQelTopManager*, VyrQelTopWire*,
                                                  VyrQelListOfTopologicalObject*, int,
                                                  VyrQelTopVertex* /*vertices*/[],
                                                  VyrQelTopWire* /*pieces*/[])
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::GetAllVertices(VyrQelTopManager*, VyrQelListOfTopologicalObject&, int,
                                                 VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::GetConnexFaces(VyrQelTopManager*, unsigned char, unsigned char, int,
                                                 VyrQelTopFace**, int*&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::GetSupportEdges(VyrQelTopManager*, VyrQelListOfTopologicalObject&, int,
                                                  short)
{
  return VYR_NOT_YET("topology services");
}

VyrQelTopDomain* VyrQelTopManagerServices::IdentifyDomain(VyrQelTopManager*,
                                                          const VyrQelListOfTopologicalObject*)
{
  VYR_NOT_YET("topology services");
  return nullptr;
}

HRESULT VyrQelTopManagerServices::FindConnectedFaces(VyrQelTopManager*, const unsigned /*keys*/[],
                                                     unsigned char, unsigned char, VyrQelTopFace*,
                                                     VyrQelHashPTab&, VyrQelListOfTopologicalObject&,
                                                     VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}
