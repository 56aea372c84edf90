#include "VyrQelStStructuredGrid2D.h"

VyrQelStStructuredGrid2D::VyrQelStStructuredGrid2D(VyrIQelStPartition* partition, int ni, int nj)
    : _Partition(partition), _Ni(ni), _Nj(nj)
{
  VYR_NOT_YET("structured grids: patch grid");
}

VyrQelStStructuredGrid2D::~VyrQelStStructuredGrid2D() = default;

VyrQelStNode* VyrQelStStructuredGrid2D::GetNode(int, int) const
{
  VYR_NOT_YET("structured grids: patch grid");
  return nullptr;
}

HRESULT VyrQelStStructuredGrid2D::SetNode(int, int, VyrQelStNode*)
{
  return VYR_NOT_YET("structured grids: patch grid");
}

HRESULT VyrQelStStructuredGrid2D::CreateInteriorNodes()
{
  return VYR_NOT_YET("structured grids: patch grid");
}

HRESULT VyrQelStStructuredGrid2D::CreateQuadrangles()
{
  return VYR_NOT_YET("structured grids: patch grid");
}
