// The mesh flow optimiser around holes: its tables, made and released with it.
#include "VyrQelF2DHolesMeshFlowOptimizer.h"

#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DHole.h"

namespace
{
constexpr int kBuckets = 100;
constexpr int kMapSize = 80;
constexpr int kMapGrowth = 100;
}  // namespace

VyrQelF2DHolesMeshFlowOptimizer::VyrQelF2DHolesMeshFlowOptimizer()
    : ElementNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode))),
      SharedNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode))),
      NewNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode)))
{
  NodeWashers.Initialize(kMapSize, kMapGrowth);
}

VyrQelF2DHolesMeshFlowOptimizer::~VyrQelF2DHolesMeshFlowOptimizer() = default;
