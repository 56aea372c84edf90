// The boundaries operator when the projected boundary is split to each edge of the wire rather
// than only cut to its range, and when two neighbouring supports both lie within reach.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopWireData.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Xyz = std::array<double, 3>;

// The plate's edge whose two ends pass the test, with the orientation that runs it from `first`.
struct Side
{
  VyrEdge* edge = nullptr;
  int orientation = 1;
};

Side FindSide(const VyrBody_var& body, const std::function<bool(const Xyz&)>& onIt,
              const std::function<bool(const Xyz&, const Xyz&)>& forward)
{
  VyrListPtrVyrCell cells;
  body->GetAllCells(cells, 1);
  for (int i = 1; i <= cells.Size(); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(cells[i]);
    Xyz a{}, b{};
    edge->GetVertex(0)->GetPoint(a.data());
    edge->GetVertex(1)->GetPoint(b.data());
    if (onIt(a) && onIt(b))
      return {edge, forward(a, b) ? 1 : -1};
  }
  return {};
}

// A path to a body for as long as the test runs.
struct BodyPath
{
  explicit BodyPath(const VyrBody_var& body) { VyrQelPathFactory::BuildFromObject(body.operator->(), path); }
  ~BodyPath()
  {
    if (path)
      path->Release();
  }
  BodyPath(const BodyPath&) = delete;
  BodyPath& operator=(const BodyPath&) = delete;
  VyrQelPath* path = nullptr;
};

// The points of the curves of every external edge laid for each edge of the wire.
std::vector<std::vector<Xyz>> LaidPoints(VyrQelTopOperCreateExtEdgesFromBoundaries& create)
{
  std::vector<std::vector<Xyz>> result;
  const VyrQelArrayOfPtr& projections = create.GetProjections();
  for (int k = 1; k <= projections.Size(); ++k)
  {
    std::vector<Xyz> points;
    if (auto* projection = static_cast<VyrQelTopProjectCurve*>(projections[k]))
    {
      VyrQelListOfTopologicalObject edges;
      projection->GetEdges(edges);
      for (VyrQelTopologicalObject* object : edges)
        if (VyrQelTessCurve* curve = static_cast<VyrQelTopEdge*>(object)->GetCurveOnSupport())
          for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
          {
            Xyz p{};
            curve->GetCoordinatesAt(i, p.data());
            points.push_back(p);
          }
    }
    result.push_back(points);
  }
  return result;
}

// A 60 x 30 plate whose lower and right sides make one wire, and the construct data of supports
// that run beside it.
struct PlateWire
{
  VyrTestBuiltTopology plate{VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0};
  Side lower, right;
  VyrQelTopWireData wire;

  PlateWire()
  {
    lower = FindSide(
        plate.base.body, [](const Xyz& p) { return std::fabs(p[1]) < 1e-9; },
        [](const Xyz& a, const Xyz& b) { return a[0] < b[0]; });
    right = FindSide(
        plate.base.body, [](const Xyz& p) { return std::fabs(p[0] - 60.0) < 1e-9; },
        [](const Xyz& a, const Xyz& b) { return a[1] < b[1]; });
    VyrQelPath* platePath = plate.Manager().GetSupportDefinition()->GetSupport();
    wire.wireCount = 1;
    wire.wireOffsets.Append(0);
    wire.wireOffsets.Append(2);
    for (const Side& side : {lower, right})
    {
      wire.cells.Append(side.edge);
      wire.cellPaths.Append(platePath);
      wire.cellShapeTags.Append(3);
      wire.cellIntegers.Append(side.orientation);
    }
    wire.cellCount = 2;
  }
};

VyrQelTopConstructData Supports(const std::vector<VyrQelPath*>& paths, int secondOption)
{
  VyrQelTopConstructData construct;
  construct.firstReal = 10.0;
  construct.options[1] = secondOption;
  construct.supportCount = static_cast<int>(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
  {
    construct.supportPaths[k] = paths[k];
    construct.supportShapeTags[k] = 7 + static_cast<int>(k);
  }
  return construct;
}
}  // namespace

// Without the range-only option the projected boundary goes to the split service for each of the
// wire's edges. A single sheet that is not the plate's own support gives no curve on the wire's own
// side, and with one support the split needs both sides: it gives up and every edge keeps the whole
// projected boundary, the sheet's lower and right sides, where the range-only option cuts the lower
// edge's share to the lower side alone.
TEST(BoundariesSplit, WithOneForeignSupportEveryEdgeKeepsTheWholeBoundaryUnlessCutToItsRange)
{
  VyrBody_var sheet =
      VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 0.0}, {55.0, 5.0, 0.0}, {55.0, 25.0, 0.0}, {0.0, 25.0, 0.0}});
  BodyPath sheetPath(sheet);
  ASSERT_NE(sheetPath.path, nullptr);

  for (int secondOption : {0, 1})
  {
    SCOPED_TRACE(secondOption);
    PlateWire plate;
    ASSERT_EQ(plate.plate.built, S_OK);
    ASSERT_TRUE(plate.lower.edge && plate.right.edge);
    VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
    create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
    create->SetTopology(&plate.plate.topology);
    create->SetOperands(1e20, 1, 1, Supports({sheetPath.path}, secondOption), plate.wire);
    ASSERT_EQ(create->Execute(), S_OK);
    ExpectTopologySound(plate.plate.Manager());
    const std::vector<std::vector<Xyz>> laid = LaidPoints(*create);
    ASSERT_EQ(laid.size(), 2u);
    for (std::size_t k = 0; k < laid.size(); ++k)
    {
      SCOPED_TRACE(k);
      EXPECT_FALSE(laid[k].empty());
      int onRight = 0;
      for (const Xyz& p : laid[k])
      {
        const bool lower = std::fabs(p[1] - 5.0) < 1e-3;
        const bool right = std::fabs(p[0] - 55.0) < 1e-3;
        EXPECT_TRUE(lower || right) << p[0] << " " << p[1];
        onRight += right && p[1] > 5.0 + 1e-3 ? 1 : 0;
      }
      EXPECT_EQ(onRight > 0, k == 1 || secondOption == 0);
    }
  }
}

// Two sheets beside the wire, one at 5 and one at 7 from it: both are within reach, the nearer is
// the first candidate and both project fully, so the nearer one is laid, whichever order the
// construct data lists them in.
TEST(BoundariesSplit, OfTwoSupportsWithinReachTheNearerIsLaid)
{
  VyrBody_var near =
      VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 0.0}, {55.0, 5.0, 0.0}, {55.0, 25.0, 0.0}, {0.0, 25.0, 0.0}});
  VyrBody_var far =
      VyrBodyBuilder::PolygonSheet({{0.0, 7.0, 0.0}, {53.0, 7.0, 0.0}, {53.0, 26.0, 0.0}, {0.0, 26.0, 0.0}});
  BodyPath nearPath(near), farPath(far);
  ASSERT_TRUE(nearPath.path && farPath.path);
  for (bool nearFirst : {true, false})
  {
    SCOPED_TRACE(nearFirst);
    PlateWire plate;
    ASSERT_EQ(plate.plate.built, S_OK);
    VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
    create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
    create->SetTopology(&plate.plate.topology);
    const std::vector<VyrQelPath*> paths = nearFirst ? std::vector<VyrQelPath*>{nearPath.path, farPath.path}
                                                     : std::vector<VyrQelPath*>{farPath.path, nearPath.path};
    create->SetOperands(1e20, 1, 1, Supports(paths, 1), plate.wire);
    ASSERT_EQ(create->Execute(), S_OK);
    ExpectTopologySound(plate.plate.Manager());
    const std::vector<std::vector<Xyz>> laid = LaidPoints(*create);
    ASSERT_EQ(laid.size(), 2u);
    EXPECT_FALSE(laid[0].empty());
    for (const Xyz& p : laid[0])
      EXPECT_NEAR(p[1], 5.0, 1e-3) << p[0];
  }
}

// A nearer sheet lifted 1 off the plate does not project within a tolerance of 0.5, where the farther
// sheet in the plate's plane does: the two candidates change places and the farther one is laid.
TEST(BoundariesSplit, ANearerSupportThatDoesNotProjectGivesWayToTheOther)
{
  VyrBody_var lifted =
      VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 1.0}, {55.0, 5.0, 1.0}, {55.0, 25.0, 1.0}, {0.0, 25.0, 1.0}});
  VyrBody_var far =
      VyrBodyBuilder::PolygonSheet({{0.0, 7.0, 0.0}, {53.0, 7.0, 0.0}, {53.0, 26.0, 0.0}, {0.0, 26.0, 0.0}});
  BodyPath liftedPath(lifted), farPath(far);
  ASSERT_TRUE(liftedPath.path && farPath.path);
  PlateWire plate;
  ASSERT_EQ(plate.plate.built, S_OK);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
  create->SetTopology(&plate.plate.topology);
  create->SetOperands(0.5, 1, 1, Supports({liftedPath.path, farPath.path}, 1), plate.wire);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(plate.plate.Manager());
  const std::vector<std::vector<Xyz>> laid = LaidPoints(*create);
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_FALSE(laid[0].empty());
  for (const Xyz& p : laid[0])
    EXPECT_NEAR(p[1], 7.0, 1e-3) << p[0];
}

// A set of supports with no wire to lay passes the check and lays nothing.
TEST(BoundariesSplit, WithoutAnyWireTheCheckPassesAndNothingIsLaid)
{
  VyrBody_var sheet =
      VyrBodyBuilder::PolygonSheet({{0.0, 5.0, 0.0}, {55.0, 5.0, 0.0}, {55.0, 25.0, 0.0}, {0.0, 25.0, 0.0}});
  BodyPath sheetPath(sheet);
  ASSERT_NE(sheetPath.path, nullptr);
  PlateWire plate;
  ASSERT_EQ(plate.plate.built, S_OK);
  const int edges = plate.plate.Manager().GetNumberOfEdge();
  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
  create->SetTopology(&plate.plate.topology);
  create->SetOperands(1e20, 1, 1, Supports({sheetPath.path}, 1), VyrQelTopWireData());
  ASSERT_EQ(create->Check(), S_OK);
  ASSERT_EQ(create->Execute(), S_OK);
  EXPECT_EQ(create->GetCreatedEdges().Size(), 0);
  EXPECT_EQ(create->GetProjections().Size(), 0);
  EXPECT_EQ(plate.plate.Manager().GetNumberOfEdge(), edges);
}
