// Mesh parts: their components from the mesher, typed parameters, errors, streams and edition.
#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamManager.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfMeshPartServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelStreamServices.h"
#include "VyrQelTieServices.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// A mesher feature whose factory makes a "Topology" component once and answers itself for "Mesh".
class TestMesherFactory : public VyrIQelMeshPartFactory
{
  VYR_DECLARE_CLASS(TestMesherFactory)

public:
  ~TestMesherFactory() override
  {
    if (_topology)
      _topology->Release();
  }
  HRESULT InitializeMeshPart(VyrIQelMeshPart*) override
  {
    ++initialized;
    return S_OK;
  }
  // Hands out pointers without adding a reference for the caller. "Mesh" gives the object this
  // extension sits on, "Topology" gives a component owned by the factory, and null for other names
  // tells the part that the mesher has no such component.
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name) override
  {
    if (name.Str() == "Mesh")
      return GetExtendedObject();
    if (name.Str() == "Topology")
    {
      // Created on the first request and then reused, so a later request, even after a host
      // component has been set and removed, gets the same pointer. The reference from new stays
      // with the factory until its destructor.
      if (!_topology)
        _topology = new VyrObject("TestTopology");
      return _topology;
    }
    return nullptr;
  }
  int initialized = 0;

private:
  VyrBaseUnknown* _topology = nullptr;
};

// The type name "TestMesher" must match the one Part gives to its VyrObject, since that is what
// ties this factory to the mesher object.
VYR_DEFINE_EXTENSION(TestMesherFactory, VyrIQelMeshPartFactory, "TestMesher");
VYR_REGISTER_BOA(VyrIQelMeshPartFactory, TestMesherFactory);

namespace
{
// Set-up shared by the tests below: each builds its own manager, mesher and part, so no parameter,
// error or stream set on one part reaches another test.
struct Part
{
  Part()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    // The mesher has to exist before the part, which receives it at creation.
    mesher = new VyrObject("TestMesher");
    manager->CreateMeshPart("surface", "2D", mesher, part);
  }
  // Gives back the three references taken in the constructor, the mesher last because the part was
  // built on it. Pointers that a test obtains with a reference of its own must be released before
  // this runs.
  ~Part()
  {
    part->Release();
    manager->Release();
    mesher->Release();
  }
  VyrIQelMeshManager* manager = nullptr;
  VyrBaseUnknown* mesher = nullptr;
  VyrIQelMeshPart* part = nullptr;
};
}  // namespace

TEST(MeshPart, ComponentsComeFromTheMesher)
{
  Part p;
  EXPECT_EQ(p.part->IsATypeOf("2D"), 1);
  EXPECT_EQ(p.part->IsATypeOf("1D"), 0);
  // These getters lend their pointers: the test compares them and releases none.
  EXPECT_EQ(p.part->GetMesher(), p.mesher);
  EXPECT_EQ(p.manager->FindMeshPart("surface"), p.part);
  EXPECT_EQ(VyrQelMeshManagerServices::GetManagerFrom(p.part), p.manager);
  VyrBaseUnknown* topology = p.part->GetComponent("Topology");
  ASSERT_NE(topology, nullptr);
  EXPECT_EQ(p.part->GetComponent("Topology"), topology);
  EXPECT_EQ(p.part->GetComponent("Mesh"), p.mesher);
  // The factory answers null for this name, and the part passes that on.
  EXPECT_EQ(p.part->GetComponent("Other"), nullptr);

  // A component the host sets is found first; removing it lets the mesher's answer again.
  VyrObject* own = new VyrObject("TestTopology");
  ASSERT_EQ(p.part->SetComponent("Topology", own), S_OK);
  EXPECT_EQ(p.part->GetComponent("Topology"), own);
  p.part->RemoveComponent("Topology");
  EXPECT_EQ(p.part->GetComponent("Topology"), topology);
  // This is the test's own reference from new. It is held past RemoveComponent so that the pointer
  // stays valid for the whole exchange.
  own->Release();

  // Attaches an object to a component under a second name, here the topology object under
  // "VertexUV" of "Mesh".
  ASSERT_EQ(p.part->SetComponentObject("Mesh", "VertexUV", topology), S_OK);
  VyrBaseUnknown* uv = p.part->GetComponentObject("Mesh", "VertexUV");
  EXPECT_EQ(uv, topology);
  // Unlike GetComponent, GetComponentObject returns a reference that the caller must release.
  uv->Release();
  EXPECT_EQ(p.part->GetComponentObject("Mesh", "Other"), nullptr);
}

TEST(MeshPart, ParametersAreTypedAndNamedByGroup)
{
  Part p;
  int version = 7;
  // The type of the third argument selects the parameter type, so the same call serves int, double
  // and integer lists.
  EXPECT_EQ(p.part->GetParameter("Mesh", "MeshabilityVersion", version), E_FAIL);
  EXPECT_EQ(version, 7);  // an absent parameter leaves the preset value
  ASSERT_EQ(p.part->SetParameter("Mesh", "MeshabilityVersion", 2), S_OK);
  ASSERT_EQ(p.part->SetParameter("Mesh", "MeshabilityTags", std::vector<int>{3, 1, 4}), S_OK);
  ASSERT_EQ(p.part->SetParameter("Mesh", "AutomaticMeshCaptureTolValue", 0.5), S_OK);
  EXPECT_EQ(p.part->GetParameter("Mesh", "MeshabilityVersion", version), S_OK);
  EXPECT_EQ(version, 2);
  std::vector<int> tags;
  EXPECT_EQ(p.part->GetParameter("Mesh", "MeshabilityTags", tags), S_OK);
  EXPECT_EQ(tags, (std::vector<int>{3, 1, 4}));
  double tolerance = 0.0;
  EXPECT_EQ(p.part->GetParameter("Mesh", "AutomaticMeshCaptureTolValue", tolerance), S_OK);
  EXPECT_EQ(tolerance, 0.5);
  // The same name in another group is another parameter; a parameter read as another type is refused.
  EXPECT_EQ(p.part->GetParameter("Topology", "MeshabilityVersion", version), E_FAIL);
  // The two failures differ: E_FAIL means that the group holds no such name, E_INVALIDARG that the
  // name exists with another type. Here an int is asked for as a double.
  EXPECT_EQ(p.part->GetParameter("Mesh", "MeshabilityVersion", tolerance), E_INVALIDARG);

  // The mesher writes through the private interface into the same store.
  VyrIQelMeshPartPrivate* intimate = nullptr;
  // QueryInterface adds a reference, given back at the end of the test.
  ASSERT_EQ(p.part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&intimate)), S_OK);
  ASSERT_EQ(intimate->SetParameter("Topology", "SagVersion", 3), S_OK);
  int sag = 0;
  EXPECT_EQ(p.part->GetParameter("Topology", "SagVersion", sag), S_OK);
  EXPECT_EQ(sag, 3);
  // The integer lists too, both ways.
  std::vector<int> stored;
  EXPECT_EQ(intimate->GetParameter("Mesh", "MeshabilityTags", stored), S_OK);
  EXPECT_EQ(stored, (std::vector<int>{3, 1, 4}));
  ASSERT_EQ(intimate->SetParameter("Mesh", "MeshabilityTags", std::vector<int>{1, 9, 0, 0}), S_OK);
  EXPECT_EQ(p.part->GetParameter("Mesh", "MeshabilityTags", tags), S_OK);
  EXPECT_EQ(tags, (std::vector<int>{1, 9, 0, 0}));
  EXPECT_EQ(intimate->GetParameter("Mesh", "MeshabilityVersion", stored), E_INVALIDARG);
  EXPECT_EQ(intimate->GetParameter("Mesh", "NoSuchList", stored), E_FAIL);
  // The stored list has been {1, 9, 0, 0} since the last write, so finding {3, 1, 4} here shows
  // that neither failed read touched the output.
  EXPECT_EQ(stored, (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(intimate->GetMeshPart(), p.part);
  VyrIQelMeshManager* manager = intimate->GetMeshManager();
  EXPECT_EQ(manager, p.manager);
  // The private interface returns the manager with a reference to release, whereas GetManagerFrom
  // above does not.
  manager->Release();

  EXPECT_EQ(intimate->OpenEdition(1), S_OK);
  // Opening an edition that is already open changes nothing and reports S_FALSE. The steps then
  // run in order: open, export completed, closed.
  EXPECT_EQ(intimate->OpenEdition(1), S_FALSE);
  EXPECT_EQ(intimate->ExportCompleted(), S_OK);
  EXPECT_EQ(intimate->GetEdition(), VyrIQelMeshPartPrivate::Edition::Exported);
  EXPECT_EQ(intimate->Close(1, 0, 1, 0), S_OK);
  EXPECT_EQ(intimate->GetEdition(), VyrIQelMeshPartPrivate::Edition::Closed);
  EXPECT_TRUE(p.part->IsUpToDate());
  intimate->Release();
}

TEST(MeshPart, ErrorsAreAttachedAndClearedAtARequestsStart)
{
  Part p;
  // Errors are kept in the order reported and numbered from 0, so the rules error is GetError(0)
  // and the topology error GetError(1).
  EXPECT_EQ(VyrQelError::ReportError("RuleERR_0005", "VyrQelRulesError", p.part, 2), S_OK);
  EXPECT_EQ(VyrQelError::ReportError("TopologyERR_0011", "VyrQelTopologyErrors", p.part, 3), S_OK);
  ASSERT_EQ(p.part->GetNumberOfErrors(), 2);
  EXPECT_EQ(p.part->GetError(0)->GetKey(), "RuleERR_0005");
  EXPECT_EQ(p.part->GetError(1)->GetCatalog(), "VyrQelTopologyErrors");
  ASSERT_EQ(VyrQelErrorServices::RemoveErrors(p.part, 0, 1), S_OK);
  EXPECT_EQ(p.part->GetNumberOfErrors(), 0);
  // The part's list is already empty here. This call takes no part, so it clears reports held
  // outside any one part.
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(MeshPart, EachComponentKeepsItsOwnStream)
{
  Part p;
  VyrBaseUnknown* topology = p.part->GetComponent("Topology");
  // With 0 as last argument the call looks for an existing stream and gives null if there is none;
  // with 1 it creates the stream.
  EXPECT_EQ(VyrQelStreamServices::GetStreamForFeature(p.part, topology, 0), nullptr);  // nothing stored

  const unsigned char bytes[] = {1, 2, 3, 4, 5};
  VyrIQelStreamAccess* writer = VyrQelStreamServices::GetStreamForFeature(p.part, topology, 1);
  ASSERT_NE(writer, nullptr);
  ASSERT_EQ(writer->SetBuffer(sizeof bytes, bytes), S_OK);
  writer->Release();
  // A component can be named by pointer or by string. The topology stream is written through the
  // pointer above and read back by name below, which shows that both lead to the same stream.
  VyrIQelStreamAccess* studio = VyrQelStreamServices::GetStreamForFeature(p.part, "Mesh", 1);
  ASSERT_NE(studio, nullptr);
  // Two bytes here against five for the topology, so a mix-up between the two streams would show
  // in the lengths.
  studio->SetBuffer(2, bytes);
  studio->Release();

  VyrIQelStreamAccess* reader = VyrQelStreamServices::GetStreamForFeature(p.part, "Topology", 0);
  ASSERT_NE(reader, nullptr);
  std::uint32_t length = 0;
  const unsigned char* stored = nullptr;
  reader->GetBuffer(length, stored);
  ASSERT_EQ(length, sizeof bytes);
  EXPECT_EQ(std::memcmp(stored, bytes, sizeof bytes), 0);

  VyrIQelStreamManager* manager = VyrQelStreamServices::GetStreamManager(p.part, topology);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->DropStream(), S_OK);
  // The first drop removed the stream, so the second finds nothing to do and says so with S_FALSE.
  EXPECT_EQ(manager->DropStream(), S_FALSE);
  manager->Release();
  // The reader obtained before the drop is still a valid object, now of size 0, and must still be
  // released.
  EXPECT_EQ(reader->GetSize(), 0u);
  reader->Release();
  // A new lookup, in contrast, finds no stream at all.
  EXPECT_EQ(VyrQelStreamServices::GetStreamForFeature(p.part, "Topology", 0), nullptr);
  VyrIQelStreamAccess* kept = VyrQelStreamServices::GetStreamForFeature(p.part, "Mesh", 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetSize(), 2u);
  kept->Release();
  // A component the part does not hold has no stream.
  EXPECT_EQ(VyrQelStreamServices::GetStreamForFeature(p.part, "Other", 1), nullptr);
}

TEST(MeshPart, FatherPartsComeBackFromTheirPaths)
{
  Part p;
  VyrIQelMeshPart* father = nullptr;
  ASSERT_EQ(p.manager->CreateMeshPart("shell", "2D", nullptr, father), S_OK);
  VyrQelListOfPath* paths = nullptr;
  // With no father the call returns S_FALSE and leaves the pointer null, so there is no list to
  // delete.
  EXPECT_EQ(p.part->GetFatherMeshParts(paths), S_FALSE);
  EXPECT_EQ(paths, nullptr);
  ASSERT_EQ(p.part->AddFatherMeshPart(father), S_OK);
  // Adding the same father twice is not an error but has no effect: the list read back below holds
  // one part.
  EXPECT_EQ(p.part->AddFatherMeshPart(father), S_FALSE);
  ASSERT_EQ(p.part->GetFatherMeshParts(paths), S_OK);
  ASSERT_NE(paths, nullptr);
  VyrQelListOfMeshPart parts;
  ASSERT_EQ(VyrQelListOfMeshPartServices::Append(*paths, parts), S_OK);
  // GetFatherMeshParts allocates the list and the caller deletes it, here once the paths have been
  // turned back into parts.
  delete paths;
  ASSERT_EQ(parts.Size(), 1);
  // These lists count from 1, which lets Locate return 0 for a part that is absent.
  EXPECT_EQ(parts[1], father);
  EXPECT_EQ(parts.Locate(father), 1);
  EXPECT_EQ(parts.Locate(p.part), 0);
  father->Release();
}

TEST(MeshPart, ParentGeometryIsKeptUntilReplaced)
{
  Part p;
  EXPECT_EQ(VyrQelMeshPartServicesPrivate::GetNumberOfGeometryParents(p.part), 0);
  VyrQelListOfPath geometry;
  auto* face = new VyrQelPath();
  geometry.Append(face);
  // The list took its own reference in Append, so the test can drop the one from new at once.
  face->Release();
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::SetParentGeometry(p.part, geometry), S_OK);
  geometry.RemoveAll();  // the part keeps its own references
  EXPECT_EQ(VyrQelMeshPartServicesPrivate::GetNumberOfGeometryParents(p.part), 1);
  VyrQelListOfPath* kept = nullptr;
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::GetParentGeometry(p.part, kept), S_OK);
  ASSERT_EQ(kept->Size(), 1);
  // Sets the part's geometry from the list the part itself returned. The count stays at 1, because
  // setting replaces the former list and does not add to it.
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::SetParentGeometry(p.part, *kept), S_OK);
  EXPECT_EQ(VyrQelMeshPartServicesPrivate::GetNumberOfGeometryParents(p.part), 1);
  // The returned list belongs to the caller.
  delete kept;
}

TEST(MeshPart, TiesBindEntitySetsUntilRemoved)
{
  Part p;
  VyrIQelMesh* mesh = p.part->GetMesh();
  const double xyz[3] = {0, 0, 0};
  VyrQelNode *a = nullptr, *b = nullptr;
  mesh->CreateNode(p.part, xyz, a);
  // Both nodes lie at the same point but are separate objects, so the checks below tell them apart
  // by pointer and not by position.
  mesh->CreateNode(p.part, xyz, b);
  VyrQelListOfFEEntities master, slave, none;
  auto* masters = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  // AddNodes takes a count and an array of node pointers; the address of one pointer serves as an
  // array of one.
  masters->AddNodes(1, &a);
  master.Append(masters);
  masters->Release();
  auto* slaves = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  slaves->AddNodes(1, &b);
  slave.Append(slaves);
  slaves->Release();

  VyrIQelTie_var tie;
  // A tie needs entities on both sides, so an empty slave list is refused.
  EXPECT_EQ(VyrQelTieServices::CreateTie(p.part, master, none, tie), E_INVALIDARG);
  ASSERT_EQ(VyrQelTieServices::CreateTie(p.part, master, slave, tie), S_OK);
  ASSERT_TRUE(tie);
  // Two numberings meet here: the entity list starts at 1, the node array inside an entity set at
  // 0.
  EXPECT_EQ(tie->GetSlave()[1]->GetNodes()[0], b);
  std::vector<VyrIQelTie*> ties;
  VyrQelTieServices::GetTies(p.part, ties);
  ASSERT_EQ(ties.size(), 1u);
  // The cast takes the raw pointer out of the handle, so this compares identity: the part lists
  // the very tie that was created.
  EXPECT_EQ(ties[0], static_cast<VyrIQelTie*>(tie));
  EXPECT_EQ(VyrQelTieServices::RemoveAllTies(p.part), S_OK);
  // Nothing is left to remove, hence S_FALSE.
  EXPECT_EQ(VyrQelTieServices::RemoveAllTies(p.part), S_FALSE);
  EXPECT_EQ(tie->GetMeshPart(), p.part);  // the handle keeps the tie alive
}
