// The steps of the end-shape clean-up that move faces and shapes between the fillets of the hat rail,
// whose four bends are four fillets of one shape each.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestFilletManagerAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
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

// A sheet whose bend of radius 8 is cut across into three bands 100 wide, its three pieces made three
// fillets of one shape each, by their y: each piece is a four-sided shape whose arcs it shares with
// the pieces beside it.
struct BendInThreeFillets
{
  void Make()
  {
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    VyrQelTopFilletManager& manager = Manager();
    std::vector<std::pair<double, VyrQelTopFace*>> pieces;
    VyrQelListOfTopologicalObject held;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
      if (VyrQelTopShape* shape = nullptr; SUCCEEDED(manager.GetShapeFromFace(face, shape)) && shape)
      {
        VyrMathBox box;
        face->Get3DBoundingBox(box, 0.0);
        double x0, x1, y0, y1, z0, z1;
        box.GetLimits(x0, x1, y0, y1, z0, z1);
        pieces.emplace_back(y0, face);
        held.Append(face);
      }
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 3u);
    int removed = 0;
    ASSERT_EQ(manager.RemoveFrom(held, removed), S_OK);
    for (const auto& [y, face] : pieces)
    {
      VyrQelTopShape* shape = VyrTestFilletManagerAccess::HoldShapeOf(manager, face);
      ASSERT_NE(shape, nullptr);
      ASSERT_EQ(shape->GetNbSides(), 4);
      VyrQelTopFillet* fillet = VyrTestFilletManagerAccess::HoldFilletOf(manager, {shape});
      ASSERT_NE(fillet, nullptr);
      shapes.push_back(shape);
      fillets.push_back(fillet);
    }
  }
  VyrQelTopFilletManager& Manager() { return *part.Fillets(); }

  static constexpr double kBand = 100.0;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(20.0, 20.0, 3.0 * kBand, 8.0, 3), 2.0);
  std::vector<VyrQelTopShape*> shapes;
  std::vector<VyrQelTopFillet*> fillets;
};

// The side of `shape` that the two shapes share.
VyrQelTopWire* SideShared(VyrQelTopShape* shape, VyrQelTopShape* other)
{
  for (VyrQelTopWire* side : SidesOf(shape))
    for (VyrQelTopWire* facing : SidesOf(other))
      if (side->IsEqual(facing, 0))
        return side;
  return nullptr;
}
}  // namespace

// The middle band of the bend is a fillet of its own between two others. Its arcs are as long as the
// ends they lie in, so it takes over neither neighbour. Its corners and its neighbour's add up to a
// straight angle at both ends of the arc, and the two bands have no more corners than one: it may
// merge into the band before it, unless one of its sides, 100 long, passes five mesh sizes.
TEST(FilletEndShapes, ABandBetweenTwoBandsOfABendMergesIntoItsNeighbourUnlessASideIsLongerThanFiveMeshSizes)
{
  BendInThreeFillets bend;
  ASSERT_NO_FATAL_FAILURE(bend.Make());
  VyrQelTopFilletManager& manager = bend.Manager();
  VyrQelTopShape* middle = bend.shapes[1];
  ASSERT_NE(SideShared(middle, bend.shapes[0]), nullptr);
  ASSERT_TRUE(SideShared(middle, bend.shapes[0])->IsEqual(bend.fillets[0]->GetEndSide(), 0) ||
              SideShared(middle, bend.shapes[0])->IsEqual(bend.fillets[0]->GetStartSide(), 0));

  unsigned char can = 9;
  VyrQelTopShape* other = bend.shapes[2];
  EXPECT_EQ(Access::CanBeMoved(manager, middle, can, other), S_OK);
  EXPECT_EQ(can, 0);
  EXPECT_EQ(other, nullptr);

  VyrQelTopGlobalSpecifications* specifications = bend.part.Manager()->GetMeshSpecs();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  for (const auto& [ratio, merged] : {std::pair{0.21, true}, std::pair{0.19, false}})
  {
    SCOPED_TRACE(ratio);
    specifications->SetMeshSizes(ratio * BendInThreeFillets::kBand, minSize, maxSize);
    can = 9;
    other = bend.shapes[2];
    EXPECT_EQ(Access::CanBeIncluded(manager, middle, can, other), S_OK);
    EXPECT_EQ(can, merged ? 1 : 0);
    EXPECT_EQ(other, merged ? bend.shapes[0] : nullptr);
  }
}

// Two bands that share an arc join into one new fillet under a new tag: their shapes in order, from
// the first band's free arc to the second's, and the old fillets gone from the table. A band taken
// over by the third band then leaves the join, which keeps the other band alone; no fillet goes.
TEST(FilletEndShapes, TwoFilletsThatShareAnArcJoinAndABandTakenOverLeavesTheJoin)
{
  BendInThreeFillets bend;
  ASSERT_NO_FATAL_FAILURE(bend.Make());
  VyrQelTopFilletManager& manager = bend.Manager();
  const int present = manager.GetNumberOfFillets();
  const std::uint32_t tags[2] = {bend.fillets[0]->GetTag(), bend.fillets[1]->GetTag()};
  // The free arcs as sides of the shapes, which outlive their fillets.
  const auto sideOf = [](VyrQelTopShape* shape, const VyrQelTopWire* wire) -> VyrQelTopWire* {
    for (VyrQelTopWire* side : SidesOf(shape))
      if (wire && side->IsEqual(wire, 0))
        return side;
    return nullptr;
  };
  VyrQelTopWire* shared = SideShared(bend.shapes[0], bend.shapes[1]);
  VyrQelTopWire* firstFree = sideOf(bend.shapes[0], bend.fillets[0]->GetStartSide());
  VyrQelTopWire* secondFree = sideOf(bend.shapes[1], bend.fillets[1]->GetEndSide());
  ASSERT_TRUE(shared && firstFree && secondFree);
  ASSERT_FALSE(firstFree->IsEqual(shared, 0));
  ASSERT_FALSE(secondFree->IsEqual(shared, 0));

  VyrQelTopFillet* joined = nullptr;
  VyrQelTopFillet* first = bend.fillets[0];
  VyrQelTopFillet* second = bend.fillets[1];
  ASSERT_EQ(Access::Blend(manager, joined, first, second), S_OK);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(manager.GetNumberOfFillets(), present - 1);
  EXPECT_NE(joined->GetTag(), tags[0]);
  EXPECT_NE(joined->GetTag(), tags[1]);
  const std::vector<VyrQelTopFillet*> table = bend.part.AllFillets();
  EXPECT_NE(std::find(table.begin(), table.end(), joined), table.end());
  EXPECT_EQ(ChainOf(joined), (std::vector<VyrQelTopShape*>{bend.shapes[0], bend.shapes[1]}));
  for (VyrQelTopShape* shape : {bend.shapes[0], bend.shapes[1]})
    EXPECT_EQ(manager.GetFilletFromFace(shape->GetFace(0)), joined);
  ASSERT_TRUE(joined->GetStartSide() && joined->GetEndSide());
  EXPECT_TRUE(joined->GetStartSide()->IsEqual(firstFree, 0));
  EXPECT_TRUE(joined->GetEndSide()->IsEqual(secondFree, 0));
  EXPECT_EQ(joined->GetNbFaces(), 2);

  VyrQelTopFace* taken = bend.shapes[0]->GetFace(0);
  ASSERT_EQ(Access::Include(manager, bend.shapes[0], bend.shapes[2]), S_OK);  // the first band is freed
  EXPECT_EQ(manager.GetNumberOfFillets(), present - 1);
  EXPECT_EQ(ChainOf(joined), (std::vector<VyrQelTopShape*>{bend.shapes[1]}));
  EXPECT_EQ(joined->GetNbFaces(), 1);
  EXPECT_EQ(manager.GetFilletFromFace(taken), bend.fillets[2]);
  EXPECT_EQ(bend.fillets[2]->GetNbFaces(), 2);
  EXPECT_TRUE(bend.shapes[2]->IsFlagged(VyrQelTopFilletManager::EnlargedShape));
}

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

namespace
{
// The face whose box is centred within 1 of (x, y); null when there is none.
VyrQelTopFace* FaceCentredAt(BuiltPart& part, double x, double y)
{
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (std::abs(0.5 * (x0 + x1) - x) < 1.0 && std::abs(0.5 * (y0 + y1) - y) < 1.0)
      return face;
  }
  return nullptr;
}
}  // namespace

// On a flat sheet, a fillet of two squares C and A, A beside the square B of another fillet and both
// on the wide face N of a third. A's side on N is half N's side, and A and B make a rectangle of four
// corners, their corners adding up to straight angles along their common side: A, an end of its
// chain, takes B's face over and B's fillet goes. The rectangle's side on N is then as long as N's,
// and nothing more is taken over.
TEST(FilletEndShapes, AnEndShapeTakesOverTheFourSidedEndShapeBesideItThatMakesNoNewCorner)
{
  using Corners = std::vector<std::array<double, 3>>;
  const Corners wide = {{0.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {20.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
  const Corners a = {{0.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {10.0, 20.0, 0.0}, {0.0, 20.0, 0.0}};
  const Corners b = {{10.0, 10.0, 0.0}, {20.0, 10.0, 0.0}, {20.0, 20.0, 0.0}, {10.0, 20.0, 0.0}};
  const Corners c = {{0.0, 20.0, 0.0}, {10.0, 20.0, 0.0}, {10.0, 30.0, 0.0}, {0.0, 30.0, 0.0}};
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({wide, a, b, c}), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  VyrQelTopFilletManager& manager = *part.Fillets();
  ASSERT_EQ(manager.GetNumberOfFillets(), 0);

  // The faces by the centres of their boxes.
  const auto faceAt = [&part](double x, double y) { return FaceCentredAt(part, x, y); };
  std::vector<VyrQelTopShape*> shapes;
  for (const auto& [x, y] : {std::pair{10.0, 5.0}, std::pair{5.0, 15.0}, std::pair{15.0, 15.0}, std::pair{5.0, 25.0}})
  {
    VyrQelTopShape* shape = Access::HoldShapeOf(manager, faceAt(x, y));
    ASSERT_NE(shape, nullptr) << x << " " << y;
    ASSERT_EQ(shape->GetNbSides(), 4) << x << " " << y;
    shapes.push_back(shape);
  }
  VyrQelTopShape* shapeN = shapes[0];
  VyrQelTopShape* shapeA = shapes[1];
  VyrQelTopShape* shapeB = shapes[2];
  VyrQelTopShape* shapeC = shapes[3];
  VyrQelTopFace* faceB = shapeB->GetFace(0);
  VyrQelTopFillet* below = Access::HoldFilletOf(manager, {shapeN});
  VyrQelTopFillet* chain = Access::HoldFilletOf(manager, {shapeC, shapeA});
  VyrQelTopFillet* beside = Access::HoldFilletOf(manager, {shapeB});
  ASSERT_TRUE(below && chain && beside);
  ASSERT_EQ(manager.GetNumberOfFillets(), 3);

  unsigned char can = 9;
  VyrQelTopShape* other = nullptr;
  EXPECT_EQ(Access::CanBeMoved(manager, shapeA, can, other), S_OK);
  EXPECT_EQ(can, 1);
  EXPECT_EQ(other, shapeB);
  EXPECT_EQ(Access::CanBeMoved(manager, shapeC, can, other), S_OK);  // its only neighbour is in its fillet
  EXPECT_EQ(can, 0);

  Access::Optimize(manager);  // B is freed
  EXPECT_EQ(manager.GetNumberOfFillets(), 2);
  ASSERT_EQ(ChainOf(chain), (std::vector<VyrQelTopShape*>{shapeC, shapeA}));  // A is still held
  EXPECT_EQ(shapeA->GetNbFaces(), 2);
  EXPECT_EQ(shapeA->GetNbSides(), 4);
  EXPECT_TRUE(shapeA->IsFlagged(VyrQelTopFilletManager::EnlargedShape));
  EXPECT_EQ(manager.GetFilletFromFace(faceB), chain);
  EXPECT_EQ(chain->GetNbFaces(), 3);
  EXPECT_EQ(ChainOf(below), (std::vector<VyrQelTopShape*>{shapeN}));
  EXPECT_EQ(Access::CanBeMoved(manager, shapeA, can, other), S_OK);
  EXPECT_EQ(can, 0);
}

// The same sheet with the top of the upper-left piece A tilted, so that at the top of the side A
// shares with B their corners (about 117 and 90 degrees) make no straight angle. A, a fillet of its
// own, may not take B over; once A is isolated the corners no longer matter, and the clean-up has A
// take B's face.
TEST(FilletEndShapes, AnIsolatedEndShapeTakesOverTheFourSidedEndShapeBesideItWhateverItsCorners)
{
  using Corners = std::vector<std::array<double, 3>>;
  const Corners wide = {{0.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {20.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
  const Corners a = {{0.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {10.0, 20.0, 0.0}, {0.0, 25.0, 0.0}};
  const Corners b = {{10.0, 10.0, 0.0}, {20.0, 10.0, 0.0}, {20.0, 20.0, 0.0}, {10.0, 20.0, 0.0}};
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({wide, a, b}), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  VyrQelTopFilletManager& manager = *part.Fillets();
  ASSERT_EQ(manager.GetNumberOfFillets(), 0);

  const auto faceAt = [&part](double x, double y) { return FaceCentredAt(part, x, y); };
  std::vector<VyrQelTopShape*> shapes;
  for (const auto& [x, y] : {std::pair{10.0, 5.0}, std::pair{5.0, 17.5}, std::pair{15.0, 15.0}})
  {
    VyrQelTopShape* shape = Access::HoldShapeOf(manager, faceAt(x, y));
    ASSERT_NE(shape, nullptr) << x << " " << y;
    ASSERT_EQ(shape->GetNbSides(), 4) << x << " " << y;
    shapes.push_back(shape);
  }
  VyrQelTopShape* shapeA = shapes[1];
  VyrQelTopShape* shapeB = shapes[2];
  VyrQelTopFace* faceB = shapeB->GetFace(0);
  VyrQelTopFillet* below = Access::HoldFilletOf(manager, {shapes[0]});
  VyrQelTopFillet* own = Access::HoldFilletOf(manager, {shapeA});
  VyrQelTopFillet* beside = Access::HoldFilletOf(manager, {shapeB});
  ASSERT_TRUE(below && own && beside);

  unsigned char can = 9;
  VyrQelTopShape* other = nullptr;
  EXPECT_EQ(Access::CanBeMoved(manager, shapeA, can, other), S_OK);
  EXPECT_EQ(can, 0);
  EXPECT_EQ(other, nullptr);

  shapeA->SetFlag(VyrQelTopFilletManager::IsolatedShape);
  EXPECT_EQ(Access::CanBeMoved(manager, shapeA, can, other), S_OK);
  EXPECT_EQ(can, 1);
  EXPECT_EQ(other, shapeB);

  Access::Optimize(manager);
  EXPECT_EQ(manager.GetNumberOfFillets(), 2);
  EXPECT_EQ(ChainOf(own), (std::vector<VyrQelTopShape*>{shapeA}));
  EXPECT_EQ(shapeA->GetNbFaces(), 2);
  EXPECT_TRUE(shapeA->IsFlagged(VyrQelTopFilletManager::IsolatedShape));
  EXPECT_EQ(manager.GetFilletFromFace(faceB), own);
  EXPECT_EQ(ChainOf(below), (std::vector<VyrQelTopShape*>{shapes[0]}));
}

// On a flat sheet, a lone triangle on the top side of a face below it, each its own fillet. The
// triangle's base angles are 45 degrees: on a square they add up to no straight angle, so it is not
// merged; across the square's start side it is joined with the square's fillet. On a trapezoid whose
// top angles are 135 degrees the two make one triangle of three corners, fewer than the trapezoid's
// four, and the trapezoid takes the triangle over. Beside the square's free sides instead, it is
// deleted when half the mesh size exceeds its base, 10, and kept otherwise.
TEST(FilletEndShapes, ALoneTriangleIsJoinedMergedDeletedOrKeptByItsNeighbourAndItsSize)
{
  using Corners = std::vector<std::array<double, 3>>;
  const Corners triangle = {{0.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {5.0, 15.0, 0.0}};
  const Corners square = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
  const Corners trapezoid = {{-10.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
  enum class Outcome { Joined, Merged, Deleted, Kept };
  struct Case
  {
    const char* name;
    const Corners* below;
    bool startsAtTriangle;  // the fillet below starts at the side it shares with the triangle
    double meshSize;
    Outcome outcome;
  } cases[] = {
      {"joined across the start side", &square, true, 4.0, Outcome::Joined},
      {"merged into the trapezoid", &trapezoid, true, 4.0, Outcome::Merged},
      {"deleted beside a free side", &square, false, 30.0, Outcome::Deleted},
      {"kept beside a free side", &square, false, 4.0, Outcome::Kept},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({*c.below, triangle}), 4.0);
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    VyrQelTopFilletManager& manager = *part.Fillets();
    VyrQelTopFace* faces[2] = {part.Manager()->GetFirstFace(), nullptr};
    ASSERT_NE(faces[0], nullptr);
    faces[1] = faces[0]->GetNext();
    ASSERT_NE(faces[1], nullptr);
    VyrQelTopShape* shapes[2] = {Access::HoldShapeOf(manager, faces[0]), Access::HoldShapeOf(manager, faces[1])};
    ASSERT_TRUE(shapes[0] && shapes[1]);
    if (shapes[0]->GetNbSides() == 3)
    {
      std::swap(shapes[0], shapes[1]);
      std::swap(faces[0], faces[1]);
    }
    VyrQelTopShape* lower = shapes[0];
    VyrQelTopShape* lone = shapes[1];
    ASSERT_EQ(lone->GetNbSides(), 3);
    ASSERT_EQ(lower->GetNbSides(), 4);
    VyrQelTopFillet* underneath = Access::HoldFilletOf(manager, {lower});
    VyrQelTopFillet* alone = Access::HoldFilletOf(manager, {lone});
    ASSERT_TRUE(underneath && alone);
    const std::uint32_t tags[2] = {underneath->GetTag(), alone->GetTag()};

    // The fillet below runs from the shared side to the one opposite, or across.
    VyrQelTopWire* shared = SideShared(lower, lone);
    ASSERT_NE(shared, nullptr);
    VyrQelTopWire* opposite = nullptr;
    VyrQelTopVertex* vertex = nullptr;
    lower->GetOppositeSide(shared, 0, opposite, vertex);
    ASSERT_NE(opposite, nullptr);
    VyrQelTopWire* start = shared;
    if (!c.startsAtTriangle)
      for (VyrQelTopWire* side : SidesOf(lower))
        if (side != shared && side != opposite)
          start = side;
    ASSERT_NE(start, nullptr);
    VyrQelTopWire* end = nullptr;
    lower->GetOppositeSide(start, 0, end, vertex);
    underneath->SetStartSide(start);
    underneath->SetEndSide(end);

    VyrQelTopGlobalSpecifications* specifications = part.Manager()->GetMeshSpecs();
    double meshSize = 0.0;
    double minSize = 0.0;
    double maxSize = 0.0;
    specifications->GetMeshSizes(meshSize, minSize, maxSize);
    specifications->SetMeshSizes(c.meshSize, std::min(minSize, c.meshSize), std::max(maxSize, c.meshSize));

    Access::Optimize(manager);
    VyrQelTopFillet* lowerFillet = manager.GetFilletFromFace(faces[0]);
    VyrQelTopFillet* loneFillet = manager.GetFilletFromFace(faces[1]);
    const std::vector<VyrQelTopFillet*> table = part.AllFillets();
    switch (c.outcome)
    {
      case Outcome::Joined:
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(lowerFillet, table.front());
        EXPECT_EQ(loneFillet, table.front());
        EXPECT_NE(table.front()->GetTag(), tags[0]);
        EXPECT_NE(table.front()->GetTag(), tags[1]);
        EXPECT_EQ(table.front()->GetNbShapes(), 2);
        break;
      case Outcome::Merged:
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.front(), underneath);
        EXPECT_EQ(lowerFillet, underneath);
        EXPECT_EQ(loneFillet, underneath);
        EXPECT_EQ(ChainOf(underneath), (std::vector<VyrQelTopShape*>{lower}));
        EXPECT_EQ(lower->GetNbFaces(), 2);
        EXPECT_EQ(lower->GetNbSides(), 3);
        break;
      case Outcome::Deleted:
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.front(), underneath);
        EXPECT_EQ(lowerFillet, underneath);
        EXPECT_EQ(loneFillet, nullptr);
        break;
      case Outcome::Kept:
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(lowerFillet, underneath);
        EXPECT_EQ(loneFillet, alone);
        break;
    }
  }
}

// On a flat sheet, a fillet of the square P and, at its end, an enlarged triangle S whose side of
// two edges, 20 long, holds P's top side; across S's longest side stands N, the only shape of
// another fillet. With its apex 15 above that side, S's sides are 15, 20 and 25: the side on P is
// neither the shortest nor the longest, so S belongs to N's fillet and moves to its front, bringing
// its longest side as an internal side, and P's fillet keeps P. With the apex 30 above, the side on
// P is the shortest and S stays.
TEST(FilletEndShapes, AnEnlargedEndTriangleMovesToTheFilletAcrossItsLongestSideUnlessItTouchesByItsShortest)
{
  using Corners = std::vector<std::array<double, 3>>;
  for (const auto& [apex, moves] : {std::pair{25.0, true}, std::pair{40.0, false}})
  {
    SCOPED_TRACE(apex);
    const Corners p = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
    const Corners t = {{0.0, 10.0, 0.0}, {10.0, 10.0, 0.0}, {20.0, 10.0, 0.0}, {0.0, apex, 0.0}};
    const Corners n = {{20.0, 10.0, 0.0}, {30.0, 10.0, 0.0}, {30.0, apex, 0.0}, {0.0, apex, 0.0}};
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({p, t, n}), 4.0);
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    VyrQelTopFilletManager& manager = *part.Fillets();
    // The shapes by increasing area: the square, the triangle, the quadrilateral beyond.
    std::vector<VyrQelTopShape*> shapes;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    {
      shapes.push_back(Access::HoldShapeOf(manager, face));
      ASSERT_NE(shapes.back(), nullptr);
    }
    ASSERT_EQ(shapes.size(), 3u);
    std::sort(shapes.begin(), shapes.end(),
              [](const VyrQelTopShape* a, const VyrQelTopShape* b) { return a->GetArea() < b->GetArea(); });
    VyrQelTopShape* square = shapes[0];
    VyrQelTopShape* triangle = shapes[1];
    VyrQelTopShape* beyond = shapes[2];
    ASSERT_EQ(square->GetNbSides(), 4);
    ASSERT_EQ(triangle->GetNbSides(), 3);
    triangle->SetFlag(VyrQelTopFilletManager::EnlargedShape);
    VyrQelTopFillet* chain = Access::HoldFilletOf(manager, {square, triangle});
    VyrQelTopFillet* across = Access::HoldFilletOf(manager, {beyond});
    ASSERT_TRUE(chain && across);
    VyrQelTopFace* moved = triangle->GetFace(0);
    VyrQelTopWire* longest = SideShared(triangle, beyond);
    ASSERT_NE(longest, nullptr);
    EXPECT_NEAR(longest->GetLength(), std::hypot(20.0, apex - 10.0), 1e-4);

    unsigned char can = 9;
    VyrQelTopFillet* fillet = nullptr;
    short atFront = 5;
    VyrQelTopWire* side = nullptr;
    EXPECT_EQ(Access::CanBeMovedToFillet(manager, triangle, can, fillet, atFront, side), S_OK);
    EXPECT_EQ(can, moves ? 1 : 0);
    EXPECT_EQ(fillet, moves ? across : nullptr);
    EXPECT_EQ(atFront, moves ? 1 : -1);
    EXPECT_EQ(side, moves ? longest : nullptr);

    Access::Optimize(manager);
    EXPECT_EQ(manager.GetNumberOfFillets(), 2);
    if (moves)
    {
      EXPECT_EQ(ChainOf(chain), (std::vector<VyrQelTopShape*>{square}));
      EXPECT_EQ(ChainOf(across), (std::vector<VyrQelTopShape*>{triangle, beyond}));
      EXPECT_EQ(manager.GetFilletFromFace(moved), across);
      const std::vector<VyrQelTopWire*> internal = InternalSidesOf(across);
      EXPECT_TRUE(std::any_of(internal.begin(), internal.end(),
                              [longest](const VyrQelTopWire* wire) { return wire->IsEqual(longest, 0); }));
    }
    else
    {
      EXPECT_EQ(ChainOf(chain), (std::vector<VyrQelTopShape*>{square, triangle}));
      EXPECT_EQ(ChainOf(across), (std::vector<VyrQelTopShape*>{beyond}));
      EXPECT_EQ(manager.GetFilletFromFace(moved), chain);
    }
  }
}
