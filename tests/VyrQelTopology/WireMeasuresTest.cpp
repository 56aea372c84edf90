// Measures along the wire round the hole of radius 10 at (50, 30) in the 100 by 60 plate: the radii
// of its polyline, the distance from the hole's centre and where its vertices lie along it.
#include "BuiltTopology.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr double kRadius = 10.0;

bool OnTheHole(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  return std::fabs(std::hypot(xyz[0] - 50.0, xyz[1] - 30.0) - kRadius) < 1e-6;
}

// The wire of the edges whose two ends lie on the hole.
std::unique_ptr<VyrQelTopWire> HoleWire(VyrQelTopManager& manager)
{
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end && OnTheHole(start) && OnTheHole(end))
      edges.Append(edge);
  }
  return std::unique_ptr<VyrQelTopWire>(edges.Size() > 0 ? VyrQelTopWire::CreateWire(edges) : nullptr);
}
}  // namespace

TEST(WireMeasures, TheWireRoundAHoleHasItsRadiusAllAlongAndItsCentreAtThatDistance)
{
  VyrTestBuiltTopology plate(VyrTestBodies::PlateWithHole(), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  const auto wire = HoleWire(plate.Manager());
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->GetNbEdge(), 2);
  const double length = wire->GetLength();
  ASSERT_NEAR(length, 2.0 * std::numbers::pi * kRadius, 0.01 * length);

  double smallest = 0.0;
  double largest = 0.0;
  double mean = 0.0;
  double deviation = -2.0;
  ASSERT_EQ(wire->GetCrvRadiusOnTess(0.0, length, 1.0, 0.01, smallest, largest, mean, &deviation), S_OK);
  // Points a millimetre apart on the chords of the tessellation: each three give a radius near the
  // hole's, and their mean is the hole's within a few hundredths.
  EXPECT_GT(smallest, 0.6 * kRadius);
  EXPECT_LT(largest, 1.4 * kRadius);
  EXPECT_LE(smallest, mean);
  EXPECT_LE(mean, largest);
  EXPECT_NEAR(mean, kRadius, 0.05 * kRadius);
  EXPECT_GE(deviation, 0.0);
  EXPECT_LT(deviation, 0.25 * kRadius);
  // A range beyond the wire, or backwards, measures nothing.
  EXPECT_EQ(wire->GetCrvRadiusOnTess(0.0, 2.0 * length, 1.0, 0.01, smallest, largest, mean, &deviation), E_FAIL);
  EXPECT_EQ(wire->GetCrvRadiusOnTess(5.0, 1.0, 1.0, 0.01, smallest, largest, mean, nullptr), E_INVALIDARG);
  EXPECT_EQ(smallest, -1.0);

  // The hole's centre is a radius from the wire, wherever the nearest point falls.
  double centre[3] = {50.0, 30.0, 0.0};
  VyrQel2DPointOnSupport point(plate.base.support.get(), centre);
  VyrQelTopEdge* nearest = nullptr;
  double distance = -1.0;
  double onEdge = -1.0;
  double closest[3];
  double onWire = 0.0;
  ASSERT_EQ(wire->ComputeDistance(&point, nearest, distance, onEdge, closest, &onWire), S_OK);
  ASSERT_NE(nearest, nullptr);
  EXPECT_NEAR(distance, kRadius, 0.01 * kRadius);
  EXPECT_GE(onEdge, 0.0);
  EXPECT_LE(onEdge, nearest->GetLengthOnTess());
  EXPECT_EQ(wire->ComputeDistance(static_cast<VyrQel2DPointOnSupport*>(nullptr), nearest, distance, onEdge, closest,
                                  &onWire),
            E_INVALIDARG);

  // Along the wire: its first vertex at 0 before its first edge, the next one after that edge.
  VyrQelListOfTopologicalObject vertices(1);
  wire->GetAllVertices(vertices, 0);
  ASSERT_GE(vertices.Size(), 2);
  VyrQelTopEdge* previous = nullptr;
  VyrQelTopEdge* next = nullptr;
  auto* first = static_cast<VyrQelTopVertex*>(vertices.GetAt(0));
  auto* second = static_cast<VyrQelTopVertex*>(vertices.GetAt(1));
  EXPECT_EQ(wire->GetAbsc(first, previous, next), 0.0);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(next, wire->GetEdge(0, nullptr));
  const double along = wire->GetAbsc(second, previous, next);
  EXPECT_NEAR(along, wire->GetEdge(0, nullptr)->GetLength(0), 1e-9);
  EXPECT_EQ(previous, wire->GetEdge(0, nullptr));
  EXPECT_EQ(next, wire->GetEdge(1, nullptr));
  EXPECT_EQ(wire->GetAbsc(nullptr, previous, next), -1.0);
}
