// The block allocator of basic triangles: 1000 a block, never freed one by one.
#pragma once

#include "VyrQelBasicTria.h"
#include "VyrQelBlockManager.h"

class VyrQelManagerBasicTria : public VyrQelBlockManager<VyrQelBasicTria, 1000>
{
};
