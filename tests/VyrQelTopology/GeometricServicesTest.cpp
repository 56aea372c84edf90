// The geometric services of the manager algorithms: one polyline per chain of free edges, the
// coincidence of a polyline with others, points attached to an edge's partition and vertices near
// a vertex.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrRawCollint.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

// A polyline through points, sampled every millimetre along each straight piece.
VyrQelTessCurve* Polyline(const std::vector<std::array<double, 3>>& corners)
{
  std::vector<double> xyz;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i)
    for (int k = 0; k < 10; ++k)
      for (int c = 0; c < 3; ++c)
        xyz.push_back(corners[i][c] + (corners[i + 1][c] - corners[i][c]) * k / 10.0);
  for (int c = 0; c < 3; ++c)
    xyz.push_back(corners.back()[c]);
  return new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
}
}  // namespace

TEST(GeometricServices, EachChainOfFreeEdgesBecomesOnePolyline)
{
  VyrLoadedTopology plate(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = plate.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edges.Append(edge);
  int count = 0;
  VyrQelTessCurve** curves = nullptr;
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(edges, count, curves), S_OK);
  ASSERT_EQ(count, 2);
  std::vector<double> lengths = {LengthOf(curves[0]), LengthOf(curves[1])};
  std::sort(lengths.begin(), lengths.end());
  // The hole's circle, tessellated inside it, and the plate's perimeter.
  EXPECT_NEAR(lengths[0], 20.0 * kPi, 0.01 * 20.0 * kPi);
  EXPECT_NEAR(lengths[1], 320.0, 1e-6 * 320.0);
  // A polyline runs on through its parts: its ends meet on a closed chain.
  for (int i = 0; i < count; ++i)
  {
    double start[3];
    double end[3];
    curves[i]->GetCoordinatesAt(0, start);
    curves[i]->GetCoordinatesAt(curves[i]->GetNumberOfPoints() - 1, end);
    EXPECT_NEAR(std::hypot(start[0] - end[0], start[1] - end[1], start[2] - end[2]), 0.0, 1e-4);
    curves[i]->Release();
  }
  delete[] curves;

  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(none, count, curves), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(curves, nullptr);
}

TEST(GeometricServices, AnOpenChainBecomesOnePolylineRunningThroughItsEdgesInOrder)
{
  // Three of the four edges round the box's bottom face: an open U whose edges need not all run the
  // same way. A part joined against its orientation would make the polyline jump back and forth.
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelListOfTopologicalObject edges;
  double listed = 0.0;
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge && edges.Size() < 3; edge = edge->GetNext())
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    ASSERT_TRUE(ends[0] && ends[1]);
    double a[3];
    double b[3];
    ends[0]->GetCurrentCoor(a);
    ends[1]->GetCurrentCoor(b);
    // The bottom face's edges, leaving out the one along y = 20.
    const bool bottom = std::fabs(a[2]) < 1e-6 && std::fabs(b[2]) < 1e-6;
    const bool far = std::fabs(a[1] - 20.0) < 1e-6 && std::fabs(b[1] - 20.0) < 1e-6;
    if (!bottom || far)
      continue;
    edges.Append(edge);
    listed += edge->GetLengthOnTess();
  }
  ASSERT_EQ(edges.Size(), 3);
  EXPECT_NEAR(listed, 50.0, 1e-6);

  int count = 0;
  VyrQelTessCurve** curves = nullptr;
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(edges, count, curves), S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_NE(curves[0], nullptr);
  EXPECT_NEAR(LengthOf(curves[0]), listed, 1e-6);
  // From one free end of the U to the other: (0, 20) and (10, 20), in either order.
  double start[3];
  double end[3];
  curves[0]->GetCoordinatesAt(0, start);
  curves[0]->GetCoordinatesAt(curves[0]->GetNumberOfPoints() - 1, end);
  EXPECT_NEAR(std::fabs(start[1] - 20.0) + std::fabs(end[1] - 20.0), 0.0, 1e-6);
  EXPECT_NEAR(std::fabs(start[0] - end[0]), 10.0, 1e-6);
  curves[0]->Release();
  delete[] curves;
}

TEST(GeometricServices, ACurveIsCoincidentWhenItLiesAlongAnother)
{
  VyrQelTessCurve* boundary = Polyline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}});
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 3>> points;
    bool coincident;
  };
  const Case cases[] = {
      {"along a piece", {{10, 0.2, 0}, {60, 0.2, 0}}, true},
      {"round the corner", {{80, 0, 0}, {100, 0, 0}, {100, 30, 0}}, true},
      {"parallel beyond the tolerance", {{10, 5, 0}, {60, 5, 0}}, false},
      {"along, then away", {{50, 0, 0}, {90, 0, 0}, {90, 40, 0}}, false},
      {"across", {{50, -20, 0}, {50, 20, 0}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTessCurve* curve = Polyline(c.points);
    EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(curve, 1, &boundary, 1.0, 1.0) != 0,
              c.coincident);
    curve->Release();
  }
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(nullptr, 1, &boundary, 1.0, 1.0), 0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(boundary, 0, &boundary, 1.0, 1.0), 0);
  boundary->Release();
}

TEST(GeometricServices, VerticesNearAVertexAreStrictlyCloserThanTheDistance)
{
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopManager* manager = box.Manager();
  VyrQelTopVertex* origin = nullptr;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (std::hypot(xyz[0], xyz[1], xyz[2]) < 1e-6)
      origin = vertex;
  }
  ASSERT_NE(origin, nullptr);
  VyrQelListOfTopologicalObject near(1);
  // No grid yet.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(origin, 15.0, 0, near), E_FAIL);
  ASSERT_NE(manager->CreateGrid(5.0), nullptr);
  manager->InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension::Vertex, 1);

  // The box's corners lie 10, 20, 22.4, 30 ... from the origin.
  const std::pair<double, int> cases[] = {{10.0, 0}, {10.5, 1}, {21.0, 2}, {23.0, 3}, {40.0, 7}};
  for (const auto& [distance, count] : cases)
  {
    SCOPED_TRACE(distance);
    EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(origin, distance, 0, near), S_OK);
    EXPECT_EQ(near.Size(), count);
    EXPECT_FALSE(near.Contains(origin));
  }
  // A mask that no vertex carries.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(
                origin, 40.0, Mask(VyrQelTopStatus::Guiding), near),
            S_OK);
  EXPECT_EQ(near.Size(), 0);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesNearVertex(origin, 0.0, 0, near), E_FAIL);

  int found = 0;
  void** objects = nullptr;
  const double point[3] = {10.0, 20.0, 30.0};
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesAroundPoint(manager, point, 1.0, found, objects), S_OK);
  EXPECT_GE(found, 1);
  std::free(objects);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GetVerticesAroundPoint(manager, point, -1.0, found, objects),
            E_FAIL);
  manager->ReleaseGrid();

  // Points for an edge without studio partition are refused; none asked is nothing to do.
  VyrQelTopEdge* edge = manager->GetFirstEdge();
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 1, point), E_FAIL);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 0, point), S_OK);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(nullptr, 1, point), E_FAIL);
  ExpectTopologySound(*manager);
}

// Points laid on an edge's studio partition make one sub-geometry of shape 0 on it, its points
// numbered in order and at the coordinates given; an edge without partition gets nothing.
TEST(GeometricServices, PointsOnAnEdgeBecomeOneSubGeometryOfItsPartition)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(40.0, 20.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopEdge* edge = plate.Manager().GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  const double points[9] = {10.0, 0.0, 0.0, 20.0, 0.0, 0.0, 30.0, 0.0, 0.0};
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 3, points), E_FAIL);  // no studio
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(nullptr, 3, points), E_FAIL);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 3, nullptr), E_FAIL);

  VyrTestStudio studio;
  VyrHandle<VyrQelStudioPartitionManager> partitions;
  partitions.Attach(new VyrQelStudioPartitionManager());
  ASSERT_EQ(partitions->SetStudio(studio.studio), S_OK);
  ASSERT_EQ(plate.Manager().SetPartitionManager(partitions), S_OK);
  VyrQelExtIStPartition1D* line = studio.AddLinePartition(edge->GetTag());
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(plate.Manager().GetPartitionFromTag(edge->GetTag()), line);

  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 0, points), S_OK);
  VyrQelList<VyrQelStSubGeometry> made;
  EXPECT_EQ(line->GetSubGeometries(made), S_FALSE);  // none yet
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, 3, points), S_OK);
  ASSERT_EQ(line->GetSubGeometries(made), S_OK);
  ASSERT_EQ(made.Size(), 1);
  VyrQelStSubGeometry* geometry = made[0];
  EXPECT_EQ(geometry->GetShapeType(), 0);
  EXPECT_EQ(geometry->GetPartition(), line);
  VyrRawCollint indices;
  VyrQelList<VyrQelPointOnSupport> onSupport;
  VyrQelStListOfPartitions held(1);
  ASSERT_EQ(geometry->GetGeometries(indices, onSupport, held), S_OK);
  ASSERT_EQ(indices.Size(), 3);
  ASSERT_EQ(onSupport.Size(), 3);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(indices[i + 1], i);
    double xyz[3] = {-1.0, -1.0, -1.0};
    onSupport[i]->GetCoordinates(xyz);
    EXPECT_EQ(xyz[0], points[3 * i]);
    EXPECT_EQ(xyz[1], points[3 * i + 1]);
    EXPECT_EQ(xyz[2], points[3 * i + 2]);
  }
  EXPECT_EQ(held.GetNumberOf(), 1);
  EXPECT_EQ(held.GetNumberOfMentions(line), 1);
  plate.Manager().SetPartitionManager(nullptr);
}
