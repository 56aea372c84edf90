// The side choice of the propagation operator, rule by rule: each row gives an area the facts that
// make one rule of the cascade decide, and the side that rule gives up.

#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Operator = VyrQelTopAreaOperSimplifyPropagation;
using Criterion = Operator::SideChoiceInputs::Criterion;

constexpr double kDegree = std::numbers::pi / 180.0;

// An area's answers, set by each row; a criterion that is not set holds for no side.
struct ScriptedArea : Operator::SideChoiceInputs
{
  std::map<int, Criterion> criteria;
  std::vector<int> failing;
  bool tangency[2] = {false, false};
  bool withoutSpec[2] = {false, false};
  int kept[2] = {2, 3};  // CheckSideInactivation answer when side 1, side 2 is kept
  double normalRatio[2] = {0.0, 0.0};
  bool below60[2] = {false, false};
  int configuration = 0;
  double width[2] = {1.0, 0.8};  // max, min
  double chainSide[2] = {0.0, 0.0};
  int verified[2] = {0, 0};
  bool differentCurves = false;
  double lens = -1.0;
  bool sameFillet = false;
  double otherAreas = 1e300;
  double faceAngle[2] = {30.0, 30.0};
  std::vector<int> asked;

  HRESULT Evaluate(int c, Criterion& outcome) override
  {
    asked.push_back(c);
    for (int f : failing)
      if (f == c)
        return E_FAIL;
    outcome = criteria.count(c) ? criteria[c] : Criterion();
    return S_OK;
  }
  bool HasFreeEdgeTangency(int side) override { return tangency[side - 1]; }
  bool IsWithoutSpec(int side) override { return withoutSpec[side - 1]; }
  int CheckSideInactivation(int keptSide) override { return kept[keptSide - 1]; }
  double NormalAngleRatio(int side) override { return normalRatio[side - 1]; }
  bool HasFaceAngleBelow60(int side) override { return below60[side - 1]; }
  int AngleConfiguration() override { return configuration; }
  HRESULT GetWidths(double& maxWidth, double& minWidth) override
  {
    maxWidth = width[0];
    minWidth = width[1];
    return S_OK;
  }
  HRESULT GetPropagationSideLengths(double& side1, double& side2) override
  {
    side1 = chainSide[0];
    side2 = chainSide[1];
    return S_OK;
  }
  int VerifyAngleAtVertices(int side) override { return verified[side - 1]; }
  bool HaveDifferentCurves() override { return differentCurves; }
  double LensMaxDistance() override { return lens; }
  bool OnSameFilletSide() override { return sameFillet; }
  bool GetDistanceToOtherAreas(double& distance) override
  {
    distance = otherAreas;
    return true;
  }
  double FaceAngle(int side) override { return faceAngle[side - 1]; }
};

Criterion Sides(bool side1, bool side2, double value1 = 0.0, double value2 = 0.0)
{
  Criterion c;
  c.side[0] = side1;
  c.side[1] = side2;
  c.value[0] = value1;
  c.value[1] = value2;
  return c;
}

Criterion Corners(bool start1, bool end1, bool start2, bool end2)
{
  Criterion c;
  c.corner[0] = start1;
  c.corner[1] = end1;
  c.corner[2] = start2;
  c.corner[3] = end2;
  return c;
}

// A strip of 0.3 wide and 10 long between two edges of 40, well covered by thin areas, in a
// mesh of size 2 with a minimum size of 1: no rule but the last has a reason to decide.
Operator::SideChoiceFacts Strip()
{
  Operator::SideChoiceFacts f;
  f.open = true;
  f.edgeLength[0] = f.edgeLength[1] = 40.0;
  f.sideLength[0] = f.sideLength[1] = 10.0;
  f.boundingRatio[0] = 0.25;
  f.boundingRatio[1] = 0.3;
  f.minSize = 1.0;
  f.meshSize = 2.0;
  f.maxSize = 3.0;
  f.referenceAngle = std::numbers::pi / 4.0;
  f.maxDisplacement = 0.5;
  return f;
}

struct Row
{
  std::string name;
  std::function<void(Operator::SideChoiceFacts&, ScriptedArea&)> set;
  int choice;
  HRESULT result = S_OK;
};

TEST(PropagationSideChoice, EachRuleOfTheCascadeDecidesWhenTheRulesBeforeItDoNot)
{
  using F = Operator::SideChoiceFacts;
  using A = ScriptedArea;
  const std::vector<Row> rows = {
      // 1: reasons to stay.
      {"only side 2 has a reason: side 1 judged with side 2 kept",
       [](F&, A& a) {
         a.criteria[1] = Sides(false, true);
         a.kept[1] = 4;
       },
       4},
      {"only side 1 has a reason, by a tangent free edge",
       [](F&, A& a) {
         a.tangency[0] = true;
         a.kept[0] = 5;
       },
       5},
      {"only side 2 has a reason, the judge of side 1 makes no choice: a later rule decides",
       [](F&, A& a) {
         a.criteria[1] = Sides(false, true);
         a.kept[1] = 0;
         a.criteria[17] = Sides(true, false);
       },
       4},
      {"both sides have reasons on a closed surface: conflicting",
       [](F& f, A& a) {
         f.closed = true;
         a.criteria[1] = Sides(true, true);
       },
       -1},
      {"both have reasons, side 2's only a plain criterion 2: nothing chosen",
       [](F&, A& a) {
         a.criteria[1] = Sides(true, false);
         a.criteria[2] = Sides(false, true);
         a.withoutSpec[1] = true;
       },
       0},
      {"both have reasons, side 1's only a plain criterion 2: nothing chosen",
       [](F&, A& a) {
         a.criteria[2] = Sides(true, false);
         a.criteria[1] = Sides(false, true);
         a.withoutSpec[0] = true;
         a.criteria[5] = Sides(true, false);
       },
       0},
      {"both have reasons, side 1's criterion 2 held by a spec: conflicting",
       [](F&, A& a) {
         a.criteria[2] = Sides(true, false);
         a.criteria[1] = Sides(false, true);
       },
       -1},
      {"both have reasons, side 2's a tangency only: side 2 goes",
       [](F&, A& a) {
         a.criteria[1] = Sides(true, false);
         a.tangency[1] = true;
       },
       3},
      {"both have reasons, side 1's a tangency only: side 1 goes",
       [](F&, A& a) {
         a.tangency[0] = true;
         a.criteria[1] = Sides(false, true);
       },
       2},
      // 2: a strip barely covered by thin areas on both edges.
      {"small area given up",
       [](F& f, A&) {
         f.boundingRatio[0] = 0.05;
         f.boundingRatio[1] = 0.01;
         f.edgeLength[0] = 5.0;
       },
       1},
      // 3: criterion 4.
      {"no face-angle flag, side 1's normals turn over: side 2 goes",
       [](F&, A& a) {
         a.normalRatio[0] = 0.95;
         a.normalRatio[1] = 0.2;
       },
       3},
      {"no face-angle flag, both sides' normals turn over, side 2's the more: side 1 goes",
       [](F&, A& a) {
         a.normalRatio[0] = 0.92;
         a.normalRatio[1] = 0.97;
       },
       2},
      {"no face-angle flag, side 2's normals turn over: side 1 goes",
       [](F&, A& a) { a.normalRatio[1] = 0.95; }, 2},
      {"no face-angle flag, side 2's normals turn over but side 1 has a reason: the rules go on",
       [](F&, A& a) {
         a.normalRatio[1] = 0.95;
         a.criteria[2] = Sides(true, false);
         a.kept[0] = 0;
         a.criteria[5] = Sides(false, true);
       },
       3},
      {"face-angle flag on side 2 only, sharp faces along edge 1: given up",
       [](F&, A& a) {
         a.criteria[4] = Sides(false, true);
         a.below60[0] = true;
       },
       1},
      {"face-angle flag on side 1 only, edge 2 not sharp: side 2 goes",
       [](F&, A& a) { a.criteria[4] = Sides(true, false); }, 3},
      {"both face-angle flags, side 2 only above the reference angle",
       [](F&, A& a) { a.criteria[4] = Sides(true, true, 30 * kDegree, 60 * kDegree); }, 2},
      {"both above the reference angle, tangent sides: cut across",
       [](F& f, A& a) {
         f.scaleFactor = 1.0;
         a.criteria[4] = Sides(true, true, 60 * kDegree, 70 * kDegree);
         a.width[0] = 0.6;
         a.width[1] = 0.001;
       },
       6},
      // 4: the dropped side of a pointed area turns its faces to each other.
      {"pointed area whose dropped side faces itself: given up",
       [](F& f, A& a) {
         f.closed = true;
         f.pointed = true;
         f.edgeLength[0] = 3.0;
         f.sideLength[0] = 2.9;
         a.criteria[4] = Sides(true, true, 85 * kDegree, 90 * kDegree);
         a.configuration = 2;
         a.verified[0] = 1;
       },
       1},
      {"pointed area, only side 1 above the reference angle, side 2 short and facing itself: given up",
       [](F& f, A& a) {
         f.pointed = true;
         f.edgeLength[1] = 3.0;
         f.sideLength[1] = 2.9;
         a.criteria[4] = Sides(true, true, 60 * kDegree, 30 * kDegree);
         a.verified[1] = 1;
       },
       1},
      {"pointed area, only side 2 above the reference angle, side 1 long: side 1 goes",
       [](F& f, A& a) {
         f.pointed = true;
         f.sideLength[0] = 39.0;
         a.criteria[4] = Sides(true, true, 30 * kDegree, 60 * kDegree);
         a.verified[0] = 1;
       },
       2},
      // 5 to 8.
      {"corners of side 1 only", [](F&, A& a) { a.criteria[6] = Corners(true, false, false, false); }, 2},
      {"both corners of side 2 only: its whole edge",
       [](F&, A& a) { a.criteria[6] = Corners(false, false, true, true); }, 5},
      {"criterion 18 on side 1", [](F&, A& a) { a.criteria[18] = Sides(true, false); }, 3},
      {"criterion 17 on side 2", [](F&, A& a) { a.criteria[17] = Sides(false, true); }, 5},
      {"criterion 16 on both, coincident curves: side 1's whole edge",
       [](F&, A& a) {
         a.criteria[16] = Sides(true, true);
         a.width[0] = 0.05;
         a.differentCurves = true;
         a.lens = 0.02;
       },
       4},
      // 9: a fillet strip wide enough once nodes move off their constraint is kept.
      {"fillet strip kept",
       [](F&, A& a) {
         a.sameFillet = true;
         a.width[1] = 0.9;
       },
       0, S_FALSE},
      // 10 to 13.
      {"criterion 5 on side 2", [](F&, A& a) { a.criteria[5] = Sides(false, true); }, 3},
      {"criterion 7 on both, side 1 far above", [](F&, A& a) { a.criteria[7] = Sides(true, true, 0.8, 0.2); },
       2},
      {"criterion 9 on both, side 2 larger by a third",
       [](F&, A& a) { a.criteria[9] = Sides(true, true, 0.6, 0.9); }, 2},
      {"criterion 7 on both, side 2 above", [](F&, A& a) { a.criteria[7] = Sides(true, true, 0.2, 0.8); }, 3},
      {"criterion 7 on both, side 2 at its full value", [](F&, A& a) { a.criteria[7] = Sides(true, true, 0.4, 0.995); },
       3},
      {"criterion 7 on both, alike: the rules go on", [](F&, A& a) { a.criteria[7] = Sides(true, true, 0.6, 0.5); },
       2},
      {"criterion 9 on both, alike: criterion 8 is not asked",
       [](F&, A& a) {
         a.criteria[9] = Sides(true, true, 0.8, 0.9);
         a.criteria[8] = Sides(true, false);
       },
       2},
      {"criterion 8 on side 1 without criterion 9", [](F&, A& a) { a.criteria[8] = Sides(true, false); }, 3},
      {"criterion 8 on side 2 without criterion 9", [](F&, A& a) { a.criteria[8] = Sides(false, true); }, 2},
      {"criterion 8 on side 1, criterion 9 not computed: the rule is skipped",
       [](F&, A& a) {
         a.criteria[8] = Sides(true, false);
         a.failing = {9};
       },
       2},
      {"criterion 19 on side 1", [](F&, A& a) { a.criteria[19] = Sides(true, false); }, 2},
      // 14: the side covered the more by thin areas stays.
      {"covered lengths: side 2 covered more, side 1 goes", [](F&, A&) {}, 2},
      {"covered lengths on one edge below the maximum size: nothing",
       [](F& f, A&) {
         f.sameEdge = true;
         f.boundingRatio[0] = f.boundingRatio[1] = 0.05;
       },
       0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Operator::SideChoiceFacts facts = Strip();
    ScriptedArea area;
    row.set(facts, area);
    int choice = -100;
    EXPECT_EQ(Operator::SideChoiceRules(facts, area, choice), row.result);
    EXPECT_EQ(choice, row.choice);
  }
}

TEST(PropagationSideChoice, OnlyTheFirstTwoCriteriaAreNeeded)
{
  for (int missing : {1, 2, 4, 6, 19})
  {
    SCOPED_TRACE(missing);
    Operator::SideChoiceFacts facts = Strip();
    ScriptedArea area;
    area.failing = {missing};
    area.criteria[5] = Sides(true, false);
    int choice = -100;
    const HRESULT hr = Operator::SideChoiceRules(facts, area, choice);
    if (missing <= 2)
      EXPECT_EQ(hr, E_FAIL);
    else
    {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(choice, 2);  // criterion 5 decides
    }
  }
}

// What the side whose edge is not kept may become.
struct ScriptedEdge : Operator::SideInactivationInputs
{
  int configuration = 0;
  double turning = 45.0;
  int lock = 1;
  bool fillet = false;
  double ratioAsked = 0.0;
  int AngleConfiguration() override { return configuration; }
  double TurningAngle() override { return turning; }
  int IsNeededToLock(double ratio) override { return ratioAsked = ratio, lock; }
  bool OnFilletSide() override { return fillet; }
};

TEST(PropagationSideChoice, TheDroppedSideIsCutOutOrGoesWholeOrStays)
{
  using F = Operator::SideInactivationFacts;
  struct Case
  {
    const char* name;
    std::function<void(F&, ScriptedEdge&)> set;
    int answer;
  };
  const std::vector<Case> cases = {
      {"side along most of its edge: the whole edge", [](F& f, ScriptedEdge&) { f.otherSideLength = 19.0; },
       4},
      {"side along most of a flat edge: kept",
       [](F& f, ScriptedEdge&) {
         f.otherSideLength = 19.0;
         f.faceAngle[0] = 150;
       },
       1},
      {"closed surface, both edges sharp, a sharp configuration: kept",
       [](F& f, ScriptedEdge& e) {
         f.closedSurface = true;
         f.faceAngle[0] = f.faceAngle[1] = 90;
         e.configuration = 1;
       },
       1},
      {"the rest too short for a mesh edge: edge 2 goes whole",
       [](F& f, ScriptedEdge&) {
         f.droppedIsEdge1 = false;
         f.otherSideLength = 17.0;
         f.meshSize = 4.0;
       },
       5},
      {"edge that need not be kept: whole", [](F&, ScriptedEdge& e) { e.lock = 0; }, 4},
      {"edge that need not be kept but on a fillet side: cut out",
       [](F&, ScriptedEdge& e) {
         e.lock = 4;
         e.fillet = true;
       },
       2},
      {"lock not applicable: cut out", [](F&, ScriptedEdge& e) { e.lock = -2; }, 2},
      {"locked by a flat face angle: kept",
       [](F& f, ScriptedEdge& e) {
         e.lock = 2;
         f.faceAngle[0] = 130;
       },
       1},
      {"locked otherwise: cut out", [](F&, ScriptedEdge& e) { e.lock = 1; }, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    F facts;
    facts.faceAngle[0] = facts.faceAngle[1] = 60.0;
    facts.otherSideLength = 5.0;
    facts.otherEdgeLength = 20.0;
    facts.meshSize = 2.0;
    ScriptedEdge edge;
    c.set(facts, edge);
    EXPECT_EQ(Operator::SideInactivationRules(facts, edge), c.answer);
  }

  // An edge that hardly turns is locked at a smaller ratio.
  F facts;
  facts.otherSideLength = 5.0;
  facts.otherEdgeLength = 20.0;
  facts.meshSize = 2.0;
  ScriptedEdge straight;
  straight.turning = 10.0;
  Operator::SideInactivationRules(facts, straight);
  EXPECT_DOUBLE_EQ(straight.ratioAsked, 0.075);
}

TEST(PropagationSideChoice, AnEdgeOfNoLengthCountsAsCoveredByTheSide)
{
  // S / L on an edge of length 0 is 0 / 0; the side then covers its whole edge, so the edge goes
  // whole instead of reaching the lock test with a share that compares false with everything.
  Operator::SideInactivationFacts facts;
  facts.otherSideLength = 0.0;
  facts.otherEdgeLength = 0.0;
  facts.meshSize = 0.0;
  ScriptedEdge edge;
  edge.lock = 1;
  EXPECT_EQ(Operator::SideInactivationRules(facts, edge), 4);
  facts.otherEdgeLength = 1e-9;
  EXPECT_EQ(Operator::SideInactivationRules(facts, edge), 4);
}

TEST(PropagationSideChoice, TheClosingAngleIsAPositiveNumberOr35)
{
  const std::vector<std::pair<const char*, double>> cases = {
      {nullptr, 35.0}, {"", 35.0},    {"abc", 35.0}, {"0", 35.0},  {"-20", 35.0},
      {"inf", 35.0},   {"nan", 35.0}, {"12x", 35.0}, {"40", 40.0}, {"22.5 ", 22.5},
  };
  for (const auto& [text, angle] : cases)
  {
    SCOPED_TRACE(text ? text : "(unset)");
    EXPECT_DOUBLE_EQ(Operator::ParseCloseAngle(text), angle);
  }
}
}  // namespace

// The facing test of rule 4 on built sheets: across the web of a channel, the flanges at the two
// ends of a cut face each other when their normals are opposed within about 21.6 degrees (|cos|
// above 0.93); flanges that run on the same way, or open too wide, do not.
struct VyrTestSimplifyPropagationAccess
{
  static int VerifyAngleAtVertices(VyrQelTopAreaOperSimplifyPropagation& oper, VyrQelTopEdge* edge)
  {
    return oper.VerifyAngleAtVertices(nullptr, edge);
  }
  static bool GoesOnSmoothly(VyrQelTopAreaOperSimplifyPropagation& oper, VyrQelTopEdge* edge,
                             VyrQelTopVertex* vertex)
  {
    return oper.GoesOnSmoothly(edge, vertex);
  }
};

namespace
{
constexpr double kWidth = 20.0;   // of the web, along x
constexpr double kLength = 40.0;  // along y; the web is cut across at half of it
constexpr double kHeight = 10.0;  // of the flanges

using Point = std::array<double, 3>;

// A channel: a web in z = 0 and a flange on each of its long sides, all cut across at y = 20 so
// that the cut across the web ends at a vertex of each flange. A flange leans out of the web by
// `lean` degrees; `firstUp` and `secondUp` choose whether each flange rises or drops. The faces are
// listed so that their orientations agree across the edges they share.
VyrBody_var Channel(double lean, bool firstUp, bool secondUp)
{
  const double angle = lean * kDegree;
  const double out = kHeight * std::sin(angle);
  const double rise = kHeight * std::cos(angle);
  const double z1 = firstUp ? rise : -rise;
  const double z2 = secondUp ? rise : -rise;
  const double cut = 0.5 * kLength;
  std::vector<std::vector<Point>> faces;
  for (const auto& [from, to] : {std::array<double, 2>{0.0, cut}, std::array<double, 2>{cut, kLength}})
  {
    faces.push_back({{0, from, 0}, {kWidth, from, 0}, {kWidth, to, 0}, {0, to, 0}});
    // Each flange runs along its web edge the other way from the web, rising or dropping.
    faces.push_back({{0, from, 0}, {0, to, 0}, {-out, to, z1}, {-out, from, z1}});
    faces.push_back({{kWidth, to, 0}, {kWidth, from, 0}, {kWidth + out, from, z2}, {kWidth + out, to, z2}});
  }
  return VyrBodyBuilder::PolygonSheets(faces);
}

bool At(const VyrQelTopVertex* vertex, const Point& point)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  vertex->GetCurrentCoor(xyz);
  return std::hypot(xyz[0] - point[0], xyz[1] - point[1], xyz[2] - point[2]) < 1e-6;
}

// The edge between the two points, either way round.
VyrQelTopEdge* EdgeBetween(const VyrLoadedTopology& loaded, const Point& first, const Point& second)
{
  for (VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start && end && ((At(start, first) && At(end, second)) || (At(start, second) && At(end, first))))
      return edge;
  }
  return nullptr;
}

// The cut across the web, from (0, 20, 0) to (20, 20, 0).
VyrQelTopEdge* WebCut(const VyrLoadedTopology& loaded)
{
  return EdgeBetween(loaded, {0.0, 0.5 * kLength, 0.0}, {kWidth, 0.5 * kLength, 0.0});
}
}  // namespace

// Flanges leaning out by t have normals opposed by cos 2t: upright or at 5 degrees they face each
// other, at 20 degrees (0.77) they open too wide. A Z section has parallel flanges whose normals
// point the same way, and a single flange has nothing at the other end to face.
TEST(FacingFlanges, TheFlangesAtTheEndsOfAWebCutFaceEachOtherWhenTheirNormalsAreOpposed)
{
  struct Case
  {
    const char* name;
    double lean;
    bool firstUp;
    bool secondUp;
    int facing;
  } cases[] = {
      {"upright channel", 0.0, true, true, 1},
      {"channel leaning 5 degrees", 5.0, true, true, 1},
      {"channel leaning 20 degrees", 20.0, true, true, 0},
      {"channel hanging down", 0.0, false, false, 1},
      {"Z section", 0.0, true, false, 0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrLoadedTopology loaded(Channel(test.lean, test.firstUp, test.secondUp));
    ASSERT_EQ(loaded.loaded, S_OK);
    VyrQelTopEdge* cut = WebCut(loaded);
    ASSERT_NE(cut, nullptr);
    VyrQelTopAreaOperSimplifyPropagation oper;
    EXPECT_EQ(VyrTestSimplifyPropagationAccess::VerifyAngleAtVertices(oper, cut), test.facing);
  }
  VyrQelTopAreaOperSimplifyPropagation oper;
  EXPECT_EQ(VyrTestSimplifyPropagationAccess::VerifyAngleAtVertices(oper, nullptr), 0);
}

namespace
{
// A right triangle in z = 0 whose corner at the origin has the angle given in degrees.
VyrBody_var Wedge(double degrees)
{
  return VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, {40, 40 * std::tan(degrees * kDegree), 0}});
}
}  // namespace

// A cut near the end of an edge is only made where the edge goes on smoothly at that end: fewer
// than four edges there, and another one leaving it at more than 72 degrees from the edge.
TEST(PropagationCutNearAnEnd, AnEdgeGoesOnSmoothlyOnlyWhereAnotherLeavesItWide)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    Point from, at;
    bool smooth;
  } cases[] = {
      {"straight on, with a side edge",
       [] { return VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1); },
       {0, 0, 0},
       {20, 0, 0},
       true},
      {"square corner", [] { return VyrBodyBuilder::Rectangle(40.0, 20.0); }, {0, 0, 0}, {40, 0, 0}, true},
      {"four edges",
       [] { return VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2); },
       {0, 10, 0},
       {20, 10, 0},
       false},
      {"70-degree corner", [] { return Wedge(70.0); }, {40, 0, 0}, {0, 0, 0}, false},
      {"75-degree corner", [] { return Wedge(75.0); }, {40, 0, 0}, {0, 0, 0}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology loaded(c.body());
    ASSERT_EQ(loaded.loaded, S_OK);
    VyrQelTopEdge* edge = EdgeBetween(loaded, c.from, c.at);
    ASSERT_NE(edge, nullptr);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    edge->GetCurrentVertices(first, last);
    VyrQelTopVertex* vertex = At(first, c.at) ? first : last;
    ASSERT_TRUE(At(vertex, c.at));
    VyrQelTopAreaOperSimplifyPropagation oper;
    EXPECT_EQ(VyrTestSimplifyPropagationAccess::GoesOnSmoothly(oper, edge, vertex), c.smooth);
  }
}
