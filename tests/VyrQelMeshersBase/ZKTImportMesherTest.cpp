// The import mesher of simulation models: it meshes nothing and tells the dimension of the imported
// mesh from its first element.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelZKTImportMesherImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a mesh part whose feature answers for the mesher under test, then lets a test add nodes
// and elements by hand, as an import would leave them. Nodes must come before Element, which takes
// its nodes from the front of the shared list. Answers then puts the type question to the mesher
// with the part in that state.
struct ImportedPart
{
  ImportedPart()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    feature = new VyrObject("VyrQelZKTImportMesher_Memory");
    manager->CreateMeshPart("model", "3D", feature, part);
    feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher));
  }
  ~ImportedPart()
  {
    // Both checks are needed: the domain exists only once Element has run, and the mesher stays
    // null if the feature does not give out the interface.
    if (domain)
      domain->Release();
    if (mesher)
      mesher->Release();
    part->Release();
    feature->Release();
    manager->Release();
  }
  void Nodes(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      // Integer divisions walk the corners of a unit cube, four to a layer: i = 5 gives (1, 0, 1),
      // and eight nodes fill one cube.
      const double xyz[3] = {double(i % 2), double(i / 2 % 2), double(i / 4)};
      VyrQelNode* node = nullptr;
      part->GetMesh()->CreateNode(part, xyz, node);
      nodes.push_back(node);
    }
  }
  // Uses the first count nodes of the list, so at least that many must exist. Two elements of one
  // part therefore share their leading nodes.
  void Element(const char* name, int count)
  {
    // Made on first use and kept for later elements, so a part with nodes only has no domain at
    // all.
    if (!domain)
      part->GetMesh()->CreateDomain(part, domain);
    VyrQelElement* element = nullptr;
    part->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(name), count, nodes.data(),
                                   element);
  }
  int Answers(const char* type) const { return mesher->IsATypeOf(part, type); }

  VyrIQelMeshManager* manager = nullptr;
  VyrObject* feature = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesher* mesher = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  std::vector<VyrQelNode*> nodes;
};
}  // namespace

TEST(ZKTImportMesher, MeshesNothingAndChecksThePartOnly)
{
  ImportedPart model;
  ASSERT_NE(model.mesher, nullptr);
  EXPECT_EQ(model.mesher->Mesh(model.part), S_OK);
  EXPECT_EQ(model.mesher->Check(model.part), S_OK);
  EXPECT_EQ(model.mesher->Mesh(nullptr), E_INVALIDARG);
  EXPECT_EQ(model.mesher->Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(model.mesher->BeforeUpdating(model.part), S_OK);
  EXPECT_EQ(model.mesher->BeforeUpdating(nullptr), E_INVALIDARG);
  // Closing and removing have nothing to give back.
  EXPECT_EQ(model.mesher->CloseEdition(), S_OK);
  EXPECT_EQ(model.mesher->Remove(), S_OK);
  // The successful Mesh call above added no element.
  EXPECT_EQ(model.part->GetMesh()->GetNumberOfElements(), 0);
}

TEST(ZKTImportMesher, TheFirstElementTellsTheDimension)
{
  ImportedPart empty;
  EXPECT_EQ(empty.Answers("Node"), 0);
  EXPECT_EQ(empty.Answers("2D"), 0);

  ImportedPart nodesOnly;
  nodesOnly.Nodes(3);
  EXPECT_EQ(nodesOnly.Answers("Node"), 1);
  EXPECT_EQ(nodesOnly.Answers("0D"), 0);

  // A shell element first: the solid after it does not count.
  ImportedPart shell;
  shell.Nodes(8);
  shell.Element("TR3", 3);
  shell.Element("HE8", 8);
  EXPECT_EQ(shell.Answers("2D"), 1);
  EXPECT_EQ(shell.Answers("3D"), 0);
  EXPECT_EQ(shell.Answers("Connection"), 0);
  // Eight nodes are present, yet the answer is 0: "Node" holds only while the part has no element.
  EXPECT_EQ(shell.Answers("Node"), 0);

  ImportedPart beam;
  beam.Nodes(2);
  beam.Element("BAR", 2);
  EXPECT_EQ(beam.Answers("1D"), 1);
  EXPECT_EQ(beam.Answers("0D"), 0);

  // Elements the mesh model cannot make here: one without type descriptor is a point of unknown
  // node count, one without nodes a connection.
  const struct
  {
    const char* type;
    int dimension, nodes, answer;
  } cases[] = {{"0D", 0, -1, 1}, {"Connection", 0, -1, 0}, {"Connection", 1, 0, 1},
               {"1D", 1, 0, 1},  {"Shell", 2, 3, 0}};
  // Asked directly with dimension and node count, so no part is needed. Dimension 1 with 0 nodes
  // answers both "Connection" and "1D", and the word "Shell" gets 0 even for dimension 2.
  for (const auto& c : cases)
    EXPECT_EQ(VyrQelZKTImportMesherImpl::IsOfType(c.type, c.dimension, c.nodes), c.answer) << c.type;
}
