// External vertices: outside CAD vertices located on a topology without faces, on an edge or on the
// vertex at its end, and their explicit vertex kept aside by undo and given back by redo.
#include "LoadedBox.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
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

  VyrQelTopVertexExternal* onEdge =
      manager.CreateVertexExternal(0, scene.onSegment, scene.boxPath, 0.1, 0, 0, 5);
  ASSERT_NE(onEdge, nullptr);
  EXPECT_TRUE(onEdge->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)));
  EXPECT_EQ(onEdge->GetExternalNumber(), 5u);
  EXPECT_EQ(onEdge->GetVyrVertex(), scene.onSegment);
  EXPECT_EQ(onEdge->GetSupport(), scene.boxPath);
  EXPECT_EQ(onEdge->IsExplicit(), 0);
  EXPECT_EQ(onEdge->GetExplicitationVertex(), nullptr);  // never its own, as a plain vertex may be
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
  VyrQelTopVertexExternal* atEnd =
      manager.CreateVertexExternal(0, scene.atStart, scene.boxPath, 0.1, 0, 0, 6);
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
      VyrQelTopVertexExternal* outside =
          plate.manager->CreateVertexExternal(0, corner, boxPath, 0.5, 0, 0, i);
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

namespace
{
// The curves of a test's own edges outlive the topology on them.
struct HeldCurves
{
  ~HeldCurves()
  {
    for (VyrQelTessCurve* curve : held)
      curve->Release();
  }
  std::vector<VyrQelTessCurve*> held;
};

// The box with a domain on each face, and an outside body (a second box) moved so that its corner lands
// on the side x = 10, 0.3 (or offset) away from the edge x = 10, y = 0, half way up: that corner is the
// external vertex. Edges of its own run from it to vertices standing on the outside body's other corners.
struct OffTheBoxEdge
{
  explicit OffTheBoxEdge(double offset = 0.3)
  {
    if (!box.Built())
      return;
    for (const auto& [cadFace, face] : box.faces)
    {
      VyrQelTopDomainContour* contour = nullptr;
      if (!box.DomainOn(face, contour))
        return;
    }
    if (FAILED(VyrQelPathFactory::BuildFromObject(outsideBody.operator->(), outsidePath)))
      return;
    const double moved[12] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 10.0, offset, 15.0};
    outsidePath->SetTransformation(VyrMathTransformation(moved));
    for (int i = 1; i <= outsideBody->GetNumberOfCells(0) && !corner; ++i)
    {
      auto* cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, i));
      double xyz[3];
      cadVertex->GetPoint(xyz);
      if (std::fabs(xyz[0]) + std::fabs(xyz[1]) + std::fabs(xyz[2]) < 1e-9)
        corner = cadVertex;
    }
    if (corner)
      outside = box.manager->CreateVertexExternal(0, corner, outsidePath, tolerance, 0, 0, 1);
  }
  ~OffTheBoxEdge()
  {
    if (outsidePath)
      outsidePath->Release();
  }
  // A vertex at a point, standing on one of the outside body's other corners.
  VyrQelTopVertexTopo* VertexAt(const double xyz[3])
  {
    auto* cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, ++otherCorner));
    if (cadVertex == corner)
      cadVertex = static_cast<VyrVertex*>(outsideBody->GetCell(0, ++otherCorner));
    double at[3] = {xyz[0], xyz[1], xyz[2]};
    return box.manager->CreateVertexTopo(cadVertex, at);
  }
  // An edge of the external vertex's own between it and a vertex at far; toOutside makes the external
  // vertex its end.
  VyrQelTopEdge* OwnEdge(const double far[3], bool toOutside)
  {
    VyrQelTopVertexTopo* end = VertexAt(far);
    if (!end)
      return nullptr;
    double p[3];
    outside->GetCoor(p);
    const double* from = toOutside ? far : p;
    const double* to = toOutside ? p : far;
    const float xyz[6] = {static_cast<float>(from[0]), static_cast<float>(from[1]),
                          static_cast<float>(from[2]), static_cast<float>(to[0]),
                          static_cast<float>(to[1]),   static_cast<float>(to[2])};
    curves.held.push_back(new VyrQelTessCurve(2, xyz, 1, nullptr));
    return toOutside ? box.manager->CreateEdgeTopo(curves.held.back(), end, outside)
                     : box.manager->CreateEdgeTopo(curves.held.back(), outside, end);
  }
  // The box's edge x = 10, y = 0.
  VyrQelTopEdge* BoxEdge() const
  {
    for (const auto& [cadEdge, edge] : box.edges)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      double pa[3], pb[3];
      a->GetCoor(pa);
      b->GetCoor(pb);
      if (std::fabs(pa[0] - 10.0) + std::fabs(pa[1]) + std::fabs(pb[0] - 10.0) + std::fabs(pb[1]) < 1e-9)
        return edge;
    }
    return nullptr;
  }

  HeldCurves curves;  // declared first: released after the topology that uses them
  LoadedBox box;
  VyrBody_var outsideBody = VyrTestBodies::Box();
  VyrQelPath* outsidePath = nullptr;
  VyrVertex* corner = nullptr;
  VyrQelTopVertexExternal* outside = nullptr;
  int otherCorner = 0;
  const double tolerance = 0.5;
};
}  // namespace

// An outside point on a side of the box, a little off one of its edges, through which two edges of its
// own run along that edge: the box edge, where the faces fold by a right angle, is sharp enough to take
// the location although it bounds two faces.
TEST(ExternalVertex, ALocationAlongASharpEdgeStaysOnTheEdge)
{
  OffTheBoxEdge scene;
  ASSERT_NE(scene.outside, nullptr);
  VyrQelTopVertexExternal* outside = scene.outside;
  double p[3];
  outside->GetCoor(p);
  ASSERT_NEAR(p[0], 10.0, 1e-6);
  ASSERT_NEAR(p[1], 0.3, 1e-6);
  ASSERT_NEAR(p[2], 15.0, 1e-6);

  // Its own edges leave it up and down, along the box edge.
  for (const double dz : {5.0, -5.0})
  {
    const double far[3] = {p[0], p[1], p[2] + dz};
    ASSERT_NE(scene.OwnEdge(far, false), nullptr);
  }
  ASSERT_EQ(outside->GetGeometricDegree(), 2);

  double xyz[3];
  VyrQelTopologicalObject* object = nullptr;
  ASSERT_EQ(outside->LocateOnFace(scene.tolerance, nullptr, xyz, nullptr, object, 0), S_OK);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetDimension(), VyrQelTopologicalDimension::Edge);
  EXPECT_NEAR(xyz[0], 10.0, 1e-6);
  EXPECT_NEAR(xyz[1], 0.0, 1e-6);
  EXPECT_NEAR(xyz[2], 15.0, 1e-6);

  // An edge that leaves sideways is a third direction; one that comes in from the same side leaves it
  // that way too, as does one that comes in from above: no new direction.
  const double aside[3] = {p[0] - 5.0, p[1], p[2]};
  ASSERT_NE(scene.OwnEdge(aside, false), nullptr);
  EXPECT_EQ(outside->GetGeometricDegree(), 3);
  const double furtherAside[3] = {p[0] - 8.0, p[1], p[2]};
  ASSERT_NE(scene.OwnEdge(furtherAside, true), nullptr);
  const double above[3] = {p[0], p[1], p[2] + 8.0};
  ASSERT_NE(scene.OwnEdge(above, true), nullptr);
  EXPECT_EQ(outside->GetGeometricDegree(), 3);
}

// A location on the box edge, 0.3 from the outside point, slides along the edge so that the direction
// from the outside point turns towards the previous edge's tangent there, within the maximum distance;
// it stays when that direction is already within 15 degrees of the tangent, when it is the outside
// point itself, or when the location is close enough to an end of the edge to use that vertex.
TEST(ExternalVertex, AlignsALocationOnThePreviousEdge)
{
  struct Case
  {
    const char* what;
    double previousFrom[3];  // the previous edge runs from there to the outside point
    double z;                // the location on the box edge, at (10, 0, z)
    double maximumDistance;
    double expectedZ;  // where the location ends
  };
  // Arriving at 45 degrees from (10, 1.3, 14) the tangent is (0, -1, 1) / sqrt 2: the best direction
  // from (10, 0.3, 15) reaches the edge at z = 15.3, which ten steps of 0.03 reach; a maximum distance
  // of 0.36 stops the walk at z = 15.18, the last step below it. Arriving from (10, 1.3, 16) the best
  // point lies below, at z = 14.7. Arriving along -y the direction is aligned already, but not for a
  // location near the edge's end, which would walk up the edge if the end vertex did not take it.
  const Case cases[] = {
      {"towards the tangent", {10.0, 1.3, 14.0}, 15.0, 5.0, 15.3},
      {"the other way", {10.0, 1.3, 16.0}, 15.0, 5.0, 14.7},
      {"within the maximum distance", {10.0, 1.3, 14.0}, 15.0, 0.36, 15.18},
      {"already aligned", {10.0, 1.3, 15.0}, 15.0, 5.0, 15.0},
      {"near the edge's end", {10.0, 1.3, 15.0}, 1e-4, 50.0, 1e-4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OffTheBoxEdge scene;
    ASSERT_NE(scene.outside, nullptr);
    VyrQelTopEdge* previous = scene.OwnEdge(c.previousFrom, true);
    ASSERT_NE(previous, nullptr);
    VyrQelTopEdge* boxEdge = scene.BoxEdge();
    ASSERT_NE(boxEdge, nullptr);
    const double wanted[3] = {10.0, 0.0, c.z};
    double x[3];
    double abscissa = 0.0;
    double distance = 0.0;
    int segment = 0;
    boxEdge->GetCurveOnSupport()->ClosestPoint(wanted, x, abscissa, distance);
    const double startAbscissa = abscissa;
    double maximum = c.maximumDistance;
    scene.outside->AlignOnPreviousEdge(previous, boxEdge, &maximum, x, &abscissa, &distance);
    EXPECT_NEAR(x[0], 10.0, 1e-6);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
    EXPECT_NEAR(x[2], c.expectedZ, 1e-5);
    EXPECT_NEAR(std::fabs(abscissa - startAbscissa), std::fabs(c.expectedZ - c.z), 1e-5);
    double onCurve[3];
    boxEdge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, onCurve);
    EXPECT_NEAR(onCurve[2], x[2], 1e-6);
    if (c.expectedZ != c.z)
    {
      EXPECT_NEAR(distance, std::hypot(0.3, c.expectedZ - 15.0), 1e-5);
    }
  }

  // The outside point itself on the edge: nothing to turn.
  OffTheBoxEdge scene;
  ASSERT_NE(scene.outside, nullptr);
  const double from[3] = {10.0, 1.3, 14.0};
  VyrQelTopEdge* previous = scene.OwnEdge(from, true);
  ASSERT_NE(previous, nullptr);
  double p[3];
  scene.outside->GetCoor(p);
  double x[3] = {p[0], p[1], p[2]};
  double abscissa = 15.0;
  double distance = 0.0;
  double maximum = 5.0;
  scene.outside->AlignOnPreviousEdge(previous, scene.BoxEdge(), &maximum, x, &abscissa, &distance);
  EXPECT_EQ(abscissa, 15.0);
  EXPECT_EQ(x[2], p[2]);
  // Without a previous edge: nothing either.
  scene.outside->AlignOnPreviousEdge(nullptr, scene.BoxEdge(), &maximum, x, &abscissa, &distance);
  EXPECT_EQ(abscissa, 15.0);
}

// An external vertex links its own cell and support; as a support it gives its CAD vertex with its path
// once, again under another path, and nothing when its cell is not a vertex.
TEST(ExternalVertex, GivesItsCadVertexAsASupportOncePerPath)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  ASSERT_NE(scene.boxPath, nullptr);
  ASSERT_NE(scene.onSegment, nullptr);
  VyrQelTopManager& manager = *scene.wire.manager;
  VyrQelTopVertexExternal* corner =
      manager.CreateVertexExternal(0, scene.onSegment, scene.boxPath, 0.1, 0, 0, 5);
  ASSERT_NE(corner, nullptr);
  VyrQelPath* support = corner->GetSupport();
  ASSERT_NE(support, nullptr);

  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  EXPECT_EQ(corner->GetLinkedCell(cell, path), S_OK);
  EXPECT_EQ(cell, scene.onSegment);
  EXPECT_EQ(path, support);

  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  EXPECT_EQ(corner->GetSupports(paths, cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  ASSERT_EQ(paths.Size(), 1);
  EXPECT_EQ(cells[1], scene.onSegment);
  EXPECT_EQ(paths[1], support);
  EXPECT_EQ(corner->GetSupports(paths, cells), S_OK);
  EXPECT_EQ(cells.Size(), 1);  // already there with this path

  // The same vertex listed under the wire's path: this one is added after it.
  VyrQelListOfPath otherPaths;
  VyrListPtrVyrCell otherCells;
  otherPaths.Append(scene.wire.path);
  otherCells.Append(scene.onSegment);
  ASSERT_FALSE(scene.wire.path->IsEqual(support));
  EXPECT_EQ(corner->GetSupports(otherPaths, otherCells), S_OK);
  ASSERT_EQ(otherCells.Size(), 2);
  EXPECT_EQ(otherCells[2], scene.onSegment);
  EXPECT_EQ(otherPaths[2], support);

  // On a CAD edge of the box: linked to the edge, no vertex support.
  VyrCell* boxEdge = scene.box->GetCell(1, 1);
  VyrQelTopVertexExternal* onEdge = manager.CreateVertexExternal(0, boxEdge, scene.boxPath, 0.1, 0, 0, 6);
  ASSERT_NE(onEdge, nullptr);
  EXPECT_EQ(onEdge->GetLinkedCell(cell, path), S_OK);
  EXPECT_EQ(cell, boxEdge);
  VyrQelListOfPath none;
  VyrListPtrVyrCell noCells;
  EXPECT_EQ(onEdge->GetSupports(none, noCells), S_OK);
  EXPECT_EQ(noCells.Size(), 0);
  EXPECT_EQ(none.Size(), 0);
}

// The end of a single edge of its own, 0.3 off the box edge: when that edge, its previous edge, leaves
// it within 45 degrees of the way to the box edge, the location moves along the box edge to where the
// previous edge's line meets it, whichever end of the previous edge the outside point is; a previous
// edge more across keeps the nearest point.
TEST(ExternalVertex, ALocationFollowsThePreviousEdgeOntoTheChosenEdge)
{
  struct Case
  {
    const char* what;
    double far[3];  // the previous edge's other end
    bool toOutside;
    double expectedZ;
  };
  const Case cases[] = {
      {"leaving upwards", {10.0, -0.7, 15.5}, false, 15.15},
      {"arriving from below the edge", {10.0, -0.7, 15.5}, true, 15.15},
      {"leaving downwards", {10.0, -0.7, 14.5}, false, 14.85},
      {"more than 45 degrees off", {10.0, -0.7, 17.0}, false, 15.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OffTheBoxEdge scene;
    ASSERT_NE(scene.outside, nullptr);
    VyrQelTopEdge* previous = scene.OwnEdge(c.far, c.toOutside);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(scene.outside->GetGeometricDegree(), 1);
    double xyz[3];
    VyrQelTopologicalObject* object = nullptr;
    ASSERT_EQ(scene.outside->LocateOnFace(scene.tolerance, nullptr, xyz, previous, object, 0), S_OK);
    EXPECT_EQ(object, scene.BoxEdge());
    EXPECT_NEAR(xyz[0], 10.0, 1e-5);
    EXPECT_NEAR(xyz[1], 0.0, 1e-5);
    EXPECT_NEAR(xyz[2], c.expectedZ, 1e-4);
  }
}

// Where no edge of the face's domains lies within the tolerance, the location is the face at the
// outside point, unless a hint edge is given (it takes the location whatever its distance) or an
// isolated vertex of the face's domain lies nearer than both the tolerance and the nearest edge.
TEST(ExternalVertex, IsLocatedOnAnIsolatedVertexOrTheHintEdgeOrStaysOnTheFace)
{
  struct Case
  {
    const char* what;
    double offset;     // of the outside point from the box edge, across the side x = 10
    bool hint;         // the box edge given as hint
    double isolatedDz; // an isolated vertex of the side's domain this far above the point, or 0
    VyrQelTopologicalDimension expected;
    double expectedY;
    double expectedZ;
  };
  using Dimension = VyrQelTopologicalDimension;
  // The tolerance is 0.5: candidates lie within ten tolerances, 5, of the point; at y = 10 every
  // edge of the side is 10 or more away.
  const Case cases[] = {
      {"far from every edge", 10.0, false, 0.0, Dimension::Face, 10.0, 15.0},
      {"an isolated vertex near and no edge", 10.0, false, 0.1, Dimension::Vertex, 10.0, 15.1},
      {"an isolated vertex beyond ten tolerances", 10.0, false, 5.1, Dimension::Face, 10.0, 15.0},
      {"an isolated vertex nearer than the edge", 0.3, false, 0.1, Dimension::Vertex, 0.3, 15.1},
      {"the edge nearer than the isolated vertex", 0.3, false, 0.4, Dimension::Face, 0.3, 15.0},
      {"the edge beyond the tolerance", 3.0, false, 0.0, Dimension::Face, 3.0, 15.0},
      {"the edge beyond the tolerance as hint", 3.0, true, 0.0, Dimension::Edge, 0.0, 15.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OffTheBoxEdge scene(c.offset);
    ASSERT_NE(scene.outside, nullptr);
    VyrQelTopVertexExternal* outside = scene.outside;
    double p[3];
    outside->GetCoor(p);
    ASSERT_NEAR(p[1], c.offset, 1e-6);
    auto* side = static_cast<VyrQelTopFace*>(outside->GetPointOnSupport()->GetOwner());
    ASSERT_NE(side, nullptr);
    if (c.isolatedDz != 0.0)
    {
      const double at[3] = {p[0], p[1], p[2] + c.isolatedDz};
      VyrQelTopVertexTopo* isolated = scene.VertexAt(at);
      ASSERT_NE(isolated, nullptr);
      ASSERT_NE(side->GetIemeDomain(0), nullptr);
      side->GetIemeDomain(0)->AddIsolatedVertex(isolated);
    }
    VyrQelTopEdge* hint = c.hint ? scene.BoxEdge() : nullptr;
    double xyz[3];
    VyrQelTopologicalObject* object = nullptr;
    ASSERT_EQ(outside->LocateOnFace(scene.tolerance, hint, xyz, nullptr, object, 0), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDimension(), c.expected);
    if (c.expected == Dimension::Face)
    {
      EXPECT_EQ(object, side);
    }
    if (c.hint)
    {
      EXPECT_EQ(object, hint);
    }
    EXPECT_NEAR(xyz[0], 10.0, 1e-6);
    EXPECT_NEAR(xyz[1], c.expectedY, 1e-6);
    EXPECT_NEAR(xyz[2], c.expectedZ, 1e-6);
  }
}

// Two edges of its own: the previous one runs up along the box edge and a short one leaves towards
// the box edge or away from it. When the short edge's far end lies nearer the box edge than the outside
// point does, the edge is left to that end and the outside point stays on the face.
TEST(ExternalVertex, StaysOnTheFaceWhenItsShortEdgeEndsNearerTheChosenEdge)
{
  struct Case
  {
    const char* what;
    double otherY;  // of the short edge's far end, at z = 15.05
    bool onEdge;
  };
  const Case cases[] = {{"towards the box edge", 0.1, false}, {"away from the box edge", 0.5, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OffTheBoxEdge scene;
    ASSERT_NE(scene.outside, nullptr);
    const double up[3] = {10.0, 0.3, 20.0};
    VyrQelTopEdge* previous = scene.OwnEdge(up, false);
    ASSERT_NE(previous, nullptr);
    const double shortEnd[3] = {10.0, c.otherY, 15.05};
    VyrQelTopEdge* other = scene.OwnEdge(shortEnd, false);
    ASSERT_NE(other, nullptr);
    ASSERT_LT(other->GetLengthOnTess(), scene.tolerance);
    ASSERT_EQ(scene.outside->GetGeometricDegree(), 2);
    double xyz[3];
    VyrQelTopologicalObject* object = nullptr;
    ASSERT_EQ(scene.outside->LocateOnFace(scene.tolerance, nullptr, xyz, previous, object, 0), S_OK);
    ASSERT_NE(object, nullptr);
    if (c.onEdge)
    {
      EXPECT_EQ(object, scene.BoxEdge());
      EXPECT_NEAR(xyz[1], 0.0, 1e-6);
    }
    else
    {
      EXPECT_EQ(object->GetDimension(), VyrQelTopologicalDimension::Face);
      EXPECT_NEAR(xyz[1], 0.3, 1e-6);
    }
    EXPECT_NEAR(xyz[0], 10.0, 1e-6);
    EXPECT_NEAR(xyz[2], 15.0, 1e-6);
  }
}
