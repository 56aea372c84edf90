// The base of the mapped family (mapped and mapped-free). Besides the pattern base it holds the two
// variants that the late type of the host object decides ("Minimal": no size, layers from the
// boundary alone; "Free": each loop of a two-loop face gets its own count), and meshes a face with
// two contours (an annulus) with the mapped-circular pattern: counts on both loops, the aligned
// start of each loop, the gap between them and the layers across it.
#pragma once

#include "VyrQelStPatternSpec.h"

#include <cstdint>
#include <memory>

class VyrIQelStPartition;
class VyrQelPointOnSupport;

class VyrQelStMappedCircularSpec : public VyrQelStPatternSpec
{
  VYR_DECLARE_CLASS(VyrQelStMappedCircularSpec)

public:
  static constexpr const char kMinimalMark[] = "Minimal";  // searched in the late-type name
  static constexpr const char kFreeMark[] = "Free";

  VyrQelStMappedCircularSpec(int nbCorners, int nbContours, int notImpacting, int param4);
  ~VyrQelStMappedCircularSpec() override;

  // The counts of the boundary edges of a two-loop face; S_OK when they hold already.
  HRESULT ComputeNumberOfEdges() override;

  // Meshes the two-loop face with the mapped-circular pattern in the work studio and exports it;
  // nbBoundaryNodes is the number of mesh edges on both loops.
  HRESULT MeshDomain(VyrIQelStPartition* face, int nbBoundaryNodes);
  // starts[c]: the offset of loop c's start node from the loop's first node.
  HRESULT FindLoopStarts(VyrIQelStPartition* face, int starts[2]);
  // The smallest distance on the support between a node of loop 0 and one of loop 1.
  HRESULT ComputeLoopGap(VyrIQelStPartition* face, double& gap);
  // May switch propagationMode to 1 when both loops are uniform.
  HRESULT CheckUniformLoops(VyrIQelStPartition* face, int& propagationMode);
  // Whether a volatile spec may mesh under the studio's size map.
  bool AcceptsSizeMap();
  // Nothing to do for two loops: E_INVALIDARG for a null face, else S_FALSE.
  HRESULT SmoothSideDistributions(VyrIQelStPartition* face);

protected:
  std::int32_t _Minimal = 0;                          // the late type holds "Minimal"
  std::int32_t _Circular = 1;                         // 0 when the late type holds "Free"
  std::unique_ptr<VyrQelPointOnSupport> _WorkPointA;  // scratch points on the face, made on demand
  std::unique_ptr<VyrQelPointOnSupport> _WorkPointB;
};
