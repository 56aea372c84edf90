// The edges meshed with their balanced element counts: an edge meshed with another count is meshed
// again and counted as a seed violation; one without a count is left alone.
#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrTestEdgeStudio.h"

#include <gtest/gtest.h>

namespace
{
struct BalancedEdges : VyrQelPartitionHexMesherADP
{
  using VyrQelPartitionHexMesherADP::Mesh1D;
  int Violations() const { return _Counters[SeedViolations]; }
};

HRESULT MeshWith(VyrQelExtIStPartition1D* edge, int count)
{
  VyrQelStIsoDistribution distribution;
  distribution.Size = -1.0;
  distribution.NbEdges = count;
  distribution.MinNbEdges = 1;
  return VyrQelStMesher1D::Mesh(edge, distribution, 0);
}
}  // namespace

TEST(PartitionHexBalancedEdges, AnEdgeEndsWithItsBalancedCount)
{
  struct Case
  {
    const char* what;
    int before;  // elements already on the edge, 0 for none
    int seed;
    HRESULT result;
    int after;
    int violations;
  };
  const Case cases[] = {
      {"unmeshed", 0, 4, S_OK, 4, 0},
      {"already right", 3, 3, S_OK, 3, 0},
      {"meshed otherwise", 3, 5, S_OK, 5, 1},
      {"no balanced count", 3, 0, S_FALSE, 3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrTestEdgeStudio edges;
    VyrQelExtIStPartition1D* edge = edges.Segment(1, {0.0, 0.0, 0.0}, {12.0, 0.0, 0.0});
    // A meshed neighbour between the same vertices keeps their nodes when the edge is emptied: the
    // test studio has no geometry to mesh a vertex again from.
    unsigned int ends = 0;
    VyrIQelStPartition** vertices = edge->GetFathers(ends);
    ASSERT_EQ(ends, 2u);
    VyrQelExtIStPartition1D* neighbour =
        edges.Edge(2, {{0.0, 0.0, 0.0}, {6.0, 5.0, 0.0}, {12.0, 0.0, 0.0}}, {vertices[0], vertices[1]});
    ASSERT_EQ(MeshWith(neighbour, 2), S_OK);
    if (c.before > 0)
    {
      ASSERT_EQ(MeshWith(edge, c.before), S_OK);
    }
    edge->SetEdgeSeedsFinalNumElems(c.seed);
    BalancedEdges mesher;
    EXPECT_EQ(mesher.Mesh1D(edge), c.result);
    EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), c.after);
    EXPECT_EQ(mesher.Violations(), c.violations);
    EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
  }
}
