// Tangents, side normals and angles of edges at their vertices, on a loaded box whose corners meet
// three perpendicular edges.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopMath.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
// The unit vector from the edge's first vertex to its second, from the CAD points.
VyrMathVector Direction(const VyrEdge* cadEdge)
{
  double a[3];
  double b[3];
  cadEdge->GetVertex(0)->GetPoint(a);
  cadEdge->GetVertex(1)->GetPoint(b);
  VyrMathVector d = VyrMathVector(b) - VyrMathVector(a);
  return d * (1.0 / d.Norm());
}
}  // namespace

TEST(EdgeTangents, TangentsPointOutOfTheEdgeAndFailuresAreReported)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto [cadEdge, edge] = *box.edges.begin();
  VyrQelTopVertexTopo* start = box.vertices[cadEdge->GetVertex(0)];
  VyrQelTopVertexTopo* end = box.vertices[cadEdge->GetVertex(1)];
  const VyrMathVector along = Direction(cadEdge);
  const double size = edge->GetLengthOnTess();

  double tangent[3];
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, start, size, tangent), S_OK);
  EXPECT_NEAR(VyrMathVector(tangent) * along, -1.0, 1e-9);
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent), S_OK);
  EXPECT_NEAR(VyrMathVector(tangent) * along, 1.0, 1e-9);

  // A vertex of no end of the edge, and missing arguments.
  VyrQelTopVertexTopo* other = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      other = vertex;
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(edge, other, size, tangent), E_FAIL);
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(nullptr, start, size, tangent), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(edge, nullptr, size, tangent), E_INVALIDARG);

  // Without its tessellated curve the edge has no tangent: that is a failure, not a zero answer.
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  curve->AddRef();
  edge->SetTessellation(nullptr, 0);
  EXPECT_TRUE(FAILED(VyrQelTopMath::GetEdgeTangent(edge, start, size, tangent)));
  EXPECT_TRUE(FAILED(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent)));
  edge->SetTessellation(curve, 0);
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent), S_OK);
  ExpectTopologySound(*box.manager);
}

TEST(EdgeTangents, AnglesBetweenEdgesAndNormalsOfTheirSides)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto [cadEdge, edge] = *box.edges.begin();
  VyrQelTopVertexTopo* start = box.vertices[cadEdge->GetVertex(0)];
  VyrQelTopVertexTopo* end = box.vertices[cadEdge->GetVertex(1)];
  const double distance = edge->GetLengthOnTess() / 5.0;

  // An edge continues itself straight from one end to the other; it folds back onto itself at one end.
  EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, end, edge, start, distance), 0.0, 1e-9);
  EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, start, edge, start, distance), std::numbers::pi,
              1e-9);

  // Every other edge at the start meets the edge at a right angle.
  int perpendicular = 0;
  for (auto& [otherCad, other] : box.edges)
  {
    if (other == edge)
      continue;
    for (int k = 0; k < 2; ++k)
      if (box.vertices[otherCad->GetVertex(k)] == start)
      {
        EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, start, other, start, distance),
                    0.5 * std::numbers::pi, 1e-9);
        ++perpendicular;
      }
  }
  EXPECT_EQ(perpendicular, 2);
  VyrQelTopVertexTopo* away = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      away = vertex;
  EXPECT_EQ(VyrQelTopMath::GetAngleBetween2Edges(edge, away, edge, start, distance), -1.0);
  EXPECT_EQ(VyrQelTopMath::GetAngleBetween2Edges(nullptr, start, edge, start, distance), -1.0);

  // The two faces along a box edge are perpendicular; both normals are unit vectors across the edge.
  double first[3];
  double second[3];
  ASSERT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, start, first, second), S_OK);
  const VyrMathVector along = Direction(cadEdge);
  EXPECT_NEAR(VyrMathVector(first).Norm(), 1.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(second).Norm(), 1.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(first) * VyrMathVector(second), 0.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(first) * along, 0.0, 1e-9);
  EXPECT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, away, first, second), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, start, nullptr, second), E_INVALIDARG);
  ExpectTopologySound(*box.manager);
}
