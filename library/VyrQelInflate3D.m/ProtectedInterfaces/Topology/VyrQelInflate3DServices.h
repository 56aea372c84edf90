// Questions about a studio shell mesh that the inflation asks everywhere: faces around nodes and
// edges, normals and opening angles, continuations of junction and feature edges, fans of faces.
//
// Angles are in radians. The opening angle of two faces on an edge is pi when they lie flat and
// smaller as they fold, 0 folded back. Distances are measured between the nodes' points on support.
// A function that returns a result code gives E_INVALIDARG for a null argument; the others return
// null, false, -1.0 or pi.
#pragma once

#include "VyrResult.h"

#include <span>

class VyrMathLine;
class VyrMathPlane;
class VyrMathPoint;
class VyrMathVector;
class VyrQelExtIStPartition;
class VyrQelHashPTab;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStudioBase;

class VyrQelInflate3DServices
{
public:
  VyrQelInflate3DServices() = delete;

  // A new node of the partition at (1 - t) a + t b; null on missing input or a failed creation.
  static VyrQelStNode* CreateNodeBetween(VyrQelStNode* a, VyrQelStNode* b, VyrQelExtIStPartition* partition,
                                         double t);
  // The unit vector in the face, across the edge, at the node: N x D, negated when the face runs the
  // edge backwards. The first form takes the edge's only face (E_FAIL when it has not exactly one).
  static HRESULT ComputeInPlaneNormal(VyrQelStNode* node, VyrQelStEdge* edge, VyrMathVector& normal);
  static HRESULT ComputeInPlaneNormal(VyrQelStNode* node, VyrQelStEdge* edge, VyrQelStFace* face,
                                      VyrMathVector& normal);
  // The direction in which the shell goes on beyond a boundary node.
  static HRESULT ComputeBoundaryDirection(VyrQelStNode* node, VyrMathVector& direction);
  // The face's unit main normal.
  static HRESULT ComputeFaceNormal(VyrQelStFace* face, VyrMathVector& normal);
  // The plane through a with the directions to b and c, owned by the caller; null when a node or its
  // coordinates are missing or the directions are parallel.
  static VyrMathPlane* CreatePlane(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c);
  // The first edge of the node, other than `edge`, that bounds the face.
  static VyrQelStEdge* GetOtherEdgeOfFace(VyrQelStFace* face, VyrQelStNode* node, VyrQelStEdge* edge);
  // The opening angle of two faces on their common edge, or of the two faces of a manifold edge.
  static HRESULT ComputeOpeningAngle(VyrQelStFace* a, VyrQelStFace* b, double& angle);
  static HRESULT ComputeOpeningAngle(VyrQelStEdge* edge, double& angle);
  // The same measured about the given edge's direction, so in [0, 2 pi).
  static HRESULT ComputeSignedOpeningAngle(VyrQelStFace* a, VyrQelStFace* b, VyrQelStEdge* edge,
                                           double& angle);
  // The angle of two edges at their common node: pi for a straight continuation.
  static HRESULT ComputeEdgeAngle(VyrQelStEdge* a, VyrQelStEdge* b, double& angle);
  // The list's node nearest to the node (the first of equal ones); null and NaN when there is none.
  static VyrQelStNode* GetNearestNode(VyrQelStNode* node, const VyrQelStListOfObjects& nodes,
                                      double& distance);
  // The midpoint of the closest points of two lines; E_FAIL unless the lines are in general position.
  static HRESULT ComputeLinesMidpoint(const VyrMathLine& a, const VyrMathLine& b, VyrMathPoint& midpoint);
  // -1.0 when a node or its position is missing.
  static double GetSquaredDistance(VyrQelStNode* a, VyrQelStNode* b);
  // The first face around the node whose nodes include a, b (and c).
  static VyrQelStFace* FindFace(VyrQelStNode* node, VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c);
  static VyrQelStFace* FindFace(VyrQelStNode* node, VyrQelStNode* a, VyrQelStNode* b);
  // The only face of the edge (a, b) whose nodes do not include c.
  static VyrQelStFace* GetOtherFaceOfEdge(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c);
  // The edge's face when it has exactly one.
  static VyrQelStFace* GetSingleFace(VyrQelStEdge* edge);
  // The face's edge between a and b, in either order.
  static VyrQelStEdge* GetEdgeOfFace(VyrQelStFace* face, VyrQelStNode* a, VyrQelStNode* b);
  // Every face of every edge of the node, each once (a mid-side node: its edge's faces). E_FAIL when none.
  static HRESULT GetLinkedFaces(VyrQelStNode* node, VyrQelStListOfObjects& faces);
  // Adds once each face around a node of the list with at least `minimum` of its nodes in the list.
  static HRESULT GetFacesOfNodes(const VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& faces,
                                 int minimum);
  // The end nodes of free edges of the face partitions around which the faces form only open fans.
  static HRESULT CollectOpenBoundaryNodes(VyrQelStudioBase* studio, VyrQelHashPTab& nodes);
  // The node's shortest edge and its length; -1.0 and null when the node has no edge.
  static double GetShortestEdge(VyrQelStNode* node, VyrQelStEdge*& edge);
  // The only other junction edge at the node with as many faces, when the node has four edges or more.
  static VyrQelStEdge* GetJunctionContinuation(VyrQelStEdge* junction, VyrQelStNode* node);
  // The feature edge that continues `edge` at the node, with its angle to it.
  static VyrQelStEdge* GetBestContinuation(VyrQelStNode* node, VyrQelStEdge* edge, double& angle, bool below,
                                           bool sharpLimit, double referenceAngle);
  // Of the node's other manifold edges, the one most nearly straight on from `edge`; null and 0 when none.
  static VyrQelStEdge* GetStraightestEdge(VyrQelStNode* node, VyrQelStEdge* edge, double& angle);
  // The first node linked to a that is also linked to b.
  static VyrQelStNode* GetCommonLinkedNode(VyrQelStNode* a, VyrQelStNode* b);
  // Appends the nodes linked to the node that are in the list (`inside`) or not in it.
  static HRESULT GetLinkedNodes(VyrQelStNode* node, const VyrQelStListOfObjects& list, bool inside,
                                VyrQelStListOfObjects& linked);
  // A node other than `excluded` joined by an edge to a and by an edge to b.
  static VyrQelStNode* GetCommonNeighbour(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* excluded);
  // The edge's first end node that is not `node`.
  static VyrQelStNode* GetOtherNode(VyrQelStEdge* edge, VyrQelStNode* node);
  // The fourth node of the quadrangle at a that holds a, b and c.
  static VyrQelStNode* GetFourthNode(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c);
  // The first manifold edge of the node, other than a and b, whose opening angle is below `limit`.
  static VyrQelStEdge* FindSharpEdge(VyrQelStNode* node, VyrQelStEdge* a, VyrQelStEdge* b, double limit);
  // -1.0 when undefined or zero.
  static double GetEdgeLength(VyrQelStEdge* edge);
  // The faces around the node from `face` on `edge`, face by face across manifold edges, up to a
  // stop edge, an edge that is not manifold, a dead end or a full turn.
  static HRESULT GetFan(VyrQelStNode* node, VyrQelStEdge* edge, VyrQelStFace* face,
                        std::span<VyrQelStEdge* const> stops, VyrQelStListOfObjects& fan);
  // Whether the fan around the node from `face` on `edge` closes on itself; `visited` gets its edges.
  static bool HasClosedFan(VyrQelStNode* node, VyrQelStEdge* edge, VyrQelStFace* face,
                           VyrQelHashPTab& visited);
  // At least three edges, of which exactly one, or three or more, are junction edges.
  static bool IsJunctionEnd(VyrQelStNode* node);
  static bool IsOpenBoundaryNode(VyrQelStNode* node);
  static bool HasFreeEdge(VyrQelStNode* node);
};
