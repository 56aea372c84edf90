// The geometry of a wire on the tessellation: not built yet; each operation logs that it is missing
// and answers a failure or nothing found.

#include "VyrQelTessCurve.h"
#include "VyrQelTopWire.h"
#include "VyrResult.h"

HRESULT VyrQelTopWire::GetCoor(double, double /*coordinates*/[]) const
{
  return VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::GetTangent(double, double, double /*tangent*/[]) const
{
  return VYR_NOT_YET("wires and skins");
}

double VyrQelTopWire::GetAngle(const VyrQelTopWire*, double) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

double VyrQelTopWire::GetAngle(const VyrQelTopVertex*, double, unsigned char) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

double VyrQelTopWire::GetTurningAngle(double, double, double, double) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

VyrQelTessCurve* VyrQelTopWire::BuildCurve(int) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

VyrQelTessCurve* VyrQelTopWire::BuildCurve(int, int) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

HRESULT VyrQelTopWire::ComputeDistance(const VyrQel2DPointOnSupport*, VyrQelTopEdge*&, double&, double&,
                                       double /*closest*/[], double*) const
{
  return VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::ComputeDistance(const double /*point*/[], VyrQelTopEdge*&, double&, double&,
                                       double /*closest*/[], double*) const
{
  return VYR_NOT_YET("wires and skins");
}

double VyrQelTopWire::ComputeHoleSurface() const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

double VyrQelTopWire::GetDistanceBetweenExtremities() const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

HRESULT VyrQelTopWire::GetRadii(int&, double*&, double*&) const { return VYR_NOT_YET("wires and skins"); }

HRESULT VyrQelTopWire::GetCrvRadius(const VyrQelTopWire*, int&, double*, double*, double*,
                                    unsigned char) const
{
  return VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::GetCrvRadiusOnTess(double, double, double, double, double&, double&, double&,
                                          double*) const
{
  return VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::GetRadiusAnglesWidthOnRectangle(VyrQelTopDomainContour*, const VyrQelTopWire*, int&,
                                                       int, double*, double*, double*, double*, int&, int*,
                                                       double*) const
{
  return VYR_NOT_YET("wires and skins");
}
