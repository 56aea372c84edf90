// The topology edits of the thin-area simplification: the modifier's edits, each framed by the
// upkeep of the thin areas before and after it, so that the areas stay attached to a valid
// topology. Areas taken off a domain's list before an edit are always put back after it. Each
// edit appends the areas it touched to modifiedAreas and the edges it changed to modifiedEdges;
// either may be null, and then nothing is recorded there. Every failure prints one line on the
// print channel and returns a code; nothing is rolled back in the topology.
#pragma once

#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelTopAreaManager;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopEdgeWire;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrQelTopAreaOperTools
{
public:
  // Activates an inactive vertex inside a merged edge, which it splits into first and second.
  // S_FALSE for a vertex already fully active; E_INVALIDARG without manager or vertex; E_FAIL
  // when the vertex lies in no merged edge of a solid or of a topology without external contour.
  static HRESULT ActivateVertex(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex, VyrQelTopEdge*& first,
                                VyrQelTopEdge*& second, VyrQelArrayOfPtr* modifiedAreas,
                                VyrQelListOfTopologicalObject* modifiedEdges);
  // Activates an inactive edge, its end vertices first. uses (may be null) are the two edge uses
  // between which the edge will run, on the contours it cuts; without them only the domain's areas
  // are kept up. S_OK at once for an active edge; E_INVALIDARG for an edge that cannot be active.
  static HRESULT ActivateEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, VyrQelTopEdgeUse* const* uses,
                              VyrQelArrayOfPtr* modifiedAreas, VyrQelListOfTopologicalObject* modifiedEdges);
  // Cuts the edge at abscissa (a length along its tessellation from its start), or takes an end
  // vertex within tolerance when the modifier prefers it; edges receives the two sides of a cut.
  // E_INVALIDARG for a negative tolerance or an abscissa outside the edge.
  static HRESULT CreateVertexOnEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, double abscissa,
                                    double tolerance, VyrQelTopVertex*& vertex, VyrQelTopEdge* edges[2],
                                    VyrQelArrayOfPtr* modifiedAreas, VyrQelListOfTopologicalObject* modifiedEdges);
  // Joins two fully active vertices of domain by an edge across it: the shortest existing edge
  // between them in the domain shorter than maxReuseLength, activated, or a new one, refused when
  // it runs more than 6 times the straight distance. uses (may be null) as in ActivateEdge. value
  // is cleared and never filled; modifiedAreas is not used.
  static HRESULT CreateSplitEdge(VyrQelTopAreaManager* manager, VyrQelTopVertex* const* vertices,
                                 VyrQelTopDomain* domain, VyrQelTopEdgeUse* const* uses, double maxReuseLength,
                                 VyrQelTopEdge*& edge, VyrQelTopologicalObject*& value,
                                 VyrQelArrayOfPtr* modifiedAreas, VyrQelListOfTopologicalObject* modifiedEdges);
  // Inactivates the edge, merging the domains on its sides into domain. angleLimit (degrees): the
  // faces along the edge must make at least that angle; a negative limit is the face curvature
  // angle plus 90 degrees, a limit up to 1e-6 skips the test. With inactivateVertices the end
  // vertices are merged away too where the geometry allows.
  static HRESULT InactivateEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, VyrQelTopDomain*& domain,
                                VyrQelArrayOfPtr* modifiedAreas, VyrQelListOfTopologicalObject* modifiedEdges,
                                double angleLimit, unsigned char inactivateVertices);
  // Inactivates a degree-2 vertex, merging its two edges into merged. With geometryCheck the
  // vertex must be flat enough for the vertex tangency angle. S_FALSE for a vertex that cannot be
  // active; E_FAIL for an inactive one.
  static HRESULT InactivateVertex(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex,
                                  VyrQelTopEdgeWire*& merged, VyrQelArrayOfPtr* modifiedAreas,
                                  VyrQelListOfTopologicalObject* modifiedEdges, unsigned char geometryCheck);
  // Inactivates the dangling micro edges (for size and lengthBound) hanging at the listed
  // vertices, and those that hang once these are gone; a flat degree-2 vertex at the far end is
  // merged away first. work is scratch. The list is empty at the end.
  static void InactivateSmallEdges(VyrQelTopAreaManager* manager, VyrQelListOfTopologicalObject& vertices,
                                   VyrQelListOfTopologicalObject& work, double size, double lengthBound,
                                   VyrQelArrayOfPtr* modifiedAreas, VyrQelListOfTopologicalObject* modifiedEdges);
};
