// Offsets of mesh nodes: a flat node moves along its normal, a fold node along the bisector by
// sqrt(2), a corner node by sqrt(3); the nodes move by a distance times their offset.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshOffset.h"
#include "VyrQelNode.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace
{
// The three unit squares x = 0, y = 0 and z = 0 that meet at the origin, two triangles each, their
// normals pointing away from the positive octant.
struct Corner
{
  Corner()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("corner", "2D", nullptr, part);
    mesh = part->GetMesh();
    mesh->CreateDomain(part, domain);
    const double points[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    for (const auto& p : points)
    {
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, p, node);
      nodes.push_back(node);
    }
    const int triangles[6][3] = {{0, 2, 4}, {0, 4, 1}, {0, 1, 5}, {0, 5, 3}, {0, 3, 6}, {0, 6, 2}};
    VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
    for (const auto& t : triangles)
    {
      VyrQelNode* corners[3] = {nodes[t[0]], nodes[t[1]], nodes[t[2]]};
      VyrQelElement* element = nullptr;
      mesh->CreateElement(domain, tria, 3, corners, element);
      elements.push_back(element);
    }
  }
  ~Corner()
  {
    domain->Release();
    part->Release();
    manager->Release();
  }
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesh* mesh = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> elements;  // two on z = 0, then two on y = 0, then two on x = 0
};
}  // namespace

TEST(MeshOffset, NodesMoveAwayFromEveryPlaneAroundThem)
{
  Corner corner;
  VyrQelMeshOffset offset;
  EXPECT_EQ(offset.Compute(corner.part, 0), E_FAIL);  // no node list
  VyrQelNode* list[4] = {corner.nodes[0], nullptr, corner.nodes[1], corner.nodes[4]};
  offset.SetListOfNodes(4, list);
  int count = 0;
  offset.GetListOfNodes(count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(offset.Compute(nullptr, 0), E_FAIL);
  EXPECT_EQ(offset.Execute(1.0), E_FAIL);  // nothing computed yet
  EXPECT_EQ(VyrTestPrinted([&] { offset.Dump(); }), "Offset not computed \n");

  ASSERT_EQ(offset.Compute(corner.part, 0), S_OK);
  // Each node of the list is dumped with its offset, here the corner node first.
  EXPECT_NE(VyrTestPrinted([&] { offset.Dump(); })
                .find("Node coordinates:0.000000 0.000000 0.000000 Node offset:-1.000000 -1.000000 -1.000000\n"),
            std::string::npos);
  EXPECT_EQ(offset.GetNbFail(), 0);
  struct Expected
  {
    int node;
    std::array<double, 3> vector;
  };
  const Expected expected[] = {
    {0, {-1, -1, -1}},  // the corner: one unit off all three planes
    {1, {0, -1, -1}},   // on the fold of y = 0 and z = 0
    {4, {0, 0, -1}},    // inside z = 0 alone
  };
  for (const Expected& e : expected)
  {
    double vector[3];
    offset.GetOffset(corner.nodes[static_cast<std::size_t>(e.node)], vector);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(vector[k], e.vector[static_cast<std::size_t>(k)], 1e-9) << e.node << " " << k;
  }
  double none[3] = {7, 7, 7};
  offset.GetOffset(corner.nodes[6], none);
  EXPECT_EQ(none[0], 0.0);

  ASSERT_EQ(offset.Execute(0.5), S_OK);
  const double* moved = corner.nodes[0]->GetCoordinates();
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(moved[k], -0.5, 1e-9);
  EXPECT_NEAR(corner.nodes[4]->GetCoordinates()[2], -0.5, 1e-9);
  EXPECT_NEAR(corner.nodes[6]->GetCoordinates()[1], 1.0, 1e-12);  // not in the list

  // A new list forgets the offsets.
  offset.SetListOfNodes(1, list);
  EXPECT_EQ(offset.Execute(1.0), E_FAIL);
}

// The node list made from the two triangles of z = 0: their four nodes, whose offsets come out in the
// list's order, each off every plane around it.
TEST(MeshOffset, TheNodesOfElementsAreOffsetInTheListsOrder)
{
  Corner corner;
  VyrQelMeshOffset offset;
  int count = -1;
  const double(*offsets)[3] = reinterpret_cast<const double(*)[3]>(1);
  offset.SetListOfElements(2, corner.elements.data());
  offset.GetOffset(count, offsets);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(offsets, nullptr);  // nothing computed yet
  ASSERT_EQ(offset.Compute(corner.part, 0), S_OK);
  offset.GetOffset(count, offsets);
  ASSERT_EQ(count, 4);
  ASSERT_NE(offsets, nullptr);
  int listed = 0;
  VyrQelNode** nodes = offset.GetListOfNodes(listed);
  ASSERT_EQ(listed, 4);
  for (int i = 0; i < count; ++i)
  {
    double byNode[3];
    offset.GetOffset(nodes[i], byNode);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(offsets[i][k], byNode[k]) << i << " " << k;
    // Each node moves off every plane around it, not only off those of the listed elements.
    const std::array<double, 3> wanted = nodes[i] == corner.nodes[0]   ? std::array<double, 3>{-1, -1, -1}
                                         : nodes[i] == corner.nodes[1] ? std::array<double, 3>{0, -1, -1}
                                         : nodes[i] == corner.nodes[2] ? std::array<double, 3>{-1, 0, -1}
                                                                       : std::array<double, 3>{0, 0, -1};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(offsets[i][k], wanted[static_cast<std::size_t>(k)], 1e-9) << i << " " << k;
  }
  const std::set<VyrQelNode*> onBottom(nodes, nodes + listed);
  EXPECT_EQ(onBottom, (std::set<VyrQelNode*>{corner.nodes[0], corner.nodes[1], corner.nodes[2], corner.nodes[4]}));

  offset.SetListOfElements(0, nullptr);
  offset.GetListOfNodes(listed);
  EXPECT_EQ(listed, 0);
}
