// The cut and the shrink of a shell whose topology has no edge leave the shell as it is; without a
// topology they refuse to run.
#include "VyrBodyBuilder.h"
#include "VyrMathVector.h"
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
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestDevLog.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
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
  EXPECT_TRUE(StudioIsSound(*test.studio));

  VyrQelInflate3DUnzipper lost(nullptr, nullptr, 0);
  EXPECT_EQ(lost.Unzip(nullptr), E_UNEXPECTED);
  VyrQelInflate3DShrinker alone(studio, nullptr, nullptr, &open, 0);
  EXPECT_EQ(alone.ComputeDisplacements(), E_UNEXPECTED);
  EXPECT_EQ(alone.MoveNodes(), E_UNEXPECTED);
}

namespace
{
// The faces of a tee cut in `rows` quadrangles along its line: at every step one of each sheet,
// the two in the plate on either side of the line and the wall above it.
void AddTeeFaces(VyrTestStudio& test, VyrQelExtIStPartition2D* face, VyrQelStNode* const* line,
                 VyrQelStNode* const* left, VyrQelStNode* const* right, VyrQelStNode* const* top, int rows)
{
  for (int j = 0; j < rows; ++j)
  {
    test.AddFace(face, {left[j], line[j], line[j + 1], left[j + 1]});
    test.AddFace(face, {line[j], right[j], right[j + 1], line[j + 1]});
    test.AddFace(face, {line[j], line[j + 1], top[j + 1], top[j]});
  }
}

// A plate from x = -1 to 1 over y in [0, rows] and a wall up from the line x = z = 0, `rows`
// quadrangles of each sheet along the line (two at most).
void AddTee(VyrTestStudio& test, VyrQelExtIStPartition2D* face, int rows = 2)
{
  VyrQelStNode* line[3];
  VyrQelStNode* left[3];
  VyrQelStNode* right[3];
  VyrQelStNode* top[3];
  for (int j = 0; j <= rows; ++j)
  {
    line[j] = test.AddNode(face, 0, j, 0);
    left[j] = test.AddNode(face, -1, j, 0);
    right[j] = test.AddNode(face, 1, j, 0);
    top[j] = test.AddNode(face, 0, j, 1);
  }
  AddTeeFaces(test, face, line, left, right, top, rows);
}

// Gives every edge of `face` a mid-side node: `add` makes it on the edge at the point halfway along.
void AddMidSideNodes(VyrQelExtIStPartition2D* face,
                     const std::function<void(VyrQelStEdge*, const double*)>& add)
{
  std::vector<VyrQelStEdge*> edges;
  for (VyrQelStObject* edge = face->GetFirst(1); edge; edge = edge->GetNext())
    edges.push_back(static_cast<VyrQelStEdge*>(edge));
  for (VyrQelStEdge* edge : edges)
  {
    const double* a = edge->GetStartNode()->GetPosition()->GetCoordinates();
    const double* b = edge->GetEndNode()->GetPosition()->GetCoordinates();
    const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    add(edge, middle);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

// The tee of `AddTee`, cut along its line.
void CutTee(std::uint8_t quadratic, int rows)
{
  VyrTestPartStudio part("tee");
  VyrTestStudio& test = *part.test;
  AddTee(test, part.face, rows);
  if (quadratic)
  {
    ASSERT_NO_FATAL_FAILURE(AddMidSideNodes(part.face, [&](VyrQelStEdge* edge, const double* middle) {
      VyrQel3DPointOnSupport point(middle);
      VyrQelStIntNode* inner = nullptr;
      ASSERT_EQ(part.face->CreateIntNode(edge, &point, inner), S_OK);
    }));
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
  EXPECT_TRUE(StudioIsSound(*test.studio));
  // Every sheet has its own nodes on the line (the line's old nodes are left unused); no face is
  // lost or added.
  const auto lineNodes = static_cast<std::size_t>(rows + 1);
  EXPECT_EQ(usedNodes(), nodes + 2 * (rows + 1));
  EXPECT_EQ(studio->GetNumberOf(2), faces);

  const VyrQelInflate3DJunction& junction = *topology.GetEdges().front();
  // The old chain edges are gone with the faces that left them: the edge's own chain follows the
  // replacements at both of its ends.
  std::set<const VyrQelStObject*> liveEdges;
  for (VyrQelStObject* edge = part.face->GetFirst(1); edge; edge = edge->GetNext())
    liveEdges.insert(edge);
  ASSERT_EQ(junction.GetEdges().size(), lineNodes - 1);
  for (const VyrQelStEdge* edge : junction.GetEdges())
    EXPECT_TRUE(liveEdges.count(edge) == 1);
  ASSERT_EQ(junction.GetSides().size(), 3u);
  std::set<const VyrQelStNode*> chainNodes;
  for (const auto& side : junction.GetSides())
  {
    ASSERT_EQ(side->GetEdges().size(), lineNodes - 1);
    ASSERT_EQ(side->GetNodes().size(), lineNodes);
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
  EXPECT_EQ(chainNodes.size(), 3 * lineNodes);
  for (const auto& vertex : topology.GetVertices())
  {
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetCopies().size(), 3u);
  }
}
}  // namespace

// A line of one studio edge is cut at both of its ends in turn, for every sheet.
TEST(InflateLayerPasses, ATeeIsCutIntoThreeSheetsEachWithItsOwnChain)
{
  for (const int rows : {2, 1})
    for (const std::uint8_t quadratic : {0, 1})
    {
      SCOPED_TRACE(std::string(quadratic ? "quadratic, " : "linear, ") + std::to_string(rows));
      CutTee(quadratic, rows);
    }
}

// A copy at the start of a side that is bounded by two sides already cannot take the new side; the
// cut goes on all the same and the side still reaches the copy at its end.
TEST(InflateLayerPasses, ASideReachesItsEndCopyWhenItsStartCopyIsFull)
{
  VyrTestPartStudio part("tee");
  VyrTestStudio& test = *part.test;
  AddTee(test, part.face);
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(16, 16);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  // Declared before the topology, so that they outlive the copy that points at them.
  VyrQelInflate3DJunctionSide firstBound(nullptr);
  VyrQelInflate3DJunctionSide secondBound(nullptr);
  VyrQelInflate3DTopology topology(nullptr, studio);
  const HRESULT built = topology.Build(open);
  if (built == E_NOTIMPL)
    GTEST_SKIP() << "the shell topology is not built yet";
  ASSERT_EQ(built, S_OK);
  ASSERT_EQ(topology.GetEdges().size(), 1u);
  VyrQelInflate3DJunction& junction = *topology.GetEdges().front();
  ASSERT_EQ(junction.ComputeFaces(true), S_OK);
  ASSERT_EQ(junction.GetFirstFaces().GetNumberOf(), 3);

  // At the open start of the tee each sheet's sector is its one face there.
  VyrQelInflate3DVertex* start = junction.GetStart()->GetInflateVertex();
  ASSERT_NE(start, nullptr);
  auto* full = new VyrQelInflate3DVertexCopy(start->GetNode(), start);  // the vertex owns it
  VyrQelStListOfObjects sector(1);
  ASSERT_EQ(sector.Add(junction.GetFirstFaces()[0]), S_OK);
  ASSERT_EQ(full->SetFaces(sector), S_OK);
  ASSERT_EQ(full->AttachSide(&firstBound), S_OK);
  ASSERT_EQ(full->AttachSide(&secondBound), S_OK);

  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  ASSERT_EQ(junction.GetSides().size(), 3u);
  const VyrQelInflate3DJunctionSide* side = junction.GetSides().front().get();
  EXPECT_EQ(full->GetFirstSide(), &firstBound);
  EXPECT_EQ(full->GetSecondSide(), &secondBound);
  VyrQelInflate3DVertex* end = junction.GetEnd()->GetInflateVertex();
  ASSERT_NE(end, nullptr);
  // The cut replaced the end face of the first sheet; the junction's list follows it.
  auto* endFace = static_cast<VyrQelStFace*>(junction.GetLastFaces()[0]);
  const VyrQelInflate3DVertexCopy* endCopy = nullptr;
  for (const auto& copy : end->GetCopies())
    if (copy->HasFace(endFace))
      endCopy = copy.get();
  ASSERT_NE(endCopy, nullptr);
  EXPECT_EQ(endCopy->GetFirstSide(), side);
}

namespace
{
// The tee of the test bodies (two sheets in z = 0 and one up in x = 0 on the line x = z = 0,
// y in [0, 10]), meshed on its support in `rows` quadrangles along the line and one of 5 across each
// sheet, then cut along its junction; every sheet is 2 thick, 1 on either side.
struct CutTeeOnItsSupport
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::TJunction());
  VyrTestPartStudio part{"tee"};
  VyrQelHashPTab open{16, 16};
  std::unique_ptr<VyrQelInflate3DTopology> topology;
  std::unique_ptr<VyrQelInflate3DThicknessMap> thickness;

  VyrQelStudioOfMesh* Studio() const { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }

  // `quadratic`: every edge gets its mid-side node halfway along it, on the support.
  void Cut(int rows, std::uint8_t quadratic = 0)
  {
    ASSERT_NE(support, nullptr);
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
    const double step = 10.0 / rows;
    std::vector<VyrQelStNode*> line, left, right, top;
    for (int j = 0; j <= rows; ++j)
    {
      line.push_back(node(0, step * j, 0));
      left.push_back(node(-5, step * j, 0));
      right.push_back(node(5, step * j, 0));
      top.push_back(node(0, step * j, 5));
    }
    AddTeeFaces(test, part.face, line.data(), left.data(), right.data(), top.data(), rows);
    if (quadratic)
    {
      ASSERT_NO_FATAL_FAILURE(AddMidSideNodes(part.face, [&](VyrQelStEdge* edge, const double* middle) {
        VyrQel2DPointOnSupport point(support.get(), middle);
        ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
        VyrQelStIntNode* inner = nullptr;
        ASSERT_EQ(part.face->CreateIntNode(edge, &point, inner), S_OK);
      }));
    }
    ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(Studio(), open), S_OK);
    topology = std::make_unique<VyrQelInflate3DTopology>(nullptr, Studio());
    thickness = std::make_unique<VyrQelInflate3DThicknessMap>(support.get());
    ASSERT_EQ(topology->Build(open), S_OK);
    ASSERT_EQ(thickness->SetUniformThickness(1.0, 1.0), S_OK);
    ASSERT_EQ(topology->GetEdges().size(), 1u);
    VyrQelInflate3DUnzipper unzipper(part.part, topology.get(), quadratic);
    ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  }
};
}  // namespace

TEST(InflateLayerPasses, TheSheetsOfATeeArePulledBackByHalfTheirNeighboursThickness)
{
  // Squares of 5 along the line.
  CutTeeOnItsSupport tee;
  ASSERT_NO_FATAL_FAILURE(tee.Cut(2));
  VyrTestStudio& test = *tee.part.test;
  VyrQelInflate3DTopology& topology = *tee.topology;
  VyrQelInflate3DShrinker shrinker(tee.Studio(), tee.thickness.get(), &topology, &tee.open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  EXPECT_TRUE(StudioIsSound(*test.studio));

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

// On a quadratic shell the mid-side node of every chain edge follows its ends: the line is
// straight, so each lands halfway between its moved ends, 1 from the line like them.
TEST(InflateLayerPasses, TheMidSideNodesOfAQuadraticTeeFollowTheirEnds)
{
  CutTeeOnItsSupport tee;
  ASSERT_NO_FATAL_FAILURE(tee.Cut(2, 1));
  VyrQelInflate3DTopology& topology = *tee.topology;
  VyrQelInflate3DShrinker shrinker(tee.Studio(), tee.thickness.get(), &topology, &tee.open, 1);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  const auto& sides = topology.GetEdges().front()->GetSides();
  ASSERT_EQ(sides.size(), 3u);
  int mids = 0;
  for (const auto& side : sides)
    for (VyrQelStEdge* edge : side->GetEdges())
    {
      ASSERT_NE(edge, nullptr);
      auto* mid = static_cast<VyrQelStNode*>(edge->GetInter());
      ASSERT_NE(mid, nullptr);
      ++mids;
      const double* a = edge->GetStartNode()->GetPosition()->GetCoordinates();
      const double* b = edge->GetEndNode()->GetPosition()->GetCoordinates();
      const double* x = mid->GetPosition()->GetCoordinates();
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(x[c], (a[c] + b[c]) / 2, 1e-6) << c;
      EXPECT_NEAR(std::hypot(x[0], x[2]), 1.0, 1e-6);
    }
  EXPECT_EQ(mids, 6);
}

// Every side of a junction runs the whole chain. One that ends short of its neighbours (here cut
// back to its first edge) is not read past its end: the shrinker refuses the chain node that the
// neighbour no longer has.
TEST(InflateLayerPasses, ASideShorterThanItsNeighboursIsRefused)
{
  CutTeeOnItsSupport tee;
  ASSERT_NO_FATAL_FAILURE(tee.Cut(4));
  const auto& sides = tee.topology->GetEdges().front()->GetSides();
  ASSERT_EQ(sides.size(), 3u);
  VyrQelInflate3DJunctionSide* shortened = sides.back().get();
  const std::vector<VyrQelStNode*> nodes = shortened->GetNodes();
  ASSERT_EQ(nodes.size(), 5u);
  ASSERT_EQ(shortened->SetEdges({shortened->GetEdges()[0]}, nodes[0], nodes[1]), S_OK);

  const VyrTestDevLogCapture log;
  VyrQelInflate3DShrinker shrinker(tee.Studio(), tee.thickness.get(), tee.topology.get(), &tee.open, 0);
  EXPECT_EQ(shrinker.ComputeDisplacements(), E_FAIL);
  EXPECT_TRUE(log.Holds("a neighbour side has no chain node at that place")) << log.Text();
}

namespace
{
// The sheets of a square tube round the z axis, half side 5, from z = -5 to 5, and of a flange in
// z = 0 out to half side 10, side by side round the square from the corner (5, 5, 0).
std::vector<std::vector<std::array<double, 3>>> SquareTubeWithFlange()
{
  std::vector<std::vector<std::array<double, 3>>> polygons;
  const double corner[4][2] = {{5, 5}, {-5, 5}, {-5, -5}, {5, -5}};
  for (int i = 0; i < 4; ++i)
  {
    const double* a = corner[i];
    const double* b = corner[(i + 1) % 4];
    for (double dz : {5.0, -5.0})
      polygons.push_back({{a[0], a[1], 0}, {b[0], b[1], 0}, {b[0], b[1], dz}, {a[0], a[1], dz}});
    polygons.push_back({{a[0], a[1], 0}, {2 * a[0], 2 * a[1], 0}, {2 * b[0], 2 * b[1], 0}, {b[0], b[1], 0}});
  }
  return polygons;
}

// The studio node at 5 times (x, y, z) on the support, made at its first call.
struct TubeNodes
{
  VyrQelTessSupport* support;
  VyrTestPartStudio& part;
  std::map<std::array<int, 3>, VyrQelStNode*> nodes;

  VyrQelStNode* operator()(int x, int y, int z)
  {
    VyrQelStNode*& made = nodes[{x, y, z}];
    if (made)
      return made;
    const double xyz[3] = {5.0 * x, 5.0 * y, 5.0 * z};
    VyrQel2DPointOnSupport point(support, xyz);
    EXPECT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    part.face->CreateNode(&point, made);
    return made;
  }
};
}  // namespace

TEST(InflateLayerPasses, AClosedSideKeepsTheDirectionAcrossItsFirstEdgeAtItsCorner)
{
  // A square tube round the z axis (half side 5, from z = -5 to 5) with a flange in z = 0 out to half
  // side 10: three sheets on a closed square whose loop starts at the corner (5, 5, 0), so that its
  // first and last chain edges meet there at a right angle.
  std::vector<std::vector<std::array<double, 3>>> polygons = SquareTubeWithFlange();
  const std::unique_ptr<VyrQelTessSupport> support =
      VyrTestSupportOf(VyrBodyBuilder::PolygonSheets(polygons));
  ASSERT_NE(support, nullptr);
  VyrTestPartStudio part("square tube");
  VyrTestStudio& test = *part.test;
  test.studio->SetGeomSupport(support.get());
  TubeNodes node{support.get(), part, {}};
  const int ring[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  for (int i = 0; i < 8; ++i)
  {
    const int* a = ring[i];
    const int* b = ring[(i + 1) % 8];
    for (int dz : {1, -1})
      test.AddFace(part.face,
                   {node(a[0], a[1], 0), node(b[0], b[1], 0), node(b[0], b[1], dz), node(a[0], a[1], dz)});
    test.AddFace(part.face, {node(a[0], a[1], 0), node(2 * a[0], 2 * a[1], 0), node(2 * b[0], 2 * b[1], 0),
                             node(b[0], b[1], 0)});
  }
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(64, 64);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DThicknessMap thickness(support.get());
  ASSERT_EQ(topology.Build(open), S_OK);
  ASSERT_EQ(thickness.SetUniformThickness(0.5, 0.5), S_OK);
  ASSERT_EQ(topology.GetEdges().size(), 1u);
  const VyrQelInflate3DJunction& loop = *topology.GetEdges().front();
  ASSERT_EQ(loop.GetStart(), loop.GetEnd());
  ASSERT_EQ(loop.GetStart()->GetNode(), node(1, 1, 0));
  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  VyrQelInflate3DShrinker shrinker(studio, &thickness, &topology, &open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);

  // Each side's direction at its corner is the one across its first edge, and its last node, the
  // same corner, repeats it.
  ASSERT_EQ(loop.GetSides().size(), 3u);
  for (const auto& side : loop.GetSides())
  {
    ASSERT_EQ(side->GetStart(), side->GetEnd());
    const std::vector<VyrQelStNode*>& chain = side->GetNodes();
    ASSERT_EQ(chain.size(), 9u);
    const double* a = chain[0]->GetPosition()->GetCoordinates();
    const double* b = chain[1]->GetPosition()->GetCoordinates();
    const VyrMathVector along(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    std::array<double, 3> first{};
    std::array<double, 3> last{};
    ASSERT_EQ(side->GetVector(0, first), S_OK);
    ASSERT_EQ(side->GetVector(8, last), S_OK);
    const VyrMathVector w(first[0], first[1], first[2]);
    EXPECT_NEAR(w.Norm(), 1.0, 1e-9);
    EXPECT_NEAR(w * along, 0.0, 1e-9);
    EXPECT_EQ(first, last);
  }
}

// A square tube round the z axis (half side 5, from z = -5 to 5) with a flange out to half side 10
// and a cap of one quadrangle, both in z = 0: four sheets on a closed square. Once cut, every node
// of the cap lies on the cut, so it has no neighbour to be located from and is located with the
// support's sag made smaller for it. Each sheet is pulled back square to the line by half its
// neighbours' thickness, the cap inwards as the flange outwards, and the support keeps its sag.
TEST(InflateLayerPasses, ACapWhoseNodesAllLieOnTheCutIsPulledBackAndTheSupportKeepsItsSag)
{
  std::vector<std::vector<std::array<double, 3>>> polygons = SquareTubeWithFlange();
  const int ring[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  polygons.push_back({{5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}, {5, -5, 0}});
  const std::unique_ptr<VyrQelTessSupport> support =
      VyrTestSupportOf(VyrBodyBuilder::PolygonSheets(polygons));
  ASSERT_NE(support, nullptr);
  VyrTestPartStudio part("capped tube");
  VyrTestStudio& test = *part.test;
  test.studio->SetGeomSupport(support.get());
  TubeNodes node{support.get(), part, {}};
  for (int i = 0; i < 4; ++i)
  {
    const int* a = ring[i];
    const int* b = ring[(i + 1) % 4];
    for (int dz : {1, -1})
      test.AddFace(part.face,
                   {node(a[0], a[1], 0), node(b[0], b[1], 0), node(b[0], b[1], dz), node(a[0], a[1], dz)});
    test.AddFace(part.face, {node(a[0], a[1], 0), node(2 * a[0], 2 * a[1], 0), node(2 * b[0], 2 * b[1], 0),
                             node(b[0], b[1], 0)});
  }
  test.AddFace(part.face, {node(1, 1, 0), node(-1, 1, 0), node(-1, -1, 0), node(1, -1, 0)});
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(64, 64);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DThicknessMap thickness(support.get());
  ASSERT_EQ(topology.Build(open), S_OK);
  ASSERT_EQ(thickness.SetUniformThickness(0.5, 0.5), S_OK);
  ASSERT_EQ(topology.GetEdges().size(), 1u);
  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  const auto& sides = topology.GetEdges().front()->GetSides();
  ASSERT_EQ(sides.size(), 4u);

  const double sag2 = support->GetSag2();
  VyrQelInflate3DShrinker shrinker(studio, &thickness, &topology, &open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  EXPECT_EQ(support->GetSag2(), sag2);

  // The tube's sides 0.5 up and down, the flange's 0.5 out and the cap's 0.5 in, at every corner.
  std::multiset<std::array<double, 3>> corners;
  for (const auto& side : sides)
  {
    const std::vector<VyrQelStNode*>& chain = side->GetNodes();
    ASSERT_EQ(chain.size(), 5u);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k)
    {
      const double* at = chain[k]->GetPosition()->GetCoordinates();
      const auto rounded = [](double v) { return std::round(v * 1e6) / 1e6; };
      corners.insert({rounded(at[0]), rounded(at[1]), rounded(at[2])});
    }
  }
  std::multiset<std::array<double, 3>> wanted;
  const std::array<double, 3> offsets[] = {{5, 5, 0.5}, {5, 5, -0.5}, {5.5, 5.5, 0}, {4.5, 4.5, 0}};
  for (const auto& c : ring)
    for (const std::array<double, 3>& offset : offsets)
      wanted.insert({c[0] * offset[0], c[1] * offset[1], offset[2]});
  EXPECT_EQ(corners, wanted);
}

// A wall standing on the middle of a plate over half its length: the tee along the wall's foot runs
// on into the plate as a smooth edge of one studio edge, which ends at a free end inside the plate.
// Each sheet of the plate is cut along it up to that end, whose node both sides keep.
TEST(InflateLayerPasses, ASmoothStubIsCutUpToItsFreeEndWhichKeepsItsNode)
{
  for (const std::uint8_t quadratic : {0, 1})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    VyrTestPartStudio part("stub");
    VyrTestStudio& test = *part.test;
    std::map<std::array<int, 3>, VyrQelStNode*> nodes;
    auto at = [&](int x, int y, int z) {
      VyrQelStNode*& node = nodes[{x, y, z}];
      if (!node)
        node = test.AddNode(part.face, x, y, z);
      return node;
    };
    for (int x = -1; x < 1; ++x)
      for (int y = 0; y < 4; ++y)
        test.AddFace(part.face, {at(x, y, 0), at(x + 1, y, 0), at(x + 1, y + 1, 0), at(x, y + 1, 0)});
    for (int y = 0; y < 2; ++y)
      test.AddFace(part.face, {at(0, y, 0), at(0, y + 1, 0), at(0, y + 1, 1), at(0, y, 1)});
    if (quadratic)
    {
      ASSERT_NO_FATAL_FAILURE(AddMidSideNodes(part.face, [&](VyrQelStEdge* edge, const double* middle) {
        VyrQel3DPointOnSupport point(middle);
        VyrQelStIntNode* inner = nullptr;
        ASSERT_EQ(part.face->CreateIntNode(edge, &point, inner), S_OK);
      }));
    }
    auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
    VyrQelHashPTab open(64, 64);
    ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
    VyrQelInflate3DTopology topology(nullptr, studio);
    ASSERT_EQ(topology.Build(open), S_OK);
    VyrQelInflate3DVertex* stub = topology.GetVertex(at(0, 3, 0));
    ASSERT_NE(stub, nullptr);
    ASSERT_EQ(stub->GetKind(), 8);
    ASSERT_EQ(stub->GetEdges().size(), 1u);
    VyrQelInflate3DJunction* smooth = stub->GetEdges()[0];
    ASSERT_EQ(smooth->GetEdges().size(), 1u);

    VyrQelInflate3DUnzipper unzipper(part.part, &topology, quadratic);
    ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
    EXPECT_TRUE(StudioIsSound(*test.studio));

    // The fan about the free end goes all the way round: one copy, which keeps the end's own node.
    EXPECT_EQ(stub->GetNode(), at(0, 3, 0));
    ASSERT_EQ(stub->GetCopies().size(), 1u);
    for (const auto& copy : stub->GetCopies())
    {
      EXPECT_TRUE(copy->IsUnzipped());
      EXPECT_EQ(copy->GetNode(), at(0, 3, 0));
    }
    // Two sides along the stub, each a studio edge of one face from a node of its own at the stub's
    // other end to the free end.
    ASSERT_EQ(smooth->GetSides().size(), 2u);
    std::set<const VyrQelStNode*> starts;
    for (const auto& side : smooth->GetSides())
    {
      ASSERT_EQ(side->GetEdges().size(), 1u);
      const VyrQelStEdge* edge = side->GetEdges()[0];
      short count = 0;
      edge->GetSons(count);
      EXPECT_EQ(count, 1);
      const std::vector<VyrQelStNode*>& ends = side->GetNodes();
      ASSERT_EQ(ends.size(), 2u);
      EXPECT_EQ(ends[1], at(0, 3, 0));
      const double* from = ends[0]->GetPosition()->GetCoordinates();
      EXPECT_EQ(from[1], 2.0);
      starts.insert(ends[0]);
      ASSERT_EQ(edge->GetInter() != nullptr, quadratic != 0);
      if (quadratic)
      {
        const auto* mid = static_cast<const VyrQelStNode*>(edge->GetInter());
        EXPECT_NEAR(mid->GetPosition()->GetCoordinates()[1], 2.5, 1e-12);
      }
    }
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts.count(at(0, 2, 0)), 0u);
  }
}

// Two walls standing on a plate at either end of one line, with a gap between them: each wall's tee
// runs on into the plate as a smooth edge, and the two smooth edges meet in the middle of the gap. A
// copy there is bounded by two smooth sides; on a straight line the chord between its neighbours on
// the two sides passes through it, so it is not pulled at all, while both sides record their
// direction across the line into the copy's own sheet.
TEST(InflateLayerPasses, WhereTwoStraightSmoothEdgesMeetTheNodeStays)
{
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrBodyBuilder::PolygonSheets(
      {{{-5, 0, 0}, {5, 0, 0}, {5, 30, 0}, {-5, 30, 0}},
       {{0, 0, 0}, {0, 10, 0}, {0, 10, 5}, {0, 0, 5}},
       {{0, 20, 0}, {0, 30, 0}, {0, 30, 5}, {0, 20, 5}}}));
  ASSERT_NE(support, nullptr);
  VyrTestPartStudio part("walls in line");
  VyrTestStudio& test = *part.test;
  test.studio->SetGeomSupport(support.get());
  TubeNodes node{support.get(), part, {}};
  for (int x = -1; x < 1; ++x)
    for (int y = 0; y < 6; ++y)
      test.AddFace(part.face, {node(x, y, 0), node(x + 1, y, 0), node(x + 1, y + 1, 0), node(x, y + 1, 0)});
  for (int y : {0, 1, 4, 5})
    test.AddFace(part.face, {node(0, y, 0), node(0, y + 1, 0), node(0, y + 1, 1), node(0, y, 1)});
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(64, 64);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DThicknessMap thickness(support.get());
  ASSERT_EQ(topology.Build(open), S_OK);
  ASSERT_EQ(thickness.SetUniformThickness(1.0, 1.0), S_OK);
  VyrQelStNode* middle = node(0, 3, 0);
  VyrQelInflate3DVertex* meeting = topology.GetVertex(middle);
  ASSERT_NE(meeting, nullptr);
  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  VyrQelInflate3DShrinker shrinker(studio, &thickness, &topology, &open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  EXPECT_TRUE(StudioIsSound(*test.studio));

  ASSERT_EQ(meeting->GetCopies().size(), 2u);
  std::set<double> across;
  for (const auto& copy : meeting->GetCopies())
  {
    const VyrQelInflate3DJunctionSide* sides[2] = {copy->GetFirstSide(), copy->GetSecondSide()};
    ASSERT_TRUE(sides[0] && sides[1]);
    const double* at = copy->GetNode()->GetPosition()->GetCoordinates();
    EXPECT_NEAR(at[0], 0.0, 1e-9);
    EXPECT_NEAR(at[1], 15.0, 1e-9);
    EXPECT_NEAR(at[2], 0.0, 1e-9);
    std::array<double, 3> directions[2];
    for (int i = 0; i < 2; ++i)
    {
      ASSERT_EQ(sides[i]->GetJunction()->GetType(), VyrQelInflate3DJunctionType::Smooth);
      const int end = sides[i]->GetStart() == copy.get() ? 0 : static_cast<int>(sides[i]->GetNodes().size()) - 1;
      ASSERT_EQ(sides[i]->GetVector(end, directions[i]), S_OK);
      EXPECT_NEAR(std::fabs(directions[i][0]), 1.0, 1e-9);
      EXPECT_NEAR(directions[i][1], 0.0, 1e-9);
      EXPECT_NEAR(directions[i][2], 0.0, 1e-9);
    }
    // Both sides of a copy look into its one sheet.
    EXPECT_EQ(directions[0][0], directions[1][0]);
    across.insert(directions[0][0] > 0.0 ? 1.0 : -1.0);
  }
  EXPECT_EQ(across.size(), 2u);
}

// Two walls on a plate whose smooth edges meet square: wall x = 0 from y = 0 to 10 and wall y = 15
// from x = 10 to 5, each 5 high, whose tees run on as smooth edges to (0, 15). Each copy there is
// pulled along the bisector of the two sides' directions, by the thickness over the cosine (3.54),
// but never more than two thirds of the way to the chord between its neighbours (0, 10) and (5, 15),
// whose middle lies 3.54 away on that bisector: both copies move 2.36, one into the bend and one
// out of it.
TEST(InflateLayerPasses, WhereTwoSmoothEdgesMeetAtABendTheNodeStopsShortOfTheChord)
{
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrBodyBuilder::PolygonSheets(
      {{{-5, 0, 0}, {10, 0, 0}, {10, 20, 0}, {-5, 20, 0}},
       {{0, 0, 0}, {0, 10, 0}, {0, 10, 5}, {0, 0, 5}},
       {{5, 15, 0}, {10, 15, 0}, {10, 15, 5}, {5, 15, 5}}}));
  ASSERT_NE(support, nullptr);
  VyrTestPartStudio part("walls at a bend");
  VyrTestStudio& test = *part.test;
  test.studio->SetGeomSupport(support.get());
  TubeNodes node{support.get(), part, {}};
  for (int x = -1; x < 2; ++x)
    for (int y = 0; y < 4; ++y)
      test.AddFace(part.face, {node(x, y, 0), node(x + 1, y, 0), node(x + 1, y + 1, 0), node(x, y + 1, 0)});
  for (int y : {0, 1})
    test.AddFace(part.face, {node(0, y, 0), node(0, y + 1, 0), node(0, y + 1, 1), node(0, y, 1)});
  test.AddFace(part.face, {node(1, 3, 0), node(2, 3, 0), node(2, 3, 1), node(1, 3, 1)});
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  VyrQelHashPTab open(64, 64);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, open), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DThicknessMap thickness(support.get());
  ASSERT_EQ(topology.Build(open), S_OK);
  ASSERT_EQ(thickness.SetUniformThickness(2.5, 2.5), S_OK);
  VyrQelInflate3DVertex* meeting = topology.GetVertex(node(0, 3, 0));
  ASSERT_NE(meeting, nullptr);
  VyrQelInflate3DUnzipper unzipper(part.part, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  VyrQelInflate3DShrinker shrinker(studio, &thickness, &topology, &open, 0);
  ASSERT_EQ(shrinker.ComputeDisplacements(), S_OK);
  ASSERT_EQ(shrinker.MoveNodes(), S_OK);
  EXPECT_TRUE(StudioIsSound(*test.studio));

  const double toChord = 2.5 * std::sqrt(2.0);
  const double step = 0.667 * toChord / std::sqrt(2.0);  // along x and along y
  std::set<std::pair<double, double>> moved;
  ASSERT_EQ(meeting->GetCopies().size(), 2u);
  for (const auto& copy : meeting->GetCopies())
  {
    ASSERT_TRUE(copy->GetFirstSide() && copy->GetSecondSide());
    EXPECT_EQ(copy->GetFirstSide()->GetJunction()->GetType(), VyrQelInflate3DJunctionType::Smooth);
    EXPECT_EQ(copy->GetSecondSide()->GetJunction()->GetType(), VyrQelInflate3DJunctionType::Smooth);
    const double* at = copy->GetNode()->GetPosition()->GetCoordinates();
    EXPECT_NEAR(at[2], 0.0, 1e-9);
    const double sign = at[0] > 0.0 ? 1.0 : -1.0;
    EXPECT_NEAR(at[0], sign * step, 1e-6);
    EXPECT_NEAR(at[1], 15.0 - sign * step, 1e-6);
    moved.insert({sign, at[1]});
  }
  EXPECT_EQ(moved.size(), 2u);
}
