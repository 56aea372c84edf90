// An edge of the advancing front, from node A to node B, in the ring of its loop; the unmeshed region
// lies on the side of its inward direction. Edges come from the named pool "VyrQelF2DFrontEdge".
//
// The placements of new points (`Compute...Vertices`) answer 0 on success and 1 when a point is
// missing or the adjustment fails; they give the new points the level min(level A, level B) + 1.
#pragma once

#include "VyrMemoryPool.h"

#include <cstddef>
#include <cstdint>

class VyrIQelSizeMap;
class VyrQelF2DFrontComp;
class VyrQelF2DFrontNode;
class VyrQelF2DPoint;
class VyrQelF2DTriangle;

class VyrQelF2DFrontEdge
{
public:
  // A front edge: box, inward direction, no links.
  VyrQelF2DFrontEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end, VyrQelF2DFrontComp* component,
                     std::int32_t identifier);
  // A temporary edge of a candidate: only the nodes.
  VyrQelF2DFrontEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end);
  virtual ~VyrQelF2DFrontEdge();
  VyrQelF2DFrontEdge(const VyrQelF2DFrontEdge&) = delete;
  VyrQelF2DFrontEdge& operator=(const VyrQelF2DFrontEdge&) = delete;

  VYR_DECLARE_POOL(VyrQelF2DFrontEdge)

public:
  void UpdateGeometry();
  double GetLength() const;
  void GetMiddle(double middle[3]) const;
  // Length over the geometric mean of the end sizes; 0 when a size is not positive.
  double GetRelativeLength() const;
  // Steps forward (backward) along the ring to an edge that ends (starts) at `node`; -1 when not met.
  int IndexOfEnd(const VyrQelF2DFrontNode* node) const;
  int IndexOfStart(const VyrQelF2DFrontNode* node) const;
  // Distance between the closest points of both lines when both parameters lie in [-margin,
  // 1 + margin]; the largest double otherwise and for parallel edges.
  double GetDistanceToEdge(const VyrQelF2DFrontEdge* other, double margin) const;
  double GetDistanceToNode(const VyrQelF2DFrontNode* node) const;
  VyrQelF2DFrontEdge* FindNearestEdge(int count, VyrQelF2DFrontEdge** edges, double margin,
                                      double& distance) const;
  VyrQelF2DFrontNode* FindNearestNode(int count, VyrQelF2DFrontNode** nodes, double& distance) const;
  // True when the edge crosses one of the non-null triangles.
  bool IsInCandidates(int count, VyrQelF2DTriangle** triangles) const;
  void SetPivotEdges();

  // Places C and D ahead of the edge, for a quadrangle; `size` is a length.
  int ComputeIdealVertices(int kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size);
  int ComputeIdealVerticesSizeMap(int kind, VyrIQelSizeMap* sizeMap, VyrQelF2DPoint* c, VyrQelF2DPoint* d,
                                  double size);
  int ComputeLayerVertices(int kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size);
  int ComputeNodeLayerVertices(VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size);
  // The layered placement; -1 when an end or a neighbour is missing.
  int ComputeLayeredVertices(int& kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size);
  // Places the apex of a triangle; true when it failed: a missing point, or a move that the
  // support stopped short (a copy of A moved twice as far ends within a tenth of |A - P| of P).
  // True is a failure, never "P could be moved freely": the triangle mesher gives the candidate on
  // such an apex the worst quality.
  bool ComputeTriangleVertex(VyrIQelSizeMap* sizeMap, float size, VyrQelF2DPoint* apex);
  // Moves `q` towards the distances sqrt(size(q) s1) from r1 and sqrt(size(q) s2) from r2.
  int AdjustToSizes(VyrIQelSizeMap* sizeMap, const VyrQelF2DPoint* r1, const VyrQelF2DPoint* r2, double s1,
                    double s2, VyrQelF2DPoint* q, double& correction);

  // Puts `p` at `q` (or where it is) moved by `distance` along the unit direction, on the support.
  static int PlacePoint(VyrQelF2DPoint* p, const VyrQelF2DPoint* q, const double direction[3],
                        double distance);
  // 1 converged, 0 not converged, -1 no solution (the plain offset).
  static int ComputePosition(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2,
                             const VyrQelF2DPoint* other, double angle, const double direction[3],
                             double size, double position[3], double& heightTarget, double& distanceTarget);

  double Box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // minimum x, y, z, maximum x, y, z
  double Inward[3] = {0.0, 0.0, 0.0};
  VyrQelF2DFrontNode* Start = nullptr;
  VyrQelF2DFrontNode* End = nullptr;
  VyrQelF2DFrontComp* Component = nullptr;
  VyrQelF2DFrontEdge* Previous = nullptr;
  VyrQelF2DFrontEdge* Next = nullptr;
  std::int32_t Identifier = 0;
  std::int32_t PriorityGroup = 0;  // 0 unset; 500 for the other loops in layered mode
  std::int32_t Washer = 0;         // 1 on a circular hole contour with a washer
  std::int32_t Imposed = 0;        // 1 when an element imposed around a hole starts on the edge
  std::int32_t QueryStamp = 0;     // of the grid's searches
  std::int32_t Rank = 0;           // in the ring, valid while `RankStamp` is the loop's
  std::uint64_t RankStamp = 0;
};
