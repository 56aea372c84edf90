// The band that the quad remesher's spec takes off the free border of the remeshed core before it
// fills the gap to the boundary: how many rings of nodes go for each number of buffer layers, and
// which ring is left as the core's new border.
#include "VyrEQelStInstantMeshSpec.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

class VyrQelInstantMeshWriteProbe
{
public:
  static int RemoveLayers(VyrEQelStInstantMeshSpec& spec, int layers, VyrIQelStPartition* partition,
                          VyrQelStListOfObjects& ring)
  {
    spec._bufferLayers = layers;
    return spec.RemoveNLayers(partition, ring);
  }
};

TEST(InstantMeshBuffer, EachLayerTakesOneMoreRingOfNodesAndLeavesTheNextAsTheBorder)
{
  // An 8 x 8 grid of unit quadrangles: a node's ring is its distance in steps to the grid's border.
  const int n = 8;
  const auto ringOf = [n](const double* p) {
    const int i = static_cast<int>(std::lround(p[0]));
    const int j = static_cast<int>(std::lround(p[1]));
    return std::min({i, j, n - i, n - j});
  };
  struct Case
  {
    int layers;
    int faces;            // left in the core
    int nodes;            // left in the partition, each on a face
    std::set<int> rings;  // of the nodes in the list given back
    int border;           // nodes in that list
  };
  // No layer: nothing goes, and the list holds the nodes of the faces along the border.
  for (const Case& c :
       {Case{0, 64, 81, {0, 1}, 56}, Case{1, 16, 25, {2}, 16}, Case{2, 4, 9, {3}, 8}, Case{3, 0, 0, {}, 0}})
  {
    SCOPED_TRACE(c.layers);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, n, n);
    VyrEQelStInstantMeshSpec spec;
    VyrQelStListOfObjects ring(10);
    ASSERT_EQ(VyrQelInstantMeshWriteProbe::RemoveLayers(spec, c.layers, face, ring), 0);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), c.faces);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), c.nodes);
    EXPECT_EQ(ring.GetNumberOf(), c.border);
    std::set<int> rings;
    for (VyrQelStObject* node : ring)
      rings.insert(ringOf(static_cast<VyrQelStNode*>(node)->GetCoordinates()));
    EXPECT_EQ(rings, c.rings);
    ExpectStudioSound(*test.studio);
  }
  VyrEQelStInstantMeshSpec spec;
  VyrQelStListOfObjects ring(10);
  EXPECT_EQ(VyrQelInstantMeshWriteProbe::RemoveLayers(spec, 1, nullptr, ring), 1);
}
