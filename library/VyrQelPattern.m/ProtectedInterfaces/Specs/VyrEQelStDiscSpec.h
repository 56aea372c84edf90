// The disc specification: meshes a face partition shaped as a disc (one closed contour, nearly
// circular) with the disc pattern: a regular grid in the middle and rings towards the boundary. It
// first chooses the boundary counts so that their total suits the pattern (a multiple of 4 when it
// can, at least even), meshes the boundary and the face, protects the result against later
// smoothing, and falls back to the studio's default spec when the pattern fails.
//
// Late types "VyrQelStudioDiscSpec", "VyrQelStudioDiscSpecObj", "VyrQelStudioDiscSpec_Memory".
// Attributes: "MeshSize" (required), "MinSize", "MaxSize", "Allow4Elem8PtPattern",
// "MinimizeNbElements", "CheckMeshQuality".
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrQelStSpecCondition;
struct VyrQelStQualityFilter;

class VyrEQelStDiscSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStDiscSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioDiscSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioDiscSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioDiscSpec_Memory";
  static constexpr const char kName[] = "Disc";
  static constexpr double kDefaultMinSizeRatio = 0.1;  // of "MeshSize", for "MinSize" 0
  static constexpr double kDefaultMaxSizeRatio = 1.5;  // of "MeshSize", for "MaxSize" 0

  VyrEQelStDiscSpec();
  ~VyrEQelStDiscSpec() override;

  // A face: kind 1; any other partition: E_FAIL.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT OptimizeMesh(int mode) override;
  // Meshes the spec's face; a partition is refused with E_FAIL.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;  // always S_OK
  // A user's disc saved with a part: its size (the studio's when it gives none), its bounds (0, so
  // that they follow the size, when it gives none) and the switches it gives.
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  // No check when "CheckMeshQuality" is 0.
  HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int mode) override;

  // The boundary edges and their counts.
  virtual HRESULT ComputeBoundaryNbEdges();

private:
  HRESULT ReadSizes(double& meshSize, double& minSize, double& maxSize);
  // The boundary edges meshed with their counts; total: the number of boundary elements (S_FALSE
  // when odd).
  HRESULT MeshBoundary(VyrIQelStPartition* face, int& total);
  // The face meshed with the pattern; total: the number of boundary elements.
  HRESULT MeshDisc(VyrIQelStPartition* face, int total);

  VyrQelStListOfPartitions _BoundaryEdges{10};  // the face's edge fathers, in their order
  std::int32_t* _BoundaryNbEdges = nullptr;     // owned, one count a boundary edge
  std::int32_t _Computed = 0;
  std::int32_t _Optimize = 0;  // a quadrangle disc mesh waits for the disc optimisation
};
