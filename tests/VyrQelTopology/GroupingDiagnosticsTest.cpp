// What a developer follows the grouping optimiser with: its dump, the final checks that tell whether
// the grouping could still improve, the debug reactivation of every edge, and the drawings made
// through the debug visualisation handed in as its bag.
#include "BuiltTopology.h"
#include "RecordingVisu.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopGrouping.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace
{
constexpr double kWidth = 100.0;
constexpr double kHeight = 50.0;
constexpr int kStrips = 5;
constexpr double kMeshSize = 10.0;

// A plate cut in five strips across its length: its four inner edges are what the grouping takes out.
struct Strips : VyrTestBuiltTopology
{
  Strips() : VyrTestBuiltTopology(VyrBodyBuilder::RectangleGrid(kWidth, kHeight, kStrips, 1), kMeshSize)
  {
    if (VyrQelTopGlobalSpecifications* specifications = Manager().GetMeshSpecs())
      specifications->SetDebugAngleBetweenFaces(20.0);
  }
};

int Count(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}
}  // namespace

TEST(GroupingDiagnostics, TheDumpShowsTheSizesAndEveryOptionAsSet)
{
  Strips plate;
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  // The standard options leave the impacted domains and the quality criterion out.
  const auto holds = [](const std::string& dump, std::initializer_list<const char*> lines)
  {
    for (const char* line : lines)
      EXPECT_NE(dump.find(line), std::string::npos) << line;
  };
  std::string dump = VyrTestPrinted([&] { grouping.Dump(); });
  holds(dump, {"Begin dump of grouping object", "Mesh Size                            : 10.000000 mm\n",
               "Min. mesh size                       : 1.000000 mm\n",
               "Use impacted domains                 : NO\n", "Inactivate internal contours         : YES\n",
               "Use Angle between faces parameter    : YES\n", "Use quality criterion                : NO\n",
               "Use vertices criterion               : YES\n", "End dump of grouping object"});
  grouping.AddCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseImpactedDomains) |
                      static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseQualityCriterion));
  dump = VyrTestPrinted([&] { grouping.Dump(); });
  holds(dump, {"Use impacted domains                 : YES\n", "Use quality criterion                : YES\n",
               "Use vertices criterion               : YES\n"});

  // The qualities compared by a simulation, each with its weight; missing arrays print the counts alone.
  const double before[] = {0.5, 0.25};
  const double weights[] = {2.0, 1.0};
  const std::string criterion =
      VyrTestPrinted([&] { grouping.DumpQualityCriterion(2, before, weights, 1, nullptr, weights); });
  EXPECT_EQ(criterion, "Quality before: NbQualityBefore=2\n"
                       "QualityBefore[0]=0.500000, WeightQualityBefore[0]=2.000000\n"
                       "QualityBefore[1]=0.250000, WeightQualityBefore[1]=1.000000\n"
                       "Quality after: NbQualityAfter=1\n");
}

TEST(GroupingDiagnostics, TheFinalChecksFindTheStripsEdgesBeforeTheGroupingAndNoneAfter)
{
  Strips plate;
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  ASSERT_EQ(grouping.Preprocess(), S_OK);

  // Two strips of 20 × 50 joined are squarer than either: every inner edge is still worth taking out.
  grouping.SetVerboseFlag(2);
  EXPECT_EQ(grouping.FinalCheck(), 1);
  EXPECT_EQ(grouping.GetVerboseFlag(), 0);
  int always = -1;
  std::string listed = VyrTestPrinted([&] { always = grouping.FinalCheckForDebug(); });
  EXPECT_EQ(always, 1);
  EXPECT_NE(listed.find("Number of edges always inactivable after Grouping: 4\n"), std::string::npos) << listed;
  EXPECT_EQ(Count(listed, "Edge["), kStrips - 1);
  const VyrQelTopEdge* inner = LastSharedEdge(plate.Manager());
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(listed.find("]=" + std::to_string(inner->GetTag()) + "\n"), std::string::npos);
  EXPECT_EQ(listed.find("return E_FAIL"), std::string::npos);
  ExpectTopologySound(plate.Manager());

  // Verbose, each simulation sums up: two strips before, their union after, and better.
  grouping.SetVerboseFlag(1);
  listed = VyrTestPrinted([&] { always = grouping.FinalCheckForDebug(); });
  EXPECT_EQ(always, 1);
  EXPECT_EQ(Count(listed, "\nSummary of edge inactivation simulation : "), kStrips - 1);
  EXPECT_EQ(Count(listed, "Number of domain(s) sharing edge              : 2 ("), kStrips - 1);
  EXPECT_EQ(Count(listed, "Number of domains configuration before inactivation: 2\n"), kStrips - 1);
  EXPECT_EQ(Count(listed, "Number of domains configuration after inactivation : 1\n"), kStrips - 1);
  EXPECT_EQ(Count(listed, "Better quality configuration                       : TRUE\n"), kStrips - 1);
  grouping.SetVerboseFlag(0);

  ASSERT_EQ(grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime), S_OK);
  ASSERT_EQ(grouping.PostProcess(), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(grouping.FinalCheck(), 0);
  listed = VyrTestPrinted([&] { always = grouping.FinalCheckForDebug(); });
  EXPECT_EQ(always, 0);
  EXPECT_NE(listed.find("Number of edges always inactivable after Grouping: 0\n"), std::string::npos);
  EXPECT_EQ(Count(listed, "Edge["), 0);
}

TEST(GroupingDiagnostics, ActivatingEveryEdgeForDebugGivesBackTheStripsTheGroupingJoined)
{
  Strips plate;
  ASSERT_EQ(plate.built, S_OK);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
  {
    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    ASSERT_EQ(grouping.Preprocess(), S_OK);
    ASSERT_EQ(grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime), S_OK);
    ASSERT_EQ(grouping.PostProcess(), S_OK);
  }
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_LT(plate.Active(VyrQelTopologicalDimension::Edge), edges);

  HRESULT hr = E_FAIL;
  const std::string printed =
      VyrTestPrinted([&] { hr = VyrQelTopGrouping::ActivateAllEdgesForDebug(&plate.topology); });
  EXPECT_EQ(hr, S_OK);
  // Every inactive edge is tried; the pieces of the joined sides come back with the inner edges.
  int activated = -1;
  int tried = -1;
  const std::size_t at = printed.find("Number of activated edges: ");
  ASSERT_NE(at, std::string::npos) << printed;
  ASSERT_EQ(std::sscanf(printed.c_str() + at, "Number of activated edges: %d/%d", &activated, &tried), 2);
  EXPECT_GE(activated, kStrips - 1);
  EXPECT_LE(activated, tried);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), kStrips);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), 2 * (kStrips + 1));
  ExpectTopologySound(plate.Manager());

  // A topology without its algorithm layer has no modifier to activate with.
  EXPECT_EQ(VyrQelTopGrouping::ActivateAllEdgesForDebug(nullptr), E_FAIL);
  VyrTestTopologyWithAlgorithms bare;
  EXPECT_EQ(VyrQelTopGrouping::ActivateAllEdgesForDebug(&bare), E_FAIL);
}

TEST(GroupingDiagnostics, TheLockedEdgesOfABoxAreDrawnByTheirReasonWhenTheirGroupIsAsked)
{
  // Faces meet square at every edge of the box, far above the 20° the grouping lets go: only the
  // face-angle group draws them, and the second curvature group alone asks for no drawing at all.
  struct Case
  {
    std::uint32_t flags;
    std::size_t drawn;
  };
  for (const Case& c : {Case{0x2, 12}, Case{0x1 | 0x4, 0}, Case{0x8, 0}})
  {
    SCOPED_TRACE(c.flags);
    VyrTestBuiltTopology box(VyrTestBodies::Box(), 5.0);
    ASSERT_EQ(box.built, S_OK);
    box.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
    VyrTestRecordingVisu visu;
    VyrQelTopGrouping grouping(&box.algorithms);
    grouping.SetBag(&visu);
    grouping.SetVisuFlag(c.flags);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    ASSERT_EQ(grouping.Preprocess(), S_OK);
    ASSERT_EQ(visu.objects.size(), c.drawn);
    for (const auto& drawn : visu.objects)
    {
      EXPECT_EQ(drawn.object->GetDimension(), VyrQelTopologicalDimension::Edge);
      EXPECT_EQ(drawn.colour, VyrIQelTopologyVisuDebug::Blue);
    }
    // Without a visualisation the same call draws nothing and fails nowhere.
    grouping.SetBag(nullptr);
    grouping.VisualizeLockEdges();
  }
}

TEST(GroupingDiagnostics, TheQualitiesOfDomainsAndOfTheirSimulatedUnionsAreDrawn)
{
  Strips plate;
  ASSERT_EQ(plate.built, S_OK);
  VyrTestRecordingVisu visu;
  VyrQelTopGrouping grouping(&plate.algorithms);
  grouping.SetBag(&visu);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  ASSERT_EQ(grouping.Preprocess(), S_OK);

  // Each strip's quality and its four corners; the five strips are alike, so are their labels.
  grouping.VisualizeSortedDomainsForDebug();
  ASSERT_EQ(visu.texts.size(), 2U * kStrips);
  for (std::size_t i = 0; i < visu.texts.size(); i += 2)
  {
    const auto& quality = visu.texts[i];
    const auto& corners = visu.texts[i + 1];
    EXPECT_EQ(quality.colour, 242);
    EXPECT_EQ(quality.text, visu.texts[0].text);
    const double value = std::stod(quality.text);
    EXPECT_GT(value, 0.0);
    EXPECT_LE(value, 1.0);
    EXPECT_EQ(corners.text, "4  ");
    EXPECT_NEAR(corners.at[2], quality.at[2] - 0.1 * kMeshSize, 1e-9);
  }

  // During the grouping's simulations: the qualities of the domains as they are, at their middles,
  // and that of their union, at the middle of the edge that would go (the samples go to the
  // visualisation of the manager's topology, which the test topology does not offer).
  visu.texts.clear();
  grouping.SetVisuFlag(0x20 | 0x40);
  ASSERT_EQ(grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime), S_OK);
  int current = 0;
  int unions = 0;
  for (const auto& text : visu.texts)
  {
    if (text.colour == 242 && text.text.find('.') != std::string::npos)
    {
      ++unions;
      EXPECT_NEAR(std::fmod(text.at[0], kWidth / kStrips), 0.0, 1e-6);
      EXPECT_NEAR(text.at[1], kHeight / 2.0, 1e-6);
    }
    current += text.colour == 247 ? 1 : 0;
  }
  EXPECT_GT(unions, 0);
  EXPECT_GT(current, 0);

  // The edges the grouping browsed, wide and in the colour of the current domains; one edge alone
  // as asked.
  visu.objects.clear();
  grouping.VisualizeInactivatedEdgesForDebug();
  for (const auto& drawn : visu.objects)
  {
    EXPECT_EQ(drawn.object->GetDimension(), VyrQelTopologicalDimension::Edge);
    EXPECT_EQ(drawn.colour, 247);
    EXPECT_EQ(drawn.width, 6);
  }
  visu.objects.clear();
  VyrQelTopEdge* edge = plate.Manager().GetFirstEdge();
  VyrQelTopGrouping::VisualizeEdge(edge, VyrIQelTopologyVisuDebug::Green, 2, &visu);
  ASSERT_EQ(visu.objects.size(), 1U);
  EXPECT_EQ(visu.objects[0].object, edge);
  EXPECT_EQ(visu.objects[0].colour, VyrIQelTopologyVisuDebug::Green);
  EXPECT_EQ(visu.objects[0].width, 2);
  ASSERT_EQ(grouping.PostProcess(), S_OK);
  ExpectTopologySound(plate.Manager());
}

// A locked object is drawn as the word "Locked" at the middle of its box, and numbered vertices as
// their numbers at their points: given numbers, or their ranks from 0 without them. Without a
// visualisation nothing is drawn.
TEST(GroupingDiagnostics, ALockedObjectAndNumberedVerticesAreDrawnAsTexts)
{
  Strips plate;
  ASSERT_EQ(plate.built, S_OK);
  VyrTestRecordingVisu visu;
  VyrQelTopGrouping grouping(&plate.algorithms);
  grouping.SetBag(&visu);
  VyrQelTopEdge* edge = ActiveEdgeBetween(plate.Manager(), 20.0, 0.0, 20.0, kHeight);
  ASSERT_NE(edge, nullptr);
  grouping.VisualizeLock(edge, VyrIQelTopologyVisuDebug::Red);
  ASSERT_EQ(visu.texts.size(), 1U);
  EXPECT_EQ(visu.texts[0].text, "Locked");
  EXPECT_EQ(visu.texts[0].colour, VyrIQelTopologyVisuDebug::Red);
  EXPECT_NEAR(visu.texts[0].at[0], 20.0, 1e-6);
  EXPECT_NEAR(visu.texts[0].at[1], 0.5 * kHeight, 1e-6);
  grouping.VisualizeLock(nullptr, VyrIQelTopologyVisuDebug::Red);
  EXPECT_EQ(visu.texts.size(), 1U);

  visu.texts.clear();
  const double points[6] = {1.0, 2.0, 0.0, 3.0, 4.0, 0.0};
  const int numbers[2] = {7, 12};
  VyrQelTopGrouping::VisualizeVertices(&plate.Manager(), 2, numbers, points, VyrIQelTopologyVisuDebug::Green);
  EXPECT_TRUE(visu.texts.empty());  // the manager's topology hands out no visualisation yet
  plate.base.topology.visu = &visu;
  VyrQelTopGrouping::VisualizeVertices(&plate.Manager(), 2, numbers, points, VyrIQelTopologyVisuDebug::Green);
  VyrQelTopGrouping::VisualizeVertices(&plate.Manager(), 2, nullptr, points, VyrIQelTopologyVisuDebug::Green);
  VyrQelTopGrouping::VisualizeVertices(&plate.Manager(), 2, numbers, nullptr, VyrIQelTopologyVisuDebug::Green);
  plate.base.topology.visu = nullptr;
  ASSERT_EQ(visu.texts.size(), 4U);
  const char* expected[4] = {"7  ", "12 ", "0  ", "1  "};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(visu.texts[i].text, expected[i]);
    EXPECT_EQ(visu.texts[i].at[0], points[3 * (i % 2)]);
    EXPECT_EQ(visu.texts[i].at[1], points[3 * (i % 2) + 1]);
  }
}
