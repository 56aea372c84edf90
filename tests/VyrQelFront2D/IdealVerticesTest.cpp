// A front edge on the plate proposes the far corners of a quadrangle at the heights its sizes ask
// for, and the apex of a triangle at the height of an isosceles triangle.
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<VyrQelTessSupport> PlateSupport()
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(VyrTestBodies::Plate().operator->(), path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 0.0, kPi / 4.0)))
    return nullptr;
  support->UpdateEdges();
  return support;
}

// Four nodes along y = 0 from x = 30, 10 apart, and the three edges between them: the middle edge
// A-B has a previous and a next edge on a straight front.
struct StraightFront
{
  std::vector<std::unique_ptr<VyrQelF2DPoint>> points;
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> nodes;
  std::vector<std::unique_ptr<VyrQelF2DFrontEdge>> edges;

  StraightFront(VyrQelTessSupport* support, double size)
  {
    for (int i = 0; i < 4; ++i)
    {
      const double xyz[3] = {30.0 + 10.0 * i, 0.0, 0.0};
      VyrQel2DPointOnSupport located(support, xyz);
      EXPECT_EQ(located.LocateOnSupport(nullptr, 0), S_OK);
      points.push_back(std::make_unique<VyrQelF2DPoint>(nullptr, &located, size, nullptr));
      nodes.push_back(std::make_unique<VyrQelF2DFrontNode>(points.back().get()));
      nodes.back()->FrontAngle = 180.0;
    }
    for (int i = 0; i < 3; ++i)
      edges.push_back(std::make_unique<VyrQelF2DFrontEdge>(nodes[i].get(), nodes[i + 1].get(), nullptr, i + 1));
    for (int i = 0; i < 3; ++i)
    {
      edges[i]->Previous = i > 0 ? edges[i - 1].get() : nullptr;
      edges[i]->Next = i < 2 ? edges[i + 1].get() : nullptr;
    }
  }
  ~StraightFront()
  {
    for (auto& edge : edges)
      edge->Previous = edge->Next = nullptr;
  }
  VyrQelF2DFrontEdge* Middle() { return edges[1].get(); }
};

double Height(const VyrQelF2DPoint& point) { return point.GetCoordinates()[1]; }
}  // namespace

TEST(F2DIdealVertices, FarCornersStandAtTheHeightsOfTheSizes)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  struct Case
  {
    double size;    // of both ends
    double height;  // expected, for an edge of length 10
    double inset;   // of both corners towards each other
  };
  // Small sizes bring the far corners together, by a quarter of the edge at most.
  for (const Case& c : {Case{10.0, 10.0, 0.0}, Case{100.0, 14.142136, 0.0}, Case{1.0, 7.0710678, 2.5}})
  {
    SCOPED_TRACE(c.size);
    StraightFront front(support.get(), c.size);
    VyrQelF2DFrontEdge* edge = front.Middle();
    VyrQelF2DPoint pointC(*edge->End->Point);
    VyrQelF2DPoint pointD(*edge->Start->Point);
    ASSERT_EQ(edge->ComputeIdealVertices(0, &pointC, &pointD, c.size), 0);
    EXPECT_NEAR(Height(pointC), c.height, 1e-5);
    EXPECT_NEAR(Height(pointD), c.height, 1e-5);
    // Above B and A: the new side B-C stands square on the edge.
    EXPECT_NEAR(pointC.GetCoordinates()[0], 50.0 - c.inset, 1e-5);
    EXPECT_NEAR(pointD.GetCoordinates()[0], 40.0 + c.inset, 1e-5);
    EXPECT_EQ(pointC.Level, 1);
  }

  // A sharp node at A shortens the side at B by tan(A / 2).
  StraightFront front(support.get(), 10.0);
  VyrQelF2DFrontEdge* edge = front.Middle();
  edge->Start->FrontAngle = 60.0;
  VyrQelF2DPoint pointC(*edge->End->Point);
  VyrQelF2DPoint pointD(*edge->Start->Point);
  ASSERT_EQ(edge->ComputeIdealVertices(1, &pointC, &pointD, 10.0), 0);
  EXPECT_NEAR(Height(pointC), 10.0 * 0.5773502691896257, 1e-5);
}

// Under a size map of 10, away from the boundary rows and with both ends open, each pass sets the
// far corners C and D apart or together at the mean of their own sizes, then pulls each towards the
// map's distances from its neighbours. Corners whose sizes agree with the map settle; corners whose
// own sizes (40) set them 40 apart, twice the 20 (the root of 10 times 40) that the map's pull brings
// them back to, cannot, and the placement says so, for the mesher to place them without the map.
TEST(F2DIdealVertices, UnderASizeMapFarCornersSettleOnlyWhereTheirSizesAgreeWithTheMap)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  VyrQelTessSizeMap* sizeMap = new VyrQelTessSizeMap(support.get(), 0.1, 10.0, 0.0, 0.0);
  for (const double cornerSize : {10.0, 40.0})
  {
    SCOPED_TRACE(cornerSize);
    StraightFront front(support.get(), 10.0);
    VyrQelF2DFrontEdge* edge = front.Middle();
    edge->Start->Point->Level = edge->End->Point->Level = 1;
    VyrQelF2DPoint pointC(*edge->End->Point);
    VyrQelF2DPoint pointD(*edge->Start->Point);
    pointC.Size = pointD.Size = static_cast<float>(cornerSize);
    const int result = edge->ComputeIdealVerticesSizeMap(1, sizeMap, &pointC, &pointD, 10.0);
    if (cornerSize == 10.0)
    {
      // A square of side 10 on the edge.
      EXPECT_EQ(result, 0);
      EXPECT_NEAR(Height(pointC), 10.0, 0.05);
      EXPECT_NEAR(Height(pointD), 10.0, 0.05);
      EXPECT_NEAR(pointC.GetCoordinates()[0] - pointD.GetCoordinates()[0], 10.0, 0.05);
    }
    else
    {
      EXPECT_EQ(result, 1);
    }
    // The corners end with the map's size whatever the outcome.
    EXPECT_FLOAT_EQ(pointC.Size, 10.0f);
    EXPECT_FLOAT_EQ(pointD.Size, 10.0f);
    EXPECT_EQ(pointC.Level, 2);
  }
  sizeMap->Release();
}

TEST(F2DIdealVertices, TheApexOfATriangleStandsOverTheMiddle)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  struct Case
  {
    double size;    // of both ends and the mesh size, so that the target side is this size
    double height;  // expected, for an edge of length 10
  };
  for (const Case& c : {Case{10.0, std::sqrt(75.0)}, Case{20.0, 13.228757}, Case{3.0, 5.0}})
  {
    SCOPED_TRACE(c.size);
    StraightFront front(support.get(), c.size);
    VyrQelF2DFrontEdge* edge = front.Middle();
    VyrQelF2DPoint apex;
    EXPECT_FALSE(edge->ComputeTriangleVertex(nullptr, static_cast<float>(c.size), &apex));
    EXPECT_NEAR(apex.GetCoordinates()[0], 45.0, 1e-5);
    EXPECT_NEAR(Height(apex), c.height, 1e-4);
  }
}

// The result says that the placement failed, never that the apex could be moved freely: false for
// an apex placed freely over a plate, true without a point to place or an end without point.
TEST(F2DIdealVertices, TheApexPlacementAnswersTrueWhenItFails)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  StraightFront front(support.get(), 10.0);
  VyrQelF2DFrontEdge* edge = front.Middle();
  VyrQelF2DPoint apex;
  EXPECT_FALSE(edge->ComputeTriangleVertex(nullptr, 10.0f, &apex));
  EXPECT_TRUE(edge->ComputeTriangleVertex(nullptr, 10.0f, nullptr));
  VyrQelF2DFrontNode* start = edge->Start;
  edge->Start = nullptr;
  EXPECT_TRUE(edge->ComputeTriangleVertex(nullptr, 10.0f, &apex));
  edge->Start = start;
}
