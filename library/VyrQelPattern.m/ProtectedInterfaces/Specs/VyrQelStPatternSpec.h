// The base of the specifications that mesh one face partition with a fixed pattern of quadrangles
// laid on its ordered boundary (auto-map, bead, half-bead, mapped and mapped-free). It holds what
// they share: the boundary edges in loop order grouped into sides, the orientation and the number
// of mesh edges of each, the corners and bridges of the face, and a work studio holding a pattern
// partition in which a descendant builds its mesh.
//
// A descendant orders the loop, computes its counts in `ComputeNumberOfEdges`, meshes the boundary
// (`MeshBoundary`), builds the work partition, runs its pattern and releases the partition. The per
// edge arrays are indexed like `_Edges`; side k holds the edges `_SideStart`[k] to
// `_SideStart`[k + 1] - 1. The arrays are plain heap blocks (malloc and free): the services below
// hand them out so, and `ResetComputation` and the destructor free them. The studio's loop ordering
// hands out new[] arrays: order the loop with `OrderBoundaryLoop`, which copies them into heap blocks.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>

class VyrIQelLocalSpecification;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathVector;
class VyrQelPatStPartition;
class VyrQelPointOnSupport;
class VyrQelStFace;
class VyrQelStListOfObjects;
struct VyrQelStQualityFilter;
class VyrQelStSpecCondition;
class VyrQelTessCurve;
template <class T>
class VyrQelList;

class VyrQelStPatternSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrQelStPatternSpec)

public:
  static constexpr std::int32_t kDefaultNbLayers = 2;   // of the bead patterns
  static constexpr double kSagSplitRelativeSag = 0.22;  // of the boundary's sag split
  static constexpr double kLengthTolerance = 2.220446049250313e-16;
  static constexpr double kSmallerSizeTolerance = 0.9;  // a propagated segment may shrink so far
  static constexpr double kLargerSizeTolerance = 1.1;   // and grow so far
  static constexpr double kNewPropagationRatio = 5.0;   // of two neighbouring segments
  static constexpr double kNewPropagationGradient = 1.5;
  static constexpr int kMaxPropagationPasses = 3;
  static constexpr double kMaxElementAngle = 135.0;  // in the unit of the angle criteria
  static constexpr double kMaxLengthFactor = 2.0;    // of the studio mesh size
  static constexpr double kBadElementShare = 0.5;
  static constexpr double kFoldedNormalThreshold = -0.5;   // dot product of two triangle normals
  static constexpr double kLayersMinLengthFactor = 1.1;    // on the minimum length of a layer
  static constexpr double kLayersAspectRatioFactor = 1.5;  // on the maximum aspect ratio of a layer
  static constexpr double kLayersDefaultAspectRatio = 5.0;

  // nbCorners: the corners the pattern expects; nbContours: the contours the face must have;
  // notImpacting 1: the boundary edges are not taken as partitions and their counts are adopted.
  VyrQelStPatternSpec(int nbCorners, int nbContours, int notImpacting, int param4);
  ~VyrQelStPatternSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  // UpdateMesh stays abstract: each descendant writes it.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  // `good` is false when the mesh fails the angle check.
  HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int option) override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  HRESULT ComputePartitions() override;

  virtual HRESULT CheckCorners(VyrIQelStPartition* face);
  // The face has no crack, at most one bridge chain and no pinched vertex; then its corners.
  // `status` is always 0; an error "DomainMesherERR_0002" is registered when reportError is set.
  virtual HRESULT CheckDomain(VyrIQelStPartition* face, int reportError, VyrQelStListOfPartitions& corners,
                              int& status);
  // Meshes every boundary edge; nbEdges receives the number of mesh edges made.
  virtual HRESULT MeshBoundary(VyrIQelStPartition* face, int& nbEdges, double relativeSag);
  virtual HRESULT ComputeNumberOfEdges();
  // Corrects in place the abscissas propagated onto boundary edge edgeIndex (`point`: the node
  // position of a closed edge, or null).
  virtual HRESULT AdjustPropagation(int edgeIndex, VyrQelStListOfObjects& nodes, int nbAbscissas,
                                    double* abscissas, VyrQelPointOnSupport* point);

  // The work studio and its pattern partition; S_FALSE when they are built already.
  HRESULT BuildWorkPartition(VyrIQelStPartition* face);
  HRESULT ReleaseWorkPartition();
  // found 1 when an edge of a side is marked; S_FALSE without marks.
  HRESULT HasMarkedEdge(int& found);

  // Layer services of the mapped families (sides 0 and 2).
  HRESULT CondenseSideLayers(int smooth);
  // rowLengths[j]: the length of node row j, rows running from side 0 to side 2.
  HRESULT CondenseLayers(int nbRows, const double* rowLengths, int smooth);
  // A work studio of studios holding a copy of the face with its meshed boundary; the caller owns it.
  HRESULT BuildWorkStudioOfStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio);
  // Quadrangles between two node rows of equal length.
  HRESULT BuildQuadStrip(VyrIQelStPartition* face, VyrQelStListOfObjects& rowA, VyrQelStListOfObjects& rowB);

  // Edge counts of the sides of a loop: side k reaches target[k] after reserveA[k] and reserveB[k]
  // are set aside; a fixed edge keeps fixed[e]. counts is a new malloc'd array for the caller.
  static HRESULT DistributeEdgeCounts(const double* lengths, const int* sideStart, int nbSides,
                                      const int* target, const int* reserveA, const int* reserveB,
                                      const int* fixed, int*& counts);
  // The same from initial counts, held within the sizes; oppositeOf may be null.
  static HRESULT DistributeEdgeCountsWithSizes(const double* lengths, const int* sideStart, int nbSides,
                                               const int* target, const int* reserveA, const int* reserveB,
                                               const int* fixed, const int* initial, int*& counts,
                                               const int* oppositeOf, double size, double minSize,
                                               double maxSize, double ratioLimit);
  // Flags (in the caller's per-edge array) the edges of the sides meshed by propagation.
  static HRESULT MarkFixedSides(int nbSides, const int* sideStart, const double* lengths, const int* target,
                                const int* reserveB, int* flags);
  // Writes `_NbEdges` over the `_NbCorners` sides (and keeps a copy in `_NbEdgesAlt`). With the
  // balancing of opposite sides on, each target becomes its side's new total. E_FAIL unless the loop
  // has one side per corner.
  HRESULT ComputeEdgeCounts(int* target, double size, const double* lengths, const int* reserveA,
                            const int* reserveB, const int* fixed, const int* initial);
  // The boundary points of a four-cornered face at the size: points gets x, y, z triples (malloc'd,
  // for the caller), sideFirstPoint[k] the index of side k's first point.
  static HRESULT ComputeBoundaryPoints(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                       double size, int& nbPoints, double*& points, int sideFirstPoint[4]);

  // Boundary meshing: one edge (a negative relativeSag disables its sag split), one edge from the
  // opposite side's nodes, and the abscissas of those nodes along it (malloc'd, for the caller).
  HRESULT MeshEdge(int edgeIndex, double relativeSag);
  HRESULT MeshPropagatedEdge(int edgeIndex);
  HRESULT ComputePropagatedAbscissas(int edgeIndex, VyrQelStListOfPartitions& chain,
                                     VyrQelStListOfObjects& nodes, int& nbAbscissas, double*& abscissas,
                                     VyrQelPointOnSupport*& point);

  // Element checks.
  HRESULT CheckElementAngles(VyrQelStQualityFilter* filter, bool& good);
  HRESULT GetElementLimits(double& maxAngle, double& maxLength, double& minLength);
  HRESULT CheckElement(VyrQelStFace* face, double maxLength, double minLength, double maxAngle, bool& good);
  HRESULT CheckElementSizes(VyrQelStFace* face, double maxLength, double minLength, double maxAngle,
                            bool& good);
  HRESULT ComputeMeanNormal(VyrIQelStPartition* facePartition, VyrMathVector& normal);
  // coordinates: x, y, z triples, malloc'd, for the caller.
  HRESULT ComputeBoundaryPolygon(VyrIQelStPartition* facePartition, int& nbPoints, double*& coordinates);
  // True when two triangle normals of the face's tessellation have a dot product below threshold.
  bool HasFoldedTessellation(VyrIQelStPartition* facePartition, double threshold);

protected:
  // The number of contours of the specification's face partition; -1 when the specification is not
  // on exactly one face partition.
  int CountContoursOfItsFace();
  // Sets the counts from the contours of its face: a ring (two contours) has two sides and no
  // corner, a face of one contour `corners` corners and as many sides. False, with nothing set,
  // when the specification is not on exactly one face partition.
  bool SetShapeFromContours(int corners);
  // Orders the face's outer loop from the corners into `_Edges`, `_NbSides`, `_SideStart` and
  // `_Orientation` (plain heap blocks, as the rest of the per-edge arrays). With expectedSides above 0,
  // a loop of another number of sides is E_FAIL: the side arrays are read for that many sides.
  HRESULT OrderBoundaryLoop(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners, int expectedSides);
  // The abscissas of the positions offset towards the face by "MaxHeight" (or twice "SizeValue"),
  // and the start point of a closed edge when `point` is given; `computed` is made with new[].
  HRESULT ComputeOffsetAbscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& positions,
                                 VyrQelPointOnSupport* point, int& nbAbscissas, double*& computed);
  // The opposite side's nodes for propagated edge edgeIndex, in its order, and their edges.
  HRESULT CollectOppositeNodes(int edgeIndex, VyrQelStListOfObjects& nodes, VyrQelStListOfPartitions& chain);
  // Frees the per-edge and side arrays.
  void FreeArrays();
  // The first boundary edge whose active specification forbids the pattern; kind tells which.
  VyrIQelStPartition* FindConflictingEdge(VyrIQelStPartition* face, const VyrQelStListOfPartitions& contours,
                                          int& kind);

  VyrQelStListOfPartitions _Edges{10};
  VyrQelStListOfPartitions _Corners{10};
  VyrQelStListOfPartitions _Bridges{10};
  VyrIQelStudio* _WorkStudio = nullptr;           // owned: built by BuildWorkPartition
  VyrQelPatStPartition* _PatPartition = nullptr;  // owned; set once the work partition is built
  VyrQelTessCurve** _SideCurves = nullptr;        // _NbSides curves, one reference each
  std::int32_t* _NbEdges = nullptr;
  std::int32_t* _NbEdgesAlt = nullptr;
  std::int32_t* _Propagated = nullptr;
  std::int32_t* _SideStart = nullptr;    // _NbSides + 1 entries
  std::int32_t* _Orientation = nullptr;  // negative: the edge runs against the loop
  std::int32_t* _Marked = nullptr;       // 1 for a free edge
  std::int32_t _NbCorners = 0;
  std::int32_t _NbContours = 0;
  std::int32_t _NbSides = 0;
  std::int32_t _Param4 = 0;
  std::int32_t _NotImpacting = 0;
  std::int32_t _NbBridges = 0;
  std::int32_t _EdgesComputed = 0;
  std::int32_t _NbLayers = kDefaultNbLayers;
};
