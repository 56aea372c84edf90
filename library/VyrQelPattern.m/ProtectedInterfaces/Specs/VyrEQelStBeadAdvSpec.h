// The advanced bead specification: for a bead whose recognition found curves along it. The bead
// computation cuts the face into blocks, which mesh in a work studio through distributions on the
// cut lines and mapped-free specs or part patterns on the blocks; after the export the quality of
// the bead and of its neighbours is judged and improved by the partitioning base's retries.
//
// Late types "VyrQelStudioBeadAdvSpec", "VyrQelStudioBeadAdvSpecObj". Attributes: "SizeValue"
// (required), "Corners", "NbLayers", "SplitMode", "UserDefined".
#pragma once

#include "VyrQelStPartitioningSpec.h"
#include "VyrString.h"

#include <cstdint>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStNode;

class VyrEQelStBeadAdvSpec : public VyrQelStPartitioningSpec
{
  VYR_DECLARE_CLASS(VyrEQelStBeadAdvSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioBeadAdvSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioBeadAdvSpecObj";
  static constexpr const char kBeadKind[] = "Bead";  // the computation takes anything else for a half-bead
  static constexpr const char kHalfBeadKind[] = "HalfBead";

  VyrEQelStBeadAdvSpec();
  ~VyrEQelStBeadAdvSpec() override;

  HRESULT OptimizeMesh(int mode) override;
  // A partition: DefaultMesh; none: the bead face through its work studio.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;
  HRESULT DumpStatistics() override;
  HRESULT AfterUpdate() override;
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override;

  // The body of OptimizeMesh.
  HRESULT OptimizeBead(VyrIQelStPartition* face, VyrIQelStudio* studio, int mode);
  // Freezes (or frees) the boundary objects of dimension `dimension` of the face.
  HRESULT FreezeBoundaryObjects(VyrIQelStPartition* face, int dimension, int freeze);

protected:
  VyrString _KindName{kBeadKind};
  double _MainCurvePointA[3] = {0.0, 0.0, 0.0};  // first nodes of the two main curves, after export
  double _MainCurvePointB[3] = {0.0, 0.0, 0.0};
  std::int32_t _SignatureNbFaces = 0;  // the face with its boundary after a successful update
  std::int32_t _SignatureNbQuads = 0;
  std::int32_t _SignatureNbTriangles = 0;
  std::int32_t _SignatureNbEdges = 0;
  std::int32_t _SignatureNbNodes = 0;
  std::int32_t _NbLayers = 0;  // "NbLayers" as last read
  // The first nodes of the two main curves: in the work studio until export, then in the studio.
  VyrQelStNode* _MainCurveNodeA = nullptr;
  VyrQelStNode* _MainCurveNodeB = nullptr;
};
