// Quadrangles of a face on the flat plate split into triangles: along the shorter diagonal, or all
// along the direction most quadrangles prefer, keeping the area and leaving triangles alone.
#include "VyrQelPatternMesher.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Quad = std::array<VyrQelStNode*, 4>;

std::vector<VyrQelStNode*> NodesOf(VyrQelStObject* face)
{
  VyrQelStListOfObjects list(4);
  face->GetComposition(list);
  std::vector<VyrQelStNode*> nodes;
  for (int k = 0; k < list.GetNumberOf(); ++k)
    nodes.push_back(static_cast<VyrQelStNode*>(list[k]));
  return nodes;
}

// Each quadrangle of the face as its nodes in the face's own order.
std::vector<Quad> Quadrangles(VyrIQelStPartition* face)
{
  std::vector<Quad> quads;
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
  {
    const std::vector<VyrQelStNode*> nodes = NodesOf(f);
    if (nodes.size() == 4)
      quads.push_back({nodes[0], nodes[1], nodes[2], nodes[3]});
  }
  return quads;
}

// Whether some triangle of the face holds both nodes.
bool Joined(VyrIQelStPartition* face, const VyrQelStNode* a, const VyrQelStNode* b)
{
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
  {
    const std::vector<VyrQelStNode*> nodes = NodesOf(f);
    if (nodes.size() == 3 && std::count(nodes.begin(), nodes.end(), a) && std::count(nodes.begin(), nodes.end(), b))
      return true;
  }
  return false;
}

// The diagonal each quadrangle was split along: 0 from q0, 1 from q1, -1 neither or both.
int SplitFrom(VyrIQelStPartition* face, const Quad& q)
{
  const bool from0 = Joined(face, q[0], q[2]);
  const bool from1 = Joined(face, q[1], q[3]);
  return from0 == from1 ? -1 : from0 ? 0 : 1;
}

double Area(VyrIQelStPartition* face)
{
  double area = 0.0;
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
  {
    const std::vector<VyrQelStNode*> nodes = NodesOf(f);
    for (std::size_t k = 1; k + 1 < nodes.size(); ++k)
    {
      const double* a = nodes[0]->GetCoordinates();
      const double* b = nodes[k]->GetCoordinates();
      const double* c = nodes[k + 1]->GetCoordinates();
      area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
  }
  return area;
}

int CountFaces(VyrIQelStPartition* face, std::size_t nodes)
{
  int count = 0;
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    count += NodesOf(f).size() == nodes ? 1 : 0;
  return count;
}
}  // namespace

TEST(LargeAngleSplit, AUniformSplitOfAGridGivesTwoTrianglesAQuadrangleAlongOneDirection)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.test.studio->SetMeshSize(2.5);
  flat.Grid(4, 3, 2.5, 10.0, 10.0);
  const std::vector<Quad> quads = Quadrangles(flat.face);
  ASSERT_EQ(quads.size(), 12u);
  const double area = Area(flat.face);
  for (const bool check : {false, true})
  {
    SCOPED_TRACE(check);
    if (check)
    {
      // A second grid beside the first, split with the check.
      flat.Grid(4, 3, 2.5, 40.0, 10.0);
    }
    const std::vector<Quad> todo = Quadrangles(flat.face);
    const double before = Area(flat.face);
    ASSERT_EQ(VyrQelPatternMesher::SplitLargeAngles(flat.face, /*uniform=*/true, check), S_OK);
    EXPECT_EQ(CountFaces(flat.face, 4), 0);
    // Squares vote for the diagonal from q0.
    for (const Quad& q : todo)
      EXPECT_EQ(SplitFrom(flat.face, q), 0);
    EXPECT_NEAR(Area(flat.face), before, 1e-12 * before);
    EXPECT_TRUE(StudioIsSound(*flat.test.studio));
  }
  EXPECT_EQ(CountFaces(flat.face, 3), 48);
  EXPECT_NEAR(Area(flat.face), 2.0 * area, 1e-12 * area);
}

TEST(LargeAngleSplit, EachQuadrangleTakesItsShorterDiagonalOrTheDirectionMostPrefer)
{
  // A square (equal diagonals: from q0) and two kites whose diagonal from q0 is 3 times longer.
  const auto build = [](VyrTestFlatStudio& flat) {
    VyrQelStNode* s[4] = {flat.Node(10, 10), flat.Node(14, 10), flat.Node(14, 14), flat.Node(10, 14)};
    flat.Face({s[0], s[1], s[2], s[3]});
    for (const double x : {20.0, 30.0})
    {
      VyrQelStNode* k[4] = {flat.Node(x, 10), flat.Node(x + 3, 9), flat.Node(x + 6, 10), flat.Node(x + 3, 11)};
      flat.Face({k[0], k[1], k[2], k[3]});
    }
  };
  for (const bool uniform : {false, true})
  {
    SCOPED_TRACE(uniform);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.test.studio->SetMeshSize(2.0);
    build(flat);
    const std::vector<Quad> quads = Quadrangles(flat.face);
    ASSERT_EQ(quads.size(), 3u);
    // Whether each diagonal from q0 is the long one, in the face's own node order.
    std::vector<int> preferred;
    for (const Quad& q : quads)
    {
      const auto distance = [](const VyrQelStNode* a, const VyrQelStNode* b) {
        return std::hypot(a->GetCoordinates()[0] - b->GetCoordinates()[0],
                          a->GetCoordinates()[1] - b->GetCoordinates()[1]);
      };
      preferred.push_back(distance(q[0], q[2]) - distance(q[1], q[3]) > 0.1 * 2.0 ? 1 : 0);
    }
    ASSERT_EQ(std::count(preferred.begin(), preferred.end(), 1), 2);
    ASSERT_EQ(VyrQelPatternMesher::SplitLargeAngles(flat.face, uniform, /*check=*/false), S_OK);
    for (std::size_t k = 0; k < quads.size(); ++k)
      // Votes +1, -1, -1: the uniform split goes from q1 everywhere.
      EXPECT_EQ(SplitFrom(flat.face, quads[k]), uniform ? 1 : preferred[k]) << k;
    EXPECT_EQ(CountFaces(flat.face, 3), 6);
    EXPECT_TRUE(StudioIsSound(*flat.test.studio));
  }
}

TEST(LargeAngleSplit, TrianglesStayAndAreUnfrozenAndBadInputsAreRefused)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(14, 10);
  VyrQelStNode* c = flat.Node(12, 13);
  VyrQelStFace* triangle = flat.Face({a, b, c});
  ASSERT_NE(triangle, nullptr);
  triangle->Freeze(0);
  // Without a mesh size nothing can be judged.
  EXPECT_EQ(VyrQelPatternMesher::SplitLargeAngles(flat.face, false, false), E_FAIL);
  flat.test.studio->SetMeshSize(2.0);
  EXPECT_EQ(VyrQelPatternMesher::SplitLargeAngles(flat.face, true, true), S_OK);
  EXPECT_FALSE(triangle->IsFrozen());
  EXPECT_EQ(CountFaces(flat.face, 3), 1);
  EXPECT_EQ(VyrQelPatternMesher::SplitLargeAngles(nullptr, false, false), E_INVALIDARG);
  VyrQelStListOfObjects none(1);
  EXPECT_EQ(VyrQelPatternMesher::SplitLargeAnglesOfFaces(nullptr, none, false, false), E_INVALIDARG);
}
