// The topology of a built part answers which of its objects stand on a list of CAD cells: the
// vertices and edges built on them, and the active domains over faces, each once.
#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopEdge.h"
#include "VyrObject.h"
#include "VyrQelTopManager.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The cells of one dimension of a body, with the part's support path for each.
struct Cells
{
  Cells(const VyrBody_var& body, int dimension, VyrQelPath* path)
  {
    for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
    {
      list.Append(body->GetCell(dimension, i));
      paths.push_back(path);
    }
  }
  VyrListPtrVyrCell list;
  std::vector<VyrQelPath*> paths;
};
}  // namespace

TEST(TopologyObjects, CellsGiveTheirVerticesEdgesAndActiveDomainsOnce)
{
  // Two 30 x 30 faces side by side: seven edges of 210 in all, six vertices.
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  VyrTestHostPart part(body, "grid");
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  ASSERT_EQ(mesher->Init(part.Part()), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK);
  auto* topology = dynamic_cast<VyrQelExtITopology*>(mesher->GetTopology());
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  VyrQelPath* path = part.Part()->GetSupport(1);
  ASSERT_NE(path, nullptr);

  // Every CAD vertex has its vertex, every CAD edge the basic edges laid on it.
  const Cells vertices(body, 0, path);
  VyrQelListOfTopologicalObject out(1);
  ASSERT_EQ(topology->GetTopologicalObject(vertices.list, const_cast<VyrQelPath**>(vertices.paths.data()), 0, out),
            S_OK);
  EXPECT_EQ(out.Size(), 6);
  const Cells edges(body, 1, path);
  VyrQelListOfTopologicalObject basic(1);
  ASSERT_EQ(topology->GetTopologicalObject(edges.list, const_cast<VyrQelPath**>(edges.paths.data()), 0, basic),
            S_OK);
  double length = 0.0;
  for (VyrQelTopologicalObject* edge : basic)
    length += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
  EXPECT_NEAR(length, 210.0, 1e-6 * 210.0);

  // Over the faces, mode 2 lists each active domain once, however many faces it spans; mode 0 the
  // domain made of exactly the connected faces, which here is the only one when they were grouped.
  const Cells faces(body, 2, path);
  VyrQelPath** facePaths = const_cast<VyrQelPath**>(faces.paths.data());
  const int domains = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
  VyrQelListOfTopologicalObject listed(1);
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 2, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);
  for (VyrQelTopologicalObject* domain : listed)
    EXPECT_TRUE(domain->IsActive());
  VyrQelListOfTopologicalObject exact(1);
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 0, exact), S_OK);
  EXPECT_EQ(exact.Size(), domains == 1 ? 1 : 0);
  // What the list held stays, and takes part in the duplicate removal.
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 2, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);

  // No cell leaves the list as it is; no paths fail; a volume is not a cell to map.
  const VyrListPtrVyrCell none;
  EXPECT_EQ(topology->GetTopologicalObject(none, nullptr, 0, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);
  EXPECT_EQ(topology->GetTopologicalObject(faces.list, nullptr, 0, listed), E_FAIL);
  VyrBody_var box = VyrBodyBuilder::Box(10.0, 10.0, 10.0);
  VyrListPtrVyrCell mixed;
  mixed.Append(body->GetCell(0, 1));
  mixed.Append(box->GetCell(3, 1));
  VyrQelPath* mixedPaths[2] = {path, path};
  VyrQelListOfTopologicalObject partial(1);
  EXPECT_EQ(topology->GetTopologicalObject(mixed, mixedPaths, 0, partial), E_NOTIMPL);
  EXPECT_EQ(partial.Size(), 1);  // the vertex found before the volume
  path->Release();
}
