// Shapes: the boundary of a set of faces cut into sides at its sharp corners, with the longest and
// the opposite sides of plates whose corners and lengths are known.
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

std::vector<VyrQelTopFace*> Faces(const VyrLoadedTopology& loaded)
{
  std::vector<VyrQelTopFace*> faces;
  for (auto* face = loaded.Manager()->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    faces.push_back(face);
  return faces;
}

std::vector<VyrQelTopWire*> Sides(const VyrQelTopShape& shape)
{
  VyrQelTopWire** sides = nullptr;
  int count = 0;
  shape.GetSides(sides, count, 0);
  std::vector<VyrQelTopWire*> result(sides, sides + std::max(count, 0));
  delete[] sides;
  return result;
}

// The corners of the plate's boundary, each once.
std::vector<VyrQelTopVertex*> Corners(const std::vector<VyrQelTopWire*>& sides)
{
  std::vector<VyrQelTopVertex*> corners;
  for (VyrQelTopWire* side : sides)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* corner : {start, end})
      if (corner && std::find(corners.begin(), corners.end(), corner) == corners.end())
        corners.push_back(corner);
  }
  return corners;
}
}  // namespace

TEST(Shape, ARectangleHasFourSidesAtItsRightAnglesAndOneSideWithoutCriteria)
{
  VyrLoadedTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0));
  ASSERT_EQ(plate.loaded, S_OK);
  std::vector<VyrQelTopFace*> faces = Faces(plate);
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTopShape shape(&plate.algorithms);
  EXPECT_EQ(shape.GetNbSides(), -1);
  EXPECT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, nullptr), E_FAIL);  // not initialised
  EXPECT_EQ(shape.GetNbSides(), 0);
  ASSERT_EQ(shape.Initialize(faces.data(), static_cast<int>(faces.size())), S_OK);

  // Every corner is sharper than a limit of 0.8 pi: four sides of one edge each.
  double sharp[3] = {0.8 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  ASSERT_EQ(shape.GetNbSides(), 4);
  const std::vector<VyrQelTopWire*> sides = Sides(shape);
  double perimeter = 0.0;
  for (VyrQelTopWire* side : sides)
  {
    EXPECT_EQ(side->GetNbEdge(), 1);
    perimeter += side->GetLength();
  }
  EXPECT_NEAR(perimeter, 180.0, 1e-3);
  const std::vector<VyrQelTopVertex*> corners = Corners(sides);
  ASSERT_EQ(corners.size(), 4u);
  for (VyrQelTopVertex* corner : corners)
    EXPECT_NEAR(shape.GetAngle(corner), kPi / 2.0, 1e-3);

  // The two long sides, the earlier first; opposite sides are two apart and of the same length.
  VyrQelTopWire* first = nullptr;
  VyrQelTopWire* second = nullptr;
  ASSERT_EQ(shape.GetLongestSides(first, second), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NEAR(first->GetLength(), 60.0, 1e-3);
  EXPECT_NEAR(second->GetLength(), 60.0, 1e-3);
  EXPECT_LT(std::find(sides.begin(), sides.end(), first), std::find(sides.begin(), sides.end(), second));
  for (int k = 0; k < 4; ++k)
  {
    VyrQelTopWire* opposite = nullptr;
    VyrQelTopVertex* vertex = nullptr;
    shape.GetOppositeSide(sides[k], 0, opposite, vertex);
    EXPECT_EQ(opposite, sides[(k + 2) % 4]);
    EXPECT_EQ(vertex, nullptr);
  }

  // A limit below the right angle, no mask or no criteria: no corner breaks, and the one side
  // leaves out the wire's last edge.
  double blunt[3] = {0.25 * kPi, 0.0, 0.0};
  for (auto [mask, criteria] : {std::pair{int{VyrQelTopShape::AngleCriterion}, blunt}, std::pair{0, sharp},
                                std::pair{int{VyrQelTopShape::AngleCriterion}, static_cast<double*>(nullptr)}})
  {
    ASSERT_EQ(shape.Compute(mask, criteria), S_OK);
    ASSERT_EQ(shape.GetNbSides(), 1);
    EXPECT_EQ(Sides(shape).front()->GetNbEdge(), 3);
    ASSERT_EQ(shape.GetLongestSides(first, second), S_OK);
    EXPECT_EQ(first, Sides(shape).front());
    EXPECT_EQ(second, nullptr);
  }
}

TEST(Shape, TheOppositeOfATriangleSideIsALongerSideOrTheFarCorner)
{
  // A thin right triangle: sides of 40, 5 and about 40.3.
  const std::vector<std::array<double, 3>> thin = {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 5.0, 0.0}};
  VyrLoadedTopology sliver(VyrBodyBuilder::PolygonSheet(thin));
  ASSERT_EQ(sliver.loaded, S_OK);
  std::vector<VyrQelTopFace*> faces = Faces(sliver);
  VyrQelTopShape shape(&sliver.algorithms);
  ASSERT_EQ(shape.Initialize(faces.data(), static_cast<int>(faces.size())), S_OK);
  double sharp[3] = {0.9 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  ASSERT_EQ(shape.GetNbSides(), 3);
  const std::vector<VyrQelTopWire*> sides = Sides(shape);
  double angles = 0.0;
  for (VyrQelTopVertex* corner : Corners(sides))
    angles += shape.GetAngle(corner);
  EXPECT_NEAR(angles, kPi, 1e-3);
  for (VyrQelTopWire* side : sides)
  {
    VyrQelTopWire* opposite = nullptr;
    VyrQelTopVertex* vertex = nullptr;
    shape.GetOppositeSide(side, 0, opposite, vertex);
    if (side->GetLength() < 10.0)
    {
      // The other two are alike: no side stands out, the far corner does.
      EXPECT_EQ(opposite, nullptr);
      ASSERT_NE(vertex, nullptr);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      side->GetCurrentVertices(start, end);
      EXPECT_NE(vertex, start);
      EXPECT_NE(vertex, end);
    }
    else
    {
      // The short side is the odd one out; the opposite is the other long side.
      ASSERT_NE(opposite, nullptr);
      EXPECT_NE(opposite, side);
      EXPECT_GT(opposite->GetLength(), 39.0);
    }
  }

  // A side that is not one of the shape's has no opposite.
  VyrQelTopWire* opposite = nullptr;
  VyrQelTopVertex* vertex = nullptr;
  shape.GetOppositeSide(nullptr, 0, opposite, vertex);
  EXPECT_EQ(opposite, nullptr);
  EXPECT_EQ(vertex, nullptr);
}

TEST(Shape, EmptyAnswersFlagsAndSpecialSides)
{
  VyrLoadedTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0));
  ASSERT_EQ(plate.loaded, S_OK);
  std::vector<VyrQelTopFace*> faces = Faces(plate);
  VyrQelTopShape shape(&plate.algorithms);
  EXPECT_EQ(shape.Initialize(nullptr, 0), E_FAIL);
  EXPECT_EQ(shape.Update(nullptr, 0), E_FAIL);
  EXPECT_EQ(shape.GetAngle(nullptr), VyrQelTopShape::kNoAngle);
  EXPECT_EQ(shape.IsFlagged(-1), -1);
  VyrQelTopWire* first = nullptr;
  VyrQelTopWire* second = nullptr;
  EXPECT_EQ(shape.GetLongestSides(first, second), E_FAIL);

  ASSERT_EQ(shape.Initialize(faces.data(), 1), S_OK);
  double sharp[3] = {0.8 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  const std::vector<VyrQelTopWire*> sides = Sides(shape);
  ASSERT_EQ(sides.size(), 4u);

  shape.SetSpecialSides(nullptr, 0);
  EXPECT_EQ(shape.GetNbSpecialSides(), 0);
  VyrQelTopWire** special = nullptr;
  int count = 0;
  shape.GetSpecialSides(special, count);
  EXPECT_EQ(special, nullptr);
  EXPECT_EQ(count, -1);

  // Two special sides decide the opposite of a four-sided shape once the shape is told to use them:
  // here a side and its neighbour.
  VyrQelTopWire* pair[2] = {sides[0], sides[1]};
  shape.SetSpecialSides(pair, 2);
  ASSERT_EQ(shape.GetNbSpecialSides(), 2);
  shape.GetSpecialSides(special, count);
  ASSERT_EQ(count, 2);
  EXPECT_NE(special[0], sides[0]);  // copies
  EXPECT_TRUE(special[0]->IsEqual(sides[0], 1));
  delete[] special;
  VyrQelTopWire* opposite = nullptr;
  VyrQelTopVertex* vertex = nullptr;
  shape.GetOppositeSide(sides[0], 0, opposite, vertex);
  EXPECT_EQ(opposite, sides[2]);
  shape.SetFlag(VyrQelTopShape::FourSpecialSides);
  EXPECT_EQ(shape.IsFlagged(VyrQelTopShape::FourSpecialSides), VyrQelTopShape::FourSpecialSides);
  shape.GetOppositeSide(sides[0], 0, opposite, vertex);
  ASSERT_NE(opposite, nullptr);
  EXPECT_TRUE(opposite->IsEqual(sides[1], 1));
  // The flag cleared again, the opposite side is the geometric one once more.
  shape.SetNotFlag(VyrQelTopShape::FourSpecialSides);
  EXPECT_EQ(shape.IsFlagged(VyrQelTopShape::FourSpecialSides), 0);
  shape.GetOppositeSide(sides[0], 0, opposite, vertex);
  EXPECT_EQ(opposite, sides[2]);
  shape.SetFlag(VyrQelTopShape::FourSpecialSides);

  // Update keeps the faces, clears the flags and drops the sides.
  ASSERT_EQ(shape.Update(faces.data(), 1), S_OK);
  EXPECT_EQ(shape.IsFlagged(VyrQelTopShape::FourSpecialSides), 0);
  EXPECT_EQ(shape.GetNbSides(), -1);
  EXPECT_EQ(shape.GetNbSpecialSides(), -1);
  EXPECT_EQ(shape.GetNbFaces(), 1);
}

// On a triangle, two special sides face each other when the caller asks for them, whichever of the
// two is given; a null wire leaves its special entry empty.
TEST(Shape, SpecialSidesOfATriangleFaceEachOther)
{
  const std::vector<std::array<double, 3>> thin = {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 5.0, 0.0}};
  VyrLoadedTopology sliver(VyrBodyBuilder::PolygonSheet(thin));
  ASSERT_EQ(sliver.loaded, S_OK);
  std::vector<VyrQelTopFace*> faces = Faces(sliver);
  VyrQelTopShape shape(&sliver.algorithms);
  ASSERT_EQ(shape.Initialize(faces.data(), static_cast<int>(faces.size())), S_OK);
  double sharp[3] = {0.9 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  const std::vector<VyrQelTopWire*> sides = Sides(shape);
  ASSERT_EQ(sides.size(), 3u);
  // The short side and a long one: by length the short side has no opposite side, only the far corner.
  const auto shortest = std::min_element(sides.begin(), sides.end(), [](VyrQelTopWire* a, VyrQelTopWire* b) {
    return a->GetLength() < b->GetLength();
  });
  VyrQelTopWire* small = *shortest;
  VyrQelTopWire* large = sides[(shortest - sides.begin() + 1) % 3];
  VyrQelTopWire* pair[2] = {small, large};
  shape.SetSpecialSides(pair, 2);
  VyrQelTopWire** special = nullptr;
  int count = 0;
  shape.GetSpecialSides(special, count);
  ASSERT_EQ(count, 2);
  const std::array<VyrQelTopWire*, 2> copies = {special[0], special[1]};
  delete[] special;

  VyrQelTopWire* opposite = nullptr;
  VyrQelTopVertex* vertex = nullptr;
  shape.GetOppositeSide(small, 0, opposite, vertex);  // not asked for: the far corner
  EXPECT_EQ(opposite, nullptr);
  EXPECT_NE(vertex, nullptr);
  shape.GetOppositeSide(small, 1, opposite, vertex);
  EXPECT_EQ(opposite, copies[1]);
  EXPECT_EQ(vertex, nullptr);
  shape.GetOppositeSide(large, 1, opposite, vertex);
  EXPECT_EQ(opposite, copies[0]);

  VyrQelTopWire* withNull[2] = {small, nullptr};
  shape.SetSpecialSides(withNull, 2);
  shape.GetSpecialSides(special, count);
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(special[0] && special[0]->IsEqual(small, 1));
  EXPECT_EQ(special[1], nullptr);
  delete[] special;
}

// With five sides or more the opposite of a side is the side of smallest average radius, or the next
// one for that side itself.
TEST(Shape, OnAPentagonTheOppositeSideFollowsTheRadiusOrder)
{
  std::vector<std::array<double, 3>> corners;
  for (int i = 0; i < 5; ++i)
    corners.push_back({20.0 * std::cos(0.4 * kPi * i), 20.0 * std::sin(0.4 * kPi * i), 0.0});
  VyrLoadedTopology pentagon(VyrBodyBuilder::PolygonSheet(corners));
  ASSERT_EQ(pentagon.loaded, S_OK);
  std::vector<VyrQelTopFace*> faces = Faces(pentagon);
  VyrQelTopShape shape(&pentagon.algorithms);
  ASSERT_EQ(shape.Initialize(faces.data(), static_cast<int>(faces.size())), S_OK);
  double sharp[3] = {0.9 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  ASSERT_EQ(shape.GetNbSides(), 5);
  VyrQelTopWire** sorted = nullptr;
  int count = 0;
  shape.GetSides(sorted, count, 1);
  ASSERT_EQ(count, 5);
  const std::vector<VyrQelTopWire*> order(sorted, sorted + count);
  delete[] sorted;
  for (VyrQelTopWire* side : Sides(shape))
  {
    VyrQelTopWire* opposite = nullptr;
    VyrQelTopVertex* vertex = nullptr;
    shape.GetOppositeSide(side, 0, opposite, vertex);
    EXPECT_EQ(opposite, side == order[0] ? order[1] : order[0]);
    EXPECT_EQ(vertex, nullptr);
  }
}
