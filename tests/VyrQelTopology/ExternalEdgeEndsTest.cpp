// The fit of a projected curve to the two vertices that end its external edge: a vertex off the
// curve's end is reached by a path on the support, a vertex that the curve runs past cuts it there,
// and records of the first version always join.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopWireData.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

VyrQelTessCurve* CurveThrough(const std::vector<Point>& points)
{
  std::vector<double> xyz;
  for (const Point& p : points)
    xyz.insert(xyz.end(), p.begin(), p.end());
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

Point EndOfVertex(const VyrQelTopVertex* vertex)
{
  Point p{};
  vertex->GetCoor(p.data());
  return p;
}

Point EndOf(const VyrQelTessCurve* curve, bool last)
{
  Point p{};
  curve->GetCoordinatesAt(last ? curve->GetNumberOfPoints() - 1 : 0, p.data());
  return p;
}
}  // namespace

// A CAD segment from (10, 10) to (50, 10) laid over a 60 by 30 plate: one external edge, whose two
// vertices end curves fitted to them.
TEST(ExternalEdgeEnds, ACurveIsJoinedToAVertexOffItsEndAndCutAtAVertexItRunsPast)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside = VyrBodyBuilder::Polyline({{10.0, 10.0, 0.0}, {50.0, 10.0, 0.0}});
  auto* cell = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  ASSERT_NE(cell, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
  create->SetTopology(&plate.topology);
  create->SetOperands(cell, path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(), VyrQelTopWireData());
  path->Release();
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(create->GetCreatedEdges().Size(), 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  static_cast<VyrQelTopEdge*>(create->GetCreatedEdges().GetAt(0))->GetVertices(start, end);
  ASSERT_TRUE(start && end);
  if (EndOfVertex(start)[0] > EndOfVertex(end)[0])
    std::swap(start, end);
  ASSERT_NEAR(EndOfVertex(start)[0], 10.0, 1e-6);
  ASSERT_NEAR(EndOfVertex(end)[0], 50.0, 1e-6);
  ASSERT_EQ(start->GetDegree(2), 1);
  // The two ends carry the number of their piece, which the edge keeps as its source number.
  auto* made = static_cast<VyrQelTopEdgeExternal*>(create->GetCreatedEdges().GetAt(0));
  EXPECT_EQ(made->GetSourceNumber(), 1);
  for (VyrQelTopVertex* vertex : {start, end})
  {
    ASSERT_TRUE(vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)));
    EXPECT_EQ(static_cast<VyrQelTopVertexExternal*>(vertex)->GetExternalNumber(), 1u);
  }
  const double scale = manager.GetMeshSpecs()->GetScaleFactor();

  const struct
  {
    const char* what;
    Point from, to;  // the curve
    int recordVersion;
    bool changed;
    int status;
    double length;  // of the fitted curve, from (10, 10) to (50, 10)
  } cases[] = {
      // The vertices lie off both ends, beside the direction of the curve: a path to each.
      {"joined at both ends", {15, 15, 0}, {45, 15, 0}, 1, true, 0, 30.0 + 2.0 * std::hypot(5.0, 5.0)},
      // The curve runs past both vertices: cut at each.
      {"cut at both ends", {5, 10, 0}, {55, 10, 0}, 1, true, 0, 40.0},
      // The same with a record of the first version: joined back to each vertex instead.
      {"joined in the first version", {5, 10, 0}, {55, 10, 0}, 0, true, 0, 60.0},
      // The vertices at the curve's ends: nothing to do.
      {"already fitted", {10, 10, 0}, {50, 10, 0}, 1, false, 0, 40.0},
      // The curve ends short of the start vertex, along its own direction: the cut at the start
      // finds no curve after the vertex, and paths join both vertices.
      {"nothing left after the start vertex", {0, 10, 0}, {5, 10, 0}, 1, true, 1, 60.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrQelTessCurve* curve = CurveThrough({c.from, c.to});
    int status = -1;
    bool changed = !c.changed;
    ASSERT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve(start, end, scale, curve,
                                                                      c.recordVersion, status, &changed),
              S_OK);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(curve->GetLength(curve->GetNumberOfPoints() - 1), c.length, 1e-3);
    const Point first = EndOf(curve, false);
    const Point last = EndOf(curve, true);
    EXPECT_NEAR(std::hypot(first[0] - 10.0, first[1] - 10.0), 0.0, 1e-3);
    EXPECT_NEAR(std::hypot(last[0] - 50.0, last[1] - 10.0), 0.0, 1e-3);
    curve->Release();
  }
  VyrQelTessCurve* curve = CurveThrough({{5, 5, 0}, {55, 5, 0}});
  int status = 0;
  EXPECT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve(nullptr, end, scale, curve, 1, status),
            E_INVALIDARG);
  curve->Release();
}

// The second segment of a polyline (10, 10) - (30, 10) - (50, 10) over a 60 by 30 plate, after the
// first one was projected: its start reuses the vertex that ends the earlier projection at their
// shared CAD vertex, and no longer once that projection was undone.
TEST(ExternalEdgeEnds, AnEndReusesTheVertexOfAnEarlierProjectionOnlyWhileThatProjectionLives)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside = VyrBodyBuilder::Polyline({{10.0, 10.0, 0.0}, {30.0, 10.0, 0.0}, {50.0, 10.0, 0.0}});
  auto* first = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  auto* second = static_cast<VyrEdge*>(outside->GetCell(1, 2));
  ASSERT_TRUE(first && second);
  if (second->GetVertex(0) != first->GetVertex(1))
    std::swap(first, second);
  ASSERT_EQ(second->GetVertex(0), first->GetVertex(1));
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
  create->SetTopology(&plate.topology);
  create->SetOperands(first, path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(), VyrQelTopWireData());
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(create->GetCreatedEdges().Size(), 1);
  VyrQelTopProjectCurve* earlier = create->GetProjectCurve();
  ASSERT_NE(earlier, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  static_cast<VyrQelTopEdge*>(create->GetCreatedEdges().GetAt(0))->GetVertices(start, end);
  ASSERT_TRUE(start && end);
  ASSERT_NEAR(EndOfVertex(end)[0], 30.0, 1e-6);

  // The projection of the second segment starts half a unit off the shared vertex: within the
  // location tolerance, outside the coincidence of a fresh search.
  VyrQelTessCurve* curve = CurveThrough({{30.5, 10, 0}, {50, 10, 0}});
  for (const bool dead : {false, true})
  {
    SCOPED_TRACE(dead);
    earlier->SetDead(dead ? 1 : 0);
    VyrQelTopVertexExternal* located[2] = {nullptr, nullptr};
    EXPECT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::LocateExtremities(
                  second, second->GetVertex(0), second->GetVertex(1), path, &manager, false, curve, curve, 1.0, 1,
                  located[0], located[1]),
              S_OK);
    EXPECT_EQ(located[0], dead ? nullptr : end);
    EXPECT_EQ(located[1], nullptr);
  }
  earlier->SetDead(0);
  curve->Release();
  path->Release();
}
