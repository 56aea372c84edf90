// A face partition of a test studio on the support of a test body, with a boundary mesh given
// contour by contour, for the surface generators that mesh from a border. The contours' nodes are
// located on the support and made in the face partition; a contour may ask for rows of boundary
// layers.
#pragma once

#include "VyrBody.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessSupport.h"
#include "VyrTestStudio.h"

#include <array>
#include <memory>
#include <vector>

class VyrQelExtIStPartition1D;
class VyrQelExtIStPartition2D;
class VyrQelStSpecsManager;

// The tessellated support of a body at a fine sag, with triangles no longer than `step` when it is
// positive; null when it cannot be built. The sag and the repair tolerance are those of a part of a
// few units, times `scale`.
std::unique_ptr<VyrQelTessSupport> VyrTestSupportOf(VyrBody_var body, double step = 0.0, double scale = 1.0);

class VyrTestBoundaryMesh : public VyrIQelBoundaryMesh
{
public:
  HRESULT SetStudio(VyrIQelStudio*) override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  // The contours stay as they were given.
  HRESULT Compute(unsigned, int& status) override;
  VyrIQelStPartition* GetPartition() override { return partition; }
  void ComputeBox(VyrMathBox& box) override;
  int GetNumberOfNodes() override { return static_cast<int>(nodes.size()); }
  void GetNodes(int& count, VyrQelStNode**& out, VyrQel2DPointOnSupport*& outPoints) override;
  void GetContours(int& count, int*& sizes) override;
  void GetContourNodeIndices(int& count, int*& out) override;
  void GetContourLayers(int& count, int*& counts, double*& sizes) override;
  void GetNodeLayers(int& count, int*& counts, double*& sizes) override;

  // A contour of nodes at the positions, located on the support and made in the partition; false
  // when a position is not on the support.
  bool AddContour(VyrQelTessSupport* support, const std::vector<std::array<double, 3>>& positions);

  VyrIQelStPartition* partition = nullptr;
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQel2DPointOnSupport> points;
  std::vector<int> contours;
  std::vector<int> indices;
  // Per contour: the number of rows of boundary layers and four layer sizes (none when empty).
  std::vector<int> contourLayers;
  std::vector<double> contourLayerSizes;

private:
  std::vector<int> _nodeLayers;
  std::vector<double> _nodeLayerSizes;
};

// The rectangle [0, width] x [0, height] in z = 0, counterclockwise, nodes `step` apart.
std::vector<std::array<double, 3>> VyrTestRectangle(double width, double height, double step);
// A circle in z = 0 walked clockwise (a hole, the region on the left of its edges), `count` nodes.
std::vector<std::array<double, 3>> VyrTestHole(double x, double y, double radius, int count);

// A closed edge partition of the test studio, without vertex, over the closed polyline through the
// points (the first taken again at the end).
VyrQelExtIStPartition1D* VyrTestClosedEdge(VyrTestStudio& test, unsigned int tag,
                                           const std::vector<std::array<double, 3>>& points);

// A face partition (tag 1) of the test studio bounded by the closed edge partition, whose mesh is
// the contour: its nodes joined in turn by edges of the edge partition, which is then meshed. The
// face's boundary mesh, in `boundary`, goes to the specs manager, which keeps it. Null when a
// position is not on the support or a step fails.
VyrQelExtIStPartition2D* VyrTestMeshedContourFace(VyrTestStudio& test, VyrQelStSpecsManager& specs,
                                                  VyrQelTessSupport* support, VyrQelExtIStPartition1D* edge,
                                                  const std::vector<std::array<double, 3>>& contour,
                                                  VyrTestBoundaryMesh*& boundary);
// The same with a closed edge partition for each contour, the first the outer one and the others
// holes walked clockwise; each edge partition is taken in its own direction, or against it when its
// orientation in the face is -1.
struct VyrTestContourOfEdge
{
  VyrQelExtIStPartition1D* edge = nullptr;
  std::vector<std::array<double, 3>> contour;
  int orientation = 1;
};
VyrQelExtIStPartition2D* VyrTestMeshedContoursFace(VyrTestStudio& test, VyrQelStSpecsManager& specs,
                                                   VyrQelTessSupport* support,
                                                   const std::vector<VyrTestContourOfEdge>& contours,
                                                   VyrTestBoundaryMesh*& boundary);
