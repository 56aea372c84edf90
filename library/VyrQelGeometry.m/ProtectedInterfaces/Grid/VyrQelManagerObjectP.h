// The block allocator of grid object holders: 4000 a block.
#pragma once

#include "VyrQelBlockManager.h"
#include "VyrQelObjectP.h"

class VyrQelManagerObjectP : public VyrQelBlockManager<VyrQelObjectP, 4000>
{
};
