// The grouping optimiser on small bodies: the strips of a plate become one domain, a box keeps its
// twelve edges, and excluded domains are left alone. The validator runs after every step.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopVertex.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <string>
#include <gtest/gtest.h>

namespace
{
constexpr int kLockMark = 0x40;
constexpr double kAngleBetweenFaces = 20.0;  // degrees: a sharper edge between faces stays

// A body with a domain on each face and the sizes and angles that the grouping reads.
struct Built : VyrTestBuiltTopology
{
  Built(VyrBody_var body, double meshSize) : VyrTestBuiltTopology(body, meshSize)
  {
    if (VyrQelTopGlobalSpecifications* specifications = Manager().GetMeshSpecs())
      specifications->SetDebugAngleBetweenFaces(kAngleBetweenFaces);
  }
};

// Runs the optimiser as the topology build does, with the validator after each step.
void Group(VyrTestBuiltTopology& built, int mode, VyrQelListOfTopologicalObject* exclusions = nullptr)
{
  VyrQelTopGrouping grouping(&built.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, exclusions), S_OK);
  ExpectTopologySound(built.Manager());
  ASSERT_EQ(grouping.Preprocess(), S_OK);
  ExpectTopologySound(built.Manager());
  ASSERT_EQ(grouping.Compute(mode), S_OK);
  ExpectTopologySound(built.Manager());
  ASSERT_EQ(grouping.PostProcess(), S_OK);
  ExpectTopologySound(built.Manager());
}

int CountLocked(VyrQelTopManager& manager)
{
  int locked = 0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    locked += domain->HasStatus(kLockMark) ? 1 : 0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    locked += edge->HasStatus(kLockMark) ? 1 : 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    locked += vertex->HasStatus(kLockMark) ? 1 : 0;
  return locked;
}

bool IsCorner(const VyrQelTopVertex* vertex, double width, double height)
{
  double p[3];
  vertex->GetCurrentCoor(p);
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  return (near(p[0], 0.0) || near(p[0], width)) && (near(p[1], 0.0) || near(p[1], height));
}
}  // namespace

TEST(GroupingOptimiser, MakesOneDomainOfAPlateCutInStripsAndKeepsItsCorners)
{
  constexpr double kWidth = 100.0;
  constexpr double kHeight = 50.0;
  for (const int mode : {VyrQelTopGrouping::OneEdgeAtATime, VyrQelTopGrouping::BatchBySimulation})
  {
    SCOPED_TRACE(mode);
    Built plate(VyrBodyBuilder::RectangleGrid(kWidth, kHeight, 5, 1), 10.0);
    ASSERT_EQ(plate.built, S_OK);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 5);
    Group(plate, mode);
    VyrQelTopManager& manager = plate.Manager();
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    // The four corners of the plate stay where the boundary turns.
    int corners = 0;
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive() && IsCorner(vertex, kWidth, kHeight))
        ++corners;
    EXPECT_EQ(corners, 4);
    // The grouping's lock marks go with it.
    EXPECT_EQ(CountLocked(manager), 0);
  }
}

TEST(GroupingOptimiser, MakesOneDomainOfAPlateCutInAGrid)
{
  // Inner vertices where four faces meet, and vertices of degree three along the border.
  for (const int mode : {VyrQelTopGrouping::OneEdgeAtATime, VyrQelTopGrouping::BatchBySimulation})
  {
    SCOPED_TRACE(mode);
    Built plate(VyrBodyBuilder::RectangleGrid(120.0, 90.0, 4, 3), 10.0);
    ASSERT_EQ(plate.built, S_OK);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 12);
    Group(plate, mode);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    int corners = 0;
    for (VyrQelTopVertex* vertex = plate.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive() && IsCorner(vertex, 120.0, 90.0))
        ++corners;
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(CountLocked(plate.Manager()), 0);
  }
}

TEST(GroupingOptimiser, KeepsTheTwelveEdgesOfABox)
{
  Built box(VyrTestBodies::Box(), 5.0);
  ASSERT_EQ(box.built, S_OK);
  ASSERT_EQ(box.Active(VyrQelTopologicalDimension::Edge), 12);
  Group(box, VyrQelTopGrouping::OneEdgeAtATime);
  EXPECT_EQ(box.Active(VyrQelTopologicalDimension::Edge), 12);
  EXPECT_EQ(box.Active(VyrQelTopologicalDimension::Domain), 6);
  EXPECT_EQ(CountLocked(box.Manager()), 0);
}

TEST(GroupingOptimiser, LeavesExcludedDomainsAsTheyAre)
{
  Built plate(VyrBodyBuilder::RectangleGrid(100.0, 50.0, 5, 1), 10.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelListOfTopologicalObject all;
  for (VyrQelTopDomain* domain = plate.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
    all.Append(domain);
  {
    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, &all), S_OK);
    EXPECT_EQ(grouping.GetStatus(), VyrQelTopGrouping::NothingToOptimise);
    EXPECT_EQ(grouping.Preprocess(), S_OK);
    EXPECT_EQ(grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime), S_OK);
    ExpectTopologySound(plate.Manager());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 5);
  }
  EXPECT_EQ(CountLocked(plate.Manager()), 0);

  // Before Preprocess nothing may be computed, and a mode of 0 is refused.
  VyrQelTopGrouping early(&plate.algorithms);
  ASSERT_EQ(early.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  EXPECT_EQ(early.Compute(VyrQelTopGrouping::OneEdgeAtATime), E_FAIL);
  ASSERT_EQ(early.Preprocess(), S_OK);
  EXPECT_EQ(early.Compute(0), E_FAIL);
  VyrQelTopGrouping orphan(nullptr);
  EXPECT_EQ(orphan.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), E_FAIL);
}

TEST(GroupingOptimiser, WeighingTheImpactedDomainsStillJoinsAPlateOfThreeFaces)
{
  // Two faces on the left, one on the right whose side has a vertex where the left faces meet: taking
  // out the edge between the left faces also smooths that vertex, which changes the right face.
  for (const int options : {VyrQelTopGrouping::kStandardOptions,
                            VyrQelTopGrouping::kStandardOptions |
                                static_cast<int>(VyrQelTopGroupingOption::UseImpactedDomains)})
  {
    SCOPED_TRACE(options);
    Built plate(VyrBodyBuilder::PolygonSheets({{{0, 10, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                               {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                               {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}}),
                10.0);
    ASSERT_EQ(plate.built, S_OK);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 3);
    {
      VyrQelTopGrouping grouping(&plate.algorithms);
      ASSERT_EQ(grouping.Initialize(options, nullptr), S_OK);
      ASSERT_EQ(grouping.Preprocess(), S_OK);
      grouping.SetVerboseFlag(1);
      HRESULT computed = E_FAIL;
      const std::string printed =
          VyrTestPrinted([&] { computed = grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime); });
      ASSERT_EQ(computed, S_OK);
      // Only when asked is the right face weighed as an impacted domain.
      const bool impacted = (options & static_cast<int>(VyrQelTopGroupingOption::UseImpactedDomains)) != 0;
      EXPECT_EQ(printed.find("Simulated Quality impactedDomain:") != std::string::npos, impacted);
      ASSERT_EQ(grouping.PostProcess(), S_OK);
    }
    ExpectTopologySound(plate.Manager());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    int corners = 0;
    for (VyrQelTopVertex* vertex = plate.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive())
        corners += IsCorner(vertex, 40.0, 20.0) ? 1 : 0;
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(CountLocked(plate.Manager()), 0);
  }
}

// A mode that is neither edge by edge nor batch fails at its first iteration and leaves the plate as
// it was; the same grouping then runs edge by edge.
TEST(GroupingOptimiser, AnUnknownModeFailsAtItsFirstIteration)
{
  Built plate(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}},
                                             {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}}}),
              10.0);
  ASSERT_EQ(plate.built, S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  ASSERT_EQ(grouping.Preprocess(), S_OK);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
  {
    VyrTestDevLogCapture log;
    HRESULT computed = S_OK;
    const std::string printed = VyrTestPrinted([&] { computed = grouping.Compute(3); });
    EXPECT_EQ(computed, E_FAIL);
    EXPECT_NE(printed.find("Failed to execute grouping iteration:1\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Grouping final statistics"), std::string::npos) << printed;
    EXPECT_NE(printed.find("End grouping optimization CPU : "), std::string::npos) << printed;
    EXPECT_TRUE(log.Holds(": Failed to execute grouping [")) << log.Text();
  }
  ExpectTopologySound(plate.Manager());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);

  ASSERT_EQ(grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime), S_OK);
  ExpectTopologySound(plate.Manager());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
}
