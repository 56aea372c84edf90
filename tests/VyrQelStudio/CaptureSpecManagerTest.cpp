// The capture spec manager of a studio of mesh: which specs it keeps, the node table that gives each
// captured host node to one partition, the conflicts it finds when two partitions claim a node, and
// the host mesh parts the captures take their nodes from.
#include "VyrFillDictionary.h"
#include "VyrHandle.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// A capture spec as the manager sees it: its late type names a capture, and it is of the kind of
// the studio's capture objects.
class TestCaptureSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(TestCaptureSpec)

public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT CheckMeshSizes(VyrIQelStudio*) override
  {
    ++sizeChecks;
    return E_FAIL;  // the manager ignores it
  }
  int sizeChecks = 0;
};
VYR_DEFINE_EXTENSION(TestCaptureSpec, VyrQelExtIStSpec, "VyrQelStudioCaptureSpecObj");

namespace
{
// Any other spec.
class PlainSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

// A host mesh with the studio's own part and a "wire" part holding a strip of three quadrangles
// on nodes 1..8 (bottom row 1..4, top row 5..8); and a studio of mesh on the own part.
struct CaptureFixture
{
  CaptureFixture()
  {
    VyrQelMeshManagerServices::CreateManager(host);
    host->CreateMeshPart("plate", "2D", nullptr, own);
    host->CreateMeshPart("wire", "2D", nullptr, wire);
    VyrIQelMesh* mesh = host->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(wire, domain);
    std::vector<VyrQelNode*> nodes;
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 4; ++i)
      {
        const double xyz[3] = {double(i), double(row), 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(wire, xyz, node);
        nodes.push_back(node);
      }
    VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
    for (int i = 0; i < 3; ++i)
    {
      VyrQelNode* corners[4] = {nodes[i], nodes[i + 1], nodes[i + 5], nodes[i + 4]};
      VyrQelElement* element = nullptr;
      mesh->CreateElement(domain, quadrangle, 4, corners, element);
      elements.push_back(element);
    }
    domain->Release();
    own->AddRef();
    test = new VyrTestStudio(new VyrQelStudioOfMesh(host), own);
    specsManager = new VyrQelStSpecsManager();
    specsManager->Initialize(test->studio);
    manager = new VyrQelStCaptureSpecManager(specsManager);
  }
  ~CaptureFixture()
  {
    manager->Release();
    specsManager->Release();
    for (VyrQelExtIStSpec* spec : specs)
      spec->Release();
    test->studio->Remove();
    delete test;
    wire->Release();
    own->Release();
    host->Release();
  }
  CaptureFixture(const CaptureFixture&) = delete;
  CaptureFixture& operator=(const CaptureFixture&) = delete;

  template <class Partition>
  Partition* AddPartition(unsigned int tag)
  {
    auto* partition = new Partition();
    partition->SetTag(tag);
    partition->Initialize(test->studio, 0, nullptr, nullptr);
    partition->Release();
    return partition;
  }

  // A capture spec on an edge partition and its two vertex partitions, with the host identifiers
  // of its end nodes, captured element edges and internal nodes; registered with the internal tag.
  template <class Spec = TestCaptureSpec>
  Spec* NewSpec(VyrIQelStPartition* edge, VyrIQelStPartition* first, VyrIQelStPartition* last, int firstNode,
                int lastNode, std::vector<int> edgeElements = {}, std::vector<int> edgeNumbers = {},
                std::vector<int> internal = {})
  {
    auto* spec = new Spec();
    spec->SetStudio(test->studio);
    VyrQelStListOfPartitions list(10);
    for (VyrIQelStPartition* partition : {edge, first, last})
      if (partition)
        list.Add(partition);
    spec->SetPartitions(list);
    spec->SetLocalSpecification(VyrUnicodeString("FirstNode"), 1, &firstNode);
    spec->SetLocalSpecification(VyrUnicodeString("LastNode"), 1, &lastNode);
    if (!edgeElements.empty())
    {
      spec->SetLocalSpecification(VyrUnicodeString("MeshEdges"), int(edgeElements.size()), edgeElements.data());
      spec->SetLocalSpecification(VyrUnicodeString("EdgesNumber"), int(edgeNumbers.size()), edgeNumbers.data());
    }
    if (!internal.empty())
      spec->SetLocalSpecification(VyrUnicodeString("InternalNodes"), int(internal.size()), internal.data());
    spec->SetInternalTag(static_cast<unsigned int>(specs.size() + 1));
    specs.push_back(spec);
    return spec;
  }

  VyrIQelMeshManager* host = nullptr;
  VyrIQelMeshPart* own = nullptr;
  VyrIQelMeshPart* wire = nullptr;
  std::vector<VyrQelElement*> elements;
  VyrTestStudio* test = nullptr;
  VyrQelStSpecsManager* specsManager = nullptr;
  VyrQelStCaptureSpecManager* manager = nullptr;
  std::vector<VyrQelExtIStSpec*> specs;
};

std::vector<VyrIQelStSpec*> Items(const VyrQelList<VyrIQelStSpec>& list)
{
  return std::vector<VyrIQelStSpec*>(list.begin(), list.end());
}
}  // namespace

TEST(CaptureSpecManager, OnlyCaptureSpecsAreKeptAndTheTableGivesEachNodeToItsPartition)
{
  const int census = VyrQelTraceServices::GetCensusCount("VyrQelStCaptureSpecManager");
  {
    CaptureFixture f;
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStCaptureSpecManager"), census + 1);
    auto* edge = f.AddPartition<VyrQelExtIStPartition1D>(1);
    auto* v1 = f.AddPartition<VyrQelExtIStPartition0D>(2);
    auto* v2 = f.AddPartition<VyrQelExtIStPartition0D>(3);

    // A spec whose late type names no capture is not the manager's.
    VyrQelExtIStSpec* plain = f.NewSpec<PlainSpec>(edge, v1, v2, 1, 4);
    EXPECT_EQ(f.manager->RegisterSpec(plain), S_FALSE);
    EXPECT_EQ(f.manager->UnRegisterSpec(plain), S_FALSE);
    VyrQelHashPTab* table = nullptr;
    VyrQelStListOfPartitions* owners = nullptr;
    EXPECT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_FALSE);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(f.manager->RegisterSpec(nullptr), E_INVALIDARG);

    // The bottom row 1..4 along the three bottom edges, with internal node 3 named once more: the
    // ends go to the vertices, the rest to the edge, each node once.
    TestCaptureSpec* spec = f.NewSpec(edge, v1, v2, 1, 4, {1, 2, 3}, {0, 0, 0}, {3});
    EXPECT_EQ(f.manager->RegisterSpec(spec), S_OK);
    EXPECT_EQ(f.manager->RegisterSpec(spec), S_OK);  // kept once
    ASSERT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_OK);
    ASSERT_NE(table, nullptr);
    VyrIQelMesh* mesh = f.host->GetMesh();
    const std::array<std::pair<int, VyrIQelStPartition*>, 4> expected = {
      {{1, v1}, {4, v2}, {2, edge}, {3, edge}}};
    ASSERT_EQ(table->Size(), 4);
    ASSERT_EQ(owners->GetNumberOf(), 4);
    for (const auto& [tag, partition] : expected)
    {
      const int index = table->Find(mesh->FindNode(tag));
      ASSERT_GE(index, 0) << tag;
      EXPECT_EQ((*owners)[index], partition) << tag;
    }

    // Checking the sizes asks each registered capture spec, whatever it answers.
    EXPECT_EQ(f.manager->CheckMeshSizes(nullptr), E_INVALIDARG);
    EXPECT_EQ(f.manager->CheckMeshSizes(f.test->studio), S_OK);
    EXPECT_EQ(spec->sizeChecks, 1);

    // Taking out a spec never registered still drops the table; taking out the specification empties the list.
    TestCaptureSpec* stranger = f.NewSpec(edge, v1, v2, 1, 4);
    EXPECT_EQ(f.manager->UnRegisterSpec(stranger), E_UNEXPECTED);
    ASSERT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_OK);  // rebuilt
    EXPECT_EQ(table->Size(), 4);
    EXPECT_EQ(f.manager->UnRegisterSpec(spec), S_OK);
    EXPECT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_FALSE);
    VyrQelList<VyrIQelStSpec> bad;
    EXPECT_EQ(f.manager->CheckAllCapture(bad), S_FALSE);
    EXPECT_EQ(bad.Size(), 0);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStCaptureSpecManager"), census);
}

TEST(CaptureSpecManager, ANodeClaimedByTwoPartitionsMakesBothCaptureSpecsBad)
{
  CaptureFixture f;
  auto* e1 = f.AddPartition<VyrQelExtIStPartition1D>(1);
  auto* e2 = f.AddPartition<VyrQelExtIStPartition1D>(2);
  auto* e3 = f.AddPartition<VyrQelExtIStPartition1D>(3);
  auto* v1 = f.AddPartition<VyrQelExtIStPartition0D>(11);
  auto* v2 = f.AddPartition<VyrQelExtIStPartition0D>(12);
  auto* v3 = f.AddPartition<VyrQelExtIStPartition0D>(13);
  auto* v4 = f.AddPartition<VyrQelExtIStPartition0D>(14);

  // a: 1 -> 2 along the first bottom edge; b: 2 -> 3 sharing node 2 on the same vertex v2.
  TestCaptureSpec* a = f.NewSpec(e1, v1, v2, 1, 2, {1}, {0});
  TestCaptureSpec* b = f.NewSpec(e2, v2, v3, 2, 3, {2}, {0});
  ASSERT_EQ(f.manager->RegisterSpec(a), S_OK);
  ASSERT_EQ(f.manager->RegisterSpec(b), S_OK);
  VyrQelList<VyrIQelStSpec> bad;
  EXPECT_EQ(f.manager->CheckAllCapture(bad), S_OK);
  EXPECT_EQ(bad.Size(), 0);

  // c claims node 3 for another vertex; b holds v3 as its active spec, so both are bad.
  auto* own = dynamic_cast<VyrQelExtIStPartition*>(v3->GetImpl());
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->AddSpec(b), S_OK);
  ASSERT_EQ(own->ActiveSpec(b), S_OK);
  TestCaptureSpec* c = f.NewSpec(e3, v4, nullptr, 3, 0);
  ASSERT_EQ(f.manager->RegisterSpec(c), S_OK);
  EXPECT_EQ(f.manager->CheckAllCapture(bad), S_OK);
  EXPECT_EQ(Items(bad), (std::vector<VyrIQelStSpec*>{c, b}));

  // The manager's own table was filled without telling anyone, and CheckAllCapture left it alone.
  VyrQelHashPTab* table = nullptr;
  VyrQelStListOfPartitions* owners = nullptr;
  ASSERT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_OK);
  EXPECT_EQ((*owners)[table->Find(f.host->GetMesh()->FindNode(3))], v3);

  // An unregistered spec takes no part in the check.
  c->SetInternalTag(0);
  EXPECT_EQ(f.manager->CheckAllCapture(bad), S_OK);
  EXPECT_EQ(bad.Size(), 0);

  f.manager->Reset();
  EXPECT_EQ(f.manager->CheckAllCapture(bad), S_FALSE);
}

TEST(CaptureSpecManager, CapturedMeshPartsAreTheOtherPartsOnceEach)
{
  CaptureFixture f;
  auto* edge = f.AddPartition<VyrQelExtIStPartition1D>(1);
  auto* v1 = f.AddPartition<VyrQelExtIStPartition0D>(2);
  auto* v2 = f.AddPartition<VyrQelExtIStPartition0D>(3);
  VyrQelListOfMeshPart* parts = nullptr;
  EXPECT_EQ(f.manager->GetCapturedMeshParts(parts), S_FALSE);
  EXPECT_EQ(parts, nullptr);

  // Three elements of the wire part are captured, by edges, internal nodes and end nodes.
  ASSERT_EQ(f.manager->RegisterSpec(f.NewSpec(edge, v1, v2, 1, 4, {1, 2, 3}, {0, 0, 0}, {2, 3})), S_OK);
  ASSERT_EQ(f.manager->GetCapturedMeshParts(parts), S_OK);
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->Size(), 1);
  EXPECT_TRUE((*parts)[1]->IsEqual(f.wire));
  delete parts;

  // An identifier that names no element fails the specification's check; the first specification
  // still gives the wire part.
  ASSERT_EQ(f.manager->RegisterSpec(f.NewSpec(edge, v1, v2, 1, 4, {1, 99}, {0, 0})), E_FAIL);
  ASSERT_EQ(f.manager->GetCapturedMeshParts(parts), S_OK);
  EXPECT_EQ(parts->Size(), 1);
  delete parts;
}

// A reading that fails gives nothing to the captured mesh parts: the element edges read before the
// identifier that names no element do not count, nor do the internal nodes read before one that
// names no node.
TEST(CaptureSpecManager, AFailedReadingOfACaptureGivesNoMeshPart)
{
  CaptureFixture f;
  auto* edge = f.AddPartition<VyrQelExtIStPartition1D>(1);
  auto* v1 = f.AddPartition<VyrQelExtIStPartition0D>(2);
  auto* v2 = f.AddPartition<VyrQelExtIStPartition0D>(3);
  // End nodes that name no host node, element edges 1 then 99 (none).
  ASSERT_TRUE(FAILED(f.manager->RegisterSpec(f.NewSpec(edge, v1, v2, 98, 99, {1, 99}, {0, 0}))));
  VyrQelListOfMeshPart* parts = nullptr;
  ASSERT_EQ(f.manager->GetCapturedMeshParts(parts), S_OK);
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->Size(), 0);
  delete parts;

  // Internal nodes 2 then 97 (none).
  CaptureFixture g;
  auto* edge2 = g.AddPartition<VyrQelExtIStPartition1D>(1);
  auto* w1 = g.AddPartition<VyrQelExtIStPartition0D>(2);
  auto* w2 = g.AddPartition<VyrQelExtIStPartition0D>(3);
  ASSERT_TRUE(FAILED(g.manager->RegisterSpec(g.NewSpec(edge2, w1, w2, 98, 99, {}, {}, {2, 97}))));
  ASSERT_EQ(g.manager->GetCapturedMeshParts(parts), S_OK);
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->Size(), 0);
  delete parts;
}

// The node table holds only the nodes of registered captures; and a capture whose studio has no
// host mesh cannot say where it takes its elements from, so no list of mesh parts is handed out.
TEST(CaptureSpecManager, AnUnregisteredCaptureClaimsNoNodeAndOneWithoutHostMeshGivesNoMeshParts)
{
  CaptureFixture f;
  auto* edge = f.AddPartition<VyrQelExtIStPartition1D>(1);
  auto* v1 = f.AddPartition<VyrQelExtIStPartition0D>(2);
  auto* v2 = f.AddPartition<VyrQelExtIStPartition0D>(3);
  TestCaptureSpec* waiting = f.NewSpec(edge, v1, v2, 1, 4, {1, 2, 3}, {0, 0, 0});
  waiting->SetInternalTag(0);
  EXPECT_EQ(f.manager->RegisterSpec(waiting), S_FALSE);
  VyrQelHashPTab* table = nullptr;
  VyrQelStListOfPartitions* owners = nullptr;
  ASSERT_EQ(f.manager->GetNodesPartitionsTab(table, owners), S_OK);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(owners, nullptr);
  EXPECT_EQ(owners->GetNumberOf(), 0);

  VyrTestStudio plain;
  auto* stray = new TestCaptureSpec();
  stray->SetStudio(plain.studio);
  VyrQelStListOfPartitions support(1);
  support.Add(plain.AddLinePartition(5));
  stray->SetPartitions(support);
  stray->SetInternalTag(9);
  f.specs.push_back(stray);
  f.manager->RegisterSpec(stray);
  VyrQelListOfMeshPart* parts = nullptr;
  EXPECT_EQ(f.manager->GetCapturedMeshParts(parts), E_FAIL);
  EXPECT_EQ(parts, nullptr);
  f.manager->Reset();
}
