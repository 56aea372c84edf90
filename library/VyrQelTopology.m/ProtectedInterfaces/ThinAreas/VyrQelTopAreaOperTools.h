// The topology edits of the thin-area simplification: the same edits as the modifier's, with the
// thin areas of an area manager brought up to date before and after, so that they stay consistent
// with the topology. The areas touched are appended to impactedAreas, the edges and vertices
// changed to modified.
#pragma once

#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopAreaOperTools
{
public:
  static HRESULT ActivateVertex(VyrQelTopAreaManagerSimplification* manager, VyrQelTopVertex* vertex,
                                VyrQelTopEdge*& first, VyrQelTopEdge*& second, VyrQelArrayOfPtr& impactedAreas,
                                VyrQelListOfTopologicalObject& modified);
  // mode as the modifier's ActivateEdge.
  static HRESULT ActivateEdge(VyrQelTopAreaManagerSimplification* manager, VyrQelTopEdge* edge, int mode,
                              VyrQelArrayOfPtr& impactedAreas, VyrQelListOfTopologicalObject& modified);
  // Cuts the edge at abscissa (a length along its tessellation), or takes an existing vertex within
  // tolerance; edges receives the two pieces of a cut.
  static HRESULT CreateVertexOnEdge(VyrQelTopAreaManagerSimplification* manager, VyrQelTopEdge* edge,
                                    double abscissa, double tolerance, VyrQelTopVertex*& vertex,
                                    VyrQelTopEdge* edges[2], VyrQelArrayOfPtr& impactedAreas,
                                    VyrQelListOfTopologicalObject& modified);
};
