// The generalised sweep spec ("VyrQelGenSweepSpecObj"), which the partition hex mesher attaches to
// the volumes it sweeps: several source and target faces, lateral faces with their corners, given
// guides with a master guide, and sweeps by revolution about an axis.
//
// Attributes read: "Source", "Target", "Lateral" (each face followed by none, two or four corner
// vertices), "Guides", "MasterGuide", "SourceArea", "TargetArea", "MaxHeight", "MeshSize",
// "RevolvedGuides", "AxisOfRevolution", "CenterOfRevolution", "AngleOfRevolution",
// "NumRevolvedLayers" (must be `_NbLayers` + 1), "LayerRevolutionAngles". An incompatible target
// is refused. `ComputeMeshCondition` is not provided (E_NOTIMPL).
#pragma once

#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelHashPTab.h"

class VyrIQelStSpec;
class VyrQelExtIStPartition2D;
class VyrQelMapPtrToPtr;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelTessCurve;

class VyrEQelGenSweepStSpec : public VyrQelBasicSweepStSpec
{
  VYR_DECLARE_CLASS(VyrEQelGenSweepStSpec)

public:
  VyrEQelGenSweepStSpec();
  ~VyrEQelGenSweepStSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  int GetSupportDimension() override;  // 3
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // S_OK or the failure of the volume partition collection; state 1, 3 or 4.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;
  int GetSweepRole(VyrIQelStPartition* partition) override;
  HRESULT ComputeLayerAbscissas(double*& abscissas) override;
  bool IsThinSweep() override;

  HRESULT CollectVolumePartitions();
  HRESULT ComputeSourceLayerNodes();
  HRESULT BuildLateralNodeColumns();
  HRESULT LoadTargetMesh();
  HRESULT ReadRevolutionAttributes();
  HRESULT SetTargetMesh();
  HRESULT SetTargetMeshByRevolution();
  HRESULT SetTargetSupportFaces(VyrQelMapPtrToPtr& faceOwners);
  HRESULT CreateTargetMeshOnFaces(VyrQelPointOnSupport** points, VyrQelMapPtrToPtr& faceOwners);
  HRESULT SumPartitionAreas(VyrQelStListOfPartitions& list, double& area);

  // Lateral sides.
  HRESULT MeshLateralSides();
  // Whether something was done.
  bool PropagatePass(VyrQelHashPTab& doneFaces, VyrQelStListOfPartitions& propagatedEdges, bool firstPass,
                     bool& complete);
  HRESULT AssignSidesFromPropagated(VyrIQelStPartition* face, int index,
                                    VyrQelStListOfPartitions& propagatedEdges,
                                    VyrQelStListOfPartitions& sourceSide,
                                    VyrQelStListOfPartitions& targetSide);
  HRESULT AssignSideOppositeSource(VyrIQelStPartition* face, int index, VyrQelStListOfPartitions& sourceSide,
                                   VyrQelStListOfPartitions& targetSide);
  HRESULT PropagateDistribution(VyrIQelStPartition* face, VyrQelStListOfPartitions& sourceSide,
                                VyrQelStListOfPartitions& targetSide, bool& bad);
  HRESULT PropagateToClosedEdge(VyrIQelStPartition* face, VyrQelStListOfPartitions& sourceSide,
                                VyrIQelStPartition* targetEdge, bool& bad);
  // The chain's nodes in face order (studio nodes) with normalised arc-length abscissas from 0 to 1.
  HRESULT GetChainNodes(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges, bool closedStart,
                        VyrQelStListOfObjects& nodes, std::vector<double>& abscissas);
  HRESULT OrderEdgeChain(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges, bool closedStart,
                         VyrQelStListOfPartitions& chain);
  // The angle in [0, π/2] between the curve's tangent at `abscissa` (counted from the curve's end
  // when not `forward`) and the segment from source node `index` to target node `index`.
  HRESULT ComputeCrossingAngle(VyrQelTessCurve* curve, bool forward, VyrQelStListOfObjects& sourceNodes,
                               VyrQelStListOfObjects& targetNodes, int index, double abscissa, double& angle);
  // Compares a squared distance of the chain ends with `length`, as the chains were always compared.
  bool HaveSameEnds(VyrQelStListOfObjects& sourceNodes, VyrQelStListOfObjects& targetNodes, double length);
  // The index and squared distance of the point (of `count`, three doubles each) nearest to the
  // node, the first on ties; E_FAIL without node, points or position.
  HRESULT FindClosestPoint(VyrQelStNode* node, const double* points, int count, double& distance, int& index);
  // acos of the larger of u·a and |u·b|, u, a and b the unit vectors from `origin` towards `p1`,
  // `p2` and `p3`.
  HRESULT ComputeSpreadAngle(const double* origin, const double* p1, const double* p2, const double* p3,
                             double& angle);
  HRESULT OrderCorners(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners);

private:
  // The target of the layer sweep placed on the target faces and meshed, when no target mesh was
  // given: projected, thin-placed or smoothed as the sweep went.
  HRESULT PlaceSweptTarget(VyrQelSweep3DLayerQuality& quality, bool relaxed);
  // The guides of "Guides" redistributed after "MasterGuide" or the guide whose mesh already
  // carries faces, when they all have as many mesh edges.
  HRESULT RedistributeGuides();
  // One lateral face meshed by the shared mapped spec with its corner run.
  // A closed chain made to start at a corner of the face: after the first junction that is a
  // corner (three edges and more), or with its two edges swapped when the first one ends there.
  HRESULT StartClosedChainAtCorner(VyrIQelStPartition* face, std::vector<VyrIQelStPartition*>& ordered);
  HRESULT MeshLateralFace(VyrIQelStSpec& mapped, VyrIQelStPartition* face,
                          const std::vector<VyrIQelStPartition*>& corners);

  VyrIQelStPartition* _VolumePartition = nullptr;  // borrowed
  VyrQelStListOfPartitions _VolumePartitions{10};  // the volume, its faces and their edges, by dimension
  VyrQelHashPTab _VolumeTable;                     // the same and the vertices
  VyrQelStListOfPartitions _LateralList{10};       // "Lateral"
  VyrQelStListOfPartitions _TargetList{10};        // "Target"
  double _AngleOfRevolution = 0.0;
};
