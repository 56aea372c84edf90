#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrRawColldouble.h"
#include "VyrTestFilletManagerAccess.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

// A rule that only stands in the rule set with its feature shape.
class VyrEQelTestRibbonShapeRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestRibbonShapeRule)
};

VYR_DEFINE_EXTENSION(VyrEQelTestRibbonShapeRule, VyrQelExtIRule, "VyrQelTestRibbonShapeRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestRibbonShapeRule);

namespace
{
constexpr int kDartShape = 12;

void AddShapeRule(VyrQelRulesSet& rules, int shape)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTestRibbonShapeRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// The fillets again, under a rule set that asks for darts or not.
void Recognise(BuiltPart& part, bool darts)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  if (darts)
    AddShapeRule(*rules, kDartShape);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrQelTopFilletManager& manager = *part.Fillets();
  ASSERT_EQ(manager.Initialize(), S_OK);
  manager.Compute(1);
}

double FromCollarAxis(const VyrQelTopWire* side, double abscissa)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  side->GetCoor(abscissa, xyz);
  return std::hypot(xyz[0] - 125.0, xyz[1] - 120.0);
}

// A cut across the collar's bend runs from the sheet, 25 from the axis, to the collar, 20 from it.
bool CutsAcrossTheCollar(const VyrQelTopWire* side)
{
  const double first = FromCollarAxis(side, 0.0);
  const double second = FromCollarAxis(side, side->GetLength());
  return std::abs(std::min(first, second) - 20.0) < 0.2 && std::abs(std::max(first, second) - 25.0) < 0.2;
}

// A cut across the bead's foot runs from the sheet up to where the foot meets the crown, at the
// height 5 (1 - cos 50°) of a 50 degree turn of radius 5.
bool CutsAcrossTheBeadFoot(const VyrQelTopWire* side)
{
  double start[3] = {0.0, 0.0, 0.0};
  double end[3] = {0.0, 0.0, 0.0};
  side->GetCoor(0.0, start);
  side->GetCoor(side->GetLength(), end);
  const double joint = 5.0 * (1.0 - std::cos(50.0 * std::numbers::pi / 180.0));
  return std::abs(std::min(start[2], end[2])) < 0.05 && std::abs(std::max(start[2], end[2]) - joint) < 0.05;
}

// A face array of new[], as the fillet manager takes and replaces them.
VyrQelTopFace** NewFaces(std::initializer_list<VyrQelTopFace*> faces)
{
  auto* array = new VyrQelTopFace*[faces.size()];
  std::copy(faces.begin(), faces.end(), array);
  return array;
}

std::vector<VyrQelTopShape*> RingShapes(const BuiltPart& part)
{
  VyrQelArrayOfPtr shapes;
  part.Fillets()->GetAllShapes(&shapes);
  std::vector<VyrQelTopShape*> result;
  for (void* item : shapes)
    if (auto* shape = static_cast<VyrQelTopShape*>(item);
        shape && shape->IsFlagged(VyrQelTopFilletManager::ClosedRibbonShape))
      result.push_back(shape);
  return result;
}
}  // namespace

// With darts asked for, the modeller's rings are read on the sheet. The bead's foot is a ring whose
// faces are grouped one by one: each shape of it takes its two cuts across the foot, from the sheet
// up to the crown, as propagation sides. The collar's bend, whose two halves make one shape that is
// the whole ring, stays as it was: one fillet of radius 5 that closes on itself, cut from the
// sheet to the collar. The foot is such a fillet too.
TEST(ClosedFilletRibbons, TheShapesOfTheBeadFootAreCutAcrossTheRing)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  Recognise(part, true);
  const std::vector<VyrQelTopShape*> shapes = RingShapes(part);
  ASSERT_FALSE(shapes.empty());
  int acrossTheFoot = 0;
  for (VyrQelTopShape* shape : shapes)
  {
    VyrQelTopWire** sides = nullptr;
    int count = 0;
    shape->GetSpecialSides(sides, count);
    ASSERT_EQ(count, 2);
    if (CutsAcrossTheBeadFoot(sides[0]) && CutsAcrossTheBeadFoot(sides[1]))
      ++acrossTheFoot;
    delete[] sides;
  }
  EXPECT_EQ(acrossTheFoot, static_cast<int>(shapes.size()));

  int collars = 0;
  int loops = 0;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    double small = 0.0;
    double large = 0.0;
    fillet->GetFilletRadii(small, large);
    if (fillet->IsLoop(1) != 1 || std::abs(small - 5.0) > 0.05)
      continue;
    ++loops;
    if (fillet->GetStartSide() && CutsAcrossTheCollar(fillet->GetStartSide()))
      ++collars;
  }
  EXPECT_EQ(collars, 1);
  EXPECT_EQ(loops, 2);

  // Every eligible face ends in a shape, those that a ring took from an earlier shape included.
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    double radius = 0.0;
    if (FAILED(part.Fillets()->IsFaceEligible(face, radius)))
      continue;
    VyrQelTopShape* shape = nullptr;
    part.Fillets()->GetShapeFromFace(face, shape);
    EXPECT_NE(shape, nullptr) << face->GetTag();
  }
  ExpectTopologySound(*part.Manager());

  // The rings carry no extremity points unless they are asked for.
  VyrRawColldouble points;
  part.Fillets()->GetExtremityPoints(shapes.front(), points);
  EXPECT_EQ(points.Size(), 0);
}

// Without a dart rule no ring is read, so no shape is a ring's.
TEST(ClosedFilletRibbons, NoneWithoutADartRule)
{
  BuiltPart part("pressed-panel.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  Recognise(part, false);
  EXPECT_TRUE(RingShapes(part).empty());
  ExpectTopologySound(*part.Manager());
}

// A ring of two bands, each of two halves: the turned quarter ellipse under a flat cap, cut along
// its middle parallel and split into halves by the plane y = 0. A half of one band alone runs from
// a boundary of the ring to the middle parallel, so it does not cross the ring; with the half of the
// other band across the middle parallel it does, from boundary to boundary. The two faces leave the
// shape that held them, which is left empty and goes. The ring's boundaries are circles, without
// the two corners that would cut a piece out of it.
TEST(ClosedFilletRibbons, AHalfBandGrowsAcrossTheRingWithTheHalfBandBeyondIt)
{
  BuiltPart part =
      BuiltPart::FromBody(VyrBodyBuilder::EllipticRing(20.0, 4.0, 3.0, 0.0, std::numbers::pi / 2, 2), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  VyrQelTopFilletManager& manager = *part.Fillets();
  // The four faces of the ring, by band (lower first) and half (y above 0 first).
  VyrQelTopFace* halves[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  auto ring = std::make_unique<VyrQelTopSkin>(part.Algorithms(), 1);
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (z1 - z0 < 1e-6)
      continue;  // the cap
    halves[z0 > 1.0 ? 1 : 0][y0 > -1.0 ? 0 : 1] = face;
    ring->AddFace(face);
  }
  ASSERT_EQ(ring->GetNbFaces(), 4);
  VyrQelTopShape* before = nullptr;
  manager.GetShapeFromFace(halves[0][0], before);
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->GetNbFaces(), 2);  // the grouping put the two halves above y = 0 together
  VyrTestFilletManagerAccess::AddRing(manager, ring.release());

  // A piece is cut out of a ring for a single face only, and only between two corners of the ring's
  // shorter boundary: these circles have none.
  {
    auto* two = NewFaces({halves[0][0], halves[1][0]});
    int count = 2;
    int done = 9;
    EXPECT_EQ(VyrTestFilletManagerAccess::FromRibbon(manager, two, count, done), E_INVALIDARG);
    EXPECT_EQ(done, 0);
    delete[] two;
  }
  {
    auto* one = NewFaces({halves[0][0]});
    int count = 1;
    int done = 9;
    EXPECT_EQ(VyrTestFilletManagerAccess::FromRibbon(manager, one, count, done), S_FALSE);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(one[0], halves[0][0]);
    delete[] one;
  }

  auto* faces = NewFaces({halves[0][0]});
  int count = 1;
  int done = 0;
  HRESULT grown = E_FAIL;
  const std::string printed =
      VyrTestPrinted([&] { grown = VyrTestFilletManagerAccess::ForRibbons(manager, faces, count, 1, done); });
  ASSERT_EQ(grown, S_OK);
  ASSERT_EQ(done, 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[0], halves[0][0]);
  EXPECT_EQ(faces[1], halves[1][0]);
  EXPECT_EQ(printed, "\nVyrQelTopFilletManager::ComputeShapeForClosedRibbons: Computed shape for face: " +
                         std::to_string(halves[0][0]->GetTag()) +
                         " with 2 faces\nFace=" + std::to_string(halves[0][0]->GetTag()) +
                         ",Face=" + std::to_string(halves[1][0]->GetTag()) + "\n");
  // Both faces left the shape that held them, which was left empty and went.
  VyrQelArrayOfPtr shapes;
  manager.GetAllShapes(&shapes);
  for (void* shape : shapes)
    EXPECT_NE(shape, before);
  for (VyrQelTopFace* face : {halves[0][0], halves[1][0]})
  {
    VyrQelTopShape* now = nullptr;
    manager.GetShapeFromFace(face, now);
    EXPECT_EQ(now, nullptr);
  }
  VyrQelTopShape* other = nullptr;
  manager.GetShapeFromFace(halves[0][1], other);
  EXPECT_NE(other, nullptr);  // the other half is untouched
  delete[] faces;

  // Grown into a half of the ring, the face already crosses it: the array stays as it is.
  auto* across = NewFaces({halves[0][1], halves[1][1]});
  count = 2;
  EXPECT_EQ(VyrTestFilletManagerAccess::ForRibbons(manager, across, count, 1, done), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(count, 2);
  delete[] across;
}

namespace
{
// A flat ring in four quarters around a lens-shaped hole whose tips, at (-10, 0) and (10, 0), turn
// by 105 degrees; its arcs, of radius 10 sqrt 2, and the outer circle of radius 30 turn by 15 at
// each vertex. The quarters meet along the axes. With a kink, the lens's lower arc turns by 85
// degrees at its middle, a third corner of the hole.
BuiltPart QuarteredRingAroundALens(bool kinked)
{
  constexpr double kTip = 10.0;
  constexpr double kOuter = 30.0;
  const double radius = kTip * std::numbers::sqrt2;
  const auto degrees = [](double angle) { return angle * std::numbers::pi / 180.0; };
  const auto outer = [&](double angle) {
    return std::array<double, 3>{kOuter * std::cos(degrees(angle)), kOuter * std::sin(degrees(angle)), 0.0};
  };
  const auto upper = [&](double angle) {
    return std::array<double, 3>{radius * std::cos(degrees(angle)), -kTip + radius * std::sin(degrees(angle)), 0.0};
  };
  const auto lower = [&](double angle) {
    if (kinked && angle == -90.0)
      return std::array<double, 3>{0.0, -7.0, 0.0};
    return std::array<double, 3>{radius * std::cos(degrees(angle)), kTip + radius * std::sin(degrees(angle)), 0.0};
  };
  using Polygon = std::vector<std::array<double, 3>>;
  Polygon topLeft = {{-kOuter, 0.0, 0.0}, {-kTip, 0.0, 0.0}};
  for (double a = 120.0; a >= 90.0; a -= 15.0)
    topLeft.push_back(upper(a));
  for (double a = 90.0; a < 180.0; a += 15.0)
    topLeft.push_back(outer(a));
  Polygon topRight;
  for (double a = 90.0; a > 45.0; a -= 15.0)
    topRight.push_back(upper(a));
  topRight.push_back({kTip, 0.0, 0.0});
  for (double a = 0.0; a <= 90.0; a += 15.0)
    topRight.push_back(outer(a));
  Polygon bottomLeft;
  for (double a = 180.0; a <= 270.0; a += 15.0)
    bottomLeft.push_back(outer(a));
  for (double a = -90.0; a > -135.0; a -= 15.0)
    bottomLeft.push_back(lower(a));
  bottomLeft.push_back({-kTip, 0.0, 0.0});
  Polygon bottomRight;
  for (double a = 270.0; a <= 360.0; a += 15.0)
    bottomRight.push_back(outer(a));
  bottomRight.push_back({kTip, 0.0, 0.0});
  for (double a = -60.0; a >= -90.0; a -= 15.0)
    bottomRight.push_back(lower(a));
  return BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({topLeft, topRight, bottomLeft, bottomRight}), 5.0);
}
}  // namespace

// A single quarter of the ring is grown into the piece between the cuts from the hole's two tips to
// the outer circle: the upper half, whose two cuts cross the ring. A third corner of the hole leaves
// the quarter as it is. The ring, recorded without extremity points, gives none.
TEST(ClosedFilletRibbons, AFaceGrowsIntoThePieceOfTheRingBetweenTheCutsFromTheHolesTwoCorners)
{
  for (const bool kinked : {false, true})
  {
    SCOPED_TRACE(kinked ? "three corners" : "two corners");
    BuiltPart part = QuarteredRingAroundALens(kinked);
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    VyrQelTopFilletManager& manager = *part.Fillets();
    // The quarters by the sides of the axes they lie on: [above y = 0][right of x = 0].
    VyrQelTopFace* quarters[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    VyrQelTopFace* hole = nullptr;
    auto ring = std::make_unique<VyrQelTopSkin>(part.Algorithms(), 1);
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    {
      VyrMathBox box;
      face->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (y1 - y0 < 20.0)
      {
        hole = face;  // the face that the build fills the hole with
        continue;
      }
      quarters[y0 > -1.0 ? 1 : 0][x0 > -1.0 ? 1 : 0] = face;
      ring->AddFace(face);
    }
    ASSERT_EQ(ring->GetNbFaces(), 4);
    VyrQelTopFace* face = quarters[1][0];
    ASSERT_NE(face, nullptr);
    ASSERT_NE(quarters[1][1], nullptr);
    VyrTestFilletManagerAccess::AddRing(manager, ring.release());

    auto* faces = NewFaces({face});
    int count = 1;
    int done = 9;
    HRESULT grown = E_FAIL;
    const std::string printed =
        VyrTestPrinted([&] { grown = VyrTestFilletManagerAccess::FromRibbon(manager, faces, count, done); });
    if (kinked)
    {
      EXPECT_EQ(grown, S_FALSE);
      EXPECT_EQ(done, 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(faces[0], face);
      EXPECT_EQ(printed, "");
    }
    else
    {
      ASSERT_EQ(grown, S_OK);
      EXPECT_EQ(done, 1);
      ASSERT_EQ(count, 2);
      const std::vector<VyrQelTopFace*> piece(faces, faces + count);
      EXPECT_TRUE(std::is_permutation(piece.begin(), piece.end(), quarters[1]));
      const std::string tags[2] = {std::to_string(piece[0]->GetTag()), std::to_string(piece[1]->GetTag())};
      EXPECT_EQ(printed, "\nVyrQelTopFilletManager::ComputeShapeFromClosedRibbon: Computed shape for face: " +
                             std::to_string(face->GetTag()) + " with 2 faces\nFace=" + tags[0] + ",Face=" + tags[1] +
                             "\n");

      // The ring was recorded without extremity points: a skin on it reads none, quietly; a skin
      // on no ring says so.
      ASSERT_NE(hole, nullptr);
      for (VyrQelTopFace* member : {face, hole})
      {
        VyrQelTopSkin skin(part.Algorithms(), 1);
        skin.AddFace(member);
        VyrRawColldouble points;
        const std::string said = VyrTestPrinted([&] { manager.GetExtremityPoints(&skin, points); });
        EXPECT_EQ(points.Size(), 0);
        EXPECT_EQ(said, member == hole ? "VyrQelTopFilletManager::GetExtremityPoints: No closed fillet ribbon found\n" : "");
      }
    }
    delete[] faces;
    ExpectTopologySound(*part.Manager());
  }
}
