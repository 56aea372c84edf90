// The corners of the mapped-free specification on faces of sheets that the host meshed: the minimal
// variant takes them from the angles at the vertices alone, the full one from the rectangle that the
// face makes; and the dedicated specification takes a narrow rectangle whose long sides are free as
// a strip, turning the rectangle's corners so that the short sides come first.
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Point = std::array<double, 2>;
constexpr double kNear = 1e-6;

VyrHostOptions Quads(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::QuadDominant;
  return options;
}

// A sheet meshed by the host, with a mapped-free specification of the late type on its face.
struct SpecOnSheet
{
  SpecOnSheet(VyrBody_var sheet, double size, const char* lateType)
      : body(sheet), meshed(body.Get(), Quads(size))
  {
    if (!meshed.studio || meshed.faces.size() != 1)
      return;
    face = meshed.faces[0];
    handle = meshed.MakeSpec(face, size, lateType);
    spec = handle ? dynamic_cast<VyrEQelStMappedFreeSpec*>(handle->GetImpl()) : nullptr;
    if (spec)
      spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  }
  ~SpecOnSheet()
  {
    if (handle)
      handle->Release();
  }
  SpecOnSheet(const SpecOnSheet&) = delete;
  SpecOnSheet& operator=(const SpecOnSheet&) = delete;

  VyrBody_var body;
  VyrTestOpenStudio meshed;
  VyrIQelStPartition* face = nullptr;
  VyrIQelStSpec* handle = nullptr;
  VyrEQelStMappedFreeSpec* spec = nullptr;
};

Point At(VyrIQelStPartition* vertex)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  if (VyrQelStObject* node = vertex ? vertex->GetFirst(VyrQelStTypeNode) : nullptr)
    static_cast<VyrQelStNode*>(node)->GetCoordinates(xyz);
  return {xyz[0], xyz[1]};
}

// The corners' positions, sorted, so that the order the specification chose does not matter.
std::vector<Point> Positions(VyrQelStListOfPartitions& corners)
{
  std::vector<Point> positions;
  for (VyrIQelStPartition* corner : corners)
    positions.push_back(At(corner));
  std::sort(positions.begin(), positions.end());
  return positions;
}

std::vector<Point> Sorted(std::vector<Point> points)
{
  std::sort(points.begin(), points.end());
  return points;
}

bool SamePositions(const std::vector<Point>& a, const std::vector<Point>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i][0] - b[i][0]) > kNear || std::fabs(a[i][1] - b[i][1]) > kNear)
      return false;
  return true;
}

VyrBody_var Sheet(const std::vector<Point>& polygon)
{
  std::vector<std::array<double, 3>> corners;
  for (const Point& p : polygon)
    corners.push_back({p[0], p[1], 0.0});
  return VyrBodyBuilder::PolygonSheet(corners);
}

// The length of the first side of the loop that the corners cut.
double FirstSideLength(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners)
{
  VyrQelStListOfPartitions edges(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  double length = -1.0;
  if (SUCCEEDED(VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientation)) &&
      nbSides == 4)
  {
    length = 0.0;
    for (int i = sideStart[0]; i < sideStart[1]; ++i)
    {
      double edgeLength = 0.0;
      VyrQelStServices::ComputeLength(edges[i], edgeLength);
      length += edgeLength;
    }
  }
  delete[] sideStart;
  delete[] orientation;
  return length;
}
}  // namespace

TEST(MappedFreeCorners, TheMinimalVariantTakesTheFourSharpestVerticesWhenTheRestAreFlatEnough)
{
  // Angles at the vertices: the rectangle 90 x 4; the triangle's three; a shallow notch in the top
  // of the rectangle leaves 76, 76, 90, 90 and 208 (at most 240); a deep one 53, 53, 90, 90 and 254;
  // the regular pentagon 108 x 5 (the fifth below 120).
  struct Case
  {
    const char* name;
    std::vector<Point> polygon;
    std::vector<Point> corners;
    int exact;
  };
  const double r = 20.0;
  std::vector<Point> pentagon;
  for (int k = 0; k < 5; ++k)
    pentagon.push_back({r * std::cos(2.0 * std::numbers::pi * k / 5.0), r * std::sin(2.0 * std::numbers::pi * k / 5.0)});
  const Case cases[] = {
      {"rectangle", {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 1},
      {"triangle", {{0, 0}, {40, 0}, {0, 30}}, {{0, 0}, {40, 0}, {0, 30}}, 1},
      {"shallow notch", {{0, 0}, {40, 0}, {40, 20}, {20, 15}, {0, 20}}, {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 0},
      {"deep notch", {{0, 0}, {40, 0}, {40, 20}, {20, 5}, {0, 20}}, {}, 0},
      {"pentagon", pentagon, {}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecOnSheet on(Sheet(c.polygon), 5.0, VyrEQelStMappedFreeSpec::kMinimalObjLateType);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStListOfPartitions corners(10);
    int exact = -1;
    ASSERT_EQ(on.spec->CheckDomain(on.face, 0, corners, exact), S_OK);
    EXPECT_TRUE(SamePositions(Positions(corners), Sorted(c.corners)));
    if (!c.corners.empty())
    {
      EXPECT_EQ(exact, c.exact);
    }
  }
}

TEST(MappedFreeCorners, TheFullVariantTakesTheCornersOfTheRectangle)
{
  SpecOnSheet on(VyrTestBodies::Strip(40.0, 20.0), 5.0, VyrEQelStMappedFreeSpec::kObjLateType);
  ASSERT_NE(on.spec, nullptr);
  VyrQelStListOfPartitions corners(10);
  int exact = -1;
  ASSERT_TRUE(SUCCEEDED(on.spec->CheckDomain(on.face, 1, corners, exact)));
  EXPECT_TRUE(SamePositions(Positions(corners), Sorted({{0, 0}, {40, 0}, {40, 20}, {0, 20}})));
  EXPECT_EQ(exact, 1);
}

TEST(MappedFreeCorners, ANarrowRectangleIsAStripForTheDedicatedSpecificationOnly)
{
  // A 10 by 1 strip at size 1 has short sides of one element; 10 by 3 has three across, and
  // another specification than the dedicated one, or the minimal variant, never takes a strip.
  struct Case
  {
    const char* name;
    double width;
    const char* lateType;
    bool dedicated;
    bool eligible;
  };
  for (const Case& c : {Case{"a strip", 1.0, VyrEQelStMappedFreeSpec::kObjLateType, true, true},
                        Case{"three across", 3.0, VyrEQelStMappedFreeSpec::kObjLateType, true, false},
                        Case{"not dedicated", 1.0, VyrEQelStMappedFreeSpec::kObjLateType, false, false},
                        Case{"minimal", 1.0, VyrEQelStMappedFreeSpec::kMinimalObjLateType, true, false}})
  {
    SCOPED_TRACE(c.name);
    SpecOnSheet on(VyrTestBodies::Strip(10.0, c.width), 1.0, c.lateType);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecsManager* specs = on.meshed.studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    if (c.dedicated)
      specs->SetDedicatedSpec(on.handle);

    // The corners as the rectangle gives them, as the default mesh stores them.
    VyrQelStListOfPartitions corners(10);
    unsigned char isRectangle = 0;
    ASSERT_TRUE(SUCCEEDED(VyrQelExtIStPartition2D::RecognizeRectangle(on.face, 1.0, 30.0, isRectangle, corners)));
    ASSERT_EQ(corners.GetNumberOf(), 4);
    const double firstSide = FirstSideLength(on.face, corners);

    EXPECT_EQ(on.spec->IsAutoMappedEligible(on.face, corners), c.eligible);
    int nbModes = 0;
    const bool stored = SUCCEEDED(on.spec->GetNumberOfValues(VyrUnicodeString("PropagationMode"), nbModes)) &&
                        nbModes == 1;
    EXPECT_EQ(stored, c.eligible);
    if (c.eligible)
    {
      int mode = 0;
      on.spec->GetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);
      EXPECT_EQ(mode, 2);
      EXPECT_NEAR(FirstSideLength(on.face, corners), c.width, kNear);
    }
    else
    {
      EXPECT_NEAR(FirstSideLength(on.face, corners), firstSide, kNear);
    }
    if (c.dedicated)
      specs->SetDedicatedSpec(nullptr);
  }
}

TEST(MappedFreeCorners, TheAngleLimitsWidenTheStripTestOnlyWhenTheyAreGivenForBothElementKinds)
{
  // A 10 by 1 parallelogram whose corners lean 35 degrees off square: a rectangle, hence a strip,
  // only when the criteria set's angle limits 20 and 160 widen the 30 degrees of the rectangle
  // test. They do when the set gives each limit for triangles and for quadrangles; a limit given
  // for quadrangles alone leaves the test as it is.
  const double lean = 55.0 * std::numbers::pi / 180.0;
  const double dx = std::cos(lean);
  const double dy = std::sin(lean);
  VyrIQelCriterion* criteria[2] = {VyrQelCriterionServices::GetCriterion("MinAngle"),
                                   VyrQelCriterionServices::GetCriterion("MaxAngle")};
  const double limits[2] = {20.0, 160.0};
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  ASSERT_TRUE(criteria[0] && criteria[1] && triangle && quadrangle);

  for (const bool bothKinds : {true, false})
  {
    SCOPED_TRACE(bothKinds ? "triangles and quadrangles" : "quadrangles alone");
    SpecOnSheet on(Sheet({{0.0, 0.0}, {10.0, 0.0}, {10.0 + dx, dy}, {dx, dy}}), 1.0,
                   VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecsManager* specs = on.meshed.studio->GetSpecManager();
    VyrIQelCriteriaSet* set = on.meshed.studio->GetCriteriaSet();
    ASSERT_TRUE(specs && set);
    specs->SetDedicatedSpec(on.handle);

    std::vector<VyrQelCriterionRecord> kept[2];
    for (int c = 0; c < 2; ++c)
    {
      int count = 0;
      const VyrQelCriterionRecord* records = nullptr;
      if (SUCCEEDED(set->GetRecords(criteria[c], count, records)) && records)
        kept[c].assign(records, records + count);
      std::vector<VyrQelCriterionRecord> given(2);
      given[0].Connectivity = quadrangle;
      given[1].Connectivity = triangle;
      for (VyrQelCriterionRecord& record : given)
        record.FirstLimit = limits[c];
      if (!bothKinds)
        given.pop_back();
      set->AddCriterion(criteria[c], 1);
      ASSERT_EQ(set->SetRecords(criteria[c], static_cast<int>(given.size()), given.data()), S_OK);
    }

    VyrQelStListOfPartitions corners(10);
    EXPECT_EQ(on.spec->IsAutoMappedEligible(on.face, corners), bothKinds);

    for (int c = 0; c < 2; ++c)
      set->SetRecords(criteria[c], static_cast<int>(kept[c].size()), kept[c].data());
    specs->SetDedicatedSpec(nullptr);
  }
}
