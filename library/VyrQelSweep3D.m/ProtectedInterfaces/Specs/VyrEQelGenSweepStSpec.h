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

class VyrQelExtIStPartition2D;
class VyrQelMapPtrToPtr;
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
  // The chain's nodes in face order with normalised arc-length abscissas from 0 to 1.
  HRESULT GetChainNodes(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges, bool closedStart,
                        VyrQelStListOfPartitions& nodes, std::vector<double>& abscissas);
  HRESULT OrderEdgeChain(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges, bool closedStart,
                         VyrQelStListOfPartitions& chain);
  HRESULT ComputeCrossingAngle(VyrQelTessCurve* curve, bool forward, VyrQelStListOfPartitions& sourceNodes,
                               VyrQelStListOfPartitions& targetNodes, int index, double abscissa,
                               double& angle);
  // Compares a squared distance of the chain ends with `length`, as the chains were always compared.
  bool HaveSameEnds(VyrQelStListOfPartitions& sourceNodes, VyrQelStListOfPartitions& targetNodes,
                    double length);
  void FindClosestPoint(VyrIQelStPartition* node, const double* points, int count, double& distance,
                        int& index);
  HRESULT ComputeSpreadAngle(VyrQelStListOfPartitions& nodes, const std::vector<double>& abscissas,
                             double& angle);
  HRESULT OrderCorners(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners);

private:
  // The target of the layer sweep placed on the target faces and meshed, when no target mesh was
  // given: projected, thin-placed or smoothed as the sweep went.
  HRESULT PlaceSweptTarget(VyrQelSweep3DLayerQuality& quality, bool relaxed);

  VyrIQelStPartition* _VolumePartition = nullptr;  // borrowed
  VyrQelStListOfPartitions _VolumePartitions{10};  // the volume, its faces and their edges, by dimension
  VyrQelHashPTab _VolumeTable;                     // the same and the vertices
  VyrQelStListOfPartitions _LateralList{10};       // "Lateral"
  VyrQelStListOfPartitions _TargetList{10};        // "Target"
  double _AngleOfRevolution = 0.0;
};
