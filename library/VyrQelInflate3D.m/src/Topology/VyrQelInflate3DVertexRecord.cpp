// The head of a topology vertex and of its copies.
#include "VyrQelInflate3DVertexRecord.h"

#include "VyrResult.h"

void VyrQelInflate3DVertexRecord::PrintCoordinates() const
{
  VYR_NOT_YET("inflate: vertex coordinates print");
}
