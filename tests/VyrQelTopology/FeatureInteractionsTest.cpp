// The feature interaction solver on a sheet crossed by a weld line: the edges running along the
// line inside the band of its rows go, the edges across it are cut at the band border and joined by
// a path along the border; and the simplification's feature preparation and step locks.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyFilletProp.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopFillet.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr double kRowHeight = 5.0;   // one row of the mesh size, so that edges across stay alone
constexpr double kWeldY = 30.0;
constexpr double kAlongY = 34.0;      // edges along the weld, inside its row
constexpr double kReachRatio = 0.9;   // of the mesh size, as the weld gives it
// The band radius: the row plus 0.7 of the reach.
constexpr double kBandRadius = kRowHeight + 0.7 * kReachRatio * kMeshSize;

using Corners = std::vector<std::array<double, 3>>;

// A 100 x 60 sheet with a weld line at y = 30 from side to side, edges across it at x = 20, 50 and 80,
// and between x = 20 and 80 edges along it at y = along (34 unless given: four millimetres into its row).
std::vector<Corners> WeldedSheet(double along = kAlongY)
{
  const double w = kWeldY, a = along;
  return {
      {{0, 0, 0}, {20, 0, 0}, {20, w, 0}, {0, w, 0}},
      {{20, 0, 0}, {50, 0, 0}, {50, w, 0}, {20, w, 0}},
      {{50, 0, 0}, {80, 0, 0}, {80, w, 0}, {50, w, 0}},
      {{80, 0, 0}, {100, 0, 0}, {100, w, 0}, {80, w, 0}},
      {{20, w, 0}, {50, w, 0}, {50, a, 0}, {20, a, 0}},
      {{50, w, 0}, {80, w, 0}, {80, a, 0}, {50, a, 0}},
      {{20, a, 0}, {50, a, 0}, {50, 60, 0}, {20, 60, 0}},
      {{50, a, 0}, {80, a, 0}, {80, 60, 0}, {50, 60, 0}},
      {{0, w, 0}, {20, w, 0}, {20, a, 0}, {20, 60, 0}, {0, 60, 0}},
      {{80, w, 0}, {100, w, 0}, {100, 60, 0}, {80, 60, 0}, {80, a, 0}},
  };
}

std::array<double, 3> Middle(const VyrQelTopEdge* edge)
{
  std::array<double, 3> p{};
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  int segment = 0;
  curve->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, p.data());
  return p;
}

bool OnWeld(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  double pa[3], pb[3];
  a->GetCurrentCoor(pa);
  b->GetCurrentCoor(pb);
  return std::fabs(pa[1] - kWeldY) < 1e-6 && std::fabs(pb[1] - kWeldY) < 1e-6;
}

// The edges of the weld line, constrained as the weld's specification leaves them.
std::vector<VyrQelTopEdge*> WeldEdges(VyrTestBuiltTopology& built)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && OnWeld(edge))
      edges.push_back(edge);
  std::stable_sort(edges.begin(), edges.end(), [](const VyrQelTopEdge* e, const VyrQelTopEdge* f) {
    return Middle(e)[0] < Middle(f)[0];
  });
  return edges;
}

// The weld line as a wire; the cut operators reach the modifier through the manager's own topology.
std::unique_ptr<VyrQelTopWire> WeldWire(VyrTestBuiltTopology& built)
{
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge : WeldEdges(built))
  {
    built.modifier->StreamConstraintState(edge, 1);
    edges.Append(edge);
  }
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(edges));
}

// The smallest distance to the weld line of the samples of an edge, and the largest.
std::pair<double, double> DistanceRange(const VyrQelTopEdge* edge)
{
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  double low = 1e300, high = 0.0;
  for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
  {
    double p[3];
    curve->GetCoordinatesAt(i, p);
    low = std::min(low, std::fabs(p[1] - kWeldY));
    high = std::max(high, std::fabs(p[1] - kWeldY));
  }
  return {low, high};
}

// An active vertex within tolerance of (x, y).
bool HasVertexNear(VyrQelTopManager& manager, double x, double y, double tolerance)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double p[3];
    vertex->GetCurrentCoor(p);
    if (vertex->IsActive() && std::hypot(p[0] - x, p[1] - y) < tolerance)
      return true;
  }
  return false;
}

bool RunsAcross(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  double pa[3], pb[3];
  a->GetCurrentCoor(pa);
  b->GetCurrentCoor(pb);
  return std::fabs(pa[0] - pb[0]) < 1e-6;
}
}  // namespace

// The band of the weld's row: after the run no active edge but the weld and the ones across it comes closer than
// R - 0.01 M to the weld line; the edges along it are gone, those across are cut at the border and
// joined by a path that keeps R within 0.05 M.
TEST(FeatureInteractions, AWeldBandIsClearedOfTheEdgesAlongItsLine)
{
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize, part.part);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
  ASSERT_TRUE(weld);
  ASSERT_NEAR(weld->GetLength(), 100.0, 1e-6);

  VyrQelArrayOfPtr wires;
  wires.Append(weld.get());
  const double heights[] = {kRowHeight};
  VyrQelTopFeatureInteractions solver(&built.algorithms);
  ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, kReachRatio * kMeshSize), S_OK);
  EXPECT_EQ(solver.Run(), S_OK);
  EXPECT_GT(solver.GetNumberOfInteractions(), 0);
  ExpectTopologySound(built.Manager());

  int onBorder = 0;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->IsActive() || !edge->GetCurveOnSupport() || OnWeld(edge))
      continue;
    const auto [low, high] = DistanceRange(edge);
    if (RunsAcross(edge))
      continue;
    const std::array<double, 3> m = Middle(edge);
    SCOPED_TRACE(testing::Message() << "edge along x at y = " << m[1]);
    // Every edge along the line keeps out of the band, and those made on its border stay on it.
    EXPECT_GE(low, kBandRadius - 0.01 * kMeshSize);
    if (low < kBandRadius + 0.05 * kMeshSize)
    {
      EXPECT_LE(high, kBandRadius + 0.05 * kMeshSize);
      ++onBorder;
    }
  }
  // The border path runs from x = 20 to x = 80, across the edges at 50.
  EXPECT_GE(onBorder, 2);
  for (double x : {20.0, 50.0, 80.0})
    EXPECT_TRUE(HasVertexNear(built.Manager(), x, kWeldY + kBandRadius, 0.05 * kMeshSize)) << "no cut at x = " << x;
}

// Edges along the weld that already run on the band border (4 µm inside it, well within the
// border's tolerance of 0.001 R) are left as they are: no confusion, no crossing, no edit.
TEST(FeatureInteractions, EdgesOnTheBandBorderAreLeftAsTheyAre)
{
  const double along = kWeldY + kBandRadius - 0.004;
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet(along)), kMeshSize, part.part);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
  ASSERT_TRUE(weld);
  std::vector<VyrQelTopEdge*> border;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && !RunsAcross(edge) && std::fabs(Middle(edge)[1] - along) < 1e-6)
      border.push_back(edge);
  ASSERT_EQ(border.size(), 2u);

  VyrQelArrayOfPtr wires;
  wires.Append(weld.get());
  const double heights[] = {kRowHeight};
  VyrQelTopFeatureInteractions solver(&built.algorithms);
  ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, kReachRatio * kMeshSize), S_OK);
  EXPECT_EQ(solver.Run(), S_OK);
  ExpectTopologySound(built.Manager());
  EXPECT_EQ(solver.GetNumberOfInteractions(), 0);
  for (const VyrQelTopEdge* edge : border)
    EXPECT_TRUE(edge->IsActive()) << edge->GetTag();
}

// The welded sheet folded up at right angles along y = 34, four millimetres into the weld's row:
// on a closed topology the fold edges meet their faces at more than 60 degrees and are not edges
// near the weld, so the band leaves them; on an open sheet they are cleared like the edges along the
// flat sheet. A topology whose external contours were never counted is taken as closed.
TEST(FeatureInteractions, AFoldInTheBandIsLeftOnlyOnAClosedTopology)
{
  const double w = kWeldY, a = kAlongY, up = 26.0;
  std::vector<Corners> faces;
  const double xs[] = {0, 20, 50, 80, 100};
  for (int i = 0; i < 4; ++i)
  {
    const double x0 = xs[i], x1 = xs[i + 1];
    faces.push_back({{x0, 0, 0}, {x1, 0, 0}, {x1, w, 0}, {x0, w, 0}});
    faces.push_back({{x0, w, 0}, {x1, w, 0}, {x1, a, 0}, {x0, a, 0}});
    faces.push_back({{x0, a, 0}, {x1, a, 0}, {x1, a, up}, {x0, a, up}});
  }
  for (const int externalContours : {-1, 0, 1})
  {
    SCOPED_TRACE(testing::Message() << externalContours << " external contours");
    VyrTestMeshPart part("folded sheet");
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), kMeshSize, part.part);
    ASSERT_EQ(built.built, S_OK);
    built.Manager().SetNumberOfExternalContours(externalContours);
    const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
    ASSERT_TRUE(weld);
    std::vector<VyrQelTopEdge*> folds;
    for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      const std::array<double, 3> m = Middle(edge);
      if (edge->IsActive() && !RunsAcross(edge) && std::fabs(m[1] - a) < 1e-6 && std::fabs(m[2]) < 1e-6)
        folds.push_back(edge);
    }
    ASSERT_EQ(folds.size(), 4u);

    VyrQelArrayOfPtr wires;
    wires.Append(weld.get());
    const double heights[] = {kRowHeight};
    VyrQelTopFeatureInteractions solver(&built.algorithms);
    ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, kReachRatio * kMeshSize), S_OK);
    EXPECT_EQ(solver.Run(), S_OK);
    ExpectTopologySound(built.Manager());
    const bool closed = externalContours < 1;
    const auto kept = std::count_if(folds.begin(), folds.end(), [](const VyrQelTopEdge* e) { return e->IsActive(); });
    if (closed)
      EXPECT_EQ(kept, 4);
    else
      EXPECT_LT(kept, 4);
  }
}

// After the band, the reference wire keeps the vertices it turns at and loses those it runs straight
// through: a 30 x 30 sheet split by a line from (0, 15) through (7.5, 15) to a right-angled turn at
// (15, 15) and up to (15, 30). A turn cut off by a chamfer shorter than 0.02 of the mesh size loses
// both of the chamfer's vertices, however sharp the turn.
TEST(FeatureInteractions, TheReferenceWireKeepsItsTurnsAndLosesItsStraightVertices)
{
  const struct
  {
    const char* name;
    double chamfer;  // 0: a plain right-angled turn
  } cases[] = {{"a right angle", 0.0}, {"a right angle with a short chamfer", 0.05}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The split line from the left side to the top side, through the straight vertex and the turn.
    Corners line = {{0, 15, 0}, {7.5, 15, 0}};
    if (c.chamfer > 0.0)
      line.insert(line.end(), {{15 - c.chamfer, 15, 0}, {15, 15 + c.chamfer, 0}});
    else
      line.push_back({15, 15, 0});
    line.push_back({15, 30, 0});
    Corners below = {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}};
    below.insert(below.end(), line.rbegin(), line.rend());
    Corners above = line;
    above.push_back({0, 30, 0});
    VyrTestMeshPart part("split sheet");
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({below, above}), kMeshSize, part.part);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);

    // The line's edges in order along it: x + y grows from one end to the other.
    std::vector<VyrQelTopEdge*> onLine;
    for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->IsFlagged(0x800) <= 0)
        onLine.push_back(edge);
    ASSERT_EQ(onLine.size(), c.chamfer > 0.0 ? 4u : 3u);
    std::stable_sort(onLine.begin(), onLine.end(), [](const VyrQelTopEdge* e, const VyrQelTopEdge* f) {
      return Middle(e)[0] + Middle(e)[1] < Middle(f)[0] + Middle(f)[1];
    });
    // Constrained, as a weld's line is, so that the band leaves the line's own edges alone.
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopEdge* edge : onLine)
    {
      built.modifier->StreamConstraintState(edge, 1);
      edges.Append(edge);
    }
    const std::unique_ptr<VyrQelTopWire> wire(VyrQelTopWire::CreateWire(edges));
    ASSERT_TRUE(wire);

    VyrQelArrayOfPtr wires;
    wires.Append(wire.get());
    const double heights[] = {1.0};
    VyrQelTopFeatureInteractions solver(&built.algorithms);
    ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, 0.1 * kMeshSize), S_OK);
    EXPECT_EQ(solver.Run(), S_OK);
    ExpectTopologySound(built.Manager());
    EXPECT_EQ(solver.GetNumberOfInteractions(), 0);
    EXPECT_FALSE(HasVertexNear(built.Manager(), 7.5, 15.0, 1e-3));
    if (c.chamfer > 0.0)
    {
      EXPECT_FALSE(HasVertexNear(built.Manager(), 15.0 - c.chamfer, 15.0, 1e-3));
      EXPECT_FALSE(HasVertexNear(built.Manager(), 15.0, 15.0 + c.chamfer, 1e-3));
    }
    else
      EXPECT_TRUE(HasVertexNear(built.Manager(), 15.0, 15.0, 1e-3));
    // The line's ends stay, where it meets the sheet's sides.
    EXPECT_TRUE(HasVertexNear(built.Manager(), 0.0, 15.0, 1e-3));
    EXPECT_TRUE(HasVertexNear(built.Manager(), 15.0, 30.0, 1e-3));
  }
}

// Wires to modify that a caller gives belong to the solver: after the run the array is empty, so a
// second reference wire cannot delete them again.
TEST(FeatureInteractions, GivenWiresToModifyAreTakenOverOnce)
{
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize, part.part);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
  ASSERT_TRUE(weld);
  const std::vector<VyrQelTopEdge*> edges = WeldEdges(built);
  VyrQelListOfTopologicalObject left, right;
  left.Append(edges[0]);
  right.Append(edges[3]);
  std::unique_ptr<VyrQelTopWire> first(VyrQelTopWire::CreateWire(left));
  std::unique_ptr<VyrQelTopWire> second(VyrQelTopWire::CreateWire(right));

  VyrQelArrayOfPtr wires;
  wires.Append(first.get());
  wires.Append(second.get());
  const double heights[] = {kRowHeight};
  VyrQelTopFeatureInteractions solver(&built.algorithms);
  ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, 0.1 * kMeshSize), S_OK);
  VyrQelListOfTopologicalObject along;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && !RunsAcross(edge) && std::fabs(Middle(edge)[1] - kAlongY) < 1e-6)
      along.Append(edge);
  ASSERT_EQ(along.Size(), 2);
  solver.GetFurtherWires().Append(VyrQelTopWire::CreateWire(along));
  EXPECT_EQ(solver.Run(), S_OK);
  EXPECT_TRUE(solver.GetFurtherWires().IsEmpty());
  ExpectTopologySound(built.Manager());
}

// Bad arguments change nothing, and a run without wires edits nothing.
TEST(FeatureInteractions, RefusesBadArguments)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
  VyrQelArrayOfPtr wires, none;
  wires.Append(weld.get());
  const double good[] = {kRowHeight, 0.0};
  const double negative[] = {kRowHeight, -1.0};
  struct Case
  {
    const VyrQelArrayOfPtr* wires;
    int count;
    const double* heights;
    HRESULT expected;
  };
  for (const Case& c : {Case{&none, 1, good, E_INVALIDARG}, Case{&wires, 0, good, E_INVALIDARG},
                        Case{&wires, 1, nullptr, E_INVALIDARG}, Case{&wires, 2, negative, E_INVALIDARG},
                        Case{&wires, 2, good, S_OK}})
  {
    VyrQelTopFeatureInteractions solver(&built.algorithms);
    EXPECT_EQ(solver.Initialize(*c.wires, c.count, c.heights, nullptr, nullptr, 1.0), c.expected);
    if (FAILED(c.expected))
    {
      EXPECT_EQ(solver.Run(), S_FALSE);
    }
  }
  VyrQelTopFeatureInteractions unbound(nullptr);
  EXPECT_EQ(unbound.Initialize(wires, 1, good, nullptr, nullptr, 1.0), E_UNEXPECTED);
}

// Every measure of the band is a share of the mesh size: on a topology without one the run answers
// S_FALSE and edits nothing, where the ratios of the layers to the size would divide by zero.
TEST(FeatureInteractions, NoMeshSizeMeansNoBand)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> weld = WeldWire(built);
  ASSERT_TRUE(weld);
  // Fresh specifications know neither a mesh size nor a topology size to fall back on.
  VyrQelTopGlobalSpecifications* specs = built.Manager().GetMeshSpecs();
  *specs = VyrQelTopGlobalSpecifications(nullptr);
  specs->SetMeshSizes(-1.0, -1.0, -1.0);
  int activeBefore = 0;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    activeBefore += edge->IsActive() ? 1 : 0;

  VyrQelArrayOfPtr wires;
  wires.Append(weld.get());
  const double heights[] = {kRowHeight};
  VyrQelTopFeatureInteractions solver(&built.algorithms);
  ASSERT_EQ(solver.Initialize(wires, 1, heights, nullptr, nullptr, -1.0), S_OK);
  EXPECT_EQ(solver.Run(), S_FALSE);
  EXPECT_EQ(solver.GetNumberOfInteractions(), 0);
  int activeAfter = 0;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    activeAfter += edge->IsActive() ? 1 : 0;
  EXPECT_EQ(activeAfter, activeBefore);
}

// An internal-contour feature of one face: deleted when its boundary is all inactive, kept while
// one boundary edge is active; a feature that fits in the disc of the width limit goes with its
// edges.
TEST(SimplificationFeatures, InactiveOrSmallInternalContoursAreSuppressed)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopFeatureManager* features = built.algorithms.GetFeatureManager();
  ASSERT_TRUE(features);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(1.0);

  // The feature on the 30 x 30 face at the lower left of the weld's middle, and the 30 x 4 strip.
  auto faceAt = [&](double x, double y) -> VyrQelTopFace* {
    for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    {
      VyrMathBox box;
      face->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (x0 < x && x < x1 && y0 < y && y < y1)
        return face;
    }
    return nullptr;
  };
  VyrQelTopFace* square = faceAt(35.0, 15.0);
  ASSERT_TRUE(square);
  VyrQelTopFeature* kept = features->CreateFeature(VyrQelTopFeatureTypeInternalContour);
  ASSERT_TRUE(kept && kept->GetSummitSkin());
  kept->GetSummitSkin()->AddFace(square);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ASSERT_GT(areas.GetWidthLimit(), 0.0);
  ASSERT_LT(areas.GetWidthLimit() * areas.GetWidthLimit() * 3.15, 900.0);
  EXPECT_EQ(areas.PrepareFeatures(nullptr), S_OK);
  EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 1);

  // With its whole boundary inactive it stands for nothing any more.
  VyrQelTopSkin skin(&built.algorithms, 1);
  skin.AddFace(square);
  VyrQelListOfTopologicalObject inner, boundary;
  ASSERT_EQ(skin.GetAllEdges(inner, boundary, 0), S_OK);
  for (VyrQelTopologicalObject* edge : boundary)
    edge->SetNotFlag(0x1);
  EXPECT_EQ(areas.SuppressInactiveFeatures(), S_OK);
  EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 0);
  for (VyrQelTopologicalObject* edge : boundary)
    edge->SetFlag(0x1);

  // A feature smaller than the disc of the width limit is taken out with its edges.
  manager.GetMeshSpecs()->SetSimplificationSize(7.0);
  VyrQelTopAreaManagerSimplification larger(&built.algorithms);
  ASSERT_EQ(larger.Initialize(), S_OK);
  VyrQelTopFace* strip = faceAt(35.0, 32.0);
  ASSERT_TRUE(strip);
  VyrQelTopFeature* small = features->CreateFeature(VyrQelTopFeatureTypeInternalContour);
  ASSERT_TRUE(small);
  small->GetSummitSkin()->AddFace(strip);
  ASSERT_GT(larger.GetWidthLimit() * larger.GetWidthLimit() * 3.14, 120.0);
  // One edge of the strip may not go: its failure is reported, the others go all the same.
  VyrQelTopSkin stripSkin(&built.algorithms, 1);
  stripSkin.AddFace(strip);
  VyrQelListOfTopologicalObject stripInner, stripBoundary;
  ASSERT_EQ(stripSkin.GetAllEdges(stripInner, stripBoundary, 0), S_OK);
  VyrQelTopEdge* held = nullptr;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(stripBoundary))
    if (edge->IsActive() && edge->HasStatus(VyrQelTopEdgeStatus::Double))
      held = edge;
  ASSERT_NE(held, nullptr);
  held->SetFlag(VyrQelTopStatus::Constraint);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(larger.SuppressInactiveFeatures(), S_OK); });
  EXPECT_NE(printed.find("SuppressInactiveFeature:  Failed to inactivate edge : " +
                         std::to_string(held->GetTag()) + "\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Number of feature suppressed : 1\n"), std::string::npos) << printed;
  EXPECT_TRUE(held->IsActive());
  held->SetNotFlag(VyrQelTopStatus::Constraint);
  EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 0);
  EXPECT_LT(built.Active(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(manager);
}

// The stiffener clean-up only works on sheets, and a sheet without fillet loops keeps its edges.
TEST(SimplificationFeatures, SmallStiffenersNeedASheetAndTheirArguments)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(WeldedSheet()), kMeshSize);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelListOfTopologicalObject skip;
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(nullptr, &skip), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(&sheet.algorithms, nullptr), E_INVALIDARG);
  // A sheet whose external contours were never counted is taken as closed; counted, it is open.
  ASSERT_EQ(sheet.Manager().GetNumberOfExternalContours(), -1);
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(&sheet.algorithms, &skip), S_FALSE);
  sheet.Manager().SetNumberOfExternalContours(1);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(&sheet.algorithms, &skip), S_OK);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);

  VyrTestBuiltTopology solid(VyrBodyBuilder::Box(20, 20, 20), kMeshSize);
  ASSERT_EQ(solid.built, S_OK);
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(&solid.algorithms, &skip), S_FALSE);
}

// The bead and the collar of the pressed panel stand inside closed fillets. At a topology size of a
// quarter of a ring's outer diameter or more, everything inside the ring's outer wire becomes one
// domain: the edges between the ring's faces and those inside go, the outer wire stays. At a size
// for which the outlines are more than four sizes across, nothing changes.
TEST(SimplificationFeatures, ASmallStiffenerInsideAFilletLoopBecomesOneDomain)
{
  // The rings' outer wires are 50 mm across (the collar's bend, from radius 25 to its 40 mm hole)
  // and 163 mm (the bead's feet, 140 between the centres of its round ends): within four sizes of
  // 60, not of 10.
  for (const auto& [size, treated] : {std::pair{60.0, true}, std::pair{10.0, false}})
  {
    SCOPED_TRACE(size);
    BuiltPart part("pressed-panel.step", 2.5);
    ASSERT_TRUE(SUCCEEDED(part.built));
    part.Manager()->GetMeshSpecs()->SetDebugTopologySize(size);
    const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
    VyrQelTopFillet* ring = nullptr;
    for (VyrQelTopFillet* fillet : fillets)
      if (fillet->IsLoop(0) && fillet->GetNbBoundaryWires() == 2 && fillet->GetNbFaces() > 2)
        ring = ring && ring->GetNbFaces() >= fillet->GetNbFaces() ? ring : fillet;
    ASSERT_NE(ring, nullptr);
    const VyrQelArrayOfPtr* wires = ring->GetBoundaryWires();
    ASSERT_TRUE(wires && wires->Size() == 2);
    auto* first = static_cast<VyrQelTopWire*>(wires->GetAt(1));
    auto* second = static_cast<VyrQelTopWire*>(wires->GetAt(2));
    VyrQelTopWire* outer = first->GetLength() > second->GetLength() ? first : second;
    const int domains = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    const int edges = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
    VyrQelListOfTopologicalObject skip;
    // The count of edges inactivated for the ring is reported whether or not the topology prints.
    const std::string printed = VyrTestPrinted(
        [&] { ASSERT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(part.Algorithms(), &skip), S_OK); });
    EXPECT_EQ(printed.find("CleanSmallStiffeners: ") != std::string::npos, treated) << printed;
    const int domainsAfter = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    const int edgesAfter = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
    if (!treated)
    {
      EXPECT_EQ(domainsAfter, domains);
      EXPECT_EQ(edgesAfter, edges);
    }
    else
    {
      EXPECT_LT(domainsAfter, domains);
      EXPECT_LT(edgesAfter, edges);
      // The ring's faces and the faces inside it share one domain; the outer wire bounds it.
      VyrQelTopDomain* domain = ring->GetFace(0)->GetIemeDomain(0);
      ASSERT_NE(domain, nullptr);
      for (int k = 0; k < ring->GetNbFaces(); ++k)
        EXPECT_EQ(ring->GetFace(k)->GetIemeDomain(0), domain);
      EXPECT_GT(domain->GetNumberOfFaces(1), ring->GetNbFaces());
      for (VyrQelTopologicalObject* edge : outer->GetEdges())
        EXPECT_TRUE(edge->IsActive());
    }
    ExpectTopologySound(*part.Manager());
  }
}

// The collar's ring at the size that treats it is left as it is when one of its domains must stay
// untouched, when an edge inside its outer wire is constrained or when an edge of its outer wire is
// already gone: its faces keep their domains and its inner wire stays.
TEST(SimplificationFeatures, ASmallStiffenerIsKeptWhenItsDomainIsLeftOutOrAnEdgeIsHeldOrGone)
{
  enum class Hold { DomainLeftOut, InnerEdgeConstrained, OuterEdgeGone };
  for (const Hold hold : {Hold::DomainLeftOut, Hold::InnerEdgeConstrained, Hold::OuterEdgeGone})
  {
    SCOPED_TRACE(static_cast<int>(hold));
    BuiltPart part("pressed-panel.step", 2.5);
    ASSERT_TRUE(SUCCEEDED(part.built));
    part.Manager()->GetMeshSpecs()->SetDebugTopologySize(60.0);
    VyrQelTopFillet* ring = nullptr;
    for (VyrQelTopFillet* fillet : part.AllFillets())
      if (fillet->IsLoop(0) && fillet->GetNbBoundaryWires() == 2 && fillet->GetNbFaces() > 2)
        ring = ring && ring->GetNbFaces() >= fillet->GetNbFaces() ? ring : fillet;
    ASSERT_NE(ring, nullptr);
    const VyrQelArrayOfPtr* wires = ring->GetBoundaryWires();
    ASSERT_TRUE(wires && wires->Size() == 2);
    auto* first = static_cast<VyrQelTopWire*>(wires->GetAt(1));
    auto* second = static_cast<VyrQelTopWire*>(wires->GetAt(2));
    VyrQelTopWire* inner = first->GetLength() > second->GetLength() ? second : first;
    VyrQelTopWire* outer = inner == first ? second : first;
    if (hold == Hold::OuterEdgeGone)
    {
      VyrQelListOfTopologicalObject current;
      outer->GetCurrentEdges(3, &current);
      ASSERT_FALSE(current.IsEmpty());
      VyrQelTopDomain* merged = nullptr;
      ASSERT_TRUE(SUCCEEDED(part.Algorithms()->GetModifier()->InactivateEdge(
          static_cast<VyrQelTopEdge*>(current.GetAt(0)), merged, 0, 1, nullptr)));
    }
    std::vector<VyrQelTopDomain*> domains;
    for (int k = 0; k < ring->GetNbFaces(); ++k)
      domains.push_back(ring->GetFace(k)->GetIemeDomain(0));
    ASSERT_NE(domains[0], domains[1]);

    VyrQelListOfTopologicalObject skip;
    auto* held = static_cast<VyrQelTopEdge*>(inner->GetEdges().GetAt(0));
    ASSERT_NE(held, nullptr);
    if (hold == Hold::DomainLeftOut)
      skip.Append(domains[0]);
    else if (hold == Hold::InnerEdgeConstrained)
      held->SetFlag(VyrQelTopStatus::Constraint);
    ASSERT_EQ(VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(part.Algorithms(), &skip), S_OK);
    for (int k = 0; k < ring->GetNbFaces(); ++k)
      EXPECT_EQ(ring->GetFace(k)->GetIemeDomain(0), domains[static_cast<std::size_t>(k)]);
    for (VyrQelTopologicalObject* edge : inner->GetEdges())
      EXPECT_TRUE(edge->IsActive());
    held->SetNotFlag(VyrQelTopStatus::Constraint);
    ExpectTopologySound(*part.Manager());
  }
}

// The locks a step's fifth parameter asks for: 8 locks the main sides of every fillet propagation of
// the hat rail before the step's candidates are collected, 48 resets them and leaves no edge locked.
TEST(SimplificationFeatures, StepsLockAndReleaseTheSidesOfFilletPropagations)
{
  constexpr int kLocked = 0x80;
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetSimplificationSize(12.0);
  VyrQelTopAreaManagerSimplification areas(part.Algorithms());
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  std::vector<VyrQelTopEdge*> sides;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
  {
    VyrQelTopWire* first = nullptr;
    VyrQelTopWire* second = nullptr;
    ASSERT_EQ(propagation->GetMainSides(first, second), S_OK);
    for (VyrQelTopWire* wire : {first, second})
    {
      VyrQelListOfTopologicalObject edges;
      wire->GetCurrentEdges(0x1, &edges);
      for (VyrQelTopologicalObject* edge : edges)
        sides.push_back(static_cast<VyrQelTopEdge*>(edge));
      delete wire;
    }
  }
  ASSERT_FALSE(sides.empty());

  // The operator's chains are switched off (bit 0x1 of the third parameter): the steps edit nothing.
  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(&areas), S_OK);
  auto step = [&](unsigned locks) {
    auto made = std::make_unique<VyrQelTopAreaSimplificationStep>("locks", &areas, nullptr);
    made->AddOperator(&oper);
    made->SetSortOption(2);
    made->SetParameters(16, 2, 1, 4, locks);
    return made;
  };
  const int edges = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(areas.ExecuteStep(step(8).get()), S_OK);
  for (const VyrQelTopEdge* edge : sides)
    EXPECT_TRUE(edge->GetStatus() & kLocked) << "edge " << edge->GetTag();
  EXPECT_EQ(areas.ExecuteStep(step(48).get()), S_OK);
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    EXPECT_FALSE(edge->GetStatus() & kLocked) << "edge " << edge->GetTag();
  EXPECT_EQ(part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(*part.Manager());
}

// The preparation and the step locks report on the print channel as soon as it is on, in the order
// the actions run: 9 locks the fillet propagations' sides before it constrains the feature
// boundaries, 48 resets the sides' locks before it unconstrains their vertices.
TEST(SimplificationFeatures, ThePreparationAndTheStepLocksReportInTheOrderTheyRun)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetSimplificationSize(12.0);
  ASSERT_TRUE(part.Algorithms()->GetFeatureManager());
  VyrQelTopAreaManagerSimplification areas(part.Algorithms());
  ASSERT_EQ(areas.Initialize(), S_OK);
  ASSERT_EQ(part.Algorithms()->GetFilletPropagationManager()->Compute(part.Algorithms()), S_OK);
  VyrQelTopAreaOperSimplifyFilletProp oper;
  ASSERT_EQ(oper.Init(&areas), S_OK);
  auto step = [&](unsigned locks) {
    auto made = std::make_unique<VyrQelTopAreaSimplificationStep>("locks", &areas, nullptr);
    made->AddOperator(&oper);
    made->SetSortOption(2);
    made->SetParameters(16, 2, 1, 4, locks);
    return made;
  };

  const std::string prepared = VyrTestPrinted([&] { EXPECT_EQ(areas.PrepareFeatures(nullptr), S_OK); });
  EXPECT_NE(prepared.find("\n****** Begin to suppress inactive feature\nNo feature detected or Commputed\n"),
            std::string::npos)
      << prepared;
  EXPECT_NE(prepared.find("\n****** Begin to activate feature boundaries\n"), std::string::npos) << prepared;

  const auto locking = step(9);
  const std::string locked = VyrTestPrinted([&] { EXPECT_EQ(areas.ExecuteStep(locking.get()), S_OK); });
  const std::size_t lock = locked.find("\n****** Begin to Lock fillet propagation boundaries\n");
  const std::size_t constrain = locked.find("\n****** Begin to constrain feature boundaries\n");
  ASSERT_NE(lock, std::string::npos) << locked;
  ASSERT_NE(constrain, std::string::npos) << locked;
  EXPECT_LT(lock, constrain);

  const auto releasing = step(48);
  const std::string released =
      VyrTestPrinted([&] { EXPECT_EQ(areas.ExecuteStep(releasing.get()), S_OK); });
  const std::size_t reset = released.find("\n****** Begin to reset Lock flag in fillet propagation boundaries\n"
                                          "\n****** Begin to unlock fillet propagation boundaries\n");
  const std::size_t vertices = released.find("\n****** Begin to unconstrain filletprop vertices\n");
  ASSERT_NE(reset, std::string::npos) << released;
  ASSERT_NE(vertices, std::string::npos) << released;
  EXPECT_LT(reset, vertices);
  ExpectTopologySound(*part.Manager());
}
