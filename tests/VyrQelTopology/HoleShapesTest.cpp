// The hole identification of a loaded topology: every hole face's contour gets its shape analysis,
// sides partitioned into straight and curved ones, and its shape classified with its measures; the
// washer services judge the holes a ring of faces surrounds.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Properties = VyrQelTop2DHoleProperties;
using std::numbers::pi;

// A plate 100 x 60 holding one hole at (50, 30), loaded, with its hole faces made (as the load
// pipeline does), and the hole identification run when asked.
struct HoleTopology
{
  explicit HoleTopology(VyrBody_var body, bool identify = true) : loaded(std::move(body))
  {
    if (loaded.loaded != S_OK)
      return;
    VyrHandle<VyrQelTopOperCreateHoleContours> holes;
    holes.Attach(new VyrQelTopOperCreateHoleContours());
    holes->SetTopology(&loaded.topology);
    holes->ResetOperator();
    contoured = holes->Execute();
    if (identify)
      Identify();
  }

  void Identify()
  {
    VyrHandle<VyrQelTopOperIdentify2DHoles> identification;
    identification.Attach(new VyrQelTopOperIdentify2DHoles());
    identification->SetTopology(&loaded.topology);
    identified = identification->Execute();
  }

  // The contour of the only hole face.
  VyrQelTopFaceContour* Hole() const
  {
    VyrQelTopFaceContour* found = nullptr;
    int count = 0;
    for (VyrQelTopFace* face = loaded.Manager()->GetFirstFace(); face; face = face->GetNext())
      if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      {
        found = face->GetFirstContour();
        ++count;
      }
    return count == 1 ? found : nullptr;
  }

  VyrLoadedTopology loaded;
  HRESULT contoured = E_FAIL;
  HRESULT identified = E_FAIL;
};

VyrBody_var RoundHole() { return VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0); }
VyrBody_var RectangularHole() { return VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 20.0, 0.0); }
VyrBody_var RoundedRectangularHole()
{
  return VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 20.0, 3.0);
}
VyrBody_var Slot() { return VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, 5.0); }

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether every expected point is one of the points (x, y, z triples) and there are as many.
::testing::AssertionResult SamePoints(const VyrRawColldouble& points, const std::vector<std::array<double, 3>>& expected,
                                      double tolerance)
{
  if (points.Size() != 3 * static_cast<int>(expected.size()))
    return ::testing::AssertionFailure() << points.Size() / 3 << " points for " << expected.size();
  for (const auto& point : expected)
  {
    bool found = false;
    for (int i = 1; i + 2 <= points.Size() && !found; i += 3)
      found = Distance(&points[i], point.data()) < tolerance;
    if (!found)
      return ::testing::AssertionFailure() << "no point at " << point[0] << ", " << point[1];
  }
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(HoleShapes, EachHoleIsClassifiedWithItsMeasures)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    Properties::HoleShape shape;
    int lineSides;
    int curvedSides;
    double length;  // the hole's extents, longest first
    double width;
    double shapeFactor;  // 4 pi area / perimeter^2 of the exact outline
    double curvedSide;   // the length of each curved side, all alike
  };
  const double slotArea = 30.0 * 10.0 + pi * 25.0;
  const double slotPerimeter = 60.0 + 10.0 * pi;
  const double roundedArea = 800.0 - (4.0 - pi) * 9.0;
  const double roundedPerimeter = 120.0 - 8.0 * 3.0 + 6.0 * pi;
  const Case cases[] = {
      {"round hole of diameter 20", RoundHole, Properties::HoleShapeCircular, 0, 1, 20.0, 20.0, 1.0, 20.0 * pi},
      {"rectangular hole 40 x 20", RectangularHole, Properties::HoleShapeRectangular, 4, 0, 40.0, 20.0,
       4.0 * pi * 800.0 / (120.0 * 120.0), 0.0},
      {"rectangular hole with rounded corners", RoundedRectangularHole, Properties::HoleShapeRectangular, 4, 4, 40.0,
       20.0, 4.0 * pi * roundedArea / (roundedPerimeter * roundedPerimeter), 1.5 * pi},
      {"slot 40 x 10", Slot, Properties::HoleShapeOblong, 2, 2, 40.0, 10.0,
       4.0 * pi * slotArea / (slotPerimeter * slotPerimeter), 5.0 * pi},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    HoleTopology topology(test.build());
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    ASSERT_EQ(topology.contoured, S_OK);
    EXPECT_EQ(topology.identified, S_OK);
    ExpectTopologySound(*topology.loaded.Manager());
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);

    EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusConvex));
    EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusShapeDone));
    EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusSidesPending));
    EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusSidesFailed));
    EXPECT_EQ(properties->GetNumberOfLineSides(), test.lineSides);
    EXPECT_EQ(properties->GetNumberOfCurvedSides(), test.curvedSides);
    EXPECT_EQ(properties->GetShape(), test.shape);
    EXPECT_TRUE(properties->IsOnPlaneSupport());
    EXPECT_TRUE(properties->IsPlaneContour(0.01));

    double length = -1.0;
    double width = -1.0;
    double height = -1.0;
    ASSERT_EQ(properties->GetDimensions(length, width, height), S_OK);
    EXPECT_NEAR(length, test.length, 0.02 * test.length);
    EXPECT_NEAR(width, test.width, 0.02 * test.width);
    EXPECT_NEAR(height, 0.0, 1e-6);
    EXPECT_NEAR(properties->GetShapeFactor(), test.shapeFactor, 0.01);
    EXPECT_NEAR(properties->GetLengthRatio(), test.length / test.width, 0.05 * test.length / test.width);

    double diameter = -1.0;
    double oblongLength = -1.0;
    double oblongWidth = -1.0;
    EXPECT_EQ(properties->IsCircular(diameter), test.shape == Properties::HoleShapeCircular);
    EXPECT_EQ(properties->IsOblong(oblongLength, oblongWidth), test.shape == Properties::HoleShapeOblong);
    EXPECT_EQ(properties->IsRectangular(), test.shape == Properties::HoleShapeRectangular);
    if (test.shape == Properties::HoleShapeCircular)
      EXPECT_NEAR(diameter, 20.0, 0.1);
    else
      EXPECT_EQ(diameter, -1.0);  // the cached value: the shape is done
    if (test.shape == Properties::HoleShapeOblong)
    {
      EXPECT_NEAR(oblongLength, 40.0, 0.2);
      EXPECT_NEAR(oblongWidth, 10.0, 0.2);
    }
    if (test.curvedSides > 0)
    {
      double shortest = -1.0;
      double longest = -1.0;
      properties->GetCurvedSideLengths(shortest, longest);
      EXPECT_NEAR(shortest, test.curvedSide, 0.01 * test.curvedSide);
      EXPECT_NEAR(longest, test.curvedSide, 0.01 * test.curvedSide);
    }
    // The sides cover the contour: their lengths add up to its perimeter.
    EXPECT_NEAR(properties->GetTotalLineLength() + properties->GetTotalCurvedLength(), properties->GetPerimeter(),
                1e-6 * properties->GetPerimeter());

    // The dump tells the same: the counts of sides, convexity and the shape with its measure.
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    properties->Dump();
    const std::string dump = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_NE(dump.find("Line sides: " + std::to_string(test.lineSides) + ","), std::string::npos) << dump;
    EXPECT_NE(dump.find("curved sides: " + std::to_string(test.curvedSides) + ","), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nConvex\n"), std::string::npos) << dump;
    const char* named = test.shape == Properties::HoleShapeCircular      ? "Circular hole (Diameter= 2"
                        : test.shape == Properties::HoleShapeRectangular ? "Rectangular hole (Diameter= "
                                                                         : "Oblong hole (Length= 4";
    EXPECT_NE(dump.find(named), std::string::npos) << dump;
  }
}

TEST(HoleShapes, RectanglesAndSlotsGiveTheirCorners)
{
  const double cx = 50.0;
  const double cy = 30.0;
  {
    SCOPED_TRACE("rectangular hole: its four vertices");
    HoleTopology topology(RectangularHole());
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    int count = 0;
    VyrRawColldouble points;
    EXPECT_EQ(properties->ComputeRectangleCorners(count, points), S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(SamePoints(points, {{{30, 20, 0}}, {{70, 20, 0}}, {{70, 40, 0}}, {{30, 40, 0}}}, 1e-6));
    // Not an oblong: refused with an empty output.
    points.Append(1.0);
    EXPECT_EQ(properties->ComputeOblongCorners(count, points), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points.Size(), 0);
    // Four straight sides give no characteristic point: corners come from curved sides only.
    VyrQelMapOfObject corners;
    EXPECT_EQ(properties->GetCharacteristicPoints(corners, 1.0, 5.0), S_OK);
    EXPECT_EQ(Properties::GetNumberOfCorners(corners), 0);
    Properties::DeleteMapOfEdges(corners);
  }
  {
    SCOPED_TRACE("rounded rectangle: one point on each rounded corner");
    HoleTopology topology(RoundedRectangularHole());
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    int count = 0;
    VyrRawColldouble points;
    EXPECT_EQ(properties->ComputeRectangleCorners(count, points), S_OK);
    ASSERT_EQ(count, 4);
    // Each point lies on its quarter circle of radius 3.
    const double centres[4][2] = {{33, 23}, {67, 23}, {67, 37}, {33, 37}};
    for (int i = 1; i + 2 <= points.Size(); i += 3)
    {
      double nearest = 1e10;
      for (const auto& centre : centres)
        nearest = std::min(nearest, std::hypot(points[i] - centre[0], points[i + 1] - centre[1]));
      EXPECT_NEAR(nearest, 3.0, 0.05);
    }
  }
  {
    SCOPED_TRACE("slot: the middles of its round ends, then its four junctions");
    HoleTopology topology(Slot());
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    int count = 0;
    VyrRawColldouble points;
    EXPECT_EQ(properties->ComputeOblongCorners(count, points), S_OK);
    ASSERT_EQ(count, 6);
    VyrRawColldouble middles;
    VyrRawColldouble junctions;
    for (int i = 1; i <= 18; ++i)
      (i <= 6 ? middles : junctions).Append(points[i]);
    EXPECT_TRUE(SamePoints(middles, {{{cx - 20, cy, 0}}, {{cx + 20, cy, 0}}}, 0.05));
    EXPECT_TRUE(SamePoints(junctions, {{{cx - 15, cy - 5, 0}}, {{cx + 15, cy - 5, 0}}, {{cx + 15, cy + 5, 0}},
                                       {{cx - 15, cy + 5, 0}}},
                           1e-6));
    EXPECT_EQ(properties->ComputeRectangleCorners(count, points), E_FAIL);
    EXPECT_EQ(count, 0);
  }
}

TEST(HoleShapes, WideSlotsGetAMiddleCornerOnEachRoundEndNarrowOnesAtTheirJunctions)
{
  HoleTopology topology(Slot());
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->GetShape(), Properties::HoleShapeOblong);

  // Width 10 with a mesh size of 4: wider than 1.4 mesh sizes. Each round end is one regular arc:
  // its corner is the arc's middle.
  VyrQelArrayOfPtr corners;
  ASSERT_EQ(properties->ComputeCornersFromSides(corners, 1.0, 4.0, 0), S_OK);
  ASSERT_EQ(corners.Size(), 2);
  const double ends[2][3] = {{30.0, 30.0, 0.0}, {70.0, 30.0, 0.0}};
  for (void* entry : corners)
  {
    const auto* corner = static_cast<const Properties::SideAttribute*>(entry);
    EXPECT_EQ(corner->type, Properties::CurvedSide);
    EXPECT_NEAR(std::fabs(corner->radius), 5.0, 0.25);
    EXPECT_LT(std::min(Distance(corner->point, ends[0]), Distance(corner->point, ends[1])), 0.05);
  }

  // With a mesh size of 10 the slot is narrow (10 <= 14): its four junctions, none on the round ends.
  corners.RemoveAll();
  ASSERT_EQ(properties->ComputeCornersFromSides(corners, 1.0, 10.0, 0), S_OK);
  ASSERT_EQ(corners.Size(), 4);
  for (void* entry : corners)
  {
    auto* corner = static_cast<Properties::SideAttribute*>(entry);
    EXPECT_EQ(corner->type, Properties::CornerPoint);
    EXPECT_NEAR(std::fabs(corner->point[0] - 50.0), 15.0, 1e-6);
    EXPECT_NEAR(std::fabs(corner->point[1] - 30.0), 5.0, 1e-6);
    delete corner;
  }
}

TEST(HoleShapes, ARoundHoleGivesOneCornerThatAHoleContourDrops)
{
  HoleTopology topology(RoundHole());
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  // One curved side of the two half circles, of radius 10 all along: a single middle corner, which
  // a hole contour without extremity corners does not keep.
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 1);
  VyrQelArrayOfPtr corners;
  EXPECT_EQ(properties->ComputeCornersFromSides(corners, 1.0, 5.0, 0), S_OK);
  EXPECT_EQ(corners.Size(), 0);
  int created = -1;
  EXPECT_EQ(properties->CreateContourSubGeometries(1.0, 5.0, created), S_OK);
  EXPECT_EQ(created, 0);
}

TEST(HoleShapes, TheOperatorKeepsWhatAContourAlreadyHas)
{
  HoleTopology topology(RoundHole(), /*identify=*/false);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(nullptr), E_FAIL);
  EXPECT_EQ(VyrQelTopOperIdentify2DHoles::ComputeHoleSides(nullptr), E_FAIL);

  // Sides only, as for an external contour: no shape is tested.
  ASSERT_EQ(VyrQelTopOperIdentify2DHoles::ComputeHoleSides(hole), S_OK);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->IsHole(), 0);
  EXPECT_EQ(properties->GetHoleFace(), nullptr);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOther);
  EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusShapeDone));

  // Neither the static services nor the operator replace or classify it again.
  EXPECT_EQ(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(hole), S_OK);
  topology.Identify();
  EXPECT_EQ(topology.identified, S_OK);
  EXPECT_EQ(hole->Get2DHoleProperties(), properties);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOther);
}

// A record whose sides are known but whose shape was never classified answers the shape questions
// by classifying then: a question that fails changes nothing; the first that holds sets the kind and
// marks the shape done, after which the other questions answer no at once.
TEST(HoleShapes, AnUnclassifiedRecordClassifiesItselfWhenAsked)
{
  const struct
  {
    const char* name;
    VyrBody_var (*build)();
    Properties::HoleShape shape;
  } cases[] = {{"round hole", RoundHole, Properties::HoleShapeCircular},
               {"rectangular hole", RectangularHole, Properties::HoleShapeRectangular},
               {"slot", Slot, Properties::HoleShapeOblong}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    HoleTopology topology(c.build(), /*identify=*/false);
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = Properties::Create2DHoleProperties(hole, 1);
    ASSERT_NE(properties, nullptr);
    ASSERT_EQ(properties->IdentifyAllSides(-1.0), S_OK);
    ASSERT_FALSE(properties->HasStatus(Properties::HoleStatusShapeDone));

    double diameter = 0.0;
    double length = 0.0;
    double width = 0.0;
    // The questions of the other kinds fail and leave the record unclassified.
    if (c.shape != Properties::HoleShapeCircular)
    {
      EXPECT_EQ(properties->IsCircular(diameter), 0);
    }
    if (c.shape != Properties::HoleShapeOblong)
    {
      EXPECT_EQ(properties->IsOblong(length, width), 0);
    }
    if (c.shape != Properties::HoleShapeRectangular)
    {
      EXPECT_EQ(properties->IsRectangular(), 0);
    }
    EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusShapeDone));
    // The question of the hole's own kind holds and fixes the kind.
    if (c.shape == Properties::HoleShapeCircular)
    {
      EXPECT_EQ(properties->IsCircular(diameter), 1);
      EXPECT_NEAR(diameter, 20.0, 0.1);
    }
    else if (c.shape == Properties::HoleShapeOblong)
    {
      EXPECT_EQ(properties->IsOblong(length, width), 1);
      EXPECT_NEAR(length, 40.0, 0.2);
      EXPECT_NEAR(width, 10.0, 0.2);
    }
    else
    {
      EXPECT_EQ(properties->IsRectangular(), 1);
    }
    EXPECT_EQ(properties->GetShape(), c.shape);
    EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusShapeDone));
    EXPECT_EQ(properties->IsCircular(diameter), c.shape == Properties::HoleShapeCircular ? 1 : 0);
    EXPECT_EQ(properties->IsOblong(length, width), c.shape == Properties::HoleShapeOblong ? 1 : 0);
    EXPECT_EQ(properties->IsRectangular(), c.shape == Properties::HoleShapeRectangular ? 1 : 0);
  }
}

TEST(HoleShapes, TheFactoryRefusesWhatIsNoHole)
{
  HoleTopology topology(RoundHole(), /*identify=*/false);
  EXPECT_EQ(Properties::Create2DHoleProperties(nullptr, 1), nullptr);
  // The plate's outer boundary: its face is not made from a hole and its first edge is free.
  VyrQelTopFace* plate = nullptr;
  for (VyrQelTopFace* face = topology.loaded.Manager()->GetFirstFace(); face; face = face->GetNext())
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      plate = face;
  ASSERT_NE(plate, nullptr);
  // Its outer boundary, 320 long (the other contour is the hole).
  VyrQelTopFaceContour* outer = plate->GetFirstContour();
  while (outer && std::fabs(outer->GetLengthOnTess() - 320.0) > 1e-6)
    outer = static_cast<VyrQelTopFaceContour*>(outer->GetNext());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(Properties::Create2DHoleProperties(outer, 1), nullptr);
  EXPECT_EQ(outer->Get2DHoleProperties(), nullptr);
  // As an external contour it is analysed: four straight sides and no hole face.
  Properties* external = Properties::Create2DHoleProperties(outer, 0);
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(outer->Get2DHoleProperties(), external);
  EXPECT_TRUE(external->IsConvex());
  EXPECT_EQ(external->IdentifyAllSides(-1.0), S_OK);
  EXPECT_EQ(external->GetNumberOfLineSides(), 4);
  EXPECT_EQ(external->GetNumberOfCurvedSides(), 0);
  EXPECT_NEAR(external->GetTotalLineLength(), 320.0, 1e-6);
  double minimum = 0.0;
  double maximum = 0.0;
  external->GetLineSideLengths(minimum, maximum);
  EXPECT_NEAR(minimum, 60.0, 1e-6);
  EXPECT_NEAR(maximum, 100.0, 1e-6);
}

TEST(HoleShapes, MeasuresAnswerTheirCachesAndRatios)
{
  HoleTopology topology(RectangularHole());
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_NEAR(properties->GetPerimeter(), 120.0, 1e-6);
  EXPECT_NEAR(properties->GetArea(), 800.0, 1e-3);
  EXPECT_NEAR(properties->GetDiameter(), std::hypot(40.0, 20.0), 1e-3);
  // A cached answer stands until its bit is removed.
  properties->RemoveStatus(Properties::HoleStatusConvex);
  properties->AddStatus(Properties::HoleStatusNotConvex);
  EXPECT_FALSE(properties->IsConvex());
  properties->RemoveStatus(Properties::HoleStatusNotConvex);
  EXPECT_TRUE(properties->IsConvex());
  // Dropped dimensions are measured again.
  properties->InvalidateComputedData();
  double length = 0.0;
  double width = 0.0;
  double height = 0.0;
  EXPECT_EQ(properties->GetDimensions(length, width, height), S_OK);
  EXPECT_NEAR(length, 40.0, 1e-3);
  EXPECT_NEAR(width, 20.0, 1e-3);
  // Side statuses of a null record, then of a record: a bit taken off leaves the others.
  properties->AddSideStatus(nullptr, properties->SideStatusFlat);
  EXPECT_EQ(properties->HasSideStatus(nullptr, properties->SideStatusFlat), 0);
  properties->RemoveSideStatus(nullptr, properties->SideStatusFlat);
  Properties::SideAttribute record;
  properties->AddSideStatus(&record, properties->SideStatusFlat | properties->SideStatusTurning);
  properties->RemoveSideStatus(&record, properties->SideStatusTurning);
  EXPECT_NE(properties->HasSideStatus(&record, properties->SideStatusFlat), 0);
  EXPECT_EQ(properties->HasSideStatus(&record, properties->SideStatusTurning), 0);
}

TEST(HoleWashers, AHoleThatARingOfFacesSurroundsTakesAWasher)
{
  HoleTopology topology(VyrBodyBuilder::HalvedRectangleWithHole(100.0, 60.0, 10.0));
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  ASSERT_EQ(topology.contoured, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  VyrQelTopGlobalSpecifications* specifications = topology.loaded.Manager()->GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);

  // The two half circles end on the straight cuts, which leave them at right angles for 40.
  specifications->SetSimplificationSize(5.0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 1);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeCircular);
  // A cut shorter than the simplification size cannot guide a washer.
  specifications->SetSimplificationSize(45.0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 0);
  specifications->SetSimplificationSize(0.0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(nullptr), 0);

  // A hole already cleaned, or whose face has been collapsed or sewn on the support, takes none.
  specifications->SetSimplificationSize(5.0);
  VyrQelTopFace* face = hole->GetFace();
  ASSERT_NE(face, nullptr);
  hole->SetFlag(VyrQelTopFaceContourStatus::HoleCleaned);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 0);
  hole->SetNotFlag(VyrQelTopFaceContourStatus::HoleCleaned);
  for (const VyrQelTopFaceStatus status :
       {VyrQelTopFaceStatus::Collapsed, VyrQelTopFaceStatus::SewnOnTessSupport})
  {
    face->SetFlag(status);
    EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 0);
    face->SetNotFlag(status);
  }
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 1);

  // A round hole is no square hole: washer-able, but not rectangular.
  specifications->SetSimplificationSize(5.0);
  int count = -1;
  VyrRawColldouble corners;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OptimizeSquareHole(hole, count, corners), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OptimizeSquareHole(nullptr, count, corners), E_INVALIDARG);

  // The hole's edges lead to the hole contour, with its analysis.
  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < hole->GetNumberOfComponents(); ++i)
    edges.Append(hole->GetEdgeAt(i));
  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(none), nullptr);
  EXPECT_EQ(hole->GetEdgeAt(0)->IsInHoleContour(1), hole);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(edges), hole);
}

TEST(HoleWashers, APlainHoleHasNoRadialEdgesAndIsNoFlangeHole)
{
  HoleTopology topology(RectangularHole());
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  topology.loaded.Manager()->GetMeshSpecs()->SetSimplificationSize(5.0);
  // Four edges: no washer, and nothing to optimise (no corner, no failure).
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(hole), 0);
  int count = -1;
  VyrRawColldouble corners;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OptimizeSquareHole(hole, count, corners), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(corners.Size(), 0);
  // The plate lies flat around the hole: its edges are not folded, so it is a flange hole's kind.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::CheckFlangeHole(hole), 1);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::CheckFlangeHole(nullptr), 0);
  // A contour's own analysis comes back as it is.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(hole), hole->Get2DHoleProperties());
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(nullptr), nullptr);
}

// A teardrop hole is one closed edge with a right-angled corner at its vertex, where a slit leaves
// it straight on from one of the two stretches, so at right angles to the other.
struct TeardropCorner
{
  VyrQelTopEdge* hole = nullptr;  // the closed hole edge
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopEdge* slit = nullptr;
  // The hole edge leaves the corner along its upper stretch (and comes back along the lower one).
  bool leavesUpwards = false;
};

// The body's closed edge comes in two halves; the vertex between them, where no slit leaves, goes,
// so that the hole is one closed edge again. Then the corner, its slit and the way the hole edge
// leaves the corner, as its first point off the corner lies.
void MakeTeardropCorner(HoleTopology& topology, TeardropCorner& found)
{
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  ASSERT_EQ(topology.contoured, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  topology.loaded.Manager()->GetMeshSpecs()->SetSimplificationSize(5.0);
  topology.loaded.DomainsOnFaces();
  VyrQelListOfTopologicalObject edges;
  ASSERT_EQ(hole->GetCurrentEdges(3, edges), S_OK);
  edges.RemoveDuplicate();
  for (int i = 0; i < edges.Size() && edges.Size() == 2; ++i)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    static_cast<VyrQelTopEdge*>(edges.GetFastAt(i))->GetCurrentVertices(ends[0], ends[1]);
    for (VyrQelTopVertex* vertex : ends)
    {
      VyrQelListOfTopologicalObject slits;
      if (vertex && vertex->IsActive())
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, slits, 0x1003, 0);
      if (vertex && vertex->IsActive() && slits.Size() == 0)
      {
        ASSERT_EQ(topology.loaded.Inactivation(vertex)->Execute(), S_OK);
      }
    }
  }
  topology.Identify();
  edges.RemoveAll();
  ASSERT_EQ(hole->GetCurrentEdges(3, edges), S_OK);
  edges.RemoveDuplicate();
  ASSERT_EQ(edges.Size(), 1);
  found.hole = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  found.hole->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start, end);
  found.corner = start;
  // The slit is the one radial edge at the corner.
  VyrQelListOfTopologicalObject radials;
  start->GetConnected(VyrQelTopologicalDimension::Edge, radials, 0x1003, 0);
  ASSERT_EQ(radials.Size(), 1);
  found.slit = static_cast<VyrQelTopEdge*>(radials.GetFastAt(0));

  const VyrQelTessCurve* curve = found.hole->GetCurveOnSupport();
  ASSERT_NE(curve, nullptr);
  double corner[3];
  double next[3] = {0.0, 0.0, 0.0};
  curve->GetCoordinatesAt(0, corner);
  int i = 1;
  for (; i < curve->GetNumberOfPoints(); ++i)
  {
    curve->GetCoordinatesAt(i, next);
    if (Distance(corner, next) > 1e-3)
      break;
  }
  ASSERT_LT(i, curve->GetNumberOfPoints());
  found.leavesUpwards = next[1] > corner[1];
}

// The radial test measures the slit against the hole edge as it leaves its vertex, its first
// stretch: the hole takes a washer when that stretch is the one the slit is square to, and not when
// the slit goes straight on from it.
TEST(HoleWashers, TheRadialEdgeAtATeardropsCornerIsSquareToTheHoleEdgesFirstStretch)
{
  int washers = 0;
  for (const double slitAngle : {0.25 * pi, -0.25 * pi})
  {
    SCOPED_TRACE(slitAngle);
    HoleTopology topology(VyrBodyBuilder::RectangleWithSlitTeardrop(100.0, 60.0, 8.0, slitAngle),
                          /*identify=*/false);
    TeardropCorner teardrop;
    ASSERT_NO_FATAL_FAILURE(MakeTeardropCorner(topology, teardrop));
    // The slit rising to the upper right goes straight on from the lower stretch, square to the
    // upper one, and the other way round for the slit falling to the lower right.
    const bool squareToFirstStretch = teardrop.leavesUpwards == (slitAngle > 0.0);
    const unsigned char washer =
        VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(topology.Hole());
    EXPECT_EQ(washer, squareToFirstStretch ? 1 : 0);
    washers += washer;
  }
  EXPECT_EQ(washers, 1);
}

// The angle between a closed edge and an edge that leaves its vertex is that between the directions
// in which both leave the vertex: the closed edge's first stretch, or with closed edges taken at
// their end its last one. The slit ends at the corner, so its tangent there comes in, as the closed
// edge's does at its end. Straight on reads 180 degrees, square 90, whichever edge comes first.
TEST(HoleWashers, TheAngleBetweenATeardropsEdgeAndItsSlitIsThatOfTheStretchesLeavingTheCorner)
{
  for (const double slitAngle : {0.25 * pi, -0.25 * pi})
  {
    SCOPED_TRACE(slitAngle);
    HoleTopology topology(VyrBodyBuilder::RectangleWithSlitTeardrop(100.0, 60.0, 8.0, slitAngle),
                          /*identify=*/false);
    TeardropCorner teardrop;
    ASSERT_NO_FATAL_FAILURE(MakeTeardropCorner(topology, teardrop));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    teardrop.slit->GetCurrentVertices(start, end);
    ASSERT_EQ(end, teardrop.corner);
    ASSERT_NE(start, teardrop.corner);

    // The slit rising to the upper right goes straight on from the lower stretch.
    const bool straightOnFromFirst = teardrop.leavesUpwards != (slitAngle > 0.0);
    const double withFirst = straightOnFromFirst ? pi : 0.5 * pi;
    const double withLast = straightOnFromFirst ? 0.5 * pi : pi;
    const struct
    {
      double length;
      unsigned char onGeometry;
      unsigned char closedEdges;
      double expected;
    } cases[] = {
        {-1.0, 0, 0, withFirst},
        {0.0, 1, 0, withFirst},
        {-1.0, 0, 1, withLast},
    };
    for (const auto& c : cases)
    {
      SCOPED_TRACE(testing::Message() << "length " << c.length << ", on geometry " << int(c.onGeometry)
                                      << ", closed edges " << int(c.closedEdges));
      const double tolerance = 0.05;
      EXPECT_NEAR(
          teardrop.corner->GetAngle(teardrop.hole, teardrop.slit, c.length, c.onGeometry, c.closedEdges, 0),
          c.expected, tolerance);
      EXPECT_NEAR(
          teardrop.corner->GetAngle(teardrop.slit, teardrop.hole, c.length, c.onGeometry, c.closedEdges, 0),
          c.expected, tolerance);
    }
  }
}

TEST(HoleShapes, AConcaveHoleIsIdentifiedWithoutShape)
{
  // An L-shaped hole: its contour turns the other way at its inner corner.
  HoleTopology topology(VyrBodyBuilder::RectangleWithPolygonHole(
      100.0, 60.0, {{{30, 20}}, {{70, 20}}, {{70, 30}}, {{45, 30}}, {{45, 45}}, {{30, 45}}}));
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  EXPECT_EQ(topology.identified, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusNotConvex));
  EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusConvex));
  EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusShapeDone));
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOther);
  // Its sides are still known: six straight ones.
  EXPECT_EQ(properties->GetNumberOfLineSides(), 6);
  EXPECT_NEAR(properties->GetTotalLineLength(), 2.0 * (40.0 + 25.0), 1e-6);
  double diameter = 0.0;
  EXPECT_FALSE(properties->IsCircular(diameter));
  EXPECT_FALSE(properties->IsRectangular());
}

TEST(HoleShapes, AnArcTakesTheOtherCurvatureOnlyWhereTheContourTurnsBackAcrossItsStart)
{
  // A round hole of radius 12 about (50, 30) in eight arcs of 45 degrees, the first and the fifth
  // pressed in: each dent curves against the circle, and three round arcs run between the dents.
  constexpr double radius = 12.0;
  const double pressed = 2.0 * radius * std::cos(pi / 8.0) - radius;  // the dent's middle
  using Arc = std::array<std::array<double, 2>, 2>;                   // from, through
  std::vector<Arc> arcs;
  for (int k = 0; k < 8; ++k)
  {
    const double from = k * pi / 4.0;
    const double middle = from + pi / 8.0;
    const double reach = k % 4 == 0 ? pressed : radius;
    arcs.push_back(Arc{{{50.0 + radius * std::cos(from), 30.0 + radius * std::sin(from)},
                        {50.0 + reach * std::cos(middle), 30.0 + reach * std::sin(middle)}}});
  }
  HoleTopology topology(VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs));
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(properties->HasStatus(Properties::HoleStatusNotConvex));

  std::map<const VyrQelTopEdge*, const Properties::SideAttribute*> records;
  const VyrQelMapOfObject& sides = properties->GetMapOfSides();
  for (int k = 0; k < sides.GetCount(); ++k)
  {
    const void* side = nullptr;
    void* array = nullptr;
    ASSERT_TRUE(sides.GetElement(k, side, array));
    for (const auto* record : VyrTyped<const Properties::SideAttribute>(*static_cast<VyrQelArrayOfPtr*>(array)))
      records[record->edge] = record;
  }
  ASSERT_EQ(hole->GetNumberOfComponents(), 8);
  ASSERT_EQ(records.size(), 8u);
  // Along the contour the sign of a radius tells whether the contour turned back across the
  // junction with the edge before; a round arc after a round arc never did, whatever follows it.
  const double centre[3] = {50.0, 30.0, 0.0};
  const auto isDent = [&](const Properties::SideAttribute* record) {
    return Distance(record->point, centre) < radius - 1.0;
  };
  int dents = 0;
  for (int i = 0; i < 8; ++i)
  {
    const Properties::SideAttribute* record = records[hole->GetEdgeAt(i)];
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, Properties::CurvedSide);
    if (i == 0)
      continue;
    const Properties::SideAttribute* before = records[hole->GetEdgeAt(i - 1)];
    if (isDent(record))
    {
      ++dents;
      EXPECT_LT(record->radius, 0.0) << "the dent at component " << i;
    }
    else if (!isDent(before))
    {
      EXPECT_GT(record->radius, 0.0) << "the round arc at component " << i;
    }
  }
  EXPECT_GE(dents, 1);
}

namespace
{
void CheckRecordAndBoundary(HoleTopology& topology)
{
  ASSERT_EQ(topology.identified, S_OK);
  VyrQelTopOperatorManager* store = topology.loaded.Manager()->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  VyrQelTopOperStream* last = store->GetFirstRecord();
  while (last && last->GetNext())
    last = last->GetNext();
  ASSERT_NE(last, nullptr);
  // The operator number and the record version, each one item of 4 bytes after its length.
  const std::vector<unsigned char> record(last->GetBytes(), last->GetBytes() + last->GetLength());
  const std::vector<unsigned char> expected = {4, 0, 0, 0, 12, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(record, expected);

  // The plate's outer boundary is analysed as an external contour: its four sides, no shape.
  const VyrQelListOfTopologicalObject* outer = topology.loaded.Manager()->GetExternalContours();
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->Size(), 1);
  auto* boundary = static_cast<VyrQelTopFaceContour*>(outer->GetFastAt(0));
  Properties* properties = boundary->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->IsHole(), 0);
  EXPECT_EQ(properties->GetNumberOfLineSides(), 4);
  EXPECT_NEAR(properties->GetTotalLineLength(), 320.0, 1e-6);
  EXPECT_FALSE(properties->HasStatus(Properties::HoleStatusShapeDone));
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(boundary), properties);
}
}  // namespace

TEST(HoleShapes, TheOperatorRecordsItsVersionAndAnalysesTheOuterBoundaries)
{
  const int census = VyrQelTraceServices::GetCensusCount("VyrQelTop2DHoleProperties");
  auto topology = std::make_unique<HoleTopology>(RectangularHole());
  CheckRecordAndBoundary(*topology);
  // The hole and the outer boundary each hold one analysis, which goes with its contour.
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTop2DHoleProperties"), census + 2);
  topology.reset();
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTop2DHoleProperties"), census);
}

TEST(HoleShapes, SubGeometriesKeepTheCornersThatTheMeshSizesLeave)
{
  // A wide slot: one corner in the middle of each round end of radius 5, 7 from the ends of its edge.
  struct Case
  {
    const char* name;
    double minimum;
    double size;
    int points;
  };
  const Case cases[] = {
      {"both round ends keep their middle", 1.0, 4.0, 2},
      {"a radius above 2.5 mesh sizes is too large to matter", 1.0, 1.5, 0},
      {"a corner closer than 1.2 minimum sizes to a vertex goes", 6.0, 5.0, 0},
  };
  HoleTopology topology(Slot());
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    int points = -1;
    EXPECT_EQ(properties->CreateContourSubGeometries(test.minimum, test.size, points), S_OK);
    EXPECT_EQ(points, test.points);
  }
  VyrQelMapOfObject corners;
  EXPECT_EQ(properties->ComputeCornersHeuristic(corners, -1.0, 4.0, 0), E_FAIL);
}

namespace
{
// A plate loaded by the topology component itself, as a mesh request loads it before building: the
// hole faces are made and every hole identified on the way.
struct ComponentLoad
{
  explicit ComponentLoad(VyrBody_var of) : plate(std::move(of)), support(std::make_unique<VyrQelTessSupport>())
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(plate.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, pi / 4.0)))
      return;
    // The support stays as its building left it, open to the filling of the holes, as a mesh request
    // hands it to the load.
    host = new VyrObject("VyrTestLoadedHoleTopologyObj", "VyrQelTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(nullptr, support.get())))
      return;
    loaded = topology->Load();
  }
  ~ComponentLoad()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (host)
      host->Release();
  }
  ComponentLoad(const ComponentLoad&) = delete;
  ComponentLoad& operator=(const ComponentLoad&) = delete;

  // The contours of the faces made from holes.
  std::vector<VyrQelTopFaceContour*> Holes() const
  {
    std::vector<VyrQelTopFaceContour*> holes;
    VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
    for (VyrQelTopFace* face = manager ? manager->GetFirstFace() : nullptr; face; face = face->GetNext())
      if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) && face->GetFirstContour())
        holes.push_back(face->GetFirstContour());
    return holes;
  }

  VyrBody_var plate;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT loaded = E_FAIL;
};
}  // namespace

TEST(HoleShapes, ALoadIdentifiesARoundHoleAndAnOblongHole)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    Properties::HoleShape shape;
    double length;  // the diameter of a round hole
    double width;
  };
  const Case cases[] = {
      {"round hole of diameter 20", RoundHole, Properties::HoleShapeCircular, 20.0, 20.0},
      {"slot 40 x 10", Slot, Properties::HoleShapeOblong, 40.0, 10.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    ComponentLoad load(test.build());
    ASSERT_EQ(load.loaded, S_OK);
    ExpectTopologySound(*load.topology->GetTopologyManager());
    const std::vector<VyrQelTopFaceContour*> holes = load.Holes();
    ASSERT_EQ(holes.size(), 1U);
    Properties* properties = holes[0]->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->HasStatus(Properties::HoleStatusShapeDone));
    EXPECT_EQ(properties->GetShape(), test.shape);

    double diameter = -1.0;
    double length = -1.0;
    double width = -1.0;
    const bool round = test.shape == Properties::HoleShapeCircular;
    EXPECT_EQ(properties->IsCircular(diameter), round ? 1 : 0);
    EXPECT_EQ(properties->IsOblong(length, width), round ? 0 : 1);
    if (round)
      EXPECT_NEAR(diameter, test.length, 0.1);
    else
    {
      EXPECT_NEAR(length, test.length, 0.2);
      EXPECT_NEAR(width, test.width, 0.2);
    }
  }
}

TEST(HoleShapes, TheCircularTestOnTheGeometryNeedsCirclesOfOneDiameterAlongTheWholeContour)
{
  // The round hole's arcs are one circle; the slot's two round ends are a third of its outline, the
  // rounded rectangle's corners less, and the square corners' rectangle has no circle at all.
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    unsigned char circular;
    double diameter;
  };
  const Case cases[] = {
      {"round hole of diameter 20", RoundHole, 1, 20.0},
      {"slot 40 x 10", Slot, 0, -1.0},
      {"rectangular hole with rounded corners", RoundedRectangularHole, 0, -1.0},
      {"rectangular hole 40 x 20", RectangularHole, 0, -1.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    HoleTopology topology(test.build());
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    double diameter = 0.0;
    EXPECT_EQ(properties->ComputeCircularShapeOnGeom(diameter), test.circular);
    EXPECT_NEAR(diameter, test.diameter, 1e-6 * std::fabs(test.diameter));
  }
}

TEST(HoleShapes, TheCornerAngleAlongAContourEdgeIsStraightOnASideAndOpensWithTheWindowOnACircle)
{
  // The longest edge of each hole's contour, and the angle at its middle between the points a
  // window before and after it.
  const auto longest = [](VyrQelTopFaceContour* contour) {
    int count = 0;
    VyrQelTopEdgeUse** uses = contour->GetComponents(count);
    VyrQelTopEdgeUse* found = nullptr;
    for (int i = 0; i < count; ++i)
      if (!found || uses[i]->GetEdge()->GetLengthOnTess() > found->GetEdge()->GetLengthOnTess())
        found = uses[i];
    return found;
  };
  {
    SCOPED_TRACE("a side 40 long of the rectangle");
    HoleTopology topology(RectangularHole());
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    ASSERT_NE(topology.Hole(), nullptr);
    VyrQelTopEdgeUse* side = longest(topology.Hole());
    ASSERT_NE(side, nullptr);
    const double length = side->GetEdge()->GetLengthOnTess();
    EXPECT_NEAR(length, 40.0, 1e-6);
    EXPECT_NEAR(Properties::GetCornerAngle(side, 20.0, 5.0), 180.0, 1e-6);
    // The window must stay on the edge.
    EXPECT_EQ(Properties::GetCornerAngle(side, 4.0, 5.0), -1.0);
    EXPECT_EQ(Properties::GetCornerAngle(side, length - 4.0, 5.0), -1.0);
    EXPECT_EQ(Properties::GetCornerAngle(side, -1.0, 0.0), -1.0);
    EXPECT_EQ(Properties::GetCornerAngle(nullptr, 20.0, 5.0), -1.0);
  }
  {
    SCOPED_TRACE("an arc of the circle of radius 10");
    HoleTopology topology(RoundHole());
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    ASSERT_NE(topology.Hole(), nullptr);
    VyrQelTopEdgeUse* arc = longest(topology.Hole());
    ASSERT_NE(arc, nullptr);
    const double middle = arc->GetEdge()->GetLengthOnTess() / 2.0;
    // Three points an arc h apart on a circle of radius r make an angle of pi - h / r (for windows
    // over several segments of the tessellation).
    for (const double h : {5.0, 8.0})
      EXPECT_NEAR(Properties::GetCornerAngle(arc, middle, h), 180.0 - h / 10.0 * 180.0 / pi, 0.5) << h;
  }
}

TEST(HoleShapes, AStraightSideBreaksWhereItsCadCurvesTurnNotWhereTheirTessellationsDo)
{
  // A hole about 40 x 20 whose sides are shallow arcs, counter-clockwise from (30, 20), each bulging
  // outwards. The top side is two arcs of radius 600 meeting at (50, 40 + rise) at 178.2 degrees on
  // the CAD curves: above the 178 degrees at which a straight side breaks, so they stay one side.
  // The first pieces of their tessellations meet at less than 178 degrees.
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  const auto arc = [](std::array<double, 2> from, std::array<double, 2> to, double radius) {
    const double dx = to[0] - from[0];
    const double dy = to[1] - from[1];
    const double chord = std::hypot(dx, dy);
    const double sagitta = radius - std::sqrt(radius * radius - 0.25 * chord * chord);
    // Outwards is to the right of the way a counter-clockwise contour runs.
    return Arc{
        {from,
         {0.5 * (from[0] + to[0]) + sagitta * dy / chord, 0.5 * (from[1] + to[1]) - sagitta * dx / chord}}};
  };
  constexpr double radius = 600.0;
  constexpr double kinkDegrees = 1.8;  // how far the top arcs' tangents turn at their common vertex
  // The chords meet turned by 2 atan(rise / 20); each arc's tangent at an end lies half the arc's
  // turn, asin(half chord / radius), beyond its chord.
  const auto cadTurn = [&](double rise) {
    const double half = 0.5 * std::hypot(20.0, rise);
    return 2.0 * std::atan(rise / 20.0) - 2.0 * std::asin(half / radius);
  };
  double low = 0.0;
  double high = 2.0;
  for (int i = 0; i < 60; ++i)
    (cadTurn(0.5 * (low + high)) < kinkDegrees * pi / 180.0 ? low : high) = 0.5 * (low + high);
  const double rise = 0.5 * (low + high);
  const std::array<double, 2> top = {50.0, 40.0 + rise};
  const std::vector<Arc> arcs = {arc({30.0, 20.0}, {70.0, 20.0}, 1e4), arc({70.0, 20.0}, {70.0, 40.0}, 1e4),
                                 arc({70.0, 40.0}, top, radius), arc(top, {30.0, 40.0}, radius),
                                 arc({30.0, 40.0}, {30.0, 20.0}, 1e4)};
  HoleTopology topology(VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs));
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(hole->GetNumberOfComponents(), 5);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_FALSE(properties->HasStatus(Properties::HoleStatusSidesFailed));
  // Every edge is straight enough to be a line edge; the sides break at the four corners only.
  EXPECT_EQ(properties->GetNumberOfCurvedSides(), 0);
  EXPECT_EQ(properties->GetNumberOfLineSides(), 4);
  const VyrQelMapOfObject& sides = properties->GetMapOfSides();
  int twoEdged = 0;
  for (int k = 0; k < sides.GetCount(); ++k)
  {
    const void* side = nullptr;
    void* array = nullptr;
    ASSERT_TRUE(sides.GetElement(k, side, array));
    twoEdged += static_cast<const VyrQelTopWire*>(side)->GetNbEdge() == 2;
  }
  EXPECT_EQ(twoEdged, 1);
}

// The four double edges around a 20 by 20 insert of a 100 by 50 plate bound two contours, the
// plate's inner one and the insert's outer one: a washer follows the one of the longer offset,
// which is longer than the edges themselves. The plate's free border, with no double edge, and one
// insert side alone that is no loop give none.
TEST(HoleWashers, AWasherFollowsTheContourOfDoubleEdgesWithTheLongerOffset)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithInsert(
                                 100.0, 50.0, {{40.0, 15.0}, {60.0, 15.0}, {60.0, 35.0}, {40.0, 35.0}}),
                             10.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  VyrQelListOfTopologicalObject insert;
  VyrQelListOfTopologicalObject border;
  double insertLength = 0.0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->IsActive())
      continue;
    if (edge->IsDouble())
    {
      insert.Append(edge);
      insertLength += edge->GetLengthOnTess();
    }
    else
      border.Append(edge);
  }
  ASSERT_EQ(insert.Size(), 4);
  ASSERT_EQ(border.Size(), 4);
  ASSERT_NEAR(insertLength, 80.0, 1e-6);

  // The two active contours through the first insert edge, with their offset lengths.
  auto* first = static_cast<VyrQelTopEdge*>(insert.GetFastAt(0));
  std::vector<std::pair<VyrQelTopContour*, double>> contours;
  for (VyrQelTopEdgeUse* use = first->GetFirstUse(); use; use = use->GetNextRadial())
    if (VyrQelTopContour* contour = use->GetContour(); contour && contour->IsActive())
    {
      VyrQelTessCurve* polyline = contour->GetTessSupport();
      ASSERT_NE(polyline, nullptr);
      const int points = polyline->GetNumberOfPoints();
      polyline->Release();
      contours.emplace_back(contour, contour->GetOffsetLength(-1.0, points));
    }
  ASSERT_EQ(contours.size(), 2u);
  ASSERT_NE(contours[0].second, contours[1].second);
  const auto& longer = contours[0].second > contours[1].second ? contours[0] : contours[1];
  ASSERT_GE(longer.second, insertLength);

  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(insert), longer.first);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(border), nullptr);
  VyrQelListOfTopologicalObject side;
  side.Append(first);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(side), nullptr);
  // Three of the four sides are not a whole contour.
  VyrQelListOfTopologicalObject three;
  for (int i = 0; i < 3; ++i)
    three.Append(insert.GetFastAt(i));
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(three), nullptr);
}

// The face contours of a plate with an insert: the insert's own contour, of double edges, is no
// outside contour and is left without analysis; the plate's outer contour, of free edges used once,
// is analysed.
TEST(HoleWashers, OnlyAContourOfFreeEdgesIsAnalysedAsAnOutsideContour)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithInsert(
                                 100.0, 50.0, {{40.0, 15.0}, {60.0, 15.0}, {60.0, 35.0}, {40.0, 35.0}}),
                             10.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  VyrQelTopFaceContour* insideOfInsert = nullptr;
  VyrQelTopFaceContour* outerOfPlate = nullptr;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    {
      const VyrQelTopEdge* edge = contour->GetEdgeAt(0);
      ASSERT_NE(edge, nullptr);
      if (edge->IsDouble() && edge->GetLengthOnTess() < 25.0)
      {
        // The insert face has one contour; the plate's inner contour shares its edges.
        if (!face->GetFirstContour()->GetNext())
          insideOfInsert = contour;
      }
      else if (edge->IsFree())
        outerOfPlate = contour;
    }
  ASSERT_NE(insideOfInsert, nullptr);
  ASSERT_NE(outerOfPlate, nullptr);
  ASSERT_EQ(insideOfInsert->Get2DHoleProperties(), nullptr);
  ASSERT_EQ(outerOfPlate->Get2DHoleProperties(), nullptr);
  ASSERT_EQ(outerOfPlate->GetEdgeAt(0)->GetNumberOfEdgeUse(), 1);

  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(insideOfInsert), nullptr);
  EXPECT_EQ(insideOfInsert->Get2DHoleProperties(), nullptr);
  Properties* outer = VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(outerOfPlate);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer, outerOfPlate->Get2DHoleProperties());
}

// A slot 10 wide whose straight sides run from x = 35 to 65 and whose round ends are each made of
// two arcs of different radii (6.25 and 5.42, tangent to the straight sides, meeting in a slight
// kink): the radii of an end are too uneven for a circle, but the end keeps about one distance from
// the middle of its chord. It is still an oblong hole, as wide as the span of an end.
TEST(HoleShapes, ASlotWhoseEndsAreRoundButNotCircularIsOblongAsWideAsAnEnd)
{
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  // An arc about (cx, cy) from the angle `from` to `to` (radians), by its start and its middle.
  const auto arc = [](double cx, double cy, double r, double from, double to) {
    const double middle = 0.5 * (from + to);
    return Arc{{{cx + r * std::cos(from), cy + r * std::sin(from)},
                {cx + r * std::cos(middle), cy + r * std::sin(middle)}}};
  };
  // The straight sides: arcs of radius 1e5, which the analysis takes as straight.
  const double sag = 30.0 * 30.0 / (8.0 * 1e5);
  // The right end about the chord from (65, 25) to (65, 35), through the kink at (70, 27.5); the left
  // end is the same turned half a turn about the slot's centre.
  const double lowerRadius = 6.25;
  const double upperRadius = 81.25 / 15.0;
  const double kinkLow = std::atan2(27.5 - (25.0 + lowerRadius), 5.0);
  const double kinkHigh = std::atan2(27.5 - (35.0 - upperRadius), 5.0);
  const std::vector<Arc> arcs = {
      Arc{{{35.0, 25.0}, {50.0, 25.0 - sag}}},
      arc(65.0, 25.0 + lowerRadius, lowerRadius, -pi / 2.0, kinkLow),
      arc(65.0, 35.0 - upperRadius, upperRadius, kinkHigh, pi / 2.0),
      Arc{{{65.0, 35.0}, {50.0, 35.0 + sag}}},
      arc(35.0, 35.0 - lowerRadius, lowerRadius, pi / 2.0, pi + kinkLow),
      arc(35.0, 25.0 + upperRadius, upperRadius, pi + kinkHigh, 3.0 * pi / 2.0),
  };
  HoleTopology topology(VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs));
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  ASSERT_EQ(topology.identified, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->GetNumberOfLineSides(), 2);
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 2);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOblong);
  double length = -1.0;
  double width = -1.0;
  EXPECT_EQ(properties->IsOblong(length, width), 1);
  // The contour's diameter: across the centre between the points of the smaller arcs farthest out.
  EXPECT_NEAR(length, 2.0 * std::hypot(15.0 + upperRadius, 5.0 - upperRadius), 0.01);
  EXPECT_NEAR(width, 10.0, 1e-3);
}

// A round hole of radius 10 with one straight flat: a flat no longer than a tenth of the diameter
// leaves it round, with the diameter of its circle; a longer one makes it no circle at all.
TEST(HoleShapes, ARoundHoleWithAFlatStaysRoundWhileTheFlatIsShortAgainstItsDiameter)
{
  struct Case
  {
    double flat;  // the flat's length, a chord of the circle
    bool round;
  };
  for (const Case c : {Case{1.8, true}, Case{3.0, false}})
  {
    SCOPED_TRACE(c.flat);
    using Arc = std::array<std::array<double, 2>, 2>;  // from, through
    const double half = 0.5 * c.flat;
    const double below = std::sqrt(100.0 - half * half);  // the flat's distance from the centre
    // The flat along y = 30 - below, as an arc of radius 600, too wide and too short to turn for the
    // analysis, which takes it as straight; the round part from its end through the top of the circle
    // back to its start.
    const std::vector<Arc> arcs = {
        Arc{{{50.0 - half, 30.0 - below}, {50.0, 30.0 - below - c.flat * c.flat / (8.0 * 600.0)}}},
        Arc{{{50.0 + half, 30.0 - below}, {50.0, 40.0}}},
    };
    VyrBody_var body = VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs);
    ASSERT_TRUE(body != nullptr);
    HoleTopology topology(body);
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    ASSERT_EQ(topology.identified, S_OK);
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    ASSERT_EQ(properties->GetNumberOfLineSides(), 1);
    ASSERT_EQ(properties->GetNumberOfCurvedSides(), 1);
    EXPECT_EQ(properties->GetShape(), c.round ? Properties::HoleShapeCircular : Properties::HoleShapeOther);
    double diameter = -1.0;
    EXPECT_EQ(properties->IsCircular(diameter), c.round ? 1 : 0);
    if (c.round)
    {
      EXPECT_NEAR(diameter, 20.0, 0.05);
    }
  }
}

// A hole of four arcs bulging 2.73 out of the sides of a square 20 x 20 (or 20 x 20.2) centred at
// (50, 30): its shape factor, about 0.977, is just short of a circle's, so that only equal extents
// still make it round, with the contour's diameter.
TEST(HoleShapes, AHoleAlmostAsRoundAsACircleIsCircularOnlyWithEqualExtents)
{
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  struct Case
  {
    double halfHeight;
    bool round;
  };
  for (const Case c : {Case{10.0, true}, Case{10.1, false}})
  {
    SCOPED_TRACE(c.halfHeight);
    const double corners[4][2] = {{10.0, -c.halfHeight}, {10.0, c.halfHeight}, {-10.0, c.halfHeight},
                                  {-10.0, -c.halfHeight}};
    std::vector<Arc> arcs;
    for (int k = 0; k < 4; ++k)
    {
      const double* from = corners[k];
      const double* to = corners[(k + 1) % 4];
      const double mx = 0.5 * (from[0] + to[0]);
      const double my = 0.5 * (from[1] + to[1]);
      const double norm = std::hypot(mx, my);
      arcs.push_back(Arc{{{50.0 + from[0], 30.0 + from[1]},
                          {50.0 + mx + 2.73 * mx / norm, 30.0 + my + 2.73 * my / norm}}});
    }
    HoleTopology topology(VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs));
    ASSERT_EQ(topology.loaded.loaded, S_OK);
    ASSERT_EQ(topology.identified, S_OK);
    VyrQelTopFaceContour* hole = topology.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    ASSERT_EQ(properties->GetNumberOfLineSides(), 0);
    ASSERT_GE(properties->GetNumberOfCurvedSides(), 1);
    const double factor = properties->GetShapeFactor();
    ASSERT_TRUE(0.975 < factor && factor <= 0.98) << factor;
    EXPECT_EQ(properties->GetShape(), c.round ? Properties::HoleShapeCircular : Properties::HoleShapeOther);
    double diameter = -2.0;
    EXPECT_EQ(properties->IsCircular(diameter), c.round ? 1 : 0);
    EXPECT_DOUBLE_EQ(diameter, c.round ? hole->GetDiameterOnTess() : -1.0);
  }
}

// An oval hole of four arcs through points of an ellipse 20 x 14, two tight ones at the ends of its
// long axis and two wide ones along it: no shape, and one curved side whose arcs are too uneven to
// give a single middle corner. On the plane plate each arc keeps its corner, at its middle, and every
// corner makes a sub-geometry.
TEST(HoleShapes, AnOvalOfUnevenArcsKeepsACornerAtTheMiddleOfEachArc)
{
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  const auto onEllipse = [](double degrees) {
    const double t = degrees * pi / 180.0;
    return std::array<double, 2>{50.0 + 10.0 * std::cos(t), 30.0 + 7.0 * std::sin(t)};
  };
  std::vector<Arc> arcs;
  for (int k = 0; k < 4; ++k)
    arcs.push_back(Arc{{onEllipse(-45.0 + 90.0 * k), onEllipse(90.0 * k)}});
  VyrBody_var body = VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs);
  ASSERT_TRUE(body != nullptr);
  HoleTopology topology(body);
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  ASSERT_EQ(topology.identified, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOther);
  ASSERT_EQ(properties->GetNumberOfLineSides(), 0);
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 1);

  VyrQelMapOfObject corners;
  ASSERT_EQ(properties->GetCharacteristicPoints(corners, 1.0, 10.0), S_OK);
  std::vector<std::array<double, 3>> middles;
  for (int k = 0; k < 4; ++k)
  {
    const std::array<double, 2> at = onEllipse(90.0 * k);
    middles.push_back({at[0], at[1], 0.0});
  }
  VyrRawColldouble found;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* use = nullptr;
    void* array = nullptr;
    ASSERT_TRUE(corners.GetElement(k, use, array));
    for (const auto* record : VyrTyped<const Properties::SideAttribute>(*static_cast<VyrQelArrayOfPtr*>(array)))
      for (int c = 0; c < 3; ++c)
        found.Append(record->point[c]);
  }
  Properties::DeleteMapOfEdges(corners);
  EXPECT_TRUE(SamePoints(found, middles, 0.05));

  int points = -1;
  EXPECT_EQ(properties->CreateContourSubGeometries(1.0, 10.0, points), S_OK);
  EXPECT_EQ(points, 4);
}

// A rectangular hole 40 x 20 whose corners are rounded with radius 3, each quarter circle in two
// arcs of 45 degrees: a rounded corner of even arcs takes the middle of its whole side, the point at
// 45 degrees, and not the middle of one of its arcs.
TEST(HoleShapes, ARoundedCornerOfTwoEvenArcsGivesTheMiddleOfItsSide)
{
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  const double centres[4][2] = {{67, 23}, {67, 37}, {33, 37}, {33, 23}};
  // Counter-clockwise from the bottom side: each straight side as an arc of radius 600, which the
  // analysis takes as straight, then the two halves of the next rounded corner.
  std::vector<Arc> arcs;
  for (int k = 0; k < 4; ++k)
  {
    const double* from = centres[(k + 3) % 4];
    const double* to = centres[k];
    const double start = (k - 1) * pi / 2.0;  // the direction from a corner's centre to the side
    const std::array<double, 2> a{from[0] + 3.0 * std::cos(start), from[1] + 3.0 * std::sin(start)};
    const std::array<double, 2> b{to[0] + 3.0 * std::cos(start), to[1] + 3.0 * std::sin(start)};
    const double chord = std::hypot(b[0] - a[0], b[1] - a[1]);
    const double sag = chord * chord / (8.0 * 600.0);
    const std::array<double, 2> bulge{0.5 * (a[0] + b[0]) + sag * std::cos(start),
                                      0.5 * (a[1] + b[1]) + sag * std::sin(start)};
    arcs.push_back(Arc{{a, bulge}});
    for (int half = 0; half < 2; ++half)
    {
      const double t = start + half * pi / 4.0;
      const double m = t + pi / 8.0;
      arcs.push_back(Arc{{{to[0] + 3.0 * std::cos(t), to[1] + 3.0 * std::sin(t)},
                          {to[0] + 3.0 * std::cos(m), to[1] + 3.0 * std::sin(m)}}});
    }
  }
  VyrBody_var body = VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs);
  ASSERT_TRUE(body != nullptr);
  HoleTopology topology(body);
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->GetNumberOfLineSides(), 4);
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 4);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeRectangular);
  int count = 0;
  VyrRawColldouble points;
  EXPECT_EQ(properties->ComputeRectangleCorners(count, points), S_OK);
  EXPECT_EQ(count, 4);
  const double out = 3.0 / std::sqrt(2.0);
  EXPECT_TRUE(SamePoints(points,
                         {{{67 + out, 23 - out, 0}}, {{67 + out, 37 + out, 0}}, {{33 - out, 37 + out, 0}},
                          {{33 - out, 23 - out, 0}}},
                         0.02));
}

// A slot 10 wide whose round ends meet its straight sides at a kink of about 28 degrees (each end an
// arc through the middle of the end, 3 beyond the straight sides' ends): the ends do not run on
// from the straight sides, so the hole is no oblong.
TEST(HoleShapes, ASlotWhoseEndsMeetItsSidesAtAKinkIsNoOblong)
{
  using Arc = std::array<std::array<double, 2>, 2>;  // from, through
  const double sag = 30.0 * 30.0 / (8.0 * 600.0);      // straight sides as arcs of radius 600
  const std::vector<Arc> arcs = {
      Arc{{{35.0, 25.0}, {50.0, 25.0 - sag}}},
      Arc{{{65.0, 25.0}, {68.0, 30.0}}},
      Arc{{{65.0, 35.0}, {50.0, 35.0 + sag}}},
      Arc{{{35.0, 35.0}, {32.0, 30.0}}},
  };
  VyrBody_var body = VyrBodyBuilder::RectangleWithArcHole(100.0, 60.0, arcs);
  ASSERT_TRUE(body != nullptr);
  HoleTopology topology(body, false);
  ASSERT_EQ(topology.loaded.loaded, S_OK);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  topology.Identify();
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  ASSERT_EQ(topology.identified, S_OK);
  VyrQelTopFaceContour* hole = topology.Hole();
  ASSERT_NE(hole, nullptr);
  Properties* properties = hole->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->GetNumberOfLineSides(), 2);
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 2);
  EXPECT_EQ(properties->GetShape(), Properties::HoleShapeOther);
  double length = -1.0;
  double width = -1.0;
  EXPECT_EQ(properties->IsOblong(length, width), 0);
  EXPECT_NE(trace.find("CheckAngleBetweenCurveLineSides: tangency discontinuity"), std::string::npos) << trace;
}
