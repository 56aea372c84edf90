// The nodes of the advancing front.
#include "VyrQelF2DFrontNode.h"

VYR_DEFINE_POOL(VyrQelF2DFrontNode);

VyrQelF2DFrontNode::VyrQelF2DFrontNode(VyrQelF2DPoint* point) : Point(point) {}

VyrQelF2DFrontNode::VyrQelF2DFrontNode(const VyrQelF2DFrontNode& other)
    : LayerSizes{other.LayerSizes[0], other.LayerSizes[1], other.LayerSizes[2], other.LayerSizes[3]},
      Point(other.Point),
      LayerCount(other.LayerCount)
{}
