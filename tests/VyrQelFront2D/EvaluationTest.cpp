// The scoring of candidates on small loops: the rules of the mesher modes for the triangles of the
// quadrangle mesher, the split of a quadrangle whose halves face apart, and the level rules of the
// boundary rows.
#include "FrontFixtures.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

using FrontFixtures::Boundary;

namespace
{
// A loop of one edge a side, with its angles and sizes as the mesher gives them.
struct Loop
{
  Boundary boundary;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;

  explicit Loop(const std::vector<std::array<double, 2>>& corners, float size = 4.0f)
  {
    boundary.AddLoop(corners, 1);
    EXPECT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    EXPECT_EQ(front.ComputeNodesSizes(nullptr, size), 0);
  }

  VyrQelF2DFrontEdge* Base() const { return front.FirstComp->FirstEdge; }
};
}  // namespace

TEST(F2DEvaluation, TrianglesOfTheQuadMesherAreCappedByTheMode)
{
  // A loop of three edges: the closing triangle is well shaped, yet in the quadrangle modes it
  // scores at most 0.55 and carries a penalty of 1000, so that a quadrangle as good wins.
  Loop three({{0.0, 0.0}, {4.0, 0.0}, {2.0, 3.0}});
  VyrQelF2DFrontEdge* base = three.Base();
  VyrQelF2DFrontNode* apex = base->Next->End;
  VyrQelF2DCandQuad closing(13, base->Start, base->End, apex, nullptr, base, base->Next, base->Previous, nullptr);
  EXPECT_GT(closing.Evaluate(&three.grid, 0), 0.9);
  EXPECT_LE(closing.Evaluate(&three.grid, 1), 0.55);
  EXPECT_GE(closing.Penalty, 1000.0);
  // Three edges are odd: quadrangles only leaves the closing triangle at 0.55.
  EXPECT_NEAR(closing.Evaluate(&three.grid, 2), 0.55, 1e-12);

  // On a loop of four edges (even) a triangle in quadrangles only is worth at most 0.16.
  Loop four({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}});
  base = four.Base();
  VyrQelF2DCandQuad side(14, base->Start, base->End, base->Previous->Start, nullptr, base, nullptr, base->Previous,
                         nullptr);
  EXPECT_NEAR(side.Evaluate(&four.grid, 1), 0.3, 1e-12);
  EXPECT_LE(side.Evaluate(&four.grid, 2), 0.16);
  EXPECT_GT(side.WorstQuality, 0.0);
}

TEST(F2DEvaluation, AQuadrangleWhoseHalvesFaceApartIsSplitTheOtherWay)
{
  Loop four({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}});
  VyrQelF2DFrontEdge* base = four.Base();
  // A new corner D inside the square makes A, B, BB, D a dart: A, C, D turns the other way.
  VyrQelF2DPoint point;
  const double xyz[3] = {3.0, 1.0, 0.0};
  point.SetCoordinates(xyz);
  point.Normal[2] = 1.0;
  point.Size = 4.0f;
  VyrQelF2DFrontNode inside(&point);
  VyrQelF2DCandQuad dart(5, base->Start, base->End, base->Next->End, &inside, base, base->Next, nullptr, nullptr);
  EXPECT_EQ(dart.Diagonal, 1);
  EXPECT_EQ(dart.Evaluate(&four.grid, 1), 0.0);  // a reflex corner
  EXPECT_EQ(dart.Diagonal, 2);
  inside.Point = nullptr;
}

TEST(F2DEvaluation, AnElementOffTheRowOfItsBaseIsCappedThenHalved)
{
  // Boundary rows: A and B at level -1 with no layers of their own, P at level 0. A quadrangle of
  // type 3 leaves P's row and is not kept whole: 0.1, halved to 0.05.
  Loop six({{1.0, 0.0}, {3.0, 0.0}, {4.0, 1.7}, {3.0, 3.4}, {1.0, 3.4}, {0.0, 1.7}});
  VyrQelF2DFrontEdge* base = six.Base();
  VyrQelF2DFrontNode* a = base->Start;
  VyrQelF2DFrontNode* b = base->End;
  VyrQelF2DFrontNode* bb = base->Next->End;
  VyrQelF2DFrontNode* bbb = base->Next->Next->End;
  a->Point->Level = -1;
  b->Point->Level = -1;
  bb->Point->Level = -1;
  VyrQelF2DCandQuad row(3, a, b, bb, bbb, base, base->Next, base->Next->Next, nullptr);
  EXPECT_NEAR(row.Evaluate(&six.grid, 1), 0.05, 1e-12);
  // Type 1 keeps its base's row (P is exempt and the element is kept whole).
  VyrQelF2DCandQuad whole(1, a, b, bb, base->Previous->Start, base, base->Next, nullptr, base->Previous);
  EXPECT_GT(whole.Evaluate(&six.grid, 1), 0.1);
}

TEST(F2DEvaluation, TheModeRulesSetTheQualityOfATriangleThatTheComponentCheckRefused)
{
  // An outer square and a square hole whose loop carries the outer loop's identifier, as the two
  // loops of a split one do. The triangle from the outer base to a corner of the hole is worthless
  // by the component check, which ends the scoring only on missing data: without a mode rule it
  // stays worthless; in the quadrangle modes the triangle rule sets its quality outright (0.3, its
  // corners at A and B are right angles) and the remaining criteria take their minimum with it.
  Boundary boundary;
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 1);
  boundary.AddLoop({{1.5, 1.5}, {1.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}}, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  ASSERT_EQ(front.ComputeNodesSizes(nullptr, 4.0f), 0);
  VyrQelF2DFrontEdge* base = front.FirstComp->FirstEdge;
  ASSERT_EQ(base->Start->Point->GetCoordinates()[0], 0.0);
  VyrQelF2DFrontComp* hole = front.FirstComp->Next;
  VyrQelF2DFrontNode* corner = hole->FirstEdge->Start;
  VyrQelF2DCandQuad toHole(17, base->Start, base->End, corner, nullptr, base, nullptr, nullptr, nullptr);
  const double apart = toHole.Evaluate(&grid, 0);
  EXPECT_GT(apart, 0.0);  // loops of two identifiers: the check refuses nothing

  hole->Identifier = front.FirstComp->Identifier;
  EXPECT_EQ(toHole.Evaluate(&grid, 0), 0.0);
  for (const int mode : {1, 4})
  {
    SCOPED_TRACE(mode);
    const double rated = toHole.Evaluate(&grid, mode);
    EXPECT_GT(rated, 0.0);
    EXPECT_LE(rated, 0.3);
  }
}

TEST(F2DEvaluation, TheRowRulesOfABaseInLayersHalveFewerTypesAndOfAMixedBaseNone)
{
  // The closing quadrangle of a square whose base A, B lies in a boundary row (level -1) while P
  // and Q are at level 0. Without layers at A and B, type 2 leaves Q's row (capped at 0.1) and both
  // types are halved; with layers at both, only type 0 is halved; with layers at one of them only,
  // no row rule applies.
  Loop four({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}});
  VyrQelF2DFrontEdge* base = four.Base();
  VyrQelF2DFrontNode* a = base->Start;
  VyrQelF2DFrontNode* b = base->End;
  a->Point->Level = -1;
  b->Point->Level = -1;
  const auto rate = [&](int type) {
    VyrQelF2DCandQuad closing(type, a, b, base->Next->End, base->Previous->Start, base, base->Next,
                              base->Next->Next, base->Previous);
    return closing.Evaluate(&four.grid, 1);
  };
  a->LayerCount = 1;
  const double whole = rate(0);
  ASSERT_GT(whole, 0.2);
  EXPECT_NEAR(rate(2), whole, 1e-12);
  b->LayerCount = 1;
  EXPECT_NEAR(rate(0), whole / 2.0, 1e-12);
  EXPECT_NEAR(rate(2), whole, 1e-12);
  a->LayerCount = 0;
  b->LayerCount = 0;
  EXPECT_NEAR(rate(0), whole / 2.0, 1e-12);
  EXPECT_NEAR(rate(2), 0.05, 1e-12);
}

TEST(F2DEvaluation, ClosingATriangleAtAFlatNodeNeedsOneStudioNodeBesideTheSharpOne)
{
  // Type 14 closes at a sharp A (below 50 degrees) beside a flat B or P; type 15 is its mirror at B.
  // Within 20 degrees of flat counts as flat. Any other case caps the quality at 0.1; a missing node
  // makes it worthless.
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  std::deque<VyrQelF2DPoint> points(4);
  VyrQelF2DFrontNode nodes[4] = {VyrQelF2DFrontNode(&points[0]), VyrQelF2DFrontNode(&points[1]),
                                 VyrQelF2DFrontNode(&points[2]), VyrQelF2DFrontNode(&points[3])};
  VyrQelF2DFrontNode* a = &nodes[0];
  VyrQelF2DFrontNode* b = &nodes[1];
  VyrQelF2DFrontNode* p = &nodes[2];
  VyrQelF2DFrontNode* q = &nodes[3];
  struct Case
  {
    int type;
    std::array<bool, 4> studio;    // A, B, P, Q stand for studio nodes
    std::array<double, 4> angles;  // A, B, P, Q
    int closing;
    double quality;
  };
  const Case cases[] = {
      {14, {true, false, true, false}, {40, 180, 140, 90}, 1, 0.8},
      {14, {true, true, true, false}, {40, 180, 140, 90}, 0, 0.8},
      {14, {true, false, false, false}, {30, 160, 170, 90}, 0, 0.8},  // 20 off flat, both
      {14, {true, true, false, false}, {30, 150, 180, 90}, 1, 0.8},   // flat P, αA + αB = 180
      {14, {true, false, true, false}, {30, 198, 140, 90}, 1, 0.8},   // αA + αP = 170
      {14, {false, false, true, false}, {40, 180, 140, 90}, 0, 0.1},
      {14, {true, false, true, false}, {50, 180, 130, 90}, 0, 0.1},
      {14, {true, false, true, false}, {40, 180, 165, 90}, 0, 0.1},  // αA + αP = 205
      {15, {false, true, false, true}, {180, 40, 90, 140}, 1, 0.8},
      {15, {true, true, false, true}, {180, 40, 90, 140}, 0, 0.8},
      {15, {false, false, false, true}, {180, 40, 90, 140}, 0, 0.1},
      {16, {true, true, true, true}, {40, 180, 140, 140}, 0, 0.1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " angles " << c.angles[0] << " " << c.angles[1]);
    for (std::size_t i = 0; i < 4; ++i)
      points[i].Node = c.studio[i] ? test.AddNode(line, static_cast<double>(i), 0.0) : nullptr;
    VyrQelF2DCandQuad candidate(c.type, a, b, p, nullptr, nullptr, nullptr, nullptr, nullptr);
    candidate.WorstQuality = 0.8;
    int closing = -1;
    candidate.CheckClosingTriangle(a, b, p, q, c.angles[0], c.angles[1], c.angles[2], c.angles[3], closing);
    EXPECT_EQ(closing, c.closing);
    EXPECT_DOUBLE_EQ(candidate.WorstQuality, c.quality);
  }
  VyrQelF2DCandQuad candidate(14, a, b, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  candidate.WorstQuality = 0.8;
  int closing = -1;
  candidate.CheckClosingTriangle(a, b, p, nullptr, 40, 180, 140, 90, closing);
  EXPECT_EQ(closing, 0);
  EXPECT_DOUBLE_EQ(candidate.WorstQuality, 0.0);
  for (VyrQelF2DFrontNode& node : nodes)
    node.Point = nullptr;
}
