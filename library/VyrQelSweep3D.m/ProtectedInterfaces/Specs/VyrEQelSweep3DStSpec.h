// The sweep 3D spec ("VyrQelSweep3DSpec"): meshes one swept volume partition from its source face
// meshes through its lateral faces (one mapped spec for all) to its one target face, and answers
// the capture report of its faces (`VyrIQelSweep3DCapture`).
//
// Attributes read: "Source" (at least one face), "Target" (exactly one), "Smoothing",
// "UseNbElements", "Type" (-1 uniform, 0 arithmetic, 1 geometric), "NbLayers", "Symmetric",
// "Ratio21", "Size1", "MinHeight", "SourceArea", "TargetArea", "MaxHeight", "MeshSize".
// Attributes written: "TargetCaptureFailed" and "LateralCaptureFailed" (1 when an existing target or
// lateral mesh cannot be reused). With the environment switch "VyrQelSweep3DLeastSqr" the target
// and inner layers come from the least-squares path (`SetTargetMesh`).
#pragma once

#include "VyrQelBasicSweepStSpec.h"
#include "VyrRawCollint.h"

#include <memory>

class VyrQelHashPTab;

// Statuses of the spec's partitions.
enum VyrQelSweepPartitionStatus : int {
  VyrQelSweepStatusNone = 0,  // role none, or a mesh state outside 1 to 4
  VyrQelSweepStatusNotMeshed = 1,
  VyrQelSweepStatusMeshedInPart = 2,
  VyrQelSweepStatusDefects = 3,
  VyrQelSweepStatusNotReusable = 4,  // meshed, but not reusable unchanged
  VyrQelSweepStatusReusable = 5,     // meshed and reusable as a captured mesh
};

class VyrEQelSweep3DStSpec : public VyrQelBasicSweepStSpec
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DStSpec)

public:
  VyrEQelSweep3DStSpec();
  ~VyrEQelSweep3DStSpec() override;

  // The condition is cleared first, even for a null partition (E_INVALIDARG); kind 2, a face 1,
  // an edge gets `NbLayers` elements.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  int GetSupportDimension() override;  // 3
  // Meshes the volume; called by the specs manager with the volume partition or null.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // State 1 (not ready), 3 (ready) or 4 (already meshed); S_OK.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;
  int GetSweepRole(VyrIQelStPartition* partition) override;
  HRESULT ComputeLayerAbscissas(double*& abscissas) override;
  bool IsThinSweep() override;

  // VyrIQelSweep3DCapture: the capture report; the caller owns the table and the codes.
  HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                               unsigned int*& codes, int& keptFaces, int& replacedFaces, int& otherFaces);

  HRESULT ComputePartitionStatuses();
  HRESULT GetPartitionStatus(VyrIQelStPartition* partition, int& status);
  HRESULT ComputeSourceLayerNodes();
  double ComputeSweepHeight();
  HRESULT MeshLateralSides();

  // Target and inner layers.
  HRESULT BuildLateralNodeColumns();
  HRESULT ComputeTarget();
  // S_OK when the existing target mesh matches (`_TargetGiven` set), S_FALSE when it does not or
  // cannot be tried.
  HRESULT LoadTargetMesh();
  HRESULT GetTargetEdges(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations);
  HRESULT ComputeTargetMesh();
  // S_FALSE when the smoothing level does not ask for it.
  HRESULT TargetSmoothing();
  HRESULT ComputeInnerLayers();
  // The least-squares path, in place of ComputeTarget, TargetSmoothing and ComputeInnerLayers.
  HRESULT SetTargetMesh();

private:
  // The layer distribution, laid out as the 1D mesher's progression record.
  double _Size1 = 0.0;
  double _Size2 = 0.0;
  double _Ratio21 = 0.0;
  double _ProgressionStep = 0.0;
  int _NbLayersSpec = -1;  // "NbLayers"
  int _Symmetric = 0;
  int _Type = -1;
  VyrIQelStPartition* _TargetPartition = nullptr;  // borrowed
  VyrIQelStPartition* _VolumePartition = nullptr;  // borrowed
  std::unique_ptr<int[]> _Statuses;                // one a partition of the spec, in its list order
  int _Smoothing = 0;
};
