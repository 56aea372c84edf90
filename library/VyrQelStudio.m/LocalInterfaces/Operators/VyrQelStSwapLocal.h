// Helpers shared by the sources of the swap operator: the connectivity of a face of three or four
// nodes, and the faces of a combination of a polygon.
#pragma once

class VyrIQelConnectivity;
class VyrQelStNode;

namespace VyrQelStSwapLocal
{
VyrIQelConnectivity* ConnectivityFor(int nbNodes);
// The faces of combination k of a polygon, in the order of creation: counts[i] nodes in faces[i].
// Returns the number of faces (2), or 0 for a polygon that is not of 4, 5 or 6 nodes.
int CombinationFaces(int nbNodes, VyrQelStNode* const* p, int k, VyrQelStNode* faces[2][4], int counts[2]);
}  // namespace VyrQelStSwapLocal
