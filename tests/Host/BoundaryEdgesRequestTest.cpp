// The boundary of a face that a surface generator meshes inside: its edges, emptied, are meshed
// again at the size asked, a closed edge with at least four mesh edges and an open one with at
// least one, and by the studio's size map when the studio makes triangles only.
#include "StudioSpecRequest.h"
#include "VyrHostOptions.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelMathSphere.h"
#include "VyrQelStTessMesher.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <vector>

TEST(TessMesherBoundary, EmptiedEdgesAreMeshedAgainClosedOnesWithFourEdgesAtLeast)
{
  VyrHostOptions options;
  options.Size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  const std::vector<VyrIQelStPartition*> edges(fathers, fathers + count);
  ASSERT_EQ(edges.size(), 5u);  // four sides and the hole's circle, which has no vertex
  std::vector<int> before;
  for (VyrIQelStPartition* edge : edges)
    before.push_back(edge->GetNumberOf(VyrQelStTypeEdge));

  // At a size far above the part, the circle gets its four edges and every side one.
  face->Empty(0);
  for (VyrIQelStPartition* edge : edges)
  {
    SCOPED_TRACE(edge->GetTag());
    edge->Empty(0);
    ASSERT_EQ(VyrQelStTessMesher::MeshEdgePartition(edge, 1000.0, 1), 0);
    EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), edge->GetNumberOfFathers() == 0 ? 4 : 1);
    // A meshed edge is left as it is.
    EXPECT_EQ(VyrQelStTessMesher::MeshEdgePartition(edge, options.Size, 1), 0);
    EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), edge->GetNumberOfFathers() == 0 ? 4 : 1);
    EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
  }

  // Emptied again, the face's edges are meshed evenly at the size through the face: the sides as
  // the host meshed them, the circle of length 62.8 in 13 edges where the host's rules gave 12.
  for (VyrIQelStPartition* edge : edges)
    edge->Empty(0);
  ASSERT_EQ(VyrQelStTessMesher::MeshBoundaryEdges(face, options.Size), 0);
  for (std::size_t i = 0; i < edges.size(); ++i)
    EXPECT_EQ(edges[i]->GetNumberOf(VyrQelStTypeEdge), edges[i]->GetNumberOfFathers() == 0 ? 13 : before[i])
        << i;
  EXPECT_EQ(VyrQelStTessMesher::MeshEdgePartition(nullptr, options.Size, 1), 1);
}

// A ball of size 1 about the corner (0, 0): a studio of triangles only meshes the emptied sides by
// its size map, finer along the two sides through the ball; a studio of quadrangles meshes them
// evenly. The two other sides keep the host's counts either way.
TEST(TessMesherBoundary, EmptiedSidesFollowTheSizeMapOnlyInAStudioOfTriangles)
{
  for (const FineBallSides& c : kFineBallSides)
  {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const VyrHostOptions options = FineBallOptions(c.shape);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    VyrTestOpenStudio meshed(body.Get(), options);
    VyrIQelSizeMap* map = nullptr;
    ASSERT_NO_FATAL_FAILURE(SetFineBallAboutTheOrigin(meshed, map));
    int imposed = 0;
    ASSERT_EQ(map->IsSizeImposed(imposed), S_OK);
    EXPECT_GT(imposed, 0);

    VyrIQelStPartition* face = meshed.faces[0];
    face->Empty(0);
    unsigned int count = 0;
    VyrIQelStPartition** fathers = face->GetFathers(count);
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStPartition* edge = fathers[i];
      const int before = edge->GetNumberOf(VyrQelStTypeEdge);
      edge->Empty(0);
      ASSERT_EQ(VyrQelStTessMesher::MeshEdgePartition(edge, options.Size, 1), 0);
      double centre[3] = {0.0, 0.0, 0.0};
      edge->EstimateCenter(centre);
      // The circle, 62.8 long, in 13 either way.
      const int expected = edge->GetNumberOfFathers() == 0 ? 13
                           : centre[1] < 1e-6              ? c.bottom
                           : centre[0] < 1e-6              ? c.left
                                                           : before;
      EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), expected) << centre[0] << " " << centre[1];
    }
  }
}
