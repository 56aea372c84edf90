// The algorithm layer turns a list of CAD edges into wires of the topology: their edges and end
// vertices active and constrained, and on request the vertices inside a wire inactivated so that the
// wire becomes one edge. It also names the topological objects that stand on a list of CAD cells.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ManagerAlgorithmsWires, AClosedChainOfEdgesKeepsOneVertexWhenItsInnerVerticesGo)
{
  struct Case
  {
    const char* name;
    unsigned char inactivateInternalVertices;
    int activeVertices;
    int activeEdges;
  };
  // The four sides of a 60 x 30 rectangle make one closed wire whose single end is a corner.
  const Case cases[] = {{"inner vertices kept", 0, 4, 4}, {"inner vertices inactivated", 1, 1, 1}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrBody* body = plate.base.body.operator->();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body, path), S_OK);
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
      cells.push_back(body->GetCell(1, i));
    ASSERT_EQ(cells.size(), 4u);
    std::vector<VyrQelPath*> paths(cells.size(), path);

    EXPECT_EQ(plate.algorithms.ComputeWires(static_cast<int>(cells.size()), cells.data(), paths.data(),
                                            test.inactivateInternalVertices),
              S_OK);
    ExpectTopologySound(plate.Manager());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), test.activeVertices);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), test.activeEdges);
    // The edges that stand in the topology (active and external) still run round the rectangle.
    double length = 0.0;
    for (VyrQelTopEdge* edge = plate.Manager().GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
        length += edge->GetLengthOnTess();
    EXPECT_NEAR(length, 180.0, 1e-6 * 180.0);

    // What cannot name a wire is refused before anything changes.
    EXPECT_EQ(plate.algorithms.ComputeWires(0, cells.data(), paths.data(), 1), E_UNEXPECTED);
    EXPECT_EQ(plate.algorithms.ComputeWires(4, nullptr, paths.data(), 1), E_UNEXPECTED);
    EXPECT_EQ(plate.algorithms.ComputeWires(4, cells.data(), nullptr, 1), E_UNEXPECTED);
    path->Release();
  }
  VyrQelTopManagerAlgorithms alone;
  VyrCell* none[1] = {nullptr};
  VyrQelPath* noPath[1] = {nullptr};
  EXPECT_EQ(alone.ComputeWires(1, none, noPath, 0), E_UNEXPECTED);  // no modifier
}

TEST(ManagerAlgorithmsWires, CellsNameTheirVertexEdgesAndTheDomainsOverTheirFaces)
{
  // Two 30 x 30 faces side by side, a domain each: seven edges, six vertices.
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrBody* body = plate.base.body.operator->();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body, path), S_OK);
  std::vector<VyrCell*> cells{body->GetCell(0, 1), body->GetCell(0, 1)};
  for (int dimension = 1; dimension <= 2; ++dimension)
    for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
      cells.push_back(body->GetCell(dimension, i));
  ASSERT_EQ(cells.size(), 2u + 7u + 2u);
  std::vector<VyrQelPath*> paths(cells.size(), path);

  VyrQelListOfTopologicalObject objects;
  objects.Append(nullptr);  // emptied first
  ASSERT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(static_cast<int>(cells.size()), cells.data(), paths.data(),
                                                          objects),
            S_OK);
  int counts[4] = {0, 0, 0, 0};
  for (VyrQelTopologicalObject* object : objects)
  {
    ASSERT_NE(object, nullptr);
    if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      ++counts[0];
    else if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
      ++counts[1];
    else if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
      ++counts[2];
    else
      ++counts[3];
  }
  EXPECT_EQ(counts[0], 1);  // the vertex named twice is listed once
  EXPECT_EQ(counts[1], 7);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 0);

  // A volume is no cell to name: what came before it stays, and the face key is free again.
  VyrBody_var box = VyrBodyBuilder::Box(10.0, 10.0, 10.0);
  VyrCell* mixed[3] = {body->GetCell(0, 1), box->GetCell(3, 1), body->GetCell(2, 1)};
  VyrQelPath* mixedPaths[3] = {path, path, path};
  EXPECT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(3, mixed, mixedPaths, objects), E_NOTIMPL);
  EXPECT_EQ(objects.Size(), 1);
  EXPECT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(1, mixed + 2, mixedPaths, objects), S_OK);
  EXPECT_EQ(objects.Size(), 1);
  EXPECT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(0, mixed, mixedPaths, objects), E_UNEXPECTED);
  EXPECT_EQ(objects.Size(), 0);
  path->Release();
}

// The print of the skin of both faces of a 60 x 30 plate cut in two: its two faces, active, their
// area, and its one boundary wire with that wire's own dump.
TEST(ManagerAlgorithmsWires, ASkinPrintsItsFacesItsAreaAndItsBoundaryWires)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopSkin skin(&plate.algorithms, 1);
  std::string faces;
  int index = 0;
  for (VyrQelTopFace* face = plate.Manager().GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    skin.AddFace(face);
    faces += "Face[" + std::to_string(index++) + "]= " + std::to_string(face->GetTag()) + " (A)\n";
  }
  ASSERT_EQ(index, 2);
  const std::string dump = VyrTestPrinted([&] { skin.Dump(); });
  const std::string head = " \n******* Begin Skin dump ***********\nNumber of skin faces: 2\n" + faces +
                           "Get Skin area: ";
  ASSERT_EQ(dump.rfind(head, 0), 0u) << dump;
  EXPECT_NEAR(std::stod(dump.substr(head.size())), 1800.0, 1e-6 * 1800.0);
  EXPECT_NE(dump.find("\nNumber of boundary wires of skin:1\nDump wire number:0\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Dump wire number:1"), std::string::npos);
  const std::string last = " ******* End   Skin dump ***********\n";
  EXPECT_EQ(dump.compare(dump.size() - last.size(), last.size(), last), 0);
}

// A CAD segment from (10, 10) to (50, 10) of another body, laid over a 60 by 30 plate and made
// explicit, then let go by the domain of the plate's face made again: as a wire, the segment
// stands for the edge made explicit along it, which comes back active and held with its ends.
// Named by its CAD cells, it is that edge and its ends.
TEST(ManagerAlgorithmsWires, AnOutsideCurveBringsBackTheEdgeMadeExplicitAlongIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside = VyrBodyBuilder::Polyline({{10.0, 10.0, 0.0}, {50.0, 10.0, 0.0}});
  VyrCell* segment = outside->GetCell(1, 1);
  ASSERT_NE(segment, nullptr);
  VyrQelPath* segmentPath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), segmentPath), S_OK);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
  create->SetTopology(&plate.topology);
  create->SetOperands(static_cast<VyrEdge*>(segment), segmentPath, nullptr, 1e20, 7, 0, 0, 1,
                      VyrQelTopConstructData(), VyrQelTopWireData());
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(create->GetCreatedEdges().Size(), 1);
  VyrQelTopExternalCurveExplicitation explicitation(&manager, 0);
  ASSERT_EQ(explicitation.ExplicitExternalEdges(nullptr), S_OK);
  auto* external = static_cast<VyrQelTopEdgeExternal*>(create->GetCreatedEdges().GetAt(0));
  VyrQelListOfTopologicalObject pieces;
  external->GetExplicitEdges(pieces);
  ASSERT_EQ(pieces.Size(), 1);
  auto* piece = static_cast<VyrQelTopEdge*>(pieces.GetAt(0));

  VyrBody* body = plate.base.body.operator->();
  VyrCell* face = body->GetCell(2, 1);
  VyrQelPath* support = manager.GetSupportDefinition()->GetSupport();
  ASSERT_EQ(plate.algorithms.ComputeDomains(1, &face, &support, 0), S_OK);
  ASSERT_FALSE(piece->IsActive());
  ASSERT_FALSE(piece->IsConstraint());

  EXPECT_EQ(plate.algorithms.ComputeWires(1, &segment, &segmentPath, 0), S_OK);
  EXPECT_TRUE(piece->IsActive());
  EXPECT_TRUE(piece->IsConstraint());
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  piece->GetCurrentVertices(start, end);
  ASSERT_TRUE(start && end);
  EXPECT_TRUE(start->IsActive());
  EXPECT_TRUE(end->IsActive());
  EXPECT_TRUE(start->IsConstraint());
  EXPECT_TRUE(end->IsConstraint());

  // Named by its CAD cells, the segment is the edge made explicit along it, and its end the vertex
  // that now stands there.
  VyrQelListOfTopologicalObject objects;
  ASSERT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(1, &segment, &segmentPath, objects), S_OK);
  ASSERT_EQ(objects.Size(), 1);
  EXPECT_EQ(objects.GetAt(0), piece);
  VyrCell* corner = outside->GetCell(0, 1);
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(plate.algorithms.GetArrayOfTopologicalObjects(1, &corner, &segmentPath, objects), S_OK);
  ASSERT_EQ(objects.Size(), 1);
  EXPECT_TRUE(objects.GetAt(0) == start || objects.GetAt(0) == end);
  segmentPath->Release();
  ExpectTopologySound(manager);
}

// The ends of the notched square's short edge let go of it, so that it and its two neighbours
// become one side; activated again, they split that side back into three edges.
TEST(ManagerAlgorithmsWires, AnEdgesExtremitiesAreLetGoAndActivatedAgain)
{
  VyrTestBuiltTopology plate(NotchedSquare());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(plate.Manager(), 1.0);
  ASSERT_NE(shortEdge, nullptr);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), 5);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), 5);
  VyrQelListOfTopologicalObject edges;
  EXPECT_EQ(plate.algorithms.UpdateEdgeExtremities(edges, 0, 0), S_OK);
  edges.Append(shortEdge);

  EXPECT_EQ(plate.algorithms.UpdateEdgeExtremities(edges, 0, 0), S_OK);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), 3);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), 3);
  ExpectTopologySound(plate.Manager());

  EXPECT_EQ(plate.algorithms.UpdateEdgeExtremities(edges, 1, 0), S_OK);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), 5);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), 5);
  EXPECT_TRUE(shortEdge->IsActive());
  ExpectTopologySound(plate.Manager());

  VyrQelTopManagerAlgorithms bare;
  EXPECT_EQ(bare.UpdateEdgeExtremities(edges, 1, 0), E_UNEXPECTED);
}
