// The source-mesh nodes that a capture links to the topology's vertices: a node counts for every
// mesh part that holds it, the one it was made in and those whose elements use it. And the rerouting
// of the edges at a vertex that no source node matches.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
// The source-mesh nodes that the capture links to `object` once `nodes` are associated with the
// geometry of its first path and cell; the arrays the links are kept in are freed again.
std::set<const void*> LinkedNodes(VyrIQelAssociativity* associativity, VyrIQelMeshPart* captured,
                                  VyrQelTopologicalObject* object, VyrQelListOfPath& paths, VyrListPtrVyrCell& cells,
                                  int count, VyrQelNode* const* nodes)
{
  std::set<const void*> found;
  VyrQelPath* complete = VyrQelPathServices::BuildSubPath(paths[1], cells[1]);
  if (!complete)
  {
    ADD_FAILURE() << "no path to the object's geometry";
    return found;
  }
  int identifier = 0;
  EXPECT_EQ(associativity->GetGeometryIdentifier(complete, cells[1], identifier), S_OK);
  EXPECT_EQ(associativity->AssociateNodes(identifier, count, nodes), S_OK);

  VyrQelListOfTopologicalObject objects;
  objects.Append(object);
  VyrQelMapPtrToPtr objectNodes;
  objectNodes.Initialize(104, 100);
  VyrQelMapPtrToPtr nodeObjects;
  nodeObjects.Initialize(80, 100);
  EXPECT_EQ(VyrQelTopExternalFacesCapture::BuildAssociativityLinks(associativity, captured, objects, 20.0, objectNodes,
                                                                   nodeObjects),
            S_OK);
  void* held = nullptr;
  if (objectNodes.Lookup(object, held) >= 0 && held)
    for (int i = 1; i <= static_cast<VyrQelArrayOfPtr*>(held)->Size(); ++i)
      found.insert((*static_cast<VyrQelArrayOfPtr*>(held))[i]);

  for (VyrQelMapPtrToPtr* map : {&objectNodes, &nodeObjects})
    for (int i = 0; i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map->GetElement(i, key, value) && value)
        delete static_cast<VyrQelArrayOfPtr*>(value);
    }
  complete->Release();
  return found;
}
}  // namespace

TEST(ExternalFacesLinks, ANodeSharedWithTheCapturedPartIsLinkedAndOneOfAnotherPartOnlyIsNot)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}}), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopVertex* vertex = built.Manager().GetFirstVertex();
  ASSERT_NE(vertex, nullptr);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  vertex->GetGeometries(paths, cells);
  ASSERT_GE(paths.Size(), 1);
  ASSERT_GE(cells.Size(), 1);

  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* captured = nullptr;
  VyrIQelMeshPart* other = nullptr;
  manager->CreateMeshPart("captured", "2D", nullptr, captured);
  manager->CreateMeshPart("other", "2D", nullptr, other);
  VyrIQelMesh* mesh = captured->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(captured, domain);

  // The corner node of the captured part's quadrangle was made in the other part; a second node of
  // the other part is used by no element of the captured part.
  const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  VyrQelNode* nodes[4] = {};
  mesh->CreateNode(other, xyz[0], nodes[0]);
  for (int i = 1; i < 4; ++i)
    mesh->CreateNode(captured, xyz[i], nodes[i]);
  VyrQelNode* foreign = nullptr;
  mesh->CreateNode(other, xyz[4], foreign);
  VyrQelElement* quad = nullptr;
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, quad);

  VyrQelNode* const linked[3] = {nodes[0], nodes[1], foreign};
  EXPECT_EQ(LinkedNodes(manager->GetAssociativity(), captured, vertex, paths, cells, 3, linked),
            (std::set<const void*>{nodes[0], nodes[1]}));

  domain->Release();
  other->Release();
  captured->Release();
  manager->Release();
}

// A node that projects on an end of an edge from beyond that end belongs to the next edge, not to
// this one; a node beside the end, or along the edge, is linked.
TEST(ExternalFacesLinks, ANodeBeyondAnEndOfTheEdgeIsNotLinkedToIt)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}}), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopEdge* edge = nullptr;
  for (VyrQelTopEdge* candidate = built.Manager().GetFirstEdge(); candidate && !edge;
       candidate = static_cast<VyrQelTopEdge*>(candidate->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    candidate->GetCurrentVertices(start, end);
    double a[3] = {1, 1, 1}, b[3] = {1, 1, 1};
    if (start && end)
    {
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
    }
    if (std::abs(a[1]) < 1e-9 && std::abs(b[1]) < 1e-9 && std::abs(a[2]) < 1e-9 && std::abs(b[2]) < 1e-9)
      edge = candidate;
  }
  ASSERT_NE(edge, nullptr);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  edge->GetSupports(paths, cells);
  ASSERT_GE(paths.Size(), 1);
  ASSERT_GE(cells.Size(), 1);

  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* captured = nullptr;
  manager->CreateMeshPart("captured", "2D", nullptr, captured);
  VyrIQelMesh* mesh = captured->GetMesh();
  struct Case
  {
    double xyz[3];
    bool linked;
  };
  const Case cases[] = {{{10, 0, 0}, true},   // on the edge
                        {{10, 1, 0}, true},   // beside its middle
                        {{0, -1, 0}, true},   // beside its start, across it
                        {{-1, 0, 0}, false},  // beyond its start
                        {{21, 0, 0}, false}};  // beyond its end
  std::vector<VyrQelNode*> nodes;
  for (const Case& c : cases)
  {
    VyrQelNode* node = nullptr;
    mesh->CreateNode(captured, c.xyz, node);
    nodes.push_back(node);
  }
  const std::set<const void*> found = LinkedNodes(manager->GetAssociativity(), captured, edge, paths, cells,
                                                   static_cast<int>(nodes.size()), nodes.data());
  for (std::size_t k = 0; k < nodes.size(); ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(found.count(nodes[k]) == 1, cases[k].linked);
  }

  captured->Release();
  manager->Release();
}

namespace
{
VyrQelTopEdge* EdgeBetween(VyrQelTopManager& manager, const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && ((start == first && end == second) || (start == second && end == first)))
      return edge;
  }
  return nullptr;
}
}  // namespace

// The L-bracket's vertex (40, 0, 0) joins the flat leg's side (40 long), the bend line (20 long) and
// the bend's arc (about 7.9 long). With the first two constrained and no source node on the vertex,
// the arc is cut twice the bend line's length from the vertex: beyond its far end, so the cut lands
// on that end and makes no vertex for the list.
TEST(ExternalFacesLinks, AReconnectionCutAtAnEndOfTheEdgeMakesNoVertex)
{
  VyrTestBuiltTopology bracket(VyrTestBodies::LBracket());
  ASSERT_EQ(bracket.built, S_OK);
  bracket.base.topology.SetAlgorithms(&bracket.algorithms);
  VyrQelTopManager& manager = bracket.Manager();
  VyrQelTopVertex* vertex = VertexNear(manager, 40.0, 0.0, 0.0);
  VyrQelTopVertex* flatEnd = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* bendEnd = VertexNear(manager, 40.0, 20.0, 0.0);
  VyrQelTopVertex* arcEnd = VertexNear(manager, 45.0, 0.0, 5.0);
  ASSERT_TRUE(vertex && flatEnd && bendEnd && arcEnd);
  ASSERT_EQ(vertex->GetDegree(0), 3);
  VyrQelTopEdge* flatSide = EdgeBetween(manager, vertex, flatEnd);
  VyrQelTopEdge* bendLine = EdgeBetween(manager, vertex, bendEnd);
  ASSERT_TRUE(flatSide && bendLine && EdgeBetween(manager, vertex, arcEnd));
  for (VyrQelTopEdge* edge : {flatSide, bendLine})
    ASSERT_EQ(bracket.modifier->StreamTopologicalFlag(edge, 16, 0), S_OK);

  // The source mesh joins the far ends of both constrained edges by one of its boundary edges.
  int nodes[2] = {1, 2};
  VyrQelArrayOfPtr atFlatEnd;
  atFlatEnd.Append(&nodes[0]);
  VyrQelArrayOfPtr atBendEnd;
  atBendEnd.Append(&nodes[1]);
  VyrQelMapPtrToPtr objectNodes;
  objectNodes.Initialize(104, 100);
  objectNodes.Add(flatEnd, &atFlatEnd);
  objectNodes.Add(bendEnd, &atBendEnd);
  VyrQelHashBPTab boundary(80, 80);
  ASSERT_EQ(boundary.FindOrAdd(&nodes[0], &nodes[1]), 1);

  VyrQelListOfTopologicalObject vertices;
  vertices.Append(vertex);
  const double size = 400.0;  // the bend line is within a tenth of it
  VyrQelExternalFacesCaptureTools::ReconnectVertices(&bracket.algorithms, size, vertices, objectNodes, boundary);
  EXPECT_EQ(vertices.Size(), 1);
  EXPECT_FALSE(vertices.Contains(arcEnd));
  ExpectTopologySound(manager);
}

// The same vertex with the flat leg's side and the bend's arc constrained: the arc is the shorter,
// so the bend line is cut twice the arc's length from the vertex, inside it; the stub at the vertex
// goes, the cut's vertex joins the list and is linked to the arc's far end, and the vertex is left
// with the two constrained edges only.
TEST(ExternalFacesLinks, AReconnectionCutsTheThirdEdgeAndLinksItToTheShorterEdgesFarEnd)
{
  VyrTestBuiltTopology bracket(VyrTestBodies::LBracket());
  ASSERT_EQ(bracket.built, S_OK);
  bracket.base.topology.SetAlgorithms(&bracket.algorithms);
  VyrQelTopManager& manager = bracket.Manager();
  VyrQelTopVertex* vertex = VertexNear(manager, 40.0, 0.0, 0.0);
  VyrQelTopVertex* flatEnd = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* bendEnd = VertexNear(manager, 40.0, 20.0, 0.0);
  VyrQelTopVertex* arcEnd = VertexNear(manager, 45.0, 0.0, 5.0);
  ASSERT_TRUE(vertex && flatEnd && bendEnd && arcEnd);
  VyrQelTopEdge* flatSide = EdgeBetween(manager, vertex, flatEnd);
  VyrQelTopEdge* bendLine = EdgeBetween(manager, vertex, bendEnd);
  VyrQelTopEdge* arc = EdgeBetween(manager, vertex, arcEnd);
  ASSERT_TRUE(flatSide && bendLine && arc);
  const double arcLength = arc->GetLengthOnTess();
  ASSERT_LT(arcLength, 10.0);
  for (VyrQelTopEdge* edge : {flatSide, arc})
    ASSERT_EQ(bracket.modifier->StreamTopologicalFlag(edge, 16, 0), S_OK);

  int nodes[2] = {1, 2};
  VyrQelArrayOfPtr atFlatEnd;
  atFlatEnd.Append(&nodes[0]);
  VyrQelArrayOfPtr atArcEnd;
  atArcEnd.Append(&nodes[1]);
  VyrQelMapPtrToPtr objectNodes;
  objectNodes.Initialize(104, 100);
  objectNodes.Add(flatEnd, &atFlatEnd);
  objectNodes.Add(arcEnd, &atArcEnd);
  VyrQelHashBPTab boundary(80, 80);
  ASSERT_EQ(boundary.FindOrAdd(&nodes[0], &nodes[1]), 1);

  VyrQelListOfTopologicalObject vertices;
  vertices.Append(vertex);
  VyrQelExternalFacesCaptureTools::ReconnectVertices(&bracket.algorithms, 400.0, vertices, objectNodes, boundary);
  ExpectTopologySound(manager);
  ASSERT_EQ(vertices.Size(), 2);
  auto* cut = static_cast<VyrQelTopVertex*>(vertices.GetAt(1));
  const double* at = cut->GetPointOnSupport()->GetCoordinates();
  EXPECT_NEAR(at[0], 40.0, 1e-6);
  EXPECT_NEAR(at[1], 2.0 * arcLength, 0.05);
  EXPECT_NEAR(at[2], 0.0, 1e-6);
  EXPECT_EQ(vertex->GetDegree(0), 2);
  EXPECT_TRUE(flatSide->IsActive() && arc->IsActive());
  VyrQelListOfTopologicalObject atCut;
  cut->GetConnected(VyrQelTopologicalDimension::Edge, atCut, 3, 0);
  bool linked = false;
  for (int i = 0; i < atCut.Size(); ++i)
    linked = linked || EdgeBetween(manager, cut, arcEnd) == atCut.GetAt(i);
  EXPECT_TRUE(linked);
}
