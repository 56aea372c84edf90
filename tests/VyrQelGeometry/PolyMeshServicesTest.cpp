// Mesh parts to triangle meshes and back, OBJ files, and the outer faces of volume elements.
#include "VyrIPolyMesh.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrTestHandPart.h"
#include "VyrTestMeshParts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Part = VyrTestHandPart;

// A file that cannot be opened reads as an empty string, so the comparison with the expected text
// fails instead of the read.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An unset TMPDIR and an empty one both fall back to /tmp; the pointer is tested before the
// character it points to.
std::string TempPath(const char* name)
{
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// The elements of a part by connectivity name.
std::map<std::string, int> CountByName(VyrIQelMeshPart* part)
{
  // A name the part lacks has no entry at all, so comparing whole maps also catches elements of an
  // unexpected kind.
  std::map<std::string, int> counts;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    ++counts[std::string(element->GetConnectivity()->GetName())];
  return counts;
}
}  // namespace

TEST(PolyMeshServices, ObjFilesHoldTheHeaderVerticesAndFaces)
{
  VyrPolyMeshImpl mesh;
  const double points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& p : points)
    mesh.AddVertex(p);
  // Mesh vertices count from 1 as OBJ files do, so the face line carries these numbers unchanged.
  mesh.AddTriangle(1, 2, 3);
  const std::string path = TempPath("vyrqel-poly-tri.obj");
  ASSERT_EQ(VyrQelPolyMeshServices::ExportInOBJFile(&mesh, path.c_str()), S_OK);
  // The whole text is compared, down to the blank line after the header and the two spaces between
  // numbers.
  EXPECT_EQ(ReadFile(path),
            "#Obj File: Exported From VyrQelPolyMeshServices\n\nv 0  0  0\nv 1  0  0\nv 0  1  0\nf 1  2  3\n");

  VyrPolyTriQuadMeshImpl quads;
  const double square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& p : square)
    quads.AddVertex(p);
  // Without faces the vertices alone make no mesh.
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFileTriQuad(&quads, path.c_str()), E_FAIL);
  // The fifth vertex, used by the triangle alone.
  const double apex[3] = {2, 0.5, 0};
  quads.AddVertex(apex);
  quads.AddQuadrangle(1, 2, 3, 4);
  quads.AddTriangle(2, 5, 3);
  // Written over the file of the first mesh; the text below shows that nothing of it remains.
  ASSERT_EQ(VyrQelPolyMeshServices::ExportInOBJFileTriQuad(&quads, path.c_str()), S_OK);
  EXPECT_EQ(ReadFile(path),
            "#Obj File: Exported From VyrQelPolyMeshServices\n\nv 0  0  0\nv 1  0  0\nv 1  1  0\n"
            "v 0  1  0\nv 2  0.5  0\nf 1  2  3  4\nf 2  5  3\n");
  // A file that cannot be made is a failure.
  const std::string nowhere = TempPath("vyrqel-no-such-directory/mesh.obj");
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFile(&mesh, nowhere.c_str()), E_FAIL);
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFileTriQuad(&quads, nowhere.c_str()), E_FAIL);

  VyrPolyTriQuadMeshImpl empty;
  // With no vertices either, the answer is the same E_FAIL as for vertices without faces. A null
  // mesh or path is an argument error instead.
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFileTriQuad(&empty, path.c_str()), E_FAIL);
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFile(nullptr, path.c_str()), E_INVALIDARG);
  EXPECT_EQ(VyrQelPolyMeshServices::ExportInOBJFile(&mesh, nullptr), E_INVALIDARG);
  std::remove(path.c_str());
}

TEST(PolyMeshServices, APartGoesToATriangleMeshAndBackUnchanged)
{
  Part source;
  source.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
  source.Element("QD4", {0, 1, 2, 3});
  source.Element("TR3", {1, 4, 2});

  VyrIPolyMesh* mesh = nullptr;
  // The two maps run in different directions: from triangle number to element position, and from
  // node position to vertex number. Numbers start at 1 and positions at 0.
  VyrMapOfIntToInt triangleMap, vertexMap;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(source.part, mesh, 0, &triangleMap, &vertexMap), S_OK);
  ASSERT_NE(mesh, nullptr);
  // Unlike a polyhedral body, this mesh has a single owner and is deleted, not released.
  std::unique_ptr<VyrIPolyMesh> owned(mesh);
  EXPECT_EQ(mesh->GetNbVertices(), 5);  // the corners are the nodes: no vertex of its own
  EXPECT_EQ(mesh->GetNbTriangles(), 3);
  int element = -1;
  // The quadrangle at position 0 gives triangles 1 and 2, so triangle 3 belongs to the element at
  // position 1.
  ASSERT_TRUE(triangleMap.Find(3, element));
  EXPECT_EQ(element, 1);  // the last triangle comes from the triangle element
  int number = 0;
  ASSERT_TRUE(vertexMap.Find(4, number));
  EXPECT_EQ(number, 5);

  // Through an OBJ file a reader of the format takes.
  const std::string path = TempPath("vyrqel-poly-part.obj");
  ASSERT_EQ(VyrQelPolyMeshServices::ExportInOBJFile(mesh, path.c_str()), S_OK);

  Part target;
  ASSERT_EQ(VyrQelPolyMeshServices::ImportTriaMesh(mesh, target.part), S_OK);
  std::vector<VyrQelNode*> nodes;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(target.part))
    nodes.push_back(node);
  ASSERT_EQ(nodes.size(), 5u);
  // Matching by index also checks the order: nodes become vertices in their own order, and
  // vertices become nodes in theirs.
  for (std::size_t k = 0; k < nodes.size(); ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_DOUBLE_EQ(nodes[k]->GetCoordinates()[c], source.nodes[k]->GetCoordinates()[c]);
  // The quadrangle does not come back as one; its two halves are now triangle elements of their
  // own.
  EXPECT_EQ(CountByName(target.part), (std::map<std::string, int>{{"TR3", 3}}));

  // Back again: the same triangles on the same vertices.
  VyrIPolyMesh* again = nullptr;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(target.part, again, 0, nullptr, nullptr), S_OK);
  std::unique_ptr<VyrIPolyMesh> ownedAgain(again);
  ASSERT_EQ(again->GetNbTriangles(), 3);
  for (int t = 1; t <= 3; ++t)
  {
    int a[3], b[3];
    mesh->GetTriangle(t, a);
    again->GetTriangle(t, b);
    // Corners are compared in order, so a triangle that was turned over or started at another
    // corner would fail too.
    EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3));
  }

  const std::string check = "/usr/bin/python3 -c \"import meshio,sys; m = meshio.read('" + path +
                            "'); sys.exit(0 if len(m.points) == 5 and sum(len(c.data) for c in m.cells) == 3 else 1)\"";
  // The outside reader is optional: where Python or meshio is absent, the probe fails and this
  // check is skipped.
  if (std::system("/usr/bin/python3 -c 'import meshio' 2>/dev/null") == 0)
  {
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
  std::remove(path.c_str());
}

TEST(PolyMeshServices, APartStandingOnNodesOfAnotherPartHasOneVertexPerNode)
{
  // A flat strip of two squares, and a wall of two squares on its edge y = 1 whose elements take
  // their lower nodes from the strip.
  VyrTestMeshParts parts;
  parts.AddDomain("flat");
  // Two squares by one give rows of three nodes: 0 to 2 at y = 0 and 3 to 5 at y = 1, the edge the
  // wall stands on.
  const VyrTestSheet flat = parts.AddSheet(parts.parts[0], {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  VyrQelMeshDomain* domain = parts.AddDomain("wall");
  VyrIQelMeshPart* wall = parts.parts[1];
  VyrQelNode* top[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i)
  {
    const double xyz[3] = {static_cast<double>(i), 1, 1};
    parts.Mesh()->CreateNode(wall, xyz, top[i]);
  }
  for (int i = 0; i < 2; ++i)
  {
    // The corners go round the square: for i = 0 they are strip nodes 3 and 4, then top nodes 1
    // and 0. Taking the top ones in rising order would cross the sides.
    VyrQelNode* corners[4] = {flat.nodes[static_cast<std::size_t>(3 + i)],
                              flat.nodes[static_cast<std::size_t>(4 + i)], top[i + 1], top[i]};
    VyrQelElement* element = nullptr;
    parts.Mesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, element);
  }

  VyrIPolyMesh* mesh = nullptr;
  VyrMapOfIntToInt vertexMap;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(wall, mesh, 0, nullptr, &vertexMap), S_OK);
  ASSERT_NE(mesh, nullptr);
  std::unique_ptr<VyrIPolyMesh> owned(mesh);
  EXPECT_EQ(mesh->GetNbTriangles(), 4);
  // The wall owns three nodes only, so an export of its own nodes alone would miss half of the
  // corners.
  EXPECT_EQ(mesh->GetNbVertices(), 6);  // the three borrowed nodes are vertices like the wall's own

  // The map is keyed by the position of each node in the walk over the nodes the wall uses, and its
  // vertex lies at that node.
  int position = 0;
  // The scope Used takes in nodes that belong to the strip. Another scope could shift the
  // positions, and the keys of the map would no longer fit.
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(wall, VyrQelMeshPartNodeIter::Scope::Used))
  {
    int vertex = 0;
    double xyz[3] = {0, 0, 0};
    // The position advances for every node, found or not, and the mesh is asked only once the map
    // has given a vertex.
    EXPECT_TRUE(vertexMap.Find(position++, vertex) && mesh->GetPosition(vertex, xyz));
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(xyz[c], node->GetCoordinates()[c]);
  }
  // Confirms that the walk met all six nodes, since an empty walk would pass the loop without
  // checking anything.
  EXPECT_EQ(position, 6);
}

TEST(PolyMeshServices, SkinOnlyLeavesOutTheFaceTwoHexahedraShare)
{
  Part part;
  part.TwoHexahedra();

  VyrIPolyMesh* skin = nullptr;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(2, part.elements.data(), skin, 1, nullptr, nullptr), S_OK);
  std::unique_ptr<VyrIPolyMesh> ownedSkin(skin);
  // Two hexahedra have 12 faces between them, and the common one is dropped from both sides, which
  // leaves 10.
  EXPECT_EQ(skin->GetNbTriangles(), 20);  // ten outer quadrangles, two triangles each
  // The same 12 as the nodes of the part: each node of the pair lies on an outer face.
  EXPECT_EQ(skin->GetNbVertices(), 12);

  VyrIPolyMesh* all = nullptr;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(2, part.elements.data(), all, 0, nullptr, nullptr), S_OK);
  std::unique_ptr<VyrIPolyMesh> ownedAll(all);
  // All 12 faces at two triangles each. The common face is there twice, once from each hexahedron,
  // where the polyhedral body would hold it once.
  EXPECT_EQ(all->GetNbTriangles(), 24);
}

TEST(PolyMeshServices, QuadMeshesImportAsQuadranglesAndTriangles)
{
  VyrPolyTriQuadMeshImpl quads;
  const double points[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  for (const auto& p : points)
    quads.AddVertex(p);
  quads.AddQuadrangle(1, 2, 5, 4);
  quads.AddQuadrangle(2, 3, 6, 5);
  quads.AddTriangle(4, 5, 6);
  // The call still succeeds, so one bad triangle does not stop the import of the rest.
  quads.AddTriangle(4, 5, 99);  // a vertex number the mesh lacks: left out
  Part part;
  ASSERT_EQ(VyrQelPolyMeshServices::ImportQuadMesh(&quads, part.part), S_OK);
  EXPECT_EQ(CountByName(part.part), (std::map<std::string, int>{{"QD4", 2}, {"TR3", 1}}));

  // A triangle mesh copies into a tri/quad container unchanged.
  VyrPolyMeshImpl triangles;
  for (const auto& p : points)
    triangles.AddVertex(p);
  triangles.AddTriangle(1, 2, 5);
  VyrPolyTriQuadMeshImpl copy;
  ASSERT_EQ(VyrQelPolyMeshServices::PolyMeshToPolyTriQuadMesh(&triangles, &copy), S_OK);
  // Vertices that no triangle uses are copied as well, so the vertex numbers stay as they were.
  EXPECT_EQ(copy.GetNbVertices(), 6);
  int v[3] = {0, 0, 0};
  ASSERT_TRUE(copy.GetTriangle(1, v));
  EXPECT_EQ(v[2], 5);

  // Errors and empty inputs.
  VyrIPolyMesh* mesh = reinterpret_cast<VyrIPolyMesh*>(&part);
  // The pointer starts as something other than null, so the next check shows that a refused call
  // clears it.
  EXPECT_EQ(VyrQelPolyMeshServices::ExportMesh(0, nullptr, mesh, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(mesh, nullptr);
  Part empty;
  EXPECT_EQ(VyrQelPolyMeshServices::ExportMesh(empty.part, mesh, 0, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(VyrQelPolyMeshServices::ImportTriaMesh(&triangles, nullptr), E_INVALIDARG);
  VyrPolyMeshImpl none;
  // A mesh with nothing in it is a failure on import, while an empty part on export is S_FALSE.
  EXPECT_EQ(VyrQelPolyMeshServices::ImportTriaMesh(&none, empty.part), E_FAIL);
  EXPECT_EQ(VyrQelPolyMeshServices::PolyMeshToPolyTriQuadMesh(nullptr, &copy), E_INVALIDARG);
}
