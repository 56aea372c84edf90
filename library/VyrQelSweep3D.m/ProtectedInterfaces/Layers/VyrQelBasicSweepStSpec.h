// The base of the two sweep specs: the layer arrays of one swept volume and the machinery that
// carries the source face mesh layer by layer to the target.
//
// A layer has `_NbNodes` nodes, i = 0 to `_NbNodes` − 1 in the order of the source node set, ring
// by ring; the first `_NbBoundaryNodes` (ring 0) are the boundary nodes, which the lateral meshes
// fix. Node i of layer k (k = 0 the source to k = `_NbLayers` the target) has the flat index
// k·`_NbNodes` + i in `_LayerNodes` and `_Positions` (three doubles an entry).
//
// The derived spec fills the source nodes, the rings, the counts, the lateral node columns and
// layer 0; then `BuildSourceFaces`, the target layer (`InitializeTargetLayer`, `LoadTargetBoundary`,
// or an existing target mesh), `LoadBoundaryLayers`, `SweepLayers`, the target (`ProjectTargetLayer`,
// `PlaceThinTarget`, `SmoothTargetWeightedDistance`, `CreateTargetMesh`), `BlendWithTarget` and
// `CreateVolumeMesh`. A revolution replaces the layer steps by `SweepByRevolution`.
//
// Structural faults are logged ("Undefined Sweep Topology", "Invalid Sweep Topology") and give
// E_UNEXPECTED. The iterative steps trace their non-convergence and never report it as an error.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrMathLine;
class VyrQelHashPTab;
class VyrQelMapPtrToInt;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelSweep3DLayerQuality;
class VyrQelSweep3DLeastSqr;

// Roles of partitions in a sweep.
enum VyrQelSweepRole : int {
  VyrQelSweepRoleNone = 0,
  VyrQelSweepRoleSource = 1,
  VyrQelSweepRoleTarget = 2,
  VyrQelSweepRoleLateral = 3,
  VyrQelSweepRoleVolume = 4,
};

class VyrQelBasicSweepStSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrQelBasicSweepStSpec)

public:
  VyrQelBasicSweepStSpec();
  ~VyrQelBasicSweepStSpec() override;

  // Frees the layer arrays and work data and clears the counts and flags of a computation.
  HRESULT ResetComputation() override;

  // The role of a partition in the sweep (VyrQelSweepRole); the base answers none.
  virtual int GetSweepRole(VyrIQelStPartition* partition);
  // Allocates `_NbLayers` + 1 increasing abscissas from 0 to 1, one a node layer (the caller frees
  // them with delete[]); the base gives E_UNEXPECTED.
  virtual HRESULT ComputeLayerAbscissas(double*& abscissas);
  // Whether the swept volume is thin compared with the source face; the base answers false.
  virtual bool IsThinSweep();
  // Whether every edge of the face bounds some partition of lateral role: the face alone is then
  // the source of the sweep.
  bool TouchesLateralsAtEveryEdge(VyrIQelStPartition* face);

  // Layer sweep.
  // Computes the interior of layers 1 to L − 1, and of the target when it is not given. `relaxed`
  // tells whether the kept layers come from a relaxation pass.
  HRESULT SweepLayers(VyrQelSweep3DLeastSqr& leastSquares, VyrQelSweep3DLayerQuality& quality, bool& relaxed);
  // One pass from the source, layer by layer.
  HRESULT SweepLayersFromSource(VyrQelSweep3DLeastSqr& leastSquares, VyrQelSweep3DLayerQuality& quality,
                                bool stopAtFailure, bool& allAccepted);
  // The interior of layer `to`, whose boundary is set, from layer `from`.
  HRESULT ComputeLayer(const double* from, double* to, VyrQelSweep3DLeastSqr& leastSquares,
                       VyrQelSweep3DLayerQuality& quality, bool& accepted);
  HRESULT ComputeLayerLeastSquares(const double* from, double* to, VyrQelSweep3DLeastSqr& leastSquares,
                                   VyrQelSweep3DLayerQuality& quality, bool& accepted);
  // Second pass over the inner layers once the target layer is final.
  HRESULT BlendWithTarget(VyrQelSweep3DLeastSqr& leastSquares, VyrQelSweep3DLayerQuality& quality);
  // Also projects the target interior of `positions` on the target support, once a pass.
  bool CheckLayerProgression(double* positions);
  bool HasIrregularInteriorSteps(const double* positions);
  bool CheckBoundaryDirections();
  bool IsBetterQuality(double maxAngle1, double maxAngle2, double warp1, double warp2);
  bool IsClearlyBetterQuality(double maxAngle1, double maxAngle2, double warp1, double warp2, bool strict);

  // Weighted-distance smoothing.
  HRESULT ComputeWeights();
  // S_FALSE when the iteration limit was reached.
  HRESULT SweepLayer(const double* from, double* to);
  HRESULT SmoothLayerWeightedDistance(const double* from, double* to);
  HRESULT SmoothTargetWeightedDistance(VyrQelSweep3DLayerQuality& quality);

  // Source faces, target layer and sweep elements.
  HRESULT BuildSourceFaces();
  HRESULT LoadBoundaryLayers();
  HRESULT LoadTargetBoundary();
  HRESULT InitializeTargetLayer(VyrQelStListOfPartitions& targetPartitions);
  HRESULT ProjectTargetLayer(bool& failed);
  bool IsProjectionAcceptable(int i, const double* previous, const double* computed, const double* projected);
  HRESULT CreateTargetMesh(VyrIQelStPartition* target, VyrQelPointOnSupport** points);
  HRESULT CreateVolumeMesh(VyrIQelStPartition* volume);
  HRESULT ComputeSourceArea(double& area);

  // Revolution sweep.
  bool IsRevolution();
  // S_OK when every layer was placed by rotation.
  HRESULT SweepByRevolution();
  HRESULT RotateLayers(const VyrMathLine& axis);
  bool CheckRotatedLayers(const VyrMathLine& axis, const double* minimumDistances);
  bool IsRotationAcceptable(VyrQelStNode* node, const double* rotated, int layer, int index);
  bool CheckLayerEdgeAngles();
  bool CheckCornerAngles(VyrQelMapPtrToInt& sourceIndex);
  HRESULT ComputeAngle(const double* apex, const double* p1, const double* p2, double& angle);
  void RestorePartitionNodes(VyrQelHashPTab& partitions, const double* saved);
  void RestoreBoundaryNodes(const double* saved);

  // Thin-sweep target.
  HRESULT PlaceThinTarget();
  HRESULT ComputePropagationOrder(int* order, int* parent);
  // −1 when no lateral edge line can be measured.
  double ComputeBoundaryDeviation(const double* sourceLayer, const double* targetLayer, int index);
  HRESULT ComputeSourceNormal(int index, double normal[3]);

protected:
  // Allocates `_LayerNodes` and `_Positions` for (`_NbLayers` + 1)·`_NbNodes` entries, counted in
  // 64 bits; E_OUTOFMEMORY when that cannot be allocated.
  HRESULT AllocateLayers();
  // The partitions of the inner boundary nodes that a turn moved by more than a quarter of their
  // shortest lateral edge (`minimum`, squared, from `CheckRotatedLayers`) away from `saved`.
  void CollectMovedPartitions(const std::vector<double>& saved, const std::vector<double>& minimum,
                              VyrQelHashPTab& moved);
  // The position of flat index k·N + i.
  double* PositionOf(int layer, int node)
  {
    return _Positions.data() + 3 * (static_cast<std::int64_t>(layer) * _NbNodes + node);
  }

  VyrQelStListOfPartitions _SourcePartitions{10};
  std::unique_ptr<VyrQelHashPTab> _LateralNodes;
  std::unique_ptr<VyrQelHashPTab> _SourceNodes;
  std::unique_ptr<VyrQelHashPTab> _TargetNodes;
  std::vector<VyrQelStNode*> _LayerNodes;  // borrowed from the studio
  // `_NbNodes` + 1 slots; those below `_NbBoundaryNodes` borrow the target boundary positions, the
  // others are owned and deleted with the computation.
  std::vector<VyrQelPointOnSupport*> _TargetPoints;
  std::vector<double> _Positions;
  std::vector<float> _Displacements;  // 3 a node of one layer
  std::vector<float> _Weights;
  std::vector<int> _RingStarts;  // `_NbRings` + 1
  std::vector<int> _FaceNodes;   // each source face in reversed node order
  std::vector<int> _FaceStarts;  // `_NbFaces` + 1
  std::vector<int> _WeightColumns;
  std::vector<int> _WeightRows;  // `_NbNodes` + 1
  std::int64_t _NbAllNodes = 0;  // (`_NbLayers` + 1)·`_NbNodes`
  int _NbLayers = 0;
  int _NbBoundaryNodes = 0;
  int _NbRings = 0;
  int _NbNodes = 0;
  int _NbFaces = 0;
  unsigned char _TargetGiven = 0;
  unsigned char _QualityMode = 1;
  unsigned char _ThinComputed = 0;
  unsigned char _ThinSweep = 0;
  unsigned char _Revolution = 0;
  double _AxisDirection[3] = {0.0, 0.0, 0.0};
  double _AxisOrigin[3] = {0.0, 0.0, 0.0};
  std::vector<double> _LayerAngles;  // `_NbLayers` + 1 for a revolution
  unsigned char _TargetProjected = 0;
  unsigned char _ProjectionFailed = 0;
};
