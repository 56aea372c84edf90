// The shell topology of the inflation on small shells built in code: junctions of three and four
// sheets, closed junction loops, junctions ending inside a sheet, a tee meeting a cross, the named
// configurations of lines at a point, and the corners of a box of folds.
#include "JunctionShells.h"
#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestMeshPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using Kind = VyrQelInflate3DJunctionType;

namespace
{
// A shell on a grid of nodes addressed by integer coordinates, with the topology built over it.
struct Shell
{
  VyrTestPartStudio part{"shell"};
  std::map<std::array<int, 3>, VyrQelStNode*> nodes;
  VyrQelHashPTab openBoundary{64, 64};

  VyrQelStNode* At(int x, int y, int z)
  {
    VyrQelStNode*& node = nodes[{x, y, z}];
    if (!node)
      node = part.test->AddNode(part.face, x, y, z);
    return node;
  }
  void Quad(std::array<int, 3> a, std::array<int, 3> b, std::array<int, 3> c, std::array<int, 3> d)
  {
    part.test->AddFace(
        part.face, {At(a[0], a[1], a[2]), At(b[0], b[1], b[2]), At(c[0], c[1], c[2]), At(d[0], d[1], d[2])});
  }
  // Unit quadrangles of the plate z = 0 over [x0, x1] x [y0, y1].
  void Plate(int x0, int x1, int y0, int y1)
  {
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        Quad({x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0});
  }
  // A wall from z = 0 to z = dz (1 or -1) along the line y = 0 over [x0, x1], or x = 0 over [y0, y1].
  void WallAlongX(int x0, int x1, int dz)
  {
    for (int x = x0; x < x1; ++x)
      Quad({x, 0, 0}, {x + 1, 0, 0}, {x + 1, 0, dz}, {x, 0, dz});
  }
  void WallAlongY(int y0, int y1, int dz)
  {
    for (int y = y0; y < y1; ++y)
      Quad({0, y, 0}, {0, y + 1, 0}, {0, y + 1, dz}, {0, y, dz});
  }
  void Add(const JunctionShells::Sheet& sheet)
  {
    const auto at = [&sheet](int i, int j) {
      std::array<int, 3> p{};
      for (std::size_t k = 0; k < 3; ++k)
        p[k] = sheet.origin[k] + i * sheet.a[k] + j * sheet.b[k];
      return p;
    };
    for (int i = 0; i < sheet.na; ++i)
      for (int j = 0; j < sheet.nb; ++j)
        Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  }

  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }
  HRESULT Build(VyrQelInflate3DTopology& topology)
  {
    EXPECT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(Studio(), openBoundary), S_OK);
    return topology.Build(openBoundary);
  }
};

std::vector<const VyrQelInflate3DJunction*> EdgesOf(const VyrQelInflate3DTopology& topology)
{
  std::vector<const VyrQelInflate3DJunction*> edges;
  for (const auto& edge : topology.GetEdges())
    if (edge)
      edges.push_back(edge.get());
  return edges;
}

int VertexCount(const VyrQelInflate3DTopology& topology)
{
  int count = 0;
  for (const auto& vertex : topology.GetVertices())
    count += vertex ? 1 : 0;
  return count;
}

// The far node of the edge's studio edge at the vertex.
VyrQelStNode* Towards(VyrQelInflate3DVertex* vertex, const VyrQelInflate3DJunction* edge)
{
  VyrQelStEdge* at = edge->GetEndEdge(vertex);
  return at ? VyrQelInflate3DServices::GetOtherNode(at, vertex->GetNode()) : nullptr;
}

// Until the junction records are built beside this topology, its edges cannot be made.
bool RecordsReady()
{
  VyrTestPartStudio part("probe");
  VyrQelStNode* a = part.test->AddNode(part.face, 0, 0);
  VyrQelStNode* b = part.test->AddNode(part.face, 1, 0);
  VyrQelStEdge* edge = part.test->EdgeBetween(part.face, a, b);
  VyrQelInflate3DVertex start(a);
  VyrQelInflate3DVertex end(b);
  VyrQelInflate3DJunction junction;
  return junction.SetEnds({edge}, &start, &end) != E_NOTIMPL && start.AddEdge(&junction) != E_NOTIMPL;
}

#define SKIP_WITHOUT_RECORDS() \
  if (!RecordsReady())         \
  GTEST_SKIP() << "the junction records are not built yet"
}  // namespace

TEST(InflateTopology, AFlatShellHasNoEdgesAndNoLength)
{
  Shell shell;
  shell.Plate(0, 3, 0, 2);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  EXPECT_TRUE(EdgesOf(topology).empty());
  EXPECT_EQ(VertexCount(topology), 0);
  EXPECT_EQ(topology.GetCharacteristicLength(), 1e-6);
  EXPECT_EQ(topology.GetVertex(shell.At(1, 1, 0)), nullptr);

  VyrQelInflate3DTopology none(nullptr, nullptr);
  EXPECT_EQ(none.Build(shell.openBoundary), E_UNEXPECTED);
}

TEST(InflateTopology, ATeeFromBoundaryToBoundaryIsOneEdgeBetweenOpenEnds)
{
  SKIP_WITHOUT_RECORDS();
  Shell shell;
  shell.Plate(-1, 1, 0, 2);
  shell.WallAlongY(0, 2, 1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  const auto edges = EdgesOf(topology);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->GetType(), Kind::Tee);
  EXPECT_EQ(edges[0]->GetEdges().size(), 2u);
  EXPECT_EQ(VertexCount(topology), 2);
  for (int y : {0, 2})
  {
    VyrQelInflate3DVertex* vertex = topology.GetVertex(shell.At(0, y, 0));
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetEdges().size(), 1u);
    EXPECT_EQ(vertex->GetKind(), 7);
  }
  EXPECT_NEAR(topology.GetCharacteristicLength(), 2.0, 1e-12);
}

TEST(InflateTopology, AClosedJunctionLoopIsOneEdgeAtItsFirstNode)
{
  SKIP_WITHOUT_RECORDS();
  // A square tube round the z axis with a flange at z = 0: three sheets along a closed square.
  Shell shell;
  const int ring[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int i = 0; i < 8; ++i)
  {
    const int* a = ring[i];
    const int* b = ring[(i + 1) % 8];
    for (int dz : {1, -1})
      shell.Quad({a[0], a[1], 0}, {b[0], b[1], 0}, {b[0], b[1], dz}, {a[0], a[1], dz});
    shell.Quad({a[0], a[1], 0}, {2 * a[0], 2 * a[1], 0}, {2 * b[0], 2 * b[1], 0}, {b[0], b[1], 0});
  }
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  const auto edges = EdgesOf(topology);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->GetStart(), edges[0]->GetEnd());
  EXPECT_EQ(edges[0]->GetEdges().size(), 8u);
  ASSERT_EQ(VertexCount(topology), 1);
  // The loop starts at the first node of the first edge on it in the studio's order.
  EXPECT_EQ(edges[0]->GetStart()->GetNode(), shell.At(1, 0, 0));
  EXPECT_EQ(topology.GetVertex(shell.At(1, 0, 0))->GetEdges().size(), 1u);
}

TEST(InflateTopology, ATeeEndingInsideASheetRunsOnAsOneSmoothEdge)
{
  SKIP_WITHOUT_RECORDS();
  Shell shell;
  shell.Plate(-1, 1, 0, 4);
  shell.WallAlongY(0, 2, 1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  ASSERT_EQ(EdgesOf(topology).size(), 2u);
  VyrQelInflate3DVertex* end = topology.GetVertex(shell.At(0, 2, 0));
  ASSERT_NE(end, nullptr);
  ASSERT_EQ(end->GetEdges().size(), 2u);
  EXPECT_EQ(end->GetKind(), 1);
  EXPECT_EQ(end->GetEdges()[0]->GetType(), Kind::Tee);
  const VyrQelInflate3DJunction* smooth = end->GetEdges()[1];
  EXPECT_EQ(smooth->GetType(), Kind::Smooth);
  EXPECT_EQ(smooth->GetEdges().size(), 1u);
  EXPECT_EQ(Towards(end, smooth), shell.At(0, 3, 0));
  VyrQelInflate3DVertex* stub = topology.GetVertex(shell.At(0, 3, 0));
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(stub->GetKind(), 8);
}

TEST(InflateTopology, AJunctionEndsWhereItsNumberOfSheetsChanges)
{
  SKIP_WITHOUT_RECORDS();
  // A wall up over y in [0, 2] and a wall down over y in [1, 2]: a tee, then a cross.
  Shell shell;
  shell.Plate(-1, 1, 0, 2);
  shell.WallAlongY(0, 2, 1);
  shell.WallAlongY(1, 2, -1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  const auto edges = EdgesOf(topology);
  ASSERT_EQ(edges.size(), 2u);
  VyrQelInflate3DVertex* middle = topology.GetVertex(shell.At(0, 1, 0));
  ASSERT_NE(middle, nullptr);
  // Nearly straight, the tee and the cross are left as they are.
  ASSERT_EQ(middle->GetEdges().size(), 2u);
  std::vector<Kind> kinds;
  for (const VyrQelInflate3DJunction* edge : middle->GetEdges())
  {
    kinds.push_back(edge->GetType());
    EXPECT_EQ(edge->GetEdges().size(), 1u);
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Tee, Kind::Cross}));
}

TEST(InflateTopology, AJunctionBendingWhereASheetEndsIsCutThereAndGoesOn)
{
  SKIP_WITHOUT_RECORDS();
  // A wall up and down along +x and a wall up along +y on a plate over x in [-1, 2]: a three-sheet
  // junction that turns square at the origin. There the plate's edge towards -x either folds down
  // into the lower wall, run on towards -x (a sharp edge straight on from the +x branch), or is free.
  for (const bool folded : {true, false})
  {
    SCOPED_TRACE(folded ? "folded" : "free");
    Shell shell;
    shell.Plate(-1, 2, 0, 2);
    shell.WallAlongX(0, 2, 1);
    shell.WallAlongX(folded ? -1 : 0, 2, -1);
    shell.WallAlongY(0, 2, 1);
    VyrQelInflate3DTopology topology(nullptr, shell.Studio());
    EXPECT_EQ(shell.Build(topology), S_OK);
    VyrQelInflate3DVertex* bend = topology.GetVertex(shell.At(0, 0, 0));
    ASSERT_NE(bend, nullptr);
    std::vector<VyrQelStNode*> ends;
    for (const VyrQelInflate3DJunction* edge : EdgesOf(topology))
    {
      if (edge->GetType() != Kind::Tee)
        continue;
      EXPECT_EQ(edge->GetEdges().size(), 2u);
      EXPECT_NE(edge->GetEndNodeAt(bend), nullptr);
      const std::vector<VyrQelStNode*>& nodes = edge->GetNodes();
      ends.push_back(nodes.front() == shell.At(0, 0, 0) ? nodes.back() : nodes.front());
    }
    std::sort(ends.begin(), ends.end());
    std::vector<VyrQelStNode*> expected{shell.At(2, 0, 0), shell.At(0, 2, 0)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ends, expected);

    // The bend's star (in whatever order its final classification gives): the two tees, the node's
    // sharp folds, and the edge traced across from them: the middle of the lower wall between the
    // fold and the +x branch, or the free edge straight on from the fold up the walls' common edge.
    std::vector<std::pair<Kind, VyrQelStNode*>> star;
    for (const VyrQelInflate3DJunction* edge : bend->GetEdges())
      star.emplace_back(edge->GetType(), Towards(bend, edge));
    std::vector<std::pair<Kind, VyrQelStNode*>> wanted{
        {Kind::Tee, shell.At(1, 0, 0)}, {Kind::Tee, shell.At(0, 1, 0)}, {Kind::Sharp, shell.At(0, 0, 1)}};
    if (folded)
    {
      wanted.emplace_back(Kind::Sharp, shell.At(-1, 0, 0));
      wanted.emplace_back(Kind::Smooth, shell.At(0, 0, -1));
    }
    else
      wanted.emplace_back(Kind::Free, shell.At(0, 0, -1));
    std::sort(star.begin(), star.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(star, wanted);
  }
}

TEST(InflateTopology, ATeeMeetingACrossSquareGetsTheFourSheetStar)
{
  SKIP_WITHOUT_RECORDS();
  // A plate with walls up and down along -x (a cross) and a wall up along +y (a tee); the two upper
  // walls share their vertical edge at the origin, the lower one ends there in a free edge.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 0, 1);
  shell.WallAlongX(-2, 0, -1);
  shell.WallAlongY(0, 2, 1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  ASSERT_EQ(centre->GetEdges().size(), 6u);
  EXPECT_EQ(centre->GetKind(), 3);
  const std::vector<VyrQelInflate3DJunction*>& star = centre->GetEdges();
  const std::vector<std::array<int, 3>> towards{{0, 1, 0}, {0, -1, 0}, {-1, 0, 0},
                                                {1, 0, 0}, {0, 0, 1},  {0, 0, -1}};
  const std::vector<Kind> kinds{Kind::Tee, Kind::Smooth, Kind::Cross, Kind::Smooth, Kind::Sharp, Kind::Free};
  for (std::size_t i = 0; i < star.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(star[i]->GetType(), kinds[i]);
    EXPECT_EQ(Towards(centre, star[i]), shell.At(towards[i][0], towards[i][1], towards[i][2]));
  }
  // The fold up the walls' common edge runs to their top, on the open boundary.
  VyrQelInflate3DVertex* top = topology.GetVertex(shell.At(0, 0, 1));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetKind(), 7);
}

TEST(InflateTopology, ThreeTeesGetTheOddTeesContinuationAndTheFreeEdgesOne)
{
  SKIP_WITHOUT_RECORDS();
  // A plate with a wall up along the whole x axis and a wall down along +y, ending in a free edge
  // below the origin.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 2, 1);
  shell.WallAlongY(0, 2, -1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<VyrQelInflate3DJunction*>& star = centre->GetEdges();
  ASSERT_EQ(star.size(), 5u);
  EXPECT_EQ(centre->GetKind(), 2);
  // The straight pair first, then the odd tee, its continuation and the free edge's.
  const std::vector<VyrQelStNode*> pair{Towards(centre, star[0]), Towards(centre, star[1])};
  EXPECT_TRUE((pair == std::vector<VyrQelStNode*>{shell.At(-1, 0, 0), shell.At(1, 0, 0)}) ||
              (pair == std::vector<VyrQelStNode*>{shell.At(1, 0, 0), shell.At(-1, 0, 0)}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(star[static_cast<std::size_t>(i)]->GetType(), Kind::Tee);
  EXPECT_EQ(Towards(centre, star[2]), shell.At(0, 1, 0));
  EXPECT_EQ(Towards(centre, star[3]), shell.At(0, -1, 0));
  EXPECT_EQ(Towards(centre, star[4]), shell.At(0, 0, 1));
  EXPECT_EQ(star[3]->GetType(), Kind::Smooth);
  EXPECT_EQ(star[4]->GetType(), Kind::Smooth);
  EXPECT_EQ(topology.GetVertex(shell.At(0, -1, 0))->GetKind(), 8);
  EXPECT_EQ(topology.GetVertex(shell.At(0, 0, 1))->GetKind(), 7);
}

TEST(InflateTopology, FourTeesOfTwoCrossingPairsGetABisectorInEachPair)
{
  SKIP_WITHOUT_RECORDS();
  // A plate with a wall up along the whole x axis and a wall down along the whole y axis.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 2, 1);
  shell.WallAlongY(-2, 2, -1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<VyrQelInflate3DJunction*>& star = centre->GetEdges();
  ASSERT_EQ(star.size(), 6u);
  EXPECT_EQ(centre->GetKind(), 3);
  // Two straight pairs, then the middle edge of the first pair's wall and that of the second's.
  std::vector<VyrQelStNode*> to;
  for (const VyrQelInflate3DJunction* edge : star)
    to.push_back(Towards(centre, edge));
  const bool alongX = to[0] == shell.At(-1, 0, 0) || to[0] == shell.At(1, 0, 0);
  const auto opposite = [&shell](VyrQelStNode* node) {
    for (const auto& [at, candidate] : shell.nodes)
      if (candidate == node)
        return shell.At(-at[0], -at[1], -at[2]);
    return static_cast<VyrQelStNode*>(nullptr);
  };
  EXPECT_EQ(to[1], opposite(to[0]));
  EXPECT_EQ(to[3], opposite(to[2]));
  EXPECT_EQ(to[4], shell.At(0, 0, alongX ? 1 : -1));
  EXPECT_EQ(to[5], shell.At(0, 0, alongX ? -1 : 1));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(star[static_cast<std::size_t>(i)]->GetType(), Kind::Tee);
  EXPECT_EQ(star[4]->GetType(), Kind::Smooth);
  EXPECT_EQ(star[5]->GetType(), Kind::Smooth);
}

TEST(InflateTopology, TwoTeesAndACrossGetTheOddTeesContinuation)
{
  SKIP_WITHOUT_RECORDS();
  // A plate with walls up and down along -x (a cross), a wall down along +x and a stem along +y
  // leaning towards -x (two tees).
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 0, 1);
  shell.WallAlongX(-2, 2, -1);
  for (int y = 0; y < 2; ++y)
    shell.Quad({0, y, 0}, {0, y + 1, 0}, {-1, y + 1, 2}, {-1, y, 2});
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<VyrQelInflate3DJunction*>& star = centre->GetEdges();
  ASSERT_EQ(star.size(), 4u);
  EXPECT_EQ(centre->GetKind(), 2);
  // The straight pair, the odd tee last of the three, then its straight continuation.
  const std::vector<VyrQelStNode*> pair{Towards(centre, star[0]), Towards(centre, star[1])};
  EXPECT_TRUE((pair == std::vector<VyrQelStNode*>{shell.At(-1, 0, 0), shell.At(1, 0, 0)}) ||
              (pair == std::vector<VyrQelStNode*>{shell.At(1, 0, 0), shell.At(-1, 0, 0)}));
  EXPECT_EQ(Towards(centre, star[2]), shell.At(0, 1, 0));
  EXPECT_EQ(star[2]->GetType(), Kind::Tee);
  EXPECT_EQ(Towards(centre, star[3]), shell.At(0, -1, 0));
  EXPECT_EQ(star[3]->GetType(), Kind::Smooth);
}

TEST(InflateTopology, AFoldTracedIntoTheMiddleOfAJunctionSplitsIt)
{
  SKIP_WITHOUT_RECORDS();
  // A plate folded down along the y axis (z = -2x for x > 0), a wall up on the fold over y in
  // [0, 2] that ends inside the plate, and a wall up across the fold along y = 4.
  Shell shell;
  const auto z = [](int x) { return x > 0 ? -2 * x : 0; };
  for (int x = -2; x < 2; ++x)
    for (int y = 0; y < 6; ++y)
      shell.Quad({x, y, z(x)}, {x + 1, y, z(x + 1)}, {x + 1, y + 1, z(x + 1)}, {x, y + 1, z(x)});
  shell.WallAlongY(0, 2, 1);
  for (int x = -2; x < 2; ++x)
    shell.Quad({x, 4, z(x)}, {x + 1, 4, z(x + 1)}, {x + 1, 4, z(x + 1) + 1}, {x, 4, z(x) + 1});
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);

  // The wall's end runs on along the fold, as a sharp edge, up to the crossing wall.
  VyrQelInflate3DVertex* end = topology.GetVertex(shell.At(0, 2, 0));
  ASSERT_NE(end, nullptr);
  ASSERT_EQ(end->GetEdges().size(), 2u);
  const VyrQelInflate3DJunction* fold = end->GetEdges()[1];
  EXPECT_EQ(fold->GetType(), Kind::Sharp);
  EXPECT_EQ(fold->GetEdges().size(), 2u);
  VyrQelInflate3DVertex* crossing = topology.GetVertex(shell.At(0, 4, 0));
  ASSERT_NE(crossing, nullptr);
  EXPECT_EQ(fold->GetEndNodeAt(crossing), shell.At(0, 4, 0));
  // The crossing wall's junction is cut there into two tees of two studio edges each.
  int halves = 0;
  for (const VyrQelInflate3DJunction* edge : crossing->GetEdges())
  {
    if (edge->GetType() != Kind::Tee)
      continue;
    ++halves;
    EXPECT_EQ(edge->GetEdges().size(), 2u);
    const std::vector<VyrQelStNode*>& nodes = edge->GetNodes();
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
      EXPECT_NE(nodes[i], shell.At(0, 4, 0));
  }
  EXPECT_EQ(halves, 2);
}

TEST(InflateTopology, AFoldThatComesBackOnItselfEndsThere)
{
  SKIP_WITHOUT_RECORDS();
  // A square pyramid of apex (0, 0, 2) on a plate: its base and its hips are sharp folds. A stem
  // stands on one of its faces from the apex, so that the fold traced on from the apex runs down a
  // hip, round the whole base and back to the corner where the round began.
  Shell shell;
  VyrQelExtIStPartition2D* face = shell.part.face;
  VyrTestStudio& studio = *shell.part.test;
  VyrQelStNode* apex = studio.AddNode(face, 0, 0, 2);
  VyrQelStNode* middle = studio.AddNode(face, 0.5, 0, 1);
  VyrQelStNode* below = studio.AddNode(face, 0.75, 0, 0.5);
  VyrQelStNode* corner[4] = {shell.At(1, -1, 0), shell.At(1, 1, 0), shell.At(-1, 1, 0), shell.At(-1, -1, 0)};
  VyrQelStNode* outer[4] = {shell.At(3, -3, 0), shell.At(3, 3, 0), shell.At(-3, 3, 0), shell.At(-3, -3, 0)};
  studio.AddFace(face, {corner[0], corner[1], below});
  studio.AddFace(face, {corner[0], below, middle});
  studio.AddFace(face, {below, corner[1], middle});
  studio.AddFace(face, {corner[0], middle, apex});
  studio.AddFace(face, {middle, corner[1], apex});
  for (int i = 1; i < 4; ++i)
    studio.AddFace(face, {corner[i], corner[(i + 1) % 4], apex});
  for (int i = 0; i < 4; ++i)
    studio.AddFace(face, {outer[i], outer[(i + 1) % 4], corner[(i + 1) % 4], corner[i]});
  studio.AddFace(face, {apex, middle, studio.AddNode(face, 0.5, 0, 2), studio.AddNode(face, 0, 0, 3)});

  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  EXPECT_EQ(shell.Build(topology), S_OK);
  // The base went into edges once round, the hips at most once each.
  const auto takers = [&topology](VyrQelStEdge* fold) {
    int count = 0;
    for (const VyrQelInflate3DJunction* edge : EdgesOf(topology))
      count += static_cast<int>(std::count(edge->GetEdges().begin(), edge->GetEdges().end(), fold));
    return count;
  };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(takers(studio.EdgeBetween(face, corner[i], corner[(i + 1) % 4])), 1);
    EXPECT_LE(takers(studio.EdgeBetween(face, corner[i], apex)), 1);
  }
  // The round ends where it began, a corner that is a vertex.
  int closedOrEnding = 0;
  for (VyrQelStNode* at : corner)
    closedOrEnding += topology.GetVertex(at) ? 1 : 0;
  EXPECT_GE(closedOrEnding, 1);
}

// The kinds of the star's edges and the nodes they run to from the vertex.
struct Ray
{
  Kind kind;
  VyrQelStNode* to;
};

std::vector<Ray> StarOf(VyrQelInflate3DVertex* vertex)
{
  std::vector<Ray> star;
  for (const VyrQelInflate3DJunction* edge : vertex->GetEdges())
    star.push_back({edge->GetType(), Towards(vertex, edge)});
  return star;
}

TEST(InflateTopology, TwoTeesAndThreeCrossesGetTheOddCrossesStraightOn)
{
  SKIP_WITHOUT_RECORDS();
  // A plate crossed along the whole x axis by a wall up and down, and a wall up along the whole y
  // axis: crosses along -x and +x and up the walls' common edge, tees along -y and +y. The odd
  // cross (up) goes on straight down the x wall.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 2, 1);
  shell.WallAlongX(-2, 2, -1);
  shell.WallAlongY(-2, 2, 1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<Ray> star = StarOf(centre);
  ASSERT_EQ(star.size(), 6u);
  EXPECT_EQ(centre->GetKind(), 3);
  // The straight pair of crosses, the two tees, the odd cross and its continuation.
  const std::set<VyrQelStNode*> pair{star[0].to, star[1].to};
  EXPECT_EQ(pair, (std::set<VyrQelStNode*>{shell.At(-1, 0, 0), shell.At(1, 0, 0)}));
  const std::set<VyrQelStNode*> tees{star[2].to, star[3].to};
  EXPECT_EQ(tees, (std::set<VyrQelStNode*>{shell.At(0, -1, 0), shell.At(0, 1, 0)}));
  const std::vector<Kind> kinds{Kind::Cross, Kind::Cross, Kind::Tee, Kind::Tee, Kind::Cross};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(star[i].kind, kinds[i]) << i;
  EXPECT_EQ(star[4].to, shell.At(0, 0, 1));
  EXPECT_EQ(star[5].to, shell.At(0, 0, -1));
}

TEST(InflateTopology, TwoTeesAndTwoCrossesGetEachTeeContinued)
{
  SKIP_WITHOUT_RECORDS();
  // A plate crossed along the whole x axis by a wall up and down, and two stems on the y axis, one
  // leaning back over -x above the plate along +y, one leaning over +x below it along -y: crosses
  // along -x and +x, tees along +y and -y.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 2, 1);
  shell.WallAlongX(-2, 2, -1);
  for (int y = 0; y < 2; ++y)
    shell.Quad({0, y, 0}, {0, y + 1, 0}, {-1, y + 1, 2}, {-1, y, 2});
  for (int y = -2; y < 0; ++y)
    shell.Quad({0, y, 0}, {0, y + 1, 0}, {1, y + 1, -2}, {1, y, -2});
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<Ray> star = StarOf(centre);
  ASSERT_EQ(star.size(), 6u);
  EXPECT_EQ(centre->GetKind(), 3);
  // The crosses, then each tee followed by the edge traced on from it.
  const std::set<VyrQelStNode*> crosses{star[0].to, star[1].to};
  EXPECT_EQ(crosses, (std::set<VyrQelStNode*>{shell.At(-1, 0, 0), shell.At(1, 0, 0)}));
  EXPECT_EQ(star[0].kind, Kind::Cross);
  EXPECT_EQ(star[1].kind, Kind::Cross);
  EXPECT_EQ(star[2].kind, Kind::Tee);
  EXPECT_EQ(star[4].kind, Kind::Tee);
  const std::set<VyrQelStNode*> tees{star[2].to, star[4].to};
  EXPECT_EQ(tees, (std::set<VyrQelStNode*>{shell.At(0, -1, 0), shell.At(0, 1, 0)}));
  // The continuations are two further edges of the node, neither on the plate.
  EXPECT_NE(star[3].to, star[5].to);
  for (const std::size_t i : {3u, 5u})
  {
    EXPECT_NE(star[i].kind, Kind::Tee) << i;
    EXPECT_EQ(crosses.count(star[i].to) + tees.count(star[i].to), 0u) << i;
  }
}

// The configurations of lines meeting at the origin that a handler of its own completes: each ends
// with the star the unzipper expects, in its order, and the kind that names it. Slots that only the
// vertex's own edge order ranks (the two edges of a straight pair, two tees each with its
// continuation, the two halves of a fold) may come either way round.
TEST(InflateTopology, NamedConfigurationsEndWithTheirOwnStar)
{
  SKIP_WITHOUT_RECORDS();
  using JunctionShells::Step;
  struct Slot
  {
    Kind kind;
    Step to;
  };
  struct Exchange
  {
    std::size_t first;
    std::size_t second;
    std::size_t length;
  };
  struct Case
  {
    const char* name;
    std::vector<JunctionShells::Sheet> sheets;
    std::int32_t kind;
    std::vector<Slot> star;
    std::vector<Exchange> exchanges;  // runs of slots that may change places
  };
  const Case cases[] = {
      // The straight pair of tees, the cross, the free edge, the edge square to the tees and
      // opposite the cross, the odd tee.
      {"three tees and a cross",
       JunctionShells::ThreeTeesOneCross(),
       2,
       {{Kind::Tee, {0, -1, 0}},
        {Kind::Tee, {0, 1, 0}},
        {Kind::Cross, {-1, 0, 0}},
        {Kind::Free, {0, 0, -1}},
        {Kind::Smooth, {1, 0, 0}},
        {Kind::Tee, {0, 0, 1}}},
       {{0, 1, 1}}},
      // A tee with a flat face on the cross, the tee none of whose faces its fans reach, the cross,
      // the far and the near tee, and the near tee's straight continuation, the lower walls' fold.
      // Both tees along y have a flat face on the cross: the first of them in the vertex's order
      // leads.
      {"four tees and a cross",
       JunctionShells::FourTeesOneCross(),
       3,
       {{Kind::Tee, {0, -1, 0}},
        {Kind::Tee, {0, 1, 0}},
        {Kind::Cross, {-1, 0, 0}},
        {Kind::Tee, {1, 0, 0}},
        {Kind::Tee, {0, 0, 1}},
        {Kind::Sharp, {0, 0, -1}}},
       {{0, 1, 1}}},
      // Each tee followed by its straight continuation, a rib's free edge, then the two folds.
      {"two tees and two folds",
       JunctionShells::TwoTeesTwoSharps(),
       3,
       {{Kind::Tee, {-1, 0, 0}},
        {Kind::Free, {1, 0, 0}},
        {Kind::Tee, {0, 0, -1}},
        {Kind::Free, {0, 0, 1}},
        {Kind::Sharp, {0, -1, 0}},
        {Kind::Sharp, {0, 1, 0}}},
       {{0, 2, 2}, {4, 5, 1}}},
      // One wall through, one ending on it: the straight pair, the ending wall's tee on the plate, the
      // smooth edge that continues it and the tee up the walls' common edge, square to it.
      {"four tees, one wall ending on another",
       JunctionShells::WallEndingOnAWall(),
       2,
       {{Kind::Tee, {-1, 0, 0}},
        {Kind::Tee, {1, 0, 0}},
        {Kind::Tee, {0, 1, 0}},
        {Kind::Smooth, {0, -1, 0}},
        {Kind::Tee, {0, 0, 1}}},
       {{0, 1, 1}}},
      // The same shell built wall first: the tee up the walls' common edge now comes before the
      // ending wall's tee in the vertex's order, so the new edge continues the later of the two and
      // the star is the same.
      {"four tees, the through wall built first",
       {JunctionShells::WallEndingOnAWall()[1], JunctionShells::Plate(),
        JunctionShells::WallEndingOnAWall()[2]},
       2,
       {{Kind::Tee, {-1, 0, 0}},
        {Kind::Tee, {1, 0, 0}},
        {Kind::Tee, {0, 1, 0}},
        {Kind::Smooth, {0, -1, 0}},
        {Kind::Tee, {0, 0, 1}}},
       {{0, 1, 1}}},
      // A wall x = 0 up along the whole y axis built before the plate and a wall y = 0 up and down
      // along the whole x axis: the cross up the walls' common edge comes first of the three, so the
      // straight pair of crosses is the second and the third, written third first.
      {"two tees and three crosses, the odd cross first",
       {{{0, -2, 0}, JunctionShells::kY, JunctionShells::kZ, 4, 1},
        JunctionShells::Plate(),
        {{-2, 0, 0}, JunctionShells::kX, JunctionShells::kZ, 4, 1},
        {{-2, 0, -1}, JunctionShells::kX, JunctionShells::kZ, 4, 1}},
       3,
       {{Kind::Cross, {1, 0, 0}},
        {Kind::Cross, {-1, 0, 0}},
        {Kind::Tee, {0, -1, 0}},
        {Kind::Tee, {0, 1, 0}},
        {Kind::Cross, {0, 0, 1}},
        {Kind::Smooth, {0, 0, -1}}},
       {{2, 3, 1}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Shell shell;
    for (const JunctionShells::Sheet& sheet : c.sheets)
      shell.Add(sheet);
    VyrQelInflate3DTopology topology(nullptr, shell.Studio());
    ASSERT_EQ(shell.Build(topology), S_OK);
    VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->GetKind(), c.kind);

    std::vector<std::pair<Kind, VyrQelStNode*>> star;
    for (const Ray& ray : StarOf(centre))
      star.emplace_back(ray.kind, ray.to);
    // The wanted star under every choice of exchanges.
    bool matched = false;
    for (std::size_t choice = 0; choice < (std::size_t{1} << c.exchanges.size()) && !matched; ++choice)
    {
      std::vector<std::pair<Kind, VyrQelStNode*>> wanted;
      for (const Slot& slot : c.star)
        wanted.emplace_back(slot.kind, shell.At(slot.to[0], slot.to[1], slot.to[2]));
      for (std::size_t e = 0; e < c.exchanges.size(); ++e)
        if (choice & (std::size_t{1} << e))
          std::swap_ranges(wanted.begin() + static_cast<std::ptrdiff_t>(c.exchanges[e].first),
                           wanted.begin() +
                               static_cast<std::ptrdiff_t>(c.exchanges[e].first + c.exchanges[e].length),
                           wanted.begin() + static_cast<std::ptrdiff_t>(c.exchanges[e].second));
      matched = star == wanted;
    }
    EXPECT_TRUE(matched) << "the star's order or kinds differ";
  }
}

// A box whose edges are all traced as folds from a fin's line: each corner is a vertex of three
// folds, none straight on from another, of the kind that the three-junction corner fill closes.
TEST(InflateTopology, CornersOfABoxTracedFromAFinHaveThreeFolds)
{
  SKIP_WITHOUT_RECORDS();
  Shell shell;
  for (const JunctionShells::Sheet& sheet : JunctionShells::BoxWithAFin())
    shell.Add(sheet);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  for (const int x : {0, 4})
    for (const int y : {0, 4})
      for (const int z : {0, 4})
      {
        SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
        VyrQelInflate3DVertex* corner = topology.GetVertex(shell.At(x, y, z));
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->GetKind(), 0);
        std::set<VyrQelStNode*> towards;
        for (const Ray& ray : StarOf(corner))
        {
          EXPECT_EQ(ray.kind, Kind::Sharp);
          towards.insert(ray.to);
        }
        const auto inward = [](int c) { return c == 0 ? 1 : 3; };
        EXPECT_EQ(towards, (std::set<VyrQelStNode*>{shell.At(inward(x), y, z), shell.At(x, inward(y), z),
                                                    shell.At(x, y, inward(z))}));
      }
}

TEST(InflateTopology, FourTeesBesideTwoFoldsAreLeftAsAnUnknownCrossing)
{
  SKIP_WITHOUT_RECORDS();
  // A plate with a wall down along the whole y axis and a wall up along the whole x axis whose
  // halves are joined above the origin by a triangle square to both: the triangle's two edges at
  // the origin are folds, and with more than one fold beside them the four tees cannot be told
  // apart as a sheet through another or two sheets crossing.
  Shell shell;
  shell.Plate(-2, 2, -2, 2);
  shell.WallAlongX(-2, 0, 1);
  for (int x = 0; x < 2; ++x)
    shell.Quad({x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 2}, {x, 1, 2});
  shell.part.test->AddFace(shell.part.face, {shell.At(0, 0, 1), shell.At(0, 0, 0), shell.At(0, 1, 2)});
  shell.WallAlongY(-2, 2, -1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->GetKind(), 10);
  // Nothing is traced from it: the four tees stay as they were.
  std::set<VyrQelStNode*> towards;
  for (const Ray& ray : StarOf(centre))
  {
    EXPECT_EQ(ray.kind, Kind::Tee);
    towards.insert(ray.to);
  }
  EXPECT_EQ(towards, (std::set<VyrQelStNode*>{shell.At(-1, 0, 0), shell.At(1, 0, 0), shell.At(0, -1, 0),
                                              shell.At(0, 1, 0)}));
  EXPECT_EQ(centre->GetEdges().size(), 4u);
}

TEST(InflateTopology, AnOpenForkBesideTwoTeesIsTakenAsATee)
{
  SKIP_WITHOUT_RECORDS();
  // A sheet folded down along the y axis (z = 0 over x > 0, z = 2x over x < 0) with a wall up along
  // y = 0 and a wall down along +y, ending in a free edge below the origin: tees along -x and +x, and
  // along +y an open fork, no two of its faces flat. The fork is taken as the odd tee of three: the
  // fold along -y continues it and the wall up's middle edge the free edge.
  Shell shell;
  for (int y = -2; y < 2; ++y)
    for (int x = -2; x < 2; ++x)
    {
      const int z0 = std::min(2 * x, 0);
      const int z1 = std::min(2 * (x + 1), 0);
      shell.Quad({x, y, z0}, {x + 1, y, z1}, {x + 1, y + 1, z1}, {x, y + 1, z0});
      if (y == 0)
        shell.Quad({x, 0, z0}, {x + 1, 0, z1}, {x + 1, 0, z1 + 1}, {x, 0, z0 + 1});
    }
  shell.WallAlongY(0, 2, -1);
  VyrQelInflate3DTopology topology(nullptr, shell.Studio());
  ASSERT_EQ(shell.Build(topology), S_OK);
  VyrQelInflate3DVertex* centre = topology.GetVertex(shell.At(0, 0, 0));
  ASSERT_NE(centre, nullptr);
  const std::vector<Ray> star = StarOf(centre);
  ASSERT_EQ(star.size(), 5u);
  EXPECT_EQ(centre->GetKind(), 2);
  // The straight pairs: the fork and the fold it runs on into; the -x tee and the smooth edge up,
  // nearly straight on from it; then the +x tee.
  const std::map<VyrQelStNode*, Kind> kinds{{shell.At(0, 1, 0), Kind::Tee},
                                            {shell.At(0, -1, 0), Kind::Sharp},
                                            {shell.At(-1, 0, -2), Kind::Tee},
                                            {shell.At(0, 0, 1), Kind::Smooth},
                                            {shell.At(1, 0, 0), Kind::Tee}};
  for (const Ray& ray : star)
  {
    ASSERT_EQ(kinds.count(ray.to), 1u);
    EXPECT_EQ(ray.kind, kinds.at(ray.to));
  }
  EXPECT_EQ((std::set<VyrQelStNode*>{star[0].to, star[1].to}),
            (std::set<VyrQelStNode*>{shell.At(0, 1, 0), shell.At(0, -1, 0)}));
  EXPECT_EQ((std::set<VyrQelStNode*>{star[2].to, star[3].to}),
            (std::set<VyrQelStNode*>{shell.At(-1, 0, -2), shell.At(0, 0, 1)}));
  EXPECT_EQ(star[4].to, shell.At(1, 0, 0));
}
