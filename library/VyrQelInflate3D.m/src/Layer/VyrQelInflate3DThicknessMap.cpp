// How far the solid reaches on either side of the shell, by support vertex, triangle or key.
#include "VyrQelInflate3DThicknessMap.h"

#include "VyrQelMapPtrToInt.h"

VyrQelInflate3DThicknessMap::VyrQelInflate3DThicknessMap(VyrQelTessSupport* support) : _support(support)
{
  VYR_NOT_YET("inflate: thickness map by support");
}

VyrQelInflate3DThicknessMap::VyrQelInflate3DThicknessMap(int capacity) : _entryCount(capacity), _mode(2)
{
  VYR_NOT_YET("inflate: thickness map by key");
}

VyrQelInflate3DThicknessMap::~VyrQelInflate3DThicknessMap() = default;

HRESULT VyrQelInflate3DThicknessMap::SetThickness(int, double, double)
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::GetThickness(int, double&, double&) const
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::ResetThickness(int) { return VYR_NOT_YET("inflate: thickness map"); }

HRESULT VyrQelInflate3DThicknessMap::SetUniformThickness(double, double)
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::SetTriangleThickness(VyrQelTessTriangle*, int, double, double)
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::GetThicknessAtPoint(VyrQelPointOnSupport*, double&, double&) const
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::SetThicknessOfNode(const void*, double, double)
{
  return VYR_NOT_YET("inflate: thickness map");
}

HRESULT VyrQelInflate3DThicknessMap::GetThicknessOfNode(const void*, double&, double&) const
{
  return VYR_NOT_YET("inflate: thickness map");
}
