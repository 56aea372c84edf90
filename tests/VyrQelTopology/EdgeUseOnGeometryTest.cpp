// The uses of a loaded topology answer on their CAD faces the normal that the support has at the
// same place, whichever way the use runs and however its face lies on its surface.
#include "LoadedTopology.h"
#include "VyrMathVector.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

TEST(EdgeUseOnGeometry, ATopologicalUseAnswersTheNormalOfItsCadFace)
{
  const std::pair<const char*, VyrBody_var (*)()> bodies[] = {
      {"box", VyrTestBodies::Box}, {"tube", VyrTestBodies::Tube}, {"bracket", VyrTestBodies::LBracket}};
  for (const auto& [name, make] : bodies)
  {
    SCOPED_TRACE(name);
    VyrLoadedTopology loaded(make());
    ASSERT_EQ(loaded.loaded, S_OK);
    int uses = 0;
    for (VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        ASSERT_NE(dynamic_cast<VyrQelTopEdgeUseTopo*>(use), nullptr);
        // The position is a fraction of the edge from its first vertex.
        for (const double ratio : {0.0, 0.3, 1.0})
        {
          double onGeometry[3];
          double onSupport[3];
          ASSERT_EQ(use->GetNormalOnGeom(ratio, onGeometry, nullptr), S_OK);
          ASSERT_EQ(use->GetNormalOnTess(ratio * edge->GetLengthOnTess(), onSupport, nullptr), S_OK);
          EXPECT_NEAR(VyrMathVector(onGeometry).Norm(), 1.0, 1e-6);  // carried in single precision
          EXPECT_GT(VyrMathVector(onGeometry) * VyrMathVector(onSupport), 0.999) << edge->GetTag() << " " << ratio;
        }
        ++uses;
      }
    EXPECT_GT(uses, 0);
  }
}

// Along a straight side of the tube, the tube's own normal stays; across its half circle it turns
// by half a turn from one end to the other.
TEST(EdgeUseOnGeometry, TheNormalTurnsAsTheFaceDoes)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  int straight = 0;
  int arcs = 0;
  for (VyrQelTopEdge* edge = tube.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopEdgeUse* use = edge->GetFirstUse();
    ASSERT_NE(use, nullptr);
    double start[3];
    double end[3];
    ASSERT_EQ(use->GetNormalOnGeom(0.0, start, nullptr), S_OK);
    ASSERT_EQ(use->GetNormalOnGeom(1.0, end, nullptr), S_OK);
    const double turn = std::acos(std::clamp(VyrMathVector(start) * VyrMathVector(end), -1.0, 1.0));
    if (turn < 1e-6)
      ++straight;
    else if (std::fabs(turn - std::numbers::pi) < 1e-3)
      ++arcs;
  }
  EXPECT_EQ(straight, 2);
  EXPECT_EQ(arcs, 4);
}

TEST(EdgeUseOnGeometry, AUseWithoutEdgeAnswersNothing)
{
  VyrQelTopEdgeUseTopo* orphan = VyrQelTopEdgeUseTopo::Create(nullptr, nullptr, 1, nullptr);
  double normal[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(orphan->GetNormalOnGeom(0.5, normal, nullptr), E_FAIL);
  EXPECT_EQ(VyrMathVector(normal).Norm(), 0.0);
  orphan->Release();
}

// A topological use laid on a face without the edge's curve on that face has no normal on the CAD:
// the normal is read through that curve.
TEST(EdgeUseOnGeometry, AUseWithoutItsCurveOnTheFaceAnswersNoNormalOnTheCad)
{
  VyrLoadedTopology loaded(VyrTestBodies::Box());
  ASSERT_EQ(loaded.loaded, S_OK);
  VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeUse* own = edge->GetFirstUse();
  VyrQelTopFace* face = own->GetFace();
  ASSERT_NE(face, nullptr);
  VyrQelTopEdgeUseTopo* bare = VyrQelTopEdgeUseTopo::Create(face, edge, own->IsPositive() ? 1 : 0, nullptr);
  ASSERT_NE(bare, nullptr);
  double normal[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(bare->GetNormalOnGeom(0.5, normal, nullptr), E_FAIL);
  EXPECT_EQ(VyrMathVector(normal).Norm(), 0.0);
  // The edge's own use on the same face answers.
  EXPECT_EQ(own->GetNormalOnGeom(0.5, normal, nullptr), S_OK);
  EXPECT_NEAR(VyrMathVector(normal).Norm(), 1.0, 1e-6);
  bare->Release();
}

// The two halves of the tube bend the same way across the straight edge between them, with the
// tube's radius of 10: their curvature is not inverted, and neither is tested against a limit below
// that radius.
TEST(EdgeUseOnGeometry, TheHalvesOfATubeAreNotInvertedAcrossTheirCommonEdge)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopEdge* side = nullptr;
  for (VyrQelTopEdge* edge = tube.Manager()->GetFirstEdge(); edge && !side; edge = edge->GetNext())
  {
    VyrQelTopEdgeUse* first = edge->GetFirstUse();
    if (first && first->GetNextRadial() && std::fabs(edge->GetLengthOnTess() - 40.0) < 1e-6)
      side = edge;
  }
  ASSERT_NE(side, nullptr);
  VyrQelTopEdgeUse* one = side->GetFirstUse();
  VyrQelTopEdgeUse* other = one->GetNextRadial();
  double minimum = 0.0;
  double maximum = 0.0;
  double average = 0.0;
  unsigned char consistent = 0;
  ASSERT_EQ(one->GetPerRadii(minimum, maximum, average, consistent, 0, 1e10), S_OK);
  EXPECT_NEAR(std::fabs(maximum), 10.0, 0.05);
  EXPECT_EQ(one->IsCurvatureInverted(other, 1000.0), -1);
  EXPECT_EQ(other->IsCurvatureInverted(one, 1000.0), -1);
  EXPECT_EQ(one->IsCurvatureInverted(other, 5.0), 0);
  EXPECT_EQ(one->IsCurvatureInverted(nullptr, 1000.0), 0);
}
