#include "VyrQelTopSeamWeld.h"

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

VyrQelTopSeamWeld::VyrQelTopSeamWeld() { VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::Initialize(VyrIQelLocalSpecification_var&, int)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::Initialize(VyrQelTopManager*, VyrListPtrVyrCell&, VyrQelListOfPath&, int)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetAllCells(VyrListPtrVyrCell&) const { return VYR_NOT_YET("seam welds"); }

unsigned char VyrQelTopSeamWeld::HasMultipleProjection(int) const
{
  VYR_NOT_YET("seam welds");
  return 0;
}

unsigned char VyrQelTopSeamWeld::AreEqual(VyrVertex*, VyrVertex*, double)
{
  VYR_NOT_YET("seam welds");
  return 0;
}

HRESULT VyrQelTopSeamWeld::ComputeExtremityVertices(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeExtremityVerticesForMultipleProjection(VyrQelListOfTopologicalObject&,
                                                                         unsigned char&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeWires(VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeWires(int&, VyrQelStListOfPartitions&, int*&, VyrRawCollint&,
                                        VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetNumWire(VyrQelArrayOfPtr&, int, int&) { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::ComputePartitions(VyrQelStListOfPartitions&) { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::ComputeLengths(VyrQelArrayOfPtr&, int, VyrRawColldouble&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrQelMapPtrToInt&, VyrQelTopWireData&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrEdge*, VyrQelPath*, VyrQelMapPtrToInt&, VyrQelTopWireData&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeProjectionPoints(VyrQelArrayOfPtr&, int, VyrQelStSeedData&, int, int&,
                                                   double*&, VyrRawCollint*)
{
  return VYR_NOT_YET("seam welds");
}

unsigned char VyrQelTopSeamWeld::IsImposedDistribution(VyrQelArrayOfPtr&, int, VyrQelStSeedData&,
                                                       VyrRawColldouble*)
{
  VYR_NOT_YET("seam welds");
  return 0;
}

HRESULT VyrQelTopSeamWeld::ComputeSpecificNumberOfPoints(VyrListPtrVyrCell&, VyrQelStSeedData&, unsigned char,
                                                         int&, VyrQelTessCurve*&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeVerticesLocation(VyrQelTopWire*, double, VyrQelStSeedData&,
                                                   VyrQelMapPtrToPtr&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ProjectOnSupport(VyrQelTessCurve*, int, int, int, double, double*, double*&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::MatchNodesLocationWithTopology(VyrQelTessCurve*, int, int&, double*, int, double*,
                                                          int, double, int*, double&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeNumberOfEdges(VyrRawColldouble&, int, VyrRawCollint&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::Reset() { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::ResetConnections() { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::OrderCells() { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::OrderCells(VyrIQelLocalSpecification_var&, int)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetExtremities(int, double, VyrVertex*&, VyrVertex*&, unsigned char&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetGroupOfEdgesFromTag(int, int&, int&) { return VYR_NOT_YET("seam welds"); }

HRESULT VyrQelTopSeamWeld::ComputeGroupOfEdges(int, VyrQelArrayOfPtr&, VyrQelMapPtrToPtr&)
{
  return VYR_NOT_YET("seam welds");
}

unsigned char VyrQelTopSeamWeld::IsImposedDistribution(int, VyrQelStSeedData&, int*, VyrRawColldouble*)
{
  VYR_NOT_YET("seam welds");
  return 0;
}

HRESULT VyrQelTopSeamWeld::GetMainVertices(int, double, double, double, VyrQelHashPTab&, unsigned char&,
                                           unsigned char&, VyrRawColldouble*)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetInitialPosition(int, VyrQelHashPTab&, unsigned char&, int&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::GetListOfWiresLength(int, VyrQelHashPTab&, VyrRawColldouble&)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeDistribution(int, VyrQelStSeedData&, int, int&, double*&, VyrRawCollint*)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeImposedDistribution(int, VyrQelStSeedData&, int&, double*&, VyrRawCollint*)
{
  return VYR_NOT_YET("seam welds");
}

HRESULT VyrQelTopSeamWeld::ComputeCoordinates(VyrEdge*, VyrQelPath*, VyrSoftwareConfiguration*, double,
                                              double, double /*point*/[])
{
  return VYR_NOT_YET("seam welds");
}

VyrQelTopSeamWeld::~VyrQelTopSeamWeld() { delete[] _WireStarts; }
