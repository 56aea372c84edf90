#include "VyrQelTopWire.h"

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

VyrQelTopWire::VyrQelTopWire(VyrQelTopEdge*, int, unsigned char)
{
  _Edges = std::make_unique<VyrQelListOfTopologicalObject>();
  VYR_NOT_YET("wires and skins");
}

VyrQelTopWire::VyrQelTopWire(const VyrQelTopWire&)
{
  _Edges = std::make_unique<VyrQelListOfTopologicalObject>();
  VYR_NOT_YET("wires and skins");
}

VyrQelTopWire::~VyrQelTopWire() = default;

VyrQelTopWire* VyrQelTopWire::CreateWire(const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

VyrQelTopWire* VyrQelTopWire::Clone(unsigned char, int) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

int VyrQelTopWire::AddEdge(VyrQelTopEdge*, unsigned char)
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

HRESULT VyrQelTopWire::CutWire(VyrQelTopVertex*, VyrQelTopWire*&, VyrQelTopWire*&) const
{
  return VYR_NOT_YET("wires and skins");
}

int VyrQelTopWire::GetNbEdge() const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

VyrQelTopEdge* VyrQelTopWire::GetEdge(int, int*) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

int VyrQelTopWire::IsIn(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

HRESULT VyrQelTopWire::GetCurrentEdges(int, VyrQelListOfTopologicalObject*) const
{
  return VYR_NOT_YET("wires and skins");
}

void VyrQelTopWire::GetCommonEdges(const VyrQelTopWire*, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::GetConnectedEdgesTo(const VyrQelTopWire*, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("wires and skins");
}

void VyrQelTopWire::GetConnectedFaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("wires and skins");
}

void VyrQelTopWire::GetVertices(VyrQelTopVertex*&, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("wires and skins");
}

void VyrQelTopWire::GetCurrentVertices(VyrQelTopVertex*&, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("wires and skins");
}

void VyrQelTopWire::GetExtremities(VyrQelTopVertex*&, VyrQelTopEdge*&, VyrQelTopVertex*&,
                                   VyrQelTopEdge*&) const
{
  VYR_NOT_YET("wires and skins");
}

unsigned char VyrQelTopWire::IsLoop() const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

HRESULT VyrQelTopWire::GetAllVertices(VyrQelListOfTopologicalObject&, int) const
{
  return VYR_NOT_YET("wires and skins");
}

int VyrQelTopWire::IsIn(const VyrQelTopVertex*, int) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

void VyrQelTopWire::GetCommonVertices(const VyrQelTopWire*, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("wires and skins");
}

HRESULT VyrQelTopWire::GetPrevNext(const VyrQelTopVertex*, VyrQelTopEdge*&, VyrQelTopEdge*&) const
{
  return VYR_NOT_YET("wires and skins");
}

double VyrQelTopWire::GetLengthUseGeom() const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

HRESULT VyrQelTopWire::GetAbscissa(double, VyrQelTopEdge*&, double&) const
{
  return VYR_NOT_YET("wires and skins");
}

VyrQelTopEdge* VyrQelTopWire::GetAbscissa(int, double&, double&) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

double VyrQelTopWire::GetAbsc(const VyrQelTopVertex*) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

double VyrQelTopWire::GetAbsc(const VyrQelTopVertex*, VyrQelTopEdge*&, VyrQelTopEdge*&) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

unsigned char VyrQelTopWire::IsEqual(const VyrQelTopWire*, unsigned char) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWire::IsIncluded(const VyrQelTopWire*, double*) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWire::IsSame(int, const VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWire::HasStatus(int, unsigned char) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWire::IsHole(unsigned char) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWire::IsNonManifold() const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

int VyrQelTopWire::GetOrientInDomain(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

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

int VyrQelTopWire::Check() const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

void VyrQelTopWire::Dump() const { VYR_NOT_YET("wires and skins"); }

VyrIQelTopology* VyrQelTopWire::GetTopology() const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}
