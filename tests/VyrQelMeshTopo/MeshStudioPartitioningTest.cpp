// Studio partitions cut from the contours of a mesh topology.
#include "FlatFan.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMeshStudioPartitioning.h"
#include "VyrQelMeshTopo.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

void Cube(VyrQelMeshTopo& topo)
{
  const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int quads[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  std::vector<int> trias;
  for (const auto& q : quads)
    trias.insert(trias.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  ASSERT_EQ(topo.Init(8, points, 12, trias.data(), 0, nullptr), S_OK);
}

VyrQelTessCurve* CurveOf(VyrIQelStPartition* partition)
{
  auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(partition);
  return edge ? edge->GetCurve() : nullptr;
}

Point End(const VyrQelTessCurve& curve, bool last)
{
  Point p{};
  curve.GetCoordinatesAt(last ? curve.GetNumberOfPoints() - 1 : 0, p.data());
  return p;
}

double Gap(const Point& a, const Point& b)
{
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The vertex, edge and face partitions built, as the partitioning counts them and as the studio
// holds them.
void ExpectPartitionCounts(const VyrQelMeshStudioPartitioning& partitioning, const VyrTestStudio& test,
                           int vertices, int edges, int faces)
{
  EXPECT_EQ(partitioning.GetNb0dPartitions(), vertices);
  EXPECT_EQ(partitioning.GetNb1dPartitions(), edges);
  EXPECT_EQ(partitioning.GetNb2dPartitions(), faces);
  EXPECT_EQ(test.studio->GetNumberOfPartitions(0), static_cast<unsigned>(vertices));
  EXPECT_EQ(test.studio->GetNumberOfPartitions(1), static_cast<unsigned>(edges));
  EXPECT_EQ(test.studio->GetNumberOfPartitions(2), static_cast<unsigned>(faces));
}
}  // namespace

TEST(MeshStudioPartitioning, ACubeGivesItsCornersEdgesAndSides)
{
  VyrQelMeshTopo topo;
  Cube(topo);
  ASSERT_EQ(topo.Run(45.0), S_OK);
  VyrTestStudio test;
  VyrQelMeshStudioPartitioning partitioning(test.studio);
  ASSERT_EQ(partitioning.BuildPartitions(&topo), S_OK);
  ExpectPartitionCounts(partitioning, test, 8, 12, 6);

  std::map<VyrIQelStPartition*, int> sides;  // edge partition -> faces it bounds
  std::vector<unsigned> tags;
  for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() == 1)
    {
      // A cube edge: two points, one unit apart, between two corners.
      const VyrQelTessCurve* curve = CurveOf(p);
      ASSERT_NE(curve, nullptr);
      EXPECT_EQ(curve->GetNumberOfPoints(), 2);
      EXPECT_NEAR(Gap(End(*curve, false), End(*curve, true)), 1.0, 1e-6);
      EXPECT_FALSE(curve->IsClose());
      EXPECT_EQ(p->GetNumberOfFathers(), 2u);
    }
    if (p->GetDimension() != 2)
      continue;
    tags.push_back(p->GetTag());
    unsigned n = 0;
    VyrIQelStPartition** fathers = p->GetFathers(n);
    ASSERT_EQ(n, 4u);
    // The four edge partitions, each taken along its orientation, close into one loop.
    for (unsigned i = 0; i < n; ++i)
    {
      ++sides[fathers[i]];
      const VyrQelTessCurve* here = CurveOf(fathers[i]);
      const VyrQelTessCurve* next = CurveOf(fathers[(i + 1) % n]);
      ASSERT_TRUE(here && next);
      const bool hereForward = p->GetFatherOrientation(i) > 0;
      const bool nextForward = p->GetFatherOrientation((i + 1) % n) > 0;
      EXPECT_LT(Gap(End(*here, hereForward), End(*next, !nextForward)), 1e-6) << "face " << p->GetTag() << " side " << i;
    }
  }
  ASSERT_EQ(sides.size(), 12u);
  for (const auto& [edge, count] : sides)
    EXPECT_EQ(count, 2);
  // Each face partition is tagged one past the partitions made before it: the first side's four
  // corners and four edges come first; the last side makes no new corner or edge.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
  EXPECT_EQ(tags.front(), 9u);
  EXPECT_EQ(tags.back(), 26u);
  ExpectStudioSound(*test.studio);
  partitioning.Dump();
}

TEST(MeshStudioPartitioning, AClosedWireHasOneVertexAndOneFatherAndAnOpenChainIsNotClosed)
{
  // A square loop of four edges that comes back to its start.
  const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<std::unique_ptr<VyrQelMeshTopoNode>> nodes;
  for (int i = 0; i < 4; ++i)
    nodes.push_back(std::make_unique<VyrQelMeshTopoNode>(i + 1, xyz[i]));
  std::vector<std::unique_ptr<VyrQelMeshTopoEdge>> edges;
  std::vector<VyrQelMeshTopoEdge*> chain;
  for (int i = 0; i < 4; ++i)
  {
    edges.push_back(std::make_unique<VyrQelMeshTopoEdge>());
    edges.back()->SetNode(0, nodes[static_cast<std::size_t>((i + 1) % 4)].get());  // against the walk
    edges.back()->SetNode(1, nodes[static_cast<std::size_t>(i)].get());
    chain.push_back(edges.back().get());
  }

  VyrTestStudio test;
  VyrQelMeshStudioPartitioning partitioning(test.studio);
  VyrIQelStPartition* vertex = nullptr;
  ASSERT_EQ(partitioning.Create0dPartition(nodes[0].get(), vertex), S_OK);
  VyrIQelStPartition* again = nullptr;
  ASSERT_EQ(partitioning.Create0dPartition(nodes[0].get(), again), S_OK);
  EXPECT_EQ(again, vertex);
  VyrIQelStPartition* fathers[2] = {vertex, vertex};
  VyrIQelStPartition* loop = nullptr;
  ASSERT_EQ(partitioning.Create1dPartition(4, chain.data(), 1, fathers, loop, nodes[0].get(), nodes[0].get()), S_OK);
  EXPECT_EQ(loop->GetNumberOfFathers(), 1u);
  const VyrQelTessCurve* curve = CurveOf(loop);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetNumberOfPoints(), 5);
  EXPECT_TRUE(curve->IsClose());
  EXPECT_LT(Gap(End(*curve, false), End(*curve, true)), 1e-9);
  EXPECT_NEAR(curve->GetLength(-1), 4.0, 1e-6);
  // The same wire asked again, from any of its edges, is the same partition.
  VyrIQelStPartition* same = nullptr;
  ASSERT_EQ(partitioning.Create1dPartition(4, chain.data(), 1, fathers, same, nodes[0].get(), nodes[0].get()), S_OK);
  EXPECT_EQ(same, loop);
  EXPECT_EQ(partitioning.GetNb1dPartitions(), 1);

  // One edge from node 1 to node 2 is an open curve.
  VyrQelTessCurve* open = nullptr;
  ASSERT_EQ(partitioning.BuildGeometry(1, chain.data(), open, nodes[0].get(), nodes[1].get()), S_OK);
  EXPECT_FALSE(open->IsClose());
  EXPECT_EQ(open->GetNumberOfPoints(), 2);
  open->Release();

  // A chain that does not pass through its start node is refused, as are missing arguments.
  VyrQelTessCurve* broken = nullptr;
  EXPECT_EQ(partitioning.BuildGeometry(1, chain.data() + 2, broken, nodes[0].get(), nodes[1].get()), E_FAIL);
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(partitioning.BuildGeometry(0, chain.data(), broken, nodes[0].get(), nodes[1].get()), E_INVALIDARG);
  EXPECT_EQ(partitioning.Create0dPartition(nullptr, vertex), E_INVALIDARG);
  VyrIQelStPartition* face = nullptr;
  EXPECT_EQ(partitioning.Create2dPartition(1, nullptr, nullptr, face), E_INVALIDARG);
  EXPECT_EQ(partitioning.BuildPartitions(nullptr), E_INVALIDARG);
  ExpectStudioSound(*test.studio);
}

TEST(MeshStudioPartitioning, AContourWithoutSegmentsStillGivesItsFacePartition)
{
  // A flat disc whose border turns smoothly everywhere: its one contour has no corner to be chained
  // from, so it keeps no wire segment. The region still becomes a face partition, with no boundary.
  const int spokes = 12;
  const FlatFan fan(spokes);
  VyrQelMeshTopo topo;
  ASSERT_EQ(topo.Init(spokes + 1, fan.points.data(), spokes, fan.trias.data(), 0, nullptr), S_OK);
  topo.Run(45.0);
  ASSERT_EQ(topo.GetNbContours(), 1);
  ASSERT_EQ(topo.GetContours()[0].GetWireContour()[1], 0);

  VyrTestStudio test;
  VyrQelMeshStudioPartitioning partitioning(test.studio);
  ASSERT_EQ(partitioning.BuildPartitions(&topo), S_OK);
  ExpectPartitionCounts(partitioning, test, 0, 0, 1);
  ExpectStudioSound(*test.studio);
}
