// The base of the computations that cut the face of a bead, a dart or a flange into four- and
// three-sided blocks along split lines. A split line joins two split points (VyrQelStSplitPoint) on
// the boundary loops of the face; the blocks are what is left once the face is cut along every line
// that was kept. This class holds the skeleton, the sub-partitions and the numbers of elements that
// the specifications read back, the shapes of the boundary curves, and the shared machinery: the
// generic split-line computation, vertices at split points, cuts along paths, measures along the
// boundary loops, split-point adjustment and line filtering.
//
// A loop is the list of one contour's edges in contour order with a one-based list of their
// orientations (> 0: the edge runs along the loop); a chain is such a pair read without wrapping; a
// position is an element index and an abscissa on it. Angles are in degrees about the support normal.
//
// Nothing here makes studio objects except the vertices at split points and the cuts.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStPartitioningComputation.h"
#include "VyrRawCollint.h"

class VyrQelArrayOfPtr;
class VyrQelMedialSkeleton;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelTessCurveShape;
class VyrQelTessSupport;
struct VyrQelStSplitPoint;

class VyrQelStMultiBlockComputation : public VyrQelStPartitioningComputation
{
public:
  // Filter flags of the opposite-point searches.
  enum OppositeFilter : int {
    AnyEdge = 0,
    OnSharedEdge = 1,  // the far end on an edge that bounds more than one face
    OnFreeEdge = 2,    // on an edge that bounds this face only
  };

  VyrQelStMultiBlockComputation() = default;
  ~VyrQelStMultiBlockComputation() override;

  // Appends the split lines of the face to A and B (their records are the caller's). The generic
  // computation: candidate points from the curve shapes, their opposite ends, the skeleton and
  // transition lines, then the filters.
  virtual HRESULT ComputeSplitLinePoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);

  // The test that every new split line passes: its neighbouring lines and corners at both ends.
  HRESULT FindSplitLineNeighbours(VyrIQelStPartition* edge1, VyrIQelStPartition* edge2, double abscissa1,
                                  double abscissa2, VyrIQelStPartition* face, VyrQelTessSupport* support,
                                  VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B, int neighbour[2],
                                  VyrIQelStPartition* corner[2], double distance[2]);

  // Multi-block initialisation, then the partitioning one.
  HRESULT Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize);
  // The shape of every bounding edge of the face into CurveShapes.
  HRESULT ComputeCurveShapes(VyrIQelStPartition* face, double meshSize);
  // The recorded shape, or null.
  VyrQelTessCurveShape* GetCurveShape(VyrIQelStPartition* edge);
  // A vertex at every split point of the array (the two arrays of the lines one after the other; a
  // record may come twice); vertices receives record -> vertex.
  HRESULT CreatePartitionsFromSplitPoints(VyrIQelStudio* studio, VyrQelArrayOfPtr& splitPoints,
                                          VyrQelMapPtrToPtr& vertices);
  // Split points, vertices and connections (vertex -> new list of vertices) of the face, with the
  // split type of each connection.
  HRESULT CreateSplitLines(VyrIQelStPartition* face, VyrRawCollint& types, VyrQelMapPtrToPtr& connections);
  // Cuts along a path between every two connected vertices; created receives every new edge.
  HRESULT Split2D(VyrQelMapPtrToPtr& connections, VyrRawCollint& types, VyrQelStListOfPartitions& created);
  // A copy of the recorded list; the list is left as it was when none is recorded.
  HRESULT GetSubPartitions(VyrIQelStPartition* partition, VyrQelStListOfPartitions& list);
  // The recorded number; left as it was when none is recorded.
  HRESULT GetNbElements(VyrIQelStPartition* edge, int& nbElements);

  // Candidate split points from the curve shapes (appended to R, the caller's).
  HRESULT ComputeCornerSplitPoints(VyrIQelStPartition* face, VyrQelTessSupport* support, VyrQelArrayOfPtr& R);
  HRESULT ComputeConcaveSplitPoints(VyrIQelStPartition* face, VyrQelTessSupport* support,
                                    VyrQelArrayOfPtr& R);
  HRESULT ComputeBeadBorderSplitPoints(VyrIQelStPartition* face, VyrQelTessSupport* support,
                                       VyrQelArrayOfPtr& R);
  // The nearest reachable point of the candidate edges facing A; B is new and the caller's.
  HRESULT ComputeClosestOppositeSplitPoint(VyrQelStSplitPoint* A, VyrQelStListOfPartitions& candidates,
                                           VyrIQelStPartition* face, VyrQelTessSupport* support, int filter,
                                           VyrQelStSplitPoint*& B);
  // Lines square across a strip where its sides stop running parallel, walking the medial edges in
  // the direction +1 or -1.
  HRESULT ComputeSkeletonSplitLines(VyrIQelStPartition* face, VyrQelTessSupport* support, int direction,
                                    VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  // Chooses between the backward and forward positions of a walk along the loop and applies the end
  // rule with distribution snapping.
  HRESULT PlaceSplitEnd(double& abscissa, int& position, VyrQelStNode*& node, VyrIQelStPartition*& edge,
                        double backwardAbscissa, int backwardPosition, VyrQelStNode* backwardNode,
                        double forwardAbscissa, int forwardPosition, VyrQelStNode* forwardNode,
                        VyrQelStListOfPartitions* loop, VyrIQelStPartition* face, VyrQelTessSupport* support,
                        int sense);
  // Lines cast square to the boundary where it turns from curved to straight (single-loop faces).
  HRESULT ComputeTransitionSplitLines(VyrIQelStPartition* face, VyrQelTessSupport* support,
                                      VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);

  // The medial skeleton of the face into Skeleton.
  HRESULT ComputeMedialAxis(VyrIQelStPartition* face);
  // The opposite end of A through the medial axis, else the closest one; B is new and the caller's.
  HRESULT ComputeOppositeSplitPoint(VyrQelStSplitPoint* A, VyrQelStListOfPartitions& candidates,
                                    VyrIQelStPartition* face, VyrQelTessSupport* support, int filter,
                                    VyrQelStSplitPoint*& B);

  // Adjustment of split-line ends along their loops.
  bool IsStraightCurve(VyrIQelStPartition* edge);
  bool IsOnStraightSegment(VyrQelStSplitPoint* point);
  HRESULT AdjustSplitAbscissa(VyrIQelStPartition* edge, double& abscissa, VyrIQelStPartition* face,
                              VyrQelTessSupport* support, VyrQelStNode* node, const double* target,
                              int distribution);
  // Moves A so that the line meets the boundary at B as squarely as possible.
  HRESULT SlideSplitPoint(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B, VyrIQelStPartition* face,
                          VyrQelTessSupport* support);
  // Moves B to the foot of the perpendicular from A.
  HRESULT SquareSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B, VyrIQelStPartition* face,
                          VyrQelTessSupport* support);
  HRESULT OptimizeCornerSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B, VyrIQelStPartition* face,
                                  VyrQelTessSupport* support);
  // The adjustments chained; with both ends on curved parts one end is projected along the direction
  // (which may come back reversed). loops holds the face's loop lists.
  HRESULT ImproveSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B, VyrQelArrayOfPtr& loops,
                           VyrIQelStPartition* face, VyrQelTessSupport* support, double direction[3],
                           int loopA, int loopB, int project);

  // Line filters: a removed line has both records deleted and both entries nulled.
  HRESULT RemoveCrossingSplitLines(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  HRESULT RemoveUnreachableSplitLines(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  HRESULT RemoveUnpairedSplitPoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);

  // Measures on the boundary loops. Out values start empty (index -1, lengths and angles -1.0,
  // pointers null).
  static HRESULT SnapToNearestNode(VyrIQelStPartition* edge, double& abscissa, VyrQelStNode*& node);
  static HRESULT SnapToDistribution(VyrIQelStPartition* edge, double meshSize, double& abscissa,
                                    int nearEnds);
  static HRESULT GetLoopOfCurve(VyrIQelStPartition* edge, VyrIQelStPartition* face, int& position,
                                int& loopIndex, VyrQelStListOfPartitions* loop, VyrRawCollint* orientations);
  // flag 0 for a free edge (its exported edge bounds one face), 1 otherwise.
  static HRESULT IsSharedCurve(VyrIQelStPartition* partition, unsigned char& flag);
  static HRESULT ComputeChainLength(VyrQelStListOfPartitions& chain, double& length);
  // The length between two positions; with the second before the first both are swapped in place
  // and sense is -1.
  static HRESULT ComputeLengthAlongChain(VyrQelStListOfPartitions& chain, VyrRawCollint& orientations,
                                         int* indices, double* abscissas, double& length, int& sense);
  // From the first end to the position (side 1) or from the position to the last end (side -1).
  static HRESULT ComputeLengthFromChainEnd(VyrQelStListOfPartitions& chain, VyrRawCollint& orientations,
                                           int index, double abscissa, int side, double& length);
  static HRESULT LocateOnChain(double length, int side, VyrQelStListOfPartitions& chain,
                               VyrRawCollint& orientations, int& index, double& abscissa);
  static HRESULT ComputePointDistance(VyrIQelStPartition* const* edges, const double* abscissas,
                                      double& distance);
  static HRESULT WalkAlongLoop(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations, int index,
                               double& abscissa, double distance, int snap, VyrQelStNode*& node,
                               int& backwardIndex, double& backwardAbscissa, VyrQelStNode*& backwardNode,
                               int& forwardIndex, double& forwardAbscissa, VyrQelStNode*& forwardNode);
  // The first corner before and after the position.
  static HRESULT FindStraightSide(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                  VyrQelTessSupport* support, int index, double abscissa,
                                  double angleTolerance, double walk, int& backwardIndex,
                                  VyrIQelStPartition*& backwardVertex, double& backwardLength,
                                  double& backwardAngle, int& forwardIndex,
                                  VyrIQelStPartition*& forwardVertex, double& forwardLength,
                                  double& forwardAngle);
  // The interior angle of the loop at the position.
  static HRESULT ComputeLoopAngle(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                  VyrQelTessSupport* support, int index, double abscissa, double distance,
                                  double& angle);
  // The two angles that the line from (i, a) to (j, b) makes with the loop at (i, a).
  static HRESULT ComputeSplitAngles(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                    VyrQelTessSupport* support, int i, double a, int j, double b,
                                    double distance, double& angle1, double& angle2);
  // The angle of one curve at a point between two chords of the given length.
  static HRESULT ComputeCurveAngle(VyrIQelStPartition* edge, int sense, VyrQelTessSupport* support,
                                   double& abscissa, double distance, double& angle, VyrQelStNode*& node);
  // The two curve points at chord distance from P.
  static HRESULT ComputeOffsetPoints(VyrIQelStPartition* edge, double abscissa, const double P[3],
                                     double after[3], double before[3], double distance, int iterations);
  // 180 minus the angle between the two oriented tangents.
  static HRESULT ComputeTangentAngle(const int* indices, const double* abscissas,
                                     VyrQelStListOfPartitions& loop1, VyrQelStListOfPartitions& loop2,
                                     VyrRawCollint& orientations1, VyrRawCollint& orientations2,
                                     double& angle);
  static HRESULT FindClosestCurve(const double point[3], VyrQelStListOfPartitions& partitions, int& index,
                                  double& abscissa, double& distance, VyrQelStNode*& node,
                                  VyrIQelStPartition*& partition);
  // The first (or, with nearest, the nearest) crossing of the ray with the curves of the list.
  static HRESULT CastRay(VyrQelStListOfPartitions& partitions, const double origin[3], const double normal[3],
                         const double direction[3], double minDistance, int& index, double& abscissa,
                         double& distance, int nearest);

  VyrQelMedialSkeleton* Skeleton = nullptr;  // one reference held; made by ComputeMedialAxis only
  VyrQelMapPtrToPtr SubPartitions;  // partition -> owned VyrQelStListOfPartitions (of borrowed partitions)
  VyrQelMapPtrToInt NbElements;     // edge -> number of elements wanted
  VyrQelMapPtrToPtr CurveShapes;    // bounding edge -> owned VyrQelTessCurveShape
};
