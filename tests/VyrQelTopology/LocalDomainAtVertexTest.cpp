// The domain found next to a vertex towards a point: the walk round the vertex, from the point's
// face across the edges that meet there, ends at the first active contour on either side.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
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
