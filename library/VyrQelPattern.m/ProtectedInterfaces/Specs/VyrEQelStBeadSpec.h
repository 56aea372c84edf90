// The bead specification: meshes the face partition of a bead (a long strip whose loop two corners
// cut into two long sides) with the fixed bead pattern laid in layers across the strip. It fixes
// the count of every boundary edge so that the pattern closes, moves the nodes at the sharp tips,
// corrects propagated distributions near edge ends that are not corners, and reports the
// statistics of the result. Mesh method "Bead".
//
// Late types "VyrQelStudioBeadSpec", "VyrQelStudioBeadSpec_Memory", "VyrQelStudioBeadSpecObj".
#pragma once

#include "VyrQelStPatternSpec.h"

class VyrIQelStPartition;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;

class VyrEQelStBeadSpec : public VyrQelStPatternSpec
{
  VYR_DECLARE_CLASS(VyrEQelStBeadSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioBeadSpec";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioBeadSpec_Memory";
  static constexpr const char kObjLateType[] = "VyrQelStudioBeadSpecObj";
  static constexpr const char kMeshMethod[] = "Bead";
  static constexpr int kMaxCornerRounds = 10;  // of the tip relocation

  VyrEQelStBeadSpec();
  ~VyrEQelStBeadSpec() override;

  // Meshes the spec's own face; a partition is refused with E_FAIL.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT DumpStatistics() override;
  HRESULT ComputeNumberOfEdges() override;
  // Abscissas normalised on the edge (0 at its start, 1 at its end); the point is not used.
  HRESULT AdjustPropagation(int edgeIndex, VyrQelStListOfObjects& nodes, int nbAbscissas, double* abscissas,
                            VyrQelPointOnSupport* point) override;

  // The interior meshed with the bead pattern.
  HRESULT Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes);
  // At the corner where loop edge e1 ends and e2 starts: moves the nodes next to the tip.
  HRESULT RelocateCornerNodes(VyrIQelStPartition* face, int e1, int e2, double size, int impactMode);
  // t1 on e1 and t2 on e2 (-1 when none) at which the tip's height reaches h within the margin.
  HRESULT SearchCornerAbscissas(int e1, int e2, double height, double margin, double& t1, double& t2);
  // The tip's height with k1 and k2 elements on e1 and e2; t1 and t2 when not null.
  HRESULT ComputeCornerHeight(int e1, int e2, int k1, int k2, double& height, double* t1, double* t2);
};
