// A wing of a junction: a chain of node copies with their in-face directions.
#include "VyrQelInflate3DJunctionSide.h"

#include "VyrQelInflate3DJunction.h"

VyrQelInflate3DJunctionSide::VyrQelInflate3DJunctionSide(VyrQelInflate3DJunction* junction)
    : _junction(junction)
{
  if (_junction)
  {
    _type = _junction->GetType();
    _junction->AddSide(this);
  }
}

VyrQelInflate3DJunctionSide::~VyrQelInflate3DJunctionSide()
{
  _junction = nullptr;
  Reset();
}

HRESULT VyrQelInflate3DJunctionSide::GetVector(int, std::array<double, 3>&) const
{
  return VYR_NOT_YET("inflate: side directions");
}

HRESULT VyrQelInflate3DJunctionSide::SetVector(int, const std::array<double, 3>&)
{
  return VYR_NOT_YET("inflate: side directions");
}

HRESULT VyrQelInflate3DJunctionSide::SetVector(int index, double x, double y, double z)
{
  return SetVector(index, std::array<double, 3>{x, y, z});
}

HRESULT VyrQelInflate3DJunctionSide::SetEndVector(const VyrQelInflate3DVertexRecord*,
                                                  const std::array<double, 3>&)
{
  return VYR_NOT_YET("inflate: side directions");
}
