// The dart specification: meshes a face partition that carries a dart (a tapering pocket). The dart
// computation cuts the copied face into blocks; the dart block gets the fixed quadrangle part
// pattern, the others mapped-free specs, the cut edges the counts the computation chose. After the
// update the spec keeps the chain of mesh edges along the dart, its two end nodes, the dart curve and
// the computation's configuration, so that the optimisation passes can mend the thin triangles the
// pattern tends to leave at the two ends. Mesh method "Dart".
//
// Late types "VyrQelStudioDartSpec", "VyrQelStudioDartSpecObj", "VyrQelStudioDartSpec_Memory".
// Attributes: "SizeValue" (required) and "Corners" (four integers).
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelStPartitioningSpec.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStDartComputation;
class VyrQelStEdge;
class VyrQelStNode;
class VyrQelTessCurve;

class VyrEQelStDartSpec : public VyrQelStPartitioningSpec
{
  VYR_DECLARE_CLASS(VyrEQelStDartSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioDartSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioDartSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioDartSpec_Memory";
  static constexpr const char kMeshMethod[] = "Dart";
  static constexpr int kNoConfiguration = -1;
  static constexpr double kNoThreshold = -1.0;
  static constexpr int kMinEndTreatmentEdges = 2;  // a shorter chain gets no end treatment

  VyrEQelStDartSpec();
  ~VyrEQelStDartSpec() override;

  // Pass by pass: OptimizeMeshConfiguration on the spec's face.
  HRESULT OptimizeMesh(int pass) override;
  // A partition: DefaultMesh; none: the dart face through its work studio.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;
  HRESULT DumpStatistics() override;
  HRESULT AfterUpdate() override;
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override;

  // Keeps the chain, its ends, the curve, the corner count and the configuration of the computation.
  HRESULT RecordDartData(VyrQelStDartComputation* computation);
  // After the export: the kept ends and chain edges become their counterparts in the real studio.
  HRESULT TranslateDartData();

  // Smoothing chosen by the configuration, the end treatment at pass 0 of configuration 0, and
  // which ends and boundary stay frozen for the next pass.
  HRESULT OptimizeMeshConfiguration(VyrIQelStPartition* face, VyrIQelStudio* studio, int iPass);
  // Pushes node O of end edge (O, E) along the curve until the triangles at the edge reach the
  // height target, by at most the allowed displacement; resultHeight is the height reached.
  HRESULT RelocateEndNode(VyrQelStNode* nodeO, VyrQelStNode* endNode, VyrQelStEdge* edge,
                          VyrQelTessCurve* curve, double heightTarget, double allowedDisplacement,
                          double& resultHeight);
  // The length threshold: the studio's minimum mesh size.
  HRESULT InitQualityLimits(VyrIQelStudio* studio);

private:
  // The end treatment of configuration 0 at pass 0, and the collapse of a short boundary edge of a
  // face of two elements (configuration -1 at pass 3).
  HRESULT TreatEnds(VyrIQelStPartition* face, VyrIQelStudio* studio);
  HRESULT CondenseTwoElements(VyrIQelStPartition* face, VyrIQelStudio* studio);

protected:
  // What the update kept of the dart for the optimisation passes.
  double _LengthThreshold = kNoThreshold;
  std::int32_t _RefNbFaces = 0;  // the reference counts of the face and its boundary
  std::int32_t _RefNbQuads = 0;
  std::int32_t _RefNbTriangles = 0;
  std::int32_t _RefNbEdges = 0;
  std::int32_t _RefNbNodes = 0;
  std::int32_t _NbCorners = 0;  // of the dart computation: 2 or 4
  std::int32_t _Configuration = kNoConfiguration;
  VyrQelStListOfObjects _DartChain;  // studio edges along the dart, not owned
  VyrQelStNode* _EndA = nullptr;     // first end of the chain
  VyrQelStNode* _EndB = nullptr;     // second end
  std::vector<double> _DartCurvePoints;   // x, y, z a point
  VyrQelTessCurve* _DartCurve = nullptr;  // one reference, built from the points
};
