// The geometry of wires on a loaded box: the turning of a face's rectangle, right angles at its
// corners, points, chords, distances and curves along it.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace
{
std::unique_ptr<VyrQelTopWire> ContourWire(LoadedBox& box, int face, int count)
{
  VyrQelListOfTopologicalObject edges(1);
  const VyrQelTopFaceContour* contour = box.faces[box.CadFace(face)]->GetFirstContour();
  for (int i = 0; i < count && i < contour->GetNumberOfComponents(); ++i)
    edges.Append(contour->GetEdgeAt(i));
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(edges));
}

// The wire of the single edge `k` of a contour.
std::unique_ptr<VyrQelTopWire> EdgeWire(const VyrQelTopFaceContour* contour, int k)
{
  VyrQelListOfTopologicalObject edge(1);
  edge.Append(contour->GetEdgeAt(k));
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(edge));
}

double Distance(const double a[3], const double b[3]) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
}  // namespace

TEST(WireGeometry, ARectangleTurnsOnceAroundAndMakesRightAngles)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto loop = ContourWire(box, 1, 4);
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(loop->IsLoop(), 1);
  const double length = loop->GetLength();
  EXPECT_NEAR(loop->GetTurningAngle(0.0, length, -1.0, 1.0), 2.0 * std::numbers::pi, 1e-9);
  EXPECT_NEAR(loop->GetTurningAngle(0.0, length, -1.0, 0.0), 1.5 * std::numbers::pi, 1e-9);
  EXPECT_EQ(loop->GetTurningAngle(2.0, 1.0, -1.0, 1.0), -1.0);

  // Two sides of the rectangle: a right angle at the corner between them, the diagonal between ends.
  const auto corner = ContourWire(box, 1, 2);
  ASSERT_NE(corner, nullptr);
  VyrQelListOfTopologicalObject vertices(1);
  corner->GetAllVertices(vertices, 0);
  ASSERT_EQ(vertices.Size(), 3);
  const auto* inner = static_cast<const VyrQelTopVertex*>(vertices.GetAt(1));
  const double side = 0.25 * corner->GetLength();
  EXPECT_NEAR(corner->GetAngle(inner, side, 0), 0.5 * std::numbers::pi, 1e-6);
  EXPECT_NEAR(corner->GetAngle(inner, side, 1), 0.5 * std::numbers::pi, 1e-6);
  EXPECT_EQ(corner->GetAngle(static_cast<const VyrQelTopVertex*>(vertices.GetAt(0)), side, 0), -1.0);
  EXPECT_EQ(corner->GetAngle(inner, 0.0, 0), -1.0);  // no chord on either side: no angle
  EXPECT_NEAR(corner->GetTurningAngle(0.0, corner->GetLength(), -1.0, 1.0), 0.5 * std::numbers::pi, 1e-9);

  const double a = corner->GetEdge(0, nullptr)->GetLengthOnTess();
  const double b = corner->GetEdge(1, nullptr)->GetLengthOnTess();
  EXPECT_NEAR(corner->GetDistanceBetweenExtremities(), std::hypot(a, b), 1e-9);

  // The sides as two wires meet at a right angle.
  const auto first = ContourWire(box, 1, 1);
  VyrQelListOfTopologicalObject second(1);
  second.Append(corner->GetEdge(1, nullptr));
  std::unique_ptr<VyrQelTopWire> next(VyrQelTopWire::CreateWire(second));
  ASSERT_TRUE(first && next);
  EXPECT_NEAR(first->GetAngle(next.get(), 0.0), 0.5 * std::numbers::pi, 1e-9);
  EXPECT_NEAR(first->GetAngle(first.get(), 0.0), 0.0, 1e-9);  // both ends shared: the start is used
  EXPECT_EQ(first->GetAngle(nullptr, 0.0), -1.0);
  ExpectTopologySound(*box.manager);
}

// Two wires whose starts stand on no vertex meet, by their missing starts, where there is nothing to
// measure at: no angle, although they also end at one vertex.
TEST(WireGeometry, WiresMeetingByMissingStartsMakeNoAngle)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* vertex = box.vertices.begin()->second;
  double at[3];
  vertex->GetCoor(at);
  const auto towards = [&](double dx, double dy) {
    const double xyz[6] = {at[0] + dx, at[1] + dy, at[2], at[0], at[1], at[2]};
    return new VyrQelTessCurve(2, xyz, 1, nullptr);
  };
  VyrQelTessCurve* curves[2] = {towards(5.0, 0.0), towards(0.0, 5.0)};
  VyrQelTopEdgeTopo* first = box.manager->CreateEdgeTopo(curves[0], nullptr, vertex);
  VyrQelTopEdgeTopo* second = box.manager->CreateEdgeTopo(curves[1], nullptr, vertex);
  for (VyrQelTessCurve* curve : curves)
    curve->Release();
  ASSERT_TRUE(first && second);
  const VyrQelTopWire one(first, 1, 1);
  const VyrQelTopWire other(second, 1, 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  one.GetCurrentVertices(start, end);
  ASSERT_EQ(start, nullptr);
  ASSERT_EQ(end, vertex);
  EXPECT_EQ(one.GetAngle(&other, 0.0), -1.0);
}

TEST(WireGeometry, PointsChordsDistancesAndCurvesFollowTheWire)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto wire = ContourWire(box, 2, 2);
  ASSERT_NE(wire, nullptr);
  VyrQelListOfTopologicalObject vertices(1);
  wire->GetAllVertices(vertices, 0);
  ASSERT_EQ(vertices.Size(), 3);
  double start[3];
  static_cast<const VyrQelTopVertex*>(vertices.GetAt(0))->GetCoor(start);
  double end[3];
  static_cast<const VyrQelTopVertex*>(vertices.GetAt(2))->GetCoor(end);
  double inner[3];
  static_cast<const VyrQelTopVertex*>(vertices.GetAt(1))->GetCoor(inner);

  double point[3];
  ASSERT_EQ(wire->GetCoor(0.0, point), S_OK);
  EXPECT_NEAR(Distance(point, start), 0.0, 1e-9);
  ASSERT_EQ(wire->GetCoor(wire->GetLength(), point), S_OK);
  EXPECT_NEAR(Distance(point, end), 0.0, 1e-9);
  EXPECT_EQ(wire->GetCoor(-1.0, point), E_UNEXPECTED);

  // The chord from the start runs along the first side, towards the inner corner.
  double tangent[3];
  ASSERT_EQ(wire->GetTangent(0.0, 1.0, tangent), S_OK);
  const double first = Distance(start, inner);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(tangent[c], (inner[c] - start[c]) / first, 1e-9);
  EXPECT_EQ(wire->GetTangent(0.0, -1.0, tangent), E_FAIL);  // clipped to the start: no chord
  EXPECT_EQ(wire->GetTangent(1.0, 0.0, tangent), E_FAIL);   // no length asked: no chord either

  // The inner corner lies on the wire, at the first side's length.
  VyrQelTopEdge* edge = nullptr;
  double edgeAbscissa = -1.0;
  double distance = -1.0;
  double closest[3];
  double wireAbscissa = -1.0;
  ASSERT_EQ(wire->ComputeDistance(inner, edge, edgeAbscissa, distance, closest, &wireAbscissa), S_OK);
  EXPECT_NEAR(distance, 0.0, 1e-9);
  EXPECT_NEAR(wireAbscissa, first, 1e-9);
  const double away[3] = {inner[0] + 100.0, inner[1] + 100.0, inner[2] + 100.0};
  ASSERT_EQ(wire->ComputeDistance(away, edge, edgeAbscissa, distance, closest, &wireAbscissa), S_OK);
  EXPECT_GT(distance, 100.0);

  VyrQelTessCurve* forward = wire->BuildCurve(1);
  VyrQelTessCurve* backward = wire->BuildCurve(-1);
  ASSERT_TRUE(forward && backward);
  EXPECT_NEAR(forward->GetLength(-1), wire->GetLength(), 1e-9);
  EXPECT_NEAR(backward->GetLength(-1), wire->GetLength(), 1e-9);
  double curveStart[3];
  forward->GetCoordinatesAt(0, curveStart);
  EXPECT_NEAR(Distance(curveStart, start), 0.0, 1e-5);
  backward->GetCoordinatesAt(0, curveStart);
  EXPECT_NEAR(Distance(curveStart, end), 0.0, 1e-5);
  forward->Release();
  backward->Release();
  EXPECT_EQ(wire->ComputeHoleSurface(), -1.0);  // an open wire bounds no hole
  ExpectTopologySound(*box.manager);
}

TEST(WireGeometry, AcrossAFlatRectangleTheWidthIsItsOtherSideAndTheRadiiAreInfinite)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const VyrQelTopFaceContour* contour = box.faces[box.CadFace(1)]->GetFirstContour();
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const auto side = EdgeWire(contour, 0);
  const auto facing = EdgeWire(contour, 2);
  ASSERT_TRUE(side && facing);
  const double across = contour->GetEdgeAt(1)->GetLengthOnTess();

  int samples = 3;
  double widths[3] = {};
  double minRadii[3] = {};
  double maxRadii[3] = {};
  int flagged = -1;
  ASSERT_EQ(side->GetRadiusAnglesWidthOnRectangle(nullptr, facing.get(), samples, 0, widths, nullptr, minRadii, maxRadii,
                                                  flagged, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(samples, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(widths[i], across, 1e-9 * across) << i;

  samples = 3;
  ASSERT_EQ(side->GetCrvRadius(facing.get(), samples, nullptr, minRadii, maxRadii, 1), S_OK);
  ASSERT_EQ(samples, 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_GT(minRadii[i], 1e9) << i;  // a plane curves nowhere
    EXPECT_GT(maxRadii[i], 1e9) << i;
  }
  samples = 0;
  EXPECT_EQ(side->GetCrvRadius(facing.get(), samples, nullptr, minRadii, maxRadii, 1), E_FAIL);
}

// Radii along the polyline of a wire: a straight side gives a chord only, a corner the circle through
// its three points; a window past the end or impossible arguments measure nothing.
TEST(WireGeometry, RadiiOnTheTessellationComeFromTheWirePolyline)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto side = ContourWire(box, 1, 1);
  const auto corner = ContourWire(box, 1, 2);
  ASSERT_TRUE(side && corner);
  ASSERT_EQ(side->GetEdge(0, nullptr)->GetCurveOnSupport()->GetNumberOfPoints(), 2);

  double minRadius = 0.0;
  double maxRadius = 0.0;
  double meanRadius = 0.0;
  double deviation = 0.0;
  ASSERT_EQ(side->GetCrvRadiusOnTess(0.0, side->GetLength(), -1.0, 1.0, minRadius, maxRadius, meanRadius, &deviation),
            S_OK);
  EXPECT_EQ(minRadius, DBL_MAX);
  EXPECT_EQ(maxRadius, DBL_MAX);
  EXPECT_EQ(meanRadius, DBL_MAX);
  EXPECT_EQ(deviation, 0.0);

  // The three points of the corner lie on a circle whose diameter is the diagonal between the ends.
  ASSERT_EQ(corner->GetCrvRadiusOnTess(0.0, corner->GetLength(), -1.0, 1.0, minRadius, maxRadius, meanRadius,
                                       &deviation),
            S_OK);
  const double half = 0.5 * corner->GetDistanceBetweenExtremities();
  EXPECT_NEAR(minRadius, half, 1e-9);
  EXPECT_NEAR(maxRadius, half, 1e-9);
  EXPECT_NEAR(meanRadius, half, 1e-9);
  EXPECT_NEAR(deviation, 0.0, 1e-9);

  const double length = corner->GetLength();
  const struct
  {
    double from, to, tolerance;
    HRESULT result;
  } cases[] = {
      {0.0, length, -1.0, E_INVALIDARG},
      {-1.0, length, 1.0, E_INVALIDARG},
      {2.0, 1.0, 1.0, E_INVALIDARG},
      {0.0, length + 1.0, 1.0, E_FAIL},  // the window runs past the end of the wire
  };
  for (const auto& c : cases)
  {
    deviation = 0.0;
    EXPECT_EQ(corner->GetCrvRadiusOnTess(c.from, c.to, -1.0, c.tolerance, minRadius, maxRadius, meanRadius, &deviation),
              c.result)
        << c.from << " " << c.to << " " << c.tolerance;
    EXPECT_EQ(minRadius, -1.0);
    EXPECT_EQ(maxRadius, -1.0);
    EXPECT_EQ(meanRadius, -1.0);
    EXPECT_EQ(deviation, -1.0);
  }
}

// The samples between two facing sides lie half-way across; a side more than three times as long as
// the other is no rectangle side.
TEST(WireGeometry, SamplesAcrossTwoSidesLieHalfWayAndUnevenSidesAreRefused)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const VyrQelTopFaceContour* contour = box.faces[box.CadFace(1)]->GetFirstContour();
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const auto side = EdgeWire(contour, 0);
  const auto facing = EdgeWire(contour, 2);
  const auto loop = ContourWire(box, 1, 4);
  ASSERT_TRUE(side && facing && loop);
  const double across = contour->GetEdgeAt(1)->GetLengthOnTess();

  int samples = 2;
  double coordinates[6] = {};
  double minRadii[2] = {};
  double maxRadii[2] = {};
  ASSERT_EQ(side->GetCrvRadius(facing.get(), samples, coordinates, minRadii, maxRadii, 0), S_OK);
  ASSERT_EQ(samples, 2);
  for (int i = 0; i < 2; ++i)
    for (const VyrQelTopWire* wire : {side.get(), facing.get()})
    {
      VyrQelTopEdge* edge = nullptr;
      double edgeAbscissa = 0.0;
      double distance = 0.0;
      double closest[3];
      ASSERT_EQ(wire->ComputeDistance(coordinates + 3 * i, edge, edgeAbscissa, distance, closest, nullptr), S_OK);
      EXPECT_NEAR(distance, 0.5 * across, 1e-6 * across) << i;
    }

  // The whole contour is more than three times as long as one of its sides, either way round.
  ASSERT_GT(loop->GetLength(), 3.0 * side->GetLength());
  double widths[2] = {};
  int flagged = -1;
  for (const auto& [first, second] : {std::pair{loop.get(), side.get()}, std::pair{side.get(), loop.get()}})
  {
    samples = 2;
    EXPECT_EQ(first->GetRadiusAnglesWidthOnRectangle(nullptr, second, samples, 0, widths, nullptr, minRadii, maxRadii,
                                                     flagged, nullptr, nullptr),
              E_FAIL);
    EXPECT_EQ(flagged, 0);
  }
  samples = 2;
  EXPECT_EQ(side->GetRadiusAnglesWidthOnRectangle(nullptr, nullptr, samples, 0, widths, nullptr, minRadii, maxRadii,
                                                  flagged, nullptr, nullptr),
            E_FAIL);
}
