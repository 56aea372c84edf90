// The links between an edge and the external edges laid on it hold a reference each way.
#pragma once

class VyrQelTopEdge;

namespace VyrQelTopEdgeLinks
{
// Takes the edge out of every linked edge, which gives back the reference it held on the edge, and
// releases the reference the edge held on each; the edge's list of links is left empty.
void LeaveAll(VyrQelTopEdge& edge);
}  // namespace VyrQelTopEdgeLinks
