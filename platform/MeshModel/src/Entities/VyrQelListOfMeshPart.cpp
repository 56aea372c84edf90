/*
 * Handles mesh parts by positions that count from 1, which leaves 0 free as Locate's answer for an
 * absent part. AppendUnique relies on that 0 as its test.
 */
#include "VyrQelListOfMeshPart.h"

#include "VyrFatalError.h"

#include <algorithm>

VyrIQelMeshPart* VyrQelListOfMeshPart::operator[](int index) const
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _parts[static_cast<std::size_t>(index - 1)];
}

bool VyrQelListOfMeshPart::AppendUnique(VyrIQelMeshPart* part)
{
  if (Locate(part))
    return false;
  Append(part);
  return true;
}

int VyrQelListOfMeshPart::Locate(const VyrIQelMeshPart* part) const
{
  const auto found = std::find(_parts.begin(), _parts.end(), part);
  // A part at offset 2 gives position 3, which operator[] and RemovePosition take as it is.
  return found == _parts.end() ? 0 : static_cast<int>(found - _parts.begin()) + 1;
}

void VyrQelListOfMeshPart::RemovePosition(int index)
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  // Later parts move down by one position, so a loop that removes several should run from the end.
  _parts.erase(_parts.begin() + (index - 1));
}
