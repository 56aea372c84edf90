// Wires of CAD edges handed to the external-edge operators: the cells of all wires in order with
// their paths, shape tags and one integer each (an orientation: 1 or more along the wire), and the
// offsets that cut them into wires (entry 1 is 0, entry k + 1 the position of wire k's last cell).
// The cells are one-based; whoever fills the record releases its cells.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrRawCollint.h"

class VyrQelTopWireData
{
public:
  int wireCount = 0;
  VyrRawCollint wireOffsets;
  VyrListPtrVyrCell cells;
  VyrQelListOfPath cellPaths;
  VyrRawCollint cellShapeTags;
  VyrRawCollint cellIntegers;
  int cellCount = 0;
};
