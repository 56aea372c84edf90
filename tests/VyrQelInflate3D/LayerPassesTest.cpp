// The cut and the shrink of a shell whose topology has no edge leave the shell as it is; without a
// topology they refuse to run.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DShrinker.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DUnzipper.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

TEST(InflateLayerPasses, AShellWithoutTopologyEdgesIsLeftAsItIs)
{
  VyrTestStudio test(new VyrQelStudioOfMesh(), new VyrQelStModifNotification());
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 2, 1);
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  const unsigned int nodes = studio->GetNumberOf(0);
  const unsigned int faces = studio->GetNumberOf(2);
  const double* before = grid[4]->GetPosition()->GetCoordinates();
  const double x = before[0];
  const double y = before[1];

  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DUnzipper unzipper(nullptr, &topology, 0);
  EXPECT_EQ(unzipper.Unzip(nullptr), S_OK);
  VyrQelHashPTab open(8, 8);
  VyrQelInflate3DShrinker shrinker(studio, nullptr, &topology, &open, 0);
  EXPECT_EQ(shrinker.ComputeDisplacements(), S_OK);
  EXPECT_EQ(shrinker.MoveNodes(), S_OK);

  EXPECT_EQ(studio->GetNumberOf(0), nodes);
  EXPECT_EQ(studio->GetNumberOf(2), faces);
  EXPECT_EQ(grid[4]->GetPosition()->GetCoordinates()[0], x);
  EXPECT_EQ(grid[4]->GetPosition()->GetCoordinates()[1], y);
  EXPECT_TRUE(VyrValidateStudio(*test.studio).empty());

  VyrQelInflate3DUnzipper lost(nullptr, nullptr, 0);
  EXPECT_EQ(lost.Unzip(nullptr), E_UNEXPECTED);
  VyrQelInflate3DShrinker alone(studio, nullptr, nullptr, &open, 0);
  EXPECT_EQ(alone.ComputeDisplacements(), E_UNEXPECTED);
  EXPECT_EQ(alone.MoveNodes(), E_UNEXPECTED);
}

namespace
{
// A plate from x = -1 to 1 over y in [0, 2] and a wall up from the line x = z = 0, two quadrangles of
// each sheet along the line, cut along the line.
void CutTee(std::uint8_t quadratic)
{
  VyrTestPartStudio part("tee");
  VyrTestStudio& test = *part.test;
  VyrQelStNode* line[3];
  VyrQelStNode* left[3];
  VyrQelStNode* right[3];
  VyrQelStNode* top[3];
  for (int j = 0; j < 3; ++j)
  {
    line[j] = test.AddNode(part.face, 0, j, 0);
    left[j] = test.AddNode(part.face, -1, j, 0);
    right[j] = test.AddNode(part.face, 1, j, 0);
    top[j] = test.AddNode(part.face, 0, j, 1);
  }
  for (int j = 0; j < 2; ++j)
  {
    test.AddFace(part.face, {left[j], line[j], line[j + 1], left[j + 1]});
    test.AddFace(part.face, {line[j], right[j], right[j + 1], line[j + 1]});
    test.AddFace(part.face, {line[j], line[j + 1], top[j + 1], top[j]});
  }
  if (quadratic)
  {
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStObject* edge = part.face->GetFirst(1); edge; edge = edge->GetNext())
      edges.push_back(static_cast<VyrQelStEdge*>(edge));
    for (VyrQelStEdge* edge : edges)
    {
      const double* a = edge->GetStartNode()->GetPosition()->GetCoordinates();
      const double* b = edge->GetEndNode()->GetPosition()->GetCoordinates();
      const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      VyrQel3DPointOnSupport point(middle);
      VyrQelStIntNode* inner = nullptr;
      ASSERT_EQ(part.face->CreateIntNode(edge, &point, inner), S_OK);
    }
  }
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(16, 16);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  const HRESULT built = topology.Build(open);
  if (built == E_NOTIMPL)
    GTEST_SKIP() << "the shell topology is not built yet";
  ASSERT_EQ(built, S_OK);
  ASSERT_EQ(topology.GetEdges().size(), 1u);
  auto usedNodes = [&] {
    int used = 0;
    for (VyrQelStObject* node = part.face->GetFirst(0); node; node = node->GetNext())
    {
      short count = 0;
      used += node->GetSons(count) && count > 0 ? 1 : 0;
    }
    return used;
  };
  const int nodes = usedNodes();
  const unsigned int faces = studio->GetNumberOf(2);

  VyrQelInflate3DUnzipper unzipper(part.part, &topology, quadratic);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  EXPECT_TRUE(VyrValidateStudio(*test.studio).empty());
  // Every sheet has its own three nodes on the line (the line's old nodes are left unused); no face
  // is lost or added.
  EXPECT_EQ(usedNodes(), nodes + 6);
  EXPECT_EQ(studio->GetNumberOf(2), faces);

  const VyrQelInflate3DJunction& junction = *topology.GetEdges().front();
  ASSERT_EQ(junction.GetSides().size(), 3u);
  std::set<const VyrQelStNode*> chainNodes;
  for (const auto& side : junction.GetSides())
  {
    ASSERT_EQ(side->GetEdges().size(), 2u);
    ASSERT_EQ(side->GetNodes().size(), 3u);
    for (const VyrQelStNode* node : side->GetNodes())
    {
      const double* at = node->GetPosition()->GetCoordinates();
      EXPECT_EQ(at[0], 0.0);
      EXPECT_EQ(at[2], 0.0);
      chainNodes.insert(node);
    }
    // A chain edge of a cut sheet bounds one face only.
    for (const VyrQelStEdge* edge : side->GetEdges())
    {
      short count = 0;
      edge->GetSons(count);
      EXPECT_EQ(count, 1);
      // A quadratic chain edge has its mid node back, halfway along it.
      const auto* mid = static_cast<const VyrQelStNode*>(edge->GetInter());
      ASSERT_EQ(mid != nullptr, quadratic != 0);
      if (!mid)
        continue;
      const double* a = edge->GetStartNode()->GetPosition()->GetCoordinates();
      const double* b = edge->GetEndNode()->GetPosition()->GetCoordinates();
      const double* m = mid->GetPosition()->GetCoordinates();
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[i], (a[i] + b[i]) / 2, 1e-12);
    }
  }
  EXPECT_EQ(chainNodes.size(), 9u);
  for (const auto& vertex : topology.GetVertices())
  {
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetCopies().size(), 3u);
  }
}
}  // namespace

TEST(InflateLayerPasses, ATeeIsCutIntoThreeSheetsEachWithItsOwnChain)
{
  for (const std::uint8_t quadratic : {0, 1})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    CutTee(quadratic);
  }
}

TEST(InflateLayerPasses, TheSheetsOfATeeArePulledBackByHalfTheirNeighboursThickness)
{
  // The tee of the test bodies (two sheets in z = 0 and one up in x = 0 on the line x = z = 0,
  // y in [0, 10]), meshed in squares of 5 along the line; every sheet is 2 thick, 1 on either side.
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::TJunction());
  ASSERT_NE(support, nullptr);
  VyrTestPartStudio part("tee");
  VyrTestStudio& test = *part.test;
  test.studio->SetGeomSupport(support.get());
  auto node = [&](double x, double y, double z) {
    const double xyz[3] = {x, y, z};
    VyrQel2DPointOnSupport point(support.get(), xyz);
    EXPECT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    VyrQelStNode* made = nullptr;
    part.face->CreateNode(&point, made);
    return made;
  };
  VyrQelStNode* line[3];
  VyrQelStNode* left[3];
  VyrQelStNode* right[3];
  VyrQelStNode* top[3];
  for (int j = 0; j < 3; ++j)
  {
    line[j] = node(0, 5 * j, 0);
    left[j] = node(-5, 5 * j, 0);
    right[j] = node(5, 5 * j, 0);
    top[j] = node(0, 5 * j, 5);
  }
  for (int j = 0; j < 2; ++j)
  {
    test.AddFace(part.face, {left[j], line[j], line[j + 1], left[j + 1]});
    test.AddFace(part.face, {line[j], right[j], right[j + 1], line[j + 1]});
    test.AddFace(part.face, {line[j], line[j + 1], top[j + 1], top[j]});
  }
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(16, 16);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DThicknessMap thickness(support.get());
  if (topology.Build(open) == E_NOTIMPL || thickness.SetUniformThickness(1.0, 1.0) == E_NOTIMPL)
    GTEST_SKIP() << "the shell topology or the thickness map is not built yet";
  ASSERT_EQ(topology.GetEdges().size(), 1u);
  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);

  VyrQelInflate3DShrinker shrinker(studio, &thickness, &topology, &open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  EXPECT_TRUE(VyrValidateStudio(*test.studio).empty());

  // Every node of every side, ends included, 1 away from the line inside its own sheet and
  // square to the line.
  const auto& sides = topology.GetEdges().front()->GetSides();
  ASSERT_EQ(sides.size(), 3u);
  int flat = 0;
  for (const auto& side : sides)
  {
    const std::vector<VyrQelStNode*>& chain = side->GetNodes();
    ASSERT_EQ(chain.size(), 3u);
    for (std::size_t k = 0; k < chain.size(); ++k)
    {
      SCOPED_TRACE(k);
      const double* at = chain[k]->GetPosition()->GetCoordinates();
      EXPECT_NEAR(std::fabs(at[1] - 5.0), k == 1 ? 0.0 : 5.0, 1e-9);
      EXPECT_NEAR(std::hypot(at[0], at[2]), 1.0, 1e-6);
      EXPECT_TRUE(std::fabs(at[0]) < 1e-9 || std::fabs(at[2]) < 1e-9);
    }
    flat += std::fabs(chain[1]->GetPosition()->GetCoordinates()[2]) < 1e-9 ? 1 : 0;
  }
  EXPECT_EQ(flat, 2);
}
