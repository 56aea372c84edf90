// The check that the path to a point stays in the domain before its side is told: a point across
// an edge of the domain, whose path runs through the next domain, is refused with the check and
// found outside without it.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"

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
}  // namespace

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
