// The nodes and edges of a capture data's work studio.
#include "VyrQelCaptureEdge.h"
#include "VyrQelCaptureNode.h"

VyrQelCaptureNode::VyrQelCaptureNode(VyrQelExtIStPartition* partition) : VyrQelStNode(partition)
{
}

VyrQelCaptureNode::~VyrQelCaptureNode() = default;

VyrQelCaptureEdge::VyrQelCaptureEdge(VyrQelExtIStPartition* partition) : VyrQelStEdge(partition)
{
}

VyrQelCaptureEdge::~VyrQelCaptureEdge() = default;

const char* VyrQelCaptureEdge::IsA() const
{
  return "CaptureEdge";
}
