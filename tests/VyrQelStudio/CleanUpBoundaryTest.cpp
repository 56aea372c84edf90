// The topological clean-up beside a boundary that two face partitions share: balancing the sides
// of a patch may split or collapse boundary edges only where no face outside the patch stands on
// them, so that the neighbour keeps the nodes it is made on.
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Above the line y = 0 a patch P of six faces: a row of three quadrangles under y = 20, and below
// it two quadrangles and a triangle on the line, which carries only two edges. Its bottom side lies
// on the edge partition `line`, its other sides on the partition `rim`. With a neighbour, a row of
// two quadrangles Q lies below the line, bounded by the line and by `under`. The four nodes of the
// upper side may be placed elsewhere; the rim runs through them.
using TopSide = std::array<std::array<double, 2>, 4>;
constexpr TopSide kStraightTop{{{0.0, 20.0}, {10.0, 20.0}, {20.0, 20.0}, {30.0, 20.0}}};

struct SharedLine
{
  explicit SharedLine(bool neighbour, const TopSide& top = kStraightTop)
  {
    if (!flat.IsReady())
      return;
    VyrQelExtIStPartition0D* left = Vertex(8, 0.0);
    VyrQelExtIStPartition0D* right = Vertex(9, 30.0);
    line = Curve(10, {0.0, 0.0, 30.0, 0.0}, {left, right});
    std::vector<double> rimPoints{0.0, 0.0};
    for (const auto& [x, y] : top)
      rimPoints.insert(rimPoints.end(), {x, y});
    rimPoints.insert(rimPoints.end(), {30.0, 0.0});
    rim = Curve(11, rimPoints, {left, right});
    auto* b0 = static_cast<VyrQelStNode*>(left->GetFirst(VyrQelStTypeNode));
    auto* b2 = static_cast<VyrQelStNode*>(right->GetFirst(VyrQelStTypeNode));
    VyrQelStNode* b1 = Nodes(line, {{15, 0}})[0];
    const std::vector<VyrQelStNode*> t = Nodes(rim, {{0, 10}, top[0], top[1], top[2], top[3], {30, 10}});
    Chain(rim, {b0, t[0], t[1], t[2], t[3], t[4], t[5], b2});
    Chain(line, {b0, b1, b2});

    patch = FacePartition(12, {line, rim});
    VyrQelStNode* m1 = NodeIn(patch, 10, 10);
    VyrQelStNode* m2 = NodeIn(patch, 20, 10);
    Face(patch, {t[0], m1, t[2], t[1]});
    Face(patch, {m1, m2, t[3], t[2]});
    Face(patch, {m2, t[5], t[4], t[3]});
    Face(patch, {b0, b1, m1, t[0]});
    Face(patch, {b1, m2, m1});
    Face(patch, {b1, b2, t[5], m2});
    if (!neighbour)
      return;
    under = Curve(13, {0.0, 0.0, 0.0, -10.0, 30.0, -10.0, 30.0, 0.0}, {left, right});
    const std::vector<VyrQelStNode*> q = Nodes(under, {{0, -10}, {15, -10}, {30, -10}});
    Chain(under, {b0, q[0], q[1], q[2], b2});
    other = FacePartition(14, {line, under});
    Face(other, {q[0], q[1], b1, b0});
    Face(other, {q[1], q[2], b2, b1});
  }

  // A vertex partition with its node at (x, 0).
  VyrQelExtIStPartition0D* Vertex(unsigned int tag, double x)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(flat.test.studio, 0, nullptr, nullptr);
    vertex->Release();  // the studio keeps it
    const double xyz[3] = {x, 0.0, 0.0};
    vertex->SetGeometry(xyz, nullptr);
    VyrQel0DPointOnSupport point;
    point.SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);
    if (node)
      node->Exportable(1);
    return vertex;
  }

  // An edge partition along the polyline of (x, y) pairs, between the two vertices.
  VyrQelExtIStPartition1D* Curve(unsigned int tag, const std::vector<double>& xy,
                                 std::vector<VyrIQelStPartition*> ends)
  {
    std::vector<double> xyz;
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2)
      xyz.insert(xyz.end(), {xy[k], xy[k + 1], 0.0});
    auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
    auto* partition = new VyrQelExtIStPartition1D();
    partition->SetTag(tag);
    std::vector<int> orientations(ends.size(), 1);
    partition->Initialize(flat.test.studio, static_cast<unsigned int>(ends.size()), ends.data(),
                          orientations.data());
    partition->SetGeometry(curve);
    curve->Release();
    partition->Release();  // the studio keeps it
    return partition;
  }

  std::vector<VyrQelStNode*> Nodes(VyrQelExtIStPartition* partition, const std::vector<std::array<double, 2>>& xy)
  {
    std::vector<VyrQelStNode*> nodes;
    for (const auto& [x, y] : xy)
    {
      double xyz[3] = {x, y, 0.0};
      VyrQelStNode* node = nullptr;
      partition->CreateNode(xyz, node, 1);
      if (node)
        node->Exportable(1);
      nodes.push_back(node);
    }
    return nodes;
  }

  void Chain(VyrQelExtIStPartition* partition, const std::vector<VyrQelStNode*>& nodes)
  {
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k)
      flat.test.EdgeBetween(partition, nodes[k], nodes[k + 1]);
  }

  VyrQelExtIStPartition2D* FacePartition(unsigned int tag, std::vector<VyrIQelStPartition*> fathers)
  {
    auto* partition = new VyrQelExtIStPartition2D();
    partition->SetTag(tag);
    std::vector<int> orientations(fathers.size(), 1);
    partition->Initialize(flat.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                          orientations.data());
    partition->Release();
    return partition;
  }

  VyrQelStNode* NodeIn(VyrQelExtIStPartition2D* partition, double x, double y)
  {
    flat.face = partition;
    VyrQelStNode* node = flat.Node(x, y);
    if (node)
      node->Exportable(1);
    return node;
  }

  // A face on the nodes, given counterclockwise from +z, on the edges that join them wherever
  // they are.
  void Face(VyrQelExtIStPartition2D* partition, std::vector<VyrQelStNode*> nodes)
  {
    if (!flat.NormalIsUp())
      std::reverse(nodes.begin(), nodes.end());
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
      VyrQelStObject* ends[2] = {nodes[k], nodes[(k + 1) % nodes.size()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      edges.push_back(edge ? edge : flat.test.EdgeBetween(partition, nodes[k], nodes[(k + 1) % nodes.size()]));
    }
    VyrQelStFace* face = nullptr;
    partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
    if (face)
      face->Exportable(1);
  }

  VyrTestFlatStudio flat;
  VyrQelExtIStPartition1D* line = nullptr;
  VyrQelExtIStPartition1D* rim = nullptr;
  VyrQelExtIStPartition1D* under = nullptr;
  VyrQelExtIStPartition2D* patch = nullptr;
  VyrQelExtIStPartition2D* other = nullptr;
};

// The faces of a partition that stand on an edge.
int FacesIn(VyrQelStObject* edge, VyrIQelStPartition* partition)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int k = 0; sons && k < n; ++k)
    count += sons[k] && sons[k]->GetPartition() == partition ? 1 : 0;
  return count;
}

double Area(VyrQelExtIStPartition* partition)
{
  double area = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    nodes.Reset();
    face->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    double signedArea = 0.0;
    for (int k = 0; k < n; ++k)
    {
      double a[3];
      double b[3];
      static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates(a);
      static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates(b);
      signedArea += 0.5 * (a[0] * b[1] - a[1] * b[0]);
    }
    area += std::abs(signedArea);
  }
  return area;
}

// Rebuilds the whole patch, one contour with four convex corners, as a balanced grid.
void RebuildWholePatch(SharedLine& part)
{
  VyrQelStTopologicalCleanUp cleanUp(part.flat.test.studio);
  if (FAILED(cleanUp.InitWorkStudio()))
    GTEST_SKIP() << "no work studio can be built in this studio";
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  ASSERT_EQ(cleanUp.DetectDomains(part.patch, count, records, nullptr, nullptr, 0), S_OK);
  VyrQelStCleanUpDomain record;
  part.patch->GetComposition(VyrQelStTypeFace, *record._Faces);
  int contours = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStComputeContours(part.flat.test.studio, *record._Faces, *record._Contour, contours, starts,
                                    0, 0),
            S_OK);
  delete[] starts;
  ASSERT_EQ(contours, 1);
  VyrQelStListOfObjects pool(10);
  ASSERT_EQ(cleanUp.AnalyseDomain(&record, pool, 0, 0), S_OK);
  ASSERT_EQ(record._Kind, 1) << "four corners";

  cleanUp.SetCurrentDomain(&record);
  ASSERT_EQ(cleanUp.EvaluateDomain(1, 1), 2);
  ASSERT_EQ(cleanUp.ExecuteDomain(nullptr), S_OK);
}
}  // namespace

TEST(CleanUpBoundary, BalancingChangesASharedLineNeverAndAFreeLineWhenItMust)
{
  for (bool neighbour : {true, false})
  {
    SCOPED_TRACE(neighbour ? "line shared with a neighbour" : "free line");
    SharedLine part(neighbour);
    ASSERT_TRUE(part.flat.IsReady());
    ASSERT_EQ(part.patch->GetNumberOf(VyrQelStTypeFace), 6);
    EXPECT_TRUE(StudioIsSound(*part.flat.test.studio)) << "before";
    ASSERT_EQ(part.patch->GetMeshState(), VyrQelStMeshMeshed);
    if (neighbour)
    {
      ASSERT_EQ(part.other->GetMeshState(), VyrQelStMeshMeshed);
    }
    const int lineNodes = part.line->GetNumberOf(VyrQelStTypeNode);

    // The whole patch, with its one contour: four right corners, sides of 2, 2, 3 and 2 edges.
    ASSERT_NO_FATAL_FAILURE(RebuildWholePatch(part));
    if (IsSkipped())
      return;

    // A grid in the patch, whole and on the plate, bounded as before: two by two when a node of the
    // upper side went, three by two when the line took one more.
    EXPECT_EQ(part.patch->GetNumberOf(VyrQelStTypeFace), neighbour ? 4 : 6);
    EXPECT_EQ(part.patch->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_NEAR(Area(part.patch), 600.0, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(part.patch, part.flat.NormalIsUp()), 0.0);
    for (VyrQelStObject* edge = part.line->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      EXPECT_EQ(FacesIn(edge, part.patch), 1);
      if (neighbour)
      {
        EXPECT_EQ(FacesIn(edge, part.other), 1);
      }
    }
    // The neighbour's side of the line keeps its nodes; a free line may take one more.
    if (neighbour)
    {
      EXPECT_EQ(part.line->GetNumberOf(VyrQelStTypeNode), lineNodes);
      EXPECT_EQ(part.other->GetMeshState(), VyrQelStMeshMeshed);
      EXPECT_EQ(part.other->GetNumberOf(VyrQelStTypeFace), 2);
    }
    else
    {
      EXPECT_EQ(part.line->GetNumberOf(VyrQelStTypeNode), lineNodes + 1);
    }
    ExpectStudioSound(*part.flat.test.studio);
  }
}

// The rim of the same patch bends by 31 degrees at one of the two inner nodes of the upper side, so
// that the side runs through a corner of its line. The shared line cannot take a node, so the
// upper side gives one up: the one beside the bend, never the one on it, which would cut the corner
// off the patch.
TEST(CleanUpBoundary, BalancingNeverCollapsesANodeOnACornerOfItsLine)
{
  struct Case
  {
    const char* name;
    TopSide top;
    int bend;  // the node of `top` on the bend
  };
  const Case cases[] = {
      {"bend at the second node", {{{0.0, 26.0}, {10.0, 20.0}, {20.0, 20.0}, {30.0, 20.0}}}, 1},
      {"bend at the third node", {{{0.0, 20.0}, {10.0, 20.0}, {20.0, 20.0}, {30.0, 26.0}}}, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SharedLine part(/*neighbour=*/true, c.top);
    ASSERT_TRUE(part.flat.IsReady());
    // A 30 by 20 rectangle with a triangle of 10 by 6 on top of it.
    ASSERT_NEAR(Area(part.patch), 630.0, 1e-6);

    ASSERT_NO_FATAL_FAILURE(RebuildWholePatch(part));
    if (IsSkipped())
      return;

    // A two by two grid on the same outline: the node on the bend is still there.
    EXPECT_EQ(part.patch->GetNumberOf(VyrQelStTypeFace), 4);
    EXPECT_NEAR(Area(part.patch), 630.0, 1e-6);
    bool bendKept = false;
    for (VyrQelStObject* node = part.rim->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      double xyz[3];
      static_cast<VyrQelStNode*>(node)->GetCoordinates(xyz);
      const auto& [x, y] = c.top[c.bend];
      bendKept = bendKept || (std::abs(xyz[0] - x) < 1e-9 && std::abs(xyz[1] - y) < 1e-9);
    }
    EXPECT_TRUE(bendKept);
    EXPECT_GT(VyrTestSmallestArea(part.patch, part.flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*part.flat.test.studio);
  }
}
