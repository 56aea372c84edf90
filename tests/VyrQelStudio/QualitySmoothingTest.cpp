// The evaluator's node moves: a shaken grid smoothed node by node comes back to the grid, on a
// plane and on a cylinder, and the smoothing under two margins never leaves a node at a position
// that is not a number.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStStack.h"
#include "VyrQelTessCurve.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Place = std::function<std::vector<double>(double, double)>;

// A grid of nx by ny elements on a support: `place` gives the point of grid coordinates (i, j).
struct SupportGrid
{
  SupportGrid(VyrTestFlatStudio& flat, VyrQelTessSupport* on, int nx, int ny, const Place& place)
      : studio(flat), support(on), nx(nx), ny(ny), place(place)
  {
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
      {
        nodes.push_back(Node(i, j));
        const double* at = nodes.back()->GetCoordinates();
        places.push_back({at[0], at[1], at[2]});
      }
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        studio.test.AddFace(studio.face, {At(i, j), At(i + 1, j), At(i + 1, j + 1), At(i, j + 1)});
  }

  VyrQelStNode* Node(double i, double j)
  {
    const std::vector<double> xyz = place(i, j);
    VyrQel2DPointOnSupport point(support, xyz.data());
    EXPECT_TRUE(SUCCEEDED(point.LocateOnSupport(nullptr, 0)));
    VyrQelStNode* node = nullptr;
    studio.face->CreateNode(&point, node);
    return node;
  }

  VyrQelStNode* At(int i, int j) const { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; }

  // Moves a studio node to the support point of grid coordinates (i, j).
  void Shake(int i, int j, double di, double dj)
  {
    const std::vector<double> xyz = place(i + di, j + dj);
    VyrQel2DPointOnSupport point(support, xyz.data());
    ASSERT_TRUE(SUCCEEDED(point.LocateOnSupport(nullptr, 0)));
    At(i, j)->SetPosition(&point);
  }

  // The largest distance of an inner node, at its evaluator point, from its grid place on the
  // support.
  double LargestOffset(VyrQelStQualityEvaluator& evaluator) const
  {
    double largest = 0.0;
    for (int j = 1; j < ny; ++j)
      for (int i = 1; i < nx; ++i)
      {
        VyrQelStQualityEvaluator::QENode* node = &evaluator.GetQENodes(count)[evaluator.Find(At(i, j))];
        const double* at = node->_Committed->GetCoordinates();
        const std::vector<double>& grid = places[static_cast<std::size_t>(j * (nx + 1) + i)];
        double squared = 0.0;
        for (int k = 0; k < 3; ++k)
        {
          EXPECT_TRUE(std::isfinite(at[k]));
          squared += (at[k] - grid[static_cast<std::size_t>(k)]) * (at[k] - grid[static_cast<std::size_t>(k)]);
        }
        largest = std::max(largest, std::sqrt(squared));
      }
    return largest;
  }

  // Loads every face and gives the inner nodes their points.
  void Load(VyrQelStQualityEvaluator& evaluator)
  {
    evaluator.Init();
    for (VyrQelStObject* face = studio.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      ASSERT_EQ(evaluator.AddElement(face), S_OK);
    for (int j = 1; j < ny; ++j)
      for (int i = 1; i < nx; ++i)
      {
        const int index = evaluator.Find(At(i, j));
        ASSERT_GE(index, 0);
        ASSERT_EQ(evaluator.SetPoint(&evaluator.GetQENodes(count)[index], At(i, j)->GetPosition()), S_OK);
      }
  }

  VyrQelStQualityEvaluator::QENode* QE(VyrQelStQualityEvaluator& evaluator, int i, int j)
  {
    return &evaluator.GetQENodes(count)[evaluator.Find(At(i, j))];
  }

  VyrTestFlatStudio& studio;
  VyrQelTessSupport* support;
  int nx;
  int ny;
  Place place;
  std::vector<VyrQelStNode*> nodes;
  std::vector<std::vector<double>> places;  // where the support put each node of the grid
  mutable int count = 0;
};

struct Shaken
{
  const char* name;
  bool cylinder;
};

// The support of a grid of the kind, and where its grid coordinates lie: the flat plate from
// (10, 10) with cells of 5, or the tube of radius 10 about z with columns at 15 degrees from 20
// degrees and rows 5 apart. Made before the studio, since the studio's nodes stand on the tube;
// `On` puts the studio on it and gives the support of the grid.
struct KindSupport
{
  explicit KindSupport(bool cylinder)
      : place([](double i, double j) { return std::vector<double>{10.0 + 5.0 * i, 10.0 + 5.0 * j, 0.0}; })
  {
    if (!cylinder)
      return;
    tube = VyrTestSupportOf(VyrTestBodies::Tube());
    place = [](double i, double j) {
      const double angle = (20.0 + 15.0 * i) * std::numbers::pi / 180.0;
      return std::vector<double>{10.0 * std::cos(angle), 10.0 * std::sin(angle), 10.0 + 5.0 * j};
    };
  }

  VyrQelTessSupport* On(VyrTestFlatStudio& flat) const
  {
    if (!tube)
      return flat.support.get();
    flat.test.studio->SetGeomSupport(tube.get());
    return tube.get();
  }

  std::unique_ptr<VyrQelTessSupport> tube;
  Place place;
};
}  // namespace

TEST(QualitySmoothing, AShakenGridComesBackToTheGridOnAPlaneAndOnACylinder)
{
  for (const Shaken& kind : {Shaken{"plane", false}, Shaken{"cylinder", true}})
  {
    SCOPED_TRACE(kind.name);
    const KindSupport kindSupport(kind.cylinder);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelTessSupport* support = kindSupport.On(flat);
    ASSERT_NE(support, nullptr);
    SupportGrid grid(flat, support, 4, 4, kindSupport.place);
    VyrQelStQualityEvaluator evaluator(flat.test.studio);
    grid.Load(evaluator);
    const double regular = grid.LargestOffset(evaluator);
    EXPECT_LT(regular, 1e-6);

    // Each inner node shaken by a third of a cell, in a different direction.
    const double shakes[9][2] = {{0.3, 0.2},  {-0.3, 0.25}, {0.2, -0.3}, {-0.25, -0.2}, {0.3, 0.0},
                                 {0.0, -0.3}, {-0.3, 0.3},  {0.25, 0.3}, {-0.2, -0.3}};
    int s = 0;
    for (int j = 1; j < 4; ++j)
      for (int i = 1; i < 4; ++i, ++s)
        grid.Shake(i, j, shakes[s][0], shakes[s][1]);
    grid.Load(evaluator);
    const double shaken = grid.LargestOffset(evaluator);
    EXPECT_GT(shaken, 1.0);

    // Laplacian sweeps over the inner nodes; each accepted move lies on the support.
    for (int sweep = 0; sweep < 40; ++sweep)
      for (int j = 1; j < 4; ++j)
        for (int i = 1; i < 4; ++i)
          evaluator.Smooth(grid.QE(evaluator, i, j), VyrQelStQualityEvaluator::Laplacian, 0.0);
    const double smoothed = grid.LargestOffset(evaluator);
    EXPECT_LT(smoothed, 0.02 * shaken) << "shaken by " << shaken;
    if (kind.cylinder)
      for (int j = 1; j < 4; ++j)
        for (int i = 1; i < 4; ++i)
        {
          const double* at = grid.QE(evaluator, i, j)->_Committed->GetCoordinates();
          EXPECT_NEAR(std::hypot(at[0], at[1]), 10.0, 0.05);
        }
  }
}

TEST(QualitySmoothing, TwoMarginsThatBoundNothingNeitherDivideByZeroNorStopTheMove)
{
  // A node of the evaluator's own studio measures no margin (0 both ways): a margin that is not
  // positive must not turn that into a correction divided by a zero difference.
  struct Case
  {
    VyrQelStQualityEvaluator::SmoothMode mode;
    double tangential;
    double normal;
  };
  for (const Case& margins : {Case{VyrQelStQualityEvaluator::Laplacian, -1.0, 1.0},
                              Case{VyrQelStQualityEvaluator::Laplacian, 0.0, 1.0},
                              Case{VyrQelStQualityEvaluator::Gradient, -1.0, 2.0}})
  {
    SCOPED_TRACE(std::to_string(margins.mode) + " " + std::to_string(margins.tangential));
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    Place place = [](double i, double j) { return std::vector<double>{10.0 + 5.0 * i, 10.0 + 5.0 * j, 0.0}; };
    SupportGrid grid(flat, flat.support.get(), 2, 2, place);
    grid.Shake(1, 1, 0.4, 0.3);
    VyrQelStQualityEvaluator evaluator(flat.test.studio);
    grid.Load(evaluator);
    const double before = grid.LargestOffset(evaluator);
    VyrQelStQualityEvaluator::QENode* centre = grid.QE(evaluator, 1, 1);
    EXPECT_TRUE(SUCCEEDED(evaluator.Smooth(centre, margins.mode, margins.tangential, margins.normal)));
    EXPECT_EQ(evaluator.GetSInfos()->_Moved, 1);
    EXPECT_LT(grid.LargestOffset(evaluator), before);
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(std::isfinite(centre->_Point->GetCoordinates()[k]));
  }
}

TEST(QualitySmoothing, AStudioPassWithItsOwnCriteriaSetRatesTheFacesAgain)
{
  // A status stored under another set (here: bad) must not survive into a pass that brings its
  // own criteria set: the square faces of a regular grid are rated again and found good.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(2, 2, 10.0, 10.0, 10.0);
  VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace);
  ASSERT_NE(face, nullptr);
  face->SetQuality(VyrQelStQualityEvaluator::BadQuality);
  VyrQelStSmooth::Smooth(flat.test.studio, 1, VyrQelStQualityEvaluator::Gradient, 1, flat.criteria, 0.0, 0, 0);
  std::uint32_t status = VyrQelStQualityEvaluator::NotRated;
  face->GetQuality(status);
  EXPECT_NE(status, static_cast<std::uint32_t>(VyrQelStQualityEvaluator::BadQuality));
  EXPECT_NE(status, static_cast<std::uint32_t>(VyrQelStQualityEvaluator::NotRated));
}

TEST(QualitySmoothing, AFilteredSmoothingLeavesEveryNodeAtItsCommittedPoint)
{
  // A node whose last trial is refused must not keep its elements at that trial: the nodes
  // smoothed after it, and the verdict on the set, would be judged against a place it never
  // takes, and a move that folds an element could be kept.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  Place place = [](double i, double j) { return std::vector<double>{10.0 + 5.0 * i, 10.0 + 5.0 * j, 0.0}; };
  SupportGrid grid(flat, flat.support.get(), 4, 4, place);
  const double shakes[9][2] = {{0.4, 0.35}, {-0.4, 0.3}, {0.35, -0.4}, {-0.3, -0.35}, {0.45, 0.0},
                               {0.0, -0.45}, {-0.4, 0.4}, {0.3, 0.45}, {-0.35, -0.4}};
  int s = 0;
  for (int j = 1; j < 4; ++j)
    for (int i = 1; i < 4; ++i, ++s)
      grid.Shake(i, j, shakes[s][0], shakes[s][1]);
  VyrQelStQualityEvaluator evaluator(flat.test.studio);
  grid.Load(evaluator);
  const VyrQelStQualityFilter every{VyrQelStQualityFilter::All, 1.0};
  evaluator.Smooth(&every, 4);
  for (int j = 1; j < 4; ++j)
    for (int i = 1; i < 4; ++i)
    {
      VyrQelStQualityEvaluator::QENode* node = grid.QE(evaluator, i, j);
      const double* tried = node->_Point->GetCoordinates();
      const double* kept = node->_Committed->GetCoordinates();
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(tried[k], kept[k]) << i << " " << j;
    }
}

TEST(QualitySmoothing, TheLocalStudioPassBringsAPulledNodeBack)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> grid = flat.Grid(4, 4, 10.0, 10.0, 10.0);
  VyrQelStNode* pulled = grid[12];  // the middle node, at (30, 30)
  ASSERT_NEAR(pulled->GetCoordinates()[0], 30.0, 1e-9);
  std::unique_ptr<VyrQelPointOnSupport> moved(pulled->GetPosition()->Clone());
  const double to[3] = {37.0, 36.0, 0.0};
  moved->SetCoordinates(to);
  moved->LocateOnSupport(nullptr, 1);
  pulled->SetPosition(moved.get());
  const auto away = [pulled] {
    return std::hypot(pulled->GetCoordinates()[0] - 30.0, pulled->GetCoordinates()[1] - 30.0);
  };
  const double start = away();
  ASSERT_GT(start, 9.0);

  // No face is new (every internal tag is below the given one): only the rated candidates move.
  EXPECT_EQ(VyrQelStSmooth::Smooth(flat.test.studio, 2, VyrQelStQualityEvaluator::Gradient, 1, 1 << 30), S_OK);
  const double first = away();
  EXPECT_LT(first, 0.6 * start);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  // Every face new: their nodes are stacked as well, and the node comes nearer still.
  EXPECT_EQ(VyrQelStSmooth::Smooth(flat.test.studio, 1, VyrQelStQualityEvaluator::SmartLaplacian, 0, 0), S_OK);
  EXPECT_LT(away(), first);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_EQ(VyrQelStSmooth::Smooth(static_cast<VyrIQelStudio*>(nullptr), 1, VyrQelStQualityEvaluator::Gradient, 0, 0),
            E_INVALIDARG);
}

TEST(QualitySmoothing, ANodeOnACurveIsSmoothedTowardsEitherEndOfIt)
{
  // A node of a line along y = 10 (its curve runs towards +x) at x = 34 under two quadrangles, the
  // left one opened to 134 degrees at its top, which the node mends by going back to x = 30; and
  // the same mirrored about x = 30, where the node goes forward. A point on a curve answers the
  // signed distance it moved along the curve: a move towards the curve's start is a move all the same.
  constexpr double kBest = 30.0;
  for (const double side : {1.0, -1.0})
    for (const auto mode : {VyrQelStQualityEvaluator::SmartLaplacian, VyrQelStQualityEvaluator::Gradient})
    {
      SCOPED_TRACE((side > 0.0 ? std::string("backwards") : std::string("forwards")) + " mode " +
                   std::to_string(mode));
      VyrTestFlatStudio flat;
      ASSERT_TRUE(flat.IsReady());
      VyrQelExtIStPartition1D* line = flat.test.AddLinePartition(7);
      const double ends[6] = {10.0, 10.0, 0.0, 60.0, 10.0, 0.0};
      auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
      line->SetGeometry(curve);
      curve->Release();
      VyrQelExtIStPartition2D* face = flat.test.AddFacePartition(8, line);
      const auto x = [side](double offset) { return kBest + side * offset; };
      const double start = x(4.0);
      VyrQelStNode* node = VyrTestFlatStudio::NodeOnLine(line, start, 10.0);
      ASSERT_NE(node, nullptr);
      ASSERT_EQ(node->GetSupportDimension(), 1);
      VyrQelStNode* near = flat.NodeOn(face, x(10.0), 10.0);
      VyrQelStNode* far = flat.NodeOn(face, x(-10.0), 10.0);
      VyrQelStNode* nearTop = flat.NodeOn(face, x(10.0), 20.0);
      VyrQelStNode* top = flat.NodeOn(face, kBest, 20.0);
      VyrQelStNode* farTop = flat.NodeOn(face, x(-10.0), 24.0);
      // Corners counterclockwise seen from +z, whichever way the fixture is mirrored.
      const bool up = flat.NormalIsUp() == (side > 0.0);
      const auto add = [&](std::vector<VyrQelStNode*> corners) {
        if (!up)
          std::reverse(corners.begin(), corners.end());
        flat.test.AddFace(face, corners)->Exportable(1);
      };
      add({node, near, nearTop, top});
      add({far, node, top, farTop});

      VyrQelStSmooth smooth(flat.test.studio);
      smooth.SetObject(node);
      EXPECT_EQ(smooth.GeometricalStatus(mode), VyrQelStOpValid);
      EXPECT_EQ(smooth.Execute(0), 1);
      const double* at = node->GetCoordinates();
      EXPECT_LT(std::fabs(at[0] - kBest), 0.75 * std::fabs(start - kBest));
      EXPECT_NEAR(at[1], 10.0, 1e-9);
      EXPECT_GT(VyrTestSmallestArea(face, flat.NormalIsUp()), 0.0);
    }
}

TEST(QualitySmoothing, TheOffsetDirectionFollowsTheSupportNormalAndShortDistancesDoNotCount)
{
  for (const Shaken& kind : {Shaken{"plane", false}, Shaken{"cylinder", true}})
  {
    SCOPED_TRACE(kind.name);
    const KindSupport kindSupport(kind.cylinder);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelTessSupport* support = kindSupport.On(flat);
    ASSERT_NE(support, nullptr);
    SupportGrid grid(flat, support, 2, 2, kindSupport.place);
    grid.Shake(1, 1, 0.3, 0.2);
    VyrQelStQualityEvaluator evaluator(flat.test.studio);
    grid.Load(evaluator);
    VyrQelStQualityEvaluator::QENode* centre = grid.QE(evaluator, 1, 1);
    double direction[3] = {1.0, 1.0, 1.0};
    double step = -1.0;
    double slope = -1.0;
    ASSERT_EQ(evaluator.ComputeOffset(centre, direction, step, slope), S_OK);
    EXPECT_TRUE(std::isfinite(slope));
    EXPECT_GE(slope, 0.0);
    EXPECT_GE(step, 0.0);
    // Along the normal of the support at the node: +-z on the plate, radial on the tube.
    const double* at = centre->_Point->GetCoordinates();
    const double radius = std::hypot(at[0], at[1]);
    const double normal[3] = {kind.cylinder ? at[0] / radius : 0.0, kind.cylinder ? at[1] / radius : 0.0,
                              kind.cylinder ? 0.0 : 1.0};
    const double along = direction[0] * normal[0] + direction[1] * normal[1] + direction[2] * normal[2];
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length > 0.0)
    {
      EXPECT_NEAR(length, 1.0, 1e-9);
      EXPECT_NEAR(std::fabs(along), 1.0, 1e-3);
    }
    else
      EXPECT_EQ(step, 0.0);
    EXPECT_EQ(evaluator.ComputeOffset(nullptr, direction, step, slope), E_INVALIDARG);

    // A distance counts from 0.0005 of the node's characteristic length on.
    double h = 0.0;
    evaluator.GetCaracteristicLength(h, centre);
    ASSERT_GT(h, 0.0);
    EXPECT_EQ(evaluator.IsDistanceValid(centre, 0.0006 * h), 1);
    EXPECT_EQ(evaluator.IsDistanceValid(centre, 0.0004 * h), 0);
    EXPECT_EQ(evaluator.IsDistanceValid(centre, -1.0), 0);
    EXPECT_EQ(evaluator.IsDistanceValid(nullptr, 1.0), 0);
  }
}

namespace
{
// Counts what the meshing asks of it and keeps the last step it was told of.
struct CountingDebugger : VyrQelDebugger
{
  HRESULT Poll(VyrQelDebugEvent& record) override
  {
    ++polls;
    return VyrQelDebugger::Poll(record);
  }
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    kind = record.Kind;
    name = record.Name;
    return VyrQelDebugger::Notify(record);
  }
  int polls = 0;
  int kind = 0;
  VyrUnicodeString name;
};
}  // namespace

TEST(QualitySmoothing, TheSmoothingOfBadElementsTellsTheDebuggerItsStepOnlyAtTheEnd)
{
  // The debugger is asked for its requests around the step it is shown, and not before the pass.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(2, 2, 10.0, 10.0, 10.0);
  CountingDebugger debugger;
  flat.test.studio->SetDebugger(&debugger);
  EXPECT_EQ(VyrQelStSmooth::SmoothBadElements(flat.test.studio, flat.criteria), S_OK);
  debugger.RequestStop(true);
  EXPECT_EQ(VyrQelStSmooth::SmoothBadElements(flat.test.studio, flat.criteria), S_FALSE);
  flat.test.studio->SetDebugger(nullptr);
  EXPECT_EQ(debugger.polls, 4);
  EXPECT_EQ(debugger.GetNumberOfEvents(), 2);
  EXPECT_EQ(debugger.kind, 5);
  EXPECT_EQ(debugger.name, VyrUnicodeString("Optim_Smooth_Bads"));
}

// A debugger that asks for boxes hears which smoothing starts, with the quality mode, the number of
// nodes and the most nodes it may smooth.
TEST(QualitySmoothing, TheStudioPassNamesItsSmoothingToADebuggerAskingForBoxes)
{
  struct Case
  {
    VyrQelStQualityEvaluator::SmoothMode mode;
    const char* line;
  };
  const Case cases[] = {
      {VyrQelStQualityEvaluator::SmartLaplacian,
       "Smoothing Barycentrique  Prop:1 NbVertices:9 NbMaxSmooth:27\n"},
      {VyrQelStQualityEvaluator::Gradient, "Smoothing Gradient  Prop:1 NbVertices:9 NbMaxSmooth:27\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.Grid(2, 2, 10.0, 10.0, 10.0);
    CountingDebugger debugger;
    debugger.RequestBoxes(true);
    flat.test.studio->SetDebugger(&debugger);
    const std::string printed = VyrTestPrinted(
        [&] { VyrQelStSmooth::Smooth(flat.test.studio, 1, c.mode, 1, flat.criteria, 0.0, 0, 0); });
    flat.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(printed.rfind(c.line, 0), 0u) << printed;
  }
}

// Only the nodes of elements the filter selects are stacked, unless it takes every element.
TEST(QualitySmoothing, StackedNodesAreThoseOfTheSelectedElements)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(2, 1, 10.0, 10.0, 10.0);
  const std::vector<VyrQelStNode*> flatCorners = {flat.Node(60.0, 10.0), flat.Node(80.0, 10.0),
                                                  flat.Node(70.0, 11.0)};
  ASSERT_NE(flat.Face(flatCorners), nullptr);
  struct Case
  {
    VyrQelStQualityFilter filter;
    int stacked;
  };
  for (const Case& c :
       {Case{{VyrQelStQualityFilter::Bad, 1.0}, 3}, Case{{VyrQelStQualityFilter::All, 1.0}, 9}})
  {
    SCOPED_TRACE(c.filter._Mode);
    VyrQelStStack* made = nullptr;
    ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
    std::unique_ptr<VyrQelStStack> input(made);
    ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
    std::unique_ptr<VyrQelStStack> output(made);
    for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      input->PushTop(face);
    VyrQelStQualityEvaluator evaluator(flat.test.studio);
    evaluator.SetCriteriaSet(flat.criteria);
    ASSERT_EQ(evaluator.StackNodes(&c.filter, input.get(), output.get()), S_OK);
    EXPECT_EQ(output->GetNumberOfObjects(), c.stacked);
    for (VyrQelStNode* node : flatCorners)
      EXPECT_TRUE(output->IsIn(node));
  }
}

TEST(QualitySmoothing, TheCentreOfAFanComesBackWithItsElementsKeepingTheirOrientation)
{
  // Without a support the evaluator checks that no element turns over; a fan of more elements than
  // a node usually has keeps the normals of all of them.
  for (const int spokes : {6, 20})
  {
    SCOPED_TRACE(spokes);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* centre = test.AddNode(face, 0.3, 0.2);
    std::vector<VyrQelStNode*> ring;
    for (int k = 0; k < spokes; ++k)
    {
      const double angle = 2.0 * std::numbers::pi * k / spokes;
      ring.push_back(test.AddNode(face, std::cos(angle), std::sin(angle)));
    }
    for (int k = 0; k < spokes; ++k)
      test.AddFace(face, {centre, ring[static_cast<std::size_t>(k)], ring[static_cast<std::size_t>((k + 1) % spokes)]});
    VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
    VyrQelStQualityEvaluator evaluator(test.studio);
    ASSERT_EQ(evaluator.SetCriteriaSet(set), S_OK);
    evaluator.Init();
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
      ASSERT_EQ(evaluator.AddElement(element), S_OK);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* node = &evaluator.GetQENodes(count)[evaluator.Find(centre)];
    ASSERT_EQ(node->_NbElements, spokes);
    ASSERT_EQ(evaluator.SetPoint(node, centre->GetPosition()), S_OK);

    ASSERT_EQ(evaluator.Smooth(node, VyrQelStQualityEvaluator::Laplacian, 0.0), S_OK);
    EXPECT_EQ(evaluator.GetSInfos()->_Moved, 1);
    const double* at = node->_Committed->GetCoordinates();
    EXPECT_LT(std::hypot(at[0], at[1], at[2]), 0.5 * std::hypot(0.3, 0.2));
  }
}

TEST(QualitySmoothing, TheGradientInSpaceBringsAPulledNodeBackStepByStep)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  Place place = [](double i, double j) { return std::vector<double>{10.0 + 5.0 * i, 10.0 + 5.0 * j, 0.0}; };
  SupportGrid grid(flat, flat.support.get(), 2, 2, place);
  grid.Shake(1, 1, 0.4, 0.3);
  VyrQelStQualityEvaluator evaluator(flat.test.studio);
  grid.Load(evaluator);
  const double before = grid.LargestOffset(evaluator);
  VyrQelStQualityEvaluator::QENode* centre = grid.QE(evaluator, 1, 1);
  ASSERT_EQ(evaluator.Smooth(centre, VyrQelStQualityEvaluator::Gradient3D, 0.0), S_OK);
  EXPECT_EQ(evaluator.GetSInfos()->_Moved, 1);
  EXPECT_LT(grid.LargestOffset(evaluator), before);
}
