/*
 * Tests, sets and clears mask bits in an int; a negative mask changes nothing and tests as -1.
 */
#include "VyrQelTopManagerServices.h"

int VyrQelTopManagerServices::IsFlagged(int flag, int word) { return flag < 0 ? -1 : word & flag; }

void VyrQelTopManagerServices::SetFlag(int flag, int& word)
{
  if (flag >= 0)
    word |= flag;
}

void VyrQelTopManagerServices::SetNotFlag(int flag, int& word)
{
  if (flag >= 0)
    word &= ~flag;
}
