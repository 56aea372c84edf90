/*
 * Answers the sides and the face from the mapped domain when it is set, otherwise from the source
 * domain; with neither, the side count is 0 and the pointers are null.
 */
#include "VyrQelIntproMappedDomain.h"

#include "VyrQelMsbMappedDomain.h"
#include "VyrQelPHMIntproSourceDomain.h"

int VyrQelIntproMappedDomain::GetNumberOfSides() const
{
  if (_Mapped)
    return _Mapped->GetNumberOfSideWires();
  return _Source ? _Source->GetNumberOfSides() : 0;
}

VyrQelTopWire* VyrQelIntproMappedDomain::GetSide(int side) const
{
  if (_Mapped)
    return _Mapped->GetSideWire(side);  // checks the position
  return _Source ? _Source->GetSide(side) : nullptr;
}

VyrQelTopDomain* VyrQelIntproMappedDomain::GetDomain() const
{
  if (_Mapped)
    return _Mapped->GetFirstFace();
  return _Source ? _Source->GetDomain() : nullptr;
}
