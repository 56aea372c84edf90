// The filters and moves that clean the raw corners of a contour, run on corner maps laid out by
// hand on the contours of loaded plates: which corner each filter takes away or keeps, and where
// the junctions of a narrow slot end up.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "RecordingVisu.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStSpec.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Properties = VyrQelTop2DHoleProperties;
using Record = Properties::SideAttribute;
using Point = std::array<double, 3>;

// A plate loaded with its hole faces made and every contour analysed.
struct AnalysedPlate
{
  explicit AnalysedPlate(VyrBody_var body) : loaded(std::move(body))
  {
    if (loaded.loaded != S_OK)
      return;
    VyrHandle<VyrQelTopOperCreateHoleContours> holes;
    holes.Attach(new VyrQelTopOperCreateHoleContours());
    holes->SetTopology(&loaded.topology);
    holes->ResetOperator();
    VyrHandle<VyrQelTopOperIdentify2DHoles> identification;
    identification.Attach(new VyrQelTopOperIdentify2DHoles());
    identification->SetTopology(&loaded.topology);
    analysed = SUCCEEDED(holes->Execute()) && SUCCEEDED(identification->Execute());
  }

  // The contour of the only face made from a hole.
  VyrQelTopFaceContour* Hole() const
  {
    std::vector<VyrQelTopFaceContour*> found;
    for (VyrQelTopFace* face = loaded.Manager()->GetFirstFace(); face; face = face->GetNext())
      if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
        found.push_back(face->GetFirstContour());
    return found.size() == 1 ? found[0] : nullptr;
  }

  // The only external contour.
  VyrQelTopFaceContour* Boundary() const
  {
    const VyrQelListOfTopologicalObject* outer = loaded.Manager()->GetExternalContours();
    return outer && outer->Size() == 1 ? static_cast<VyrQelTopFaceContour*>(outer->GetFastAt(0)) : nullptr;
  }

  VyrLoadedTopology loaded;
  bool analysed = false;
};

// A plate built up to its domains, each hole face's included, with every contour analysed.
struct BuiltPlate
{
  explicit BuiltPlate(VyrBody_var body) : built(std::move(body), 0.0, nullptr, true)
  {
    if (FAILED(built.built))
      return;
    VyrHandle<VyrQelTopOperIdentify2DHoles> identification;
    identification.Attach(new VyrQelTopOperIdentify2DHoles());
    identification->SetTopology(&built.topology);
    analysed = SUCCEEDED(identification->Execute());
  }

  VyrQelTopFaceContour* Hole()
  {
    std::vector<VyrQelTopFaceContour*> found;
    for (VyrQelTopFace* face = built.Manager().GetFirstFace(); face; face = face->GetNext())
      if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
        found.push_back(face->GetFirstContour());
    return found.size() == 1 ? found[0] : nullptr;
  }

  VyrTestBuiltTopology built;
  bool analysed = false;
};

// A corner map of one contour laid out by hand. Each corner goes to the use of the contour edge it
// lies on; the records of curved sides stay the test's, as the side map keeps them in use, and
// the extremity records belong to the map.
class CornerMap
{
public:
  explicit CornerMap(VyrQelTopFaceContour* on) : contour(on) {}
  ~CornerMap() { Properties::DeleteMapOfEdges(map); }
  CornerMap(const CornerMap&) = delete;
  CornerMap& operator=(const CornerMap&) = delete;

  void Curved(const Point& at, double radius, Properties::SideType type = Properties::CurvedSide)
  {
    Record& record = curved.emplace_back();
    record.radius = radius;
    record.type = type;
    record.status = 1;
    Place(at, &record);
  }

  void Extremity(const Point& at)
  {
    auto* record = new Record();
    record->radius = DBL_MAX;
    record->type = Properties::CornerPoint;
    Place(at, record);
  }

  // The corners left, in map order.
  std::vector<Point> Left() const
  {
    std::vector<Point> points;
    for (int k = 0; k < map.GetCount(); ++k)
    {
      const void* key = nullptr;
      void* value = nullptr;
      if (!map.GetElement(k, key, value) || !value)
        continue;
      const auto& array = *static_cast<VyrQelArrayOfPtr*>(value);
      for (int i = 1; i <= array.Size(); ++i)
        if (const auto* record = static_cast<const Record*>(array[i]))
          points.push_back({record->point[0], record->point[1], record->point[2]});
    }
    return points;
  }

  VyrQelMapOfObject map;
  bool placed = true;  // every corner found its edge

private:
  void Place(const Point& at, Record* record)
  {
    std::copy(at.begin(), at.end(), record->point);
    VyrQelTopEdgeUse* use = nullptr;
    double closest[3];
    double ratio = 0.0;
    double distance = 0.0;
    contour->ClosestPointOnContour(at.data(), nullptr, use, closest, ratio, distance, 0);
    if (!use || distance > 0.05)
    {
      placed = false;
      if (record->type == Properties::CornerPoint)
        delete record;
      return;
    }
    void* value = nullptr;
    if (map.Lookup(use, value) < 0)
    {
      value = new VyrQelArrayOfPtr();
      map.Add(use, value);
    }
    static_cast<VyrQelArrayOfPtr*>(value)->Append(record);
  }

  VyrQelTopFaceContour* contour;
  std::deque<Record> curved;
};

::testing::AssertionResult SamePoints(const std::vector<Point>& points, const std::vector<Point>& expected,
                                      double tolerance)
{
  if (points.size() != expected.size())
    return ::testing::AssertionFailure() << points.size() << " corners left for " << expected.size();
  for (std::size_t i = 0; i < points.size(); ++i)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(points[i][c] - expected[i][c]) > tolerance)
        return ::testing::AssertionFailure()
               << "corner " << i << " at " << points[i][0] << ", " << points[i][1] << " for "
               << expected[i][0] << ", " << expected[i][1];
  return ::testing::AssertionSuccess();
}

std::string Captured(const std::function<void()>& run)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  run();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return text;
}

// The count a step printed in the heuristic's summary, -1 when the line is missing.
int Count(const std::string& text, const std::string& label)
{
  const std::size_t at = text.find(label);
  if (at == std::string::npos)
    return -1;
  const std::size_t colon = text.find(':', at + label.size());
  return colon == std::string::npos ? -1 : std::stoi(text.substr(colon + 1));
}

// A rectangular hole 40 x 20 at the centre of a plate 100 x 60: its bottom side runs along y = 20
// from x = 30 to 70.
VyrBody_var RectangularHole()
{
  return VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 20.0, 0.0);
}
}  // namespace

TEST(HoleCornerFilters, AnExtremityCloseAfterACurvedCornerGoesOnlyWhenTheFlagAsks)
{
  AnalysedPlate plate(RectangularHole());
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  // An extremity before the curved corner, one 0.5 after it, one 2 after it; m = 1 reaches 1.1.
  const std::vector<Point> laid = {{40, 20, 0}, {50, 20, 0}, {50.5, 20, 0}, {52, 20, 0}};
  for (const unsigned char flag : {0, 1})
  {
    SCOPED_TRACE(flag);
    CornerMap corners(plate.Hole());
    corners.Extremity(laid[0]);
    corners.Curved(laid[1], 2.0);
    corners.Extremity(laid[2]);
    corners.Extremity(laid[3]);
    ASSERT_TRUE(corners.placed);
    std::string text;
    text =
        Captured([&] { EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 1.0, 4.0, flag), S_OK); });
    EXPECT_TRUE(
        SamePoints(corners.Left(), flag ? std::vector<Point>{laid[0], laid[1], laid[3]} : laid, 1e-9));
    EXPECT_EQ(Count(text, "Number of removed extremities corners near curve corners"), flag ? 1 : 0);
    // A hole contour leaves the external contours' steps out and counts nothing for them.
    EXPECT_EQ(Count(text, "Number of removed corners by angle at corner"), 0);
    EXPECT_EQ(Count(text, "Number of moved corners for boundary follow-up"), 0);
  }
}

TEST(HoleCornerFilters, OfTwoCurvedCornersTooCloseTheOneOfLargerRadiusGoes)
{
  AnalysedPlate plate(RectangularHole());
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  struct Case
  {
    const char* name;
    std::vector<std::pair<Point, double>> laid;  // corners on the bottom side, with their radii
    bool second;                                 // a corner on the top side makes a second entry
    std::vector<Point> left;
  };
  const Case cases[] = {
      {"the following corner has the larger radius",
       {{{50, 20, 0}, 2.0}, {{50.5, 20, 0}, 3.0}},
       false,
       {{50, 20, 0}}},
      {"the first one has it", {{{50, 20, 0}, -3.0}, {{50.5, 20, 0}, 2.0}}, false, {{50.5, 20, 0}}},
      {"on a tie the first one goes", {{{50, 20, 0}, 2.0}, {{50.5, 20, 0}, 2.0}}, false, {{50.5, 20, 0}}},
      {"far enough apart both stay",
       {{{50, 20, 0}, 2.0}, {{51.2, 20, 0}, 3.0}},
       false,
       {{50, 20, 0}, {51.2, 20, 0}}},
      // The last corner's next one is the first only while the map holds that single entry.
      {"the last and the first, alone in the map",
       {{{45, 20, 0}, 1.0}, {{50, 20, 0}, 1.5}, {{45.5, 20, 0}, 3.0}},
       false,
       {{45, 20, 0}, {50, 20, 0}}},
      {"the last and the first, beside another entry",
       {{{45, 20, 0}, 1.0}, {{50, 20, 0}, 1.5}, {{45.5, 20, 0}, 3.0}},
       true,
       {{45, 20, 0}, {50, 20, 0}, {45.5, 20, 0}, {50, 40, 0}}},
      {"one removal after another down to the last",
       {{{50, 20, 0}, 3.0}, {{50.5, 20, 0}, 2.0}, {{51, 20, 0}, 1.0}},
       false,
       {{51, 20, 0}}},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    CornerMap corners(plate.Hole());
    for (const auto& [at, radius] : test.laid)
      corners.Curved(at, radius);
    if (test.second)
      corners.Curved({50, 40, 0}, 1.0);
    ASSERT_TRUE(corners.placed);
    EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 1.0, 4.0, 0), S_OK);
    EXPECT_TRUE(SamePoints(corners.Left(), test.left, 1e-9));
  }
}

TEST(HoleCornerFilters, ACornerNearAVertexGoesWhereAnotherEdgeOfTheDomainRunsCloseBesideIt)
{
  // Two faces sewn along the diagonal from (0, 0) to (100, 20), 11.3 degrees above the bottom
  // side: at the vertex (0, 0) the free bottom side and the sewn diagonal nearly run together.
  AnalysedPlate plate(VyrBodyBuilder::PolygonSheets(
      {{{0, 0, 0}, {100, 0, 0}, {100, 20, 0}}, {{0, 0, 0}, {100, 20, 0}, {100, 60, 0}, {0, 60, 0}}}));
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Boundary(), nullptr);
  Properties* properties = plate.Boundary()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->IsHole(), 0);
  struct Case
  {
    const char* name;
    Point at;
    double minimum;
    bool stays;
  };
  // The diagonal lies 0.588 from (3, 0), 1.18 from (6, 0); the left side meets it at 78.7 degrees.
  const Case cases[] = {
      {"closer than the minimum size to the diagonal", {3, 0, 0}, 1.0, false},
      {"not closer than a smaller minimum size", {3, 0, 0}, 0.5, true},
      {"too far from the diagonal", {6, 0, 0}, 1.0, true},
      {"on the left side, at a wide angle to the diagonal", {0, 0.5, 0}, 0.2, true},
      {"closer than 1.2 minimum sizes to the vertex itself", {0, 1.1, 0}, 1.0, false},
      {"beyond the mesh size from the vertex", {0.5, 0, 0}, 0.2, true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    CornerMap corners(plate.Boundary());
    corners.Extremity(test.at);
    corners.Extremity({50, 60, 0});
    ASSERT_TRUE(corners.placed);
    // The last case's mesh size of 0.4 stops short of its corner 0.5 from the vertex.
    const double size = test.at[0] == 0.5 ? 0.4 : 10.0;
    EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, test.minimum, size, 0), S_OK);
    EXPECT_TRUE(SamePoints(
        corners.Left(),
        test.stays ? std::vector<Point>{test.at, {50, 60, 0}} : std::vector<Point>{{50, 60, 0}}, 1e-9));
  }
}

// Only an edge of the corner edge's own domain can take a corner near a vertex away. Three faces,
// each its own domain, meet at the origin: A in z = 0 with its free bottom side along x, B folded
// up from A along the y axis into the plane z = 0.3 x, and C going on in that plane below y = 0.
// The edge that B and C share leaves the origin 16.7 degrees above A's bottom side and passes 0.86
// from (3, 0, 0); it bounds no face of A's domain, so the corner there stays.
TEST(HoleCornerFilters, ACornerNearAVertexStaysBesideAnEdgeOfAnotherDomain)
{
  const Point corner = {3, 0, 0};
  const Point far = {30, 15, 0};
  BuiltPlate sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}},
                                                  {{0, 0, 0}, {0, 30, 0}, {30, 30, 9}, {30, 0, 9}},
                                                  {{0, 0, 0}, {30, 0, 9}, {30, -30, 9}, {0, -30, 0}}}));
  ASSERT_EQ(sheet.built.built, S_OK);
  ASSERT_TRUE(sheet.analysed);
  EXPECT_EQ(sheet.built.Active(VyrQelTopologicalDimension::Domain), 3);
  const VyrQelListOfTopologicalObject* outer = sheet.built.Manager().GetExternalContours();
  ASSERT_TRUE(outer && outer->Size() == 1);
  auto* boundary = static_cast<VyrQelTopFaceContour*>(outer->GetFastAt(0));
  Properties* properties = boundary->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  CornerMap corners(boundary);
  corners.Extremity(corner);
  corners.Extremity(far);
  ASSERT_TRUE(corners.placed);
  EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 1.0, 10.0, 0), S_OK);
  EXPECT_TRUE(SamePoints(corners.Left(), {corner, far}, 1e-9));
}

TEST(HoleCornerFilters, ACurvedCornerCloseToAnEdgeOfAnotherContourOfItsDomainGoes)
{
  // Two square faces side by side, a round hole of radius 9 at (30, 10) in the second: the hole
  // comes within 1 of the sewn side x = 20. The corner at 160 degrees round the hole lies 1.543
  // from that side and 3.13 from the hole's vertex at (21, 10).
  const double angle = 160.0 * std::numbers::pi / 180.0;
  const Point at = {30.0 + 9.0 * std::cos(angle), 10.0 + 9.0 * std::sin(angle), 0.0};
  struct Case
  {
    const char* name;
    bool domains;
    double minimum;
    bool stays;
  };
  const Case cases[] = {
      {"within 1.1 minimum sizes of the sewn side", true, 1.5, false},
      {"beyond them", true, 1.3, true},
      {"no domain holds the hole's edges yet", false, 1.5, true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    const VyrBody_var body = VyrBodyBuilder::RectangleGridWithHole(40.0, 20.0, 2, 1, 9.0);
    AnalysedPlate loaded(body);
    BuiltPlate built(body);
    ASSERT_TRUE(test.domains ? built.analysed : loaded.analysed);
    VyrQelTopFaceContour* hole = test.domains ? built.Hole() : loaded.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    CornerMap corners(hole);
    corners.Curved(at, 1.0);
    ASSERT_TRUE(corners.placed);
    std::string text;
    text = Captured(
        [&] { EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, test.minimum, 3.0, 0), S_OK); });
    EXPECT_EQ(corners.Left().size(), test.stays ? 1U : 0U);
    EXPECT_EQ(Count(text, "Number of removed corners by proximity between contours"), test.stays ? 0 : 1);
  }
}

TEST(HoleCornerFilters, OnAnExternalContourACornerWhereTheCurveRunsStraightGoes)
{
  // An annulus: its outer circle of radius 20 is the external contour. Over a window of half
  // width h a circle of radius r turns by 180 - h / r in radians, so a corner there stays below
  // 160 degrees only for a wide window.
  AnalysedPlate plate(VyrBodyBuilder::Annulus(20.0, 8.0));
  ASSERT_TRUE(plate.analysed);
  VyrQelTopFaceContour* boundary = plate.Boundary();
  ASSERT_NE(boundary, nullptr);
  Properties* properties = boundary->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  // Two corners on one arc, each away from the arc's ends (the circle's vertex lies on the x axis).
  const auto onCircle = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return Point{20.0 * std::cos(a), 20.0 * std::sin(a), 0.0};
  };
  struct Case
  {
    const char* name;
    double minimum;
    double size;
    bool stays;
  };
  // h = (m + s) / 2: 9 turns by 25.8 degrees (154.2 left), 2 by 5.7 (174.3 left).
  const Case cases[] = {
      {"a wide window sees the circle turn", 6.0, 12.0, true},
      {"a narrow window sees it run straight", 1.0, 3.0, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    CornerMap corners(boundary);
    corners.Curved(onCircle(60.0), 1.0);
    corners.Curved(onCircle(120.0), 1.0);
    ASSERT_TRUE(corners.placed);
    std::string text;
    text = Captured([&] {
      EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, test.minimum, test.size, 0), S_OK);
    });
    EXPECT_EQ(corners.Left().size(), test.stays ? 2U : 0U);
    EXPECT_EQ(Count(text, "Number of removed corners by angle at corner"), test.stays ? 0 : 2);
  }
  {
    SCOPED_TRACE("a lone corner on its edge is kept");
    CornerMap corners(boundary);
    corners.Curved(onCircle(60.0), 1.0);
    ASSERT_TRUE(corners.placed);
    EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 1.0, 3.0, 0), S_OK);
    EXPECT_EQ(corners.Left().size(), 1U);
  }
}

TEST(HoleCornerFilters, TheJunctionsOfANarrowSlotMoveRoundItsEndsUntilEachEndNeedsNoInnerNode)
{
  // A slot 40 x 10 at (50, 30): straight sides from x = 35 to 65 along y = 25 and 35, round ends
  // of radius 5. The junction corners sit on the contour's vertices, so a minimum size of 0 keeps
  // the filter near vertices from taking them first.
  AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, 5.0));
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  double length = 0.0;
  double width = 0.0;
  ASSERT_TRUE(properties->IsOblong(length, width));
  const std::vector<Point> junctions = {{35, 25, 0}, {65, 25, 0}, {35, 35, 0}, {65, 35, 0}};
  // Each junction moved by an arc of the given length round its end, away from its straight side.
  const auto moved = [&](double arc) {
    std::vector<Point> points;
    for (const Point& at : junctions)
    {
      const double side = at[0] < 50.0 ? -1.0 : 1.0;
      const double up = at[1] < 30.0 ? -1.0 : 1.0;
      points.push_back(
          {at[0] + side * 5.0 * std::sin(arc / 5.0), 30.0 + up * 5.0 * std::cos(arc / 5.0), 0.0});
    }
    return points;
  };
  struct Case
  {
    const char* name;
    double size;
    std::vector<Point> extra;  // corners laid after the four junctions
    std::vector<Point> left;
    int count;
    bool noSolution;
  };
  // With s = 8 each step is 0.4 and the threshold 4: at the tenth step the ends' middles come within
  // 4 of the junctions, and each end's 15.7 - 8 = 7.7 needs no inner node. With s = 10 (steps of
  // 0.5, threshold 5) the sixth step is the first to bring the junctions close enough.
  const Case cases[] = {
      {"mesh size 8", 8.0, {}, moved(4.0), 4, false},
      {"mesh size 10", 10.0, {}, moved(3.0), 4, false},
      {"a corner away from the junctions stays where it is", 8.0, {{50, 25, 0}}, {}, 4, false},
      {"a fifth corner on a junction",
       8.0,
       {{35, 25, 0}},
       {{35, 25, 0}, {35, 25, 0}, {65, 25, 0}, {35, 35, 0}, {65, 35, 0}},
       0,
       false},
      {"a wide slot for the mesh size", 4.0, {}, junctions, 0, false},
      {"a threshold of 10.5 that the ends' width of 10 cannot pass", 21.0, {}, junctions, 0, true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    CornerMap corners(plate.Hole());
    for (const Point& at : junctions)
      corners.Extremity(at);
    for (const Point& at : test.extra)
      corners.Extremity(at);
    ASSERT_TRUE(corners.placed);
    std::string text;
    text = Captured(
        [&] { EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 0.0, test.size, 0), S_OK); });
    EXPECT_EQ(Count(text, "Number of moved corners for oblong holes"), test.count);
    EXPECT_EQ(text.find("MoveCornersForOblongHoles: No solution found") != std::string::npos,
              test.noSolution);
    if (test.left.empty())
    {
      // The four junctions moved, in map order; the fifth corner kept its place.
      std::vector<Point> expected = moved(4.0);
      expected.insert(expected.end(), test.extra.begin(), test.extra.end());
      std::vector<Point> left = corners.Left();
      std::sort(left.begin(), left.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_TRUE(SamePoints(left, expected, 0.05));
    }
    else
    {
      std::vector<Point> left = corners.Left();
      std::vector<Point> expected = test.left;
      std::sort(left.begin(), left.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_TRUE(SamePoints(left, expected, 0.05));
    }
  }
}

// A hole whose first edge carries a studio specification is left to it: the wide slot, which at sizes
// 1 and 4 has a corner in the middle of each round end, then gets no corner and no sub-geometry.
TEST(HoleCornerFilters, AHoleWhoseFirstEdgeCarriesASpecificationGetsNoSubGeometry)
{
  for (const bool specified : {false, true})
  {
    SCOPED_TRACE(specified ? "with a hole specification" : "without");
    AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, 5.0));
    ASSERT_TRUE(plate.analysed);
    VyrQelTopFaceContour* hole = plate.Hole();
    ASSERT_NE(hole, nullptr);
    Properties* properties = hole->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    VyrQelListOfTopologicalObject current;
    hole->GetCurrentEdges(3, current);
    current.RemoveDuplicate();
    ASSERT_GT(current.Size(), 0);
    const unsigned first = current.GetFastAt(0)->GetTag();
    VyrTestStudio studio;
    VyrIQelStSpec* spec = nullptr;
    if (specified)
    {
      VyrQelExtIStPartition1D* partition = studio.AddLinePartition(first);
      ASSERT_NE(partition, nullptr);
      auto* partitions = new VyrTestPartitionsByTag();
      partitions->partitions[first] = partition;
      plate.loaded.Manager()->SetPartitionManager(partitions);
      partitions->Release();
      spec = VyrTestActiveSpecOn(studio.studio, partition, "VyrQelStudioHoleSpecObj");
      ASSERT_NE(spec, nullptr);
    }
    int points = -1;
    EXPECT_EQ(properties->CreateContourSubGeometries(1.0, 4.0, points), S_OK);
    EXPECT_EQ(points, specified ? 0 : 2);
    plate.loaded.Manager()->SetPartitionManager(nullptr);
    if (spec)
      spec->Release();
  }
}

TEST(HoleSides, TheMapOfWiresCodesEachSideByItsKind)
{
  // A rectangular hole 40 x 20 whose corners are quarter circles of radius 3.
  AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 20.0, 3.0));
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->GetNumberOfLineSides(), 4);
  ASSERT_EQ(properties->GetNumberOfCurvedSides(), 4);
  const VyrQelMapOfObject& sides = properties->GetMapOfSides();
  // A curved side whose first record holds radii a thousand times apart is coded apart.
  Record* hybrid = nullptr;
  for (int k = 0; k < sides.GetCount() && !hybrid; ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (sides.GetElement(k, key, value) && value)
    {
      auto* first = static_cast<Record*>(static_cast<VyrQelArrayOfPtr*>(value)->GetFirst());
      if (first && first->type == Properties::CurvedSide)
        hybrid = first;
    }
  }
  ASSERT_NE(hybrid, nullptr);
  for (const unsigned char flag : {0, 1})
  {
    SCOPED_TRACE(flag);
    hybrid->hybrid = flag;
    VyrQelMapOfObject wires;
    properties->GetMapOfWires(wires);
    ASSERT_EQ(wires.GetCount(), 8);
    int counts[4] = {0, 0, 0, 0};
    for (int k = 0; k < wires.GetCount(); ++k)
    {
      const void* key = nullptr;
      int code = 0;
      ASSERT_TRUE(wires.GetElement(k, key, code));
      ASSERT_GE(code, 1);
      ASSERT_LE(code, 3);
      ++counts[code];
    }
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], flag ? 3 : 4);
    EXPECT_EQ(counts[3], flag ? 1 : 0);
  }
  hybrid->hybrid = 0;
}

TEST(HoleSides, TheSmallestRadiusPointOfACurvedSideGivesWayToItsMiddleByMode)
{
  // The slot's round ends: half circles of radius 5 about (35, 30) and (65, 30).
  AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, 5.0));
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  const VyrQelMapOfObject& sides = properties->GetMapOfSides();
  VyrQelTopWire* end = nullptr;
  for (int k = 0; k < sides.GetCount() && !end; ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (sides.GetElement(k, key, value) &&
        Properties::GetSideType(static_cast<VyrQelArrayOfPtr*>(value)) == Properties::CurvedSide)
      end = static_cast<VyrQelTopWire*>(const_cast<void*>(key));
  }
  ASSERT_NE(end, nullptr);
  double middle[3];
  ASSERT_TRUE(SUCCEEDED(end->GetCoor(0.5 * end->GetLength(), middle)));
  EXPECT_NEAR(std::fabs(middle[0] - 50.0), 20.0, 0.05);  // the tip of the round end
  EXPECT_NEAR(middle[1], 30.0, 0.05);

  // Records laid by hand along that side: their points stand for where each smallest radius lies.
  const auto curved = [](double radius, double x) {
    Record record;
    record.type = Properties::CurvedSide;
    record.radius = radius;
    record.point[0] = x;
    return record;
  };
  Record one = curved(5.0, 1.0);
  Record small = curved(-2.0, 2.0);
  Record tie = curved(2.0, 3.0);
  Record large = curved(3.0, 4.0);
  Record near = curved(2.1, 5.0);
  Record line;
  line.type = Properties::LineSide;
  struct Case
  {
    const char* name;
    std::vector<Record*> records;
    int mode;
    int answer;
    double x;  // -1 for the side's middle
  };
  const Case cases[] = {
      {"a single record in mode 0", {&one}, 0, 1, 1.0},
      {"a single record in mode 2", {&one}, 2, 1, -1.0},
      {"radii far apart, the first smallest on a tie", {&small, &tie, &large}, 0, 1, 2.0},
      {"radii far apart in mode 1", {&small, &tie, &large}, 1, 1, -1.0},
      {"radii within 10 percent", {&small, &near}, 0, 1, -1.0},
      {"a straight record", {&small, &line}, 0, 0, 0.0},
      {"no record", {}, 0, 0, 0.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrQelArrayOfPtr records;
    for (Record* record : test.records)
      records.Append(record);
    double point[3] = {9.0, 9.0, 9.0};
    EXPECT_EQ(properties->GetMinCurveSidePosition(end, &records, point, test.mode), test.answer);
    if (test.x < 0.0)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(point[c], middle[c], 1e-9);
    else
    {
      EXPECT_EQ(point[0], test.x);
      EXPECT_EQ(point[1], 0.0);
    }
    records.RemoveAll();
  }
  double point[3] = {9.0, 9.0, 9.0};
  VyrQelArrayOfPtr records;
  records.Append(&one);
  EXPECT_EQ(properties->GetMinCurveSidePosition(nullptr, &records, point, 0), 0);
  EXPECT_EQ(point[0], 0.0);
  records.RemoveAll();
}

TEST(HoleSides, AVeryShortSideBetweenTwoCurvedSidesMergesWithThem)
{
  // A hole 40 x 10 whose corners are rounded by nearly half its width: each round end is two
  // quarter circles with a short straight side between them, 10 - 2 r long.
  struct Case
  {
    const char* name;
    double radius;
    int lineSides;
    int curvedSides;
  };
  const Case cases[] = {
      {"a side of 0.1, under 0.2 and a twentieth of its neighbours", 4.95, 2, 2},
      {"a side of 0.4 stays a side", 4.8, 4, 4},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, test.radius));
    ASSERT_TRUE(plate.analysed);
    ASSERT_NE(plate.Hole(), nullptr);
    Properties* properties = plate.Hole()->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetNumberOfLineSides(), test.lineSides);
    EXPECT_EQ(properties->GetNumberOfCurvedSides(), test.curvedSides);
    const double shortSide = 10.0 - 2.0 * test.radius;
    const bool merged = test.curvedSides == 2;
    // The merged ends hold their two arcs and the short side between them.
    EXPECT_NEAR(properties->GetTotalCurvedLength(),
                2.0 * std::numbers::pi * test.radius + (merged ? 2.0 * shortSide : 0.0), 0.05);
    const VyrQelMapOfObject& sides = properties->GetMapOfSides();
    int mergedSides = 0;
    for (int k = 0; k < sides.GetCount(); ++k)
    {
      const void* key = nullptr;
      void* value = nullptr;
      if (!sides.GetElement(k, key, value) || !value)
        continue;
      const auto& records = *static_cast<VyrQelArrayOfPtr*>(value);
      if (Properties::GetSideType(&records) != Properties::MergedCurvedSide)
        continue;
      ++mergedSides;
      EXPECT_EQ(records.Size(), 3);
      EXPECT_EQ(static_cast<const VyrQelTopWire*>(key)->GetEdges().Size(), 3);
      for (int i = 1; i <= records.Size(); ++i)
        EXPECT_EQ(static_cast<const Record*>(records[i])->type, Properties::MergedCurvedSide);
    }
    EXPECT_EQ(mergedSides, merged ? 2 : 0);
  }
}

TEST(HoleCornerDisplay, TheCornersOfAContourAreDrawnWithTheirRadii)
{
  // The wide slot at sizes 1 and 4 keeps one corner in the middle of each round end of radius 5.
  AnalysedPlate plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 40.0, 10.0, 5.0));
  ASSERT_TRUE(plate.analysed);
  ASSERT_NE(plate.Hole(), nullptr);
  Properties* properties = plate.Hole()->Get2DHoleProperties();
  ASSERT_NE(properties, nullptr);
  VyrTestRecordingVisu visu;
  EXPECT_EQ(properties->VisualizeContour(1.0, 4.0, 1, &visu), 0);
  ASSERT_EQ(visu.points.size(), 2U);
  ASSERT_EQ(visu.texts.size(), 2U);
  for (std::size_t i = 0; i < visu.points.size(); ++i)
  {
    // A corner of a curved side in the second colour, labelled with its radius.
    EXPECT_EQ(visu.points[i].colour, 243);
    EXPECT_NEAR(std::fabs(visu.points[i].at[0] - 50.0), 20.0, 0.05);
    EXPECT_NEAR(visu.points[i].at[1], 30.0, 0.05);
    EXPECT_EQ(visu.texts[i].at, visu.points[i].at);
    EXPECT_NEAR(std::stod(visu.texts[i].text), 5.0, 0.05);
  }
  // Without the filters a raw corner shows too; without a visualisation nothing is drawn.
  VyrTestRecordingVisu raw;
  EXPECT_EQ(properties->VisualizeContour(6.0, 5.0, 0, &raw), 0);
  VyrTestRecordingVisu filtered;
  EXPECT_EQ(properties->VisualizeContour(6.0, 5.0, 1, &filtered), 0);
  EXPECT_GT(raw.points.size(), filtered.points.size());
  EXPECT_EQ(properties->VisualizeContour(1.0, 4.0, 1, nullptr), 0);
}

TEST(HoleCornerFilters, TwoCurvedCornersTooCloseAtTheTipOfANarrowToothSpreadDownItsFlanks)
{
  // A plate 100 x 40: its bottom side, one edge, runs out into a tooth 12 long whose tip is 4 wide
  // (corners at (48, -12) and (52, -12)), its flanks leaning out by 15 degrees; its top side, one
  // edge, has the same shape cut into the plate (corners at (52, 28) and (48, 28)). At the mesh
  // size 10 no node fits between the corners of a tip. At the tooth the curve a mesh size beyond
  // each corner makes 105 degrees with the other corner: the two move apart along the flanks by
  // four quarters of the mesh size each, 10 down them. The notch opens the other way round, 255
  // degrees, and keeps its corners. In the second plate the tooth's edge runs against the
  // boundary, so that its corners come in the other order along the edge.
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string data = std::string(source ? source : ".") + "/tests/VyrQelTopology/data/";
  const double lean = 15.0 * std::numbers::pi / 180.0;
  const double down = 10.0 * std::cos(lean);
  const double out = 10.0 * std::sin(lean);
  struct Case
  {
    const char* name;
    const char* file;
    Point a;
    Point b;
    bool along;  // the edge runs with the boundary
    std::vector<Point> left;
    int moved;
  };
  const Case cases[] = {
      {"the tooth", "notched-plate.step", {48, -12, 0}, {52, -12, 0}, true,
       {{48 - out, -12 + down, 0}, {52 + out, -12 + down, 0}}, 1},
      {"the notch", "notched-plate.step", {52, 28, 0}, {48, 28, 0}, true, {{52, 28, 0}, {48, 28, 0}}, 0},
      {"the tooth on an edge running against the boundary", "notched-plate-reversed.step", {48, -12, 0},
       {52, -12, 0}, false, {{48 - out, -12 + down, 0}, {52 + out, -12 + down, 0}}, 1},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((data + test.file).c_str(), body, &message), S_OK) << message;
    AnalysedPlate plate(body);
    ASSERT_TRUE(plate.analysed);
    VyrQelTopFaceContour* boundary = plate.Boundary();
    ASSERT_NE(boundary, nullptr);
    Properties* properties = boundary->Get2DHoleProperties();
    ASSERT_NE(properties, nullptr);
    CornerMap corners(boundary);
    corners.Curved(test.a, 1.0);
    corners.Curved(test.b, 1.0);
    ASSERT_TRUE(corners.placed);
    const void* use = nullptr;
    void* laid = nullptr;
    ASSERT_EQ(corners.map.GetCount(), 1);
    ASSERT_TRUE(corners.map.GetElement(0, use, laid));
    EXPECT_EQ(static_cast<const VyrQelTopEdgeUse*>(use)->IsPositive() != 0, test.along);
    const std::string text = Captured([&] {
      EXPECT_EQ(properties->ComputeCornersHeuristic(corners.map, 1.0, 10.0, 0), S_OK);
    });
    EXPECT_EQ(Count(text, "Number of moved corners for boundary follow-up"), test.moved);
    EXPECT_TRUE(SamePoints(corners.Left(), test.left, 0.01));
  }
}
