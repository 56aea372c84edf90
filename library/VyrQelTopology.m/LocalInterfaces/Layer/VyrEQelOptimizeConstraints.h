// The topology's work after a mesh (an extension of the topology component): it inactivates the
// vertices and edges that the studio names so that the domains around them merge and mesh again,
// removes the guide edges added for meshing, and updates domains to solve the intersections and
// interferences found in a mesh. Every change goes through the modifier, so it is replayed with
// the topology stream; the manager's step records how far the work went (60, 70, 80).
#pragma once

#include "VyrIQelOptimizeConstraints.h"

#include <cstdint>
#include <utility>
#include <vector>

class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;
class VyrQelTopologicalObject;
class VyrQelListOfTopologicalObject;

class VyrEQelOptimizeConstraints : public VyrIQelOptimizeConstraints
{
  VYR_DECLARE_CLASS(VyrEQelOptimizeConstraints)

public:
  // The criteria of a pass; a bit in a pass's mask switches its test on.
  const std::uint32_t EdgeGeometryCheckBit = 1;  // edges are checked geometrically too
  const std::uint32_t FilletSideCheckBit = 2;    // an edge on a fillet side is refused
  const std::uint32_t FreeVertexCheckBit = 4;    // an open edge with an end vertex of degree 2 is refused
  const std::uint32_t VertexGeometryCheckBit = 1024;  // vertices are checked geometrically too
  const std::uint32_t PairedEdgesCheckBit = 2048;     // a vertex between two bit-11 edges is always checked

  // What became of an input vertex or edge in a pass.
  enum InactivationStatus : int {
    Ignored = 0,
    InvalidTopo = 1,
    InvalidGeom = 2,
    InvalidFillet = 3,
    InvalidFreeVertex = 4,
    ForTreatment = 5,
    TreatmentFailed = 6,
    Inactivated = 7,
  };
  using StatusMap = std::vector<std::pair<VyrQelTopologicalObject*, int>>;  // in input order

  VyrEQelOptimizeConstraints();
  ~VyrEQelOptimizeConstraints() override;

  // count receives the number of input vertices and edges inactivated. S_OK at once without tags;
  // E_FAIL or E_UNEXPECTED for a missing component, E_FAIL when a step cannot be recorded.
  HRESULT OptimizeConstraints(int step, VyrRawCollint& tags, int& count) override;
  // The number of guide edges removed, or -1 when a component is missing.
  HRESULT RemoveGuides() override;
  // changes is 1 when the domains were updated or the update failed, else 0; always S_OK once the
  // components are there.
  HRESULT UpdateTopology(VyrQelMapPtrToPtr& failures, int& changes) override;

  // The passes over the sorted input: count receives the last pass's inactivated vertices and edges.
  HRESULT InactivateInputEntities(int step, VyrQelListOfTopologicalObject& vertices,
                                  VyrQelListOfTopologicalObject& edges, int& count, bool verbose);

private:
  struct Components
  {
    VyrQelTopManager* manager = nullptr;
    VyrQelTopManagerAlgorithms* algorithms = nullptr;
    VyrQelTopModifier* modifier = nullptr;
    bool topology = false;
  };
  Components Take();
  void RefreshDisplay();

  // The tagged objects that are current vertices and current edges, in tag order; unknown tags and
  // other objects are left out.
  static HRESULT SortInputObjects(VyrQelTopManager* manager, VyrRawCollint& tags,
                                  VyrQelListOfTopologicalObject& vertices,
                                  VyrQelListOfTopologicalObject& edges);

  HRESULT InactivateInputEdges(VyrQelTopManagerAlgorithms* algorithms, std::int64_t mask,
                               VyrQelListOfTopologicalObject& edges, VyrQelListOfTopologicalObject& impacted,
                               int& invalid, int& inactivated, bool verbose);
  HRESULT InactivateInputVertices(VyrQelTopManagerAlgorithms* algorithms, std::int64_t mask,
                                  VyrQelListOfTopologicalObject& vertices, double minSize, double angle,
                                  int& invalid, int& inactivated, bool verbose);
};
