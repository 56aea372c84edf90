// The block allocator of grid cells: 1000 a block.
#pragma once

#include "VyrQelBlockManager.h"
#include "VyrQelGridCell.h"

class VyrQelManagerGridCell : public VyrQelBlockManager<VyrQelGridCell, 1000>
{
};
