// Micro edges: an edge that fits into a ball of the minimum size, and the count of those left.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The active edges of a topology, by their length on the tessellation.
VyrQelTopEdge* EdgeOfLength(VyrQelTopManager& manager, double length, double tolerance)
{
  for (VyrQelTopologicalObject* object = manager.GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (edge->IsActive() && std::fabs(edge->GetLengthOnTess() - length) < tolerance)
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(MicroEdges, ATinyChamferFitsTheBallAndTheSidesDoNot)
{
  // A 100 by 50 plate whose top left corner is cut by a chamfer 0.3 long.
  const double c = 0.3 / std::sqrt(2.0);
  VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheet(
                                 {{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {100.0, 50.0, 0.0}, {c, 50.0, 0.0}, {0.0, 50.0 - c, 0.0}}),
                             5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopEdge* chamfer = EdgeOfLength(plate.Manager(), 0.3, 1e-3);
  VyrQelTopEdge* bottom = EdgeOfLength(plate.Manager(), 100.0, 1e-3);
  ASSERT_NE(chamfer, nullptr);
  ASSERT_NE(bottom, nullptr);

  struct Case
  {
    VyrQelTopEdge* edge;
    double size;
    double reference;
    unsigned char micro;
  };
  const Case cases[] = {
      {chamfer, 1.0, 10.0, 1},   // shorter than the ball
      {chamfer, 0.2, 10.0, 0},   // its ends lie further apart than the size
      {chamfer, 1.0, 0.05, 0},   // longer than five references
      {bottom, 1.0, 10.0, 0},    // far too long
      {bottom, 60.0, 30.0, 0},   // its ends are 100 apart
      {bottom, 100.0, 30.0, 1},  // a ball of 101 holds it
  };
  for (const Case& test : cases)
    EXPECT_EQ(test.edge->IsMicroEdge(test.size, test.reference), test.micro)
        << test.edge->GetLengthOnTess() << " " << test.size << " " << test.reference;

  // Only the chamfer is left as a micro edge at a minimum size of 0.5; none is an H's middle edge.
  plate.Manager().GetMeshSpecs()->SetSimplificationSize(0.5);
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&plate.algorithms, nullptr, 1), 1);
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(nullptr, nullptr, 0), -1);
  VyrQelListOfTopologicalObject scratch;
  for (VyrQelTopologicalObject* object = plate.Manager().GetFirstEdge(); object; object = object->GetNext())
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(static_cast<VyrQelTopEdge*>(object), 1.0, scratch), 0);
  ExpectTopologySound(plate.Manager());
}
