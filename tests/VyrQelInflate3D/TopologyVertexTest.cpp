// The vertex records of the shell topology: a star of topology edges around one node, each of a
// given kind and direction, classified by how they meet; and the copies the unzipper makes.
#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Type = VyrQelInflate3DJunctionType;

struct Spoke
{
  Type type;
  // The far node sits at distance 1 from the centre in this direction, so two spokes form a
  // straight line when their directions differ by pi.
  double direction;  // in the plane z = 0, radians
};

// A centre node with one studio edge out to each spoke, and a topology edge along each.
struct Star
{
  // Spoke i becomes edges[i] and ends[i], so positions in the spoke list serve as edge names in
  // the tests. The checks are EXPECT because gtest's fatal ASSERT macros return from the function
  // and do not compile in a constructor.
  explicit Star(const std::vector<Spoke>& spokes)
  {
    centre = studio.AddNode(partition, 0, 0, 0);
    vertex = std::make_unique<VyrQelInflate3DVertex>(centre);
    for (const Spoke& spoke : spokes)
    {
      // Rounded, so that the axes are met exactly and straight pairs are exactly straight.
      const auto round = [](double value) { return std::round(value * 1e9) / 1e9; };
      // For a spoke at pi / 2 the computed cosine is about 6e-17; rounding to nine decimals makes
      // it 0, and the far node lands exactly on (0, 1, 0).
      VyrQelStNode* far =
          studio.AddNode(partition, round(std::cos(spoke.direction)), round(std::sin(spoke.direction)), 0);
      ends.push_back(std::make_unique<VyrQelInflate3DVertex>(far));
      auto edge = std::make_unique<VyrQelInflate3DJunction>();
      // Each topology edge runs over one studio edge and starts at the centre, so the vertex under
      // test is the first end of each of them.
      EXPECT_EQ(edge->SetEnds({studio.EdgeBetween(partition, centre, far)}, vertex.get(), ends.back().get()),
                S_OK);
      edge->SetType(spoke.type);
      EXPECT_EQ(vertex->AddEdge(edge.get()), S_OK);
      edges.push_back(std::move(edge));
    }
  }

  // The positions in the star of the vertex's edges, in the vertex's order.
  std::vector<int> Order() const
  {
    // Edges are recognised by address. One that was removed from the vertex is missing from the
    // result, and one held twice appears twice.
    std::vector<int> order;
    for (const VyrQelInflate3DJunction* edge : vertex->GetEdges())
      for (std::size_t i = 0; i < edges.size(); ++i)
        if (edges[i].get() == edge)
          order.push_back(static_cast<int>(i));
    return order;
  }

  // The studio is declared first because the initialiser of partition calls it. Members are
  // destroyed in reverse order, so the topology edges go before the vertices they point to, and
  // the studio with its nodes goes last.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* centre = nullptr;
  std::unique_ptr<VyrQelInflate3DVertex> vertex;
  std::vector<std::unique_ptr<VyrQelInflate3DVertex>> ends;
  std::vector<std::unique_ptr<VyrQelInflate3DJunction>> edges;
};

constexpr double kPi = VyrPI;
constexpr Type kTee = Type::Tee;
constexpr Type kCross = Type::Cross;
constexpr Type kFork = Type::OpenFork;
constexpr Type kSharp = Type::Sharp;
constexpr Type kOneSided = Type::OneSided;
constexpr Type kSmooth = Type::Smooth;
constexpr Type kFree = Type::Free;

// In order, entry k names the given spoke expected at place k after classifying: {1, 2, 0} means
// that the second spoke comes first, then the third, then the first.
struct Case
{
  const char* name;
  std::vector<Spoke> spokes;
  int kind;
  std::vector<int> order;  // empty: as given
};
}  // namespace

TEST(InflateVertex, KindsAndEdgeOrdersFollowHowTheEdgesMeet)
{
  // Spoke directions matter where tees may pair. Tees at 0 and kPi - 0.1 are 0.1 radians off a
  // line and still expected to pair, and with six tees the pair at 1 and kPi + 1.05 is expected
  // behind the two exact pairs. Where a fork stands among four edges it moves to the front, so {2,
  // 0, 1, 3} brings up spoke 2 and keeps the others as given.
  const std::vector<Case> cases = {
      {"one free edge, inside", {{kFree, 0}}, 10, {}},
      {"two edges", {{kTee, 0}, {kTee, kPi}}, 1, {}},
      {"two edges, one free", {{kTee, 0}, {kFree, kPi}}, 0, {}},
      {"a straight pair of tees and a sharp",
       {{kSharp, kPi / 2}, {kTee, 0}, {kTee, kPi - 0.1}},
       11,
       {1, 2, 0}},
      {"three tees, none straight", {{kTee, 0}, {kTee, 2 * kPi / 3}, {kTee, 4 * kPi / 3}}, 0, {}},
      {"three edges, one line", {{kTee, 0}, {kSmooth, kPi}, {kFree, kPi / 2}}, 10, {}},
      // A free edge pairs with nothing, even straight on from a tee: no pair, so no reordering.
      {"a tee straight on into a free edge, and a sharp", {{kTee, 0}, {kSharp, kPi / 2}, {kFree, kPi}}, 0, {}},
      {"two crosses, two forks", {{kCross, 0}, {kFork, 1}, {kCross, kPi}, {kFork, 2}}, 4, {1, 3, 0, 2}},
      {"two tees, two sharps", {{kSharp, 0}, {kTee, 1}, {kSharp, 2}, {kTee, 3}}, 1, {0, 2, 1, 3}},
      {"three sharps and a free edge", {{kFree, 0}, {kSharp, 1}, {kSharp, 2}, {kSharp, 3}}, 0, {1, 2, 3, 0}},
      {"a sharp, two tees, a free edge", {{kTee, 0}, {kFree, 1}, {kTee, 2}, {kSharp, 3}}, 0, {3, 0, 2, 1}},
      {"three tees and a free edge", {{kTee, 0}, {kFree, 1}, {kTee, 2}, {kTee, 3}}, 0, {0, 2, 3, 1}},
      {"four tees, two straight pairs",
       {{kTee, 0}, {kTee, kPi / 2}, {kTee, kPi}, {kTee, 3 * kPi / 2}},
       2,
       {0, 2, 1, 3}},
      {"four tees, one straight pair", {{kTee, 0}, {kTee, kPi / 2}, {kTee, kPi}, {kTee, 2}}, 1, {0, 2, 1, 3}},
      {"four tees, none straight", {{kTee, 0}, {kTee, 0.5}, {kTee, 1}, {kTee, 1.5}}, 10, {}},
      {"four edges that fit nothing", {{kTee, 0}, {kFree, 1}, {kFree, 2}, {kSmooth, 3}}, 10, {}},
      {"a fork and three tees", {{kTee, 0}, {kTee, 1}, {kFork, 2}, {kTee, 3}}, 4, {2, 0, 1, 3}},
      {"a fork, two tees, a sharp", {{kSharp, 0}, {kTee, 1}, {kFork, 2}, {kTee, 3}}, 4, {2, 1, 3, 0}},
      {"a fork, two tees, a free edge", {{kFree, 0}, {kTee, 1}, {kFork, 2}, {kTee, 3}}, 4, {2, 1, 3, 0}},
      {"a fork, a tee, a sharp, a free edge",
       {{kFree, 0}, {kSharp, 1}, {kFork, 2}, {kTee, 3}},
       4,
       {2, 3, 1, 0}},
      {"a fork, a tee, two sharps", {{kSharp, 0}, {kSharp, 1}, {kFork, 2}, {kTee, 3}}, 4, {2, 3, 0, 1}},
      {"a fork, two sharps, a free edge",
       {{kSharp, 0}, {kFree, 1}, {kFork, 2}, {kSharp, 3}},
       4,
       {2, 0, 3, 1}},
      {"a fork and three smooth edges", {{kSmooth, 0}, {kSmooth, 1}, {kFork, 2}, {kSmooth, 3}}, 11, {}},
      {"two forks and three tees", {{kFork, 0}, {kFork, 1}, {kTee, 2}, {kTee, 3}, {kTee, 4}}, 4, {}},
      {"two forks and a free edge", {{kFork, 0}, {kFork, 1}, {kTee, 2}, {kTee, 3}, {kFree, 4}}, 10, {}},
      {"a one-sided edge and four tees", {{kOneSided, 0}, {kTee, 1}, {kTee, 2}, {kTee, 3}, {kTee, 4}}, 5, {}},
      {"four tees and a smooth edge",
       {{kTee, 0}, {kSmooth, 1}, {kTee, kPi / 2}, {kTee, kPi}, {kTee, 3 * kPi / 2}},
       1,
       {0, 3, 2, 4, 1}},
      {"three tees and two free edges",
       {{kFree, 0}, {kTee, 1}, {kFree, 2}, {kTee, 3}, {kTee, 4}},
       0,
       {1, 3, 4, 0, 2}},
      {"five crossing tees, two pairs",
       {{kTee, 0}, {kTee, kPi / 2}, {kTee, kPi}, {kTee, 3 * kPi / 2}, {kTee, 1}},
       2,
       {0, 2, 1, 3, 4}},
      {"six tees, two straight pairs",
       {{kTee, 0}, {kTee, kPi / 2}, {kTee, kPi}, {kTee, 3 * kPi / 2}, {kTee, 0.5}, {kTee, 1.3}},
       2,
       {0, 2, 1, 3, 4, 5}},
      {"six tees, three straight pairs",
       {{kTee, 0}, {kTee, 1}, {kTee, 2}, {kTee, kPi}, {kTee, kPi + 1.05}, {kTee, kPi + 2}},
       3,
       {0, 3, 2, 5, 1, 4}},
      {"two one-sided edges and three tees",
       {{kOneSided, 0}, {kTee, 1}, {kOneSided, 2}, {kTee, 3}, {kTee, 4}, {kFree, 5}},
       5,
       {}},
      {"six edges that fit nothing",
       {{kFree, 0}, {kTee, 1}, {kTee, 2}, {kTee, 3}, {kTee, 4}, {kTee, 5}},
       10,
       {}},
      {"seven edges", {{kTee, 0}, {kTee, 1}, {kTee, 2}, {kTee, 3}, {kTee, 4}, {kTee, 5}, {kTee, 6}}, 10, {}},
  };
  // The table stays empty, so no centre node is marked in it; the next test shows how an entry
  // changes the kind.
  const VyrQelHashPTab open;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Star star(c.spokes);
    // Read before classifying, because Classify may rearrange the vertex's own edge list.
    const std::vector<int> given = star.Order();
    EXPECT_EQ(star.vertex->Classify(open), S_OK);
    EXPECT_EQ(star.vertex->GetKind(), c.kind);
    // An empty expected order is a check too: the edges must then stand exactly as they were
    // added.
    EXPECT_EQ(star.Order(), c.order.empty() ? given : c.order);
  }
}

TEST(InflateVertex, OneEdgeEndsAtAnOpenBoundaryOrClosesOnItself)
{
  Star star({{kFree, 0}});
  VyrQelHashPTab open;
  // The same single free edge is kind 10 in the table above; entering its centre node here is what
  // turns the result into 7.
  open.Insert(star.centre);
  EXPECT_EQ(star.vertex->Classify(open), S_OK);
  EXPECT_EQ(star.vertex->GetKind(), 7);

  // A loop: the edge starts and ends at the vertex.
  star.edges[0]->SetRecords(star.vertex.get(), star.vertex.get());
  // A fresh empty table is passed, so the 9 comes from the edge having this vertex at both ends
  // and not from the node entered above.
  EXPECT_EQ(star.vertex->Classify(VyrQelHashPTab()), S_OK);
  EXPECT_EQ(star.vertex->GetKind(), 9);

  // Without node nothing is decided.
  VyrQelInflate3DVertex bare(nullptr);
  // The edge's records still name the star's vertex at both ends; AddEdge takes it all the same.
  // Classify then reports success although there is no node to work from.
  EXPECT_EQ(bare.AddEdge(star.edges[0].get()), S_OK);
  EXPECT_EQ(bare.Classify(open), S_OK);
  EXPECT_EQ(bare.GetKind(), 11);
}

TEST(InflateVertex, EdgesAreAddedAndRemovedInOrder)
{
  Star star({{kTee, 0}, {kTee, 1}, {kTee, 2}});
  VyrQelInflate3DVertex& vertex = *star.vertex;
  EXPECT_EQ(vertex.AddEdge(nullptr), E_INVALIDARG);
  EXPECT_EQ(vertex.RemoveEdge(nullptr), E_INVALIDARG);
  // Removal closes the gap and keeps the rest in order: {0, 1, 2} without 1 is {0, 2}.
  EXPECT_EQ(vertex.RemoveEdge(star.edges[1].get()), S_OK);
  EXPECT_EQ(star.Order(), (std::vector<int>{0, 2}));
  EXPECT_EQ(vertex.RemoveEdge(star.edges[1].get()), E_FAIL);  // no longer there
  EXPECT_EQ(vertex.PairEdges(), S_OK);                        // two edges: nothing to pair
  // With the list emptied, the same kind of call answers E_INVALIDARG instead of the E_FAIL given
  // when other edges are present but not the one asked for.
  vertex.SetEdges({});
  EXPECT_EQ(vertex.RemoveEdge(star.edges[0].get()), E_INVALIDARG);  // no array
  // Many edges: the array grows past its first room.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(vertex.AddEdge(star.edges[static_cast<std::size_t>(i % 3)].get()), S_OK);
  // The three edges go in over and over, so this also shows that AddEdge does not refuse an edge
  // it already holds. The last index is 19, and 19 % 3 is 1.
  EXPECT_EQ(vertex.GetEdges().size(), 20u);
  EXPECT_EQ(vertex.GetEdges()[19], star.edges[1].get());
}

TEST(InflateVertex, CopiesHoldTheirSectorAndTwoSides)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  // Node 1 lies where the two faces of the grid meet, at (1, 0, 0), which is why two faces are
  // found around it below and why that position is printed at the end.
  const std::vector<VyrQelStNode*> grid = studio.MakeQuadGrid(partition, 2, 1);
  VyrQelInflate3DVertex owner(grid[1]);
  owner.SetKind(3);
  // The constructor enters the copy in its owner's list, which holds it by smart pointer. The test
  // therefore must not delete it, and the raw pointer is good only as long as owner lives.
  auto* copy = new VyrQelInflate3DVertexCopy(grid[1], &owner);
  EXPECT_EQ(copy->GetKind(), 3);
  ASSERT_EQ(owner.GetCopies().size(), 1u);
  EXPECT_EQ(owner.GetCopies()[0].get(), copy);
  EXPECT_EQ(copy->GetInflateVertex(), &owner);
  // With no owner to hold it, this copy can live on the stack. It has no kind to take over and
  // reports 11.
  VyrQelInflate3DVertexCopy alone(grid[4], nullptr);
  EXPECT_EQ(alone.GetKind(), 11);
  EXPECT_EQ(alone.GetInflateVertex(), nullptr);

  VyrQelInflate3DJunction junction;
  junction.SetType(Type::Tee);
  auto* first = new VyrQelInflate3DJunctionSide(&junction);
  auto* second = new VyrQelInflate3DJunctionSide(&junction);
  // The refused null takes up no place: the next side attached still becomes the first.
  EXPECT_EQ(copy->AttachSide(nullptr), E_INVALIDARG);
  EXPECT_EQ(copy->AttachSide(first), S_OK);
  EXPECT_EQ(copy->AttachSide(second), S_OK);
  // Both places are taken by now, so a further side fails and the two held stay as they were.
  EXPECT_EQ(copy->AttachSide(first), E_FAIL);
  EXPECT_EQ(copy->GetFirstSide(), first);
  EXPECT_EQ(copy->GetSecondSide(), second);

  // Collects the faces around the node by going from the node to its edges and from each edge to
  // its faces. A face is met from both of its edges at the node, so FindOrAdd is needed to list it
  // once.
  VyrQelStListOfObjects fan;
  short count = 0;
  VyrQelStObject** edges = grid[1]->GetSons(count);
  ASSERT_NE(edges, nullptr);
  for (int e = 0; e < count; ++e)
  {
    short faceCount = 0;
    VyrQelStObject** around = edges[e]->GetSons(faceCount);
    // An edge may hand back no array, hence the test of around before it is indexed.
    for (int f = 0; around && f < faceCount; ++f)
      fan.FindOrAdd(around[f]);
  }
  ASSERT_EQ(fan.GetNumberOf(), 2);
  // The names follow the order in the list, not the position in the plane. The casts hold because
  // only sons of edges were put into the list.
  auto* left = static_cast<VyrQelStFace*>(fan[0]);
  auto* right = static_cast<VyrQelStFace*>(fan[1]);
  // The copy starts with one of the two faces, so that a held and an absent face can both be
  // tried.
  VyrQelStListOfObjects one;
  one.Add(left);
  ASSERT_EQ(copy->SetFaces(one), S_OK);
  EXPECT_TRUE(copy->HasFace(left));
  EXPECT_FALSE(copy->HasFace(right));
  // The face to be replaced comes first. When it is not held the call returns false and changes
  // nothing, so the swap on the next line still finds left.
  EXPECT_FALSE(copy->ReplaceFace(right, left));
  EXPECT_TRUE(copy->ReplaceFace(left, right));
  EXPECT_TRUE(copy->HasFace(right));
  EXPECT_FALSE(copy->HasFace(left));
  ASSERT_EQ(copy->SetFaces(fan), S_OK);  // emptied first, then the list in order
  EXPECT_EQ(copy->GetFaces().GetNumberOf(), 2);
  EXPECT_EQ(copy->GetFaces()[0], left);

  // The coordinates of a vertex or a copy go to the print channel.
  VyrTrace* print = VyrQelTraceServices::_Print;
  // The print channel is shared by the whole process, so its state is remembered here and put back
  // once the text is taken.
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  copy->PrintCoordinates();
  VyrQelInflate3DVertex(nullptr).PrintCoordinates();  // no node: nothing
  // Kept in a string of its own, since the capture is cleared before the comparison.
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  // The comparison is of the whole text, so it also proves that the vertex without a node added
  // nothing.
  EXPECT_EQ(printed, "    Vertex coordinates: 1.000000,   0.000000, 0.000000\n");
}
