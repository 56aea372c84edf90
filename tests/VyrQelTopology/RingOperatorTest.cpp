// The ring operator on rings of thin areas that close on themselves: a flat ring 0.4 wide between a
// plate and a hole, whose shared circle may go and whose hole may not; and the 0.4 high wall of a
// coin and the 0.4 thick end rings of a tube, whose two loops are sharp edges between faces that face
// away from each other, so that neither may go. Expected values come from their geometry; the
// topology validator runs after the edits.
#include "SimplificationSheet.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Loop = VyrQelTopAreaOperSimplifyPropagationLoop;

constexpr double kMinSize = 0.5;
constexpr unsigned kAnalysis = 128;
constexpr unsigned kSimplification = 256;
constexpr int kLockBit = 0x40;

// A step of the ring operator alone with the parameters of the two ring steps of a run.
std::unique_ptr<VyrQelTopAreaSimplificationStep> RingStep(VyrQelTopAreaManagerSimplification& manager,
                                                          Loop& loop, unsigned third)
{
  auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("ring step", &manager, nullptr);
  step->AddOperator(&loop);
  step->SetSortOption(2);
  step->SetParameters(16, 2, third, 4, 0);
  return step;
}

// Runs one ring step over the chains it queues, in the order of their areas; gives the chains
// treated. With writeStats the operator writes its counters while its step still lives: the
// operator reads the step it is bound to.
int RunRingStep(SimplificationSheet& sheet, Loop& loop, unsigned third, bool writeStats = false)
{
  const auto step = RingStep(*sheet.manager, loop, third);
  VyrQelMapPtrToPtr candidates;
  loop.InitListToSimplify(step.get(), candidates);
  int treated = 0;
  for (VyrQelTopArea* area : sheet.LiveAreas())
    if (VyrQelTopAreaPropagation* chain = sheet.manager->GetPropagation(area))
    {
      EXPECT_EQ(loop.Reset(chain), S_OK);
      EXPECT_FALSE(FAILED(loop.Execute()));
      EXPECT_LE(loop.GetLockedLoops(), 2);
      ++treated;
    }
  if (writeStats)
    loop.WriteStats();
  return treated;
}

// The distance from the vertical through (cx, cy) of the edge's start vertex, which lies on the
// circle the edge runs along.
double RadiusAt(const VyrQelTopEdge* edge, double cx, double cy)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  double xyz[3] = {0.0, 0.0, 0.0};
  start->GetCoor(xyz);
  return std::hypot(xyz[0] - cx, xyz[1] - cy);
}

std::vector<VyrQelTopEdge*> ActiveEdges(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive())
      edges.push_back(edge);
  return edges;
}

double ActiveDomainArea(VyrQelTopManager& manager)
{
  double total = 0.0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        total += static_cast<VyrQelTopFace*>(face)->GetArea();
  return total;
}
}  // namespace

// The ring between the plate and its hole is covered whole by thin areas. The analysis step chooses
// the shared circle (the hole's free circle cannot go) and so takes the ring's other chains out of
// the queue without touching an edge; the simplification step inactivates the shared circle: the
// ring joins the plate, which keeps its area and its hole.
TEST(RingOperator, AFlatRingGoesByTheCircleItSharesAndKeepsItsHole)
{
  constexpr double kCentre = 15.0, kOuter = 5.4, kInner = 5.0;
  SimplificationSheet sheet(VyrBodyBuilder::RectangleWithRing(30, 30, kOuter, kInner, 1.0), kMinSize,
                            kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  const double area = ActiveDomainArea(sheet.Manager());

  Loop loop;
  ASSERT_EQ(loop.Init(sheet.manager.get()), S_OK);
  EXPECT_EQ(RunRingStep(sheet, loop, kAnalysis), 1);
  EXPECT_EQ(loop.GetLockedLoops(), 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);

  RunRingStep(sheet, loop, kSimplification);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  int inner = 0;
  for (const VyrQelTopEdge* edge : ActiveEdges(sheet.Manager()))
  {
    const double radius = RadiusAt(edge, kCentre, kCentre);
    EXPECT_GT(std::abs(radius - kOuter), 1e-6) << "the shared circle stays, edge " << edge->GetTag();
    inner += std::abs(radius - kInner) < 1e-6;
  }
  EXPECT_GE(inner, 1);
  EXPECT_NEAR(ActiveDomainArea(sheet.Manager()), area, 1e-9 * area);
  EXPECT_NEAR(area, 30.0 * 30.0 - std::numbers::pi * kInner * kInner, 1.0);  // a polygon in the hole
  EXPECT_EQ(loop.GetCounter(Loop::TreatmentsStarted), 1);
  EXPECT_EQ(loop.GetCounter(Loop::ValidPropagations), 1);
  ExpectTopologySound(sheet.built.Manager());
}

// Each loop of these rings is a square edge, and the faces beyond the two loops face away from each
// other (the coin's two discs, the tube's two walls): neither loop may go. The analysis step locks
// both loops of every chain, the simplification step changes nothing, and every ring is counted as
// one of opposed normals (and of loops of one length on the coin).
TEST(RingOperator, TheWallOfACoinAndTheEndsOfATubeAreLockedNotFolded)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool loopsAlike;  // the two circles of a ring have one radius
  };
  for (const Case& c : {Case{"coin", VyrBodyBuilder::Cylinder(10, 0.4), true},
                        Case{"tube", VyrBodyBuilder::HollowCylinder(10, 9.6, 5), false}})
  {
    SCOPED_TRACE(c.name);
    SimplificationSheet sheet(c.body, kMinSize, kMinSize, true);
    ASSERT_TRUE(sheet.ready);
    ASSERT_GE(sheet.Compute(), 2);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);

    Loop loop;
    ASSERT_EQ(loop.Init(sheet.manager.get()), S_OK);
    const int chains = RunRingStep(sheet, loop, kAnalysis);
    EXPECT_GE(chains, 2);
    EXPECT_EQ(loop.GetLockedLoops(), 2);
    int locked = 0;
    for (const VyrQelTopEdge* edge : ActiveEdges(sheet.Manager()))
      locked += edge->HasStatus(kLockBit) != 0;
    EXPECT_GE(locked, 4);  // the two halves of each circle of a ring

    RunRingStep(sheet, loop, kSimplification);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
    EXPECT_EQ(loop.GetCounter(Loop::NegativeNormalProduct), 2 * chains);
    EXPECT_EQ(loop.GetCounter(Loop::EqualSideLengths), c.loopsAlike ? 2 * chains : 0);
    EXPECT_EQ(loop.GetCounter(Loop::PositiveNormalProduct), 0);
    EXPECT_EQ(loop.GetCounter(Loop::NullNormalProduct), 0);
    ExpectTopologySound(sheet.built.Manager());
  }
}

// The counters of the ring operator go to the statistics once its last step is the simplification
// step: on the coin, every treatment of that step is counted with its opposed normals, and the
// column of rings on the same sides is written as 0. Bound to the analysis step it writes nothing.
TEST(RingOperator, TheCountersAreWrittenAfterTheSimplificationStep)
{
  SimplificationSheet sheet(VyrBodyBuilder::Cylinder(10, 0.4), kMinSize, kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 2);
  Loop loop;
  ASSERT_EQ(loop.Init(sheet.manager.get()), S_OK);
  constexpr const char* kTable = "SIMPLIFY_FILLET_PROP_LOOP";
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::_Stats->Reset();
  double value = -1.0;
  const int chains = RunRingStep(sheet, loop, kAnalysis, true);
  ASSERT_GE(chains, 1);
  EXPECT_NE(VyrQelTraceServices::_Stats->GetColumnValue(kTable, "NbfoisDansFct", value), S_OK);

  const int treated = RunRingStep(sheet, loop, kSimplification, true);
  ASSERT_GE(treated, 1);
  const auto column = [kTable](const char* name) {
    double found = -1.0;
    EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue(kTable, name, found), S_OK) << name;
    return found;
  };
  EXPECT_EQ(column("NbfoisDansFct"), loop.GetCounter(Loop::TreatmentsStarted));
  EXPECT_EQ(column("NbfoisDansFct"), treated);
  EXPECT_EQ(column("NbProdScalaireNeg"), loop.GetCounter(Loop::NegativeNormalProduct));
  EXPECT_GE(column("NbProdScalaireNeg"), treated);
  EXPECT_EQ(column("NbValidPropagation"), loop.GetCounter(Loop::ValidPropagations));
  EXPECT_EQ(column("SameSides"), 0.0);
  EXPECT_EQ(column("ProdScal Nul"), 0.0);
  VyrQelTraceServices::_Stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);
}
