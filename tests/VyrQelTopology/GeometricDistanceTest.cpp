// The geometry records of a vertex, and the distances from an outside CAD vertex to the geometry
// under the edges and vertices of a topology: measured on the CAD cells, within the part of the CAD
// edge that the edge covers.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTopologyValidator.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The wire (a 50 segment along x from the origin, then an arc) and the corners of the box
// [0, 10] x [0, 20] x [0, 30], outside CAD vertices for the wire.
struct WireAndBox
{
  WireAndBox() : wire(VyrTestBodies::Wire())
  {
    VyrQelPath* built = nullptr;
    if (SUCCEEDED(VyrQelPathFactory::BuildFromObject(box.operator->(), built)))
      boxPath = built;
  }
  ~WireAndBox()
  {
    if (boxPath)
      boxPath->Release();
  }
  WireAndBox(const WireAndBox&) = delete;
  WireAndBox& operator=(const WireAndBox&) = delete;

  VyrVertex* Corner(double x, double y, double z) const
  {
    for (int i = 1; i <= box->GetNumberOfCells(0); ++i)
    {
      auto* corner = static_cast<VyrVertex*>(box->GetCell(0, i));
      double xyz[3];
      corner->GetPoint(xyz);
      if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-9)
        return corner;
    }
    return nullptr;
  }
  VyrQelTopVertexExternal* External(double x, double y, double z, int number)
  {
    return wire.manager->CreateVertexExternal(0, Corner(x, y, z), boxPath, 0.1, 0, 0, number);
  }
  VyrQelTopEdge* Segment() const
  {
    for (const auto& [cadEdge, edge] : wire.edges)
      if (std::fabs(edge->GetLengthOnTess() - 50.0) < 0.5)
        return edge;
    return nullptr;
  }
  VyrQelTopVertex* VertexAt(double x, double y, double z) const
  {
    for (const auto& [cadVertex, vertex] : wire.vertices)
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-6)
        return vertex;
    }
    return nullptr;
  }

  LoadedBox wire;
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* boxPath = nullptr;
};

void DeleteAll(VyrQelList<VyrQelTopGeometryData>& records)
{
  for (int i = 0; i < records.Size(); ++i)
    delete records[i];
  records.RemoveAll();
}
}  // namespace

// A corner of the box stands on its CAD vertex and, just inside each of its three edges, on the CAD
// edges; no record comes while another query holds the edge key.
TEST(VertexRecords, ACornerStandsOnItsCadVertexAndItsThreeEdges)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* corner = box.vertices[box.CadVertex(1)];
  VyrQelList<VyrQelTopGeometryData> records;
  ASSERT_EQ(corner->GetGeometries(records), S_OK);
  int vertices = 0;
  int edges = 0;
  for (int i = 0; i < records.Size(); ++i)
  {
    const VyrQelTopGeometryData* record = records[i];
    EXPECT_EQ(record->GetSupport(), box.path);
    EXPECT_FALSE(record->IsGeometryExternal());
    ASSERT_NE(record->GetCell(), nullptr);
    EXPECT_EQ(record->GetDimension(), record->GetCell()->GetDimension());
    vertices += record->GetDimension() == 0 ? 1 : 0;
    edges += record->GetDimension() == 1 ? 1 : 0;
    if (record->GetDimension() == 0)
    {
      EXPECT_EQ(record->GetCell(), box.CadVertex(1));
    }
  }
  EXPECT_EQ(vertices, 1);
  EXPECT_EQ(edges, 3);
  DeleteAll(records);

  {
    const VyrQelTopKeyReservation busy(box.manager, VyrQelTopologicalDimension::Edge);
    EXPECT_EQ(corner->GetGeometries(records), E_FAIL);
    EXPECT_EQ(records.Size(), 0);
  }
  EXPECT_EQ(box.manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  ExpectTopologySound(*box.manager);
}

// The segment runs along x from the origin: a corner 20 off it measures 20, one 30 off it 30; a
// distance of maxDistance or more is no answer.
TEST(GeometricDistance, FromAnOutsideVertexToTheCadEdgeUnderAnEdge)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  ASSERT_NE(scene.boxPath, nullptr);
  VyrQelTopEdge* segment = scene.Segment();
  ASSERT_NE(segment, nullptr);
  double unused[3] = {0.0, 0.0, 0.0};
  const double middle = 0.5 * segment->GetLengthOnTess();

  struct Case
  {
    double corner[3];
    double maxDistance;
    double expected;
  } cases[] = {
      {{10.0, 20.0, 0.0}, 30.0, 20.0},
      {{0.0, 0.0, 30.0}, 40.0, 30.0},
      {{10.0, 0.0, 0.0}, 1.0, 0.0},
      {{10.0, 20.0, 0.0}, 15.0, DBL_MAX},
  };
  int number = 1;
  for (const Case& test : cases)
  {
    SCOPED_TRACE(number);
    VyrQelTopVertexExternal* external =
        scene.External(test.corner[0], test.corner[1], test.corner[2], number++);
    ASSERT_NE(external, nullptr);
    double distance = 0.0;
    EXPECT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, segment, unused, middle,
                                                                 test.maxDistance, distance),
              S_OK);
    if (test.expected == DBL_MAX)
      EXPECT_EQ(distance, DBL_MAX);
    else
      EXPECT_NEAR(distance, test.expected, 1e-6);
  }

  double distance = 0.0;
  EXPECT_EQ(
      VyrQelTopManagerServices::ComputeGeometricDistance(nullptr, segment, unused, middle, 1.0, distance),
      E_INVALIDARG);
  EXPECT_EQ(distance, DBL_MAX);
}

// To a vertex: the distance to the CAD vertex under it; an outside point on a CAD edge rather than
// a CAD vertex has no answer.
TEST(GeometricDistance, FromAnOutsideVertexToTheCadVertexUnderAVertex)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  VyrQelTopVertex* origin = scene.VertexAt(0.0, 0.0, 0.0);
  VyrQelTopVertex* junction = scene.VertexAt(50.0, 0.0, 0.0);
  ASSERT_NE(origin, nullptr);
  ASSERT_NE(junction, nullptr);
  VyrQelTopVertexExternal* external = scene.External(10.0, 20.0, 0.0, 1);
  ASSERT_NE(external, nullptr);

  double distance = 0.0;
  EXPECT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, origin, 0.1, distance), S_OK);
  EXPECT_NEAR(distance, std::sqrt(500.0), 1e-6);
  EXPECT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, junction, 0.1, distance), S_OK);
  EXPECT_NEAR(distance, std::hypot(40.0, 20.0), 1e-6);

  auto* boxEdge = static_cast<VyrCell*>(scene.box->GetCell(1, 1));
  VyrQelTopVertexExternal* onEdge =
      scene.wire.manager->CreateVertexExternal(0, boxEdge, scene.boxPath, 0.1, 0, 0, 2);
  if (onEdge)
  {
    EXPECT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(onEdge, origin, 0.1, distance), S_FALSE);
    EXPECT_EQ(distance, DBL_MAX);
  }
}

// A vertex that stands for outside vertices answers by their CAD points alone, the nearest of them;
// a link on a CAD edge has no point, and a vertex with an empty list of links has no answer.
TEST(GeometricDistance, AVertexWithOutsideLinksAnswersByTheirCadPoints)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  VyrQelTopVertex* origin = scene.VertexAt(0.0, 0.0, 0.0);
  VyrQelTopVertex* junction = scene.VertexAt(50.0, 0.0, 0.0);
  ASSERT_NE(origin, nullptr);
  ASSERT_NE(junction, nullptr);
  VyrQelTopVertexExternal* external = scene.External(10.0, 20.0, 0.0, 1);
  VyrQelTopVertexExternal* high = scene.External(0.0, 0.0, 30.0, 2);
  VyrQelTopVertexExternal* near = scene.External(0.0, 20.0, 0.0, 3);
  VyrQelTopVertexExternal* onEdge = scene.wire.manager->CreateVertexExternal(
      0, static_cast<VyrCell*>(scene.box->GetCell(1, 1)), scene.boxPath, 0.1, 0, 0, 4);
  ASSERT_NE(external, nullptr);
  ASSERT_NE(high, nullptr);
  ASSERT_NE(near, nullptr);

  // Its own CAD vertex at the origin, sqrt(500) away, no longer counts.
  ASSERT_EQ(origin->AddExternalLink(high), S_OK);
  double distance = 0.0;
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, origin, 0.1, distance), S_OK);
  EXPECT_NEAR(distance, std::sqrt(1400.0), 1e-6);
  ASSERT_EQ(origin->AddExternalLink(near), S_OK);
  if (onEdge)
  {
    ASSERT_EQ(origin->AddExternalLink(onEdge), S_OK);
  }
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, origin, 0.1, distance), S_OK);
  EXPECT_NEAR(distance, 10.0, 1e-6);

  ASSERT_EQ(junction->AddExternalLink(near), S_OK);
  junction->GetExternalLink()->RemoveAll();
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGeometricDistance(external, junction, 0.1, distance), S_OK);
  EXPECT_EQ(distance, DBL_MAX);
}

// The vertex record of a vertex that stands for an outside vertex names the outside CAD vertex, flagged
// external, with the outside number from mode 2 on; from mode 4 on the record carries the stored point
// of the vertex it names. An outside vertex on a CAD edge names nothing, and the vertex names its own.
TEST(VertexRecords, AVertexStandingForAnOutsideVertexNamesItsCadVertex)
{
  WireAndBox scene;
  ASSERT_TRUE(scene.wire.Built());
  VyrQelTopVertex* origin = scene.VertexAt(0.0, 0.0, 0.0);
  ASSERT_NE(origin, nullptr);
  VyrQelTopVertexExternal* external = scene.External(10.0, 20.0, 0.0, 7);
  ASSERT_NE(external, nullptr);
  // The outside vertex stands where it was located on the wire.
  double outsidePoint[3];
  external->GetCoor(outsidePoint);
  double ownPoint[3];
  origin->GetCoor(ownPoint);
  ASSERT_GT(std::hypot(outsidePoint[0], outsidePoint[1], outsidePoint[2]), 1.0);
  VyrCell* ownCell = origin->GetGeometry();
  ASSERT_NE(ownCell, nullptr);

  struct Case
  {
    int mode;
    bool linked;
    bool external;
    int number;
    bool secured;
  };
  const Case cases[] = {
      {1, false, false, 0, false}, {4, false, false, 0, true}, {1, true, true, 0, false},
      {2, true, true, 7, false},   {4, true, true, 7, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.linked ? ", linked" : ""));
    if (c.linked && !origin->GetExternalLink())
    {
      ASSERT_EQ(origin->AddExternalLink(external), S_OK);
      origin->SetFlag(VyrQelTopVertexStatus::FromSpecExternal);
    }
    VyrQelTopGeometryData* record = nullptr;
    ASSERT_EQ(origin->GetSupportVertex(c.mode, record), S_OK);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCell(), c.external ? external->GetGeometry() : ownCell);
    EXPECT_EQ(record->GetSupport(), c.external ? scene.boxPath : origin->GetSupport());
    EXPECT_EQ(record->IsGeometryExternal(), c.external);
    EXPECT_EQ(record->GetProjId(), c.number);
    EXPECT_EQ(record->IsCoordinatesSecured(), c.secured);
    for (int k = 0; c.secured && k < 3; ++k)
      EXPECT_NEAR(record->GetCoordinates()[k], c.external ? outsidePoint[k] : ownPoint[k], 1e-9);
    delete record;
  }

  // An outside vertex on a CAD edge has no CAD vertex to name.
  VyrQelTopVertexExternal* onEdge = scene.wire.manager->CreateVertexExternal(
      0, static_cast<VyrCell*>(scene.box->GetCell(1, 1)), scene.boxPath, 0.1, 0, 0, 8);
  if (!onEdge)
    return;
  origin->GetExternalLink()->RemoveAll();
  ASSERT_EQ(origin->AddExternalLink(onEdge), S_OK);
  VyrQelTopGeometryData* record = nullptr;
  ASSERT_EQ(origin->GetSupportVertex(2, record), S_OK);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetCell(), ownCell);
  EXPECT_FALSE(record->IsGeometryExternal());
  delete record;
}
