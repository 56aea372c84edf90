// The mapped-free specification: meshes one face partition whose loop is cut into sides by corners
// (4, or 3 with "TriangularShape"): element layers follow the sides and the core is meshed freely by
// the mapped-free pattern. A face with two contours is meshed by the mapped-circular pattern of the
// base instead. Rules and the partitioning specs put it on the faces and blocks they find; the
// dedicated mapped-free method of the quadrangle meshers installs it too.
//
// When anything fails (counts, pattern, orientation, flow, transitions) the face is meshed by a
// frontal specification, keeping the boundary mesh when "KeepBoundaryMesh" asks so. The "Minimal"
// late types read no size: one mesh edge a boundary edge, corners from angles only.
#pragma once

#include "VyrQelStMappedCircularSpec.h"

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrQelStListOfPartitions;

class VyrEQelStMappedFreeSpec : public VyrQelStMappedCircularSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMappedFreeSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioMappedFreeSpec";
  static constexpr const char kMinimalLateType[] = "VyrQelStudioMappedFreeMinimalSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioMappedFreeSpecObj";
  static constexpr const char kMinimalObjLateType[] = "VyrQelStudioMappedFreeMinimalSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioMappedFreeSpec_Memory";
  static constexpr const char kMinimalMemoryLateType[] = "VyrQelStudioMappedFreeMinimalSpec_Memory";
  static constexpr const char kMeshMethod[] = "MappedFree";
  static constexpr double kExcessiveTransitionRatio = 10.0;

  VyrEQelStMappedFreeSpec();
  ~VyrEQelStMappedFreeSpec() override;

  int IsOptimized() override;
  // Condenses thin layers when asked ("CondenseForQuality", "VyrQelCondenseLayersForQuality").
  HRESULT OptimizeMesh(int mode) override;
  // A null partition: the spec's face; a partition: the default mapped-free mesh on it.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // Circular or cornered mode from the face's contours, then the pattern base's state; state 1
  // when the partitions are not exactly one face.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT CheckDomain(VyrIQelStPartition* face, int reportError, VyrQelStListOfPartitions& corners,
                      int& exactCorners) override;
  // Circular mode: the two-loop counts of the base; otherwise ComputeSideEdgeCounts(0.0).
  HRESULT ComputeNumberOfEdges() override;

  // The loop, its sides and their counts; a positive sizeOverride replaces "SizeValue".
  HRESULT ComputeSideEdgeCounts(double sizeOverride);
  HRESULT FindMinimalCorners(double meshSize, VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                             int& exactCorners);
  // May reorder the corners and store "PropagationMode"; every "no" leaves everything as it was.
  bool IsAutoMappedEligible(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners);
  // found 1 when one face element of the partition is bad.
  static HRESULT HasBadElement(VyrIQelStPartition* partition, int& found);

  // Makes this spec the default mapped-free mesh of the face and runs it.
  HRESULT DefaultMesh(VyrIQelStPartition* face);
  // One full meshing: boundary, checks, domain, clean-up.
  HRESULT MeshPartition(VyrIQelStPartition* face);
  // The inside of the face, checked unless meshOnly.
  HRESULT MeshDomain(VyrIQelStPartition* face, int nbBoundaryNodes, int meshOnly);
  // The mapped-free pattern meshing.
  HRESULT Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes);
  HRESULT CollapseShortEdges(VyrIQelStPartition* face);
  // Removes the layers beyond the requested ones; rowLengths as in CondenseLayers.
  HRESULT CondenseExtraLayers(int nbRows, const double* rowLengths, int layers, int minLayers);
  // Opposite sides whose element lengths differ by more than the ratio.
  bool HasExcessiveTransitions(double ratio);

private:
  // Two contours: the counts and the meshing of the mapped-circular base.
  bool IsCircularMode() const;
  // The side counts again at a smaller size; the counts made before stay when this fails.
  HRESULT RecountWithSize(double size);
  // The fall-back: the face meshed whole by a frontal specification made for it and released after.
  HRESULT MeshByFrontalSpec(VyrIQelStPartition* face);

  std::int32_t _Optimized = 0;    // set by OptimizeMesh, cleared by every successful update
  std::int32_t _SideCorners = 4;  // 3 with "TriangularShape": the corners of a face of one contour
};
