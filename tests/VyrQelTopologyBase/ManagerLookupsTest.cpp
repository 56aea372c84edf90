// The manager's lookups on a loaded box: CAD cells, points and abscissas lead back to the objects
// laid on them, and domains are found from the contours that bound them.
#include "LoadedBox.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTopologyValidator.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A path to the same body placed elsewhere: it leads to no support of the topology.
VyrQelPath* MovedPath(const VyrQelPath& path)
{
  VyrQelPath* moved = path.Clone();
  moved->SetTransformation(VyrMathTransformation(VyrMathVector(0.0, 0.0, 100.0)));
  return moved;
}
}  // namespace

TEST(ManagerLookups, CadCellsLeadBackToTheirObjectsOnTheirOwnSupportOnly)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  ExpectTopologySound(manager);
  VyrQelPath* moved = MovedPath(*box.path);

  for (int i = 1; i <= 8; ++i)
  {
    VyrVertex* cadVertex = box.CadVertex(i);
    EXPECT_EQ(manager.GetTopVertex(cadVertex, box.path, 0, 0), box.vertices[cadVertex]);
    EXPECT_EQ(manager.GetTopVertex(cadVertex, moved, 0, 1), nullptr);
    EXPECT_EQ(manager.GetTopVertex(cadVertex, nullptr, 0, 0), nullptr);
  }
  for (int i = 1; i <= 6; ++i)
  {
    VyrFace* cadFace = box.CadFace(i);
    EXPECT_EQ(manager.GetTopFaceFromVyrFace(cadFace, box.path), box.faces[cadFace]);
    EXPECT_EQ(manager.GetTopFaceFromVyrFace(cadFace, nullptr), box.faces[cadFace]);
    EXPECT_EQ(manager.GetTopFaceFromVyrFace(cadFace, moved), nullptr);
  }
  for (int i = 1; i <= 12; ++i)
  {
    VyrEdge* cadEdge = box.CadEdge(i);
    VyrQelTopEdge* edge = box.edges[cadEdge];
    VyrQelListOfTopologicalObject found;
    VyrQelMapPtrToPtr cache;
    manager.GetBasicTopEdges(cadEdge, box.path, found, 0, &cache);
    ASSERT_EQ(found.Size(), 1);
    EXPECT_EQ(found.GetAt(0), edge);
    // On another placement only the owner's fallback is left, unless it is refused.
    manager.GetBasicTopEdges(cadEdge, moved, found, 0, nullptr);
    ASSERT_EQ(found.Size(), 1);
    manager.GetBasicTopEdges(cadEdge, moved, found, 1, nullptr);
    EXPECT_EQ(found.Size(), 0);

    // Appends without emptying: the owner itself, then its component at an abscissa.
    VyrQelListOfTopologicalObject appended(1);
    manager.GetTopEdgesFromVyrEdge(cadEdge, -1.0, appended, box.path);
    manager.GetTopEdgesFromVyrEdge(cadEdge, 0.5 * edge->GetLengthOnTess(), appended, box.path);
    ASSERT_EQ(appended.Size(), 1);
    EXPECT_EQ(appended.GetAt(0), edge);
  }
  // No face in the topology means no 1D projection; here the box has faces.
  EXPECT_EQ(manager.Project1D(box.CadVertex(1), box.path, 1.0), 0);
  moved->Release();
}

// Outside vertices made on one CAD corner of another body are told apart by their id: the recorded one
// answers when the id is its own or none is asked, the chained one of the asked id otherwise, and an id
// that none has finds nothing.
TEST(ManagerLookups, OutsideVerticesOfOneCadVertexAreFoundByTheirId)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrQelTopManager& manager = *plate.manager;
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* boxPath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.operator->(), boxPath), S_OK);
  auto* corner = static_cast<VyrVertex*>(box->GetCell(0, 1));
  VyrQelTopVertexExternal* byId[2] = {manager.CreateVertexExternal(0, corner, boxPath, 0.5, 0, 0, 3),
                                      manager.CreateVertexExternal(0, corner, boxPath, 0.5, 0, 0, 4)};
  ASSERT_NE(byId[0], nullptr);
  ASSERT_NE(byId[1], nullptr);
  VyrQelTopVertex* recorded = manager.GetTopVertex(corner, boxPath, 0, 0);
  ASSERT_TRUE(recorded == byId[0] || recorded == byId[1]);
  EXPECT_EQ(manager.GetTopVertex(corner, boxPath, 3, 0), byId[0]);
  EXPECT_EQ(manager.GetTopVertex(corner, boxPath, 4, 0), byId[1]);
  EXPECT_EQ(manager.GetTopVertex(corner, boxPath, 9, 0), nullptr);
  // Asked by coordinates, the first outside vertex at the corner's place answers whatever the id.
  VyrQelTopVertex* atCorner = manager.GetTopVertex(corner, boxPath, 9, 1);
  EXPECT_TRUE(atCorner == byId[0] || atCorner == byId[1]);
  VyrQelPath* moved = MovedPath(*boxPath);
  EXPECT_EQ(manager.GetTopVertex(corner, moved, 9, 1), nullptr);
  moved->Release();
  boxPath->Release();
}

TEST(ManagerLookups, CoordinatesOfACadVertexFollowThePlacement)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrVertex* cadVertex = box.CadVertex(1);
  double point[3];
  ASSERT_TRUE(cadVertex->GetPoint(point));

  double xyz[3];
  ASSERT_EQ(manager.GetVertexCoordinates(cadVertex, static_cast<VyrQelPath*>(nullptr), xyz), S_OK);
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(xyz[k], point[k]);
  VyrQelPath* moved = MovedPath(*box.path);
  ASSERT_EQ(manager.GetVertexCoordinates(cadVertex, moved, xyz), S_OK);
  EXPECT_DOUBLE_EQ(xyz[2], point[2] + 100.0);
  ASSERT_EQ(manager.GetVertexCoordinates(cadVertex, moved->GetTransformation(), xyz), S_OK);
  EXPECT_DOUBLE_EQ(xyz[2], point[2] + 100.0);
  moved->Release();

  EXPECT_EQ(manager.GetVertexCoordinates(nullptr, box.path, xyz), E_FAIL);
  EXPECT_EQ(xyz[0], DBL_MAX);
  EXPECT_EQ(xyz[2], DBL_MAX);
}

TEST(ManagerLookups, PointsAndAbscissasLeadBackToTheNearestObject)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  ASSERT_NE(manager.GetMeshSpecs(), nullptr);
  const double tolerance = 0.05 * manager.GetMeshSpecs()->GetMaxSize();
  ASSERT_GT(tolerance, 0.0);

  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    xyz[0] += 0.5 * tolerance;
    EXPECT_EQ(manager.RecoverTopVertexFromCoordinates(xyz, 1), vertex);
  }
  // Far from every corner: only the unchecked search answers.
  double centre[3] = {5.0, 10.0, 15.0};
  EXPECT_EQ(manager.RecoverTopVertexFromCoordinates(centre, 1), nullptr);
  EXPECT_NE(manager.RecoverTopVertexFromCoordinates(centre, 0), nullptr);

  for (const auto& [cadEdge, edge] : box.edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double a[3];
    double b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    double middle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    EXPECT_EQ(manager.RecoverTopEdgeFromCoordinates(middle), edge);
    // A quarter along, the other edges of the corner may be near too; this one holds the point
    // nearest to its middle.
    double quarter[3] = {0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1], 0.75 * a[2] + 0.25 * b[2]};
    EXPECT_EQ(manager.RecoverTopEdgeFromCoordinates(quarter), edge);
    // Just off a corner the corner's three edges are all near; the one the point was moved along
    // holds it farthest from its end.
    const double length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                    (b[2] - a[2]) * (b[2] - a[2]));
    const double step = 0.3 * tolerance / length;
    double nearCorner[3] = {a[0] + step * (b[0] - a[0]), a[1] + step * (b[1] - a[1]),
                            a[2] + step * (b[2] - a[2])};
    EXPECT_EQ(manager.RecoverTopEdgeFromCoordinates(nearCorner), edge);
    EXPECT_EQ(manager.RecoverTopVertexFromAbscissa(edge, 0.0), start);
    EXPECT_EQ(manager.RecoverTopVertexFromAbscissa(edge, 1.0), end);
    EXPECT_EQ(manager.RecoverTopVertexFromAbscissa(edge, 0.3), start);
    EXPECT_EQ(manager.RecoverTopVertexFromAbscissa(edge, 1.5), nullptr);
  }
  // The centre of the face z = 0 lies in no other face's box.
  double bottom[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(bottom);
  ASSERT_NE(face, nullptr);
  VyrMathBox faceBox;
  face->Get3DBoundingBox(faceBox, 0.0);
  EXPECT_NEAR(faceBox.GetHigh()[2], 0.0, 1e-6);
  EXPECT_EQ(manager.RecoverTopFaceFromCoordinates(centre), nullptr);
}

TEST(ManagerLookups, ADomainIsFoundFromOneContourOfEachGroup)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  // Two domains of three contours each, and one of two.
  VyrQelTopDomainContour* first[3];
  VyrQelTopDomainContour* second[3];
  VyrQelTopDomainContour* small[2];
  VyrQelTopDomain* a = manager.CreateDomain(box.faces[box.CadFace(1)], 1);
  VyrQelTopDomain* b = manager.CreateDomain(box.faces[box.CadFace(2)], 1);
  VyrQelTopDomain* c = manager.CreateDomain(box.faces[box.CadFace(3)], 1);
  for (int i = 0; i < 3; ++i)
  {
    first[i] = a->CreateContour(1);
    second[i] = b->CreateContour(1);
  }
  for (VyrQelTopDomainContour*& contour : small)
    contour = c->CreateContour(1);
  ASSERT_EQ(a->GetNumberOfActiveContour(), 3);

  struct Case
  {
    const char* name;
    std::vector<VyrQelTopDomainContour*> contours;
    std::vector<int> offsets;
    VyrQelTopDomain* expected;
  } cases[] = {
      {"one contour of each group", {first[0], first[1], first[2]}, {0, 1, 2, 3}, a},
      {"two domains left",
       {first[0], second[0], first[1], second[1], first[2], second[2]},
       {0, 2, 4, 6},
       nullptr},
      // The candidates of later groups add up: the third group need not name the domain again.
      {"kept by an earlier group", {first[0], first[1], second[2]}, {0, 1, 2, 3}, a},
      {"too few contours", {small[0], small[1], first[0]}, {0, 1, 2, 3}, nullptr},
      {"a group without the domain", {first[0], second[1]}, {0, 1, 2}, nullptr},
      {"two groups of the small domain", {small[0], small[1]}, {0, 1, 2}, c},
  };
  for (Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    const int groups = static_cast<int>(test.offsets.size()) - 1;
    EXPECT_EQ(manager.GetDomainFromContours(groups, test.contours.data(), test.offsets.data()),
              test.expected);
  }
  EXPECT_EQ(manager.GetDomainFromContours(0, first, nullptr), nullptr);
  VyrQelTopDomainContour* orphan[1] = {nullptr};
  int offsets[2] = {0, 1};
  EXPECT_EQ(manager.GetDomainFromContours(1, orphan, offsets), nullptr);
}

TEST(ManagerLookups, StreamNumberZeroAndAHoleBeforeTheTopologyIsComputedFindNothing)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  EXPECT_EQ(manager.GetObjectFromStreamNumber(0), nullptr);
  EXPECT_EQ(manager.GetObjectFromStreamNumber(1000000), nullptr);
  VyrQelTopEdge* edge = box.edges.begin()->second;
  EXPECT_EQ(manager.GetHoleContourContaining(edge, 0), nullptr);
  VyrQelListOfTopologicalObject holes;
  manager.GetEdgesOfHole(edge, holes);
  EXPECT_EQ(holes.Size(), 0);
  EXPECT_EQ(manager.GetVertexExternal(box.vertices.begin()->second), nullptr);
  EXPECT_EQ(manager.GetEdgeExternal(edge), nullptr);
}
