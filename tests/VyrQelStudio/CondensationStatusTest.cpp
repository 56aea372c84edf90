// What the condensation of two nodes refuses before it changes anything: a closed line left with
// fewer than four edges, an orientation check with no face to judge, a quality check without a
// filter; and the paths of edges to condense whose pairs would take a node away twice or onto a
// node that goes.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrStudioValidator.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A line partition without vertices, closed on itself by `n` edges around the unit circle.
std::vector<VyrQelStNode*> ClosedLine(VyrTestStudio& test, int n)
{
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  std::vector<VyrQelStNode*> nodes;
  for (int k = 0; k < n; ++k)
    nodes.push_back(test.AddNode(line, std::cos(2.0 * kPi * k / n), std::sin(2.0 * kPi * k / n)));
  for (int k = 0; k < n; ++k)
    test.EdgeBetween(line, nodes[static_cast<std::size_t>(k)], nodes[static_cast<std::size_t>((k + 1) % n)]);
  return nodes;
}
}  // namespace

TEST(CondensationStatus, AClosedLineKeepsAtLeastFourEdges)
{
  for (int n : {4, 5})
  {
    SCOPED_TRACE(n);
    VyrTestStudio test;
    const std::vector<VyrQelStNode*> nodes = ClosedLine(test, n);
    VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeEdition);
    condensation.SetNodes(nodes[1], nodes[0]);
    EXPECT_EQ(condensation.TopologicalStatus(), n == 4 ? VyrQelStOpTopologicallyInvalid : VyrQelStOpTopologicallyValid);
    if (n == 4)
    {
      int count = -1;
      EXPECT_EQ(condensation.Execute(count, nullptr), S_FALSE);
      EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeNode), 4u);
    }
  }
}

// A face partition would lose its only face: the condensation along a side of a lone square is
// refused and changes nothing, where the same side of the first of two squares is condensed.
TEST(CondensationStatus, TheOnlyFaceOfAPartitionIsNotCondensedAway)
{
  for (int squares : {1, 2})
  {
    SCOPED_TRACE(squares);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, squares, 1);
    VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeEdition);
    condensation.SetNodes(grid[1], grid[0]);
    EXPECT_EQ(condensation.TopologicalStatus(),
              squares == 1 ? VyrQelStOpTopologicallyInvalid : VyrQelStOpTopologicallyValid);
    int count = -1;
    EXPECT_EQ(condensation.Execute(count, nullptr), squares == 1 ? S_FALSE : S_OK);
    EXPECT_EQ(count, squares == 1 ? 0 : 1);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), squares);
    ExpectStudioSound(*test.studio);
  }
}

TEST(CondensationStatus, EachAskedCheckNeedsWhatItJudges)
{
  struct Case
  {
    const char* what;
    bool onGrid;  // the pair in a grid of squares, else on a closed line of five edges without faces
    int orientation;
    int quality;
    bool filter;
    VyrQelStCondensation::OpStatus expected;
  };
  const Case cases[] = {
      {"no check, no face", false, 0, 0, false, VyrQelStOpValid},
      {"orientation, no face", false, 1, 0, false, VyrQelStOpGeometricallyInvalid},
      {"quality without a filter", true, 0, 1, false, VyrQelStOpGeometricallyInvalid},
      {"quality without a filter, no face", false, 0, 1, false, VyrQelStOpGeometricallyInvalid},
      {"quality with a filter", true, 0, 1, true, VyrQelStOpValid},
  };
  const VyrQelStQualityFilter none{VyrQelStQualityFilter::Bad, 1.0};
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.what);
    VyrTestStudio test;
    VyrQelStNode* removed = nullptr;
    VyrQelStNode* kept = nullptr;
    if (row.onGrid)
    {
      // The middle node of a 2 by 2 grid onto the middle of its bottom side: the two squares at the
      // edge become triangles, the two above are moved.
      const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(test.AddFacePartition(1), 2, 2);
      removed = grid[4];
      kept = grid[1];
    }
    else
    {
      const std::vector<VyrQelStNode*> line = ClosedLine(test, 5);
      removed = line[1];
      kept = line[0];
    }
    VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeEdition);
    condensation.SetNodes(removed, kept);
    ASSERT_EQ(condensation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    EXPECT_EQ(condensation.GeometricalStatus(0, row.orientation, row.quality, row.filter ? &none : nullptr, 0),
              row.expected);
  }
}

// Each edge of a path is oriented by the pair before it: an edge on the previous target keeps that
// target, an edge on the previous condensed node keeps that node, and an edge on neither is turned
// so that its ends follow the previous ones. The pairs found here are refused, each for its own
// reason, before anything changes.
TEST(CondensationStatus, APathIsRefusedWhenItsPairsTakeANodeTwiceOrOntoANodeThatGoes)
{
  enum : int { A, B, C, D, X };
  using Ends = std::pair<int, int>;
  struct Case
  {
    const char* what;
    std::vector<Ends> path;
    std::vector<Ends> others;  // further edges of the mesh
    const char* trace;
  };
  const char* const twice = "a condensed node appears twice in the list";
  const char* const target = "a condensed node is also a target node";
  const Case cases[] = {
      // (a, b), then (c, d) beside it, then (x, a): a goes onto b and later receives x.
      {"a condensed node received later", {{A, B}, {C, D}, {X, A}}, {{C, A}, {D, B}, {X, C}, {A, D}}, target},
      // (a, b), then (a, c) on the condensed node: a goes again, onto c.
      {"an edge on the condensed node", {{A, B}, {A, C}}, {{C, B}}, twice},
      // (a, b), then (b, c) on the target: c goes onto b; then (c, x) on c: c goes again, onto x.
      {"an edge on the target", {{A, B}, {B, C}, {C, X}}, {{C, A}, {X, B}}, twice},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.what);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes;
    for (int k = 0; k < 5; ++k)
      nodes.push_back(test.AddNode(face, k, k % 2));
    VyrQelStListOfObjects path(10);
    for (const auto& [first, second] : row.path)
      path.Add(test.EdgeBetween(face, nodes[static_cast<std::size_t>(first)], nodes[static_cast<std::size_t>(second)]));
    for (const auto& [first, second] : row.others)
      test.EdgeBetween(face, nodes[static_cast<std::size_t>(first)], nodes[static_cast<std::size_t>(second)]);
    const unsigned int edges = test.studio->GetNumberOf(VyrQelStTypeEdge);
    const std::string printed =
        VyrTestPrinted([&] { EXPECT_EQ(VyrQelStCondensation::CondenseNodes(path, 0.5, 0), E_FAIL); });
    EXPECT_NE(printed.find(row.trace), std::string::npos) << printed;
    EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeNode), 5u);
    EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeEdge), edges);
  }
}
