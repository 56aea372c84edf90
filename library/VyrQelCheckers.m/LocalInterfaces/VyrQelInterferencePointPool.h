// The block allocator of the interference checker's points: 1000 a block, freed all together.
#pragma once

#include "VyrQelBlockManager.h"
#include "VyrQelInterferencePoint.h"

class VyrQelInterferencePointPool : public VyrQelBlockManager<VyrQelInterferencePoint, 1000>
{
};
