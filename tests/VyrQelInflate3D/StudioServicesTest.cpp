// The studio services of the inflation on small shells built in code: a flat grid, a fold and a tee
// of three sheets on one line.
#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using S = VyrQelInflate3DServices;

namespace
{
VyrQelStEdge* Edge(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* pair[2] = {a, b};
  return VyrQelStEdge::Find(2, pair, nullptr);
}

void ExpectVector(const VyrMathVector& v, double x, double y, double z)
{
  EXPECT_NEAR(v.GetX(), x, 1e-12);
  EXPECT_NEAR(v.GetY(), y, 1e-12);
  EXPECT_NEAR(v.GetZ(), z, 1e-12);
}

// Three sheets on the line x = z = 0 from y = 0 to y = 2: a flat sheet from x = -1 to 1 in z = 0 and a
// stem up to z = 1, each of two quadrangles along the line.
struct Tee
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* line[3];
  VyrQelStNode* left[3];
  VyrQelStNode* right[3];
  VyrQelStNode* top[3];
  std::vector<VyrQelStFace*> faces;

  Tee()
  {
    for (int j = 0; j < 3; ++j)
    {
      line[j] = studio.AddNode(partition, 0, j, 0);
      left[j] = studio.AddNode(partition, -1, j, 0);
      right[j] = studio.AddNode(partition, 1, j, 0);
      top[j] = studio.AddNode(partition, 0, j, 1);
    }
    for (int j = 0; j < 2; ++j)
    {
      faces.push_back(studio.AddFace(partition, {left[j], line[j], line[j + 1], left[j + 1]}));
      faces.push_back(studio.AddFace(partition, {line[j], right[j], right[j + 1], line[j + 1]}));
      faces.push_back(studio.AddFace(partition, {line[j], line[j + 1], top[j + 1], top[j]}));
    }
  }
};
}  // namespace

TEST(InflateServices, NormalsAndAnglesOfAFlatGridAndAFold)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = studio.MakeQuadGrid(partition, 2, 1);  // 3 x 2 nodes in z = 0
  EXPECT_TRUE(StudioIsSound(*studio.studio));
  VyrQelStFace* first = S::FindFace(grid[0], grid[1], grid[4]);
  VyrQelStFace* second = S::FindFace(grid[2], grid[1], grid[4], grid[5]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  VyrMathVector normal;
  ASSERT_EQ(S::ComputeFaceNormal(first, normal), S_OK);
  ExpectVector(normal, 0, 0, 1);
  // Into the face across its edges, whichever way each edge runs.
  ASSERT_EQ(S::ComputeInPlaneNormal(grid[0], Edge(grid[0], grid[1]), normal), S_OK);
  ExpectVector(normal, 0, 1, 0);
  ASSERT_EQ(S::ComputeInPlaneNormal(grid[3], Edge(grid[3], grid[4]), normal), S_OK);
  ExpectVector(normal, 0, -1, 0);
  EXPECT_EQ(S::ComputeInPlaneNormal(grid[1], Edge(grid[1], grid[4]), normal), E_FAIL);         // two faces
  EXPECT_EQ(S::ComputeInPlaneNormal(grid[2], Edge(grid[0], grid[1]), first, normal), E_FAIL);  // not its node
  EXPECT_EQ(S::ComputeInPlaneNormal(grid[0], Edge(grid[0], grid[1]), second, normal),
            E_FAIL);  // not its face
  // A corner takes the sum of its two edges' normals.
  ASSERT_EQ(S::ComputeBoundaryDirection(grid[0], normal), S_OK);
  ExpectVector(normal, std::sqrt(0.5), std::sqrt(0.5), 0);

  double angle = 0.0;
  ASSERT_EQ(S::ComputeOpeningAngle(first, second, angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  ASSERT_EQ(S::ComputeOpeningAngle(Edge(grid[1], grid[4]), angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  EXPECT_EQ(S::ComputeOpeningAngle(Edge(grid[0], grid[1]), angle), E_FAIL);  // one face
  // Collinear edges make pi whichever way they run.
  ASSERT_EQ(S::ComputeEdgeAngle(Edge(grid[0], grid[1]), Edge(grid[1], grid[2]), angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  ASSERT_EQ(S::ComputeEdgeAngle(Edge(grid[1], grid[2]), Edge(grid[0], grid[1]), angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  ASSERT_EQ(S::ComputeEdgeAngle(Edge(grid[0], grid[1]), Edge(grid[1], grid[4]), angle), S_OK);
  EXPECT_NEAR(angle, VyrPI / 2, 1e-12);

  // Folds: up at a right angle, and back flat onto the first face.
  VyrQelStNode* up[2] = {studio.AddNode(partition, 1, 0, 1), studio.AddNode(partition, 1, 1, 1)};
  VyrQelStFace* wall = studio.AddFace(partition, {grid[1], grid[4], up[1], up[0]});
  ASSERT_EQ(S::ComputeOpeningAngle(first, wall, angle), S_OK);
  EXPECT_NEAR(angle, VyrPI / 2, 1e-12);
  VyrQelStNode* back[2] = {studio.AddNode(partition, 0, 0, 0.0), studio.AddNode(partition, 0, 1, 0.0)};
  VyrQelStFace* folded = studio.AddFace(partition, {grid[1], grid[4], back[1], back[0]});
  ASSERT_EQ(S::ComputeOpeningAngle(first, folded, angle), S_OK);
  EXPECT_NEAR(angle, 0.0, 1e-12);
  // A neighbour that runs the common edge the same way is read as if it were turned over.
  VyrQelStNode* flat[2] = {studio.AddNode(partition, 2, 0, 0), studio.AddNode(partition, 2, 1, 0)};
  VyrQelStFace* reversed = studio.AddFace(partition, {grid[4], flat[1], flat[0], grid[1]});
  ASSERT_EQ(S::ComputeFaceNormal(reversed, normal), S_OK);
  ExpectVector(normal, 0, 0, -1);
  ASSERT_EQ(S::ComputeOpeningAngle(first, reversed, angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);

  // A plane through three nodes, and none through three on a line.
  const std::unique_ptr<VyrMathPlane> plane(S::CreatePlane(grid[0], grid[1], up[0]));
  ASSERT_NE(plane, nullptr);
  EXPECT_NEAR(std::abs(plane->GetNormal().Normalized().GetY()), 1.0, 1e-12);
  EXPECT_EQ(S::CreatePlane(grid[0], grid[1], grid[2]), nullptr);
}

TEST(InflateServices, NodesFacesAndEdgesAroundEachOther)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  const std::vector<VyrQelStNode*> g = studio.MakeQuadGrid(partition, 2, 2);  // 3 x 3 nodes
  VyrQelStNode* centre = g[4];

  EXPECT_EQ(S::GetFourthNode(g[0], g[1], g[4]), g[3]);
  EXPECT_EQ(S::GetOtherFaceOfEdge(g[1], g[4], g[0]), S::FindFace(g[1], g[2], g[5]));
  EXPECT_EQ(S::GetOtherFaceOfEdge(g[0], g[1], g[3]), nullptr);  // the edge's only face holds it
  EXPECT_EQ(S::GetEdgeOfFace(S::FindFace(g[0], g[1], g[4]), g[4], g[1]), Edge(g[1], g[4]));
  EXPECT_EQ(S::GetOtherNode(Edge(g[1], g[4]), g[4]), g[1]);
  EXPECT_EQ(S::GetCommonNeighbour(g[0], g[2], nullptr), g[1]);
  EXPECT_EQ(S::GetCommonNeighbour(g[0], g[2], g[1]), nullptr);
  const VyrQelStNode* common = S::GetCommonLinkedNode(g[1], g[3]);
  EXPECT_TRUE(common == g[0] || common == centre);
  EXPECT_DOUBLE_EQ(S::GetSquaredDistance(g[0], g[8]), 8.0);
  EXPECT_DOUBLE_EQ(S::GetEdgeLength(Edge(g[0], g[1])), 1.0);
  EXPECT_EQ(S::GetSquaredDistance(g[0], nullptr), -1.0);

  VyrQelStListOfObjects faces;
  ASSERT_EQ(S::GetLinkedFaces(centre, faces), S_OK);
  EXPECT_EQ(faces.GetNumberOf(), 4);
  VyrQelStListOfObjects corner;
  corner.Add(g[0]);
  corner.Add(g[1]);
  corner.Add(g[3]);
  VyrQelStListOfObjects found;
  ASSERT_EQ(S::GetFacesOfNodes(corner, found, 3), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 1);
  found.Reset();
  ASSERT_EQ(S::GetFacesOfNodes(corner, found, 1), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 3);

  double distance = 0.0;
  VyrQelStListOfObjects candidates;
  candidates.Add(g[8]);
  candidates.Add(g[5]);
  EXPECT_EQ(S::GetNearestNode(g[2], candidates, distance), g[5]);
  EXPECT_DOUBLE_EQ(distance, 1.0);
  EXPECT_EQ(S::GetNearestNode(g[2], VyrQelStListOfObjects(), distance), nullptr);
  EXPECT_TRUE(std::isnan(distance));

  // The straightest way on from an edge through the centre.
  double angle = 0.0;
  EXPECT_EQ(S::GetStraightestEdge(centre, Edge(g[3], centre), angle), Edge(centre, g[5]));
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  EXPECT_EQ(S::GetStraightestEdge(g[0], Edge(g[0], g[1]), angle), nullptr);  // no manifold edge there
  EXPECT_EQ(angle, 0.0);

  // The midpoint of two skew lines.
  VyrMathPoint midpoint;
  ASSERT_EQ(S::ComputeLinesMidpoint(VyrMathLine(VyrMathPoint(0, 0, 0), VyrMathVector(1, 0, 0)),
                                    VyrMathLine(VyrMathPoint(3, 0, 2), VyrMathVector(0, 1, 0)), midpoint),
            S_OK);
  EXPECT_NEAR(midpoint.DistanceTo(VyrMathPoint(3, 0, 1)), 0.0, 1e-12);
  EXPECT_EQ(S::ComputeLinesMidpoint(VyrMathLine(VyrMathPoint(0, 0, 0), VyrMathVector(1, 0, 0)),
                                    VyrMathLine(VyrMathPoint(0, 1, 0), VyrMathVector(2, 0, 0)), midpoint),
            E_FAIL);
  EXPECT_EQ(S::GetLinkedFaces(nullptr, faces), E_INVALIDARG);

  // A mid-side node lies on the faces of its edge only: two inside the grid, one on its border.
  const auto midOf = [partition](VyrQelStEdge* edge) {
    const VyrMathPoint a(edge->GetStartNode()->GetCoordinates());
    const VyrMathPoint b(edge->GetEndNode()->GetCoordinates());
    const double xyz[3] = {0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()), 0.5 * (a.GetZ() + b.GetZ())};
    VyrQel3DPointOnSupport point(xyz);
    VyrQelStIntNode* mid = nullptr;
    EXPECT_EQ(partition->CreateIntNode(edge, &point, mid), S_OK);
    return mid;
  };
  VyrQelStIntNode* inside = midOf(Edge(g[1], centre));
  VyrQelStIntNode* border = midOf(Edge(g[0], g[1]));
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(S::GetLinkedFaces(inside, faces), S_OK);
  EXPECT_EQ(faces.GetNumberOf(), 2);
  EXPECT_TRUE(faces.IsIn(S::FindFace(g[0], g[1], centre)));
  EXPECT_TRUE(faces.IsIn(S::FindFace(g[1], g[2], centre)));
  ASSERT_EQ(S::GetLinkedFaces(border, faces), S_OK);
  EXPECT_EQ(faces.GetNumberOf(), 1);
  EXPECT_TRUE(faces.IsIn(S::FindFace(g[0], g[1], centre)));
}

TEST(InflateServices, FansStopAtFreeAndJunctionEdgesAndAfterAFullTurn)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  const std::vector<VyrQelStNode*> g = studio.MakeQuadGrid(partition, 2, 2);
  VyrQelStNode* centre = g[4];
  VyrQelStListOfObjects fan;

  // Around an inner node: a full turn, every face once.
  ASSERT_EQ(S::GetFan(centre, Edge(centre, g[1]), S::FindFace(centre, g[0], g[1]), {}, fan), S_OK);
  EXPECT_EQ(fan.GetNumberOf(), 4);
  // At a boundary node: from one free edge to the other.
  fan.Reset();
  ASSERT_EQ(S::GetFan(g[1], Edge(g[1], g[0]), S::FindFace(g[1], g[0], g[4]), {}, fan), S_OK);
  EXPECT_EQ(fan.GetNumberOf(), 2);
  // At a stop edge.
  fan.Reset();
  VyrQelStEdge* stop[] = {Edge(centre, g[5])};
  ASSERT_EQ(S::GetFan(centre, Edge(centre, g[1]), S::FindFace(centre, g[0], g[1]), stop, fan), S_OK);
  EXPECT_LT(fan.GetNumberOf(), 4);
  EXPECT_GE(fan.GetNumberOf(), 1);

  // Boundary nodes of a flat sheet are open; the inner node is not a boundary node at all.
  VyrQelHashPTab open;
  ASSERT_EQ(S::CollectOpenBoundaryNodes(studio.studio, open), S_OK);
  EXPECT_EQ(open.Size(), 8);
  EXPECT_FALSE(open.IsIn(centre));
  EXPECT_TRUE(S::IsOpenBoundaryNode(g[0]));
  EXPECT_TRUE(S::HasFreeEdge(g[1]));
  EXPECT_FALSE(S::HasFreeEdge(centre));

  // Two triangular flaps on two edges of the centre: the centre then has two free edges, but the
  // grid's faces still close a turn around it, so it is no open boundary node.
  VyrQelStNode* flapA = studio.AddNode(partition, 1, 1.5, 1);
  VyrQelStNode* flapB = studio.AddNode(partition, 1.5, 1, 1);
  studio.AddFace(partition, {centre, g[7], flapA});
  studio.AddFace(partition, {centre, g[5], flapB});
  EXPECT_TRUE(S::HasFreeEdge(centre));
  EXPECT_FALSE(S::IsOpenBoundaryNode(centre));
  // A fan from the grid stops at the junction edges the flaps made.
  fan.Reset();
  ASSERT_EQ(S::GetFan(centre, Edge(centre, g[1]), S::FindFace(centre, g[0], g[1]), {}, fan), S_OK);
  EXPECT_EQ(fan.GetNumberOf(), 2);
}

TEST(InflateServices, JunctionEndsAndContinuationsOfATee)
{
  Tee tee;
  VyrQelStEdge* lower = Edge(tee.line[0], tee.line[1]);
  VyrQelStEdge* upper = Edge(tee.line[1], tee.line[2]);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(S::GetJunctionContinuation(lower, tee.line[1]), upper);
  EXPECT_EQ(S::GetJunctionContinuation(lower, tee.line[0]), nullptr);  // four edges there, no other junction
  EXPECT_TRUE(S::IsJunctionEnd(tee.line[0]));
  EXPECT_FALSE(S::IsJunctionEnd(tee.line[1]));
  EXPECT_FALSE(S::IsJunctionEnd(tee.left[1]));

  // The flat pair opens at pi, the stem at a right angle to either side.
  double angle = 0.0;
  ASSERT_EQ(S::ComputeOpeningAngle(tee.faces[0], tee.faces[1], angle), S_OK);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  ASSERT_EQ(S::ComputeOpeningAngle(tee.faces[0], tee.faces[2], angle), S_OK);
  EXPECT_NEAR(angle, VyrPI / 2, 1e-12);
  ASSERT_EQ(S::ComputeOpeningAngle(tee.faces[1], tee.faces[2], angle), S_OK);
  EXPECT_NEAR(angle, VyrPI / 2, 1e-12);
  // Measured about the edge, the two sides of the stem differ by the turn.
  double left = 0.0;
  double right = 0.0;
  ASSERT_EQ(S::ComputeSignedOpeningAngle(tee.faces[0], tee.faces[2], lower, left), S_OK);
  ASSERT_EQ(S::ComputeSignedOpeningAngle(tee.faces[1], tee.faces[2], lower, right), S_OK);
  EXPECT_NEAR(std::abs(left - right), VyrPI, 1e-12);

  // The end of the line is an open boundary node: its faces form open fans only.
  EXPECT_TRUE(S::IsOpenBoundaryNode(tee.line[0]));
}

TEST(InflateServices, BestContinuationOfAFeatureAndItsSharpLimit)
{
  // Two folds meet at a node of a row of quadrangles: a straight fold line through the node.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* ridge[3];
  VyrQelStNode* a[3];
  VyrQelStNode* b[3];
  for (int j = 0; j < 3; ++j)
  {
    ridge[j] = studio.AddNode(partition, 0, j, 0);
    a[j] = studio.AddNode(partition, -1, j, 0);
    b[j] = studio.AddNode(partition, 0, j, -1);  // folded down at a right angle
  }
  for (int j = 0; j < 2; ++j)
  {
    studio.AddFace(partition, {a[j], ridge[j], ridge[j + 1], a[j + 1]});
    studio.AddFace(partition, {ridge[j], b[j], b[j + 1], ridge[j + 1]});
  }
  VyrQelStEdge* first = Edge(ridge[0], ridge[1]);
  VyrQelStEdge* second = Edge(ridge[1], ridge[2]);
  double angle = 0.0;
  // The fold opens at pi / 2: below a reference of 0.75 pi it qualifies and goes straight on.
  EXPECT_EQ(S::GetBestContinuation(ridge[1], first, angle, true, false, 0.75 * VyrPI), second);
  EXPECT_NEAR(angle, VyrPI, 1e-12);
  // Above the reference it does not; the edges across the fold open flat and qualify instead.
  VyrQelStEdge* across = S::GetBestContinuation(ridge[1], first, angle, false, false, 0.75 * VyrPI);
  EXPECT_TRUE(across == Edge(ridge[1], a[1]) || across == Edge(ridge[1], b[1]));
  EXPECT_NEAR(angle, VyrPI / 2, 1e-12);
  // One sharp candidate is no ambiguity.
  EXPECT_EQ(S::GetBestContinuation(ridge[1], first, angle, true, true, 0.75 * VyrPI), second);
}

TEST(InflateServices, NoContinuationWhereTwoEdgesFoldSharply)
{
  // The apex of a tall open pyramid: its four edges fold at about a right angle each.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* apex = studio.AddNode(partition, 0, 0, 10);
  VyrQelStNode* base[4] = {studio.AddNode(partition, 1, 1, 0), studio.AddNode(partition, -1, 1, 0),
                           studio.AddNode(partition, -1, -1, 0), studio.AddNode(partition, 1, -1, 0)};
  for (int i = 0; i < 4; ++i)
    studio.AddFace(partition, {apex, base[i], base[(i + 1) % 4]});
  VyrQelStEdge* edge = Edge(apex, base[0]);
  double angle = 0.0;
  ASSERT_EQ(S::ComputeOpeningAngle(edge, angle), S_OK);
  EXPECT_GT(angle, VyrPI / 2);
  EXPECT_LT(angle, 0.583 * VyrPI);
  EXPECT_NE(S::GetBestContinuation(apex, edge, angle, true, false, 0.75 * VyrPI), nullptr);
  EXPECT_EQ(S::GetBestContinuation(apex, edge, angle, true, true, 0.75 * VyrPI), nullptr);
  VyrQelStEdge* sharp = S::FindSharpEdge(apex, edge, nullptr, 0.583 * VyrPI);
  EXPECT_NE(sharp, nullptr);
  EXPECT_NE(sharp, edge);
  EXPECT_EQ(S::FindSharpEdge(apex, edge, nullptr, 0.5 * VyrPI), nullptr);
}

TEST(InflateServices, NodesBetweenShortestEdgesAndLinkedNodes)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  const std::vector<VyrQelStNode*> g = studio.MakeQuadGrid(partition, 2, 2);  // 3 x 3 nodes
  VyrQelStNode* centre = g[4];

  // A new node a quarter of the way from one corner to the next.
  VyrQelStNode* between = S::CreateNodeBetween(g[0], g[2], partition, 0.25);
  ASSERT_NE(between, nullptr);
  ASSERT_NE(between->GetCoordinates(), nullptr);
  ExpectVector(VyrMathVector(between->GetCoordinates()), 0.5, 0.0, 0.0);
  EXPECT_EQ(S::CreateNodeBetween(g[0], nullptr, partition, 0.5), nullptr);
  EXPECT_EQ(S::CreateNodeBetween(g[0], g[2], nullptr, 0.5), nullptr);

  // A triangle on the corner g[2] brings a short edge there; of two equal ones the first wins.
  VyrQelStNode* near = studio.AddNode(partition, 2.3, 0.4);
  studio.AddFace(partition, {g[2], near, g[5]});
  VyrQelStEdge* shortest = nullptr;
  EXPECT_NEAR(S::GetShortestEdge(g[2], shortest), 0.5, 1e-6);
  EXPECT_EQ(shortest, Edge(g[2], near));
  EXPECT_DOUBLE_EQ(S::GetShortestEdge(g[0], shortest), 1.0);
  short count = 0;
  EXPECT_EQ(shortest, g[0]->GetSons(count)[0]);
  EXPECT_EQ(S::GetShortestEdge(between, shortest), -1.0);  // no edge
  EXPECT_EQ(shortest, nullptr);

  // The centre's neighbours in a list or out of it, appended to what the output holds.
  VyrQelStListOfObjects list;
  list.Add(g[1]);
  list.Add(g[3]);
  VyrQelStListOfObjects linked;
  linked.Add(g[8]);
  ASSERT_EQ(S::GetLinkedNodes(centre, list, true, linked), S_OK);
  ASSERT_EQ(linked.GetNumberOf(), 3);
  EXPECT_EQ(linked[0], g[8]);
  EXPECT_TRUE(linked.IsIn(g[1]) && linked.IsIn(g[3]));
  linked.Reset();
  ASSERT_EQ(S::GetLinkedNodes(centre, list, false, linked), S_OK);
  ASSERT_EQ(linked.GetNumberOf(), 2);
  EXPECT_TRUE(linked.IsIn(g[5]) && linked.IsIn(g[7]));
  EXPECT_EQ(S::GetLinkedNodes(nullptr, list, true, linked), E_INVALIDARG);
}

TEST(InflateServices, ABoundaryDirectionDropsTheTwoSidesOfACut)
{
  // Two triangles that meet only at n, cut apart along n-q: two distinct nodes at q, four free edges
  // at n. The first reading finds four contributions; the second drops the two edges that end at
  // coinciding nodes and keeps the normals of n-p and n-r, which bisect to 112.5 degrees.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* n = studio.AddNode(partition, 0, 0);
  VyrQelStNode* p = studio.AddNode(partition, 1, 0);
  VyrQelStNode* q1 = studio.AddNode(partition, 0, 1);
  VyrQelStNode* q2 = studio.AddNode(partition, 0, 1);
  VyrQelStNode* r = studio.AddNode(partition, -1, -1);
  studio.AddFace(partition, {n, p, q1});
  studio.AddFace(partition, {n, q2, r});
  VyrMathVector direction(1, 1, 1);
  ASSERT_EQ(S::ComputeBoundaryDirection(n, direction), S_OK);
  EXPECT_NEAR(direction.GetX(), std::cos(0.625 * VyrPI), 1e-6);
  EXPECT_NEAR(direction.GetY(), std::sin(0.625 * VyrPI), 1e-6);
  EXPECT_NEAR(direction.GetZ(), 0.0, 1e-6);

  // Without two free edges to read there is no direction, and the vector is left at zero.
  VyrQelStNode* lone = studio.AddNode(partition, 5, 5);
  direction = VyrMathVector(1, 1, 1);
  EXPECT_EQ(S::ComputeBoundaryDirection(lone, direction), E_FAIL);
  ExpectVector(direction, 0, 0, 0);
  EXPECT_EQ(S::ComputeBoundaryDirection(nullptr, direction), E_INVALIDARG);
}
