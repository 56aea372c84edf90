// The steps of the end-shape clean-up that move faces and shapes between the fillets of the hat rail,
// whose four bends are four fillets of one shape each.
#include "MadePart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopWire.h"
#include "VyrTestFilletManagerAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using Access = VyrTestFilletManagerAccess;

std::vector<VyrQelTopShape*> ChainOf(const VyrQelTopFillet* fillet)
{
  VyrQelTopShape** shapes = nullptr;
  int count = 0;
  fillet->GetShapes(shapes, count);
  std::vector<VyrQelTopShape*> chain(shapes, shapes + count);
  std::free(shapes);
  return chain;
}

std::vector<VyrQelTopWire*> SidesOf(const VyrQelTopShape* shape)
{
  VyrQelTopWire** sides = nullptr;
  int count = 0;
  shape->GetSides(sides, count, 0);
  std::vector<VyrQelTopWire*> result(sides, sides + count);
  delete[] sides;
  return result;
}

std::vector<VyrQelTopWire*> InternalSidesOf(const VyrQelTopFillet* fillet)
{
  VyrQelArrayOfPtr sides;
  fillet->GetInternalSides(sides);
  std::vector<VyrQelTopWire*> result;
  for (int k = 1; k <= sides.Size(); ++k)
    result.push_back(static_cast<VyrQelTopWire*>(sides[k]));
  return result;
}

struct HatRail
{
  void Make()
  {
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    fillets = part.AllFillets();
    ASSERT_EQ(fillets.size(), 4u);
    for (VyrQelTopFillet* fillet : fillets)
    {
      const std::vector<VyrQelTopShape*> chain = ChainOf(fillet);
      ASSERT_EQ(chain.size(), 1u);
      ASSERT_GT(chain.front()->GetNbFaces(), 0);
      shapes.push_back(chain.front());
    }
  }
  VyrQelTopFilletManager& Manager() { return *part.Fillets(); }

  BuiltPart part{"hat-rail.step", 4.0};
  std::vector<VyrQelTopFillet*> fillets;
  std::vector<VyrQelTopShape*> shapes;
};
}  // namespace

// A shape moved to the front of another fillet leaves its lone fillet, which goes from the table; the
// side it brings becomes the first internal side of its new fillet. Moved on to the back of a third
// fillet, it leaves the second as it was, its internal side with it, and no fillet goes.
TEST(FilletEndShapes, AMovedShapeJoinsTheOtherFilletAtTheEndAskedAndItsOldFilletGoesWhenEmpty)
{
  HatRail rail;
  ASSERT_NO_FATAL_FAILURE(rail.Make());
  VyrQelTopFilletManager& manager = rail.Manager();
  const int present = manager.GetNumberOfFillets();
  VyrQelTopShape* moved = rail.shapes[0];
  VyrQelTopFace* face = moved->GetFace(0);
  const std::vector<VyrQelTopWire*> sides = SidesOf(moved);
  ASSERT_FALSE(sides.empty());
  VyrQelTopWire* side = sides.front();

  ASSERT_EQ(Access::Move(manager, moved, rail.fillets[1], 1, side), S_OK);
  EXPECT_EQ(manager.GetNumberOfFillets(), present - 1);
  EXPECT_EQ(ChainOf(rail.fillets[1]), (std::vector<VyrQelTopShape*>{moved, rail.shapes[1]}));
  EXPECT_EQ(manager.GetFilletFromFace(face), rail.fillets[1]);
  std::vector<VyrQelTopWire*> internal = InternalSidesOf(rail.fillets[1]);
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_NE(internal.front(), side);
  EXPECT_TRUE(internal.front()->IsEqual(side, 0));
  EXPECT_EQ(rail.fillets[1]->GetNbFaces(), rail.shapes[1]->GetNbFaces() + moved->GetNbFaces());

  ASSERT_EQ(Access::Move(manager, moved, rail.fillets[2], 0, side), S_OK);
  EXPECT_EQ(manager.GetNumberOfFillets(), present - 1);
  EXPECT_EQ(ChainOf(rail.fillets[1]), (std::vector<VyrQelTopShape*>{rail.shapes[1]}));
  EXPECT_TRUE(InternalSidesOf(rail.fillets[1]).empty());
  EXPECT_EQ(rail.fillets[1]->GetNbFaces(), rail.shapes[1]->GetNbFaces());
  EXPECT_EQ(ChainOf(rail.fillets[2]), (std::vector<VyrQelTopShape*>{rail.shapes[2], moved}));
  EXPECT_EQ(manager.GetFilletFromFace(face), rail.fillets[2]);
  internal = InternalSidesOf(rail.fillets[2]);
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_TRUE(internal.front()->IsEqual(side, 0));

  // Missing arguments, and a shape that no fillet holds.
  VyrQelTopShape stray(rail.part.Algorithms());
  EXPECT_EQ(Access::Move(manager, nullptr, rail.fillets[3], 0, side), E_INVALIDARG);
  EXPECT_EQ(Access::Move(manager, moved, nullptr, 0, side), E_INVALIDARG);
  EXPECT_EQ(Access::Move(manager, moved, rail.fillets[3], 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(Access::Move(manager, &stray, rail.fillets[3], 0, side), S_FALSE);
  EXPECT_EQ(ChainOf(rail.fillets[3]), (std::vector<VyrQelTopShape*>{rail.shapes[3]}));
}

// A shape that takes over the faces of another holds both sets, keeps its isolated flag and is
// marked enlarged; the faces now lead to its fillet, and the lone fillet of the other goes. An
// enlarged shape alone in its fillet is not moved to another one.
TEST(FilletEndShapes, AShapeTakingOverAnotherHoldsItsFacesKeepsItsFlagAndIsEnlarged)
{
  HatRail rail;
  ASSERT_NO_FATAL_FAILURE(rail.Make());
  VyrQelTopFilletManager& manager = rail.Manager();
  const int present = manager.GetNumberOfFillets();
  VyrQelTopShape* source = rail.shapes[0];
  VyrQelTopShape* target = rail.shapes[1];
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopShape* shape : {source, target})
    for (int i = 0; i < shape->GetNbFaces(); ++i)
      faces.push_back(shape->GetFace(i));
  target->SetFlag(VyrQelTopFilletManager::IsolatedShape);

  VyrQelTopShape stray(rail.part.Algorithms());
  EXPECT_EQ(Access::Include(manager, nullptr, target), E_INVALIDARG);
  EXPECT_EQ(Access::Include(manager, source, nullptr), E_INVALIDARG);
  EXPECT_EQ(Access::Include(manager, &stray, target), S_FALSE);
  EXPECT_EQ(Access::Include(manager, source, &stray), S_FALSE);
  EXPECT_EQ(manager.GetNumberOfFillets(), present);

  ASSERT_EQ(Access::Include(manager, source, target), S_OK);  // source is freed
  EXPECT_EQ(manager.GetNumberOfFillets(), present - 1);
  EXPECT_EQ(target->GetNbFaces(), static_cast<int>(faces.size()));
  EXPECT_TRUE(target->IsFlagged(VyrQelTopFilletManager::IsolatedShape));
  EXPECT_TRUE(target->IsFlagged(VyrQelTopFilletManager::EnlargedShape));
  EXPECT_GT(target->GetNbSides(), 0);
  EXPECT_EQ(rail.fillets[1]->GetNbFaces(), static_cast<int>(faces.size()));
  for (VyrQelTopFace* face : faces)
  {
    EXPECT_EQ(manager.GetFilletFromFace(face), rail.fillets[1]);
    VyrQelTopShape* holder = nullptr;
    EXPECT_TRUE(SUCCEEDED(manager.GetShapeFromFace(face, holder)));
    EXPECT_EQ(holder, target);
  }

  // The move test: only an enlarged end of a chain of two shapes or more.
  unsigned char can = 9;
  VyrQelTopFillet* fillet = rail.fillets[2];
  short atFront = 5;
  VyrQelTopWire* side = nullptr;
  EXPECT_EQ(Access::CanBeMovedToFillet(manager, target, can, fillet, atFront, side), S_FALSE);
  EXPECT_EQ(can, 0);
  EXPECT_EQ(fillet, nullptr);
  EXPECT_EQ(atFront, -1);
  EXPECT_EQ(Access::CanBeMovedToFillet(manager, rail.shapes[2], can, fillet, atFront, side), S_FALSE);
  EXPECT_EQ(Access::CanBeMovedToFillet(manager, nullptr, can, fillet, atFront, side), E_INVALIDARG);
  stray.SetFlag(VyrQelTopFilletManager::EnlargedShape);
  EXPECT_EQ(Access::CanBeMovedToFillet(manager, &stray, can, fillet, atFront, side), E_FAIL);
}

// The take-over and merge tests refuse a missing shape and answer no for a shape no fillet holds or
// one without sides; only the take-over needs the fillet.
TEST(FilletEndShapes, TheTakeOverAndMergeTestsAnswerNoWithoutShapeFilletOrSides)
{
  HatRail rail;
  ASSERT_NO_FATAL_FAILURE(rail.Make());
  VyrQelTopFilletManager& manager = rail.Manager();
  VyrQelTopShape stray(rail.part.Algorithms());
  VyrQelTopShape* sideless = rail.shapes[0];
  sideless->Remove();  // keeps its faces and its fillet
  struct Case
  {
    const char* name;
    VyrQelTopShape* shape;
    HRESULT moved;
    HRESULT included;
  } cases[] = {
      {"no shape", nullptr, E_INVALIDARG, E_INVALIDARG},
      {"a shape without fillet", &stray, E_FAIL, S_FALSE},
      {"a held shape without sides", sideless, S_FALSE, S_FALSE},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    unsigned char can = 9;
    VyrQelTopShape* other = rail.shapes[1];
    EXPECT_EQ(Access::CanBeMoved(manager, c.shape, can, other), c.moved);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(other, nullptr);
    can = 9;
    other = rail.shapes[1];
    EXPECT_EQ(Access::CanBeIncluded(manager, c.shape, can, other), c.included);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(other, nullptr);
  }
}
