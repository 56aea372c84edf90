// The head of a topology vertex and of its copies.
#include "VyrQelInflate3DVertexRecord.h"

#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

void VyrQelInflate3DVertexRecord::PrintCoordinates() const
{
  const double* xyz = _node ? _node->GetCoordinates() : nullptr;
  if (!xyz)
    return;
  for (const VyrTrace* channel : {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef})
    if (channel)
      channel->TraPrint("    Vertex coordinates: %f,  % f, %f\n", xyz[0], xyz[1], xyz[2]);
}
