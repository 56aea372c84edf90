// The propagation operator, the ring operator and the forced edge operator on flat sheets built in
// code: a 40 x 0.4 sliver between two wide faces, two 0.4 wide strips on either side of one 20 long
// edge, and a narrow wedge on a wide face. Expected values come from their geometry; the topology
// validator runs after the edits.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "SimplificationSheet.h"
#include "UndoScope.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelTessCurve.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperForceSimplifyEdge.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

constexpr double kMinSize = 0.5;

struct Sheet : SimplificationSheet
{
  Sheet(VyrBody_var body, double meshSize) : SimplificationSheet(body, meshSize, kMinSize, false) {}

  double ActiveDomainArea()
  {
    double total = 0.0;
    for (VyrQelTopDomain* domain = built.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        for (VyrQelTopologicalObject* face : domain->GetFaces())
          total += static_cast<VyrQelTopFace*>(face)->GetArea();
    return total;
  }
};

// Every vertex of the topology, active or not: a cut adds one.
int VerticesMade(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    ++count;
  return count;
}

// What the print channel shows while run runs, with the channel switched on; run's result.
template <typename Run>
HRESULT PrintedDuring(Run run, std::string& printed)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  const HRESULT result = run();
  printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return result;
}

std::unique_ptr<VyrQelTopAreaSimplificationStep> StepOf(VyrQelTopAreaManagerSimplification& manager,
                                                        VyrQelTopAreaOperator& oper, unsigned first,
                                                        unsigned second, unsigned third)
{
  auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("test step", &manager, nullptr);
  step->AddOperator(&oper);
  step->SetSortOption(2);
  step->SetParameters(first, second, third, 4, 0);
  return step;
}
// The forced edge operator readied on the manager for a step that runs it, with its candidates.
struct ForcedEdge
{
  HRESULT Ready(VyrQelTopAreaManagerSimplification& manager)
  {
    const HRESULT result = oper.Init(&manager);
    if (result != S_OK)
      return result;
    step = StepOf(manager, oper, 0, 16, 8);
    oper.InitListToSimplify(step.get(), candidates);
    return result;
  }

  VyrQelTopAreaOperForceSimplifyEdge oper;
  std::unique_ptr<VyrQelTopAreaSimplificationStep> step;
  VyrQelMapPtrToPtr candidates;
};
}  // namespace

// The step of the propagation operator alone, with the parameters of "Simplify Areas", takes the
// sliver out by one of its long sides: one domain fewer, the same area, no live thin area left.
TEST(PropagationOperator, AStepOfThePropagationOperatorTakesOutOneLongSideOfTheSliver)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  const double area = sheet.ActiveDomainArea();
  VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
  VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
  ASSERT_TRUE(lower && upper);

  // The side choice rests on the criteria of the area.
  VyrQelTopAreaSimplificationCriteria criteria;
  if (criteria.ComputeCriterion(sheet.LiveAreas().front(), 1) == E_NOTIMPL)
    GTEST_SKIP() << "the criteria of the side choice are not built";

  VyrQelTopAreaOperSimplifyPropagation oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 16, 16, 8);
  const int vertices = VerticesMade(sheet.built.Manager());
  // The step's end reports the closures it counted and starts the count again, so the count is
  // read from that report.
  std::string printed;
  EXPECT_EQ(PrintedDuring([&] { return sheet.manager->ExecuteStep(step.get()); }, printed), S_OK);

  EXPECT_NE(lower->IsActive() != 0, upper->IsActive() != 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(sheet.ActiveDomainArea(), area, 1e-6 * area);
  EXPECT_TRUE(sheet.LiveAreas().empty());
  // No pointed area closes without "VyrQelClosePointeArea": nothing is counted, and no closing edge
  // cut a side, so no vertex is added.
  EXPECT_NE(printed.find("Number of closed thin area: 0\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Number of closed thin area: 1"), std::string::npos);
  EXPECT_EQ(VerticesMade(sheet.built.Manager()), vertices);
  ExpectTopologySound(sheet.built.Manager());
}

namespace
{
// Keeps every event it is told of.
struct RecordingDebugger : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    events.push_back(record);
    return VyrQelDebugger::Notify(record);
  }
  std::vector<VyrQelDebugEvent> events;
};
}  // namespace

// A debugger on the manager hears of the start and the end of the sliver's treatment, by the
// area's tag and outside any step; when it asks to stop, the manager lets it go after the area.
TEST(PropagationOperator, ADebuggerHearsOfEachAreaTreatedAndMayLeaveAfterIt)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop ? "asking to stop" : "not asking");
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopAreaSimplificationCriteria criteria;
    if (criteria.ComputeCriterion(sheet.LiveAreas().front(), 1) == E_NOTIMPL)
      GTEST_SKIP() << "the criteria of the side choice are not built";
    const unsigned tag = sheet.LiveAreas().front()->GetTag();
    RecordingDebugger debugger;
    debugger.RequestStop(stop);
    ASSERT_EQ(sheet.manager->SetDebugger(&debugger), S_OK);

    VyrQelTopAreaOperSimplifyPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 16, 16, 8);
    EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK);
    EXPECT_TRUE(sheet.LiveAreas().empty());

    std::vector<std::string> names;
    for (const VyrQelDebugEvent& event : debugger.events)
      if (event.Tag == tag && event.Flags == 256)
      {
        EXPECT_EQ(event.Step, -1);
        EXPECT_EQ(event.Value, 0);
        names.push_back(event.Name.Str());
      }
    const std::vector<std::string> expected = {"Start thin area simplification : " + std::to_string(tag),
                                               "End thin area simplification   : " + std::to_string(tag)};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(sheet.manager->GetDebugger(), stop ? nullptr : &debugger);
    sheet.manager->SetDebugger(nullptr);
  }
}

// A step whose third parameter has bit 0x1 builds no chain; otherwise each live area becomes a
// chain of its own, and the chains of an earlier listing are deleted, not left behind.
TEST(PropagationOperator, TheCandidatesAreOneChainForEachLiveAreaUnlessTheStepSwitchesThemOff)
{
  const int before = Propagations();
  {
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopAreaOperSimplifyPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    VyrQelTopAreaOperSimplifyPropagationLoop loop;
    ASSERT_EQ(loop.Init(sheet.manager.get()), S_OK);
    for (VyrQelTopAreaOperator* candidate : std::vector<VyrQelTopAreaOperator*>{&oper, &loop})
    {
      VyrQelMapPtrToPtr none;
      const auto off = StepOf(*sheet.manager, *candidate, 16, 16, 9);
      candidate->InitListToSimplify(off.get(), none);
      EXPECT_EQ(none.Count(), 0);

      const auto on = StepOf(*sheet.manager, *candidate, 16, 16, 8);
      for (int listing = 0; listing < 2; ++listing)
      {
        VyrQelMapPtrToPtr candidates;
        candidate->InitListToSimplify(on.get(), candidates);
        EXPECT_EQ(candidates.Count(), 1);
      }
      EXPECT_EQ(Propagations(), before + 1);
      EXPECT_TRUE(sheet.manager->GetPropagation(sheet.LiveAreas().front()));
    }
  }
  EXPECT_EQ(Propagations(), before);
}

TEST(PropagationOperator, TheCornerDistanceOfAnAreaToItselfIsNought)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  VyrQelTopArea* area = sheet.LiveAreas().front();
  EXPECT_EQ(VyrQelTopAreaOperSimplifyPropagation::GetMinDistanceBetweenAreas(area, area), 0.0);
  EXPECT_EQ(VyrQelTopAreaOperSimplifyPropagation::GetMinDistanceBetweenAreas(area, nullptr),
            std::numeric_limits<double>::max());
}

// Each side of the sliver's chain as one polyline: along y = 0 and y = 0.4, the 40 of the strip;
// an empty chain has none. The strip's box and the chain's dump come with it.
TEST(PropagationOperator, EachSideOfTheChainIsAPolylineAlongItsEdge)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  VyrQelTopAreaPropagation built;
  ASSERT_EQ(built.Build(sheet.LiveAreas().front(), 1, 0.0), S_OK);
  const VyrQelTopAreaPropagation* chain = &built;
  std::vector<double> heights;
  for (int side = 1; side <= 2; ++side)
  {
    SCOPED_TRACE(side);
    VyrQelTessCurve* curve = chain->ComputeCurve(side);
    ASSERT_NE(curve, nullptr);
    double* xyz = nullptr;
    const int count = curve->GetCoordinates(xyz);
    const std::unique_ptr<double[]> owned(xyz);
    ASSERT_GE(count, 2);
    double length = 0.0;
    for (int i = 0; i < count; ++i)
    {
      EXPECT_NEAR(xyz[3 * i + 1], xyz[1], 1e-6);
      EXPECT_NEAR(xyz[3 * i + 2], 0.0, 1e-6);
      if (i > 0)
        length += std::hypot(xyz[3 * i] - xyz[3 * i - 3], xyz[3 * i + 1] - xyz[3 * i - 2]);
    }
    EXPECT_NEAR(length, chain->GetSideLength(side), 1e-6);
    EXPECT_NEAR(length, 40.0, 1e-6);
    heights.push_back(xyz[1]);
    curve->Release();
  }
  // The tessellation keeps its points in single precision.
  EXPECT_NEAR(std::fabs(heights[0] - heights[1]), 0.4, 1e-6);
  EXPECT_NEAR(std::min(heights[0], heights[1]), 0.0, 1e-6);
  EXPECT_EQ(VyrQelTopAreaPropagation().ComputeCurve(1), nullptr);

  // The strip's box, and the dump of the chain: its one area and one edge on each side.
  VyrQelTopArea* area = sheet.LiveAreas().front();
  VyrMathBox box;
  ASSERT_EQ(area->Get3DBoundingBox(box), S_OK);
  EXPECT_NEAR(box.GetLow()[0], 0.0, 1e-6);
  EXPECT_NEAR(box.GetHigh()[0], 40.0, 1e-6);
  EXPECT_NEAR(box.GetLow()[1], 0.0, 1e-6);
  EXPECT_NEAR(box.GetHigh()[1], 0.4, 1e-6);
  std::string dump;
  PrintedDuring([&] { chain->Dump(); return S_OK; }, dump);
  EXPECT_NE(dump.find("Number of areas : 1\n Area = " + std::to_string(area->GetTag()) + "\n"), std::string::npos)
      << dump;
  for (const char* side : {"Edges side 1 :\n Edge = ", "Edges side 2 :\n Edge = "})
    EXPECT_NE(dump.find(side), std::string::npos) << side;
  EXPECT_NE(dump.find(" ******************* End Dump propagation ************************\n"), std::string::npos);
}

// The sliver is no ring: its sides are open wires, so the ring operator gives it up and changes
// nothing, and its chain is gone after the treatment.
TEST(RingOperator, AStripThatIsNoRingIsGivenUpUnchanged)
{
  const int before = Propagations();
  {
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    VyrQelTopAreaOperSimplifyPropagationLoop loop;
    ASSERT_EQ(loop.Init(sheet.manager.get()), S_OK);
    for (unsigned third : {128u, 256u})
    {
      SCOPED_TRACE(third);
      const auto step = StepOf(*sheet.manager, loop, 16, 2, third);
      VyrQelMapPtrToPtr candidates;
      loop.InitListToSimplify(step.get(), candidates);
      VyrQelTopAreaPropagation* chain = sheet.manager->GetPropagation(sheet.LiveAreas().front());
      ASSERT_TRUE(chain);
      ASSERT_EQ(loop.Reset(chain), S_OK);
      EXPECT_EQ(loop.Execute(), S_FALSE);
      EXPECT_EQ(loop.GetLockedLoops(), 0);
      EXPECT_EQ(sheet.manager->GetPropagation(sheet.LiveAreas().front()), nullptr);
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
    }
    EXPECT_EQ(loop.GetCounter(VyrQelTopAreaOperSimplifyPropagationLoop::TreatmentsStarted), 1);
    ExpectTopologySound(sheet.built.Manager());
  }
  EXPECT_EQ(Propagations(), before);
}

// The middle edge of the twin strips, covered on both sides, is a candidate of the forced edge
// operator with its length as key and the far long edges of both strips facing it; the short
// edges across the strips are never treated.
TEST(ForcedEdgeOperator, ALongEdgeCoveredOnBothSidesIsTreatedAndAShortOneIsNot)
{
  Sheet sheet(TwinStrips(), 0.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
  VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
  VyrQelTopEdge* across = sheet.EdgeBetween({0, 0, 0}, {0, 0.4, 0});
  ASSERT_TRUE(middle && below && above && across);

  ForcedEdge forced;
  ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
  VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
  VyrQelMapPtrToPtr& candidates = forced.candidates;
  EXPECT_TRUE(candidates.IsIn(middle));

  double key = -1.0;
  EXPECT_TRUE(oper.IsToTreat(middle, key, 0));
  EXPECT_NEAR(key, 20.0, 1e-6);
  std::vector<VyrQelTopologicalObject*> facing;
  for (int i = 0; i < 2; ++i)
    for (VyrQelTopologicalObject* edge : oper.GetSide(i).facing)
      facing.push_back(edge);
  EXPECT_EQ(facing.size(), 2u);
  EXPECT_NE(std::find(facing.begin(), facing.end(), below), facing.end());
  EXPECT_NE(std::find(facing.begin(), facing.end(), above), facing.end());

  key = -1.0;
  EXPECT_FALSE(oper.IsToTreat(across, key, 0));
  EXPECT_EQ(key, -1.0);

  // With bit 0x10 of the first parameter the operator sits the step out.
  const auto off = StepOf(*sheet.manager, oper, 16, 16, 8);
  VyrQelMapPtrToPtr none;
  oper.InitListToSimplify(off.get(), none);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_FALSE(oper.IsToTreat(middle, key, 0));
  ExpectTopologySound(sheet.built.Manager());
}

// An edge marked double that has lost its second use is a broken topology: the forced edge operator
// writes it to the developer log, as the other edge operators do, and does not treat it.
TEST(ForcedEdgeOperator, ADoubleEdgeWithOneUseIsLoggedAndNotTreated)
{
  Sheet sheet(TwinStrips(), 0.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  VyrQelTopEdge* border = sheet.EdgeBetween({0, -10.4, 0}, {20, -10.4, 0});
  ASSERT_TRUE(border);
  ASSERT_TRUE(border->HasStatus(VyrQelTopEdgeStatus::Free)) << "a border edge has one use";
  border->SetStatus(border->GetStatus() | static_cast<int>(VyrQelTopEdgeStatus::Double));

  ForcedEdge forced;
  ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
  VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
  const VyrTestDevLogCapture log;
  ASSERT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(border, 1, 1));
  double key = -1.0;
  EXPECT_FALSE(oper.IsToTreat(border, key, 0));
  EXPECT_EQ(log.Count("\"Invalid radial edge\""), 1);
}

// Both strips face the middle edge alike, so the forced edge operator gives up the far edge of one
// of them: that strip joins its wide face, the middle edge stays, and the area is unchanged.
TEST(ForcedEdgeOperator, OneStripOfTwoAlikeJoinsItsWideFace)
{
  Sheet sheet(TwinStrips(), 0.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  const double area = sheet.ActiveDomainArea();
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
  VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
  ASSERT_TRUE(middle && below && above);

  ForcedEdge forced;
  ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
  VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
  double key = -1.0;
  ASSERT_TRUE(oper.IsToTreat(middle, key, 0));
  ASSERT_EQ(oper.Reset(middle), S_OK);
  EXPECT_EQ(oper.Execute(), S_OK);

  EXPECT_TRUE(middle->IsActive());
  EXPECT_NE(below->IsActive() != 0, above->IsActive() != 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(sheet.ActiveDomainArea(), area, 1e-6 * area);
  ExpectTopologySound(sheet.built.Manager());
}

// The twin strips drawn out to the left of the middle edge's end into two needles of the border,
// which leave that end at the given angle: below 5 degrees the two free edges run on tangent and
// the end is a border detail, so the forced edge operator leaves everything as it is; at 11 degrees
// one strip joins its wide face as on the plain twin strips.
TEST(ForcedEdgeOperator, AnEdgeEndingBetweenTwoTangentFreeEdgesIsLeftAlone)
{
  struct Case
  {
    double reach;  // how far to the left the needles run: 0.4 / reach is the tangent of half the angle
    bool kept;
  };
  for (const Case& c : {Case{10.0, true}, Case{4.0, false}})
  {
    SCOPED_TRACE("needles of " + std::to_string(2.0 * std::atan(0.4 / c.reach) * 180.0 / std::numbers::pi) +
                 " degrees");
    const double x = -c.reach;
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{x, -10.4, 0}, {20, -10.4, 0}, {20, -0.4, 0}, {x, -0.4, 0}},
                                               {{x, -0.4, 0}, {20, -0.4, 0}, {20, 0, 0}, {0, 0, 0}},
                                               {{0, 0, 0}, {20, 0, 0}, {20, 0.4, 0}, {x, 0.4, 0}},
                                               {{x, 0.4, 0}, {20, 0.4, 0}, {20, 10.4, 0}, {x, 10.4, 0}}}),
                0.5);
    ASSERT_TRUE(sheet.ready);
    // The sheet's border is its one external contour: the topology is open.
    VyrHandle<VyrQelTopOperCreateHoleContours> contours;
    contours.Attach(new VyrQelTopOperCreateHoleContours());
    contours->SetTopology(&sheet.built.base.topology);
    contours->ResetOperator();
    ASSERT_EQ(contours->Execute(), S_OK);
    ASSERT_EQ(sheet.Manager().GetNumberOfExternalContours(), 1);
    ASSERT_GE(sheet.Compute(), 2);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
    VyrQelTopEdge* below = sheet.EdgeBetween({x, -0.4, 0}, {20, -0.4, 0});
    VyrQelTopEdge* above = sheet.EdgeBetween({x, 0.4, 0}, {20, 0.4, 0});
    ASSERT_TRUE(middle && below && above);

    ForcedEdge forced;
    ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
    VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
    double key = -1.0;
    ASSERT_TRUE(oper.IsToTreat(middle, key, 0));
    ASSERT_EQ(oper.Reset(middle), S_OK);
    EXPECT_EQ(oper.Execute(), S_OK);

    EXPECT_TRUE(middle->IsActive());
    if (c.kept)
    {
      EXPECT_TRUE(below->IsActive() && above->IsActive());
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
    }
    else
    {
      EXPECT_NE(below->IsActive() != 0, above->IsActive() != 0);
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    }
    ExpectTopologySound(sheet.built.Manager());
  }
}

// Twin strips folded 30 degrees along the middle edge, their far long edges running 5 beyond both
// ends of it: the middle edge is bent and the far edges flat, so the forced edge operator keeps the
// middle edge and cuts the chosen far edge across from its two ends, at x = 0 and x = 20, leaving
// every edge active and the domains as they were.
TEST(ForcedEdgeOperator, ALongerFacingEdgeIsCutAcrossFromTheEdgesEnds)
{
  const double c = std::cos(std::numbers::pi / 6.0);
  const double s = std::sin(std::numbers::pi / 6.0);
  SimplificationSheet sheet(
      VyrBodyBuilder::PolygonSheets({{{-5, -10.4, 0}, {25, -10.4, 0}, {25, -0.4, 0}, {-5, -0.4, 0}},
                                     {{-5, -0.4, 0}, {25, -0.4, 0}, {20, 0, 0}, {0, 0, 0}},
                                     {{0, 0, 0}, {20, 0, 0}, {25, 0.4 * c, 0.4 * s}, {-5, 0.4 * c, 0.4 * s}},
                                     {{-5, 0.4 * c, 0.4 * s},
                                      {25, 0.4 * c, 0.4 * s},
                                      {25, 10.4 * c, 10.4 * s},
                                      {-5, 10.4 * c, 10.4 * s}}}),
      0.5, kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  const int vertices = VerticesMade(sheet.Manager());
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  ASSERT_TRUE(middle);

  ForcedEdge forced;
  ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
  VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
  double key = -1.0;
  ASSERT_TRUE(oper.IsToTreat(middle, key, 0));
  ASSERT_EQ(oper.Reset(middle), S_OK);
  EXPECT_EQ(oper.Execute(), S_OK);

  EXPECT_TRUE(middle->IsActive());
  EXPECT_TRUE(oper.GetModifiedEdges().Contains(middle)) << "the edge is looked at again after the cuts";
  EXPECT_EQ(VerticesMade(sheet.Manager()), vertices + 2);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges + 2);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
  // The vertices along each far edge: its two ends, and the two cuts on the one that was cut.
  std::vector<double> along[2];
  for (VyrQelTopVertex* vertex = sheet.Manager().GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    if (vertex->IsActive() && std::abs(std::hypot(xyz[1], xyz[2]) - 0.4) < 1e-6)
      along[xyz[1] > 0.0 ? 1 : 0].push_back(xyz[0]);
  }
  std::vector<double>& cuts = along[0].size() > along[1].size() ? along[0] : along[1];
  EXPECT_EQ(along[0].size() + along[1].size(), 6u);
  std::sort(cuts.begin(), cuts.end());
  ASSERT_EQ(cuts.size(), 4u);
  EXPECT_NEAR(cuts[1], 0.0, 0.1);
  EXPECT_NEAR(cuts[2], 20.0, 0.1);
  ExpectTopologySound(sheet.built.Manager());
}

// The made sliver plate at its size 2.5 (minimum size 0.5): a step of the propagation operator
// alone takes out its two narrow faces, the 0.1 mm strip and the needle, each by one long side, so
// that two active domains fewer are left, the area is the same and no thin area remains.
TEST(PropagationOperator, TheStripOfTheSliverPlateGoesByOneSide)
{
  BuiltPart part("sliver-plate.step", 2.5);
  ASSERT_TRUE(part.Manager() && SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetSimplificationSize(kMinSize);
  VyrQelTopAreaManagerSimplification manager(part.Algorithms());
  ASSERT_EQ(manager.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(manager.ComputeThinAreas(&excluded, active), S_OK);
  // The strip's areas: narrower than a fifth of the minimum size.
  const auto strips = [&manager] {
    int count = 0;
    for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
    {
      double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
      if (!area->IsDeleted() &&
          SUCCEEDED(area->GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 0, 1e-6)) &&
          maxWidth < 0.2 * kMinSize)
        ++count;
    }
    return count;
  };
  ASSERT_GE(strips(), 1);
  const int domains = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
  const auto area = [&part] {
    double total = 0.0;
    for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        for (VyrQelTopologicalObject* face : domain->GetFaces())
          total += static_cast<VyrQelTopFace*>(face)->GetArea();
    return total;
  };
  const double before = area();

  VyrQelTopAreaOperSimplifyPropagation oper;
  ASSERT_EQ(oper.Init(&manager), S_OK);
  const auto step = StepOf(manager, oper, 16, 16, 8);
  EXPECT_EQ(manager.ExecuteStep(step.get()), S_OK);
  EXPECT_EQ(strips(), 0);
  EXPECT_EQ(part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain),
            domains - 2);
  EXPECT_NEAR(area(), before, 1e-6 * before);
  ExpectTopologySound(*part.Manager());
}


namespace
{
// A wedge 20 long whose free upper side rises 2 over that length, on a 10 wide face below it: its
// tip at the origin is a pointed thin area, as long as the wedge is narrower than the width limit.
// The topology size is 2, so that the wedge's length and width stay within the bounds the closure
// of a pointed area sets by the mesh size.
struct WedgeSheet : SimplificationSheet
{
  WedgeSheet()
      : WedgeSheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {20, -10, 0}, {20, 0, 0}, {0, 0, 0}},
                                                  {{0, 0, 0}, {20, 0, 0}, {20, 2, 0}}}))
  {
  }

  // The wedge and the face below it, with further faces as the body has them, and as many thin
  // areas as they give; the tip is the first pointed one.
  explicit WedgeSheet(VyrBody_var body, int areas = 1) : SimplificationSheet(body, 5.0, kMinSize, true)
  {
    if (!ready)
      return;
    Manager().GetMeshSpecs()->SetDebugTopologySize(2.0);
    Manager().SetNumberOfExternalContours(1);  // counted: an open sheet
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(&built.algorithms);
    ready = SUCCEEDED(manager->Initialize()) && Compute() == areas;
    if (!ready)
      return;
    for (VyrQelTopArea* live : LiveAreas())
      if (!tip && live->Is(kVyrQelTopAreaPointedMask))
        tip = live;
    if (!tip)
      tip = LiveAreas().front();
    int side = 1;
    length = tip->GetLength(side);
    double minWidth = 0.0, meanWidth = 0.0;
    ready = tip->Is(kVyrQelTopAreaPointedMask) && SUCCEEDED(tip->GetWidths(maxWidth, minWidth, meanWidth, nullptr,
                                                                           nullptr, 0, 1e-6));
    domains = Active(VyrQelTopologicalDimension::Domain);
    area = ActiveDomainsArea(Manager());
  }

  // The tip's chain treated by the operator on its own, as a step of "Simplify Areas" would.
  HRESULT Treat(VyrQelTopAreaOperSimplifyPropagation& oper)
  {
    if (FAILED(oper.Init(manager.get())))
      return E_FAIL;
    const auto step = StepOf(*manager, oper, 16, 16, 8);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    VyrQelTopAreaPropagation* chain = manager->GetPropagation(tip);
    double key = 0.0;
    if (!chain || !oper.IsToTreat(chain, key, 0) || FAILED(oper.Reset(chain)))
      return E_FAIL;
    return oper.Execute();
  }

  // The vertices strictly inside the segment from a to b, in the plane z = 0: the active ones, or
  // with all every one the edits made or left.
  std::vector<VyrQelTopVertex*> VerticesWithin(const Point& a, const Point& b, bool all = false)
  {
    std::vector<VyrQelTopVertex*> within;
    const double dx = b[0] - a[0], dy = b[1] - a[1], span = std::hypot(dx, dy);
    for (VyrQelTopVertex* vertex = Manager().GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      const double along = ((xyz[0] - a[0]) * dx + (xyz[1] - a[1]) * dy) / span;
      const double off = std::fabs((xyz[0] - a[0]) * dy - (xyz[1] - a[1]) * dx) / span;
      if ((all || vertex->IsActive()) && off < 1e-6 && along > 1e-6 && along < span - 1e-6)
        within.push_back(vertex);
    }
    return within;
  }

  VyrQelTopArea* tip = nullptr;
  double length = 0.0;  // of the tip's sides, from the origin to where the wedge gets too wide
  double maxWidth = 0.0;
  int domains = 0;
  double area = 0.0;
};

double X(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  return xyz[0];
}
}  // namespace

// Without "VyrQelClosePointeArea" the tip goes by its lower side, the shared edge, up to its free
// end: the wedge joins the face below, and nothing closes the tip off.
TEST(PropagationOperator, AWedgeTipGoesByItsSharedSideAndIsNotClosedWithoutTheSwitch)
{
  WedgeSheet sheet;
  ASSERT_TRUE(sheet.ready);
  VyrQelTopAreaOperSimplifyPropagation oper;
  ASSERT_EQ(sheet.Treat(oper), S_OK);
  EXPECT_EQ(oper.GetChoice(), 2);
  EXPECT_EQ(oper.GetTreatmentFlags() & 0x40u, 0u);
  EXPECT_EQ(oper.GetClosureCount(), 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains - 1);
  EXPECT_NEAR(ActiveDomainsArea(sheet.Manager()), sheet.area, 1e-6 * sheet.area);
  EXPECT_TRUE(sheet.VerticesWithin({0, 0, 0}, {20, 2, 0}).empty());
  EXPECT_TRUE(sheet.LiveAreas().empty());
  ExpectTopologySound(sheet.Manager());
}

// A third face on the wedge's upper side that folds back over the face below, the two meeting at
// the tip along x = 0: either way the tip went, the joined domain and the other face would share
// two edges in a row at the tip and their meshes would lie on each other there. The tip is given
// up instead, and the topology stays as it was.
TEST(PropagationOperator, AWedgeTipBetweenTwoFacesFoldedOntoEachOtherIsGivenUp)
{
  WedgeSheet sheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {20, -10, 0}, {20, 0, 0}, {0, 0, 0}},
                                                  {{0, 0, 0}, {20, 0, 0}, {20, 2, 0}},
                                                  {{0, -10, 0}, {0, 0, 0}, {20, 2, 0}, {18, -9, 0}}}));
  ASSERT_TRUE(sheet.ready);
  VyrQelTopEdge* fold = sheet.EdgeBetween({0, 0, 0}, {0, -10, 0});
  ASSERT_TRUE(fold);
  ASSERT_GT(fold->GetAngleBetweenFaces() * 180.0 / std::numbers::pi, 170.0);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopAreaOperSimplifyPropagation oper;
  EXPECT_EQ(sheet.Treat(oper), S_FALSE);
  EXPECT_EQ(oper.GetChoice(), 1);
  EXPECT_EQ(oper.GetTreatmentFlags(), 0u);
  EXPECT_TRUE(sheet.tip->IsDeleted());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_TRUE(VertexAt(sheet.Manager(), 0, 0));
  ExpectTopologySound(sheet.Manager());
}

// The face below hangs down from the wedge's lower side and runs on past the wedge's end at x = 20,
// where a third face meets it in the wedge's plane. Below the line and turned the other way, the
// third face touches the wedge back to back at (20, 0), as a solid touching itself at a point. With
// elements longer than the lower side and the third face's border (the topology size raised once
// the tip is found), no node would lie between the tip, that corner and the border's far end once
// the lower side went: the joined domain's mesh could close over the border in the wedge's plane,
// on top of the third face's elements, so the tip is given up. With shorter elements, or with the
// third face beside the wedge and facing its way, the lower side goes as usual.
TEST(PropagationOperator, AWedgeTipWhoseDropReachesAFaceBackToBackWithTheWedgeIsGivenUp)
{
  const std::vector<std::array<double, 3>> backToBack = {{20, 0, 0}, {40, 0, 0}, {40, -10, 0}, {20, -10, 0}};
  const std::vector<std::array<double, 3>> beside = {{20, 0, 0}, {40, 0, 0}, {40, 10, 0}, {30, 10, 0}};
  struct Row
  {
    const char* what;
    const std::vector<std::array<double, 3>>& third;
    double elementSize;
    bool givenUp;
  };
  const Row rows[] = {
      {"back to back, elements longer than the edges", backToBack, 25.0, true},
      {"back to back, elements shorter than the edges", backToBack, 2.0, false},
      {"beside", beside, 25.0, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    WedgeSheet sheet(VyrBodyBuilder::PolygonSheets(
        {{{0, 0, -10}, {40, 0, -10}, {40, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {20, 0, 0}, {20, 2, 0}}, row.third}));
    ASSERT_TRUE(sheet.ready);
    sheet.Manager().GetMeshSpecs()->SetDebugTopologySize(row.elementSize);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    VyrQelTopAreaOperSimplifyPropagation oper;
    const HRESULT treated = sheet.Treat(oper);
    if (row.givenUp)
    {
      EXPECT_EQ(treated, S_FALSE);
      EXPECT_EQ(oper.GetChoice(), 1);
      EXPECT_TRUE(sheet.tip->IsDeleted());
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains);
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
    }
    else
    {
      EXPECT_EQ(treated, S_OK);
      EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains - 1);
    }
    ExpectTopologySound(sheet.Manager());
  }
}

namespace
{
// With "VyrQelClosePointeArea" set the same treatment closes the tip off: the free end of the
// dropped side first slides a width further from the tip, the free end of the kept side slides
// towards the tip until the closing edge leans enough, and the edge between them splits the joined
// domain again, so that the tip goes to the face below and the wedge keeps its wide part. Each
// check that does not hold is printed; true when all hold.
bool WedgeTipIsClosedOff()
{
  bool ok = true;
  const auto check = [&ok](bool holds, const char* what) {
    if (!holds)
      std::fprintf(stderr, "does not hold: %s\n", what);
    ok = ok && holds;
  };
  WedgeSheet sheet;
  check(sheet.ready, "the wedge has one pointed thin area");
  if (!sheet.ready)
    return false;
  VyrQelTopAreaOperSimplifyPropagation oper;
  check(sheet.Treat(oper) == S_OK, "the treatment succeeds");
  check(oper.GetChoice() == 2 && (oper.GetTreatmentFlags() & 0x40u), "the closure is accepted");
  check(oper.GetClosureCount() == 1, "one closure is counted");
  check(sheet.Active(VyrQelTopologicalDimension::Domain) == sheet.domains, "as many domains as before");
  check(std::fabs(ActiveDomainsArea(sheet.Manager()) - sheet.area) < 1e-6 * sheet.area, "the same area");
  check(!VertexAt(sheet.Manager(), 0, 0), "the tip's vertex is inactive");
  const std::vector<VyrQelTopVertex*> kept = sheet.VerticesWithin({0, 0, 0}, {20, 2, 0});
  check(kept.size() == 1 && X(kept.front()) < sheet.length, "the kept side ends nearer the tip");
  // The closing edge's end on the dropped side has two edges left, so it is inactivated as well.
  check(sheet.VerticesWithin({0, 0, 0}, {20, 0, 0}).empty(), "no active vertex is left on the dropped side");
  VyrQelTopVertex* closing = nullptr;
  for (VyrQelTopVertex* vertex : sheet.VerticesWithin({0, 0, 0}, {20, 0, 0}, true))
    if (std::fabs(X(vertex) - (sheet.length + sheet.maxWidth)) < 1e-3)
      closing = vertex;
  check(closing, "the dropped side was cut a width beyond the area");
  if (kept.size() == 1 && closing)
  {
    double a[3], b[3];
    kept.front()->GetCurrentCoor(a);
    closing->GetCurrentCoor(b);
    check(std::hypot(a[0] - b[0], a[1] - b[1]) >= kMinSize, "the closing edge is not too short");
  }
  check(sheet.LiveAreas().empty(), "no thin area is left");
  const ::testing::AssertionResult sound = TopologyIsSound(sheet.Manager());
  check(static_cast<bool>(sound), sound.message());

  std::string printed;
  PrintedDuring(
      [&] {
        oper.EndStep();
        return S_OK;
      },
      printed);
  check(printed.find("Number of closed thin area: 1\n") != std::string::npos, "the step's end reports it");
  check(oper.GetClosureCount() == 0, "the count starts again at the next step");
  return ok;
}
}  // namespace

// The switch is read once per process, so the closed-off tip is looked at in a process of its own.
TEST(PropagationOperatorDeathTest, WithTheClosureSwitchAWedgeTipIsClosedOff)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelClosePointeArea", "1", 1);
        std::exit(WedgeTipIsClosedOff() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace
{
constexpr double kRingCentre = 15.0;
constexpr double kRingInner = 5.0;

double RingRadius(const VyrQelTopVertex* vertex, double xyz[3])
{
  vertex->GetCoor(xyz);
  return std::hypot(xyz[0] - kRingCentre, xyz[1] - kRingCentre);
}

// A plate holding a ring 0.4 wide between the hole's circle, of radius 5.4 in two halves that the
// plate shares, and a free inner circle of radius 5 made one closed loop by merging its second
// vertex away; the thin areas are computed on it. Gives that merged vertex, or null.
VyrQelTopVertex* RingWithInnerLoop(SimplificationSheet& sheet)
{
  if (!sheet.ready)
    return nullptr;
  VyrQelTopVertex* merged = nullptr;
  for (VyrQelTopVertex* vertex = sheet.Manager().GetFirstVertex(); vertex && !merged;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    if (std::abs(RingRadius(vertex, xyz) - kRingInner) < 1e-6)
      merged = vertex;
  }
  if (!merged)
    return nullptr;
  VyrQelTopEdgeWire* loop = nullptr;
  VyrQelArrayOfPtr areas;
  VyrQelListOfTopologicalObject edges(1);
  const HRESULT inactivated =
      VyrQelTopAreaOperTools::InactivateVertex(sheet.manager.get(), merged, loop, &areas, &edges, 0);
  if (inactivated != S_OK || !loop || !loop->IsLoop() || sheet.Compute() < 1)
    return nullptr;
  return merged;
}

// Every live area lies on current edges: none keeps a position on an edge that an edit replaced.
void ExpectAreasOnCurrentEdges(const SimplificationSheet& sheet)
{
  for (const VyrQelTopArea* area : sheet.LiveAreas())
    for (int side = 1; side <= 2; ++side)
      for (int end = 1; end <= 2; ++end)
      {
        const VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end);
        ASSERT_NE(position, nullptr);
        ASSERT_NE(position->GetEdge(), nullptr);
        EXPECT_TRUE(position->GetEdge()->IsExternal())
            << "side " << side << " end " << end << " on edge " << position->GetEdge()->GetTag();
        ASSERT_NE(position->GetEdgeUse(), nullptr);
        EXPECT_EQ(position->GetEdgeUse()->GetEdge(), position->GetEdge());
      }
}
}  // namespace

// On the ring plate each outer half is covered by the ring and faces the loop alone, so the forced
// edge operator cuts the loop across from the half's two ends, with and without undo (where a wire
// is cut through a copy of it, and deleted at once outside a transaction): two new vertices on the
// inner circle at the half's ends' angles, the half itself and the area as they were, and the areas
// of the loop moved onto its pieces.
TEST(ForcedEdgeOperator, AClosedLoopFacingALongEdgeIsCutAcrossFromBothItsEnds)
{
  for (const bool undoOn : {false, true})
  {
    SCOPED_TRACE(undoOn ? "under undo" : "without undo");
    SimplificationSheet sheet(VyrBodyBuilder::RectangleWithRing(30, 30, 5.4, kRingInner, 1.0), 0.5, kMinSize,
                              true);
    VyrQelTopVertex* merged = RingWithInnerLoop(sheet);
    ASSERT_NE(merged, nullptr);
    const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    VyrQelTopEdge* half = sheet.EdgeBetween({9.6, kRingCentre, 0}, {20.4, kRingCentre, 0});
    ASSERT_NE(half, nullptr);

    std::unique_ptr<VyrTestUndoScope> undo;
    if (undoOn)
      undo = std::make_unique<VyrTestUndoScope>(sheet.Manager(), &sheet.built.topology);
    ForcedEdge forced;
    ASSERT_EQ(forced.Ready(*sheet.manager), S_OK);
    VyrQelTopAreaOperForceSimplifyEdge& oper = forced.oper;
    double key = -1.0;
    ASSERT_TRUE(oper.IsToTreat(half, key, 0));
    ASSERT_EQ(oper.GetSide(0).facing.Size() + oper.GetSide(1).facing.Size(), 1);
    ASSERT_EQ(oper.Reset(half), S_OK);
    EXPECT_EQ(oper.Execute(), S_OK);

    // The new vertices lie on the inner circle at angles 0 and pi, within the tessellation's sag.
    std::vector<double> angles;
    for (VyrQelTopVertex* vertex = sheet.Manager().GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    {
      double xyz[3];
      if (vertex->IsActive() && vertex != merged && std::abs(RingRadius(vertex, xyz) - kRingInner) < 0.05)
        angles.push_back(std::atan2(xyz[1] - kRingCentre, xyz[0] - kRingCentre));
    }
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices + 2);
    ASSERT_EQ(angles.size(), 3u);  // the loop's own vertex and the two cuts
    int across = 0;
    for (const double angle : angles)
      if (std::abs(std::sin(angle)) < 0.02)
        ++across;
    EXPECT_EQ(across, 2);
    EXPECT_TRUE(half->IsActive());
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
    ExpectAreasOnCurrentEdges(sheet);
    ExpectTopologySound(sheet.built.Manager());
  }
}

// The vertex merged away on the ring plate's inner loop is activated again, with and without undo
// (where the loop is split through a copy of it and deleted at once outside a transaction): the
// loop's areas move onto the two halves, which together hold the loop's length, and none is lost.
TEST(AreaUpkeep, AVertexActivatedOnAClosedLoopMovesTheLoopsAreasOntoItsHalves)
{
  for (const bool undoOn : {false, true})
  {
    SCOPED_TRACE(undoOn ? "under undo" : "without undo");
    SimplificationSheet sheet(VyrBodyBuilder::RectangleWithRing(30, 30, 5.4, kRingInner, 1.0), 0.5, kMinSize,
                              true);
    VyrQelTopVertex* merged = RingWithInnerLoop(sheet);
    ASSERT_NE(merged, nullptr);
    VyrQelTopEdgeWire* loop = merged->GetCurrentEdgeWire();
    ASSERT_NE(loop, nullptr);
    const double length = loop->GetLengthOnTess();
    const size_t live = sheet.LiveAreas().size();
    const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);

    std::unique_ptr<VyrTestUndoScope> undo;
    if (undoOn)
      undo = std::make_unique<VyrTestUndoScope>(sheet.Manager(), &sheet.built.topology);
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    VyrQelArrayOfPtr areas;
    VyrQelListOfTopologicalObject edges(1);
    ASSERT_EQ(
        VyrQelTopAreaOperTools::ActivateVertex(sheet.manager.get(), merged, first, second, &areas, &edges),
        S_OK);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), length,
                1e-6 * length);  // lengths in single precision
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices + 1);
    EXPECT_GE(sheet.LiveAreas().size(), live);
    int onHalves = 0;
    for (const VyrQelTopArea* area : sheet.LiveAreas())
      for (int side = 1; side <= 2; ++side)
        if (const VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, 1);
            position && (position->GetEdge() == first || position->GetEdge() == second))
          ++onHalves;
    EXPECT_GE(onHalves, 2);
    ExpectAreasOnCurrentEdges(sheet);
    ExpectTopologySound(sheet.built.Manager());
  }
}

namespace
{
// The wedge's lower side is a double edge that ends before the wedge does, at a vertex where an
// edge of the face below leaves it; with elements long enough, that edge is shorter than two
// elements and a minimum size, so whether the tip may close off at once depends on the corner the
// face below makes there and, when it is sharp, on how high the triangle between the tip and the
// points half that length along both sides stands. A tip accepted at once has the free end of its
// dropped side slid a width further from the tip before it is cut; a refused one is cut where the
// area ends (and closed afterwards over the cut edge, which ends in a straight line). Each row
// that does not hold is printed; true when all hold.
bool TipClosureWeighsTheCornerBeyondAShortDroppedEdge()
{
  struct Row
  {
    const char* what;
    double elementSize;
    double end;     // of the lower side, along x
    double corner;  // x at y = -10 of the face below's edge from that end
    bool slid;
  };
  const Row rows[] = {
      {"a square corner", 6.0, 11.5, 11.5, true},
      {"a sharp corner, the triangle high enough", 6.0, 11.5, -0.5, true},
      {"a sharp corner, the triangle too low", 4.8, 9.95, -2.05, false},
      {"a square corner at the same lengths", 4.8, 9.95, 9.95, true},
      {"a corner below the smallest closing angle", 6.0, 11.5, -13.5, false},
  };
  bool ok = true;
  for (const Row& row : rows)
  {
    WedgeSheet sheet(VyrBodyBuilder::PolygonSheets(
        {{{row.corner, -10, 0}, {row.end, 0, 0}, {0, 0, 0}, {-30, 0, 0}, {-30, -10, 0}},
         {{row.corner, -10, 0}, {30, -10, 0}, {30, 0, 0}, {20, 0, 0}, {row.end, 0, 0}},
         {{0, 0, 0}, {row.end, 0, 0}, {20, 0, 0}, {20, 2, 0}}}));
    bool holds = sheet.ready;
    VyrQelTopAreaOperSimplifyPropagation oper;
    if (holds)
    {
      sheet.Manager().GetMeshSpecs()->SetDebugTopologySize(row.elementSize);
      holds = sheet.Treat(oper) == S_OK && oper.GetChoice() == 2 && oper.GetClosureCount() == 1;
      const double cutAt = sheet.length + (row.slid ? sheet.maxWidth : 0.0);
      const std::vector<VyrQelTopVertex*> cuts = sheet.VerticesWithin({0, 0, 0}, {row.end, 0, 0}, true);
      holds = holds && cuts.size() == 1 && std::fabs(X(cuts.front()) - cutAt) < 1e-3;
      holds = holds && sheet.Active(VyrQelTopologicalDimension::Domain) == sheet.domains &&
              static_cast<bool>(TopologyIsSound(sheet.Manager()));
    }
    if (!holds)
      std::fprintf(stderr, "does not hold: %s\n", row.what);
    ok = ok && holds;
  }
  return ok;
}
}  // namespace

TEST(PropagationOperatorDeathTest, WithTheClosureSwitchTheCornerBeyondAShortDroppedEdgeDecidesWhetherTheTipClosesAtOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelClosePointeArea", "1", 1);
        std::exit(TipClosureWeighsTheCornerBeyondAShortDroppedEdge() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace
{
// The face below the wedge is notched from below, so that over 4 along the wedge's lower side it
// is a 0.3 wide strip: a thin area of its own on the other use of the edge the tip would drop. A
// tip whose dropped side meets that area, or comes closer to it than two and a half elements when
// the side is the area's first or four when it is its second, does not close at once: its free
// end is not slid further from the tip, and when the strip overlaps the tip's side it is not
// closed at all. Farther off, the tip closes as on a plain wedge. Each row that does not hold is
// printed; true when all hold.
bool TipClosureKeepsClearOfAreasAcrossTheDroppedEdge()
{
  struct Row
  {
    const char* what;
    double notch;  // distance from the tip along x where the strip begins
    bool slid[3];  // in each layout below
    bool closed;
  };
  const Row rows[] = {
      {"the strip beside the tip", 2.0, {false, false, false}, false},
      {"the strip an element beyond the tip", 6.0, {false, false, false}, true},
      {"the strip three and a half elements beyond the tip", 12.0, {true, true, false}, true},
      {"the strip four and a half elements beyond the tip", 14.0, {true, true, true}, true},
  };
  bool ok = true;
  // Mirrored, the tip lies at x = 20 and the edge it drops ends there rather than begins; with
  // the faces turned over as well, the wedge's lower side is the area's second side.
  struct Layout
  {
    const char* what;
    bool mirrored;
    bool turned;
  };
  const Layout layouts[] = {{"", false, false}, {", mirrored", true, false}, {", mirrored and turned", true, true}};
  for (int layout = 0; layout < 3; ++layout)
    for (const Row& row : rows)
    {
      const bool mirrored = layouts[layout].mirrored;
      const auto at = [mirrored](double x, double y) { return Point{mirrored ? 20.0 - x : x, y, 0.0}; };
      const double a = row.notch, b = row.notch + 4.0;
      std::vector<std::vector<Point>> faces = {
          {at(0, 0), at(0, -10), at(a, -10), at(a, -0.3), at(b, -0.3), at(b, -10), at(20, -10), at(20, 0)},
          {at(0, 0), at(20, 0), at(20, 2)}};
      if (mirrored && !layouts[layout].turned)
        for (std::vector<Point>& face : faces)
          std::reverse(face.begin(), face.end());
      WedgeSheet sheet(VyrBodyBuilder::PolygonSheets(faces), 2);
      bool holds = sheet.ready;
      VyrQelTopAreaOperSimplifyPropagation oper;
      if (holds)
      {
        holds = sheet.Treat(oper) == S_OK && (oper.GetChoice() == 2 || oper.GetChoice() == 3) &&
                oper.GetClosureCount() == (row.closed ? 1 : 0);
        const std::vector<VyrQelTopVertex*> cuts = sheet.VerticesWithin({0, 0, 0}, {20, 0, 0}, true);
        const double x = cuts.size() == 1 ? X(cuts.front()) : -1.0;
        const double beyond = cuts.size() == 1 ? (mirrored ? 20.0 - x : x) - sheet.length : -1.0;
        // Slid, the cut lies about a width beyond the side's end; else well short of one.
        holds = holds && beyond >= 0.0 && (beyond > 0.75 * sheet.maxWidth) == row.slid[layout];
        holds = holds && cuts.size() == 1 && cuts.front()->IsActive() != row.closed &&
                static_cast<bool>(TopologyIsSound(sheet.Manager()));
      }
      if (!holds)
        std::fprintf(stderr, "does not hold: %s%s\n", row.what, layouts[layout].what);
      ok = ok && holds;
    }
  return ok;
}
}  // namespace

TEST(PropagationOperatorDeathTest, WithTheClosureSwitchATipNearAnAreaAcrossItsDroppedEdgeDoesNotCloseAtOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelClosePointeArea", "1", 1);
        std::exit(TipClosureKeepsClearOfAreasAcrossTheDroppedEdge() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
