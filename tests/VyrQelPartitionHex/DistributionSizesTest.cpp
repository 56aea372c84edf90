// The element sizes of meshed edges that the mesher reads around user distributions: smallest,
// largest and average over the edges that are meshed.
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrTestEdgeStudio.h"

#include <gtest/gtest.h>

namespace
{
struct SizesMesher : VyrQelPartitionHexMesherADP
{
  using VyrQelPartitionHexMesherADP::GetDistributionSizeData;
};

// Meshes the edge in that many equal elements.
HRESULT MeshInto(VyrQelExtIStPartition1D* edge, int count)
{
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(edge));
  VyrQelStIsoDistribution distribution;
  distribution.NbEdges = count;
  VYR_TRY(mesher.Compute(distribution));
  return mesher.Execute(1);
}
}  // namespace

TEST(PartitionHexDistributionSizes, SizesComeFromTheMeshedEdgesOnly)
{
  VyrTestEdgeStudio studio;
  VyrQelExtIStPartition1D* ten = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* six = studio.Segment(2, {0, 0, 0}, {0, 6, 0});
  VyrQelExtIStPartition1D* bare = studio.Segment(3, {0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(MeshInto(ten, 4), S_OK);
  ASSERT_EQ(MeshInto(six, 2), S_OK);

  SizesMesher mesher;
  double minSize = 0.0;
  double maxSize = 0.0;
  double average = 0.0;
  VyrQelStListOfPartitions none;
  EXPECT_EQ(mesher.GetDistributionSizeData(none, minSize, maxSize, average), S_OK);
  EXPECT_EQ(minSize, -1.0);
  EXPECT_EQ(maxSize, -1.0);
  EXPECT_EQ(average, -1.0);

  // In both orders: the second size may be the larger or the smaller one.
  for (bool tenFirst : {true, false})
  {
    SCOPED_TRACE(tenFirst ? "10 mm first" : "6 mm first");
    VyrQelStListOfPartitions edges;
    edges.Add(tenFirst ? ten : six);
    edges.Add(bare);
    edges.Add(tenFirst ? six : ten);
    ASSERT_EQ(mesher.GetDistributionSizeData(edges, minSize, maxSize, average), S_OK);
    EXPECT_NEAR(minSize, 2.5, 1e-9);
    EXPECT_NEAR(maxSize, 3.0, 1e-9);
    EXPECT_NEAR(average, 16.0 / 6.0, 1e-9);
  }
  VyrQelErrorServices::ClearReportedErrors();
}
