// The counts the seed balancer finally writes on the edges: the loops of sweep ends raised so that a
// small circle is not meshed with one or two elements, and a count far above an edge's own estimate
// cut back to that estimate. The variable dump and the warnings are printed only with the balancer's
// debug switch, which is read when the library loads, so those cases run in a child started with it.
#include "BalancerPrint.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kNear = 1e-6;

// The edges of the body that lie in the plane where coordinate `axis` is `at`.
std::vector<VyrCell*> EdgesInPlane(VyrBody* body, int axis, double at)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[axis] - at) < kNear && std::fabs(box.GetHigh()[axis] - at) < kNear)
      edges.push_back(cell);
  }
  return edges;
}

int Occurrences(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}
}  // namespace

// A cylinder 12 high at size 3 is swept from one end to the other; the loops of its ends are its
// circles. Of radius 0.5 a circle is one closed edge of 1.04 elements; of radius 1 it is two arcs of
// 1.04, and a user may fix one of them at 1. The dump lists each variable with its real estimate and
// its balanced value.
TEST(SeedBalancerSmallLoopsDeathTest, TheCirclesOfASweptCylinderGetEnoughElements)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelIntproDebug", "1", 1);
  const struct
  {
    const char* name;
    double radius;
    bool seedOneArc;
    std::vector<std::string> texts;  // printed, each exactly that many times
    std::vector<int> times;
  } cases[] = {
      // The closed edge, one element by its length, is raised to 3; the other end's circle is its
      // parasite.
      {"one closed edge", 0.5, false, {"Initial number of edge elems =  1.04  ; Bound value = 3  ;"}, {1}},
      // Two free arcs of one element each, alike in length: both go to 2.
      {"two free arcs", 1.0, false, {"Initial number of edge elems =  1.04  ; Bound value = 2  ;"}, {2}},
      // One arc fixed at 1: the free one alone goes to 2 and the user's seed is kept, so no seed
      // counts as relaxed.
      {"one arc fixed by the user",
       1.0,
       true,
       {"Initial number of edge elems =  1.00  ; Highly Fixed bound; Bound value = 1  ;",
        "Initial number of edge elems =  1.04  ; Bound value = 2  ;",
        "Seeding Warning: User seeds have been relaxed"},
       {1, 1, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto run = [&c]
    {
      VyrTestHostPart host(VyrBodyBuilder::Cylinder(c.radius, 12.0), "cylinder", VyrHostCommand::Hex, 3.0,
                           VyrHostShape::HexDominant);
      if (c.seedOneArc)
      {
        const std::vector<VyrCell*> arcs = EdgesInPlane(host.Body(), 2, 0.0);
        if (arcs.empty() || !host.Distribute(arcs[0], 1))
          return 100;
      }
      const std::string printed = PrintedWhileMeshing(host);
      for (std::size_t i = 0; i < c.texts.size(); ++i)
        if (Occurrences(printed, c.texts[i]) != c.times[i])
          return static_cast<int>(i) + 1;
      return 0;
    };
    EXPECT_EXIT(std::_Exit(run()), testing::ExitedWithCode(0), "");
  }
  unsetenv("VyrQelIntproDebug");
}

// A slab 3 thick at size 3, whose edges across it take one element each, and a user's 40 elements on
// one of them. The three edges parallel to it are tied to it, but 40 is more than 30 times their
// estimate of one element: they are cut back to that one element and the user's edge keeps its 40.
TEST(SeedBalancerFinalSeeds, ACountOverThirtyTimesTheEstimateIsCutBackToIt)
{
  using Corners = std::array<std::array<double, 3>, 2>;
  VyrTestHostPart host(VyrBodyBuilder::Boxes({Corners{{{0.0, 0.0, 0.0}, {3.0, 10.0, 10.0}}}}), "slab",
                       VyrHostCommand::Hex, 3.0, VyrHostShape::HexDominant);
  VyrCell* seeded = nullptr;
  for (VyrCell* edge : EdgesInPlane(host.Body(), 1, 0.0))
  {
    VyrMathBox box;
    edge->GetBoundingBox(box);
    if (box.GetHigh()[0] - box.GetLow()[0] > 1.0 && std::fabs(box.GetLow()[2]) < kNear)
      seeded = edge;
  }
  ASSERT_NE(seeded, nullptr);
  ASSERT_TRUE(host.Distribute(seeded, 40));
  host.Mesh();
  EXPECT_EQ(host.NodesAlong({0.0, 0.0, 0.0}, {3.0, 0.0, 0.0}).size(), 39u);
  for (const std::array<double, 2>& yz : {std::array<double, 2>{10.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}})
  {
    SCOPED_TRACE("y " + std::to_string(yz[0]) + ", z " + std::to_string(yz[1]));
    EXPECT_TRUE(host.NodesAlong({0.0, yz[0], yz[1]}, {3.0, yz[0], yz[1]}).empty());
  }
}


// The cylinder of radius 1 again, with one arc of the circle at z = 0 fixed by the user at 2: the
// loop holds 1 and 2, and the free arc alone goes to 2, so both ends of the sweep are circles of 4
// elements and the user's seed stands.
TEST(SeedBalancerSmallLoops, AFreeArcOfOneBesideAnArcFixedAtTwoGoesToTwo)
{
  VyrTestHostPart host(VyrBodyBuilder::Cylinder(1.0, 12.0), "cylinder", VyrHostCommand::Hex, 3.0,
                       VyrHostShape::HexDominant);
  const std::vector<VyrCell*> arcs = EdgesInPlane(host.Body(), 2, 0.0);
  ASSERT_EQ(arcs.size(), 2u);
  ASSERT_TRUE(host.Distribute(arcs[0], 2));
  ASSERT_EQ(host.Mesh(), S_OK);
  for (const double z : {0.0, 12.0})
  {
    SCOPED_TRACE("z " + std::to_string(z));
    int onCircle = 0;
    for (const auto& node : host.Nodes())
      if (std::fabs(node[2] - z) < kNear && std::fabs(std::hypot(node[0], node[1]) - 1.0) < 1e-3)
        ++onCircle;
    EXPECT_EQ(onCircle, 4);
  }
}
