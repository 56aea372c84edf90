// The propagation operator, the ring operator and the forced edge operator on flat sheets built in
// code: a 40 x 0.4 sliver between two wide faces, and two 0.4 wide strips on either side of one
// 20 long edge. Expected values come from their geometry; the topology validator runs after the
// edits.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "SimplificationSheet.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperForceSimplifyEdge.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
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
  EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK);

  EXPECT_NE(lower->IsActive() != 0, upper->IsActive() != 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(sheet.ActiveDomainArea(), area, 1e-6 * area);
  EXPECT_TRUE(sheet.LiveAreas().empty());
  EXPECT_EQ(oper.GetClosureCount(), 0);  // no pointed area closes without "VyrQelClosePointeArea"
  ExpectTopologySound(sheet.built.Manager());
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

  VyrQelTopAreaOperForceSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 0, 16, 8);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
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

  VyrQelTopAreaOperForceSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 0, 16, 8);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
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
