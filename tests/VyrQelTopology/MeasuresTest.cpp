#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelTopMath.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
VyrEdge* EdgeOf(VyrBody& body, int index)
{
  VyrListPtrVyrCell edges;
  body.GetAllCells(edges, 1);
  return index <= edges.Size() ? static_cast<VyrEdge*>(edges[index]) : nullptr;
}
}  // namespace

TEST(TopologyMeasures, AFourPointThinAreaIsKeptWhenItsSidesAreSquareToTheirDirections)
{
  // A 10 × 2 strip: the sides P3 - P0 and P2 - P1 run across it, square to directions along it; a
  // direction along the side (skew) or of no length (none) rejects the area.
  const double corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}};
  const double square[4][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const double skew[4][3] = {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const double none[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const struct
  {
    const double (*directions)[3];
    int keep;
  } cases[] = {{square, 1}, {skew, 0}, {none, 0}};
  for (const auto& c : cases)
  {
    int keep = -1;
    EXPECT_EQ(VyrQelTopMath::FilterThinArea(4, corners, c.directions, keep), S_OK);
    EXPECT_EQ(keep, c.keep);
  }
  int keep = -1;
  EXPECT_EQ(VyrQelTopMath::FilterThinArea(3, corners, square, keep), E_INVALIDARG);
}

TEST(TopologyMeasures, ACurveBendsByTheInverseOfItsRadius)
{
  // The wire's second edge is an arc of radius 20, its first a straight segment.
  VyrBody_var wire = VyrTestBodies::Wire();
  const VyrMathTransformation identity;
  for (int index = 1; index <= 2; ++index)
  {
    VyrEdge* edge = EdgeOf(*wire, index);
    ASSERT_NE(edge, nullptr);
    VyrCrvLimits limits;
    edge->GetLimits(limits);
    VyrCrvParam middle;
    edge->GetVertex(0, &middle);
    double curvature = -1.0;
    double point[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(VyrQelTopMath::ComputeCurvature(edge, &identity, middle, curvature, point), S_OK);
    const bool arc = curvature > 1e-6;
    EXPECT_NEAR(curvature, arc ? 1.0 / 20.0 : 0.0, 1e-9);
  }

  // Line then arc: tangent at their vertex, but the curvature jumps from 0 to 1/20.
  double first = 0.0;
  double second = 0.0;
  int continuous = -1;
  ASSERT_EQ(VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(0.1, 0.01, EdgeOf(*wire, 1), EdgeOf(*wire, 2),
                                                            &identity, first, second, continuous),
            S_OK);
  EXPECT_EQ(continuous, 0);
  EXPECT_NEAR(std::fabs(first - second), 1.0 / 20.0, 1e-9);
  EXPECT_EQ(VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(0.0, 0.01, EdgeOf(*wire, 1), EdgeOf(*wire, 2),
                                                            &identity, first, second, continuous),
            E_INVALIDARG);
}

// The point at the parameter is placed by the transformation unless it is the identity, while the
// curvature stays that of the curve; edges that share no vertex have no discontinuity to check.
TEST(TopologyMeasures, ThePointIsPlacedAndEdgesWithoutACommonVertexAreRefused)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  VyrEdge* arc = EdgeOf(*wire, 2);
  ASSERT_NE(arc, nullptr);
  VyrCrvParam start;
  arc->GetVertex(0, &start);
  const VyrMathTransformation identity;
  const VyrMathTransformation moved(VyrMathVector(1.0, -2.0, 3.0));
  double curvature = -1.0;
  double here[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(VyrQelTopMath::ComputeCurvature(arc, &identity, start, curvature, here), S_OK);
  double movedCurvature = -1.0;
  double there[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(VyrQelTopMath::ComputeCurvature(arc, &moved, start, movedCurvature, there), S_OK);
  EXPECT_NEAR(movedCurvature, 1.0 / 20.0, 1e-9);
  EXPECT_EQ(movedCurvature, curvature);
  EXPECT_NEAR(there[0], here[0] + 1.0, 1e-12);
  EXPECT_NEAR(there[1], here[1] - 2.0, 1e-12);
  EXPECT_NEAR(there[2], here[2] + 3.0, 1e-12);

  VyrBody_var tube = VyrBodyBuilder::Tube(10.0, 40.0);
  VyrEdge* apart = EdgeOf(*tube, 1);
  ASSERT_NE(apart, nullptr);
  double first = -1.0;
  double second = -1.0;
  int continuous = -1;
  EXPECT_EQ(VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(0.1, 0.01, arc, apart, &identity, first, second,
                                                            continuous),
            E_FAIL);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(second, 0.0);
}

// At a corner no curvature is measured: an end circle of the tube meets the seam square to it.
TEST(TopologyMeasures, AtACornerTheCurvaturesAreNotMeasured)
{
  VyrBody_var tube = VyrBodyBuilder::Tube(10.0, 40.0);
  const VyrMathTransformation identity;
  VyrEdge* circle = nullptr;
  VyrEdge* seam = nullptr;
  for (int index = 1; EdgeOf(*tube, index); ++index)
  {
    VyrEdge* edge = EdgeOf(*tube, index);
    VyrCrvParam start;
    edge->GetVertex(0, &start);
    double curvature = -1.0;
    ASSERT_EQ(VyrQelTopMath::ComputeCurvature(edge, &identity, start, curvature, nullptr), S_OK);
    if (curvature > 1e-6)
      circle = circle ? circle : edge;
    else
      seam = edge;
  }
  ASSERT_TRUE(circle && seam);
  double first = -1.0;
  double second = -1.0;
  int continuous = -1;
  ASSERT_EQ(VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(0.1, 0.1, circle, seam, &identity, first, second,
                                                            continuous),
            S_OK);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(second, 0.0);
  // Any angle let through: the circle bends by the inverse of its radius, the seam not at all.
  ASSERT_EQ(VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(0.1, 4.0, circle, seam, &identity, first, second,
                                                            continuous),
            S_OK);
  EXPECT_NEAR(first, 0.1, 1e-9);
  EXPECT_NEAR(second, 0.0, 1e-9);
  EXPECT_EQ(continuous, 0);
}
