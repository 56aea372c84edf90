// Whether a corner found inside an edge of a fillet-rib contour lies on a straight-enough side: the
// corner must lie near the middle of the span across the domain, and a span shorter than half the
// mesh size must not turn too much. Also the checks of a rectangle's corners that lead there, the
// opposite test of two corners and the plane faces of a rib.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using RuleManager = VyrQelTopFilletRibRuleManager;

// The edge of the contour whose tessellation passes within 0.05 of (x, y).
VyrQelTopEdge* EdgeThrough(VyrQelTopDomainContour* contour, double x, double y)
{
  for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const double length = curve->GetLength(-1);
    for (int k = 0; k <= 2000; ++k)
    {
      double p[3] = {0.0, 0.0, 0.0};
      int segment = 0;
      curve->GetCoorOnTess(length * k / 2000.0, segment, p);
      if (std::hypot(p[0] - x, p[1] - y) < 0.05)
        return edge;
    }
  }
  return nullptr;
}

// The abscissa along the edge's tessellation of its point nearest to (x, y).
double AbscissaOf(VyrQelTopEdge* edge, double x, double y)
{
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const double length = curve->GetLength(-1);
  double best = 0.0;
  double nearest = 1e30;
  for (int k = 0; k <= 2000; ++k)
  {
    double p[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    curve->GetCoorOnTess(length * k / 2000.0, segment, p);
    if (const double d = std::hypot(p[0] - x, p[1] - y); d < nearest)
    {
      nearest = d;
      best = length * k / 2000.0;
    }
  }
  return best;
}

struct Case
{
  const char* name;
  double x, y;      // the corner
  bool atVertex;    // the corner stands at the contour vertex there
  double meshSize;
  bool expected;
};

void RunCases(VyrBody_var body, double edgeX, double edgeY, const Case* begin, const Case* end)
{
  VyrTestBuiltTopology built(std::move(body), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelTopEdge* edge = EdgeThrough(contour, edgeX, edgeY);
  ASSERT_NE(edge, nullptr);
  for (const Case* c = begin; c != end; ++c)
  {
    SCOPED_TRACE(c->name);
    VyrQelTopVertex* vertex = nullptr;
    if (c->atVertex)
    {
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      edge->GetCurrentVertices(from, to);
      for (VyrQelTopVertex* candidate : {from, to})
      {
        double p[3] = {0.0, 0.0, 0.0};
        candidate->GetCoor(p);
        if (std::hypot(p[0] - c->x, p[1] - c->y) < 1e-6)
          vertex = candidate;
      }
      ASSERT_NE(vertex, nullptr);
    }
    const VyrQelTopPositionOnEdge corner(edge, AbscissaOf(edge, c->x, c->y), vertex);
    double xyz[3] = {0.0, 0.0, 0.0};
    corner.GetCoord(xyz);
    ASSERT_NEAR(std::hypot(xyz[0] - c->x, xyz[1] - c->y), 0.0, 0.05);
    EXPECT_EQ(RuleManager::IsPointOnEdgeOnRectangularSide(contour, &corner, c->meshSize), c->expected);
  }
}
}  // namespace

TEST(FilletRibSideCorner, ACornerOnAStraightSideNeedsToBeNearTheMiddleOfItsSpan)
{
  // The 60 x 30 plate's top edge; for a corner at its vertex (60, 30), the span runs on down the
  // right side to (60, 0) and its middle across the plate is (30, 15), 33.5 from the corner.
  const Case cases[] = {
      {"the middle of the side", 30.0, 30.0, false, 5.0, true},
      {"20 from the middle, half a size 2.5", 10.0, 30.0, false, 5.0, false},
      {"20 from the middle, half a size 50 within the side's 60", 10.0, 30.0, false, 100.0, true},
      {"half a size 100 beyond the side: a straight side does not turn", 10.0, 30.0, false, 200.0, true},
      {"at the vertex, half a size 30", 60.0, 30.0, true, 60.0, false},
      {"at the vertex, half a size 50 within the span's 90", 60.0, 30.0, true, 100.0, true},
      {"at the vertex, half a size 100 beyond the span", 60.0, 30.0, true, 200.0, true},
  };
  RunCases(VyrBodyBuilder::Rectangle(60.0, 30.0), 30.0, 30.0, std::begin(cases), std::end(cases));
}

TEST(FilletRibSideCorner, ASideShorterThanHalfTheSizeMustNotTurnMoreThan150Degrees)
{
  // A round lens over the chord from (0, 0) to (20, 0), 9.5 high on each side: arcs of radius 10.01,
  // each 30.4 long and turning through 174 degrees. The corner at the top of the upper arc is 9.5
  // from the chord's middle.
  const Case round[] = {
      {"half a size 20 within the arc", 10.0, 9.5, false, 40.0, true},
      {"half a size 40 beyond the arc, which turns 174", 10.0, 9.5, false, 80.0, false},
      {"half a size 4, the corner 9.5 from the middle", 10.0, 9.5, false, 8.0, false},
  };
  RunCases(VyrBodyBuilder::Lens(20.0, 19.0), 10.0, 9.5, std::begin(round), std::end(round));
  // A flat lens over a chord of 40, 5 high on each side: its arcs turn through 56 degrees.
  const Case flat[] = {
      {"half a size 100 beyond the arc, which turns 56", 20.0, 5.0, false, 200.0, true},
  };
  RunCases(VyrBodyBuilder::Lens(40.0, 10.0), 20.0, 5.0, std::begin(flat), std::end(flat));
}

TEST(FilletRibSideCorner, WithoutAContourOrAnEdgeTheCornerIsNoSideCorner)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelTopEdge* edge = EdgeThrough(contour, 30.0, 0.0);
  ASSERT_NE(edge, nullptr);
  const VyrQelTopPositionOnEdge corner(edge, 30.0, nullptr);
  const VyrQelTopPositionOnEdge nowhere(nullptr, 0.5, nullptr);
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(nullptr, &corner, 5.0));
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(contour, nullptr, 5.0));
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(contour, &nowhere, 5.0));
}

namespace
{
// The corners of the 60 x 30 plate: its vertices and two points inside its top edge.
struct PlateCorners
{
  explicit PlateCorners(VyrQelTopDomainContour* on) : contour(on)
  {
    const double vertices[4][2] = {{0.0, 0.0}, {60.0, 0.0}, {60.0, 30.0}, {0.0, 30.0}};
    for (int v = 0; v < 4; ++v)
      at[v] = Make(vertices[v][0], vertices[v][1], true);
    middle = Make(30.0, 30.0, false);
    offMiddle = Make(10.0, 30.0, false);
  }
  ~PlateCorners()
  {
    for (VyrQelTopPositionOnEdge* position : at)
      delete position;
    delete middle;
    delete offMiddle;
  }
  PlateCorners(const PlateCorners&) = delete;
  PlateCorners& operator=(const PlateCorners&) = delete;

  // A position at (x, y) on the contour edge through it, at that edge's vertex there when asked.
  VyrQelTopPositionOnEdge* Make(double x, double y, bool atVertex) const
  {
    // A vertex is taken on the side edge through it, any other point on the edge it lies on.
    const double inX = x == 0.0 ? 0.0 : (x == 60.0 ? 60.0 : x);
    const double inY = x == 0.0 || x == 60.0 ? (y == 0.0 ? 1.0 : 29.0) : y;
    VyrQelTopEdge* edge = EdgeThrough(contour, inX, inY);
    if (!edge)
      return nullptr;
    VyrQelTopVertex* vertex = nullptr;
    if (atVertex)
    {
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      edge->GetCurrentVertices(from, to);
      for (VyrQelTopVertex* candidate : {from, to})
      {
        double p[3] = {0.0, 0.0, 0.0};
        candidate->GetCoor(p);
        if (std::hypot(p[0] - x, p[1] - y) < 1e-6)
          vertex = candidate;
      }
      if (!vertex)
        return nullptr;
    }
    return new VyrQelTopPositionOnEdge(edge, AbscissaOf(edge, x, y), vertex);
  }

  VyrQelTopDomainContour* contour;
  VyrQelTopPositionOnEdge* at[4] = {};  // (0, 0), (60, 0), (60, 30), (0, 30)
  VyrQelTopPositionOnEdge* middle = nullptr;
  VyrQelTopPositionOnEdge* offMiddle = nullptr;
};

// The plate built, its contour and its corners.
struct Plate
{
  Plate() : built(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0) {}
  bool Ready()
  {
    if (built.built != S_OK || !built.Manager().GetFirstDomain())
      return false;
    contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
    if (!contour)
      return false;
    corners = std::make_unique<PlateCorners>(contour);
    for (VyrQelTopPositionOnEdge* position : corners->at)
      if (!position)
        return false;
    return corners->middle && corners->offMiddle;
  }
  VyrTestBuiltTopology built;
  VyrQelTopDomainContour* contour = nullptr;
  std::unique_ptr<PlateCorners> corners;
};

struct Entry
{
  int corner;  // 0 to 3: a vertex; 4: the top's middle; 5: 20 off the middle
  double angle;
};

VyrQelTopPositionOnEdge* Pick(const PlateCorners& corners, int i)
{
  return i < 4 ? corners.at[i] : (i == 4 ? corners.middle : corners.offMiddle);
}
}  // namespace

TEST(FilletRibSideCorner, TwoSharpOppositeCornersMakeNoRectangle)
{
  Plate plate;
  ASSERT_TRUE(plate.Ready());
  // The plate's diameter is its diagonal, 67.1, and half its length 90: (0, 0) faces (60, 30) but
  // not (0, 30), 30 away.
  struct RectangleCase
  {
    const char* name;
    std::vector<Entry> map;  // sharpest first
    int added;
    double firstAngle;
    unsigned char vertices;
    bool expected;
  };
  const RectangleCase cases[] = {
      {"corners must be vertices, one is not", {{4, 90}, {1, 90}, {2, 90}, {3, 90}}, 0, 90, 1, false},
      {"corners must be vertices, all are", {{0, 90}, {1, 90}, {2, 90}, {3, 90}}, 0, 90, 1, true},
      {"two new points, both sharp and opposite", {{0, 50}, {2, 50}, {1, 90}, {3, 90}}, 2, 100, 0, false},
      {"two new points, both sharp, side by side", {{0, 50}, {3, 50}, {1, 90}, {2, 90}}, 2, 100, 0, true},
      {"two new points, the second not sharp", {{0, 50}, {2, 70}, {1, 90}, {3, 90}}, 2, 100, 0, true},
      {"two new points, none sharper than the first angle", {{0, 50}, {2, 50}, {1, 90}, {3, 90}}, 2, 40, 0, true},
      {"one new point, not sharp", {{0, 70}, {2, 70}, {1, 90}, {3, 90}}, 1, 100, 0, true},
      {"one new point, both sharp and opposite", {{0, 50}, {2, 50}, {1, 90}, {3, 90}}, 1, 100, 0, false},
      {"one new point, both sharp, side by side", {{0, 50}, {3, 50}, {1, 90}, {2, 90}}, 0, 100, 0, true},
      {"one sharp point in the middle of a side", {{4, 50}, {1, 90}, {2, 90}, {3, 90}}, 1, 100, 0, true},
      {"one sharp point off the middle of a side", {{5, 50}, {1, 90}, {2, 90}, {3, 90}}, 1, 100, 0, false},
      {"three corners", {{0, 90}, {1, 90}, {2, 90}}, 0, 90, 0, false},
  };
  for (const RectangleCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelMapOfObject map;
    for (const Entry& entry : c.map)
      ASSERT_EQ(map.Add(Pick(*plate.corners, entry.corner), entry.angle), S_OK);
    VyrQelArrayOfPtr added;
    for (int i = 0; i < c.added; ++i)
      added.Append(plate.corners->at[i]);
    EXPECT_EQ(RuleManager::CheckRectangleValidity(plate.contour, map, 5.0, c.firstAngle, added, c.vertices),
              c.expected);
  }
  VyrQelMapOfObject map;
  for (VyrQelTopPositionOnEdge* position : plate.corners->at)
    map.Add(position, 90.0);
  const VyrQelArrayOfPtr none;
  EXPECT_TRUE(RuleManager::CheckRectangleValidity(plate.contour, map, 5.0, 90.0, none, 0));
  EXPECT_FALSE(RuleManager::CheckRectangleValidity(nullptr, map, 5.0, 90.0, none, 0));
  EXPECT_FALSE(RuleManager::CheckRectangleValidity(plate.contour, map, 0.0, 90.0, none, 0));
}

TEST(FilletRibSideCorner, CornersAreOppositeWithinTheirToleranceOfTheDiameterOrHalfTheLength)
{
  Plate plate;
  ASSERT_TRUE(plate.Ready());
  const PlateCorners& c = *plate.corners;
  // (0, 0) to (60, 0) is 60: 1.118 of the diagonal.
  EXPECT_TRUE(RuleManager::ArePointsOnContourOppositeSide(plate.contour, c.at[0], c.at[2], 0.05));
  EXPECT_TRUE(RuleManager::ArePointsOnContourOppositeSide(plate.contour, c.at[0], c.at[1], 0.2));
  EXPECT_FALSE(RuleManager::ArePointsOnContourOppositeSide(plate.contour, c.at[0], c.at[1], 0.1));
  EXPECT_FALSE(RuleManager::ArePointsOnContourOppositeSide(plate.contour, c.at[0], c.at[3], 0.2));
  EXPECT_FALSE(RuleManager::ArePointsOnContourOppositeSide(plate.contour, c.at[0], c.at[0], 0.2));
  EXPECT_FALSE(RuleManager::ArePointsOnContourOppositeSide(nullptr, c.at[0], c.at[2], 0.2));
}

TEST(FilletRibSideCorner, APlaneFaceFlaggedInARibLetsItsRectangleHaveAFlatFourthCorner)
{
  Plate plate;
  ASSERT_TRUE(plate.Ready());
  VyrQelTopDomain* domain = plate.built.Manager().GetFirstDomain();
  VyrQelTopFace* face = domain->GetIemeFace(0);
  ASSERT_NE(face, nullptr);
  VyrQelListOfTopologicalObject edges;
  face->GetBorderEdges(edges, 1);
  ASSERT_GT(edges.Size(), 0);
  const int border = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
  for (int i = 0; i < edges.Size(); ++i)
  {
    edges.GetFastAt(i)->SetNotFlag(VyrQelTopStatus::Constraint);
    edges.GetFastAt(i)->SetFlag(border);
  }
  VyrQelTopologicalObject* constrained = edges.GetFastAt(0);

  // The fourth corner is flat: only a rib of one boundary wire with a flagged plane face and a
  // constrained border takes it for a rectangle.
  VyrQelMapOfObject map;
  const double angles[4] = {90.0, 90.0, 90.0, 150.0};
  for (int i = 0; i < 4; ++i)
    map.Add(plate.corners->at[i], angles[i]);
  const auto recognised = [&](int wires) {
    return RuleManager::RecognizeFilletRibQuadrangle(&plate.built.algorithms, wires, plate.contour, 5.0, 0.5, map, 0);
  };
  struct FaceCase
  {
    const char* name;
    bool flagged, constraint, active;
    int wires;
    bool expected;
  };
  const FaceCase cases[] = {
      {"no flag", false, true, true, 1, false},
      {"no constrained border", true, false, true, 1, false},
      {"its constrained border inactive", true, true, false, 1, false},
      {"flagged with a constrained border", true, true, true, 1, true},
      {"flagged, two boundary wires", true, true, true, 2, false},
  };
  for (const FaceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.flagged ? face->SetFlag(64) : face->SetNotFlag(64);
    c.constraint ? constrained->SetFlag(VyrQelTopStatus::Constraint) : constrained->SetNotFlag(VyrQelTopStatus::Constraint);
    c.active ? constrained->SetFlag(VyrQelTopStatus::Active) : constrained->SetNotFlag(VyrQelTopStatus::Active);
    EXPECT_EQ(RuleManager::IsInTopRibWithPlaneFaces(domain), c.flagged && c.constraint && c.active);
    EXPECT_EQ(recognised(c.wires), c.expected);
  }
  constrained->SetFlag(VyrQelTopStatus::Active);
  face->SetNotFlag(64);
  EXPECT_FALSE(RuleManager::IsInTopRibWithPlaneFaces(nullptr));
}

TEST(FilletRibSideCorner, TheRectangleShortcutOnlyEmptiesItsCornerMap)
{
  Plate plate;
  ASSERT_TRUE(plate.Ready());
  VyrQelMapOfObject map;
  map.Add(plate.corners->Make(30.0, 30.0, false), 90.0);  // the map owns it now
  int count = 5;
  EXPECT_TRUE(RuleManager::RecognizeFilletRectangle(plate.contour, count, map));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(map.GetCount(), 0);
  count = 5;
  EXPECT_FALSE(RuleManager::RecognizeFilletRectangle(nullptr, count, map));
  EXPECT_EQ(count, 0);
}
