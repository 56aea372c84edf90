#include "VyrQelTopSideSweep3D.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopWire.h"

#include <limits>

VyrQelTopSideSweep3D::VyrQelTopSideSweep3D(double minFlatAngle, double concavityLimit,
                                           VyrQelTopVolume* volume)
    : _Volume(volume),
      _MinFlatAngle(minFlatAngle),
      _ConcavityLimit(concavityLimit),
      _MinThickness(std::numeric_limits<double>::max())
{}

VyrQelTopSideSweep3D::~VyrQelTopSideSweep3D() = default;

HRESULT VyrQelTopSideSweep3D::Build1DSides() { return VYR_NOT_YET("sweep side"); }

int VyrQelTopSideSweep3D::Get1DSideIndex(VyrQelTopEdge* /*edge*/) const
{
  (void)VYR_NOT_YET("sweep side");
  return -1;
}

HRESULT VyrQelTopSideSweep3D::Flip1DSides() { return VYR_NOT_YET("sweep side"); }

void VyrQelTopSideSweep3D::ReorderSide0As1() { (void)VYR_NOT_YET("sweep side"); }

double VyrQelTopSideSweep3D::GetMinThickness()
{
  (void)VYR_NOT_YET("sweep side");
  return 0;
}

double VyrQelTopSideSweep3D::GetMaxThickness()
{
  (void)VYR_NOT_YET("sweep side");
  return 0;
}

HRESULT VyrQelTopSideSweep3D::GetSideThickness(double& /*min*/, double& /*max*/,
                                               VyrQelTopSideSweep3D* /*first*/,
                                               VyrQelTopSideSweep3D* /*second*/, double /*minLimit*/,
                                               double /*maxLimit*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetThinSideThickness(double& /*min*/, double& /*max*/, double /*ratio*/,
                                                   double /*limit*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetTurningAngle(int /*index*/, double& /*angle*/)
{
  return VYR_NOT_YET("sweep side");
}

bool VyrQelTopSideSweep3D::Is1DSideConvex(VyrQelMapPtrToDouble& /*angles*/, int /*index*/)
{
  (void)VYR_NOT_YET("sweep side");
  return false;
}

HRESULT VyrQelTopSideSweep3D::GetTwoLoopsLength(double& /*first*/, double& /*second*/)
{
  return VYR_NOT_YET("sweep side");
}

double VyrQelTopSideSweep3D::GetSide1DLength(VyrQelTopWire* /*wire*/) const
{
  (void)VYR_NOT_YET("sweep side");
  return 0;
}

double* VyrQelTopSideSweep3D::GetExteriorEdgeLength(double& /*total*/) const
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

double VyrQelTopSideSweep3D::GetLengthExteriorEdges() const
{
  (void)VYR_NOT_YET("sweep side");
  return 0;
}

HRESULT VyrQelTopSideSweep3D::GetCornerAngle(VyrQelTopVertex* /*vertex*/, double& /*angle*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetCornerAngle(VyrQelTopVertex* /*vertex*/, VyrQelTopEdgeUse* /*first*/,
                                             VyrQelTopEdgeUse* /*second*/, double& /*angle*/)
{
  return VYR_NOT_YET("sweep side");
}

unsigned char* VyrQelTopSideSweep3D::GetConvexCornersOneLoop(double /*angle*/, int& /*count*/)
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

HRESULT VyrQelTopSideSweep3D::GetShortest1DSideOneLoop(const unsigned char* /*corners*/,
                                                       const double* /*lengths*/, int& /*first*/,
                                                       int& /*last*/, double& /*length*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetExteriorEdgesOnSide(VyrQelTopSideSweep3D* /*other*/, int& /*first*/,
                                                     int& /*last*/)
{
  return VYR_NOT_YET("sweep side");
}

VyrQelTopWire* VyrQelTopSideSweep3D::CreateWire(VyrQelListOfTopologicalObject& /*edges*/, int /*first*/,
                                                int /*last*/)
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

VyrQelTopWire* VyrQelTopSideSweep3D::CreateExteriorClosedWire(VyrQelTopEdge* /*edge*/)
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

VyrQelTopWire* VyrQelTopSideSweep3D::CreateWireBetweenSidesTwoLoops()
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop(double /*ratio*/) { return VYR_NOT_YET("sweep side"); }

HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop(VyrQelTopSideSweep3D* /*first*/,
                                                  VyrQelTopSideSweep3D* /*second*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop4Corners(const unsigned char* /*corners*/, int /*count*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::Build1DSidesTwoLoops() { return VYR_NOT_YET("sweep side"); }

HRESULT VyrQelTopSideSweep3D::GetSideThicknessTwoLoops(double& /*min*/, double& /*max*/, double /*minLimit*/,
                                                       double /*maxLimit*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetSideThicknessOneLoop(double& /*min*/, double& /*max*/,
                                                      VyrQelTopSideSweep3D* /*first*/,
                                                      VyrQelTopSideSweep3D* /*second*/, double /*minLimit*/,
                                                      double /*maxLimit*/)
{
  return VYR_NOT_YET("sweep side");
}

HRESULT VyrQelTopSideSweep3D::GetThinSideThicknessOneLoop(double& /*min*/, double& /*max*/, double /*ratio*/,
                                                          double /*limit*/)
{
  return VYR_NOT_YET("sweep side");
}

VyrQelTopEdge* VyrQelTopSideSweep3D::GetNextShallowEdge(VyrQelTopVertex* /*vertex*/,
                                                        VyrQelTopEdge* /*previous*/, double /*tolerance*/)
{
  (void)VYR_NOT_YET("sweep side");
  return nullptr;
}

void VyrQelTopSideSweep3D::InitThickness()
{
  _MaxThickness = -1.0;
  _MinThickness = std::numeric_limits<double>::max();
}

void VyrQelTopSideSweep3D::ClearSides1D()
{
  for (auto& side : _Sides1D)
    side.reset();
  _MinThickness = -1.0;
  _MaxThickness = -1.0;
}

int VyrQelTopSideSweep3D::GetOppSideIndex(int index)
{
  switch (index)
  {
  case 0:
    return 2;
  case 1:
    return 3;
  case 2:
    return 0;
  case 3:
    return 1;
  default:
    return -1;
  }
}

void VyrQelTopSideSweep3D::GetNgbrSidesIndex(int index, int& first, int& second)
{
  first = second = -1;
  if (index == 0 || index == 2)
  {
    first = 1;
    second = 3;
  }
  else if (index == 1 || index == 3)
  {
    first = 0;
    second = 2;
  }
}
