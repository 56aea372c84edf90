// A position carried onto an edge merged from two loops at one vertex: with both ends the same
// vertex, the senses of the two loops against the merged edge come from their tangents at half
// their lengths.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "MergedEdges.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A circle of radius 2 in z = 0 through at, starting and ending there, about the centre at
// at + (dx, dy); counter-clockwise, or clockwise when backwards.
VyrQelTessCurve* Loop(const double at[3], double dx, double dy, bool backwards)
{
  constexpr int kPoints = 64;
  const double start = std::atan2(-dy, -dx);
  std::vector<double> points;
  for (int i = 0; i <= kPoints; ++i)
  {
    const double t = start + (backwards ? -1.0 : 1.0) * 2.0 * std::numbers::pi * i / kPoints;
    const double xyz[3] = {at[0] + dx + 2.0 * std::cos(t), at[1] + dy + 2.0 * std::sin(t), at[2]};
    points.insert(points.end(), xyz, xyz + 3);
  }
  // The last point is the first one exactly, so that the loop closes on its vertex.
  std::copy(at, at + 3, points.end() - 3);
  std::copy(at, at + 3, points.begin());
  return new VyrQelTessCurve(kPoints + 1, points.data(), 1, nullptr);
}
}  // namespace

// The second loop runs round the same circle backwards: its tangent at half-length is the reverse
// of the merged edge's, and a position on it lands at the mirrored abscissa on the use that keeps its
// side; on the first loop, whose geometry the merged edge carries, the abscissa is only rescaled. A
// second loop round another circle, a quarter turn away, crosses the merged edge's half-length
// tangent at a right angle: its sense is unknown and the position stays where it was.
TEST(ClosedEdgeMergePosition, TheSensesOfTwoLoopsComeFromTheirTangentsAtHalfLength)
{
  const struct
  {
    const char* name;
    double dx, dy;  // the second loop's centre from the vertex
    bool backwards;
    bool known;
  } cases[] = {
      {"the same circle backwards", -2.0, 0.0, true, true},
      {"a circle a quarter turn away", 0.0, 2.0, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedBox plate(VyrTestBodies::PlateWithHole());
    ASSERT_TRUE(plate.Built());
    VyrQelTopVertex* vertex = plate.vertices.begin()->second;
    ASSERT_NE(vertex, nullptr);
    double at[3];
    vertex->GetCoor(at);
    VyrQelTessCurve* curves[2] = {Loop(at, -2.0, 0.0, false), Loop(at, c.dx, c.dy, c.backwards)};
    VyrQelTopEdgeTopo* first = plate.manager->CreateEdgeTopo(curves[0], vertex, vertex);
    VyrQelTopEdgeTopo* second = plate.manager->CreateEdgeTopo(curves[1], vertex, vertex);
    ASSERT_TRUE(first && second);
    VyrTestMergedEdges merge(*plate.manager, VyrQelTopEdgeUseTopo::Create(nullptr, first, 1, nullptr), second,
                             0, vertex, vertex);
    VyrQelTopEdgeMerge* merged = merge.merged;
    ASSERT_NE(merged, nullptr);
    VyrQelTopEdgeUse* firstUse = merge.firstUse;
    VyrQelTopEdgeUse* secondUse = merge.secondUse;

    const double ls = second->GetLengthOnTess();
    const double lf = first->GetLengthOnTess();
    const double lm = merged->GetLengthOnTess();
    ASSERT_NEAR(lm, lf, 1e-9 * lf);
    VyrQelTopPositionOnArea onSecond(secondUse, 0.25 * ls, nullptr, 0);
    VyrQelTopPositionOnArea onFirst(firstUse, 0.25 * lf, nullptr, 0);
    if (c.known)
    {
      EXPECT_EQ(onSecond.UpdatePositionOnEdgeMerge(first, second, merged, 1e-6), S_OK);
      EXPECT_EQ(onSecond.GetEdge(), merged);
      EXPECT_NEAR(onSecond.GetAbscissa(), 0.75 * lm, 1e-9 * lm);
      ASSERT_NE(onSecond.GetEdgeUse(), nullptr);
      EXPECT_NE(onSecond.GetEdgeUse()->IsPositive() != 0, secondUse->IsPositive() != 0);
      EXPECT_EQ(onFirst.UpdatePositionOnEdgeMerge(first, second, merged, 1e-6), S_OK);
      EXPECT_EQ(onFirst.GetEdge(), merged);
      EXPECT_NEAR(onFirst.GetAbscissa(), 0.25 * lm, 1e-9 * lm);
      ASSERT_NE(onFirst.GetEdgeUse(), nullptr);
      EXPECT_EQ(onFirst.GetEdgeUse()->IsPositive() != 0, firstUse->IsPositive() != 0);
    }
    else
      for (VyrQelTopPositionOnArea* position : {&onSecond, &onFirst})
      {
        const VyrQelTopEdge* before = position->GetEdge();
        EXPECT_EQ(position->UpdatePositionOnEdgeMerge(first, second, merged, 1e-6), E_FAIL);
        EXPECT_EQ(position->GetEdge(), before);
      }
    for (VyrQelTessCurve* curve : curves)
      curve->Release();
  }
}
