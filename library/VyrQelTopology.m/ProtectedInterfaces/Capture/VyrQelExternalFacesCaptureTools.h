// What the steps of a faces capture share: a candidate point located on the topology's support, the
// face lists of the bodies given back, and the current edges under a group's boundary. The studio's
// face capture reads the source's element faces on the captured faces through the same services.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

#include <vector>

class VyrCell;
class VyrIQelAssociativity;
class VyrIQelMeshPart;
class VyrQel2DPointOnSupport;
class VyrQelFEEntities;
class VyrQelFace;
class VyrQelListOfFEEntities;
class VyrQelPath;
class VyrQelHashBPTab;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopDomain;
class VyrQelTopManager;

class VyrQelExternalFacesCaptureTools
{
public:
  // The active domain under a candidate point (a point and a unit normal of a captured face), located
  // with `located` (a point on the manager's support), when
  // the support lies within limit (a length) of the point and faces the same way, else null.
  static VyrQelTopDomain* LocateCandidate(VyrQelTopManager* manager, const double point[3], const double normal[3],
                                          double limit, VyrQel2DPointOnSupport& located);
  // The entities that the associativity puts on a cell reached through path: those of the path as
  // it is, else those of its geometry (the path without its cells), as the mesh's export names it.
  static HRESULT GetLinkedEntities(VyrIQelAssociativity* associativity, VyrQelPath* path, VyrCell* cell,
                                   VyrQelListOfFEEntities& entities);
  // The element faces of a set: its faces, or the surface elements of a set of elements (each is its
  // own face 0), when they belong to part (any part when part is null).
  static void GetElementFaces(const VyrQelFEEntities* set, VyrIQelMeshPart* part, std::vector<VyrQelFace>& faces);

  // Deletes the face lists that ComputeGroupOfFaces made, gives back the references of the paths it
  // kept, and empties the three maps.
  static void DeleteFaceGroups(VyrQelMapPtrToPtr& bodyFaces, VyrQelMapPtrToPtr& facePaths,
                               VyrQelMapPtrToPtr& boundaryPaths);
  // The current edges (without duplicates) of the topological edges of the boundary's CAD edges.
  static HRESULT GroupBoundaryEdges(VyrQelTopManager* manager, const VyrListPtrVyrCell& boundary,
                                    VyrQelMapPtrToPtr& boundaryPaths, VyrQelListOfTopologicalObject& edges);

  // The external vertices of degree 2 that an explicit boundary reached only in part: where the
  // boundary's constrained edge ends farther than 2 tolerance (a length) from its CAD vertex it loses
  // its constraint, and where it ends on no CAD vertex the other edge at the vertex takes it.
  static void RepairPartialProjections(VyrQelTopManager* manager, VyrQelTopModifier* modifier,
                                       double tolerance, VyrQelListOfTopologicalObject& vertices);
  // The boundary vertices of degree 3 or more that no source node matches are bypassed: the third
  // edge is rerouted to the far end of the shorter constrained edge (no longer than 0.1 of size, a
  // length) when the source mesh joins both sides. The vertices made are appended to vertices.
  static void ReconnectVertices(VyrQelTopManagerAlgorithms* algorithms, double size,
                                VyrQelListOfTopologicalObject& vertices, VyrQelMapPtrToPtr& objectNodes,
                                const VyrQelHashBPTab& boundaryMeshEdges);
  // The active external vertices of degree 2 that no source node matches are inactivated.
  static void RemoveSurplusVertices(VyrQelTopModifier* modifier, VyrQelListOfTopologicalObject& vertices,
                                    VyrQelMapPtrToPtr& objectNodes);
};
