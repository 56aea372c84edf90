// The feature interaction solver with rows thinner than the mesh size: no edge leaving the weld is
// left alone as transverse, so the parts of those edges inside the band go. For a weld, an edge
// leaving it square is then rebuilt from its weld vertex, and lines passing just beyond its end are
// given detours round that end. A crease just inside the band moves to its border, a bump of it out
// of the band stays, and of two overlapping creases only the nearer is moved. With the reconnection
// switched on, an edge leaving the weld too far from square to be rebuilt, and left hanging by the
// band, is joined again to a node of the weld.
#include "BuiltTopology.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"

#include "VyrEdge.h"
#include "VyrIQelParameterAccess.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr double kRow = 1.0;                      // a fifth of the mesh size
constexpr double kReach = 0.9 * kMeshSize;        // beyond the row, as a weld gives it
constexpr double kWeldY = 20.0;
// Where the band cuts an edge square to the line: at the last point of its tessellation, every 5,
// within the reach of the row.
constexpr double kCut = 5.0;

using Corners = std::vector<std::array<double, 3>>;

VyrMathVector At(const VyrQelTopVertex* vertex)
{
  double p[3];
  vertex->GetCurrentCoor(p);
  return VyrMathVector(p);
}

// The current active edges whose two ends satisfy `keep`.
template <typename Keep>
std::vector<VyrQelTopEdge*> EdgesWhere(VyrQelTopManager& manager, Keep keep)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (edge->IsActive() && !edge->IsCutted() && !edge->IsMerged() && a && b && keep(At(a), At(b)))
      edges.push_back(edge);
  }
  return edges;
}

bool OnWeldLine(const VyrMathVector& a, const VyrMathVector& b, double endX)
{
  return std::fabs(a[1] - kWeldY) < 1e-6 && std::fabs(b[1] - kWeldY) < 1e-6 && a[0] < endX + 1e-6 &&
         b[0] < endX + 1e-6;
}

// The weld line up to endX as a wire, its edges constrained as the weld's specification leaves them.
// `inOrder` takes the edges from x = 0 on, for a weld line whose edges were cut after the build.
std::unique_ptr<VyrQelTopWire> WeldWire(VyrTestBuiltTopology& built, double endX, bool inOrder = false)
{
  built.base.topology.SetAlgorithms(&built.algorithms);
  std::vector<VyrQelTopEdge*> onLine =
      EdgesWhere(built.Manager(), [endX](const VyrMathVector& a, const VyrMathVector& b) { return OnWeldLine(a, b, endX); });
  const auto left = [](VyrQelTopEdge* edge) {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    return std::min(At(a)[0], At(b)[0]);
  };
  if (inOrder)
    std::stable_sort(onLine.begin(), onLine.end(), [&left](VyrQelTopEdge* p, VyrQelTopEdge* q) { return left(p) < left(q); });
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge : onLine)
  {
    built.modifier->StreamConstraintState(edge, 1);
    edges.Append(edge);
  }
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(edges));
}

// The print channel's text over one run of the solver on the weld wire.
struct WeldRun
{
  HRESULT run = E_FAIL;
  std::string trace;
};

WeldRun RunSolver(VyrTestBuiltTopology& built, VyrQelTopWire* weld, double row, VyrQelStSeedData* seed,
                  VyrQelTopSeamWeld* seamWeld = nullptr)
{
  VyrQelArrayOfPtr wires;
  wires.Append(weld);
  const double heights[] = {row};
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  WeldRun result;
  VyrQelTopFeatureInteractions solver(&built.algorithms);
  if (SUCCEEDED(solver.Initialize(wires, 1, heights, seamWeld, seed, kReach)))
    result.run = solver.Run();
  result.trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return result;
}

// The active vertex within tolerance of a point, or null.
const VyrQelTopVertex* ActiveVertexAt(VyrQelTopManager& manager, const VyrMathVector& point, double tolerance = 1e-6)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsActive() && (At(vertex) - point).Norm() < tolerance)
      return vertex;
  return nullptr;
}

int Count(const std::string& text, const std::string& what)
{
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// A 100 x 40 sheet with a weld line at y = 20 from side to side and edges square to it at x = 20,
// 50 and 80, above and below.
std::vector<Corners> SquareExits()
{
  std::vector<Corners> faces;
  const double xs[] = {0, 20, 50, 80, 100};
  for (int i = 0; i < 4; ++i)
    for (const auto& [low, high] : {std::array<double, 2>{0, kWeldY}, std::array<double, 2>{kWeldY, 40}})
      faces.push_back({{xs[i], low, 0}, {xs[i + 1], low, 0}, {xs[i + 1], high, 0}, {xs[i], high, 0}});
  return faces;
}
}  // namespace

// A weld's thin row reaches the edges square to it, which lose their part inside the band, 5 long
// here; for a weld (seed data given) each is rebuilt from its weld vertex square to the line, so
// every weld vertex keeps its edges up and down and stays; for a hole (no weld, no seed) the parts
// inside are only removed: the cuts hang, and the vertices on the line, left smooth, go.
TEST(FeatureInteractionsWeld, AnEdgeLeavingTheWeldSquareIsRebuiltFromItsWeldVertex)
{
  for (const bool weld : {true, false})
  {
    SCOPED_TRACE(weld ? "a weld" : "no weld");
    VyrTestMeshPart part("welded sheet");
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(SquareExits()), kMeshSize, part.part);
    ASSERT_EQ(built.built, S_OK);
    const std::unique_ptr<VyrQelTopWire> wire = WeldWire(built, 100.0);
    ASSERT_TRUE(wire);
    ASSERT_NEAR(wire->GetLength(), 100.0, 1e-6);
    VyrQelStSeedData seed;
    const WeldRun run = RunSolver(built, wire.get(), kRow, weld ? &seed : nullptr);
    EXPECT_EQ(run.run, S_OK);
    ExpectTopologySound(built.Manager());
    EXPECT_EQ(Count(run.trace, "Geometric modification orthogonale between"), weld ? 6 : 0) << run.trace;
    for (double x : {20.0, 50.0, 80.0})
    {
      SCOPED_TRACE(x);
      const VyrQelTopVertex* onWeld = ActiveVertexAt(built.Manager(), {x, kWeldY, 0.0});
      EXPECT_EQ(onWeld ? onWeld->GetDegree(0) : 0, weld ? 4 : 0);
      for (double y : {kWeldY - kCut, kWeldY + kCut})
      {
        const VyrQelTopVertex* cut = ActiveVertexAt(built.Manager(), {x, y, 0.0});
        ASSERT_TRUE(cut) << "no cut at y = " << y;
        EXPECT_EQ(cut->GetDegree(0), weld ? 2 : 1);
      }
    }
  }
}

namespace
{
constexpr double kThickRow = 3.0;   // still under 0.8 of the mesh size
constexpr double kWeldEnd = 60.0;
constexpr double kClose = 0.5;      // from the weld's end: under half the reach
constexpr double kFar = 2.5;        // over half the reach, under the row

// A 100 x 40 sheet crossed by the lines x = 60.5 and x = 62.5, just beyond the end of a weld line
// at y = 20 that runs from the sheet's side to x = 60, inside the first face.
std::vector<Corners> TwoLinesAcross()
{
  const double a = kWeldEnd + kClose, b = kWeldEnd + kFar;
  return {
      {{0, 0, 0}, {a, 0, 0}, {a, 40, 0}, {0, 40, 0}},
      {{a, 0, 0}, {b, 0, 0}, {b, 40, 0}, {a, 40, 0}},
      {{b, 0, 0}, {100, 0, 0}, {100, 40, 0}, {b, 40, 0}},
  };
}

// The weld line imprinted as a host's weld imprints it: the sheet's side cut at y = 20, a vertex at
// its end inside the face, and an edge between them.
std::unique_ptr<VyrQelTopWire> ImprintedWeld(VyrTestBuiltTopology& built)
{
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopEdge* side = nullptr;
  for (VyrQelTopEdge* edge : EdgesWhere(built.Manager(), [](const VyrMathVector& a, const VyrMathVector& b) {
         return std::fabs(a[0]) < 1e-6 && std::fabs(b[0]) < 1e-6;
       }))
    side = edge;
  if (!side)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  const double p[3] = {0.0, kWeldY, 0.0};
  built.modifier->CutEdgeOrBetter(side, 0.5, 1e-6, start, first, second, kind);
  // The first face's domain, the first domain made.
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  while (domain && !domain->IsActive())
    domain = domain->GetNext();
  const double end[3] = {kWeldEnd, kWeldY, 0.0};
  VyrQelTopVertex* stop = nullptr;
  VyrQelTopDomain* result = nullptr;
  built.modifier->CreateVertexOnFace(domain, end, stop, result);
  if (!start || !stop)
    return nullptr;
  VyrRawColldouble coordinates;
  for (const double* q : {p, end})
    for (int k = 0; k < 3; ++k)
      coordinates.Append(q[k]);
  VyrQelListOfTopologicalObject created;
  built.modifier->CreateEdgesFromVertices(start, stop, nullptr, coordinates, 1.0, created, nullptr);
  for (VyrQelTopologicalObject* edge : created)
    built.modifier->StreamConstraintState(static_cast<VyrQelTopEdge*>(edge), 1);
  return created.Size() > 0 ? std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(created)) : nullptr;
}

// Whether an active edge's curve passes through the point.
bool SomeEdgePassesThrough(VyrQelTopManager& manager, const VyrMathVector& point)
{
  for (VyrQelTopEdge* edge :
       EdgesWhere(manager, [](const VyrMathVector&, const VyrMathVector&) { return true; }))
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    for (int i = 0; curve && i < curve->GetNumberOfPoints(); ++i)
    {
      double p[3];
      curve->GetCoordinatesAt(i, p);
      if ((VyrMathVector(p) - point).Norm() < 1e-3)
        return true;
    }
  }
  return false;
}
}  // namespace

// Lines that pass beyond the open end of a weld, square to it and within its row, lose their part
// inside the band. For a weld each is then given a detour: the nearer one (under half the reach
// from the end) through the two points a row's height beside the end itself, the farther one through
// the two points beside the place a row's height beyond the end, which keeps it a row's height
// clear. Without a weld no detour is tried.
TEST(FeatureInteractionsWeld, ALinePassingBeyondTheWeldsEndIsLedRoundIt)
{
  for (const bool weld : {true, false})
  {
    SCOPED_TRACE(weld ? "a weld" : "no weld");
    VyrTestMeshPart part("welded sheet");
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(TwoLinesAcross()), kMeshSize, part.part);
    ASSERT_EQ(built.built, S_OK);
    const std::unique_ptr<VyrQelTopWire> wire = ImprintedWeld(built);
    ASSERT_TRUE(wire);
    ASSERT_NEAR(wire->GetLength(), kWeldEnd, 1e-6);
    VyrQelStSeedData seed;
    const WeldRun run = RunSolver(built, wire.get(), kThickRow, weld ? &seed : nullptr);
    EXPECT_EQ(run.run, S_OK);
    ExpectTopologySound(built.Manager());
    EXPECT_EQ(Count(run.trace, "Geometric modification deviation 1 between"), weld ? 1 : 0) << run.trace;
    EXPECT_EQ(Count(run.trace, "Geometric modification deviation 2 between"), weld ? 1 : 0) << run.trace;
    for (const double y : {kWeldY - kThickRow, kWeldY + kThickRow})
      EXPECT_EQ(SomeEdgePassesThrough(built.Manager(), {kWeldEnd + kThickRow, y, 0.0}), weld) << y;
  }
}

namespace
{
constexpr double kCrease = 4.0;  // from the weld line: inside the thin row's band, by 0.15
constexpr double kThinBand = kRow + 0.7 * kReach;

// The sheet of square exits with a crease along the weld, 4 above it, from x = 20 to 80.
std::vector<Corners> SquareExitsAndACrease()
{
  const double w = kWeldY, a = kWeldY + kCrease;
  return {
      {{0, 0, 0}, {20, 0, 0}, {20, w, 0}, {0, w, 0}},
      {{20, 0, 0}, {50, 0, 0}, {50, w, 0}, {20, w, 0}},
      {{50, 0, 0}, {80, 0, 0}, {80, w, 0}, {50, w, 0}},
      {{80, 0, 0}, {100, 0, 0}, {100, w, 0}, {80, w, 0}},
      {{20, w, 0}, {50, w, 0}, {50, a, 0}, {20, a, 0}},
      {{50, w, 0}, {80, w, 0}, {80, a, 0}, {50, a, 0}},
      {{20, a, 0}, {50, a, 0}, {50, 40, 0}, {20, 40, 0}},
      {{50, a, 0}, {80, a, 0}, {80, 40, 0}, {50, 40, 0}},
      {{0, w, 0}, {20, w, 0}, {20, a, 0}, {20, 40, 0}, {0, 40, 0}},
      {{80, w, 0}, {100, w, 0}, {100, 40, 0}, {80, 40, 0}, {80, a, 0}},
  };
}
}  // namespace

// The crease along the weld lies in the thin row's band, by a hair: it goes between x = 20 and 80,
// and the edges above it, which leave it square, are cut where the band's border crosses them and
// joined along the border, weld or not.
TEST(FeatureInteractionsWeld, ACreaseJustInsideAThinBandMovesToItsBorder)
{
  for (const bool weld : {true, false})
  {
    SCOPED_TRACE(weld ? "a weld" : "no weld");
    VyrTestMeshPart part("welded sheet");
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(SquareExitsAndACrease()), kMeshSize, part.part);
    ASSERT_EQ(built.built, S_OK);
    const std::unique_ptr<VyrQelTopWire> wire = WeldWire(built, 100.0);
    ASSERT_TRUE(wire);
    VyrQelStSeedData seed;
    const WeldRun run = RunSolver(built, wire.get(), kRow, weld ? &seed : nullptr);
    EXPECT_EQ(run.run, S_OK);
    ExpectTopologySound(built.Manager());
    const auto crease = EdgesWhere(built.Manager(), [](const VyrMathVector& a, const VyrMathVector& b) {
      return std::fabs(a[1] - kWeldY - kCrease) < 1e-6 && std::fabs(b[1] - kWeldY - kCrease) < 1e-6;
    });
    EXPECT_TRUE(crease.empty()) << run.trace;
    for (double x : {20.0, 50.0, 80.0})
      EXPECT_TRUE(ActiveVertexAt(built.Manager(), {x, kWeldY + kThinBand, 0.0}, 0.001 * kMeshSize)) << "no cut at x = " << x;
  }
}

namespace
{
// The crease with a bump out of the band between x = 44 and 48.
std::vector<Corners> CreaseWithABump()
{
  const double w = kWeldY, a = kWeldY + kCrease, t = kWeldY + kCrease + 0.6;
  const Corners bump = {{44, a, 0}, {45, t, 0}, {47, t, 0}, {48, a, 0}};
  Corners between = {{20, w, 0}, {50, w, 0}, {50, a, 0}};
  between.insert(between.end(), bump.rbegin(), bump.rend());
  between.push_back({20, a, 0});
  Corners above = {{20, a, 0}};
  above.insert(above.end(), bump.begin(), bump.end());
  above.insert(above.end(), {{50, a, 0}, {50, 40, 0}, {20, 40, 0}});
  return {
      {{0, 0, 0}, {20, 0, 0}, {20, w, 0}, {0, w, 0}},
      {{20, 0, 0}, {50, 0, 0}, {50, w, 0}, {20, w, 0}},
      {{50, 0, 0}, {80, 0, 0}, {80, w, 0}, {50, w, 0}},
      {{80, 0, 0}, {100, 0, 0}, {100, w, 0}, {80, w, 0}},
      between,
      {{50, w, 0}, {80, w, 0}, {80, a, 0}, {50, a, 0}},
      above,
      {{50, a, 0}, {80, a, 0}, {80, 40, 0}, {50, 40, 0}},
      {{0, w, 0}, {20, w, 0}, {20, a, 0}, {20, 40, 0}, {0, 40, 0}},
      {{80, w, 0}, {100, w, 0}, {100, 40, 0}, {80, 40, 0}, {80, a, 0}},
  };
}
}  // namespace

// A bump of the crease out of the band, 0.45 beyond its border, keeps its part outside: the short
// pieces of its flanks beyond the border hang once the crease inside is gone, but they end where
// the border path is planned to cross them, so they stay and the path joins them there; nothing of
// the crease inside the band is left.
TEST(FeatureInteractionsWeld, ABumpOfTheCreaseOutOfTheBandStaysJoinedToTheBorder)
{
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(CreaseWithABump()), kMeshSize, part.part);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> wire = WeldWire(built, 100.0);
  ASSERT_TRUE(wire);
  const WeldRun run = RunSolver(built, wire.get(), kRow, nullptr);
  EXPECT_EQ(run.run, S_OK);
  ExpectTopologySound(built.Manager());
  const double border = kWeldY + kThinBand, top = kWeldY + kCrease + 0.6;
  // The flanks rise 0.6 over 1: they cross the border a quarter of the way up.
  const double rise = (border - kWeldY - kCrease) / 0.6;
  for (const VyrMathVector& kept : {VyrMathVector(45, top, 0), VyrMathVector(47, top, 0),
                                    VyrMathVector(44 + rise, border, 0), VyrMathVector(48 - rise, border, 0)})
  {
    const VyrQelTopVertex* vertex = ActiveVertexAt(built.Manager(), kept, 0.001 * kMeshSize);
    ASSERT_TRUE(vertex) << kept[0] << ", " << kept[1];
    EXPECT_EQ(vertex->GetDegree(0), 2) << kept[0] << ", " << kept[1];
  }
  EXPECT_TRUE(EdgesWhere(built.Manager(), [](const VyrMathVector& a, const VyrMathVector& b) {
                return std::fabs(a[1] - kWeldY - kCrease) < 1e-6 || std::fabs(b[1] - kWeldY - kCrease) < 1e-6;
              }).empty());
}

namespace
{
// Two creases above the weld, inside the thin band: one 2 from the line between x = 20 and 50, one 4
// from it between x = 30 and 60, joined by a piece of the line x = 30 that leaves them square.
std::vector<Corners> TwoOverlappingCreases()
{
  const double w = kWeldY, a = kWeldY + 2.0, b = kWeldY + 4.0;
  return {
      {{0, 0, 0}, {100, 0, 0}, {100, w, 0}, {60, w, 0}, {50, w, 0}, {30, w, 0}, {20, w, 0}, {0, w, 0}},
      {{0, w, 0}, {20, w, 0}, {20, a, 0}, {20, 40, 0}, {0, 40, 0}},
      {{20, w, 0}, {30, w, 0}, {30, a, 0}, {20, a, 0}},
      {{20, a, 0}, {30, a, 0}, {30, b, 0}, {30, 40, 0}, {20, 40, 0}},
      {{30, w, 0}, {50, w, 0}, {50, a, 0}, {30, a, 0}},
      {{30, a, 0}, {50, a, 0}, {50, b, 0}, {30, b, 0}},
      {{30, b, 0}, {50, b, 0}, {50, 40, 0}, {30, 40, 0}},
      {{50, w, 0}, {60, w, 0}, {60, b, 0}, {50, b, 0}, {50, a, 0}},
      {{50, b, 0}, {60, b, 0}, {60, 40, 0}, {50, 40, 0}},
      {{60, w, 0}, {100, w, 0}, {100, 40, 0}, {60, 40, 0}, {60, b, 0}},
  };
}
}  // namespace

// Two creases on the same side of the weld whose stretches along it overlap between x = 30 and 50:
// the farther one is dropped from the wires to modify (traced) and the nearer one alone is moved to
// the band's border; nothing of either is left along the weld inside the band.
TEST(FeatureInteractionsWeld, OfTwoOverlappingCreasesTheNearerIsMovedToTheBorder)
{
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(TwoOverlappingCreases()), kMeshSize, part.part);
  ASSERT_EQ(built.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> wire = WeldWire(built, 100.0);
  ASSERT_TRUE(wire);
  const WeldRun run = RunSolver(built, wire.get(), kRow, nullptr);
  EXPECT_EQ(run.run, S_OK);
  ExpectTopologySound(built.Manager());
  EXPECT_EQ(Count(run.trace, "ComputeWiresToModify: suppression du wire="), 1) << run.trace;
  EXPECT_EQ(Count(run.trace, "ComputeWiresToModify: 1 wires found"), 1) << run.trace;
  for (const double y : {kWeldY + 2.0, kWeldY + 4.0})
    EXPECT_TRUE(EdgesWhere(built.Manager(), [y](const VyrMathVector& a, const VyrMathVector& b) {
                  return std::fabs(a[1] - y) < 1e-6 && std::fabs(b[1] - y) < 1e-6;
                }).empty())
        << "a crease left at y = " << y;
  // The nearer crease's stretch, from x = 20 to 50, runs on the border now.
  for (const double x : {20.0, 30.0, 50.0})
    EXPECT_TRUE(ActiveVertexAt(built.Manager(), {x, kWeldY + kThinBand, 0.0}, 0.001 * kMeshSize)) << x;
}

namespace
{
constexpr double kLean = 16.0 * std::numbers::pi / 180.0;  // from square to the weld: over 15
constexpr double kNodeStep = 2.0;                          // of the weld's nodes: 50 elements on 100

// A 100 x 60 sheet with a weld line at y = 20 from side to side, and above it one edge that leaves
// the weld at x = 50 leaning by kLean towards +x.
std::vector<Corners> LeaningExit()
{
  const double top = 60.0;
  const double x = 50.0 + (top - kWeldY) * std::tan(kLean);
  return {
      {{0, 0, 0}, {100, 0, 0}, {100, kWeldY, 0}, {50, kWeldY, 0}, {0, kWeldY, 0}},
      {{0, kWeldY, 0}, {50, kWeldY, 0}, {x, top, 0}, {0, top, 0}},
      {{50, kWeldY, 0}, {100, kWeldY, 0}, {100, top, 0}, {x, top, 0}},
  };
}

// The seam weld on the body's edges whose two ends satisfy `keep`.
template <typename Keep>
HRESULT WeldOnEdges(VyrTestBuiltTopology& built, VyrQelTopSeamWeld& weld, Keep keep)
{
  VyrListPtrVyrCell all;
  built.base.body->GetAllCells(all, 1);
  VyrListPtrVyrCell cells;
  for (int i = 1; i <= all.Size(); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(all[i]);
    double a[3];
    double b[3];
    if (edge->GetVertex(0)->GetPoint(a) && edge->GetVertex(1)->GetPoint(b) && keep(VyrMathVector(a), VyrMathVector(b)))
      cells.Append(edge);
  }
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(built.base.body.operator->(), path)))
    return E_FAIL;
  VyrQelListOfPath paths;
  for (int i = 1; i <= cells.Size(); ++i)
    paths.Append(path);
  const HRESULT made = weld.Initialize(&built.Manager(), cells, paths, 0);
  path->Release();
  return made;
}

// The seam weld on the body's edges along the weld line.
HRESULT WeldOnLine(VyrTestBuiltTopology& built, VyrQelTopSeamWeld& weld)
{
  return WeldOnEdges(built, weld, [](const VyrMathVector& a, const VyrMathVector& b) {
    return std::fabs(a[1] - kWeldY) < 1e-6 && std::fabs(b[1] - kWeldY) < 1e-6;
  });
}

// The leaning edge's cut left hanging by a row of 1, with the curves' tangency angle at `degrees`:
// what the solver's run leaves, as a list of the facts that do not hold (empty when all do). The
// topology's weld edges are first cut at `cuts` (x in increasing order; the weld itself, on the
// body's edges, keeps its nodes), and the join is expected to reach the weld at x = `joinX`.
std::string ReconnectTheLeaningEdge(double degrees, const std::vector<double>& cuts = {},
                                    double joinX = 50.0 + kNodeStep)
{
  std::string wrong;
  const auto check = [&wrong](bool holds, const char* what) {
    if (!holds)
      wrong += std::string(what) + "; ";
  };
  VyrTestMeshPart part("welded sheet");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(LeaningExit()), kMeshSize, part.part);
  if (built.built != S_OK)
    return "not built";
  VyrHandle<VyrTestCurveAngle> angle;
  angle.Attach(new VyrTestCurveAngle(degrees * std::numbers::pi / 180.0));
  built.base.topology.parameters = angle.Get();
  VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
  specifications->LoadParameters();
  specifications->SetMeshSizes(kMeshSize, 0.1 * kMeshSize, 1.5 * kMeshSize);
  VyrQelTopSeamWeld weld;
  if (FAILED(WeldOnLine(built, weld)))
    return "no weld";
  built.base.topology.SetAlgorithms(&built.algorithms);
  for (const double x : cuts)
  {
    const auto spans = [x](const VyrMathVector& a, const VyrMathVector& b) {
      return OnWeldLine(a, b, 100.0) && std::min(a[0], b[0]) < x && x < std::max(a[0], b[0]);
    };
    const std::vector<VyrQelTopEdge*> across = EdgesWhere(built.Manager(), spans);
    if (across.size() != 1)
      return "no weld edge to cut";
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    across.front()->GetCurrentVertices(start, end);
    VyrQelTopVertex* cut = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    int kind = 0;
    const double ratio = (x - At(start)[0]) / (At(end)[0] - At(start)[0]);
    if (built.modifier->CutEdgeOrBetter(across.front(), ratio, 0.0, cut, pieces[0], pieces[1], kind) >= 3 || !cut)
      return "the weld edge was not cut";
  }
  const std::unique_ptr<VyrQelTopWire> wire = WeldWire(built, 100.0, /*inOrder=*/!cuts.empty());
  if (!wire)
    return "no weld wire";
  VyrQelStSeedData seed;
  seed.SeedMode = VyrQelStSeedData::ImposedNumber;
  seed.NbElements = static_cast<int>(100.0 / kNodeStep);
  const WeldRun run = RunSolver(built, wire.get(), kRow, &seed, &weld);
  check(run.run == S_OK, "the run failed");
  check(TopologyIsSound(built.Manager()), "the topology is not sound");

  const bool joined = degrees > 0.0;
  const VyrMathVector cut(50.0 + kCut * std::tan(kLean), kWeldY + kCut, 0.0);
  const VyrMathVector node(joinX, kWeldY, 0.0);
  const VyrMathVector through(joinX, kWeldY + 1.1 * kRow, 0.0);
  const VyrMathVector top(50.0 + 40.0 * std::tan(kLean), 60.0, 0.0);
  check(Count(run.trace, "VyrQelTopFeatureInteractions::ReconnectedVertices: edge = ") == (joined ? 1 : 0),
        "not reconnected once");
  const VyrQelTopVertex* atCut = ActiveVertexAt(built.Manager(), cut, 0.01);
  const VyrQelTopVertex* atNode = ActiveVertexAt(built.Manager(), node, 0.01);
  if (joined)
  {
    check(!atCut, "the hanging piece is still there");
    check(atNode && atNode->GetDegree(0) == 3, "the weld node does not hold the new edge");
    // The join meets the rest of the edge 6.6 degrees off its line: the final concatenation makes
    // them one edge from the node to the sheet's top.
    const auto nodeToTop = EdgesWhere(built.Manager(), [&](const VyrMathVector& a, const VyrMathVector& b) {
      return std::min((a - node).Norm() + (b - top).Norm(), (a - top).Norm() + (b - node).Norm()) < 0.01;
    });
    check(nodeToTop.size() == 1, "no single edge from the node to the top");
    check(SomeEdgePassesThrough(built.Manager(), through), "no edge passes 1.1 rows above the node");
  }
  else
  {
    check(atCut && atCut->GetDegree(0) == 1, "the cut does not hang");
    check(!atNode, "the weld was cut at a node");
  }
  int hanging = 0;
  for (VyrQelTopVertex* vertex = built.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
    hanging += vertex->IsActive() && vertex->GetDegree(0) == 1 ? 1 : 0;
  check(hanging == (joined ? 0 : 1), "the count of hanging vertices");
  return wrong;
}

int ReconnectWithAndWithoutTheAngle()
{
  setenv("VyrQelSeamWeldReconnect", "1", 1);
  int failed = 0;
  for (const double degrees : {10.0, 0.0})
    if (const std::string wrong = ReconnectTheLeaningEdge(degrees); !wrong.empty())
    {
      std::fprintf(stderr, "at %g degrees: %s\n", degrees, wrong.c_str());
      ++failed;
    }
  return failed;
}
}  // namespace

// An edge leaving the weld 16 degrees from square is not rebuilt from its weld vertex (that takes
// under 15), so with a row of 1 its part inside the band goes and its cut at y = 25 hangs. With the
// reconnection switched on and the weld's nodes 2 apart, the node at x = 52 is tried first, the
// nearer of the two around the cut's foot. The point D0 lies 1.1 rows above it, at (52, 21.1); the
// edge's samples from the cut, a seventh of its remaining 36.4 apart (at y = 25, 30 and 35), are
// seen from D0 8.3, 5.6 and 9.4 degrees off the weld's normal and 24.3, 10.4 and 6.6 degrees off
// the edge: the third is the first within the curves' tangency angle of 10 on both counts. So the
// edge loses its piece up to y = 35 and a new edge joins it there to the node through D0 (the final
// concatenation then makes the two one edge). At an angle of 0, as the topology has without a host,
// no sample is close enough and the cut hangs.
// The switch is read once per process, so the case runs in a process of its own.
TEST(FeatureInteractionsWeldDeathTest, AnEdgeLeftHangingByTheBandIsJoinedToTheNearestNodeOfTheWeld)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReconnectWithAndWithoutTheAngle()), ::testing::ExitedWithCode(0), "");
}

namespace
{
int ReconnectOnAShortWeldEdge()
{
  setenv("VyrQelSeamWeldReconnect", "1", 1);
  const std::string wrong = ReconnectTheLeaningEdge(20.0, {51.9, 52.4}, 51.9);
  if (!wrong.empty())
    std::fprintf(stderr, "%s\n", wrong.c_str());
  return wrong.empty() ? 0 : 1;
}
}  // namespace

// As above, with a tangency angle of 20, but the topology's weld edge is cut at x = 51.9 and 52.4, so
// that the weld's node at x = 52 lies on an edge shorter than twice the snap of a tenth of the mesh
// size, 0.1 from one end and 0.4 from the other: the node snaps to the nearer end, 51.9, which
// takes the join, and the join passes 1.1 rows above it.
TEST(FeatureInteractionsWeldDeathTest, AJoinOnAShortWeldEdgeStartsFromItsNearerEnd)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReconnectOnAShortWeldEdge()), ::testing::ExitedWithCode(0), "");
}

namespace
{
constexpr double kSquareSide = 100.0;
constexpr double kLoopExit = 20.0;  // where the leaning edge leaves the square's bottom side

// A square sheet cut by one edge from (kLoopExit, 0) on its bottom side up to its left side,
// kLean from square to the bottom side and leaning towards -x; its bottom side has a vertex at
// (closing, 0), closing at most kLoopExit.
std::vector<Corners> LeaningExitOfASquare(double closing)
{
  const double left = kLoopExit / std::tan(kLean);
  const double s = kSquareSide;
  Corners below = {{0, 0, 0}, {kLoopExit, 0, 0}, {0, left, 0}};
  if (closing < kLoopExit)
    below.insert(below.begin() + 1, {closing, 0, 0});
  return {below, {{kLoopExit, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, left, 0}}};
}

// Whether a segment lies along one side of the square.
bool OnTheSquaresSide(const VyrMathVector& a, const VyrMathVector& b)
{
  const auto side = [](double u, double v) {
    return std::fabs(u - v) < 1e-6 && (std::fabs(u) < 1e-6 || std::fabs(u - kSquareSide) < 1e-6);
  };
  return side(a[0], b[0]) || side(a[1], b[1]);
}

// The square's boundary as one closed wire from (closing, 0), first along +x, its edges
// constrained as the weld's specification leaves them.
std::unique_ptr<VyrQelTopWire> BoundaryWire(VyrTestBuiltTopology& built, double closing)
{
  built.base.topology.SetAlgorithms(&built.algorithms);
  std::vector<VyrQelTopEdge*> left = EdgesWhere(built.Manager(), OnTheSquaresSide);
  VyrQelListOfTopologicalObject chain;
  VyrMathVector at(closing, 0.0, 0.0);
  while (!left.empty())
  {
    const auto next = std::find_if(left.begin(), left.end(), [&](VyrQelTopEdge* edge) {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      const bool fromA = (At(a) - at).Norm() < 1e-6;
      const bool fromB = (At(b) - at).Norm() < 1e-6;
      const VyrMathVector to = fromA ? At(b) : At(a);
      return (fromA || fromB) && (chain.Size() > 0 || to[0] > at[0]);
    });
    if (next == left.end())
      return nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    (*next)->GetCurrentVertices(a, b);
    at = (At(a) - at).Norm() < 1e-6 ? At(b) : At(a);
    built.modifier->StreamConstraintState(*next, 1);
    chain.Append(*next);
    left.erase(next);
  }
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(chain));
}

// The square's boundary welded as one closed wire from (closing, 0), with the weld's nodes 2 apart
// at even x: the leaning edge's cut left hanging by a row of 1, with the curves' tangency angle at
// 20, and joined to the node at (joined, 0), as a list of the facts that do not hold after the
// solver's run (empty when all do).
std::string ReconnectAcrossTheClosingPoint(double closing, double joined)
{
  std::string wrong;
  const auto check = [&wrong](bool holds, const char* what) {
    if (!holds)
      wrong += std::string(what) + "; ";
  };
  VyrTestMeshPart part("welded square");
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(LeaningExitOfASquare(closing)), kMeshSize, part.part);
  if (built.built != S_OK)
    return "not built";
  VyrHandle<VyrTestCurveAngle> angle;
  angle.Attach(new VyrTestCurveAngle(20.0 * std::numbers::pi / 180.0));
  built.base.topology.parameters = angle.Get();
  VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
  specifications->LoadParameters();
  specifications->SetMeshSizes(kMeshSize, 0.1 * kMeshSize, 1.5 * kMeshSize);
  VyrQelTopSeamWeld weld;
  if (FAILED(WeldOnEdges(built, weld, OnTheSquaresSide)))
    return "no weld";
  const std::unique_ptr<VyrQelTopWire> wire = BoundaryWire(built, closing);
  if (!wire || std::fabs(wire->GetLength() - 4.0 * kSquareSide) > 1e-6)
    return "no closed weld wire";
  VyrQelStSeedData seed;
  seed.SeedMode = VyrQelStSeedData::ImposedNumber;
  seed.NbElements = static_cast<int>(4.0 * kSquareSide / kNodeStep);
  const WeldRun run = RunSolver(built, wire.get(), kRow, &seed, &weld);
  check(run.run == S_OK, "the run failed");
  check(TopologyIsSound(built.Manager()), "the topology is not sound");
  check(Count(run.trace, "VyrQelTopFeatureInteractions::ReconnectedVertices: edge = ") == 1, "not reconnected once");
  const VyrQelTopVertex* atNode = ActiveVertexAt(built.Manager(), {joined, 0.0, 0.0}, 0.01);
  check(atNode && atNode->GetDegree(0) == 3, "the nearer node does not hold the new edge");
  check(SomeEdgePassesThrough(built.Manager(), {joined, 1.1 * kRow, 0.0}), "no edge passes 1.1 rows above it");
  return wrong;
}

int ReconnectOnAClosedWeld()
{
  setenv("VyrQelSeamWeldReconnect", "1", 1);
  const struct
  {
    const char* name;
    double closing;
    double joined;
  } cases[] = {{"closed at the edge's exit", kLoopExit, kLoopExit - kNodeStep},
               {"closed between the node at 18 and the cut's foot", 18.54, kLoopExit - kNodeStep}};
  std::string wrong;
  for (const auto& c : cases)
    if (const std::string failed = ReconnectAcrossTheClosingPoint(c.closing, c.joined); !failed.empty())
      wrong += std::string(c.name) + ": " + failed;
  if (!wrong.empty())
    std::fprintf(stderr, "%s\n", wrong.c_str());
  return wrong.empty() ? 0 : 1;
}
}  // namespace

// A weld round a square sheet is a closed curve of 400, first along +x, with nodes 2 apart at even
// x. The edge leaving the bottom side at x = 20, 16 degrees from square towards -x, is cut at y = 5
// above x = 18.57, 0.57 from the node at x = 18 and 1.43 from the node at x = 20. Closed at x = 20,
// the foot lies past the last node, x = 18; closed at x = 18.54, it lies before the first node,
// x = 20, and the node at x = 18 is the nearer only across the closing point. Either way the node
// at x = 18 is tried first and takes the join, although at a tangency angle of 20 the node at
// x = 20 would take it too.
TEST(FeatureInteractionsWeldDeathTest, ACutPastTheLastNodeOfAClosedWeldIsJoinedToTheNearerOfItsEnds)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReconnectOnAClosedWeld()), ::testing::ExitedWithCode(0), "");
}
