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

#include <array>
#include <cmath>
#include <gtest/gtest.h>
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

// With the other meshed parts marked, a node touching one of their elements keeps still and counts
// as failed; the nodes clear of them are offset as usual.
TEST(MeshOffset, NodesTouchingAnotherMeshedPartKeepStillWhenPartsAreMarked)
{
  Corner corner;
  VyrIQelMeshPart* other = nullptr;
  ASSERT_EQ(corner.manager->CreateMeshPart("other", "2D", nullptr, other), S_OK);
  VyrQelMeshDomain* domain = nullptr;
  ASSERT_EQ(corner.mesh->CreateDomain(other, domain), S_OK);
  const double far[3] = {2, 0, 0};
  VyrQelNode* extra = nullptr;
  corner.mesh->CreateNode(other, far, extra);
  VyrQelNode* corners[3] = {corner.nodes[1], corner.nodes[4], extra};
  VyrQelElement* element = nullptr;
  ASSERT_EQ(corner.mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("TR3"), 3, corners,
                                       element),
            S_OK);

  VyrQelNode* list[3] = {corner.nodes[0], corner.nodes[1], corner.nodes[4]};
  struct Case
  {
    unsigned char markParts;
    int failed;
  };
  for (const Case c : {Case{0, 0}, Case{1, 2}})
  {
    VyrQelMeshOffset offset;
    offset.SetListOfNodes(3, list);
    ASSERT_EQ(offset.Compute(corner.part, c.markParts), S_OK);
    EXPECT_EQ(offset.GetNbFail(), c.failed) << int(c.markParts);
    double vector[3];
    offset.GetOffset(corner.nodes[0], vector);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(vector[k], -1.0, 1e-9);
    if (c.markParts == 1)
      for (int n : {1, 4})
      {
        offset.GetOffset(corner.nodes[static_cast<std::size_t>(n)], vector);
        EXPECT_EQ(vector[0], 0.0);
        EXPECT_EQ(vector[1], 0.0);
        EXPECT_EQ(vector[2], 0.0);
      }
  }
  domain->Release();
  other->Release();
}

// A node with no element around it fails; a node of bars only has no surface to leave and keeps still
// without failing. The corner node, listed after a node of fewer elements, still gets its offset.
TEST(MeshOffset, ANodeOfNoElementFailsAndANodeOfBarsOnlyKeepsStill)
{
  Corner corner;
  const double lonePoint[3] = {5, 5, 5};
  VyrQelNode* lone = nullptr;
  corner.mesh->CreateNode(corner.part, lonePoint, lone);
  const double barPoints[2][3] = {{2, 0, 0}, {3, 0, 0}};
  VyrQelNode* ends[2] = {};
  for (int i = 0; i < 2; ++i)
    corner.mesh->CreateNode(corner.part, barPoints[i], ends[i]);
  VyrQelElement* bar = nullptr;
  corner.mesh->CreateElement(corner.domain, VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends, bar);
  ASSERT_NE(bar, nullptr);

  VyrQelMeshOffset offset;
  VyrQelNode* list[4] = {corner.nodes[4], corner.nodes[0], lone, ends[0]};
  offset.SetListOfNodes(4, list);
  ASSERT_EQ(offset.Compute(corner.part, 0), S_OK);
  EXPECT_EQ(offset.GetNbFail(), 1);
  const std::array<double, 3> expected[4] = {{0, 0, -1}, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}};
  for (int n = 0; n < 4; ++n)
  {
    SCOPED_TRACE(n);
    double vector[3] = {7, 7, 7};
    offset.GetOffset(list[n], vector);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(vector[k], expected[n][static_cast<std::size_t>(k)], 1e-9);
  }
}

// Two triangles folded almost back onto each other: the nodes of the fold would go further than the
// longest offset allowed, so they fail and keep a zero offset, while the other nodes are offset.
TEST(MeshOffset, NodesOfAFoldTurnedBackFail)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("fold", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  const double angle = 0.05;
  const double points[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, std::cos(angle), std::sin(angle)}};
  VyrQelNode* nodes[4] = {};
  for (int i = 0; i < 4; ++i)
    mesh->CreateNode(part, points[i], nodes[i]);
  VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
  const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& t : triangles)
  {
    VyrQelNode* corners[3] = {nodes[t[0]], nodes[t[1]], nodes[t[2]]};
    VyrQelElement* element = nullptr;
    mesh->CreateElement(domain, tria, 3, corners, element);
  }

  VyrQelMeshOffset offset;
  offset.SetListOfNodes(3, nodes);
  ASSERT_EQ(offset.Compute(part, 0), S_OK);
  EXPECT_EQ(offset.GetNbFail(), 2);
  double vector[3];
  for (int n : {0, 2})
  {
    offset.GetOffset(nodes[n], vector);
    EXPECT_EQ(vector[0], 0.0);
    EXPECT_EQ(vector[1], 0.0);
    EXPECT_EQ(vector[2], 0.0);
  }
  offset.GetOffset(nodes[1], vector);
  EXPECT_NEAR(vector[2], -1.0, 1e-9);
  domain->Release();
  part->Release();
  manager->Release();
}
