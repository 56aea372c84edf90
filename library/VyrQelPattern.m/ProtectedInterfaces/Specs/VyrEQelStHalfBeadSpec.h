// The half-bead specification: meshes the face partition of a strip closed at one end (three
// corners: two long sides and a short open end) with the half-bead pattern. Its corner check picks
// the open end. Mesh method "HalfBead".
//
// Late types "VyrQelStudioHalfBeadSpec", "VyrQelStudioHalfBeadSpec_Memory", "VyrQelStudioHalfBeadSpecObj".
#pragma once

#include "VyrQelStPatternSpec.h"

class VyrIQelStPartition;

class VyrEQelStHalfBeadSpec : public VyrQelStPatternSpec
{
  VYR_DECLARE_CLASS(VyrEQelStHalfBeadSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioHalfBeadSpec";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioHalfBeadSpec_Memory";
  static constexpr const char kObjLateType[] = "VyrQelStudioHalfBeadSpecObj";
  static constexpr const char kMeshMethod[] = "HalfBead";

  VyrEQelStHalfBeadSpec();
  ~VyrEQelStHalfBeadSpec() override;

  // Meshes the spec's own face; a partition is refused with E_FAIL.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // The same statistics as the bead's.
  HRESULT DumpStatistics() override;
  // The pattern base's check, then the order of the three corners.
  HRESULT CheckCorners(VyrIQelStPartition* face) override;
  HRESULT ComputeNumberOfEdges() override;

  HRESULT Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes);
};
