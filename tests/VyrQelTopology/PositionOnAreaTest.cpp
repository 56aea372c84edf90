// Positions on the side of a one-face domain of a loaded box: moves along an edge use, distances,
// extremities and the step onto the next use of the contour.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "ClosedRim.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

TEST(PositionOnEdge, ChecksItsAbscissaAndFindsTheNearEnd)
{
  EXPECT_EQ(VyrQelTopPositionOnEdge(nullptr, 0.5, nullptr).Check(), VyrQelTopPositionOnEdge::Valid);
  EXPECT_EQ(VyrQelTopPositionOnEdge(nullptr, 1.5, nullptr).Check(), VyrQelTopPositionOnEdge::AbscissaOutOfUnit);
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdge* edge = box.edges.begin()->second;
  const double length = edge->GetLengthOnTess();
  EXPECT_EQ(VyrQelTopPositionOnEdge(edge, -1e-12, nullptr).Check(), VyrQelTopPositionOnEdge::AbscissaOutOfEdge);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const VyrQelTopPositionOnEdge nearEnd(edge, length - 1e-4, nullptr);
  EXPECT_EQ(nearEnd.IsExtremity(1e-3), end);
  EXPECT_EQ(nearEnd.IsExtremity(1e-5), nullptr);
  const VyrQelTopPositionOnEdge atEnd(edge, length, end);
  EXPECT_EQ(atEnd.IsEqual(&nearEnd, 1e-3), 0);  // a vertex on an open edge decides
  EXPECT_EQ(nearEnd.IsEqual(&atEnd, 1e-3), 1);
  double xyz[3];
  ASSERT_EQ(atEnd.GetCoord(xyz), 0);
  double corner[3];
  end->GetCoor(corner);
  EXPECT_NEAR(std::hypot(xyz[0] - corner[0], xyz[1] - corner[1], xyz[2] - corner[2]), 0.0, 1e-9);
}

namespace
{
// A position that fails its check, or has no edge, says so on the print channel only once the
// topology prints; its dump is written whatever the switch. Runs in a process of its own, where no
// print switch exists before.
int TellsOfAFailedCheckOnlyWhileTheTopologyPrints()
{
  if (VyrQelTopPrint::Get())
    return 2;
  const std::string dump = " \n******* Begin TopPositionOnEdge dump ***********\n";
  struct Case
  {
    std::function<void()> act;
    std::string told;
    bool dumps;
  };
  const Case cases[] = {
      {[] { const VyrQelTopPositionOnEdge outside(nullptr, 1.5, nullptr); },
       "Check KO dans le constructeur de VyrQelTopPositionOnEdge : chk=" +
           std::to_string(VyrQelTopPositionOnEdge::AbscissaOutOfUnit) + "\n",
       true},
      {[] {
         double xyz[3];
         VyrQelTopPositionOnEdge().GetCoord(xyz);
       },
       " VyrQelTopPositionOnEdge::GetCoord  : no Edge !\n", false},
      {[] {
         VyrQelTopPositionOnEdge position;
         position.Reset(nullptr, 1.5, nullptr);
         position.SetVertex(nullptr);
       },
       "VyrQelTopPositionOnEdge:: SetVertex : rc = " + std::to_string(VyrQelTopPositionOnEdge::AbscissaOutOfUnit) +
           "\n",
       false},
  };
  int failed = 0;
  for (const Case& each : cases)
  {
    const std::string silent = VyrTestPrinted(each.act);
    if (silent.find(each.told) != std::string::npos || (silent.find(dump) != std::string::npos) != each.dumps)
      failed |= 4;
  }
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  for (const Case& each : cases)
  {
    const std::string told = VyrTestPrinted(each.act);
    if (told.find(each.told) == std::string::npos || (told.find(dump) != std::string::npos) != each.dumps)
      failed |= 8;
  }
  if (VyrQelTopPrint::Get() != print)
    failed |= 16;
  return failed;
}
}  // namespace

TEST(PositionOnEdgeDeathTest, TellsOfAFailedCheckOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TellsOfAFailedCheckOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0), "");
}

namespace
{
// The first use of the contour of the box's first face, with its length, its way and the abscissa
// of its start.
struct FirstUseOfAFace
{
  LoadedBox box;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopEdgeUse* use = nullptr;
  double length = 0.0;
  bool positive = true;
  double useStart = 0.0;

  bool Found()
  {
    if (!box.Built() || !box.DomainOn(box.faces[box.CadFace(1)], contour) || !contour ||
        !(use = contour->GetComponentAt(0)))
      return false;
    length = use->GetEdge()->GetLengthOnTess();
    positive = use->IsPositive() != 0;
    useStart = positive ? 0.0 : length;
    return true;
  }
};
}  // namespace

TEST(PositionOnArea, MovesAlongItsUseAndStepsOntoTheNext)
{
  FirstUseOfAFace first;
  ASSERT_TRUE(first.Found());
  auto& [box, contour, use, length, positive, useStart] = first;

  VyrQelTopPositionOnArea position(use, useStart, nullptr, 0);
  VyrQelTopPositionOnArea other(use, useStart, nullptr, 0);
  EXPECT_EQ(position.IsExtremity(1e-6), VyrQelTopPositionOnArea::AtUseStart);
  EXPECT_EQ(other.Move(1.0, 1e-6, nullptr, nullptr), 0);
  EXPECT_NEAR(position.GetDistance(&other), 1.0, 1e-12);  // measured along the use
  EXPECT_NEAR(other.GetAbscissa(), positive ? 1.0 : length - 1.0, 1e-12);
  EXPECT_NEAR(other.GetDistanceToExtremity(true), length - 1.0, 1e-12);
  EXPECT_EQ(other.IsExtremity(1e-6), VyrQelTopPositionOnArea::Inside);
  EXPECT_EQ(position.IsExtremity(&position, &other, 1e-6), 1);  // at the start of the portion
  EXPECT_EQ(other.IsExtremity(&position, &other, 1e-6), 2);

  // Beyond the use's start the move stops there; one bound alone pins it to [0, 0].
  EXPECT_EQ(other.Move(-5.0 * length, 1e-6, nullptr, nullptr), positive ? 1 : 2);
  EXPECT_NEAR(other.GetAbscissa(), useStart, 1e-12);
  EXPECT_NE(other.GetVertex(), nullptr);
  VyrQelTopPositionOnArea pinned(use, 0.5 * length, nullptr, 0);
  pinned.Move(1.0, 1e-6, &position, nullptr);
  EXPECT_EQ(pinned.GetAbscissa(), 0.0);

  // At the end of its use a position steps onto the next use of the contour, at its start.
  VyrQelTopPositionOnArea atEnd(use, useStart, nullptr, 0);
  atEnd.Move(1, 1e-6);
  EXPECT_EQ(atEnd.IsExtremity(1e-6), VyrQelTopPositionOnArea::AtUseEnd);
  ASSERT_EQ(atEnd.MoveEdgeUse(), S_OK);
  VyrQelTopEdgeUse* next = contour->GetComponentAt(1);
  EXPECT_EQ(atEnd.GetEdgeUse(), next);
  EXPECT_EQ(atEnd.IsExtremity(1e-6) & VyrQelTopPositionOnArea::AtUseStart, VyrQelTopPositionOnArea::AtUseStart);
  VyrQelTopPositionOnArea free(use, 0.5 * length, nullptr, 0);
  EXPECT_EQ(free.MoveEdgeUse(), S_OK);  // no vertex: nothing changes
  EXPECT_EQ(free.GetEdgeUse(), use);
  ExpectTopologySound(*box.manager);
}

// Once one of the two vertices of the hole's circle goes, the hole's contour is one closed edge use.
// A position at its vertex steps onto that same use from the other end: from its start to its end,
// and back.
TEST(PositionOnArea, AtTheVertexOfAClosedUseTheStepGoesRoundToItsOtherEnd)
{
  VyrTestClosedRim hole;
  ASSERT_NE(hole.rim, nullptr);
  VyrTestBuiltTopology& plate = hole.plate;
  VyrQelTopManager& manager = plate.Manager();

  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  for (int i = 0; i < domain->GetNumberOfContour() && !use; ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    if (contour && contour->GetNumberOfComponents() == 1)
      use = contour->GetComponentAt(0);
  }
  ASSERT_NE(use, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  ASSERT_TRUE(start && start == end);
  const double length = use->GetEdge()->GetLengthOnTess();
  const bool positive = use->IsPositive() != 0;

  VyrQelTopPositionOnArea position(use, positive ? 0.0 : length, start, 0);
  ASSERT_EQ(position.MoveEdgeUse(), S_OK);
  EXPECT_EQ(position.GetEdgeUse(), use);
  EXPECT_EQ(position.GetVertex(), start);
  EXPECT_NEAR(position.GetAbscissa(), positive ? length : 0.0, 1e-9);
  ASSERT_EQ(position.MoveEdgeUse(), S_OK);
  EXPECT_EQ(position.GetEdgeUse(), use);
  EXPECT_NEAR(position.GetAbscissa(), positive ? 0.0 : length, 1e-9);
  ExpectTopologySound(manager);
}

// The next point of a side lies one step along the use from the position, the step kept within half
// the edge and its sign kept; on a straight side the chord is the step, so nothing shortens it.
TEST(PositionOnArea, TheNextPointLiesOneStepAlongTheUseAtMostHalfTheEdgeAway)
{
  FirstUseOfAFace first;
  ASSERT_TRUE(first.Found());
  auto& [box, contour, use, length, positive, useStart] = first;

  VyrQelTopPositionOnArea here(use, useStart, nullptr, 0);
  VyrQelTopPositionOnArea next(use, useStart, nullptr, 0);
  EXPECT_EQ(here.ComputeNextPoint(&next, 0.25 * length, 0.5, 0.0, 1e-6), 0);
  EXPECT_NEAR(here.GetDistance(&next), 0.25 * length, 1e-9 * length);
  EXPECT_EQ(here.ComputeNextPoint(&next, 10.0 * length, 2.0, 0.0, 1e-6), 0);
  EXPECT_NEAR(here.GetDistance(&next), 0.5 * length, 1e-9 * length);
  // Backward from the use's start: the half-edge step back stops at that start.
  EXPECT_EQ(here.ComputeNextPoint(&next, -10.0 * length, 2.0, 0.0, 1e-6), positive ? 1 : 2);
  EXPECT_NEAR(next.GetAbscissa(), useStart, 1e-9 * length);

  VyrQelTopPositionOnArea elsewhere(contour->GetComponentAt(1), 0.0, nullptr, 0);
  EXPECT_EQ(here.ComputeNextPoint(&elsewhere, 1.0, 2.0, 0.0, 1e-6), -999);
  EXPECT_EQ(here.ComputeNextPoint(nullptr, 1.0, 2.0, 0.0, 1e-6), -999);
}

// One step toward a target on a straight side lands on the target's place along the side, whatever
// way the side runs: the step follows the side's own tangent at the position.
TEST(PositionOnArea, AStepTowardATargetFollowsTheSidesTangent)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate(), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  int tried = 0;
  for (VyrQelTopDomain* domain = plate.Manager().GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    const VyrQelTopDomainContour* contour = domain->IsActive() ? domain->GetDomainContour(0) : nullptr;
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge || !edge->GetCurveOnSupport())
        continue;
      const double length = edge->GetLengthOnTess();
      double ends[2][3];
      if (VyrQelTopPositionOnEdge(edge, 0.0, nullptr).GetCoord(ends[0]) != 0 ||
          VyrQelTopPositionOnEdge(edge, length, nullptr).GetCoord(ends[1]) != 0 ||
          std::fabs(std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]) -
                    length) > 1e-9 * length)
        continue;  // straight sides only
      SCOPED_TRACE(edge->GetTag());
      VyrQelTopPositionOnArea mover(use, 0.5 * length, nullptr, 0);
      double here[3];
      mover.GetCoor(here);
      double target[3];
      ASSERT_EQ(VyrQelTopPositionOnEdge(edge, 0.8 * length, nullptr).GetCoord(target), 0);
      EXPECT_EQ(mover.MoveClosest(target, 1e-9, nullptr, nullptr), 0);
      EXPECT_NEAR(mover.GetAbscissa(), 0.8 * length, 1e-6 * length);
      // On the target now: on the planes through it across the plate, and under the plate's normal.
      for (int axis = 0; axis < 2; ++axis)
      {
        double plane[4] = {0.0, 0.0, 0.0, -target[axis]};
        plane[axis] = 1.0;
        EXPECT_NEAR(mover.CompareToPlane(plane), 0.0, 1e-6 * length);
      }
      const double above[4] = {0.0, 0.0, 1.0, -1.0};
      EXPECT_NEAR(mover.CompareToPlane(above), -1.0, 1e-9);
      double normal[3];
      ASSERT_EQ(mover.GetNormal(normal), S_OK);
      EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
      ++tried;
    }
  }
  EXPECT_GE(tried, 2);
  EXPECT_EQ(VyrQelTopPositionOnArea(nullptr, 0.0, nullptr, 0).MoveClosest(nullptr, 1e-9, nullptr, nullptr), -1);
  double normal[3];
  EXPECT_EQ(VyrQelTopPositionOnArea(nullptr, 0.0, nullptr, 0).GetNormal(normal), E_FAIL);
  ExpectTopologySound(plate.Manager());
}

// The path across the support between two positions runs between the positions themselves: on the
// flat 100 x 6 rectangle, from x = 30 on one long side to x = 30 on the other it is 6 long and its
// inner points lie across the rectangle at x = 30, wherever the two sides' edges start.
TEST(PositionOnArea, APathAcrossTheSupportJoinsThePositionsThemselves)
{
  VyrTestBuiltTopology strip(VyrBodyBuilder::Rectangle(100.0, 6.0), 2.5);
  ASSERT_EQ(strip.built, S_OK);
  std::vector<std::unique_ptr<VyrQelTopPositionOnArea>> atThirty;
  for (VyrQelTopDomain* domain = strip.Manager().GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    const VyrQelTopDomainContour* contour = domain->IsActive() ? domain->GetDomainContour(0) : nullptr;
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge || std::fabs(edge->GetLengthOnTess() - 100.0) > 1e-6)
        continue;
      for (const double abscissa : {30.0, 70.0})
      {
        auto position = std::make_unique<VyrQelTopPositionOnArea>(use, abscissa, nullptr, 0);
        double xyz[3];
        ASSERT_GE(position->GetCoor(xyz), 0);
        if (std::fabs(xyz[0] - 30.0) < 1e-6)
          atThirty.push_back(std::move(position));
      }
    }
  }
  ASSERT_EQ(atThirty.size(), 2u);
  double length = 0.0;
  double inner[2][3];
  VyrQelTessCurve* path = atThirty[0]->ComputeTess(atThirty[1].get(), 0.25, length, inner);
  ASSERT_NE(path, nullptr);
  path->Release();
  EXPECT_NEAR(length, 6.0, 1e-6);
  for (const double* point : inner)
  {
    EXPECT_NEAR(point[0], 30.0, 1e-6);
    EXPECT_GT(point[1], 1e-6);
    EXPECT_LT(point[1], 6.0 - 1e-6);
  }
  ExpectTopologySound(strip.Manager());
}
