// The curvature ratio across an edge: the smaller of the mean radii across it on its two sides over
// the larger, each capped at the limit, and whether the two sides bend opposite ways.
#include "LoadedTopology.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
constexpr double kMeshSize = 2.0;

struct Loaded : VyrLoadedTopology
{
  explicit Loaded(VyrBody_var body) : VyrLoadedTopology(body)
  {
    if (VyrQelTopGlobalSpecifications* specifications = Manager()->GetMeshSpecs())
      specifications->SetMeshSizes(kMeshSize, 0.1 * kMeshSize, 1.5 * kMeshSize);
    DomainsOnFaces();
  }
};
}  // namespace

TEST(EdgeCurvatureRatio, SidesOfOneBendAreAlikeAndAFreeEdgeHasNoRatio)
{
  // The box's edges join flat faces; the tube's seams join its two halves of radius 10, which bend
  // the same way; its rims have a side only.
  const std::pair<const char*, VyrBody_var (*)()> bodies[] = {{"box", VyrTestBodies::Box},
                                                               {"tube", VyrTestBodies::Tube}};
  for (const auto& [name, make] : bodies)
  {
    SCOPED_TRACE(name);
    Loaded loaded(make());
    ASSERT_EQ(loaded.loaded, S_OK);
    int twoSided = 0;
    for (VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      unsigned char inverted = 1;
      const double ratio = edge->GetCurvatureRatio(100.0 * kMeshSize, 5.0 * kMeshSize, inverted);
      if (edge->GetNumberOfEdgeUse() == 1)
      {
        EXPECT_EQ(ratio, -1.0) << edge->GetTag();
        continue;
      }
      ++twoSided;
      EXPECT_GT(ratio, 0.9) << edge->GetTag();
      EXPECT_LE(ratio, 1.0) << edge->GetTag();
      EXPECT_EQ(inverted, 0) << edge->GetTag();
      // A negative limit or threshold asks nothing.
      EXPECT_EQ(edge->GetCurvatureRatio(-1.0, 5.0 * kMeshSize, inverted), -1.0);
      EXPECT_EQ(edge->GetCurvatureRatio(100.0 * kMeshSize, -1.0, inverted), -1.0);
    }
    EXPECT_EQ(twoSided, std::string(name) == "box" ? 12 : 2);
  }
}

TEST(EdgeCurvatureRatio, AFlatSideAgainstABendGivesTheBendsShareOfTheLimit)
{
  // The bracket's bend, of inner radius 5, meets each flat leg along a straight edge: the flat side
  // counts as the limit, so the ratio is small.
  Loaded bracket(VyrTestBodies::LBracket());
  ASSERT_EQ(bracket.loaded, S_OK);
  int seams = 0;
  for (VyrQelTopEdge* edge = bracket.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (edge->GetNumberOfEdgeUse() != 2)
      continue;
    unsigned char inverted = 1;
    const double ratio = edge->GetCurvatureRatio(100.0 * kMeshSize, 5.0 * kMeshSize, inverted);
    EXPECT_GT(ratio, 0.0) << edge->GetTag();
    EXPECT_LT(ratio, 0.1) << edge->GetTag();
    ++seams;
  }
  EXPECT_EQ(seams, 2);
}
