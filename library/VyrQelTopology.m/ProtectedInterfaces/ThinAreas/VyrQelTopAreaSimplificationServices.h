// The upkeep of the thin areas across a topology edit. Each edit of the area-aware edits calls
// these services just before the modifier changes the topology (before = true: detach, prepare)
// and just after (before = false: move the positions to the new objects, re-attach, record). An
// area that degenerates is marked deleted and no longer listed. Touched edges are appended to
// modifiedEdges, touched areas to modifiedAreas.
#pragma once

#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelTopAreaManager;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopVertex;

class VyrQelTopAreaSimplificationServices
{
public:
  // Before: moves the domain's areas into areas (when given) and empties the domain's list.
  // After: puts every live area of areas back on the list of its own current domain.
  // E_UNEXPECTED without manager, or without domain (before) or array (after).
  static HRESULT UpdateAreasOnDomainModification(bool before, VyrQelTopAreaManager* manager,
                                                 VyrQelTopDomain* domain, VyrQelArrayOfPtr* areas);
  // Around the activation of an edge from vertex1 to vertex2 between the edge uses use1 and use2.
  // Before: moves the areas of the domain whose positions will lie on the other side of the new
  // edge. After: records the fully active edges at both vertices. E_UNEXPECTED without manager or
  // vertices, or without modifiedEdges (after).
  static HRESULT UpdateAreasOnEdgeActivation(bool before, VyrQelTopAreaManager* manager, VyrQelTopEdgeUse* use1,
                                             VyrQelTopEdgeUse* use2, VyrQelTopVertex* vertex1,
                                             VyrQelTopVertex* vertex2, VyrQelListOfTopologicalObject* modifiedEdges);
  // Around the cut of edge at abscissa by vertex into newEdge1 (start side) and newEdge2. Before:
  // splits the areas whose sides span the cut. After: moves the positions onto the new edges.
  static HRESULT UpdateAreasOnEdgeCut(bool before, VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                      double abscissa, VyrQelTopVertex* vertex, VyrQelTopEdge* newEdge1,
                                      VyrQelTopEdge* newEdge2, VyrQelListOfTopologicalObject* modifiedEdges,
                                      VyrQelArrayOfPtr* modifiedAreas);
  // After the inactivation of edge: its areas are dropped or moved to the merged domain.
  static HRESULT UpdateAreasOnEdgeInactivation(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                               VyrQelArrayOfPtr* modifiedAreas);
  // Around the inactivation of vertex between edge1 and edge2. Before: prepares the positions at
  // the vertex. After: moves them onto the merged edge and re-attaches the areas that survive.
  static HRESULT UpdateAreasOnVertexInactivation(bool before, VyrQelTopAreaManager* manager, VyrQelTopEdge* edge1,
                                                 VyrQelTopEdge* edge2, VyrQelTopVertex* vertex,
                                                 VyrQelListOfTopologicalObject* modifiedEdges,
                                                 VyrQelArrayOfPtr* modifiedAreas);
};
