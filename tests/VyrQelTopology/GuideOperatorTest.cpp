// The guide operator and the services it shares with the boundaries operator: chains of boundary
// edges, the range of a guide on its chain, the proximity of a boundary to a curve, and the
// external edges laid along a neighbouring part's boundary beside a guide.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopOperStream.h"
#include "VyrMarshal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrStepReader.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Guide = VyrQelTopOperCreateExtEdgesFromGuide;
using Point = std::array<double, 3>;

VyrQelTessCurve* CurveThrough(const std::vector<Point>& points)
{
  std::vector<double> xyz;
  for (const Point& p : points)
    xyz.insert(xyz.end(), p.begin(), p.end());
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

Point End(const VyrQelTessCurve* curve, bool last)
{
  Point p{};
  curve->GetCoordinatesAt(last ? curve->GetNumberOfPoints() - 1 : 0, p.data());
  return p;
}

double Distance(const Point& a, const Point& b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The edges of a body in tag order.
std::vector<VyrEdge*> Edges(const VyrBody_var& body)
{
  VyrListPtrVyrCell cells;
  body->GetAllCells(cells, 1);
  std::vector<VyrEdge*> edges;
  for (int i = 1; i <= cells.Size(); ++i)
    edges.push_back(static_cast<VyrEdge*>(cells[i]));
  return edges;
}

struct OwnedPath
{
  explicit OwnedPath(const VyrBody_var& body) { VyrQelPathFactory::BuildFromObject(body.operator->(), path); }
  ~OwnedPath()
  {
    if (path)
      path->Release();
  }
  VyrQelPath* path = nullptr;
};
}  // namespace

TEST(GuideServices, ATailThatEndsInALoopMakesOneChainThatStopsAtAnEdgeAlreadyInIt)
{
  // A tail from a free end T into V, and a loop from V round A, C and B back into V. The loop's
  // last edge comes back into V nearly in line with its first edge, more so than with the tail,
  // so that a walk that went on from it would go round the loop for ever.
  const double c = std::cos(10.0 * 3.14159265358979323846 / 180.0);
  const double s = std::sin(10.0 * 3.14159265358979323846 / 180.0);
  const Point t{-30.0 * c, -30.0 * s, 0.0};
  const Point v{0.0, 0.0, 0.0};
  const Point a{30.0, 0.0, 0.0};
  const Point cTop{0.0, 30.0, 0.0};
  const Point b{-30.0 * c, 30.0 * s, 0.0};
  VyrBody_var wire = VyrBodyBuilder::Polyline({t, v, a, cTop, b, v});
  ASSERT_EQ(Edges(wire).size(), 5u);
  VyrTestTopologyOf topology(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1));
  ASSERT_EQ(topology.initialized, S_OK);

  // In two input orders: the walk may not depend on which loop edge is met first.
  for (bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "loop edges listed first" : "tail listed first");
    std::vector<VyrEdge*> edges = Edges(wire);
    if (reversed)
      std::reverse(edges.begin(), edges.end());
    VyrListPtrVyrCell list;
    for (VyrEdge* edge : edges)
      list.Append(edge);
    int chains = 0;
    VyrRawCollint orientations;
    VyrRawCollint sizes;
    ASSERT_EQ(Guide::ChainBoundaryEdges(topology.manager.get(), list, chains, orientations, sizes), S_OK);
    ASSERT_EQ(chains, 1);
    ASSERT_EQ(sizes.Size(), 1);
    EXPECT_EQ(sizes[1], 5);
    ASSERT_EQ(list.Size(), 5);
    ASSERT_EQ(orientations.Size(), 5);
    // Every edge once, each starting where the one before it ends, from the free end on.
    std::vector<VyrCell*> seen;
    VyrVertex* previous = nullptr;
    for (int i = 1; i <= list.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(list[i]);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), edge), 0);
      seen.push_back(edge);
      VyrVertex* first = edge->GetVertex(orientations[i] > 0 ? 0 : 1);
      VyrVertex* last = edge->GetVertex(orientations[i] > 0 ? 1 : 0);
      if (previous)
        EXPECT_EQ(first, previous) << "edge " << i;
      else
      {
        Point start{};
        first->GetPoint(start.data());
        EXPECT_LT(Distance(start, t), 1e-6) << "the chain starts at the free end";
      }
      previous = last;
    }
  }
}

TEST(GuideServices, AChainFromAnotherFreeEndRunsOnThroughTheEdgesOfAnEarlierChain)
{
  // Two tails from free ends T1 and T2 into V and a loop from V round A and B back into V. The first
  // tail goes on into the loop (VA lies 10 degrees off it); the second tail, 20 degrees off the
  // first, goes on into the first tail, which the earlier chain already holds, and out at T1.
  const double deg = 3.14159265358979323846 / 180.0;
  const Point t1{-30.0, 0.0, 0.0};
  const Point v{0.0, 0.0, 0.0};
  const Point a{30.0 * std::cos(10.0 * deg), 30.0 * std::sin(10.0 * deg), 0.0};
  const Point b{0.0, 30.0, 0.0};
  const Point t2{30.0 * std::cos(20.0 * deg), -30.0 * std::sin(20.0 * deg), 0.0};
  VyrBody_var wire = VyrBodyBuilder::Polyline({t1, v, a, b, v, t2});
  // The edges in the order of the polyline: T1V, VA, AB, BV, VT2.
  std::vector<VyrEdge*> edges;
  const std::vector<Point> order{t1, v, a, b, v, t2};
  for (std::size_t k = 0; k + 1 < order.size(); ++k)
    for (VyrEdge* edge : Edges(wire))
    {
      Point from{};
      Point to{};
      edge->GetVertex(0)->GetPoint(from.data());
      edge->GetVertex(1)->GetPoint(to.data());
      if ((Distance(from, order[k]) < 1e-6 && Distance(to, order[k + 1]) < 1e-6) ||
          (Distance(to, order[k]) < 1e-6 && Distance(from, order[k + 1]) < 1e-6))
        edges.push_back(edge);
    }
  ASSERT_EQ(edges.size(), 5u);
  VyrTestTopologyOf topology(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1));
  ASSERT_EQ(topology.initialized, S_OK);
  VyrListPtrVyrCell list;
  for (VyrEdge* edge : edges)
    list.Append(edge);
  int chains = 0;
  VyrRawCollint orientations;
  VyrRawCollint sizes;
  ASSERT_EQ(Guide::ChainBoundaryEdges(topology.manager.get(), list, chains, orientations, sizes), S_OK);
  ASSERT_EQ(chains, 2);
  ASSERT_EQ(sizes.Size(), 2);
  EXPECT_EQ(sizes[1], 4) << "T1V, VA, AB, BV";
  EXPECT_EQ(sizes[2], 2) << "VT2, then T1V again";
  ASSERT_EQ(list.Size(), 6);
  EXPECT_EQ(list[5], edges[4]);
  EXPECT_EQ(list[6], edges[0]);
  // Each edge of the second chain starts where the one before it ends, at V.
  ASSERT_EQ(orientations.Size(), 6);
  auto* second = static_cast<VyrEdge*>(list[5]);
  auto* third = static_cast<VyrEdge*>(list[6]);
  EXPECT_EQ(second->GetVertex(orientations[5] > 0 ? 1 : 0), third->GetVertex(orientations[6] > 0 ? 0 : 1));
}

TEST(GuideServices, ARangeOnTheChainIsWhereTheGuideLiesAndItsPortionRunsLikeIt)
{
  // Two cells of lengths 40 and 60 along the x axis.
  VyrBody_var wire = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {100.0, 0.0, 0.0}});
  std::vector<VyrEdge*> cells = Edges(wire);
  ASSERT_EQ(cells.size(), 2u);
  // The cells in chain order, each run from its start vertex at the smaller x.
  Point first{};
  cells[0]->GetVertex(0)->GetPoint(first.data());
  Point last{};
  cells[0]->GetVertex(1)->GetPoint(last.data());
  if (std::min(first[0], last[0]) > 1.0)
    std::swap(cells[0], cells[1]);
  int orientations[2] = {1, 1};
  for (int k = 0; k < 2; ++k)
  {
    Point from{};
    Point to{};
    cells[static_cast<std::size_t>(k)]->GetVertex(0)->GetPoint(from.data());
    cells[static_cast<std::size_t>(k)]->GetVertex(1)->GetPoint(to.data());
    orientations[k] = from[0] < to[0] ? 1 : -1;
  }
  OwnedPath path(wire);
  ASSERT_NE(path.path, nullptr);
  VyrQelPath* paths[2] = {path.path, path.path};
  VyrQelTessCurve* chain = nullptr;
  VyrQelTessCurve** parts = nullptr;
  ASSERT_EQ(Guide::BuildChainCurve(2, cells.data(), paths, orientations, 0.05, chain, parts), S_OK);
  ASSERT_NE(chain, nullptr);
  EXPECT_NEAR(chain->GetLength(-1), 100.0, 1e-6);
  EXPECT_FALSE(chain->IsClose());

  struct Case
  {
    int guide;
    double start;
    double end;
  };
  for (const Case& c : {Case{0, 0.0, 0.4}, Case{1, 0.4, 1.0}})
  {
    SCOPED_TRACE(c.guide);
    double start = -2.0;
    double end = -2.0;
    ASSERT_EQ(Guide::ComputeGuideRange(cells[static_cast<std::size_t>(c.guide)], 2, cells.data(), orientations,
                                       paths, parts[c.guide], chain, start, end),
              S_OK);
    EXPECT_NEAR(start, c.start, 1e-6);
    EXPECT_NEAR(end, c.end, 1e-6);

    // The portion is the guide's own stretch of the chain, and turns round with the guide.
    for (int sign : {1, -1})
    {
      int oriented[2] = {orientations[0], orientations[1]};
      oriented[c.guide] = sign;
      VyrQelTessCurve* portion = Guide::ExtractGuidePortion(cells[static_cast<std::size_t>(c.guide)], start, end, 2,
                                                            cells.data(), oriented, chain);
      ASSERT_NE(portion, nullptr);
      EXPECT_NEAR(portion->GetLength(-1), 100.0 * (c.end - c.start), 1e-6);
      // The chain runs from x = 0; a guide turned against it runs from its far end.
      const Point from{100.0 * (sign == orientations[c.guide] ? c.start : c.end), 0.0, 0.0};
      EXPECT_LT(Distance(End(portion, false), from), 1e-6);
      portion->Release();
    }
  }
  // The chain alone is the guide's whole range; a range that is no range gives no portion.
  double start = -2.0;
  double end = -2.0;
  EXPECT_EQ(Guide::ComputeGuideRange(cells[0], 1, cells.data(), orientations, paths, parts[0], chain, start, end),
            E_FAIL);
  EXPECT_EQ(Guide::ExtractGuidePortion(cells[0], 0.6, 0.4, 2, cells.data(), orientations, chain), nullptr);
  for (int k = 0; k < 2; ++k)
    parts[k]->Release();
  delete[] parts;
  chain->Release();
}

// The longest segment of a curve's polyline.
double LongestSegment(const VyrQelTessCurve* curve)
{
  double longest = 0.0;
  Point previous{};
  curve->GetCoordinatesAt(0, previous.data());
  for (int i = 1; i < curve->GetNumberOfPoints(); ++i)
  {
    Point p{};
    curve->GetCoordinatesAt(i, p.data());
    longest = std::max(longest, Distance(previous, p));
    previous = p;
  }
  return longest;
}

TEST(GuideServices, AnEdgeIsTessellatedNoFinerThanItsCurveIsAccurate)
{
  // The same plate of 200 x 100 twice: built exactly, and read from a file (accurate to 0.1 mm)
  // whose edges lie 0.1 mm off the face's plane, so that they are granted that much. A straight
  // edge tessellated within a deviation d has segments of at most 5 d.
  constexpr double kStep = 0.01;
  constexpr double kOffPlane = 0.1;
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string file =
      std::string(source ? source : ".") + "/tests/VyrQelTopology/data/wide-tolerance-plate.step";
  VyrBody_var loose;
  std::string message;
  ASSERT_EQ(VyrStepReader::Read(file.c_str(), loose, &message), S_OK) << message;
  VyrBody_var exact = VyrBodyBuilder::Rectangle(200.0, 100.0);
  ASSERT_NE(exact, nullptr);

  for (const bool accurate : {true, false})
  {
    SCOPED_TRACE(accurate ? "exact" : "loose");
    const VyrBody_var& body = accurate ? exact : loose;
    OwnedPath path(body);
    ASSERT_NE(path.path, nullptr);
    const std::vector<VyrEdge*> edges = Edges(body);
    ASSERT_EQ(edges.size(), 4u);
    for (VyrEdge* edge : edges)
    {
      const double tolerance = edge->GetCurve()->GetTolerance();
      VyrQelTessCurve* curve = Guide::TessellateVyrEdge(edge, path.path, kStep);
      ASSERT_NE(curve, nullptr);
      const double longest = LongestSegment(curve);
      curve->Release();
      if (accurate)
      {
        // Far below the step: the step rules.
        EXPECT_LT(tolerance, kStep);
        EXPECT_LE(longest, 5.0 * kStep * (1.0 + 1e-9));
      }
      else
      {
        // Wider than the step: the curve is cut within just over its tolerance, and no finer.
        EXPECT_GE(tolerance, kOffPlane * (1.0 - 1e-9));
        EXPECT_GT(longest, 5.0 * kStep);
        EXPECT_LE(longest, 5.0 * 1.01 * tolerance * (1.0 + 1e-9));
      }
    }
  }
}

TEST(GuideServices, ABoundaryIsInProximityOnlyWhenItFollowsTheCurveAllAlongWithinTheOffset)
{
  VyrQelTessCurve* curve = CurveThrough({{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}});
  struct Case
  {
    const char* name;
    std::vector<Point> boundary;
    double offset;
    int expected;
    double mean;
  };
  const Case cases[] = {
      {"parallel at 3, longer", {{-10.0, 3.0, 0.0}, {110.0, 3.0, 0.0}}, 5.0, 0, 3.0},
      {"parallel at 3, run the other way", {{110.0, 3.0, 0.0}, {-10.0, 3.0, 0.0}}, 5.0, 0, 3.0},
      {"parallel at 6", {{-10.0, 6.0, 0.0}, {110.0, 6.0, 0.0}}, 5.0, 1, 0.0},
      {"near at the middle, away at one end", {{-10.0, 9.0, 0.0}, {50.0, 3.0, 0.0}, {110.0, 3.0, 0.0}}, 5.0, 1, 0.0},
      {"within the offset but short", {{40.0, 3.0, 0.0}, {60.0, 3.0, 0.0}}, 80.0, 1, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTessCurve* boundary = CurveThrough(c.boundary);
    VyrQelTessCurve* facing = nullptr;
    double mean = -1.0;
    EXPECT_EQ(Guide::IsInProximity(curve, boundary, c.offset, 10.0, 1e-3, facing, mean), c.expected);
    if (c.expected == 0)
    {
      ASSERT_NE(facing, nullptr);
      EXPECT_NEAR(mean, c.mean, 1e-6);
      // The facing portion is the stretch of the boundary beside the curve, run the curve's way.
      EXPECT_NEAR(facing->GetLength(-1), 100.0, 1e-3);
      EXPECT_LT(Distance(End(facing, false), {0.0, 3.0, 0.0}), 1e-3);
      EXPECT_LT(Distance(End(facing, true), {100.0, 3.0, 0.0}), 1e-3);
    }
    else
      EXPECT_EQ(facing, nullptr);
    if (facing)
      facing->Release();
    boundary->Release();
  }
  curve->Release();
}

namespace
{
// A plate 60 x 30 beside its bottom edge (the guide), and a sheet over the plate whose lower side
// runs along the guide at a distance of 5.
struct GuideBesideASheet
{
  GuideBesideASheet()
    : plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0),
      sheet(VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 0.0}, {60.0, 5.0, 0.0}, {60.0, 20.0, 0.0}, {0.0, 20.0, 0.0}})),
      sheetPath(sheet)
  {
    if (FAILED(plate.built))
      return;
    for (VyrEdge* edge : Edges(plate.base.body))
    {
      Point from{};
      Point to{};
      edge->GetVertex(0)->GetPoint(from.data());
      edge->GetVertex(1)->GetPoint(to.data());
      if (std::fabs(from[1]) < 1e-9 && std::fabs(to[1]) < 1e-9)
        guide = edge;
    }
    guidePath = plate.Manager().GetSupportDefinition()->GetSupport();
    oper.Attach(new Guide());
    oper->SetTopology(&plate.topology);
  }

  HRESULT Run(int supports, double offset)
  {
    VyrQelTopConstructData construct;
    construct.firstReal = offset;
    construct.supportCount = supports;
    construct.supportPaths[0] = sheetPath.path;
    construct.supportShapeTags[0] = 7;
    VyrQelTopWireData wire;
    oper->SetInputs(guide, guidePath, 1e20, 1, 3, 1, construct, wire);
    return oper->Execute();
  }

  VyrTestBuiltTopology plate;
  VyrBody_var sheet;
  OwnedPath sheetPath;
  VyrEdge* guide = nullptr;
  VyrQelPath* guidePath = nullptr;
  VyrHandle<Guide> oper;
};
}  // namespace

TEST(GuideOperator, LaysExternalEdgesAlongTheBoundaryBesideTheGuide)
{
  GuideBesideASheet setup;
  ASSERT_EQ(setup.plate.built, S_OK);
  ASSERT_NE(setup.guide, nullptr);
  ASSERT_NE(setup.sheetPath.path, nullptr);
  VyrQelTopManager& manager = setup.plate.Manager();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  ASSERT_EQ(setup.Run(1, 10.0), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  const VyrQelListOfTopologicalObject& created = setup.oper->GetCreatedEdges();
  ASSERT_GT(created.Size(), 0);
  // The external edges run along the sheet's lower side, y = 5, over the guide's length.
  double length = 0.0;
  for (VyrQelTopologicalObject* object : created)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    length += edge->GetLengthOnTess();
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    ASSERT_NE(curve, nullptr);
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
    {
      Point p{};
      curve->GetCoordinatesAt(i, p.data());
      EXPECT_NEAR(p[1], 5.0, 1e-3);
      EXPECT_GT(p[0], -1e-3);
      EXPECT_LT(p[0], 60.0 + 1e-3);
    }
  }
  EXPECT_NEAR(length, 60.0, 1e-2);

  // The record names the guide and the support by their tags, then the offset and the options,
  // item by item as a replay reads them, and nothing more.
  const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
  ASSERT_NE(record, nullptr);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()), S_OK);
  std::int32_t integer = 0;
  std::uint32_t tag = 0;
  std::int16_t option = 0;
  double real = 0.0;
  ASSERT_TRUE(reader.ReadInt32(integer));
  EXPECT_EQ(integer, 66);
  ASSERT_TRUE(reader.ReadInt32(integer));
  EXPECT_EQ(integer, 11) << "record version";
  ASSERT_TRUE(reader.ReadInt32(integer));
  EXPECT_EQ(integer, 1) << "specification identifier";
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, 3u) << "shape tag";
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, setup.guide->GetPersistentTag());
  ASSERT_TRUE(reader.ReadDouble(real));
  ASSERT_TRUE(reader.ReadInt16(option));
  EXPECT_EQ(option, 1);
  ASSERT_TRUE(reader.ReadInt32(integer));
  EXPECT_EQ(integer, 1) << "one support";
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, 7u) << "its shape tag";
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, setup.sheet->GetPersistentTag()) << "its body tag";
  ASSERT_TRUE(reader.ReadDouble(real));
  EXPECT_EQ(real, 10.0) << "offset";
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(reader.ReadInt32(integer)) << "integer options 2 to 4";
  for (int k = 0; k < 2; ++k)
    ASSERT_TRUE(reader.ReadDouble(real)) << "second and third real";
  ASSERT_TRUE(reader.ReadInt32(integer));
  EXPECT_EQ(integer, 0) << "no wire cells";
  ASSERT_TRUE(reader.ReadInt32(integer)) << "integer option 1";
  EXPECT_EQ(reader.ReadNextLength(), -1) << "the record ends there";
}

// The plate itself and a sheet that hangs over it, 2 above, and over the guide: the plate's own
// boundary is the nearest, and the curve laid along it runs like the guide whichever way the guide
// lies in its one-cell wire, for that wire's orientation only turns round what is cut from a curve
// of the whole chain. A wire whose lists disagree gives no chain and is ignored alike. Where the wire
// goes on from the guide along a side of the plate, the chain's curve is cut to the guide and turned
// round where the guide runs against the chain.
TEST(GuideOperator, TheCurveOnTheGuidesSideRunsLikeTheGuideWhateverItsWireOrientation)
{
  struct Case
  {
    int orientation;
    bool withPath;
    bool chained;  // a second cell follows the guide in the wire
  };
  for (const Case c : {Case{1, true, false}, Case{-1, true, false}, Case{-1, false, false},
                       Case{1, true, true}, Case{-1, true, true}})
  {
    SCOPED_TRACE(testing::Message() << c.orientation << (c.withPath ? " with" : " without") << " a cell path"
                                    << (c.chained ? ", chained" : ""));
    GuideBesideASheet setup;
    ASSERT_EQ(setup.plate.built, S_OK);
    ASSERT_NE(setup.guide, nullptr);
    VyrBody_var over =
        VyrBodyBuilder::PolygonSheet({{0.0, -5.0, 2.0}, {60.0, -5.0, 2.0}, {60.0, 20.0, 2.0}, {0.0, 20.0, 2.0}});
    OwnedPath overPath(over);
    ASSERT_NE(overPath.path, nullptr);
    Point start{};
    Point end{};
    setup.guide->GetVertex(0)->GetPoint(start.data());
    setup.guide->GetVertex(1)->GetPoint(end.data());

    VyrQelTopConstructData construct;
    construct.firstReal = 10.0;
    construct.options[1] = 2;  // external curves cut to the guide, not the guide alone
    construct.supportCount = 2;
    construct.supportPaths[0] = setup.guidePath;
    construct.supportShapeTags[0] = 3;
    construct.supportPaths[1] = overPath.path;
    construct.supportShapeTags[1] = 7;
    VyrQelTopWireData wire;
    wire.wireCount = 1;
    wire.wireOffsets.Append(0);
    wire.wireOffsets.Append(c.chained ? 2 : 1);
    const auto append = [&](VyrEdge* cell, int orientation) {
      wire.cells.Append(cell);
      if (c.withPath)
        wire.cellPaths.Append(setup.guidePath);
      wire.cellShapeTags.Append(3);
      wire.cellIntegers.Append(orientation);
      ++wire.cellCount;
    };
    append(setup.guide, c.orientation);
    if (c.chained)
    {
      // The side of the plate that leaves the guide's far end in the chain's sense, run away from it.
      const Point joint = c.orientation > 0 ? end : start;
      VyrEdge* side = nullptr;
      int sense = 1;
      for (VyrEdge* edge : Edges(setup.plate.base.body))
        for (int v = 0; v < 2 && edge != setup.guide; ++v)
        {
          Point p{};
          edge->GetVertex(v)->GetPoint(p.data());
          if (Distance(p, joint) < 1e-9)
          {
            side = edge;
            sense = v == 0 ? 1 : -1;
          }
        }
      ASSERT_NE(side, nullptr);
      append(side, sense);
    }
    setup.oper->SetInputs(setup.guide, setup.guidePath, 1e20, 1, 3, 1, construct, wire);
    ASSERT_EQ(setup.oper->Execute(), S_OK);
    ExpectTopologySound(setup.plate.Manager());

    // The edges lie on the guide and run from its start to its end.
    const VyrQelListOfTopologicalObject& created = setup.oper->GetCreatedEdges();
    ASSERT_GT(created.Size(), 0);
    VyrQelTessCurve* first = static_cast<VyrQelTopEdge*>(created.GetAt(0))->GetCurveOnSupport();
    VyrQelTessCurve* last = static_cast<VyrQelTopEdge*>(created.GetAt(created.Size() - 1))->GetCurveOnSupport();
    ASSERT_TRUE(first && last);
    for (int i = 0; i < created.Size(); ++i)
    {
      VyrQelTessCurve* curve = static_cast<VyrQelTopEdge*>(created.GetAt(i))->GetCurveOnSupport();
      ASSERT_NE(curve, nullptr);
      for (int k = 0; k < curve->GetNumberOfPoints(); ++k)
      {
        Point p{};
        curve->GetCoordinatesAt(k, p.data());
        EXPECT_NEAR(p[1], 0.0, 1e-3);
        EXPECT_NEAR(p[2], 0.0, 1e-3);
      }
    }
    EXPECT_LT(Distance(End(first, false), start), 1e-3);
    EXPECT_LT(Distance(End(last, true), end), 1e-3);
  }
}

// Through the modifier: the same edges, and a projection object that a second request for the same
// guide finds in place, so nothing is laid twice. A missing guide is refused.
TEST(GuideOperator, TheModifierLaysTheGuidesEdgesOnceAndRefusesAMissingGuide)
{
  GuideBesideASheet setup;
  ASSERT_EQ(setup.plate.built, S_OK);
  ASSERT_NE(setup.guide, nullptr);
  VyrQelTopManager& manager = setup.plate.Manager();
  VyrQelTopModifier& modifier = *setup.plate.modifier;
  VyrQelTopConstructData construct;
  construct.firstReal = 10.0;
  construct.supportCount = 1;
  construct.supportPaths[0] = setup.sheetPath.path;
  construct.supportShapeTags[0] = 7;
  const VyrQelTopWireData wire;
  const int edges = manager.GetNumberOfEdge();

  VyrQelTopProjectCurve* projection = nullptr;
  EXPECT_EQ(modifier.CreateExternalEdgesFromGuide(1, 3, nullptr, setup.guidePath, 1e20, 1, construct, wire, projection),
            E_INVALIDARG);
  EXPECT_EQ(projection, nullptr);
  ASSERT_EQ(modifier.CreateExternalEdgesFromGuide(1, 3, setup.guide, setup.guidePath, 1e20, 1, construct, wire,
                                                  projection),
            S_OK);
  ASSERT_NE(projection, nullptr);
  ExpectTopologySound(manager);
  const int laid = manager.GetNumberOfEdge();
  EXPECT_GT(laid, edges);
  EXPECT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(&manager, setup.guide, setup.guidePath),
            projection);

  VyrQelTopProjectCurve* again = reinterpret_cast<VyrQelTopProjectCurve*>(1);
  EXPECT_EQ(modifier.CreateExternalEdgesFromGuide(1, 3, setup.guide, setup.guidePath, 1e20, 1, construct, wire, again),
            S_FALSE);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), laid);
  // A request for the CAD edge itself finds the same projection in place too, and a missing path is
  // refused before anything is looked up.
  VyrQelTopProjectCurve* direct = reinterpret_cast<VyrQelTopProjectCurve*>(1);
  EXPECT_EQ(modifier.CreateExternalEdgesFromVyrEdge(1, 3, 0, setup.guide, setup.guidePath, nullptr, 1e20, 1,
                                                    construct, wire, direct),
            S_FALSE);
  EXPECT_EQ(direct, nullptr);
  direct = reinterpret_cast<VyrQelTopProjectCurve*>(1);
  EXPECT_EQ(modifier.CreateExternalEdgesFromVyrEdge(1, 3, 0, setup.guide, nullptr, nullptr, 1e20, 1, construct, wire,
                                                    direct),
            E_INVALIDARG);
  EXPECT_EQ(direct, nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), laid);

  // The algorithm layer hands out the edges of the projection it lays, and nothing for a guide
  // already laid.
  GuideBesideASheet other;
  ASSERT_EQ(other.plate.built, S_OK);
  construct.supportPaths[0] = other.sheetPath.path;
  VyrQelTopWireData noWire;
  VyrQelListOfTopologicalObject edgesLaid;
  ASSERT_EQ(other.plate.algorithms.CreateExternalEdgesForGuide(1, 3, other.guide, other.guidePath, 1e20, 1,
                                                               construct, noWire, edgesLaid),
            S_OK);
  VyrQelTopProjectCurve* made =
      VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(&other.plate.Manager(), other.guide, other.guidePath);
  ASSERT_NE(made, nullptr);
  VyrQelListOfTopologicalObject expected;
  made->GetEdges(expected);
  EXPECT_GT(edgesLaid.Size(), 0);
  EXPECT_EQ(edgesLaid.Size(), expected.Size());
  EXPECT_EQ(other.plate.algorithms.CreateExternalEdgesForGuide(1, 3, other.guide, other.guidePath, 1e20, 1,
                                                               construct, noWire, edgesLaid),
            S_FALSE);
  EXPECT_EQ(edgesLaid.Size(), 0);
}

namespace
{
// The guide operator writing the record of an older version, as it does after replaying one.
class OlderGuideRecord : public Guide
{
public:
  explicit OlderGuideRecord(int version) { SetRecordVersions(version, 0); }
};
}  // namespace

TEST(GuideOperator, ARecordHoldsTheItemsOfItsOwnVersionOnly)
{
  // After the version: identifier, shape and edge tags, tolerance, option, the support count with
  // one shape tag and one body tag, and the offset; one option from 4; two options and two reals
  // from 5; the wire cell count from 6 (no cells here); the first option from 7.
  const struct
  {
    int version;
    int items;
  } cases[] = {{3, 9}, {4, 10}, {5, 14}, {6, 15}, {7, 16}, {11, 16}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.version);
    GuideBesideASheet setup;
    ASSERT_EQ(setup.plate.built, S_OK);
    setup.oper.Attach(new OlderGuideRecord(c.version));
    setup.oper->SetTopology(&setup.plate.topology);
    ASSERT_EQ(setup.Run(1, 10.0), S_OK);
    const VyrQelTopOperStream* record = setup.plate.Manager().GetOperatorManager()->GetLastRecord();
    ASSERT_NE(record, nullptr);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()), S_OK);
    std::int32_t integer = 0;
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, 66);
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, c.version);
    int items = 0;
    for (std::int32_t length = reader.ReadNextLength(); length >= 0; length = reader.ReadNextLength())
    {
      std::vector<unsigned char> item(static_cast<std::size_t>(length) + 1);
      std::uint32_t read = static_cast<std::uint32_t>(item.size());
      ASSERT_EQ(reader.Read(item.data(), read), S_OK);
      ++items;
    }
    EXPECT_EQ(items, c.items);
  }
}

TEST(GuideOperator, FindsNothingBeyondTheOffsetAndSearchesNothingWithoutSupports)
{
  GuideBesideASheet setup;
  ASSERT_EQ(setup.plate.built, S_OK);
  VyrQelTopManager& manager = setup.plate.Manager();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  // The sheet's side lies 5 from the guide: an offset of 3 does not reach it.
  EXPECT_EQ(setup.Run(1, 3.0), E_FAIL);
  EXPECT_EQ(setup.Run(1, 0.0), E_FAIL) << "an offset must be positive";
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  // Without a support the check lets the operator run, and it has nothing to lay.
  for (int supports : {0, 3})
  {
    SCOPED_TRACE(supports);
    EXPECT_EQ(setup.Run(supports, 10.0), S_OK);
    EXPECT_EQ(setup.oper->GetCreatedEdges().Size(), 0);
    // Either way the record holds no support, so that its replay searches nothing too.
    const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()), S_OK);
    std::int32_t integer = 0;
    std::uint32_t tag = 0;
    double real = 0.0;
    std::int16_t option = 0;
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(reader.ReadInt32(integer));  // number, version, identifier
    ASSERT_TRUE(reader.ReadUInt32(tag) && reader.ReadUInt32(tag) && reader.ReadDouble(real) && reader.ReadInt16(option));
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, 0);
    ASSERT_TRUE(reader.ReadDouble(real));
    EXPECT_EQ(real, 10.0) << "the offset follows at once";
  }
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 2);
}

// The record's trace names the card by its number without sign, as a replay finds it.
TEST(GuideOperator, TheRecordTraceNamesANegativeCardWithoutItsSign)
{
  GuideBesideASheet setup;
  ASSERT_EQ(setup.plate.built, S_OK);
  VyrTrace& trace = *VyrQelTraceServices::_MshRef;
  const bool wasActive = trace.IsActive();
  trace.SetActive(true);
  trace.StartCapture();
  trace.ClearCapture();
  VyrQelTopConstructData construct;
  construct.firstReal = 10.0;
  VyrQelTopWireData wire;
  setup.oper->SetInputs(setup.guide, setup.guidePath, 1e20, -42, 3, 1, construct, wire);
  const HRESULT run = setup.oper->Execute();
  const std::string text = trace.GetCapture();
  trace.ClearCapture();
  trace.SetActive(wasActive);
  EXPECT_EQ(run, S_OK);
  EXPECT_NE(text.find("ID       42 TagShape        3 TagEdge"), std::string::npos) << text;
}

TEST(GuideServices, OffsetsOfABoundaryOnAFlatSupportGoTowardsTheCurve)
{
  // A curve 1 from the lower edge of a plate 60 x 30 and a boundary 14 above it.
  VyrTestTopologyOf plate(VyrBodyBuilder::Rectangle(60.0, 30.0));
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTessSupport* support = plate.manager->GetTessSupport();
  VyrQelTessCurve* curve = CurveThrough({{5.0, 1.0, 0.0}, {30.0, 1.0, 0.0}, {55.0, 1.0, 0.0}});
  VyrQelTessCurve* boundary = CurveThrough({{5.0, 15.0, 0.0}, {30.0, 15.0, 0.0}, {55.0, 15.0, 0.0}});

  double statistics[6];
  ASSERT_EQ(Guide::ComputeOffsetStatistics(support, curve, support, boundary, statistics[0], statistics[1],
                                           statistics[2], statistics[3], statistics[4], statistics[5]),
            S_OK);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(statistics[k], 14.0, 1e-6) << "distances";
  for (int k = 3; k < 6; ++k)
    EXPECT_NEAR(statistics[k], 0.0, 1e-3) << "the normals of a plane make no angle";

  // Normals that make no angle leave the boundary where it is.
  VyrQelTessCurve* moved = nullptr;
  VyrQelTessCurve* projected = nullptr;
  ASSERT_EQ(Guide::ComputeBoundaryOffsetCurve(support, curve, support, boundary, 1, true, 0.01, 1, 1.0, 20.0,
                                              moved, projected),
            S_OK);
  EXPECT_EQ(moved, nullptr);
  ASSERT_NE(projected, nullptr);
  EXPECT_NEAR(projected->GetLength(-1), 50.0, 1e-6);
  projected->Release();

  // Offset from the support's side: the boundary moves by 3 towards the curve, where the plate
  // goes on, whatever the angles.
  VyrQelTessCurve* offsets[2] = {nullptr, nullptr};
  int count = -1;
  ASSERT_EQ(Guide::BuildOffsetCurves(plate.manager.get(), support, curve, support, boundary, curve, 0.25, true, 0.01,
                                     2, 3, 1.0, 3.0, -1.0, offsets, count),
            S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_NE(offsets[0], nullptr);
  for (int i = 0; i < offsets[0]->GetNumberOfPoints(); ++i)
  {
    Point p{};
    offsets[0]->GetCoordinatesAt(i, p.data());
    EXPECT_NEAR(p[1], 12.0, 1e-3);
  }
  offsets[0]->Release();
  // Other kinds ask for no offset.
  ASSERT_EQ(Guide::BuildOffsetCurves(plate.manager.get(), support, curve, support, boundary, curve, 0.25, true, 0.01,
                                     2, 4, 1.0, 3.0, -1.0, offsets, count),
            S_OK);
  EXPECT_EQ(count, 0);
  curve->Release();
  boundary->Release();
}

TEST(GuideServices, TheLastPointOfACurveIsMeasuredAgainstTheWholeBoundary)
{
  // A boundary that runs far along the plate's lower side and comes back 10 above it, and a curve
  // that goes up from the lower side in steps of 1. Each point is sought near where the point before
  // it found the boundary, so that the inner points keep to the lower side; the last point, 1 below
  // the return, is sought along the whole boundary.
  VyrTestTopologyOf plate(VyrBodyBuilder::Rectangle(60.0, 30.0));
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTessSupport* support = plate.manager->GetTessSupport();
  std::vector<Point> points{{10.0, 1.0, 0.0}};
  for (int y = 1; y <= 9; ++y)
    points.push_back({11.0, static_cast<double>(y), 0.0});
  VyrQelTessCurve* curve = CurveThrough(points);
  VyrQelTessCurve* boundary =
      CurveThrough({{-200.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 10.0, 0.0}, {0.0, 10.0, 0.0}});
  double statistics[6];
  ASSERT_EQ(Guide::ComputeOffsetStatistics(support, curve, support, boundary, statistics[0], statistics[1],
                                           statistics[2], statistics[3], statistics[4], statistics[5]),
            S_OK);
  EXPECT_NEAR(statistics[0], 1.0, 1e-6);
  EXPECT_NEAR(statistics[1], 8.0, 1e-6) << "the inner points up to 8 from the lower side, the last 1 from the return";
  EXPECT_NEAR(statistics[2], 3.8, 1e-6);
  curve->Release();
  boundary->Release();
}

// With one support the curve and the boundary lie on one sheet, so that the offset curve's first
// projection there is itself and the boundary it is held against comes second. A sheet of its own
// in that place, tilted by 10 degrees over the floor, gives only one projection: the offset stops
// there, and the boundary stays as it is given.
TEST(GuideServices, WithOneSupportAnOffsetThatMeetsNoSecondProjectionKeepsTheBoundary)
{
  const double slope = std::tan(10.0 * std::acos(-1.0) / 180.0);
  const auto height = [slope](double y) { return 8.0 + (y + 10.0) * slope; };
  VyrTestTopologyOf floor(VyrBodyBuilder::Rectangle(60.0, 60.0));
  VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheet(
      {{0.0, -10.0, height(-10.0)}, {60.0, -10.0, height(-10.0)}, {60.0, 70.0, height(70.0)}, {0.0, 70.0, height(70.0)}}), 5.0);
  ASSERT_EQ(floor.initialized, S_OK);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTessCurve* curve = CurveThrough({{5.0, 30.0, 0.0}, {30.0, 30.0, 0.0}, {55.0, 30.0, 0.0}});
  VyrQelTessCurve* boundary =
      CurveThrough({{5.0, 30.0, height(30.0)}, {30.0, 30.0, height(30.0)}, {55.0, 30.0, height(30.0)}});

  VyrQelTessCurve* moved = nullptr;
  VyrQelTessCurve* projected = nullptr;
  ASSERT_EQ(Guide::ComputeBoundaryOffsetCurve(floor.manager->GetTessSupport(), curve, sheet.Manager().GetTessSupport(),
                                              boundary, 1, true, 0.01, 1, 1.0, height(30.0) + 1.0, moved, projected),
            S_OK);
  // The offset reached on the floor is kept; the boundary is the one given, on the sheet.
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(projected, nullptr);
  for (int i = 0; i < moved->GetNumberOfPoints(); ++i)
  {
    Point p{};
    moved->GetCoordinatesAt(i, p.data());
    EXPECT_NEAR(p[2], 0.0, 1e-6);
  }
  EXPECT_NEAR(projected->GetLength(-1), 50.0, 1e-6);
  for (int i = 0; i < projected->GetNumberOfPoints(); ++i)
  {
    Point p{};
    projected->GetCoordinatesAt(i, p.data());
    EXPECT_NEAR(p[1], 30.0, 1e-4);
    EXPECT_NEAR(p[2], height(30.0), 1e-4);
  }
  moved->Release();
  projected->Release();
  curve->Release();
  boundary->Release();
}

// A floor that ends at y = 10 and a sheet above it, tilted by 10 degrees, that carries the
// boundary. The first offset moves the curve away from the boundary but stays short of the
// distance asked; the retry would leave the floor and makes no offset curve. The first try goes
// with it: no offset curve, and the boundary stays as it is given.
TEST(GuideServices, AnOffsetWhoseRetryMakesNoCurveKeepsNone)
{
  const double slope = std::tan(10.0 * std::acos(-1.0) / 180.0);
  const auto height = [slope](double y) { return 3.0 + (y - 30.0) * slope; };
  VyrTestTopologyOf floor(VyrBodyBuilder::PolygonSheet({{0.0, 10.0, 0.0}, {60.0, 10.0, 0.0}, {60.0, 60.0, 0.0}, {0.0, 60.0, 0.0}}));
  VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheet(
      {{0.0, 0.0, height(0.0)}, {60.0, 0.0, height(0.0)}, {60.0, 70.0, height(70.0)}, {0.0, 70.0, height(70.0)}}), 5.0);
  ASSERT_EQ(floor.initialized, S_OK);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTessCurve* curve = CurveThrough({{5.0, 31.0, 0.0}, {30.0, 31.0, 0.0}, {55.0, 31.0, 0.0}});
  VyrQelTessCurve* boundary =
      CurveThrough({{5.0, 32.0, height(32.0)}, {30.0, 32.0, height(32.0)}, {55.0, 32.0, height(32.0)}});

  VyrQelTessCurve* moved = nullptr;
  VyrQelTessCurve* projected = nullptr;
  ASSERT_EQ(Guide::ComputeBoundaryOffsetCurve(floor.manager->GetTessSupport(), curve, sheet.Manager().GetTessSupport(),
                                              boundary, 2, true, 0.01, 1, 10.0, 5.0, moved, projected),
            S_OK);
  EXPECT_EQ(moved, nullptr);
  ASSERT_NE(projected, nullptr);
  EXPECT_NEAR(projected->GetLength(-1), 50.0, 1e-6);
  if (moved)
    moved->Release();
  projected->Release();
  curve->Release();
  boundary->Release();
}

// A plate folded by 20 degrees along y = 30: the guide side lies on the flat part, the other side
// on the raised part, both in one group with the other side first. Each keeps its place, and what
// their offsets add comes after them in the order of the group: the other side's offsets, then
// the guide side's.
TEST(GuideServices, TheOffsetsOfOneGroupFollowTheOrderOfItsCurves)
{
  const double rise = std::tan(20.0 * std::acos(-1.0) / 180.0);
  const auto height = [rise](double y) { return y > 30.0 ? (y - 30.0) * rise : 0.0; };
  VyrTestTopologyOf plate(VyrBodyBuilder::PolygonSheets(
      {{{0.0, -40.0, 0.0}, {60.0, -40.0, 0.0}, {60.0, 30.0, 0.0}, {0.0, 30.0, 0.0}},
       {{0.0, 30.0, 0.0}, {60.0, 30.0, 0.0}, {60.0, 60.0, height(60.0)}, {0.0, 60.0, height(60.0)}}}));
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTessSupport* support = plate.manager->GetTessSupport();
  VyrBody_var wire = VyrBodyBuilder::Polyline({{5.0, 20.0, 0.0}, {55.0, 20.0, 0.0}});
  VyrEdge* guide = Edges(wire).front();
  OwnedPath path(wire);
  VyrQelTessCurve* guideSide = CurveThrough({{5.0, 20.0, 0.0}, {30.0, 20.0, 0.0}, {55.0, 20.0, 0.0}});
  VyrQelTessCurve* otherSide =
      CurveThrough({{5.0, 35.0, height(35.0)}, {30.0, 35.0, height(35.0)}, {55.0, 35.0, height(35.0)}});

  // The guide side's offset, as the split makes it.
  VyrQelTessCurve* expected = nullptr;
  VyrQelTessCurve* boundary = nullptr;
  ASSERT_EQ(Guide::ComputeBoundaryOffsetCurve(support, guideSide, support, otherSide, 0, true, 0.5, 1, 1.0, 20.0,
                                              expected, boundary),
            S_OK);
  ASSERT_NE(expected, nullptr);
  boundary->Release();

  VyrQelArrayOfPtr groups;
  auto* group = new VyrQelArrayOfPtr();
  group->Append(otherSide);
  group->Append(guideSide);
  groups.Append(group);
  Guide::SplitSettings settings;
  settings.manager = plate.manager.get();
  settings.size = 20.0;
  settings.support = support;
  settings.chosen = guideSide;
  settings.working = guideSide;
  settings.supportPath = path.path;
  settings.otherPath = path.path;
  settings.ownSupport = true;
  settings.sideDistance = 1.0;
  settings.supportCount = 0;  // both sides given: no temporary support
  settings.recordFlag = true;
  settings.tolerance = 0.5;
  settings.option1 = 1;  // offsets held against the other side
  settings.option2 = 3;  // the boundary offset both ways
  settings.option4 = 0;  // offsets are added, the sides stay
  settings.projectionTolerance = 1.0;
  settings.secondReal = 20.0;
  settings.thirdReal = 1.0;
  guideSide->AddRef();  // the split releases the group's reference; the settings keep this one
  VyrQelTessSupport* temporary = nullptr;
  EXPECT_EQ(Guide::BuildExternalCurves(guide, 0.0, 1.0, groups, 0, nullptr, nullptr, settings, temporary), S_OK);
  delete temporary;

  ASSERT_GE(group->Size(), 4) << "both sides and at least one offset of each";
  const auto curveAt = [group](int index) { return static_cast<VyrQelTessCurve*>((*group)[index]); };
  const auto same = [](const VyrQelTessCurve* a, const VyrQelTessCurve* b) {
    return a && b && Distance(End(a, false), End(b, false)) < 1e-9 && Distance(End(a, true), End(b, true)) < 1e-9;
  };
  EXPECT_GT(End(curveAt(1), false)[2], 1.0) << "the other side keeps its place";
  EXPECT_NEAR(End(curveAt(2), false)[1], 20.0, 1e-9) << "the guide side keeps its place";
  for (int i = 3; i < group->Size(); ++i)
    EXPECT_FALSE(same(curveAt(i), expected)) << "curve " << i << " is an offset of the other side";
  EXPECT_TRUE(same(curveAt(group->Size()), expected)) << "the guide side's offset comes last";
  for (int i = 1; i <= group->Size(); ++i)
    if (VyrQelTessCurve* curve = curveAt(i))
      curve->Release();
  delete group;
  guideSide->Release();
  expected->Release();
}

TEST(BoundariesOperator, EachBoundaryEdgeOfAWireIsLaidWithItsOwnProjection)
{
  // The plate's lower and right sides make one wire; a sheet's sides run beside them at 5.
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrBody_var sheet = VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 0.0}, {55.0, 5.0, 0.0}, {55.0, 25.0, 0.0}, {0.0, 25.0, 0.0}});
  OwnedPath sheetPath(sheet);
  ASSERT_NE(sheetPath.path, nullptr);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelPath* platePath = manager.GetSupportDefinition()->GetSupport();
  VyrEdge* cells[2] = {nullptr, nullptr};
  int orientations[2] = {1, 1};
  for (VyrEdge* edge : Edges(plate.base.body))
  {
    Point from{};
    Point to{};
    edge->GetVertex(0)->GetPoint(from.data());
    edge->GetVertex(1)->GetPoint(to.data());
    if (std::fabs(from[1]) < 1e-9 && std::fabs(to[1]) < 1e-9)
    {
      cells[0] = edge;  // lower side, run from x = 0
      orientations[0] = from[0] < to[0] ? 1 : -1;
    }
    else if (std::fabs(from[0] - 60.0) < 1e-9 && std::fabs(to[0] - 60.0) < 1e-9)
    {
      cells[1] = edge;  // right side, run from y = 0
      orientations[1] = from[1] < to[1] ? 1 : -1;
    }
  }
  ASSERT_TRUE(cells[0] && cells[1]);

  VyrQelTopConstructData construct;
  construct.firstReal = 10.0;
  construct.options[1] = 1;  // the projection is only cut to each edge's range
  construct.supportCount = 1;
  construct.supportPaths[0] = sheetPath.path;
  construct.supportShapeTags[0] = 7;
  VyrQelTopWireData wire;
  wire.wireCount = 1;
  wire.wireOffsets.Append(0);
  wire.wireOffsets.Append(2);
  for (int k = 0; k < 2; ++k)
  {
    wire.cells.Append(cells[k]);
    wire.cellPaths.Append(platePath);
    wire.cellShapeTags.Append(3);
    wire.cellIntegers.Append(orientations[k]);
  }
  wire.cellCount = 2;
  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
  create->SetTopology(&plate.topology);
  create->SetOperands(1e20, 1, 1, construct, wire);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_GT(create->GetCreatedEdges().Size(), 1);

  // One projection for each edge of the wire, made for that edge, its external edges beside it.
  const VyrQelArrayOfPtr& projections = create->GetProjections();
  ASSERT_EQ(projections.Size(), 2);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k);
    auto* projection = static_cast<VyrQelTopProjectCurve*>(projections[k + 1]);
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->GetVyrEdge(), cells[k]);
    VyrQelListOfTopologicalObject edges;
    projection->GetEdges(edges);
    ASSERT_GT(edges.Size(), 0);
    for (VyrQelTopologicalObject* object : edges)
    {
      VyrQelTessCurve* curve = static_cast<VyrQelTopEdge*>(object)->GetCurveOnSupport();
      ASSERT_NE(curve, nullptr);
      for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
      {
        Point p{};
        curve->GetCoordinatesAt(i, p.data());
        // On the sheet's lower side, or for the right edge on its right side as well.
        const bool lower = std::fabs(p[1] - 5.0) < 1e-3;
        const bool right = std::fabs(p[0] - 55.0) < 1e-3;
        EXPECT_TRUE(k == 0 ? lower : lower || right) << p[0] << " " << p[1];
      }
    }
  }

  // Through the modifier on another topology of the same plate: the same two projections, handed
  // out in the wire's order.
  VyrTestBuiltTopology again(plate.base.body, 5.0);
  ASSERT_EQ(again.built, S_OK);
  VyrQelArrayOfPtr handed;
  ASSERT_EQ(again.modifier->CreateExternalEdgesFromBoundaries(1, 1e20, 1, construct, wire, handed), S_OK);
  ExpectTopologySound(again.Manager());
  ASSERT_EQ(handed.Size(), 2);
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(static_cast<VyrQelTopProjectCurve*>(handed[k + 1])->GetVyrEdge(), cells[k]) << k;

  // Through the algorithm layer on a third topology: one list of edges a boundary edge, in the same
  // order, each the edges of that edge's projection; the lists are the caller's.
  VyrTestBuiltTopology third(plate.base.body, 5.0);
  ASSERT_EQ(third.built, S_OK);
  VyrQelArrayOfPtr lists;
  ASSERT_EQ(third.algorithms.CreateExternalEdgesForBoundaries(1, 1e20, 1, construct, wire, lists), S_OK);
  ExpectTopologySound(third.Manager());
  ASSERT_EQ(lists.Size(), 2);
  for (int k = 0; k < 2; ++k)
  {
    auto* edges = static_cast<VyrQelListOfTopologicalObject*>(lists[k + 1]);
    ASSERT_NE(edges, nullptr) << k;
    VyrQelTopProjectCurve* projection =
        VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(&third.Manager(), cells[k], platePath);
    ASSERT_NE(projection, nullptr) << k;
    VyrQelListOfTopologicalObject expected;
    projection->GetEdges(expected);
    EXPECT_GT(edges->Size(), 0) << k;
    EXPECT_EQ(edges->Size(), expected.Size()) << k;
    for (VyrQelTopologicalObject* edge : *edges)
      EXPECT_GT(expected.Locate(edge), 0) << k;
    delete edges;
  }
}

// A boundary edge of the meshed part lends the support's own curve to the search only while a
// topological edge stands on that curve; an edge that the topology does not hold is tessellated from
// its CAD curve. The support's coarse chords bow away from a ring beside the hole, the CAD curve
// does not: the ring is near the hole only through the CAD curve.
TEST(BoundariesOperator, OnlyAnEdgeOfTheTopologyLendsTheSupportsOwnCurve)
{
  const double side = 100.0;
  const double hole = 10.0;
  const double gap = 2.0;
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(side, side, hole), 5.0, nullptr, false, 0.5, 20.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrBody_var ringBody = VyrBodyBuilder::RectangleWithHole(side, side, hole + gap);
  OwnedPath ringPath(ringBody);
  ASSERT_NE(ringPath.path, nullptr);
  auto circleOf = [side](const VyrBody_var& body) -> VyrEdge* {
    for (VyrEdge* edge : Edges(body))
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      double limits[6];
      box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
      if (limits[1] - limits[0] < 0.5 * side && limits[3] - limits[2] < 0.5 * side)
        return edge;
    }
    return nullptr;
  };
  VyrEdge* ring = circleOf(ringBody);
  VyrEdge* rim = circleOf(plate.base.body);
  ASSERT_TRUE(ring && rim);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTessSupport* support = manager.GetTessSupport();
  VyrQelTessCurve* chords = support->GetTessCurve(rim);
  ASSERT_NE(chords, nullptr);
  ASSERT_NE(support->GetOwner(rim), nullptr);
  // How far the support's chords fall inside the rim at their middles.
  double bow = 0.0;
  for (int i = 0; i + 1 < chords->GetNumberOfPoints(); ++i)
  {
    Point a{};
    Point b{};
    chords->GetCoordinatesAt(i, a.data());
    chords->GetCoordinatesAt(i + 1, b.data());
    const Point middle{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    bow = std::max(bow, hole - Distance(middle, {0.5 * side, 0.5 * side, 0.0}));
  }
  ASSERT_GT(bow, 0.1);

  VyrQelTopConstructData construct;
  construct.firstReal = gap + 0.5 * bow;
  construct.options[1] = 1;
  construct.supportCount = 1;
  construct.supportPaths[0] = manager.GetSupportDefinition()->GetSupport();
  construct.supportShapeTags[0] = 3;
  VyrQelTopWireData wire;
  wire.wireCount = 1;
  wire.wireOffsets.Append(0);
  wire.wireOffsets.Append(1);
  wire.cells.Append(ring);
  wire.cellPaths.Append(ringPath.path);
  wire.cellShapeTags.Append(7);
  wire.cellIntegers.Append(1);
  wire.cellCount = 1;
  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
  create->SetTopology(&plate.topology);

  create->SetOperands(1e20, 1, 1, construct, wire);
  EXPECT_EQ(create->Check(), E_FAIL) << "the rim's own chords stray beyond the distance";
  support->FreeOwners();
  create->SetOperands(1e20, 1, 1, construct, wire);
  EXPECT_EQ(create->Check(), S_OK) << "the rim's CAD curve stays within it";
}
