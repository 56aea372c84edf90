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

#include <gtest/gtest.h>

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
