// What the studio objects say about broken links, the searches of elements from their nodes or
// edges when a partition is named, the orientation check of the bars of an edge partition, and the
// studio's table of exported nodes.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrStudioValidator.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The number of times `text` occurs in `printed`.
int Occurrences(const std::string& printed, const std::string& text)
{
  int count = 0;
  for (std::size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1))
    ++count;
  return count;
}
}  // namespace

// Each broken link of an object weighs in its check by its own amount, and the check is quiet again
// once the link is mended.
TEST(StudioObjects, TheCheckWeighsEachBrokenLinkAndIsQuietOnceItIsMended)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* unrelated = test.AddFacePartition(2);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  auto* left = static_cast<VyrQelStFace*>(face->GetFirst(VyrQelStTypeFace));
  auto* right = static_cast<VyrQelStFace*>(left->GetNext());
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  ASSERT_TRUE(left && right && bottom);
  ASSERT_EQ(left->IsAFather(bottom), 1);
  double middle[3];
  bottom->GetCenter(middle);
  VyrQel3DPointOnSupport point(middle);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(bottom, &point, inner), S_OK);

  struct Case
  {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    const VyrQelStObject* checked;
    int weight;
  };
  const Case cases[] = {
      {"a father that lost its son", [&] { bottom->RemoveSon(left); }, [&] { bottom->AddSon(left, 2); }, left, 1},
      {"a son that does not have its father", [&] { bottom->AddSon(right, 2); }, [&] { bottom->RemoveSon(right); },
       bottom, 16},
      {"a son listed twice", [&] { bottom->AddSon(left, 2); }, [&] { bottom->RemoveSon(left); }, bottom, 64},
      {"a carrier whose inner node forgot it", [&] { inner->ForgetInterSupport(); },
       [&] { inner->SetSupport(bottom); }, bottom, 128},
      {"an inner node without carrier", [&] { inner->ForgetInterSupport(); }, [&] { inner->SetSupport(bottom); },
       inner, 256},
      {"an inner node whose carrier let it go", [&] { bottom->TakeInterOut(); }, [&] { bottom->AddInter(inner); },
       inner, 256},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.checked->Check(), 0);
    c.breakIt();
    EXPECT_EQ(c.checked->Check(), c.weight);
    c.mendIt();
    EXPECT_EQ(c.checked->Check(), 0);
  }

  // A bar in a partition unrelated to the one of its nodes weighs 4 for that father; one whose two
  // fathers are the same node weighs 8, and the node that lists it twice 64.
  VyrQelStNode* stranger = test.AddNode(unrelated, 5.0, 5.0);
  VyrQelStNode* crossing[2] = {stranger, nodes[2]};
  VyrQelStEdge* across = nullptr;
  ASSERT_EQ(unrelated->CreateEdge(2, crossing, across), S_OK);
  EXPECT_EQ(across->Check(), 4);
  VyrQelStObject::Remove(across);
  VyrQelStNode* loop[2] = {stranger, stranger};
  VyrQelStEdge* collapsed = nullptr;
  ASSERT_EQ(unrelated->CreateEdge(2, loop, collapsed), S_OK);
  EXPECT_EQ(collapsed->Check(), 8);
  EXPECT_EQ(stranger->Check(), 64);
  VyrQelStObject::Remove(collapsed);
  EXPECT_EQ(stranger->Check(), 0);
  ExpectStudioSound(*test.studio);
}

// A search from nodes or edges that names a partition finds an element of that partition or of one
// above or below it; one of an unrelated partition is passed over, with a trace line. A bar of or
// for a partition that stands apart (an orphan) is taken all the same; a face is not.
TEST(StudioObjects, ASearchThatNamesAPartitionPassesOverElementsOfUnrelatedPartitions)
{
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* below = test.AddFacePartition(2, line);
  VyrQelExtIStPartition2D* apart = test.AddFacePartition(3);
  VyrQelStNode* a = test.AddNode(line, 0.0, 0.0);
  VyrQelStNode* b = test.AddNode(line, 1.0, 0.0);
  VyrQelStNode* c = test.AddNode(below, 0.0, 1.0);
  // A bar of the unrelated partition on c and a, made first, so that the searches from c meet it
  // before the face's own bar.
  VyrQelStNode* strayEnds[2] = {c, a};
  VyrQelStEdge* stray = nullptr;
  ASSERT_EQ(apart->CreateEdge(2, strayEnds, stray), S_OK);
  VyrQelStEdge* ab = test.EdgeBetween(line, a, b);
  VyrQelStFace* triangle = test.AddFace(below, {a, b, c});
  ASSERT_TRUE(ab && triangle);
  VyrQelStEdge* ca = test.EdgeBetween(below, c, a);
  ASSERT_NE(ca, stray);
  ASSERT_EQ(triangle->IsAFather(ca), 3);
  VyrQelStObject* ends[2] = {a, b};
  short n = 0;
  VyrQelStObject** sides = triangle->GetFathers(n);
  ASSERT_EQ(n, 3);

  const std::string edgeTrace = "VyrQelStEdge::Find: Edge " + std::to_string(ab->GetInternalTag());
  const std::string faceTrace = "VyrQelStFace::Find: Face " + std::to_string(triangle->GetInternalTag());
  VyrQelStEdge* edgeFound = nullptr;
  VyrQelStFace* faceFound = nullptr;
  std::string printed = VyrTestPrinted([&] {
    edgeFound = VyrQelStEdge::Find(2, ends, below);
    faceFound = VyrQelStFace::Find(3, sides, line);
  });
  EXPECT_EQ(edgeFound, ab);
  EXPECT_EQ(faceFound, triangle);
  EXPECT_EQ(printed.find("not consistent"), std::string::npos) << printed;

  printed = VyrTestPrinted([&] {
    edgeFound = VyrQelStEdge::Find(2, ends, apart);
    faceFound = VyrQelStFace::Find(3, sides, apart);
  });
  EXPECT_EQ(edgeFound, nullptr);
  EXPECT_EQ(faceFound, nullptr);
  EXPECT_EQ(Occurrences(printed, edgeTrace + " not consistent with input partition\n"), 1) << printed;
  EXPECT_EQ(Occurrences(printed, faceTrace + " not consistent with input partition\n"), 1) << printed;

  apart->SetOrphan(1);
  EXPECT_EQ(VyrQelStEdge::Find(2, ends, apart), ab);
  EXPECT_EQ(VyrQelStFace::Find(3, sides, apart), nullptr);
  apart->SetOrphan(0);
  line->SetOrphan(1);
  EXPECT_EQ(VyrQelStEdge::Find(2, ends, apart), ab);
  line->SetOrphan(0);

  // The search of the sons goes on past a son of an unrelated partition to the next one.
  VyrQelStObject* fromC[2] = {c, a};
  ASSERT_EQ(c->IsASon(stray), 1);
  printed = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStObject::FindSon(2, fromC, line), ca); });
  EXPECT_EQ(Occurrences(printed, "VyrQelStObject::FindSon: Son " + std::to_string(stray->GetInternalTag()) +
                                     " not consistent with input partition\n"),
            1)
      << printed;
  EXPECT_EQ(VyrQelStObject::FindSon(2, fromC, apart), stray);
  EXPECT_EQ(VyrQelStObject::FindSon(2, fromC, nullptr), stray);
  // The stray bar stands on nodes of partitions unrelated to its own, which a sound studio has not.
  VyrQelStObject::Remove(stray);
  ExpectStudioSound(*test.studio);
}

// A bar of an edge partition that runs against its open curve has no length along it, which its check
// reports; one along the curve is sound.
TEST(StudioObjects, ABarOfAnEdgePartitionThatRunsAgainstItsCurveFailsItsCheck)
{
  VyrTestEdgeStudio studio;
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0.0, 0.0, 0.0}, {10.0, 0.0, 0.0});
  VyrQelStIsoDistribution quarters;
  quarters.Size = 0.0;
  quarters.NbEdges = 4;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, quarters, 0), S_OK);
  std::vector<VyrQelStNode*> inside;
  for (VyrQelStObject* node = edge->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    inside.push_back(static_cast<VyrQelStNode*>(node));
  ASSERT_EQ(inside.size(), 3u);
  double xyz[2][3];
  inside.front()->GetCoordinates(xyz[0]);
  inside.back()->GetCoordinates(xyz[1]);
  if (xyz[0][0] > xyz[1][0])
    std::swap(inside.front(), inside.back());
  for (VyrQelStObject* bar = edge->GetFirst(VyrQelStTypeEdge); bar; bar = bar->GetNext())
    EXPECT_EQ(bar->Check(), 0);

  VyrQelStNode* along[2] = {inside.front(), inside.back()};
  VyrQelStNode* against[2] = {inside.back(), inside.front()};
  VyrQelStEdge* forward = nullptr;
  VyrQelStEdge* backward = nullptr;
  ASSERT_EQ(edge->CreateEdge(2, along, forward), S_OK);
  ASSERT_EQ(edge->CreateEdge(2, against, backward), S_OK);
  EXPECT_EQ(forward->Check(), 0);
  std::string printed = VyrTestPrinted([&] { EXPECT_EQ(backward->Check(), 512); });
  EXPECT_NE(printed.find("Studio Check Error : Edge whith unknown length\n"), std::string::npos) << printed;
  VyrQelStObject::Remove(forward);
  VyrQelStObject::Remove(backward);
}

// The studio keeps one studio node for each host node: a second node on the same host node is
// refused, an unknown one is not unregistered, and a second table is not installed.
TEST(StudioObjects, TheStudioKeepsOneNodeForAHostNodeAndOneTableOfThem)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* first = test.AddNode(face, 0.0, 0.0);
  VyrQelStNode* second = test.AddNode(face, 1.0, 0.0);
  int hosts[2] = {};  // stand-ins for two host nodes: only their addresses are used
  EXPECT_EQ(test.studio->Register(nullptr), E_FAIL);

  first->SetExported(&hosts[0]);
  ASSERT_EQ(test.studio->Register(first), S_OK);
  VyrQelHashPTab* table = test.studio->GetNodeTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(&hosts[0])), first);
  EXPECT_EQ(test.studio->Register(first), S_OK);  // the same node again

  second->SetExported(&hosts[0]);
  EXPECT_EQ(test.studio->Register(second), E_UNEXPECTED);
  EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(&hosts[0])), first);
  second->SetExported(&hosts[1]);
  EXPECT_EQ(test.studio->UnRegister(second), S_FALSE);
  EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(&hosts[1])), nullptr);
  EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(&hosts[0])), first);

  VyrQelHashPTab other(10, 10);
  EXPECT_EQ(test.studio->SetNodeTable(&other), E_FAIL);
  EXPECT_EQ(test.studio->GetNodeTable(), table);

  EXPECT_EQ(test.studio->UnRegister(first), S_OK);
  EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(&hosts[0])), nullptr);
  first->SetExported(nullptr);
  second->SetExported(nullptr);
}

// The longest length allowed follows the mesh size and the maximum size in the main criteria set,
// and in the user's set when it rates lengths too.
TEST(StudioSizes, TheMaximumLengthFollowsTheSizesInTheMainAndTheUsersSets)
{
  const auto build = [](const char* name) {
    const char* names[] = {name};
    const double errors[] = {1000.0};
    const double warnings[] = {900.0};
    VyrIQelCriteriaSet* set = nullptr;
    EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, set), S_OK);
    VyrIQelCriteriaSet_var held;
    held.Attach(set);
    return held;
  };
  const auto limits = [](VyrIQelCriteriaSet* set, const char* name) {
    const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    EXPECT_EQ(set->GetRecords(criterion, count, records), S_OK);
    EXPECT_EQ(count, 1);
    return count == 1 ? std::vector<double>{records[0].FirstLimit, records[0].SecondLimit} : std::vector<double>{};
  };
  VyrTestStudio test;
  VyrIQelCriteriaSet_var main = build("MaxLength");
  VyrIQelCriteriaSet_var user = build("MaxLength");
  VyrIQelCriteriaSet_var other = build("MaxAngle");
  test.studio->SetCriteriaSet(main);
  test.studio->SetCriteriaSetForUser(user);
  test.studio->SetCriteriaSetForShape(other);

  ASSERT_EQ(test.studio->SetMeshSize(10.0), S_OK);
  EXPECT_EQ(limits(main, "MaxLength"), (std::vector<double>{20.0, 18.0}));
  EXPECT_EQ(limits(user, "MaxLength"), (std::vector<double>{20.0, 18.0}));
  ASSERT_EQ(test.studio->SetMaxMeshSize(15.0), S_OK);
  EXPECT_EQ(limits(main, "MaxLength"), (std::vector<double>{15.0, 13.5}));
  EXPECT_EQ(limits(user, "MaxLength"), (std::vector<double>{15.0, 13.5}));
  EXPECT_EQ(limits(other, "MaxAngle"), (std::vector<double>{1000.0, 900.0}));
  EXPECT_DOUBLE_EQ(test.studio->GetMaxMeshSize(0), 15.0);

  // Without a user set only the main one follows.
  test.studio->SetCriteriaSetForUser(nullptr);
  ASSERT_EQ(test.studio->SetMeshSize(4.0), S_OK);
  EXPECT_EQ(limits(main, "MaxLength"), (std::vector<double>{8.0, 7.2f}));
  EXPECT_EQ(limits(user, "MaxLength"), (std::vector<double>{15.0, 13.5}));
}

// A side of a quadratic host element becomes a bar with its mid node in a quadratic studio and a
// plain bar on its ends in a linear one; a host node made a mid node cannot come back as a corner,
// and nodes made through a transformation stand where it takes the host nodes.
TEST(StudioObjects, ASideOfAQuadraticHostElementGivesABarOfTheStudiosOrder)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  ASSERT_EQ(manager->CreateMeshPart("sheet", "2D", nullptr, part), S_OK);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  // The corners of the unit square, then the middles of its sides, as the connectivity numbers them.
  const double at[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}};
  VyrQelNode* hosts[8] = {};
  for (int k = 0; k < 8; ++k)
    mesh->CreateNode(part, at[k], hosts[k]);
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD8");
  VyrQelElement* element = nullptr;
  mesh->CreateElement(domain, quadrangle, 8, hosts, element);
  domain->Release();
  ASSERT_NE(element, nullptr);
  int count = 0;
  const int* local = nullptr;
  ASSERT_EQ(quadrangle->GetEdgeNodes(0, count, local), S_OK);
  ASSERT_EQ(count, 3);
  const VyrQelEdge side(element, 0);
  {
    for (const int order : {1, 2})
    {
      SCOPED_TRACE(order);
      VyrTestStudio test;
      test.studio->SetElementOrder(order);
      VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
      VyrQelStEdge* bar = nullptr;
      int created = 0;
      ASSERT_EQ(test.studio->CreateEdge(face, const_cast<VyrQelEdge*>(&side), bar, created, 0, 1, 1, nullptr), S_OK);
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(created, 1);
      EXPECT_EQ(bar->GetStartNode()->GetExported(), element->GetNode(local[0]));
      EXPECT_EQ(bar->GetEndNode()->GetExported(), element->GetNode(local[2]));
      VyrQelStObject* inner = bar->GetInter();
      EXPECT_EQ(face->GetNumberOf(VyrQelStTypeIntNode), order == 2 ? 1 : 0);
      if (order == 1)
      {
        EXPECT_EQ(inner, nullptr);
        continue;
      }
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(inner->GetExported(), element->GetNode(local[1]));
      double middle[3];
      inner->GetCenter(middle);
      EXPECT_EQ(std::vector<double>(middle, middle + 3), std::vector<double>(at[local[1]], at[local[1]] + 3));
      // The mid node's host node asked for as a corner.
      VyrQelNode* asked[1] = {element->GetNode(local[1])};
      int corner[1] = {0};
      VyrQelStListOfObjects list(2);
      EXPECT_EQ(test.studio->CreateNodes(face, 1, asked, list, corner, 0, 1, nullptr, 0), E_FAIL);
      ExpectStudioSound(*test.studio);
    }
  }
  {
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrMathTransformation moved(VyrMathVector(10.0, 0.0, -2.0));
    VyrQelStListOfObjects list(2);
    VyrQelNode* corners[2] = {hosts[2], hosts[2]};
    EXPECT_EQ(test.studio->CreateNodes(face, 2, corners, list, nullptr, 0, 1, &moved, 1), E_FAIL);  // twice in a unique list
    ASSERT_EQ(list.GetNumberOf(), 1);
    double xyz[3];
    static_cast<VyrQelStNode*>(list[0])->GetCoordinates(xyz);
    EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{11.0, 1.0, -2.0}));
    EXPECT_EQ(test.studio->FindStNode(static_cast<void*>(hosts[2])), list[0]);
    EXPECT_EQ(test.studio->CreateNodes(face, 2, corners, list, nullptr, 0, 1, &moved, 0), S_OK);
    EXPECT_EQ(list.GetNumberOf(), 3);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 1);
  }
  {
    // A studio on a path places its nodes by the path's transformation unless given another.
    VyrTestStudio test;
    auto* path = new VyrQelPath();
    path->SetTransformation(VyrMathTransformation(VyrMathVector(0.0, 5.0, 1.0)));
    ASSERT_EQ(test.studio->Initialize(test.base, path), S_OK);
    EXPECT_EQ(test.studio->GetPath(), path);
    path->Release();
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStListOfObjects list(2);
    VyrQelNode* corner[1] = {hosts[2]};
    ASSERT_EQ(test.studio->CreateNodes(face, 1, corner, list, nullptr, 0, 1, nullptr, 1), S_OK);
    ASSERT_EQ(list.GetNumberOf(), 1);
    double xyz[3];
    static_cast<VyrQelStNode*>(list[0])->GetCoordinates(xyz);
    EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{1.0, 6.0, 1.0}));
  }
  part->Release();
  manager->Release();
}
