// Candidates rate corner angles as their element kind wants them, new sides by their length against
// the sizes of their ends, and the best candidate of a step is the one whose worst criterion is best,
// then the one with the smallest penalty.
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DCandidateList.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"

#include <cmath>
#include <cstdint>
#include <map>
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

TEST(F2DCandidates, CandidatesRatedZeroNeverChangeTheChoice)
{
  // The rating gives 0 or at least 0.00001; scores within the tolerance of one another make the
  // walk depend on its order, so the lists mix them with zeros in every position.
  const double worst[] = {0.0, 0.0, 0.00001, 0.5, 0.5 + 5e-7, 0.5 + 1.5e-6, 0.8};
  const double penalty[] = {0.0, 0.5, 0.5 + 5e-7, 1.0};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  for (int trial = 0; trial < 2000; ++trial)
  {
    VyrQelF2DCandidateList all;
    VyrQelF2DCandidateList rated;  // the same candidates but the zeros
    std::map<const VyrQelF2DCandidate*, std::uint32_t> made;  // each candidate's place
    const std::uint32_t count = 1 + next(8);
    for (std::uint32_t k = 0; k < count; ++k)
    {
      const double w = worst[next(7)];
      const double p = penalty[next(4)];
      for (VyrQelF2DCandidateList* list : {&all, &rated})
      {
        if (list == &rated && w == 0.0)
          continue;
        auto* candidate =
            new VyrQelF2DCandTria(VyrQelF2DTriaNewPoint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        candidate->WorstQuality = w;
        candidate->Penalty = p;
        list->Push(candidate);
        made[candidate] = k;
      }
      EXPECT_EQ(VyrQelF2DCandidateList::IsWorthless(*all.Head), w == 0.0);
    }
    const VyrQelF2DCandidate* fromAll = all.SelectBest();
    const VyrQelF2DCandidate* fromRated = rated.SelectBest();
    ASSERT_EQ(fromAll == nullptr, fromRated == nullptr) << trial;
    if (fromAll)
    {
      EXPECT_EQ(made[fromAll], made[fromRated]) << trial;
    }
  }
}

TEST(F2DCandidates, ANewSideIsRatedByItsLengthAgainstTheSizesOfItsEnds)
{
  // Ends of size 1: the relative length is the distance between them.
  struct Case
  {
    double length;
    std::int16_t endLevel;
    int mode;
    double quality;  // returned
    double worst;    // left in the candidate
    double penalty;
  };
  const Case cases[] = {
      {0.5, 0, 2, 1.0, 1.0, 0.0},                           // short on the boundary rows: accepted
      {0.5, 1, 2, 0.5, 0.5, 0.25},                          // short inside: its length
      {1.25, 1, 2, 0.8, 0.8, 0.04},                         // a little long: 1 / L
      {1.5, 1, 2, 1.0 / 1.5, 1.0 / 1.5, 1.0 / 9.0},         // below 1.52 in the quadrangle modes
      {1.5, 1, 3, 1.0 / 3.375, 1.0 / 3.375, std::pow(1.0 - 1.0 / 3.375, 2.0)},  // above 1.41 from mode 3
      {1.6, 1, 2, 1.0 / 2.56, 1.0 / 2.56, std::pow(1.0 - 1.0 / 2.56, 2.0)},
      {2.5, -1, 2, 0.001, 0.001, 0.999 * 0.999},            // far too long in a row of layers
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.length);
    VyrQelF2DPoint a;
    VyrQelF2DPoint b;
    const double at[3] = {c.length, 0.0, 0.0};
    b.SetCoordinates(at);
    a.Size = b.Size = 1.0f;
    b.Level = c.endLevel;
    VyrQelF2DFrontNode start(&a);
    VyrQelF2DFrontNode end(&b);
    VyrQelF2DFrontEdge side(&start, &end);
    VyrQelF2DCandQuad candidate(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    candidate.WorstQuality = 1.0;
    EXPECT_NEAR(candidate.CheckSideLength(&side, c.mode), c.quality, 1e-9);
    EXPECT_NEAR(candidate.WorstQuality, c.worst, 1e-9);
    EXPECT_NEAR(candidate.Penalty, c.penalty, 1e-9);
  }
}

TEST(F2DCandidates, ACornerAlreadyCoveredAllRoundRefusesAnyAngle)
{
  VyrQelF2DPoint po;
  VyrQelF2DPoint pp;
  VyrQelF2DPoint pq;
  const double p[3] = {1.0, 0.0, 0.0};
  const double q[3] = {0.0, 1.0, 0.0};
  pp.SetCoordinates(p);
  pq.SetCoordinates(q);
  po.Normal[2] = pp.Normal[2] = pq.Normal[2] = 1.0;
  VyrQelF2DFrontNode o(&po);
  VyrQelF2DFrontNode np(&pp);
  VyrQelF2DFrontNode nq(&pq);
  o.FrontAngle = 180.0;
  VyrQelF2DCandQuad candidate(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  candidate.WorstQuality = 1.0;
  EXPECT_GT(candidate.CheckAngle(&o, &np, &nq, 0, 1), 0.5);  // a right angle is good
  o.CoveredAngle = 360.0;
  EXPECT_EQ(candidate.CheckAngle(&o, &np, &nq, 0, 1), 0.0);
  EXPECT_EQ(candidate.WorstQuality, 0.0);
  EXPECT_EQ(candidate.CheckAngle(nullptr, &np, &nq, 0, 1), 0.0);
}

// The front runs from P through the node N to X along the x axis, the unmeshed side above it. An
// element folds over N only when both ends of its base lie below, outside the front's wedge; where
// the normal of A or of N is turned over the angles say nothing and the candidate keeps its worth.
TEST(F2DCandidates, AFoldIsBothEndsOfTheBaseOutsideTheWedgeAtTheNode)
{
  const double above[3] = {0.5, 1.0, 0.0};
  const double below[3] = {0.5, -1.0, 0.0};
  const double belowBehind[3] = {-0.5, -1.0, 0.0};
  struct Case
  {
    const double* a;
    const double* b;
    double normalA;
    double normalNode;
    double worst;
  };
  const Case cases[] = {
      {below, below, 1.0, 1.0, 0.0},
      {belowBehind, below, 1.0, 1.0, 0.0},
      {below, above, 1.0, 1.0, 1.0},
      {above, below, 1.0, 1.0, 1.0},
      {above, above, 1.0, 1.0, 1.0},
      {below, below, -1.0, 1.0, 1.0},
      {belowBehind, belowBehind, 1.0, -1.0, 1.0},
  };
  for (const Case& c : cases)
  {
    VyrQelF2DPoint pa;
    VyrQelF2DPoint pb;
    VyrQelF2DPoint pn;
    VyrQelF2DPoint pp;
    VyrQelF2DPoint px;
    const double previous[3] = {-1.0, 0.0, 0.0};
    const double next[3] = {1.0, 0.0, 0.0};
    pa.SetCoordinates(c.a);
    pb.SetCoordinates(c.b);
    pp.SetCoordinates(previous);
    px.SetCoordinates(next);
    pb.Normal[2] = pp.Normal[2] = px.Normal[2] = 1.0;
    pa.Normal[2] = c.normalA;
    pn.Normal[2] = c.normalNode;
    VyrQelF2DFrontNode a(&pa);
    VyrQelF2DFrontNode b(&pb);
    VyrQelF2DFrontNode node(&pn);
    VyrQelF2DFrontNode p(&pp);
    VyrQelF2DFrontNode x(&px);
    VyrQelF2DFrontEdge in(&p, &node);
    VyrQelF2DFrontEdge out(&node, &x);
    node.Incoming = &in;
    node.Outgoing = &out;
    VyrQelF2DCandQuad candidate(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    candidate.WorstQuality = 1.0;
    SCOPED_TRACE(testing::Message() << "A at y " << c.a[1] << ", B at y " << c.b[1] << ", normals of A and N "
                                    << c.normalA << " " << c.normalNode);
    EXPECT_EQ(candidate.CheckFolding(&a, &b, &node), 0);
    EXPECT_EQ(candidate.WorstQuality, c.worst);
    node.Outgoing = nullptr;
    EXPECT_EQ(candidate.CheckFolding(&a, &b, &node), -1);
  }
}

TEST(F2DCandidates, AStoredFrontAngleIsKeptUnlessUnknownOrTheNodeIsShared)
{
  // A right corner at the origin, the next node along +x and the previous one along +y.
  VyrQelF2DPoint points[3];
  const double xyz[3][3] = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
  for (int i = 0; i < 3; ++i)
  {
    points[i].SetCoordinates(xyz[i]);
    points[i].Normal[2] = 1.0;
  }
  VyrQelF2DFrontNode corner(&points[0]);
  VyrQelF2DFrontNode next(&points[1]);
  VyrQelF2DFrontNode previous(&points[2]);
  const double right = VyrQelF2DFrontNode::ComputeAngle(&corner, &next, &previous);
  ASSERT_NEAR(std::fmod(right, 180.0), 90.0, 1e-9);
  const struct
  {
    double stored;
    std::int16_t valence;
    bool computed;
  } cases[] = {{45.0, 2, false}, {0.0, 2, true}, {45.0, 3, true}, {45.0, 4, true}};
  for (const auto& c : cases)
  {
    corner.FrontAngle = c.stored;
    corner.Valence = c.valence;
    const double answer = VyrQelF2DCandidate::RefreshFrontAngle(&corner, &next, &previous);
    EXPECT_DOUBLE_EQ(answer, c.computed ? right : c.stored) << c.stored << " " << c.valence;
    EXPECT_DOUBLE_EQ(corner.FrontAngle, answer);
  }
  EXPECT_EQ(VyrQelF2DCandidate::RefreshFrontAngle(nullptr, &next, &previous), 0.0);
  corner.Point = next.Point = previous.Point = nullptr;
}
