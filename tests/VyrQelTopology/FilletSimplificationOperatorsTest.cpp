// The fillet-loop and fillet-propagation operators of the simplification, on the made parts: the
// four bends of the hat rail run its whole length as fillet propagations, and the collar's bend of
// the pressed panel closes on itself. With a minimum size above their widths the bends are thin
// strips, and each operator takes one main side of the fillet out.
#include "MadePart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyFilletLoop.h"
#include "VyrQelTopAreaOperSimplifyFilletProp.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kMinSize = 12.0;  // above the 9.42 and 7.85 widths of the bends

struct Simplification
{
  explicit Simplification(BuiltPart& part)
  {
    part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(kMinSize);
    part.Manager()->GetMeshSpecs()->SetSimplificationSize(kMinSize);
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(part.Algorithms());
    ready = SUCCEEDED(manager->Initialize());
    VyrQelListOfTopologicalObject excluded(1);
    int active = 0;
    if (ready)
      manager->ComputeThinAreas(&excluded, active);
    areas = active;
  }
  std::unique_ptr<VyrQelTopAreaSimplificationStep> Step(VyrQelTopAreaOperator& oper, unsigned third)
  {
    auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("test step", manager.get(), nullptr);
    step->AddOperator(&oper);
    step->SetSortOption(2);
    step->SetParameters(16, 2, third, 4, 0);
    return step;
  }
  std::unique_ptr<VyrQelTopAreaManagerSimplification> manager;
  bool ready = false;
  int areas = 0;
};

int ActiveDomains(const VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    count += domain->IsActive() ? 1 : 0;
  return count;
}

// Whether every current edge of the wire is inactive, and whether every one is active.
struct WireState
{
  bool allInactive = true;
  bool allActive = true;
};
WireState StateOf(const VyrQelTopWire& wire)
{
  WireState state;
  VyrQelListOfTopologicalObject edges;
  wire.GetCurrentEdges(0, &edges);
  for (VyrQelTopologicalObject* object : edges)
  {
    const bool active = static_cast<VyrQelTopEdge*>(object)->IsActive() != 0;
    state.allInactive = state.allInactive && !active;
    state.allActive = state.allActive && active;
  }
  return state;
}
// The two main sides of the part's first fillet propagation, once the propagations are computed;
// E_FAIL when there is no propagation.
HRESULT MainSidesOfFirstBend(BuiltPart& part, std::unique_ptr<VyrQelTopWire> (&sides)[2])
{
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  HRESULT result = propagations.Compute(part.Algorithms());
  if (result != S_OK)
    return result;
  VyrQelTopFilletPropagation* bend = propagations.GetFirstFilletPropagation();
  if (!bend)
    return E_FAIL;
  VyrQelTopWire* found[2] = {nullptr, nullptr};
  result = bend->GetMainSides(found[0], found[1]);
  sides[0].reset(found[0]);
  sides[1].reset(found[1]);
  return result;
}
}  // namespace

// Each bend of the hat rail loses exactly one of its two long sides: the bend joins one of the
// faces it blends, four domains fewer, and the topology stays sound.
TEST(FilletPropagationOperator, EachBendOfTheHatRailGoesByOneLongSide)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  ASSERT_GT(run.areas, 0);

  struct Sides
  {
    std::unique_ptr<VyrQelTopWire> first, second;
  };
  std::vector<Sides> sides;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
  {
    VyrQelTopWire* first = nullptr;
    VyrQelTopWire* second = nullptr;
    ASSERT_EQ(propagation->GetMainSides(first, second), S_OK);
    sides.push_back({std::unique_ptr<VyrQelTopWire>(first), std::unique_ptr<VyrQelTopWire>(second)});
  }

  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  VyrQelMapPtrToPtr none;
  const auto off = run.Step(oper, 1);
  oper.InitListToSimplify(off.get(), none);
  EXPECT_EQ(none.Count(), 0) << "bit 0x1 of the third parameter switches the chains off";

  const int domains = ActiveDomains(*part.Manager());
  const auto step = run.Step(oper, 64);
  EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
  for (const Sides& bend : sides)
  {
    const WireState first = StateOf(*bend.first);
    const WireState second = StateOf(*bend.second);
    EXPECT_TRUE((first.allInactive && second.allActive) || (second.allInactive && first.allActive));
  }
  EXPECT_EQ(ActiveDomains(*part.Manager()), domains - 4);
  ExpectTopologySound(*part.Manager());
}

// The collar's bend of the pressed panel closes on itself: one of its two circles, 25 and 20 from
// the axis, goes. Each strip along the loop chooses a side, the first one to go and the others the
// same, already gone: none fails. A strip sees the one loop from both its sides, which counts as one
// fillet with its two sides, not as four.
TEST(FilletLoopOperator, TheCollarBendGoesByOneOfItsCircles)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  ASSERT_GT(run.areas, 0);
  const VyrQelTopFillet* collar = nullptr;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    double small = 0.0;
    double large = 0.0;
    fillet->GetFilletRadii(small, large);
    if (fillet->IsLoop(1) == 1 && std::abs(small - 5.0) < 0.05)
    {
      VyrQelTopWire* found[2] = {nullptr, nullptr};
      int orientations[2] = {0, 0};
      if (SUCCEEDED(fillet->GetMainSides(found, orientations)) && found[0] && found[1] &&
          std::abs(std::abs(found[0]->GetLength() - found[1]->GetLength()) - 2.0 * 3.14159265 * 5.0) < 1.0)
        collar = fillet;
      delete found[0];
      delete found[1];
    }
  }
  ASSERT_NE(collar, nullptr);
  VyrQelTopWire* found[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  ASSERT_EQ(collar->GetMainSides(found, orientations), S_OK);
  const std::unique_ptr<VyrQelTopWire> outer(found[0]);
  const std::unique_ptr<VyrQelTopWire> inner(found[1]);

  VyrQelTopAreaOperSimplifyFilletLoop oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  const auto step = run.Step(oper, 16);
  const VyrTestDevLogCapture log;
  EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
  EXPECT_FALSE(log.Holds("More than 2 sides ")) << log.Text();
  const WireState first = StateOf(*outer);
  const WireState second = StateOf(*inner);
  EXPECT_TRUE((first.allInactive && second.allActive) || (second.allInactive && first.allActive));
  EXPECT_GE(oper.GetNumberOfSidesToInactivate(), 1);
  EXPECT_EQ(oper.GetNumberOfSidesFailedToInactivate(), 0);
  ExpectTopologySound(*part.Manager());
}

// With the new grouping, the sides of two loop fillets are gathered only until two are held: when
// the first loop has one side left (the other already gone) and the second has both, the first
// side of the second loop completes the pair and its other side is not looked at, so nothing is
// reported as a third side.
TEST(FilletLoopOperator, TheNewGroupingStopsGatheringAtTheSecondSide)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  std::vector<const VyrQelTopFillet*> loops;
  std::unique_ptr<VyrQelTopWire> gone;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    if (fillet->IsLoop(1) != 1)
      continue;
    VyrQelTopWire* found[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    const bool both = SUCCEEDED(fillet->GetMainSides(found, orientations)) && found[0] && found[1];
    if (both && loops.size() < 2)
    {
      loops.push_back(fillet);
      if (!gone)
        gone.reset(found[0]), found[0] = nullptr;
    }
    delete found[0];
    delete found[1];
  }
  ASSERT_EQ(loops.size(), 2u);

  // The first loop's first side is taken out of the topology's current edges.
  VyrQelListOfTopologicalObject taken;
  gone->GetCurrentEdges(3, &taken);
  ASSERT_FALSE(taken.IsEmpty());
  for (VyrQelTopologicalObject* edge : taken)
    edge->SetNotFlag(0x1);

  VyrQelTopAreaOperSimplifyFilletLoop oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  const auto step = run.Step(oper, 1);  // binds the step and builds no chain
  VyrQelMapPtrToPtr none;
  oper.InitListToSimplify(step.get(), none);
  VyrQelArrayOfPtr fillets;
  for (const VyrQelTopFillet* fillet : loops)
    fillets.Append(const_cast<VyrQelTopFillet*>(fillet));
  VyrQelTopWire* chosen = nullptr;
  const VyrTestDevLogCapture log;
  const HRESULT chose = oper.ChooseSideToInactivateNewGrouping(2, fillets, chosen);
  const std::string logged = log.Text();
  delete chosen;
  for (VyrQelTopologicalObject* edge : taken)
    edge->SetFlag(0x1);

  EXPECT_TRUE(SUCCEEDED(chose));
  EXPECT_EQ(logged.find("More than 2 sides "), std::string::npos) << logged;
  ExpectTopologySound(*part.Manager());
}

// The locks and activations that the simplification puts on a bend's two long sides: lock mode 1
// locks only the active edges, an unknown mode changes nothing, mode 0 unlocks; activating the
// sides brings an inactive edge back and locks the four end vertices, which unlocking releases.
TEST(FilletPropagation, LocksAndActivatesTheLongSidesOfABend)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  VyrQelTopFilletPropagation* bend = propagations.GetFirstFilletPropagation();
  ASSERT_NE(bend, nullptr);

  VyrQelTopWire* first = nullptr;
  VyrQelTopWire* second = nullptr;
  ASSERT_EQ(bend->GetMainSides(first, second), S_OK);
  VyrQelListOfTopologicalObject edges(1);
  first->GetCurrentEdges(VyrQelTopFilletPropagation::ExternalBit, &edges);
  second->GetCurrentEdges(VyrQelTopFilletPropagation::ExternalBit, &edges);
  delete first;
  delete second;
  ASSERT_GT(edges.Size(), 1);
  auto* off = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  VyrQelTopDomain* domain = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.Algorithms()->GetModifier()->InactivateEdge(off, domain, 0, 0, nullptr)));
  ASSERT_FALSE(off->IsActive());

  const auto locked = [&edges](bool withInactive) {
    int count = 0;
    for (VyrQelTopologicalObject* edge : edges)
      if (withInactive || static_cast<VyrQelTopEdge*>(edge)->IsActive())
        count += edge->IsFlagged(VyrQelTopFilletPropagation::LockBit) ? 1 : 0;
    return count;
  };
  const int active = edges.Size() - 1;
  ASSERT_EQ(bend->LockUnlockSides(1), S_OK);
  EXPECT_EQ(locked(false), active);
  EXPECT_FALSE(off->IsFlagged(VyrQelTopFilletPropagation::LockBit)) << "only active edges are locked";
  {
    const VyrTestDevLogCapture log;
    bend->LockUnlockSides(2);
    EXPECT_TRUE(log.Holds("Bad Parameter value for VyrQelTopFilletPropagation::LockUnlockSides"));
    EXPECT_EQ(locked(true), active) << "an unknown mode changes no edge";
  }
  ASSERT_EQ(bend->LockUnlockSides(0), S_OK);
  EXPECT_EQ(locked(true), 0);

  const auto lockedVertices = [bend] {
    int count = 0;
    for (VyrQelTopWire* side : {bend->GetStartSide(), bend->GetEndSide()})
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      side->GetCurrentVertices(a, b);
      for (VyrQelTopVertex* vertex : {a, b})
        count += vertex && vertex->IsFlagged(VyrQelTopFilletPropagation::LockBit) ? 1 : 0;
    }
    return count;
  };
  ASSERT_EQ(bend->ActivateSides(), S_OK);
  EXPECT_TRUE(off->IsActive());
  EXPECT_EQ(lockedVertices(), 4);
  ASSERT_EQ(bend->UnlockVertices(), S_OK);
  EXPECT_EQ(lockedVertices(), 0);
  ExpectTopologySound(*part.Manager());
}

// A side of the collar that may not go (its edges constrained) outweighs every coverage rule: the
// other circle goes, whichever of the two is held, with either kind of grouping.
TEST(FilletLoopOperator, AConstrainedSideStaysAndTheOtherGoes)
{
  for (const bool newGrouping : {false, true})
    for (const int held : {0, 1})
    {
      SCOPED_TRACE(std::string(newGrouping ? "new grouping" : "first grouping") + ", side held " +
                   std::to_string(held));
      BuiltPart part("pressed-panel.step", 2.0);
      ASSERT_TRUE(SUCCEEDED(part.built));
      Simplification run(part);
      ASSERT_TRUE(run.ready);
      ASSERT_GT(run.areas, 0);
      const VyrQelTopFillet* collar = nullptr;
      std::unique_ptr<VyrQelTopWire> sides[2];
      for (const VyrQelTopFillet* fillet : part.AllFillets())
      {
        double small = 0.0;
        double large = 0.0;
        fillet->GetFilletRadii(small, large);
        VyrQelTopWire* found[2] = {nullptr, nullptr};
        int orientations[2] = {0, 0};
        if (!collar && fillet->IsLoop(1) == 1 && std::abs(small - 5.0) < 0.05 &&
            SUCCEEDED(fillet->GetMainSides(found, orientations)) && found[0] && found[1] &&
            std::abs(std::abs(found[0]->GetLength() - found[1]->GetLength()) - 2.0 * 3.14159265 * 5.0) < 1.0)
        {
          collar = fillet;
          sides[0].reset(found[0]);
          sides[1].reset(found[1]);
          continue;
        }
        delete found[0];
        delete found[1];
      }
      ASSERT_NE(collar, nullptr);
      VyrQelListOfTopologicalObject constrained;
      sides[held]->GetCurrentEdges(3, &constrained);
      ASSERT_FALSE(constrained.IsEmpty());
      for (VyrQelTopologicalObject* edge : constrained)
        edge->SetFlag(VyrQelTopStatus::Constraint);

      VyrQelTopAreaOperSimplifyFilletLoop oper;
      ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
      const auto step = run.Step(oper, 16);
      if (newGrouping)
      {
        VyrQelMapPtrToPtr none;
        const auto bind = run.Step(oper, 1);  // binds the step and builds no chain
        oper.InitListToSimplify(bind.get(), none);
        VyrQelArrayOfPtr fillets;
        fillets.Append(const_cast<VyrQelTopFillet*>(collar));
        VyrQelTopWire* chosen = nullptr;
        EXPECT_EQ(oper.ChooseSideToInactivateNewGrouping(1, fillets, chosen), S_OK);
        ASSERT_NE(chosen, nullptr);
        EXPECT_NEAR(chosen->GetLength(), sides[1 - held]->GetLength(), 1e-9);
        delete chosen;
      }
      else
      {
        EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
        EXPECT_TRUE(StateOf(*sides[held]).allActive);
        EXPECT_TRUE(StateOf(*sides[1 - held]).allInactive);
        EXPECT_EQ(oper.GetNumberOfSidesFailedToInactivate(), 0);
      }
      for (VyrQelTopologicalObject* edge : constrained)
        edge->SetNotFlag(VyrQelTopStatus::Constraint);
      ExpectTopologySound(*part.Manager());
    }
}

// A long side of a hat-rail bend that may not go (its edges constrained) decides the choice: the
// other side of that bend goes, whichever of the two is held.
TEST(FilletPropagationOperator, AConstrainedSideStaysAndTheOtherGoes)
{
  for (const int held : {0, 1})
  {
    SCOPED_TRACE("side held " + std::to_string(held));
    BuiltPart part("hat-rail.step", 4.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    Simplification run(part);
    ASSERT_TRUE(run.ready);
    std::unique_ptr<VyrQelTopWire> sides[2];
    ASSERT_EQ(MainSidesOfFirstBend(part, sides), S_OK);
    ASSERT_TRUE(sides[0] && sides[1]);
    VyrQelListOfTopologicalObject constrained;
    sides[held]->GetCurrentEdges(3, &constrained);
    ASSERT_FALSE(constrained.IsEmpty());
    for (VyrQelTopologicalObject* edge : constrained)
      edge->SetFlag(VyrQelTopStatus::Constraint);

    VyrQelTopAreaOperSimplifyFilletProp oper;
    ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
    const auto step = run.Step(oper, 64);
    EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
    EXPECT_TRUE(StateOf(*sides[held]).allActive);
    EXPECT_TRUE(StateOf(*sides[1 - held]).allInactive);
    for (VyrQelTopologicalObject* edge : constrained)
      edge->SetNotFlag(VyrQelTopStatus::Constraint);
    ExpectTopologySound(*part.Manager());
  }
}

namespace
{
// The one edge of a side cut by a new vertex at the share of its length, with the two pieces and
// what the cut reports of areas and modified objects.
struct CutSide
{
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  VyrQelArrayOfPtr areas;
  VyrQelListOfTopologicalObject modified;
};

void CutTheOneEdgeOf(Simplification& run, VyrQelTopWire& side, double share, CutSide& cut)
{
  VyrQelListOfTopologicalObject edges;
  side.GetCurrentEdges(3, &edges);
  ASSERT_EQ(edges.Size(), 1);
  auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  ASSERT_EQ(VyrQelTopAreaOperTools::CreateVertexOnEdge(run.manager.get(), edge, share * edge->GetLengthOnTess(), 1e-3,
                                                       cut.vertex, cut.pieces, &cut.areas, &cut.modified),
            S_OK);
  ASSERT_TRUE(cut.pieces[0] && cut.pieces[1]);
}
}  // namespace

// A long side of a hat-rail bend already four fifths gone (cut and its longer piece inactivated) is
// taken whole at once: its last piece goes too and the bend's other side stays.
TEST(FilletPropagationOperator, ASideMostlyGoneIsTakenWhole)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  std::unique_ptr<VyrQelTopWire> sides[2];
  ASSERT_EQ(MainSidesOfFirstBend(part, sides), S_OK);
  ASSERT_TRUE(sides[0] && sides[1]);

  CutSide cut;
  ASSERT_NO_FATAL_FAILURE(CutTheOneEdgeOf(run, *sides[0], 0.8, cut));
  VyrQelTopEdge* const* pieces = cut.pieces;
  VyrQelTopEdge* longer = pieces[0]->GetLengthOnTess() > pieces[1]->GetLengthOnTess() ? pieces[0] : pieces[1];
  VyrQelTopEdge* shorter = longer == pieces[0] ? pieces[1] : pieces[0];
  VyrQelTopDomain* domain = nullptr;
  ASSERT_TRUE(SUCCEEDED(VyrQelTopAreaOperTools::InactivateEdge(run.manager.get(), longer, domain, &cut.areas,
                                                               &cut.modified, 0.0, 0)));
  ASSERT_TRUE(shorter->IsActive());

  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  const auto step = run.Step(oper, 64);
  EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
  EXPECT_FALSE(shorter->IsActive());
  EXPECT_TRUE(StateOf(*sides[1]).allActive);
  ExpectTopologySound(*part.Manager());
}

namespace
{
// The loop fillets of the pressed panel whose two main sides are both there, in the fillet
// manager's order.
std::vector<const VyrQelTopFillet*> LoopsWithTwoSides(BuiltPart& part)
{
  std::vector<const VyrQelTopFillet*> loops;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    if (fillet->IsLoop(1) != 1)
      continue;
    VyrQelTopWire* found[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    if (SUCCEEDED(fillet->GetMainSides(found, orientations)) && found[0] && found[1])
      loops.push_back(fillet);
    delete found[0];
    delete found[1];
  }
  return loops;
}
}  // namespace

// With the first kind of grouping, a side of which an edge is already inactive is the answer at
// once, even when all its other edges may not go (which would keep it under any other rule). The
// new grouping has no such rule: the side that may not go stays.
TEST(FilletLoopOperator, ASidePartlyGoneIsTheAnswerOnlyWithTheFirstGrouping)
{
  for (const int held : {0, 1})
  {
    SCOPED_TRACE("side " + std::to_string(held));
    BuiltPart part("pressed-panel.step", 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    Simplification run(part);
    ASSERT_TRUE(run.ready);
    const std::vector<const VyrQelTopFillet*> loops = LoopsWithTwoSides(part);
    ASSERT_FALSE(loops.empty());
    VyrQelTopWire* found[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    ASSERT_EQ(loops.front()->GetMainSides(found, orientations), S_OK);
    const std::unique_ptr<VyrQelTopWire> sides[2] = {std::unique_ptr<VyrQelTopWire>(found[0]),
                                                     std::unique_ptr<VyrQelTopWire>(found[1])};
    VyrQelListOfTopologicalObject edges;
    sides[held]->GetCurrentEdges(3, &edges);
    ASSERT_GE(edges.Size(), 2);
    for (VyrQelTopologicalObject* edge : edges)
      edge->SetFlag(VyrQelTopStatus::Constraint);
    VyrQelTopologicalObject* gone = edges.GetAt(0);
    gone->SetNotFlag(0x1);

    VyrQelTopAreaOperSimplifyFilletLoop oper;
    ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
    VyrQelMapPtrToPtr none;
    const auto bind = run.Step(oper, 1);  // binds the step and builds no chain
    oper.InitListToSimplify(bind.get(), none);
    VyrQelArrayOfPtr fillets;
    fillets.Append(const_cast<VyrQelTopFillet*>(loops.front()));
    VyrQelTopWire* first = nullptr;
    EXPECT_EQ(oper.ChooseSideToInactivate(nullptr, 1, fillets, first), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->GetLength(), sides[held]->GetLength(), 1e-9);
    delete first;
    VyrQelTopWire* next = nullptr;
    EXPECT_EQ(oper.ChooseSideToInactivateNewGrouping(1, fillets, next), S_OK);
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->GetLength(), sides[1 - held]->GetLength(), 1e-9);
    delete next;

    gone->SetFlag(0x1);
    for (VyrQelTopologicalObject* edge : edges)
      edge->SetNotFlag(VyrQelTopStatus::Constraint);
    ExpectTopologySound(*part.Manager());
  }
}

// A side chosen because it is partly gone, whose other edges may not go, is counted as a side that
// failed to go: its constrained edges stay, and so does the collar's other side.
TEST(FilletLoopOperator, AChosenSideThatCannotGoIsCountedAsFailed)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  ASSERT_GT(run.areas, 0);
  const std::vector<const VyrQelTopFillet*> loops = LoopsWithTwoSides(part);
  ASSERT_FALSE(loops.empty());
  VyrQelTopWire* found[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  ASSERT_EQ(loops.front()->GetMainSides(found, orientations), S_OK);
  const std::unique_ptr<VyrQelTopWire> sides[2] = {std::unique_ptr<VyrQelTopWire>(found[0]),
                                                   std::unique_ptr<VyrQelTopWire>(found[1])};
  VyrQelListOfTopologicalObject edges;
  sides[0]->GetCurrentEdges(3, &edges);
  ASSERT_GE(edges.Size(), 2);
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetFlag(VyrQelTopStatus::Constraint);
  VyrQelTopologicalObject* gone = edges.GetAt(0);
  gone->SetNotFlag(0x1);

  VyrQelTopAreaOperSimplifyFilletLoop oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  const auto step = run.Step(oper, 16);
  EXPECT_EQ(run.manager->ExecuteStep(step.get()), S_OK);
  // The panel's other loops have sides that go.
  EXPECT_GE(oper.GetNumberOfSidesFailedToInactivate(), 1);
  EXPECT_GT(oper.GetNumberOfSidesToInactivate(), oper.GetNumberOfSidesFailedToInactivate());
  for (int i = 1; i < edges.Size(); ++i)
    EXPECT_TRUE(static_cast<VyrQelTopEdge*>(edges.GetAt(i))->IsActive());
  EXPECT_TRUE(StateOf(*sides[1]).allActive);

  gone->SetFlag(0x1);
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetNotFlag(VyrQelTopStatus::Constraint);
  ExpectTopologySound(*part.Manager());
}

// The number of loop fillets a choice is asked for: none gives no side (S_FALSE), more than two is
// refused and logged; two loops of two sides each hold a third side, which the first kind of
// grouping logs and leaves out, choosing among the first two.
TEST(FilletLoopOperator, TheChoiceTakesOneOrTwoLoopsAndTwoSides)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  const std::vector<const VyrQelTopFillet*> loops = LoopsWithTwoSides(part);
  ASSERT_GE(loops.size(), 2u);
  VyrQelTopAreaOperSimplifyFilletLoop oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  VyrQelMapPtrToPtr none;
  const auto bind = run.Step(oper, 1);
  oper.InitListToSimplify(bind.get(), none);
  VyrQelArrayOfPtr fillets;
  for (int i = 0; i < 3; ++i)
    fillets.Append(const_cast<VyrQelTopFillet*>(loops[std::min<std::size_t>(i, loops.size() - 1)]));

  struct Case
  {
    int count;
    HRESULT expected;
    bool logged;
  };
  for (const bool newGrouping : {false, true})
    for (const Case c : {Case{0, S_FALSE, false}, Case{3, E_FAIL, true}})
    {
      SCOPED_TRACE(std::string(newGrouping ? "new grouping, " : "first grouping, ") + std::to_string(c.count));
      const VyrTestDevLogCapture log;
      VyrQelTopWire* chosen = nullptr;
      const HRESULT result = newGrouping ? oper.ChooseSideToInactivateNewGrouping(c.count, fillets, chosen)
                                         : oper.ChooseSideToInactivate(nullptr, c.count, fillets, chosen);
      EXPECT_EQ(result, c.expected);
      EXPECT_EQ(chosen, nullptr);
      EXPECT_EQ(log.Holds("Invalid number of Fillet"), c.logged) << log.Text();
      delete chosen;
    }

  const VyrTestDevLogCapture log;
  VyrQelTopWire* chosen = nullptr;
  EXPECT_TRUE(SUCCEEDED(oper.ChooseSideToInactivate(nullptr, 2, fillets, chosen)));
  EXPECT_EQ(log.Count("More than 2 sides "), 1) << log.Text();
  delete chosen;
  ExpectTopologySound(*part.Manager());
}

// A long side of a hat-rail bend cut in two at its middle, the bend's other side held by its
// constraints: the cut side goes piece by piece under the usual flatness limit, and the vertex
// between the pieces, which is no end of the side, is handed to the clean-up of small edges.
TEST(FilletPropagationOperator, ASideOfSeveralEdgesGoesEdgeByEdgeAndItsInnerVerticesAreCleaned)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  std::unique_ptr<VyrQelTopWire> sides[2];
  ASSERT_EQ(MainSidesOfFirstBend(part, sides), S_OK);
  ASSERT_TRUE(sides[0] && sides[1]);

  CutSide cut;
  ASSERT_NO_FATAL_FAILURE(CutTheOneEdgeOf(run, *sides[0], 0.5, cut));
  ASSERT_TRUE(cut.vertex);
  VyrQelTopEdge* const* pieces = cut.pieces;
  VyrQelListOfTopologicalObject constrained;
  sides[1]->GetCurrentEdges(3, &constrained);
  ASSERT_FALSE(constrained.IsEmpty());
  for (VyrQelTopologicalObject* edge : constrained)
    edge->SetFlag(VyrQelTopStatus::Constraint);

  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  const auto step = run.Step(oper, 64);
  HRESULT result = E_FAIL;
  const std::string printed = VyrTestPrinted([&] { result = run.manager->ExecuteStep(step.get()); });
  EXPECT_EQ(result, S_OK);
  EXPECT_FALSE(pieces[0]->IsActive());
  EXPECT_FALSE(pieces[1]->IsActive());
  EXPECT_TRUE(StateOf(*sides[1]).allActive);
  EXPECT_EQ(printed.find("Simplify Failed to inactivate Edge"), std::string::npos) << printed;
  EXPECT_NE(printed.find("================ Fillet prop: Begin Clean of small edges"), std::string::npos) << printed;
  for (VyrQelTopologicalObject* edge : constrained)
    edge->SetNotFlag(VyrQelTopStatus::Constraint);
  ExpectTopologySound(*part.Manager());
}

// The side choice of the fillet-propagation operator needs its step; of one or two fillet
// propagations, none gives no side (S_FALSE) and more than two is refused and logged.
TEST(FilletPropagationOperator, TheChoiceTakesOneOrTwoPropagations)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Simplification run(part);
  ASSERT_TRUE(run.ready);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  VyrQelArrayOfPtr found;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
    found.Append(propagation);
  ASSERT_GE(found.Size(), 3);

  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(run.manager.get()), S_OK);
  VyrQelTopWire* chosen = nullptr;
  double angle = 120.0;
  EXPECT_EQ(oper.ChooseSideToInactivate(1, found, chosen, angle), E_INVALIDARG);
  VyrQelMapPtrToPtr none;
  const auto bind = run.Step(oper, 1);  // binds the step and builds no chain
  oper.InitListToSimplify(bind.get(), none);
  struct Case
  {
    int count;
    HRESULT expected;
    bool logged;
  };
  for (const Case c : {Case{0, S_FALSE, false}, Case{3, E_FAIL, true}})
  {
    SCOPED_TRACE(c.count);
    const VyrTestDevLogCapture log;
    EXPECT_EQ(oper.ChooseSideToInactivate(c.count, found, chosen, angle), c.expected);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_DOUBLE_EQ(angle, 120.0);
    EXPECT_EQ(log.Holds("Invalid number of Fillet"), c.logged) << log.Text();
    delete chosen;
  }
}
