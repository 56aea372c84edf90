// Candidates rate corner angles as their element kind wants them, and the best candidate of a step is
// the one whose worst criterion is best, then the one with the smallest penalty.
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DCandidateList.h"

#include <gtest/gtest.h>

TEST(F2DCandidates, CornerAngleQualities)
{
  VyrQelF2DCandQuad quad(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const double quadCases[][2] = {
      {-5.0, 0.0},  {90.0, 1.0}, {120.0, 60.0 / 90.0}, {216.0, 0.8}, {309.0, 231.0 / 270.0},
      {360.0, 1.0}, {400.0, 1.0}};
  for (const auto& [angle, quality] : quadCases)
    EXPECT_NEAR(quad.AngleQuality(angle), quality, 1e-12) << angle;
  // A candidate of type 6 has two new corners and three new sides besides its base edge.
  EXPECT_EQ(quad.NodeIsNew[2], 1);
  EXPECT_EQ(quad.NodeIsNew[3], 2);  // no fourth node given
  EXPECT_EQ(quad.SideIsNew[3], 1);

  VyrQelF2DCandTria tria(VyrQelF2DTriaNewPoint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(tria.AngleQuality(30.0), 0.5);
  EXPECT_EQ(tria.AngleQuality(75.0), 1.0);
  EXPECT_EQ(tria.AngleQuality(0.0), 0.0);
  EXPECT_EQ(tria.NodeIsNew[2], 1);
}

TEST(F2DCandidates, TheBestCandidateOfAStep)
{
  auto candidate = [](double worst, double penalty) {
    auto* made =
        new VyrQelF2DCandTria(VyrQelF2DTriaNewPoint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    made->WorstQuality = worst;
    made->Penalty = penalty;
    return made;
  };
  VyrQelF2DCandidateList list;
  EXPECT_EQ(list.SelectBest(), nullptr);
  VyrQelF2DCandidate* low = candidate(0.3, 0.0);
  VyrQelF2DCandidate* good = candidate(0.8, 0.5);
  VyrQelF2DCandidate* sameButCheaper = candidate(0.8 + 1e-7, 0.2);
  list.Push(low);
  list.Push(good);
  list.Push(sameButCheaper);
  EXPECT_EQ(list.SelectBest(), sameButCheaper);
  list.Clear();
  EXPECT_EQ(list.Head, nullptr);

  list.Push(candidate(0.0, 1.0));
  EXPECT_EQ(list.SelectBest(), nullptr);  // nothing acceptable

  VyrQelF2DCandTria rated(VyrQelF2DTriaNewPoint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  rated.WorstQuality = 1.0;
  rated.AddQuality(0.5);
  rated.AddQuality(0.000001);  // counts as 0
  EXPECT_EQ(rated.WorstQuality, 0.0);
  EXPECT_DOUBLE_EQ(rated.Penalty, 0.25 + 1.0);
}
