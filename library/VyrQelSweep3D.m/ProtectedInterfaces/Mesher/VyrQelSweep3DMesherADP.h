// The sweep 3D mesher: meshes one swept volume of a mesh part of type "3D" with layers of hexahedra
// and wedges. It builds the support, the sweep topology and the studio, checks that the body is one
// volume whose lateral sides can be mapped, captures the meshes of linked mesh parts, meshes the
// source faces in 2D, then creates one volume partition, fills the sweep 3D spec and lets the specs
// manager run it. With the environment switch "VyrQelSkip3DMesh" it stops after the source mesh.
//
// It never stores nor replays a topology or studio stream (E_NOTIMPL). A volume left partly
// meshed fails the request and empties the studio.
#pragma once

#include "VyrQelExtIRulesMesher.h"
#include "VyrQelListOfPath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"

class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrQelHashPTab;
class VyrQelPath;
class VyrQelStudioOfMesh;

// Capture failure codes.
enum VyrQelSweepCaptureFailure : int {
  VyrQelSweepCaptureNoFailure = -1,
  VyrQelSweepCaptureSourceInPart = 17,
  VyrQelSweepCaptureGuideLayers = 18,
  VyrQelSweepCaptureLateralNextToUnmeshedGuide = 19,
  VyrQelSweepCaptureTargetIncomplete = 20,
};

class VyrQelSweep3DMesherADP : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrQelSweep3DMesherADP)

public:
  VyrQelSweep3DMesherADP();
  ~VyrQelSweep3DMesherADP() override;

  HRESULT Remove() override;
  VyrBaseUnknown* GetImplementation() override;                                 // the object itself
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type) override;  // "3D"
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  HRESULT LoadInitTopology() override;
  // Both flags are ignored.
  HRESULT BuildSupport(unsigned char replay, unsigned char withStudio) override;
  HRESULT GlobalMesh() override;
  HRESULT Initialize() override;
  HRESULT UpdateMeshCapture(int mode) override;  // S_FALSE: captures are made by the mesher itself
  int GetDimension() override;                   // 3
  int GetContextDimension() override;            // 8
  HRESULT InitializeStudio() override;
  HRESULT UnstreamTopology(VyrQelStreamStatus& status) override;
  HRESULT UnstreamStudio(VyrQelStreamStatus& status) override;
  HRESULT StreamTopology(VyrQelStreamStatus& status) override;
  HRESULT StreamStudio(VyrQelStreamStatus& status) override;
  HRESULT UnconstrainInvalidMeshes(VyrQelStListOfPartitions& partitions, int& count) override;
  HRESULT CheckMesh() override;
  HRESULT AddDefaultRulesForMappedMeshing() override;

  // Clears the cached source and target partitions and has the studio's partition manager bring its
  // partitions up to date; nothing without a studio.
  void UpdatePartitioning();

  // Sides and volume checks.
  HRESULT GetSourcePartitions(VyrQelStListOfPartitions& partitions);
  HRESULT GetTargetPartitions(VyrQelStListOfPartitions& partitions);
  HRESULT GetGuidePartitions(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& imposed);
  // The automatic "Source" or "Target" face paths.
  HRESULT GetComputedFaces(const VyrUnicodeString& name, VyrQelListOfPath& paths);

  // Captures: a report without meshing, and its face counts.
  HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& table, VyrQelStListOfPartitions& partitions,
                               unsigned int*& codes);
  HRESULT GetMeshCaptureNumber(int& kept, int& replaced, int& other);

private:
  friend struct VyrTestSweepCaptureAccess;  // the tests of the capture rules on hand-made studios

  HRESULT Mesh3D(VyrIQelMeshPart* part);
  // The volume was left partly meshed: one error object on the part names the cause (several
  // volumes, or an unfinished single one) and the result stays a failure; `allocated` is false
  // when the error object could not be made.
  HRESULT ReportIncompleteVolume(bool& allocated);
  HRESULT UpdateMeshSource();
  HRESULT BuildCellPartition();

  HRESULT ComputeFaces();
  HRESULT ComputeMinMaxThickness(double& min, double& max);
  HRESULT ComputeSourceTargetArea(double& source, double& target);
  HRESULT GetMeshSupport(VyrIQelMeshPart* part, VyrQelPath*& path);
  HRESULT VerifySingleConnVolume();
  HRESULT VerifySingleVolume();
  HRESULT VerifyLateralSidesMappability();

  HRESULT UpdateMeshFaceCapture();
  HRESULT CreateCaptures(double tolerance, int depth, VyrRawCollint& constraints);
  // The edges inside the unfinished part of a source: bounding unfinished source faces only.
  static void CollectUnfinishedSourceEdges(VyrQelStListOfPartitions& sources,
                                           VyrQelStListOfPartitions& collected);
  bool ValidGuide(VyrIQelStPartition* guide, VyrQelStListOfPartitions& sources,
                  unsigned char& untouched) const;
  bool CapturedMeshAtGuidesConsistent(int& code);
  bool CapturedMeshAtGuideConsistent(VyrIQelStPartition* guide, unsigned char imposed, int& layers,
                                     int& code) const;
  HRESULT ComputeCapturedLayers(int& layers);
  HRESULT AddConstraints(VyrRawCollint& tags);
  HRESULT RemoveConstraints(VyrRawCollint& tags, VyrRawCollint& removed);
  void PostMeshCaptureFailure(int code);
  // The combined mesh state of the target partitions.
  int GetTargetMeshState();
  void GetTargetNbLayers(unsigned char& imposed, int& layers) const;

  HRESULT UpdateSweep3DSpec();
  HRESULT DumpStatistics(int unused);

  VyrQelListOfPath _SourceFaces;
  VyrQelListOfPath _TargetFaces;
  VyrQelStListOfPartitions _SourcePartitions{10};  // empty: not yet read
  VyrQelStListOfPartitions _TargetPartitions{10};
  VyrRawCollint _SelectedTags;
  int _TargetStateAtCapture = 0;  // 0: not yet read
  double _MinThickness = 0.0;     // the four caches: 0 = not computed
  double _MaxThickness = 0.0;
  double _SourceArea = 0.0;
  double _TargetArea = 0.0;
  VyrQelPath* _SupportPath = nullptr;             // a reference held
  VyrQelStudioOfMesh* _CapturedStudio = nullptr;  // owned: Remove, then released
  int _FacesComputed = 0;
  int _KeptFaces = 0;
  int _ReplacedFaces = 0;
  int _OtherFaces = 0;
  int _CapturedLayers = 0;
  unsigned char _CaptureFailureReported = 0;
  unsigned char _StatusOnly = 0;
};
