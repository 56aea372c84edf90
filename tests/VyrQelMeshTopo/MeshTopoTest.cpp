// The light topology of imported meshes: released smooth edges, corners, wires and contours, and
// the import of a mesh part into its arrays.
#include "FlatFan.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshTopo.h"
#include "VyrQelMeshTopoServices.h"
#include "VyrQelNode.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPrinted.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The improvement steps are switched on for the whole program, as the orphan mesher's path runs them.
struct Switch
{
  Switch() { setenv("VyrQelMeshTopoImpprovement", "1", 1); }
};
const Switch switchOn;

// Two triangles on the edge (0,0,0)-(1,0,0), the second tilted by `degrees` out of the first's plane.
void TwoTriangles(VyrQelMeshTopo& topo, double degrees)
{
  const double r = degrees * M_PI / 180.0;
  const double points[] = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 0.5, -std::cos(r), std::sin(r)};
  const int trias[] = {1, 2, 3, 2, 1, 4};
  ASSERT_EQ(topo.Init(4, points, 2, trias, 0, nullptr), S_OK);
}

// The unit cube, two triangles a side, all turning the same way.
void Cube(VyrQelMeshTopo& topo)
{
  const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int quads[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  std::vector<int> trias;
  for (const auto& q : quads)
    trias.insert(trias.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  ASSERT_EQ(topo.Init(8, points, 12, trias.data(), 0, nullptr), S_OK);
}
}  // namespace

TEST(MeshTopo, ASmoothEdgeIsReleasedAndASharpOneKept)
{
  VyrQelMeshTopo smooth;
  TwoTriangles(smooth, 30.0);
  smooth.Run(45.0);
  EXPECT_EQ(smooth.GetNbEdges(), 5);
  EXPECT_EQ(smooth.GetNbUnEdges(), 1);
  EXPECT_NEAR(smooth.GetRoughness(), 30.0 / 180.0, 1e-9);

  // The statistics table: counts summed, the roughness as a root mean square.
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_EQ(smooth.Stat(), S_OK);
  ASSERT_EQ(smooth.Stat(), S_OK);
  double value = 0.0;
  ASSERT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("TOPO_MESH", 1, value), S_OK);
  EXPECT_EQ(value, 8.0);  // NbNodes, twice
  ASSERT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("TOPO_MESH", 10, value), S_OK);
  EXPECT_NEAR(value, 30.0 / 180.0, 1e-9);
  VyrQelTraceServices::SetStatisticsActive(false);

  VyrQelMeshTopo sharp;
  TwoTriangles(sharp, 60.0);
  sharp.Run(45.0);
  EXPECT_EQ(sharp.GetNbUnEdges(), 0);
  int shared = 0;
  for (int e = 0; e < sharp.GetNbEdges(); ++e)
    if (sharp.GetEdges()[e]->GetDegree() == 2)
      ++shared;
  EXPECT_EQ(shared, 1);
}

TEST(MeshTopo, ACubeHasTwelveWiresAndSixContoursOfFourSegments)
{
  VyrQelMeshTopo topo;
  Cube(topo);
  ASSERT_EQ(topo.Run(45.0), S_OK);
  EXPECT_EQ(topo.GetNbEdges(), 18);
  EXPECT_EQ(topo.GetNbUnEdges(), 6);
  int constrained = 0;
  for (int e = 0; e < topo.GetNbEdges(); ++e)
    if (topo.GetEdges()[e]->GetDegree() == 2)
      ++constrained;
  EXPECT_EQ(constrained, 12);
  for (int n = 0; n < topo.GetNbNodes(); ++n)
    EXPECT_EQ(topo.GetNodes()[n]->GetDegree(), 3) << "node " << n + 1;
  EXPECT_EQ(topo.GetNbWires(), 12);
  ASSERT_EQ(topo.GetNbContours(), 6);
  for (int c = 0; c < 6; ++c)
  {
    const VyrQelMeshTopoContour& contour = topo.GetContours()[c];
    ASSERT_EQ(contour.GetNbEdgesContour(), 4) << "contour " << c;
    EXPECT_EQ(std::vector<int>(contour.GetWireContour(), contour.GetWireContour() + 5),
              (std::vector<int>{0, 1, 2, 3, 4}));
    // Chained head to tail.
    for (int i = 0; i < 4; ++i)
    {
      const VyrQelMeshTopoEdge* a = contour.GetEdges()[i];
      const VyrQelMeshTopoEdge* b = contour.GetEdges()[(i + 1) % 4];
      EXPECT_TRUE(a->OtherNode(b->GetNode(0)) || a->OtherNode(b->GetNode(1)));
    }
  }
  EXPECT_EQ(topo.Stat(), S_OK);
}

// A cube side's contour, its edges turned every way, is oriented head to tail by SortNodes; its
// queries find the neighbouring edge at a node and the two triangles of the side.
TEST(MeshTopo, ASideContourIsOrientedHeadToTailAndAnswersItsQueries)
{
  VyrQelMeshTopo topo;
  Cube(topo);
  ASSERT_EQ(topo.Run(45.0), S_OK);
  VyrQelMeshTopoContour& contour = topo.GetContours()[0];
  ASSERT_EQ(contour.GetNbEdgesContour(), 4);
  VyrQelMeshTopoEdge* const* edges = contour.GetEdges();
  for (int mask = 0; mask < 16; ++mask)
  {
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i))
        edges[i]->Swap();
    ASSERT_EQ(contour.SortNodes(), S_OK);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(edges[i]->GetNode(1), edges[(i + 1) % 4]->GetNode(0)) << "swaps " << mask << ", edge " << i;
  }

  // A cube edge's midpoint lies halfway along one axis only.
  double centre[3];
  edges[0]->GetCenter(centre);
  EXPECT_EQ(std::count(centre, centre + 3, 0.5), 1);

  VyrQelMeshTopoEdge* other = nullptr;
  contour.GetEdgeFromNode(edges[0]->GetNode(1), edges[0], other);
  EXPECT_EQ(other, edges[1]);
  contour.GetEdgeFromNode(edges[0]->GetNode(0), edges[0], other);
  EXPECT_EQ(other, edges[3]);
  contour.GetEdgeFromNode(nullptr, edges[0], other);
  EXPECT_EQ(other, nullptr);
  const VyrQelMeshTopoNode* away = nullptr;
  for (int n = 0; n < topo.GetNbNodes() && !away; ++n)
    if (std::none_of(edges, edges + 4, [&](const VyrQelMeshTopoEdge* e) {
          return e->OtherNode(topo.GetNodes()[n]) != nullptr;
        }))
      away = topo.GetNodes()[n];
  ASSERT_NE(away, nullptr);
  contour.GetEdgeFromNode(away, edges[0], other);
  EXPECT_EQ(other, nullptr);

  // Only the side's own two triangles have two sides on its contour; the others touch it by one.
  int inside = 0;
  for (int f = 0; f < topo.GetNbFaces(); ++f)
    if (VyrQelMeshTopoContour::FaceInContour(topo.GetFaces()[f], edges, 4))
      ++inside;
  EXPECT_EQ(inside, 2);
  EXPECT_FALSE(VyrQelMeshTopoContour::FaceInContour(nullptr, edges, 4));
  EXPECT_FALSE(VyrQelMeshTopoContour::FaceInContour(topo.GetFaces()[0], nullptr, 4));

  // The dumps write each contour edge's node numbers and the fields of nodes and edges.
  const std::string dumped = VyrTestPrinted([&] { contour.Dump(); });
  EXPECT_NE(dumped.find("  _NbEdgesContour = 4\n"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("  " + std::to_string(edges[0]->GetNode(0)->GetNumber()) + " " +
                        std::to_string(edges[0]->GetNode(1)->GetNumber()) + "\n"),
            std::string::npos)
      << dumped;
  EXPECT_EQ(dumped.substr(dumped.size() - 37), "------------------------------------\n");
  EXPECT_NE(VyrTestPrinted([&] { edges[0]->Dump(); }).find("  _Degree = 2\n"), std::string::npos);
  EXPECT_NE(VyrTestPrinted([&] { edges[0]->GetNode(0)->Dump(); }).find("  _Degree = 3\n"), std::string::npos);
}

// A contour filled edge by edge: room for n null edges, positions checked, then chained like one
// built from a region.
TEST(MeshTopo, AContourFilledEdgeByEdgeIsChained)
{
  VyrQelMeshTopo topo;
  Cube(topo);
  ASSERT_EQ(topo.Run(45.0), S_OK);
  VyrQelMeshTopoEdge* const* side = topo.GetContours()[0].GetEdges();

  VyrQelMeshTopoContour contour;
  EXPECT_EQ(contour.Initialize(-1), E_INVALIDARG);
  ASSERT_EQ(contour.Initialize(4), S_OK);
  EXPECT_EQ(contour.GetNbEdgesContour(), 4);
  EXPECT_EQ(contour.GetEdges()[3], nullptr);
  EXPECT_EQ(contour.SetEdge(4, side[0]), E_INVALIDARG);
  EXPECT_EQ(contour.Add(-1, side[0]), E_INVALIDARG);
  // Opposite edges first, so the chain has to be found.
  for (const int i : {0, 1, 2, 3})
    ASSERT_EQ(contour.Add(i, side[(2 * i + i / 2) % 4]), S_OK);
  ASSERT_EQ(contour.SortEdges(), S_OK);
  ASSERT_EQ(contour.GetNbEdgesContour(), 4);
  for (int i = 0; i < 4; ++i)
  {
    const VyrQelMeshTopoEdge* a = contour.GetEdges()[i];
    const VyrQelMeshTopoEdge* b = contour.GetEdges()[(i + 1) % 4];
    EXPECT_TRUE(a->OtherNode(b->GetNode(0)) || a->OtherNode(b->GetNode(1))) << i;
  }
  EXPECT_EQ(std::vector<int>(contour.GetWireContour(), contour.GetWireContour() + 5),
            (std::vector<int>{0, 1, 2, 3, 4}));
}

// A node's degree goes from 2 to released and back; other degrees stay; its edge table only shrinks.
TEST(MeshTopo, ANodeIsReleasedAndConstrainedAgainOnlyAtDegreeTwo)
{
  const double xyz[] = {0, 0, 0};
  const struct
  {
    int degree, released, restored;
  } cases[] = {{2, -2, 2}, {1, 1, 1}, {3, 3, 3}, {-2, -2, 2}};
  for (const auto& c : cases)
  {
    VyrQelMeshTopoNode node(1, xyz);
    node.SetDegree(c.degree);
    node.Unconstrain();
    EXPECT_EQ(node.GetDegree(), c.released) << c.degree;
    node.Reconstrain();
    EXPECT_EQ(node.GetDegree(), c.restored) << c.degree;
  }

  VyrQelMeshTopoNode node(1, xyz);
  VyrQelMeshTopoEdge edges[3];
  for (VyrQelMeshTopoEdge& edge : edges)
    node.AddTableEdge(&edge);
  for (const int count : {5, 3, -1})
  {
    node.SetNbEdges(count);
    EXPECT_EQ(node.GetNbEdges(), 3) << count;
  }
  node.SetNbEdges(1);
  ASSERT_EQ(node.GetNbEdges(), 1);
  EXPECT_EQ(node.GetTableEdge(0), &edges[0]);
}

// Three, four or five triangles on the edge (0,0,0)-(1,0,0), fanned around it: once a third face
// comes the edge is non-manifold, and later faces give it no face link back.
TEST(MeshTopo, AThirdFaceMakesAnEdgeNonManifold)
{
  for (const int fan : {3, 4, 5})
  {
    SCOPED_TRACE(fan);
    std::vector<double> points = {0, 0, 0, 1, 0, 0};
    std::vector<int> trias;
    for (int f = 0; f < fan; ++f)
    {
      const double a = 2.0 * M_PI * f / fan;
      points.insert(points.end(), {0.5, std::cos(a), std::sin(a)});
      trias.insert(trias.end(), {1, 2, 3 + f});
    }
    VyrQelMeshTopo topo;
    ASSERT_EQ(topo.Init(2 + fan, points.data(), fan, trias.data(), 0, nullptr), S_OK);
    topo.Run(45.0);
    const VyrQelMeshTopoEdge* shared = nullptr;
    for (int e = 0; e < topo.GetNbEdges(); ++e)
      if (topo.GetEdges()[e]->HasNodes(topo.GetNodes()[0], topo.GetNodes()[1]))
        shared = topo.GetEdges()[e];
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetDegree(), fan);
    EXPECT_EQ(shared->GetFace(0), nullptr);
    EXPECT_EQ(shared->GetFace(1), nullptr);
  }
}

TEST(MeshTopo, ANodeTakesAnyNumberOfEdges)
{
  // A fan of 150 triangles round the centre: 150 edges end at it, more than a fixed table would hold.
  const int spokes = 150;
  const FlatFan fan(spokes);
  VyrQelMeshTopo topo;
  ASSERT_EQ(topo.Init(spokes + 1, fan.points.data(), spokes, fan.trias.data(), 0, nullptr), S_OK);
  topo.Run(45.0);
  EXPECT_EQ(topo.GetNbEdges(), 2 * spokes);
  EXPECT_EQ(topo.GetNodes()[0]->GetNbEdges(), spokes);
  // A flat disc with a border smooth everywhere: one region, whose border is one wire without a
  // corner. Such a contour has no node to start a chain from: it keeps its edges and no segment.
  EXPECT_EQ(topo.GetNbWires(), 1);
  ASSERT_EQ(topo.GetNbContours(), 1);
  const VyrQelMeshTopoContour& border = topo.GetContours()[0];
  ASSERT_EQ(border.GetNbEdgesContour(), spokes);
  for (int i = 0; i <= spokes; ++i)
    EXPECT_EQ(border.GetWireContour()[i], 0) << i;
  for (int n = 1; n <= spokes; ++n)
    EXPECT_EQ(topo.GetNodes()[n]->GetDegree(), -2) << n;
}

namespace
{
// A flat sheet of 4 x 2 cells whose middle row of nodes is raised: by `left` for the three nodes from
// the left side, by `right` for the two others, which makes a ridge along the middle row.
void RidgedSheet(VyrQelMeshTopo& topo, double left, double right)
{
  const int columns = 5, rows = 3;
  std::vector<double> points;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      points.insert(points.end(), {double(i), double(j), j == 1 ? (i <= 2 ? left : right) : 0.0});
  auto number = [&](int i, int j) { return 1 + i + columns * j; };
  std::vector<int> trias;
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < columns; ++i)
      trias.insert(trias.end(), {number(i, j), number(i + 1, j), number(i, j + 1), number(i + 1, j),
                                 number(i + 1, j + 1), number(i, j + 1)});
  ASSERT_EQ(topo.Init(columns * rows, points.data(), static_cast<int>(trias.size() / 3), trias.data(), 0, nullptr),
            S_OK);
}
}  // namespace

TEST(MeshTopo, ADanglingFeatureLineIsPrunedUnlessItsProlongationReachesTheBorder)
{
  // The left ridge is sharp (60, then 48.5 degrees between its faces). Without a right ridge it stops
  // inside: the pruning takes it back to the border, and the sheet stays one region bounded by its
  // four sides. A right ridge too smooth to be a feature line (40.5 and 33.4 degrees) that turns by
  // less than 10 degrees from the left one prolongs it to the right side: two regions.
  const struct
  {
    double left, right;
    int ridgeDegree, wires, contours;
    std::vector<int> firstSegments;
  } cases[] = {
      {std::tan(M_PI / 6.0), 0.0, -2, 4, 1, {0, 4, 6, 10, 12}},
      {0.45, 0.3, 2, 7, 2, {}},
  };
  for (const auto& c : cases)
  {
    VyrQelMeshTopo topo;
    RidgedSheet(topo, c.left, c.right);
    ASSERT_EQ(topo.Run(45.0), S_OK);
    auto edgeOf = [&](int a, int b) -> const VyrQelMeshTopoEdge* {
      for (int e = 0; e < topo.GetNbEdges(); ++e)
        if (topo.GetEdges()[e]->HasNodes(topo.GetNodes()[a - 1], topo.GetNodes()[b - 1]))
          return topo.GetEdges()[e];
      return nullptr;
    };
    for (int n = 6; n < 10; ++n)
    {
      const VyrQelMeshTopoEdge* ridge = edgeOf(n, n + 1);
      ASSERT_NE(ridge, nullptr);
      EXPECT_EQ(ridge->GetDegree(), c.ridgeDegree) << c.right << ": " << n << "-" << n + 1;
      EXPECT_EQ(ridge->GetWire() >= 0, c.ridgeDegree > 0) << c.right << ": " << n << "-" << n + 1;
    }
    EXPECT_EQ(topo.GetNbWires(), c.wires) << c.right;
    ASSERT_EQ(topo.GetNbContours(), c.contours) << c.right;
    if (!c.firstSegments.empty())
    {
      const VyrQelMeshTopoContour& border = topo.GetContours()[0];
      EXPECT_EQ(border.GetNbEdgesContour(), 12);
      EXPECT_EQ(std::vector<int>(border.GetWireContour(), border.GetWireContour() + 5), c.firstSegments);
    }
  }
}

TEST(MeshTopo, BadInputIsRefused)
{
  const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int good[] = {1, 2, 3};
  const struct
  {
    int nodes;
    const double* coordinates;
    int trias;
    const int* triangles;
  } cases[] = {
      {0, points, 1, good},     // no node
      {3, nullptr, 1, good},    // no coordinates
      {3, points, 0, nullptr},  // no face
      {3, points, 1, nullptr},  // faces counted but missing
  };
  for (const auto& c : cases)
  {
    VyrQelMeshTopo topo;
    EXPECT_EQ(topo.Init(c.nodes, c.coordinates, c.trias, c.triangles, 0, nullptr), E_INVALIDARG);
  }
  for (const int bad : {0, 4, -1})
  {
    const int trias[] = {1, 2, bad};
    VyrQelMeshTopo topo;
    EXPECT_EQ(topo.Init(3, points, 1, trias, 0, nullptr), E_INVALIDARG) << bad;
    EXPECT_EQ(topo.GetNbNodes(), 0);
  }
  VyrQelMeshTopo empty;
  EXPECT_EQ(empty.Run(45.0), E_FAIL);
}

TEST(MeshTopoServices, APartImportsAsNodesAndCornerNumbers)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("part", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();

  int nbNodes = -1, nbTrias = -1, nbQuads = -1;
  double* coordinates = nullptr;
  int* trias = nullptr;
  int* quads = nullptr;
  EXPECT_EQ(VyrQelMeshTopoServices::ImportMesh(part, nbNodes, coordinates, nbTrias, trias, nbQuads, quads), S_FALSE);
  EXPECT_EQ(nbNodes, 0);
  EXPECT_EQ(VyrQelMeshTopoServices::ImportMesh(nullptr, nbNodes, coordinates, nbTrias, trias, nbQuads, quads),
            E_INVALIDARG);

  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  // A quadratic triangle (corners then mid-side nodes) and a square beside it.
  const double points[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0},
                              {1, 1, 0}, {0, 2, 0}};
  std::vector<VyrQelNode*> nodes;
  for (const auto& p : points)
  {
    VyrQelNode* node = nullptr;
    mesh->CreateNode(part, p, node);
    nodes.push_back(node);
  }
  VyrQelElement* element = nullptr;
  VyrQelNode* tr6[6] = {nodes[0], nodes[1], nodes[2], nodes[3], nodes[4], nodes[5]};
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("TR6"), 6, tr6, element);
  VyrQelNode* qd4[4] = {nodes[2], nodes[1], nodes[6], nodes[7]};
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, qd4, element);

  ASSERT_EQ(VyrQelMeshTopoServices::ImportMesh(part, nbNodes, coordinates, nbTrias, trias, nbQuads, quads), S_OK);
  EXPECT_EQ(nbNodes, 8);
  ASSERT_EQ(nbTrias, 1);
  EXPECT_EQ(std::vector<int>(trias, trias + 3), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(nbQuads, 1);
  EXPECT_EQ(std::vector<int>(quads, quads + 4), (std::vector<int>{3, 2, 7, 8}));
  EXPECT_DOUBLE_EQ(coordinates[3 * 6], 1.0);

  // The arrays go straight into a topology.
  VyrQelMeshTopo topo;
  EXPECT_EQ(topo.Init(nbNodes, coordinates, nbTrias, trias, nbQuads, quads), S_OK);
  EXPECT_EQ(topo.GetNbFaces(), 2);
  delete[] coordinates;
  delete[] trias;
  delete[] quads;
  domain->Release();
  part->Release();
  manager->Release();
}

namespace
{
// A sheet of 2 x 2 cells whose left half of the middle row is raised: a sharp ridge from the left side
// to the centre node 5, which ends there. Each cell's diagonal runs from its lower right corner, so
// the centre is joined to the corners 3 and 7 by smooth diagonals. Without the improvement steps the
// analysis ends with the reconstraint of released edges: the dangling ridge goes on along one of these
// diagonals to its corner, and the straight way on to the right side (5-6) stays released. Run in a
// child process that has not read the switch: 0 when that is what the topology holds.
int DanglingRidgeWithoutImprovement()
{
  unsetenv("VyrQelMeshTopoImpprovement");
  const int columns = 3;
  std::vector<double> points;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < columns; ++i)
      points.insert(points.end(), {double(i), double(j), j == 1 && i <= 1 ? 0.5 : 0.0});
  auto number = [&](int i, int j) { return 1 + i + columns * j; };
  std::vector<int> trias;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      trias.insert(trias.end(), {number(i, j), number(i + 1, j), number(i, j + 1), number(i + 1, j),
                                 number(i + 1, j + 1), number(i, j + 1)});
  VyrQelMeshTopo topo;
  if (topo.Init(9, points.data(), 8, trias.data(), 0, nullptr) != S_OK || FAILED(topo.Run(45.0)))
    return 10;
  auto degree = [&](int a, int b) {
    for (int e = 0; e < topo.GetNbEdges(); ++e)
      if (topo.GetEdges()[e]->HasNodes(topo.GetNodes()[a - 1], topo.GetNodes()[b - 1]))
        return topo.GetEdges()[e]->GetDegree();
    return 0;
  };
  if (degree(4, 5) != 2)
    return 11;  // the ridge
  if ((degree(5, 3) == 2) + (degree(5, 7) == 2) != 1)
    return 12;  // one diagonal takes it on
  if (degree(5, 6) != -2 || degree(5, 2) != -2 || degree(5, 8) != -2)
    return 13;
  return topo.GetNodes()[4]->GetDegree() == 2 ? 0 : 14;
}
}  // namespace

TEST(MeshTopoDeathTest, WithoutTheImprovementADanglingRidgeIsTakenOnToACorner)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(DanglingRidgeWithoutImprovement()), testing::ExitedWithCode(0), "");
}
