#include "VyrQelStStructuredGrid3D.h"

VyrQelStStructuredGrid3D::VyrQelStStructuredGrid3D(int ni, int nj, int nk) : _Ni(ni), _Nj(nj), _Nk(nk)
{
  VYR_NOT_YET("structured grids: block grid");
}

VyrQelStStructuredGrid3D::~VyrQelStStructuredGrid3D() = default;

HRESULT VyrQelStStructuredGrid3D::IsValid() const
{
  return VYR_NOT_YET("structured grids: block grid");
}

HRESULT VyrQelStStructuredGrid3D::GetNode(const Index&, VyrQelStNode*&) const
{
  return VYR_NOT_YET("structured grids: block grid");
}

HRESULT VyrQelStStructuredGrid3D::SetNode(const Index&, VyrQelStNode*)
{
  return VYR_NOT_YET("structured grids: block grid");
}

const double* VyrQelStStructuredGrid3D::GetCoordinates(int, int, int) const
{
  VYR_NOT_YET("structured grids: block grid");
  return nullptr;
}

const double* VyrQelStStructuredGrid3D::GetCoordinates(const Index&) const
{
  VYR_NOT_YET("structured grids: block grid");
  return nullptr;
}

int VyrQelStStructuredGrid3D::GetMaxDimension() const
{
  VYR_NOT_YET("structured grids: block grid");
  return 0;
}

HRESULT VyrQelStStructuredGrid3D::ComputeInteriorPosition(const Index&, double[3]) const
{
  return VYR_NOT_YET("structured grids: block grid");
}

HRESULT VyrQelStStructuredGrid3D::CreateInteriorNodes(VyrIQelStPartition*)
{
  return VYR_NOT_YET("structured grids: block grid");
}

HRESULT VyrQelStStructuredGrid3D::CreateHexahedra(VyrIQelStPartition*)
{
  return VYR_NOT_YET("structured grids: block grid");
}
