// External vertices: outside CAD vertices located on a topology without faces, on an edge or on the
// vertex at its end, and their explicit vertex kept aside by undo and given back by redo.
#include "LoadedBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The box's corners are outside CAD vertices for the wire (a 50 segment along x from the origin, then
// an arc): (0, 0, 0) is the wire's start, (10, 0, 0) lies on its segment.
struct WireAndBox
{
  WireAndBox() : wire(VyrTestBodies::Wire())
  {
    VyrQelPath* built = nullptr;
    if (SUCCEEDED(VyrQelPathFactory::BuildFromObject(box.operator->(), built)))
      boxPath = built;
    for (int i = 1; i <= box->GetNumberOfCells(0); ++i)
    {
      auto* corner = static_cast<VyrVertex*>(box->GetCell(0, i));
      double xyz[3];
      corner->GetPoint(xyz);
      if (std::fabs(xyz[1]) < 1e-9 && std::fabs(xyz[2]) < 1e-9)
        (xyz[0] < 1.0 ? atStart : onSegment) = corner;
    }
  }
  ~WireAndBox()
  {
    if (boxPath)
      boxPath->Release();
  }
  LoadedBox wire;
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* boxPath = nullptr;
  VyrVertex* atStart = nullptr;
  VyrVertex* onSegment = nullptr;
};
}  // namespace

TEST(ExternalVertex, IsLocatedOnTheNearestEdgeOrOnTheVertexAtItsEnd)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  ASSERT_NE(scene.boxPath, nullptr);
  ASSERT_NE(scene.atStart, nullptr);
  ASSERT_NE(scene.onSegment, nullptr);
  VyrQelTopManager& manager = *scene.wire.manager;

  VyrQelTopVertexExternal* onEdge = manager.CreateVertexExternal(0, scene.onSegment, scene.boxPath, 0.1, 0, 0, 5);
  ASSERT_NE(onEdge, nullptr);
  EXPECT_TRUE(onEdge->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)));
  EXPECT_EQ(onEdge->GetExternalNumber(), 5u);
  EXPECT_EQ(onEdge->GetVyrVertex(), scene.onSegment);
  EXPECT_EQ(onEdge->GetSupport(), scene.boxPath);
  EXPECT_EQ(onEdge->IsExplicit(), 0);
  double xyz[3];
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* edge = nullptr;
  onEdge->LocateOnTopology(0.1, xyz, vertex, edge);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(vertex, nullptr);
  EXPECT_NEAR(edge->GetLengthOnTess(), 50.0, 0.5);  // the segment
  EXPECT_NEAR(xyz[0], 10.0, 1e-6);
  EXPECT_NEAR(xyz[1], 0.0, 1e-6);
  double placed[3];
  onEdge->GetCoor(placed);
  EXPECT_NEAR(placed[0], 10.0, 1e-6);
  VyrQelTopologicalObject* object = nullptr;
  EXPECT_EQ(onEdge->LocateOnEdge(0.1, nullptr, xyz, object), S_OK);
  EXPECT_EQ(object, edge);
  EXPECT_EQ(onEdge->GetGeometricDegree(), 0);

  // At the wire's start: the vertex there, and the edge too.
  VyrQelTopVertexExternal* atEnd = manager.CreateVertexExternal(0, scene.atStart, scene.boxPath, 0.1, 0, 0, 6);
  ASSERT_NE(atEnd, nullptr);
  atEnd->LocateOnTopology(0.1, xyz, vertex, edge);
  ASSERT_NE(vertex, nullptr);
  EXPECT_NE(edge, nullptr);
  double at[3];
  vertex->GetCoor(at);
  EXPECT_NEAR(at[0], 0.0, 1e-6);
  EXPECT_EQ(atEnd->LocateOnEdge(0.1, nullptr, xyz, object), S_OK);
  EXPECT_EQ(object, vertex);

  // Made explicit by that vertex; undo keeps it aside, redo gives it back, and fails while explicit.
  atEnd->SetHChild(vertex);
  vertex->AddExternalLink(atEnd);
  EXPECT_EQ(atEnd->IsExplicit(), 1);
  EXPECT_EQ(atEnd->Suppress(), S_OK);
  EXPECT_EQ(atEnd->IsExplicit(), 0);
  EXPECT_LT(VyrQelTopLists::Find(vertex->GetExternalLink(), atEnd), 0);
  EXPECT_EQ(atEnd->Restore(), S_OK);
  EXPECT_EQ(atEnd->GetHChild(), vertex);
  EXPECT_GE(VyrQelTopLists::Find(vertex->GetExternalLink(), atEnd), 0);
  EXPECT_EQ(atEnd->Restore(), E_FAIL);
  ExpectTopologySound(manager);
}

// On the plate with its domain: the box's corner at the origin lands on the plate's corner vertex, the
// corner at (10, 0, 0) on the plate's side with its point there; without domains nothing is near, and
// the location is the face itself at the outside point.
TEST(ExternalVertex, IsLocatedOnTheFaceItsEdgesOrItsVertices)
{
  for (const bool withDomain : {false, true})
  {
    SCOPED_TRACE(withDomain ? "with its domain" : "without domains");
    LoadedBox plate(VyrTestBodies::Plate());
    ASSERT_TRUE(plate.Built());
    VyrBody_var box = VyrTestBodies::Box();
    VyrQelPath* boxPath = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.operator->(), boxPath), S_OK);
    VyrQelTopFace* face = plate.faces.begin()->second;
    if (withDomain)
    {
      VyrQelTopDomainContour* contour = nullptr;
      ASSERT_NE(plate.DomainOn(face, contour), nullptr);
    }
    for (int i = 1; i <= box->GetNumberOfCells(0); ++i)
    {
      auto* corner = static_cast<VyrVertex*>(box->GetCell(0, i));
      double at[3];
      corner->GetPoint(at);
      if (std::fabs(at[1]) > 1e-9 || std::fabs(at[2]) > 1e-9)
        continue;
      VyrQelTopVertexExternal* outside = plate.manager->CreateVertexExternal(0, corner, boxPath, 0.5, 0, 0, i);
      ASSERT_NE(outside, nullptr);
      double xyz[3];
      VyrQelTopologicalObject* object = nullptr;
      EXPECT_EQ(outside->LocateOnFace(0.5, nullptr, xyz, nullptr, object, 0), S_OK);
      ASSERT_NE(object, nullptr);
      const auto dimension = object->GetDimension();
      if (!withDomain)
        EXPECT_EQ(dimension, VyrQelTopologicalDimension::Face);
      else if (at[0] < 1.0)
        EXPECT_EQ(dimension, VyrQelTopologicalDimension::Vertex);
      else
        EXPECT_EQ(dimension, VyrQelTopologicalDimension::Edge);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(xyz[k], at[k], 1e-6);
    }
    ExpectTopologySound(*plate.manager);
    boxPath->Release();
  }
}

// An outside point on a side of the box, a little off one of its edges, through which two edges of its
// own run along that edge: the box edge, where the faces fold by a right angle, is sharp enough to take
// the location although it bounds two faces.
TEST(ExternalVertex, ALocationAlongASharpEdgeStaysOnTheEdge)
{
  // The curves of the test's own edges outlive the topology on them.
  struct Curves
  {
    ~Curves()
    {
      for (VyrQelTessCurve* curve : held)
        curve->Release();
    }
    std::vector<VyrQelTessCurve*> held;
  } curves;
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  for (const auto& [cadFace, face] : box.faces)
  {
    VyrQelTopDomainContour* contour = nullptr;
    ASSERT_NE(box.DomainOn(face, contour), nullptr);
  }
  // The outside body is a second box moved so that its corner lands on the side x = 10, 0.3 away from
  // the edge x = 10, y = 0, half way up.
  VyrBody_var outsideBody = VyrTestBodies::Box();
  VyrQelPath* outsidePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outsideBody.operator->(), outsidePath), S_OK);
  const double moved[12] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 10.0, 0.3, 15.0};
  outsidePath->SetTransformation(VyrMathTransformation(moved));
  VyrVertex* corner = nullptr;
  for (int i = 1; i <= outsideBody->GetNumberOfCells(0) && !corner; ++i)
  {
    auto* cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, i));
    double xyz[3];
    cadVertex->GetPoint(xyz);
    if (std::fabs(xyz[0]) + std::fabs(xyz[1]) + std::fabs(xyz[2]) < 1e-9)
      corner = cadVertex;
  }
  ASSERT_NE(corner, nullptr);
  const double tolerance = 0.5;
  VyrQelTopVertexExternal* outside = box.manager->CreateVertexExternal(0, corner, outsidePath, tolerance, 0, 0, 1);
  ASSERT_NE(outside, nullptr);
  double p[3];
  outside->GetCoor(p);
  ASSERT_NEAR(p[0], 10.0, 1e-6);
  ASSERT_NEAR(p[1], 0.3, 1e-6);
  ASSERT_NEAR(p[2], 15.0, 1e-6);

  // Its own edges leave it up and down, along the box edge, to vertices that stand on two other
  // corners of the outside body.
  int other = 0;
  for (const double dz : {5.0, -5.0})
  {
    double far[3] = {p[0], p[1], p[2] + dz};
    auto* cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, ++other));
    if (cadVertex == corner)
      cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, ++other));
    VyrQelTopVertexTopo* end = box.manager->CreateVertexTopo(cadVertex, far);
    ASSERT_NE(end, nullptr);
    const float xyz[6] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                          static_cast<float>(far[0]), static_cast<float>(far[1]), static_cast<float>(far[2])};
    curves.held.push_back(new VyrQelTessCurve(2, xyz, 1, nullptr));
    ASSERT_NE(box.manager->CreateEdgeTopo(curves.held.back(), outside, end), nullptr);
  }
  ASSERT_EQ(outside->GetGeometricDegree(), 2);

  double xyz[3];
  VyrQelTopologicalObject* object = nullptr;
  ASSERT_EQ(outside->LocateOnFace(tolerance, nullptr, xyz, nullptr, object, 0), S_OK);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetDimension(), VyrQelTopologicalDimension::Edge);
  EXPECT_NEAR(xyz[0], 10.0, 1e-6);
  EXPECT_NEAR(xyz[1], 0.0, 1e-6);
  EXPECT_NEAR(xyz[2], 15.0, 1e-6);
  outsidePath->Release();
}
