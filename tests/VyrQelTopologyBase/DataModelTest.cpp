#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
// A manager without topology, removed and released at the end of a test.
struct Manager
{
  VyrQelTopManager* manager = new VyrQelTopManager();
  ~Manager()
  {
    manager->Remove();
    manager->Release();
  }
};

// The ends of an edge of the box, with their points.
struct Ends
{
  VyrEdge* edge;
  VyrVertex* start;
  VyrVertex* end;
  double a[3];
  double b[3];
};

Ends EndsOf(const VyrBody& body, int index)
{
  Ends ends{static_cast<VyrEdge*>(body.GetCell(1, index)), nullptr, nullptr, {}, {}};
  ends.start = ends.edge->GetVertex(0);
  ends.end = ends.edge->GetVertex(1);
  ends.start->GetPoint(ends.a);
  ends.end->GetPoint(ends.b);
  return ends;
}
}  // namespace

TEST(DataModel, AnEdgeOfACadEdgeJoinsItsVerticesAndMeasuresItsCurve)
{
  VyrBody_var box = VyrTestBodies::Box();
  Ends ends = EndsOf(*box, 1);
  Manager owner;
  VyrQelTopManager& manager = *owner.manager;

  VyrQelTopVertexTopo* start = manager.CreateVertexTopo(ends.start, ends.a);
  VyrQelTopVertexTopo* end = manager.CreateVertexTopo(ends.end, ends.b);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  const float xyz[6] = {static_cast<float>(ends.a[0]), static_cast<float>(ends.a[1]), static_cast<float>(ends.a[2]),
                        static_cast<float>(ends.b[0]), static_cast<float>(ends.b[1]), static_cast<float>(ends.b[2])};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, ends.edge);
  VyrQelTopEdgeTopo* edge = manager.CreateEdgeTopo(curve, start, end);
  ASSERT_NE(edge, nullptr);
  ExpectTopologySound(manager);

  EXPECT_EQ(manager.GetNumberOfVertex(), 2);
  EXPECT_EQ(manager.GetNumberOfEdge(), 1);
  EXPECT_EQ(manager.GetFirstObject(VyrQelTopologicalDimension::Edge), edge);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  edge->GetVertices(first, last);
  EXPECT_EQ(first, start);
  EXPECT_EQ(last, end);
  EXPECT_TRUE(edge->IsEdgeType(1));
  EXPECT_FALSE(edge->IsEdgeType(2));
  EXPECT_EQ(edge->GetVyrCell(0.7), ends.edge);
  EXPECT_EQ(edge->GetEdgeTopo(), edge);
  EXPECT_EQ(edge->GetGeomTessellation(), curve);
  const double length = std::hypot(ends.b[0] - ends.a[0], ends.b[1] - ends.a[1], ends.b[2] - ends.a[2]);
  EXPECT_NEAR(edge->GetLengthOnTess(), length, 1e-4 * length);
  // The curve on support is a copy of the CAD edge's curve, not the curve itself.
  ASSERT_NE(edge->GetCurveOnSupport(), nullptr);
  EXPECT_NE(edge->GetCurveOnSupport(), curve);
  // The edge counts its own four fields (the curve and three float angles) on top of the base, not
  // the padding the compiler puts after them.
  unsigned allocated = 0;
  unsigned used = 0;
  unsigned baseAllocated = 0;
  unsigned baseUsed = 0;
  edge->SizeOf(allocated, used);
  edge->VyrQelTopEdge::SizeOf(baseAllocated, baseUsed);
  EXPECT_EQ(allocated - baseAllocated, sizeof(void*) + 3 * sizeof(float));
  EXPECT_EQ(used - baseUsed, sizeof(void*) + 3 * sizeof(float));
  // So does the edge base: its first use, three list pointers, the component number and the curve on
  // support, and no list while the edge has neither children, parents nor external links.
  unsigned objectAllocated = 0;
  unsigned objectUsed = 0;
  edge->VyrQelTopologicalObject::SizeOf(objectAllocated, objectUsed);
  EXPECT_EQ(baseAllocated - objectAllocated, 5 * sizeof(void*) + sizeof(std::uint16_t));
  EXPECT_EQ(baseUsed - objectUsed, 5 * sizeof(void*) + sizeof(std::uint16_t));

  const auto edges = std::make_unique<VyrQelListOfTopologicalObject>();
  ASSERT_EQ(start->GetConnected(VyrQelTopologicalDimension::Edge, *edges, 0, 0), S_OK);
  ASSERT_EQ(edges->Size(), 1);
  EXPECT_EQ(edges->GetAt(0), edge);
  curve->Release();
}

// Without them the lens and point-outside tests, the curvature of CAD edges and the undo recording
// of the data model would quietly answer nothing.
TEST(DataModel, TheTopologyRegistersTheServicesTheDataModelAsksFor)
{
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->TopologyMementoOf(nullptr), nullptr);
}

TEST(DataModel, ARefusedCreationLeavesTheChainAsItWas)
{
  VyrBody_var box = VyrTestBodies::Box();
  Ends ends = EndsOf(*box, 1);
  Manager owner;
  VyrQelTopManager& manager = *owner.manager;

  VyrQelTopVertexTopo* head = manager.CreateVertexTopo(ends.start, ends.a);
  ASSERT_NE(head, nullptr);
  // Without CAD vertex the vertex refuses to be made; the old head keeps no link to it.
  EXPECT_EQ(manager.CreateVertexTopo(nullptr, ends.b), nullptr);
  EXPECT_EQ(head->GetPrev(), nullptr);
  EXPECT_EQ(manager.GetFirstObject(VyrQelTopologicalDimension::Vertex), head);
  EXPECT_EQ(manager.GetNumberOfVertex(), 1);
  ExpectTopologySound(manager);
  // An edge without curve is refused as well.
  VyrQelTopVertexTopo* other = manager.CreateVertexTopo(ends.end, ends.b);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(manager.CreateEdgeTopo(nullptr, head, other), nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), 0);
  EXPECT_EQ(manager.GetFirstObject(VyrQelTopologicalDimension::Edge), nullptr);
  ExpectTopologySound(manager);
}
