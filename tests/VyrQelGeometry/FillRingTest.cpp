// Filling a ring of boundary edges: a square hole gets two triangles in a new face and closes.
#include "GeometryFixtures.h"
#include "VyrEdge.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelWdnServices.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace GeometryFixtures;

namespace
{
struct Support : VyrQelTessSupport
{
  using VyrQelTessSupport::FillHoleBoundary;
  void SetCounts(int nodes, int triangles, int freeSides)
  {
    _numberOfNodes = nodes;
    _numberOfTriangles = triangles;
    _boundarySize = freeSides;
  }
};
}  // namespace

TEST(FillRing, ASquareHoleGetsTwoTrianglesAndCloses)
{
  Support support;
  // A 3 x 3 square with a 1 x 1 hole in its middle, eight triangles facing +z.
  HandFace frame = MakeFace(&support,
                            {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                            {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
  EXPECT_EQ(frame.freeSides, 8);
  support.SetCounts(8, 8, 8);
  VyrQelTessTriangle* t = frame.face->GetTriangles();
  // The hole's ring, counter-clockwise: 4 -> 5 -> 6 -> 7 -> 4, on the inner sides (side 1).
  auto* start = new VyrQelTessBoundaryEdge(nullptr, &t[1], 2);
  new VyrQelTessBoundaryEdge(start, &t[3], 2);
  new VyrQelTessBoundaryEdge(start, &t[5], 2);
  new VyrQelTessBoundaryEdge(start, &t[7], 2);

  VyrQelTessFace* filling = nullptr;
  ASSERT_EQ(support.FillHoleBoundary(start, filling, 0, 1, 0), 0);
  ASSERT_NE(filling, nullptr);
  EXPECT_EQ(filling->GetNumberOfTriangles(), 2);
  EXPECT_EQ(filling->GetNumberOfNodes(), 4);
  EXPECT_FALSE(filling->HasCadFace());
  EXPECT_EQ(support.GetNbTriangles(), 10);
  EXPECT_EQ(support.GetBoundarySize(), 4);
  int count = 0;
  support.GetAllFaces(count);
  EXPECT_EQ(count, 1);
  double area = 0.0;
  for (int i = 0; i < 2; ++i)
  {
    double n[3];
    filling->GetTriangles()[i].GetNormal(n);
    EXPECT_GT(n[2], 0.0);  // facing the way of the frame
    area += 0.5 * n[2];
  }
  EXPECT_NEAR(area, 1.0, 1e-6);
  // Every inner side of the frame now has a neighbour; the filling face has no free side.
  for (int i : {1, 3, 5, 7})
    EXPECT_NE(t[i].GetNextAnEdgeInAdjacency(1), nullptr) << i;
  for (int i = 0; i < 2; ++i)
    for (int side = 0; side < 3; ++side)
      EXPECT_NE(filling->GetTriangles()[i].GetNextAnEdgeInAdjacency(side), nullptr);
  ExpectSupportSound(support, {frame.face.get()});
  filling->Suppress();  // the frame goes first
}

TEST(FillRing, ASlitOfTwoEdgesIsGluedWithoutNewTriangle)
{
  Support support;
  // Two triangles on either side of the segment (0,0)-(1,0), not linked across it.
  HandFace slit = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0.5, -1, 0}},
                           {{0, 1, 2}, {3, 4, 5}});
  slit.face->GetNodes()[3].number = 1;
  slit.face->GetNodes()[4].number = 0;
  support.SetCounts(4, 2, 6);
  VyrQelTessTriangle* t = slit.face->GetTriangles();
  auto* start = new VyrQelTessBoundaryEdge(nullptr, &t[0], 1);
  new VyrQelTessBoundaryEdge(start, &t[1], 1);
  VyrQelTessFace* filling = nullptr;
  ASSERT_EQ(support.FillHoleBoundary(start, filling, 0, 1, 0), 0);
  EXPECT_EQ(filling, nullptr);
  EXPECT_EQ(support.GetNbTriangles(), 2);
  EXPECT_EQ(support.GetBoundarySize(), 4);
  EXPECT_EQ(t[0].GetNextAnEdgeInAdjacency(0), &t[1]);
  ExpectSupportSound(support, {slit.face.get()});
}

namespace
{
// A support of the plate with a hole, built but not finished (repairs run in that state).
BuiltSupport Unfinished(double sag)
{
  BuiltSupport result;
  result.body = VyrTestBodies::PlateWithHole();
  result.support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(result.body.operator->(), path)))
    return result;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  result.support->SetSupport(definition);
  definition->Release();
  result.built = result.support->SetParameters(0.0, sag, sag * 10.0, 0, 0.0, 3.14159265358979323846 / 4.0);
  return result;
}

constexpr double kPi = 3.14159265358979323846;
}  // namespace

TEST(FillRing, TheHoleOfAPlateClosesAlongItsEdgesOrThroughAPoint)
{
  for (int byPoint = 0; byPoint < 2; ++byPoint)
  {
    BuiltSupport plate = Unfinished(0.1);
    ASSERT_EQ(plate.built, S_OK);
    const double before = Area(*plate.support);
    EXPECT_NEAR(before, 6000.0 - 100.0 * kPi, 5.0);  // the polygon of the hole is a little smaller
    const int freeBefore = plate.support->GetBoundarySize();
    VyrQelTessFace* filling = nullptr;
    if (byPoint)
    {
      const double onTheHole[3] = {60.0, 30.0, 0.0};
      ASSERT_EQ(plate.support->FillZip(onTheHole, filling, 0), 0);
    }
    else
    {
      std::vector<VyrEdge*> circle;
      for (int i = 1; i <= plate.body->GetNumberOfCells(1); ++i)
      {
        auto* edge = static_cast<VyrEdge*>(plate.body->GetCell(1, i));
        if (std::fabs(VyrQelWdnServices::GetLength(edge, nullptr) - 10.0 * kPi) < 1e-3)
          circle.push_back(edge);
      }
      ASSERT_EQ(circle.size(), 2u);
      short orientations[2] = {1, 1};
      ASSERT_EQ(plate.support->FillHole(2, circle.data(), orientations, 0, filling), 0);
    }
    ASSERT_NE(filling, nullptr);
    EXPECT_FALSE(filling->HasCadFace());
    EXPECT_NEAR(Area(*plate.support), 6000.0, 2.0) << byPoint;
    EXPECT_LT(plate.support->GetBoundarySize(), freeBefore);
    ExpectSupportSound(*plate.support);
    // A point on the former hole is now found on the support.
    EXPECT_EQ(plate.support->FillZip(nullptr, filling, 0), 3);
  }
}

TEST(FillRing, TheHoleOfAPlateClosesThroughPointsOnItsBoundary)
{
  for (int turn : {1, -1})
  {
    BuiltSupport plate = Unfinished(0.1);
    ASSERT_EQ(plate.built, S_OK);
    // The middles of the free sides round the hole of radius 10 about (50, 30), in turn, both ways round.
    std::vector<std::pair<double, VyrMathVector>> middles;
    int count = 0;
    VyrQelTessFace** faces = plate.support->GetAllFaces(count);
    for (int f = 0; f < count; ++f)
      for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); ++t)
      {
        VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
        for (int side = 0; side < 3; ++side)
        {
          if (triangle.GetNextActiveInAdjacency(side))
            continue;
          const VyrMathVector middle =
            0.5 * (triangle.nodes[side]->Position() + triangle.nodes[(side + 1) % 3]->Position());
          if (std::fabs(std::hypot(middle[0] - 50.0, middle[1] - 30.0) - 10.0) < 1.0)
            middles.emplace_back(turn * std::atan2(middle[1] - 30.0, middle[0] - 50.0), middle);
        }
      }
    ASSERT_GT(middles.size(), 8u);
    std::sort(middles.begin(), middles.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> points;
    for (const auto& [angle, middle] : middles)
      points.insert(points.end(), {middle[0], middle[1], middle[2]});
    int corners[2] = {-1, -1};
    VyrQelTessFace* filling =
      plate.support->FillHole(static_cast<int>(middles.size()), points.data(), corners);
    ASSERT_NE(filling, nullptr) << turn;
    EXPECT_FALSE(filling->HasCadFace());
    EXPECT_NEAR(Area(*plate.support), 6000.0, 2.0) << turn;
    ExpectSupportSound(*plate.support);
  }
  BuiltSupport plate = Unfinished(0.1);
  ASSERT_EQ(plate.built, S_OK);
  int corners[2] = {-1, -1};
  const double far[3] = {500.0, 500.0, 0.0};
  EXPECT_EQ(plate.support->FillHole(0, far, corners), nullptr);
  EXPECT_EQ(plate.support->FillHole(1, nullptr, corners), nullptr);
}
