// Where a point lies seen from the boundary of a domain: the domain found next to a vertex towards
// the point, by a walk round the vertex from the point's face across the edges that meet there to
// the first active contour on either side; and the side of a domain's edge the point lies on, with
// the check that the path to it stays in the domain.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <gtest/gtest.h>

namespace
{
VyrQel2DPointOnSupport Located(VyrQelTopManager& manager, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(manager.GetTessSupport(), xyz);
  point.LocateOnSupport(nullptr, 0);
  return point;
}

// The active domain whose faces hold the face the point lies on.
VyrQelTopDomain* DomainOfPoint(VyrQelTopManager& manager, const VyrQel2DPointOnSupport& point)
{
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    if (object->IsActive() && static_cast<VyrQelTopDomain*>(object)->GetFaces().Locate(
                                  static_cast<VyrQelTopFace*>(point.GetOwner())) >= 1)
      return static_cast<VyrQelTopDomain*>(object);
  return nullptr;
}
}  // namespace

// Four squares round the vertex (30, 15) of a 60 by 30 plate, the lower inner edge ending there.
// Towards a point in each square the domain next to the vertex is that square's; with the upper
// inner edge switched off, the two upper squares are one domain, and the walk goes across the edge
// that went to the contour beyond it.
TEST(LocalDomainAtVertex, TheDomainNextToAVertexIsTheOneOfThePointsSquare)
{
  const std::array<std::array<double, 2>, 4> points = {
      {{15.0, 7.5}, {45.0, 7.5}, {15.0, 22.5}, {45.0, 22.5}}};
  for (bool merged : {false, true})
  {
    SCOPED_TRACE(merged ? "the upper squares one domain" : "four domains");
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 2), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    if (merged)
    {
      VyrQelTopEdge* upper = ActiveEdgeBetween(manager, 30.0, 15.0, 30.0, 30.0);
      ASSERT_NE(upper, nullptr);
      VyrQelTopDomain* joined = nullptr;
      ASSERT_EQ(plate.modifier->InactivateEdge(upper, joined, 0, 1, nullptr), S_OK);
    }
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), merged ? 3 : 4);
    VyrQelTopVertex* vertex = VertexAt(manager, 30.0, 15.0);
    VyrQelTopEdge* lower = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 15.0);
    ASSERT_TRUE(vertex && lower);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    lower->GetCurrentVertices(start, end);
    const double atVertex = end == vertex ? lower->GetLengthOnTess() : 0.0;
    for (const auto& p : points)
    {
      SCOPED_TRACE(testing::Message() << "towards (" << p[0] << ", " << p[1] << ")");
      const VyrQel2DPointOnSupport point = Located(manager, p[0], p[1]);
      ASSERT_NE(point.GetTessTriangle(), nullptr);
      VyrQelTopDomain* expected = DomainOfPoint(manager, point);
      ASSERT_NE(expected, nullptr);
      VyrQelTopDomain* local = nullptr;
      EXPECT_EQ(VyrQelTopOperActivateEdge::GetLocalDomain(lower, atVertex, vertex, &point,
                                                          lower->GetFirstUse(), atVertex, local),
                S_OK);
      EXPECT_EQ(local, expected);
    }
    ExpectTopologySound(manager);
  }
}

// Two squares of 30 side by side; from the middle of the left square's use of the edge they share,
// a point of the left square and one of the right square, with and without the check.
TEST(PointOutsideCheck, APathThroughTheNextDomainIsRefusedWithTheCheckAndOutsideWithoutIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* shared = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 30.0);
  ASSERT_NE(shared, nullptr);
  const VyrQel2DPointOnSupport left = Located(manager, 15.0, 15.0);
  const VyrQel2DPointOnSupport right = Located(manager, 45.0, 15.0);
  ASSERT_TRUE(left.IsLocatedOnSupport() && right.IsLocatedOnSupport());
  // The use of the shared edge in the left square's domain.
  const VyrQelTopEdgeUse* use = nullptr;
  for (VyrQelTopEdgeUse* each = shared->GetFirstUse(); each && !use; each = each->GetNextRadial())
  {
    VyrQelTopDomain* domain = each->GetContour() ? each->GetContour()->GetDomain() : nullptr;
    VyrQelListOfTopologicalObject vertices;
    if (domain)
      domain->GetVertices(vertices);
    if (domain && vertices.Locate(VertexAt(manager, 0.0, 0.0)) >= 1)
      use = each;
  }
  ASSERT_NE(use, nullptr);
  const VyrQelTopDomain* domain = use->GetContour()->GetDomain();
  const double half = 0.5 * shared->GetLengthOnTess();

  const struct
  {
    const VyrQel2DPointOnSupport* point;
    unsigned char check;
    short answer;
  } cases[] = {
      {&left, 0, -1},
      {&left, 1, -1},
      {&right, 0, 1},
      {&right, 1, -37},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.point == &left ? "left point" : "right point") << ", check "
                                    << int{c.check});
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutside(domain, c.point, use, half, c.check), c.answer);
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, c.point, use, half, c.check), c.answer);
  }
}

// A rectangle split along its diagonal into two domains. From the middle of its left side, a point
// of the upper domain is inside; one of the lower domain lies beyond the diagonal, whose crossing
// turns the answer to outside, by both tests.
TEST(PointOutsideCheck, ABoundaryEdgeCrossedOnTheWayTurnsTheAnswer)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  VyrQelListOfTopologicalObject created(1);
  ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(corners, nullptr, 0.1, created, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 0.0, 0.0, 0.0, 30.0);
  ASSERT_NE(side, nullptr);
  const VyrQelTopEdgeUse* use = side->GetFirstUse();
  ASSERT_NE(use, nullptr);
  const VyrQelTopDomain* domain = use->GetContour()->GetDomain();
  ASSERT_TRUE(domain->IsActive());
  const double half = 0.5 * side->GetLengthOnTess();
  const struct
  {
    double x;
    double y;
    short answer;
  } cases[] = {{10.0, 20.0, -1}, {45.0, 5.0, 1}, {30.0, 4.0, 1}, {55.0, 20.0, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const VyrQel2DPointOnSupport point = Located(manager, c.x, c.y);
    ASSERT_TRUE(point.IsLocatedOnSupport());
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutside(domain, &point, use, half, 0), c.answer);
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &point, use, half, 0), c.answer);
  }
  ExpectTopologySound(manager);
}
