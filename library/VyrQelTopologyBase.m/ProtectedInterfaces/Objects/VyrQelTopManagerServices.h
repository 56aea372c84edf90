// Queries and small edits on the topology of one manager: grouping and connectivity of faces, the
// domain made of a set of faces, vertices and support edges, cutting a closed wire into pieces,
// distances between an external vertex and the topology, how two faces touch, a straight dummy
// edge between two vertices, and three functions on int flag words.
//
// Static functions without state. Output lists are filled with pointers the caller does not own;
// wires and arrays made here belong to the caller. A marking key reserved for a query is released
// before it returns. Distances are lengths; an unmeasured one is the largest double.
#pragma once

#include "VyrResult.h"

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapUIntToPtr;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeExternal;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopVertex;
class VyrQelTopVertexExternal;
class VyrQelTopWire;

class VyrQelTopManagerServices
{
public:
  // The number of holes that separate two faces where they touch.
  static HRESULT CheckHolesBetweenFaces(const VyrQelTopFace* first, const VyrQelTopFace* second, int& count);
  // The closest point of the external edges to the external vertex within maxDistance.
  static HRESULT ClosestPointOnEdge(VyrQelTopManager* manager, VyrQelTopVertexExternal* vertex,
                                    double maxDistance, double point[3], double& distance,
                                    VyrQelTopEdgeExternal*& edge);
  // From the external vertex's CAD point to the edge's CAD geometry near the point at abscissa (a
  // length along the edge); point is not read.
  static HRESULT ComputeGeometricDistance(VyrQelTopVertexExternal* vertex, VyrQelTopEdge* edge,
                                          double point[3], double abscissa, double maxDistance,
                                          double& distance);
  // From the external vertex's CAD point to the CAD points of target and its external links; 1
  // when the external vertex has no CAD vertex.
  static HRESULT ComputeGeometricDistance(VyrQelTopVertexExternal* vertex, VyrQelTopVertex* target,
                                          double tolerance, double& distance);
  // Groups of faces separated by the barrier edges: group number -> new list of faces (the caller
  // deletes the lists).
  static HRESULT ComputeGroupOfFaces(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& barrierEdges,
                                     VyrQelMapUIntToPtr& groups);
  static VyrQelTopEdge* CreateDummyEdgeBetweenVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                       VyrQelTopFace* face);
  // Cuts a closed wire at the vertices, leaving out the listed edges, into at most two new wires.
  static HRESULT DisAssembleWire(VyrQelTopManager* manager, VyrQelTopWire* wire,
                                 VyrQelListOfTopologicalObject* cuts, int direction,
                                 VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2]);
  static HRESULT GetAllVertices(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& edges, int current,
                                VyrQelListOfTopologicalObject& vertices);
  // Edge-connected sets of the faces: groupOf (a new array the caller frees) gives each face's set.
  static HRESULT GetConnexFaces(VyrQelTopManager* manager, unsigned char activeOnly,
                                unsigned char stopAtNonManifold, int count, VyrQelTopFace** faces,
                                int*& groupOf, int& groupCount);
  static HRESULT GetSupportEdges(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& edges, int unused,
                                 short freeOnly);
  // The domain made of exactly these faces; null when none or ambiguous.
  static VyrQelTopDomain* IdentifyDomain(VyrQelTopManager* manager,
                                         const VyrQelListOfTopologicalObject* faces);

  // Flag words. IsFlagged answers word & flag, -1 for a negative flag; the setters ignore one.
  static int IsFlagged(int flag, int word);
  static void SetFlag(int flag, int& word);
  static void SetNotFlag(int flag, int& word);

private:
  static HRESULT FindConnectedFaces(VyrQelTopManager* manager, const unsigned keys[2],
                                    unsigned char activeOnly, unsigned char stopAtNonManifold,
                                    VyrQelTopFace* face, VyrQelHashPTab& reached,
                                    VyrQelListOfTopologicalObject& borderEdges,
                                    VyrQelListOfTopologicalObject& queue);
};
