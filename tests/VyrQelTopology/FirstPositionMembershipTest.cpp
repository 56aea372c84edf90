// Membership answers that are a position or -1: an object at position 0 is a member, a missing one
// is not. Each case puts the telling object first in its domain or skin, or leaves it out, so that
// reading the position as a yes or no would change what the operator does.
#include "SimplificationSheet.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr double kMinSize = 0.5;

// A wedge (0,0)-(20,0)-(20,2) in the plane z = 0 on a face hanging down from its lower side, with
// further faces as the body has them; its one pointed thin area found with elements of the given
// size.
struct Wedge : SimplificationSheet
{
  Wedge(VyrBody_var body, double elementSize) : SimplificationSheet(body, 5.0, kMinSize, true)
  {
    if (!ready)
      return;
    Manager().GetMeshSpecs()->SetDebugTopologySize(2.0);
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(&built.algorithms);
    ready = SUCCEEDED(manager->Initialize()) && Compute() == 1;
    if (!ready)
      return;
    tip = LiveAreas().front();
    ready = tip->Is(kVyrQelTopAreaPointedMask);
    domains = Active(VyrQelTopologicalDimension::Domain);
    Manager().GetMeshSpecs()->SetDebugTopologySize(elementSize);
  }

  // The tip's chain treated by the propagation operator alone, as a step of the simplification.
  HRESULT Treat(VyrQelTopAreaOperSimplifyPropagation& oper)
  {
    if (FAILED(oper.Init(manager.get())))
      return E_FAIL;
    auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("test step", manager.get(), nullptr);
    step->AddOperator(&oper);
    step->SetSortOption(2);
    step->SetParameters(16, 16, 8, 4, 0);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    VyrQelTopAreaPropagation* chain = manager->GetPropagation(tip);
    double key = 0.0;
    if (!chain || !oper.IsToTreat(chain, key, 0) || FAILED(oper.Reset(chain)))
      return E_FAIL;
    return oper.Execute();
  }

  VyrQelTopArea* tip = nullptr;
  int domains = 0;
};
}  // namespace

// At the far end (20, 0) of the wedge's lower side the fold test weighs the wedge's own face
// against the face beyond the border that starts there: that face hangs down from the face below
// and folds back onto it, but lies square to the wedge, and the lower side goes. The two faces
// folded onto each other are neither the wedge's nor alone its neighbour's, and the wedge's face,
// the first of its domain, counts as its own.
TEST(FirstPositionMembership, TheFoldTestAtTheFarEndWeighsOnlyTheTwoDomainsFaces)
{
  Wedge sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, -10}, {40, 0, -10}, {40, 0, 0}, {0, 0, 0}},
                                             {{0, 0, 0}, {20, 0, 0}, {20, 2, 0}},
                                             {{20, 0, 0}, {40, 0, 0}, {40, 1, -10}, {20, 1, -10}}}),
              25.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopAreaOperSimplifyPropagation oper;
  EXPECT_EQ(sheet.Treat(oper), S_OK);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains - 1);
  ExpectTopologySound(sheet.Manager());
}
