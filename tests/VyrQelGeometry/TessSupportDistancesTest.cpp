// Distances from points to the CAD curves, edges and surfaces of a support, and between curves.
#include "GeometryFixtures.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrQelUV.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace GeometryFixtures;

namespace
{
// Checks a support's distance queries on a flat plate against positions worked out from the curves
// and surfaces themselves. The fixture builds the support and a path of the plate's body for each
// test, and the tests pass that path, or null, into the queries. A query that succeeds must agree
// on closest point, distance and, where asked for, the parameter. One that finds nothing or lacks
// an argument must fail and leave the largest double as the distance, which kLargest stands for,
// with the closest point zeroed where that is checked.
constexpr double kLargest = std::numeric_limits<double>::max();

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

struct PlateSupport : ::testing::Test
{
  void SetUp() override
  {
    // A fatal assertion here makes the framework skip the test body, so the tests can use the
    // body, support and path without checking them again.
    plate = Build(VyrTestBodies::Plate(), 0.5);
    ASSERT_EQ(plate.built, S_OK);
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.body.operator->(), path), S_OK);
  }
  void TearDown() override
  {
    // TearDown runs even when SetUp stopped early, so the path can still be null. Otherwise the
    // fixture holds one reference and gives it back here.
    if (path)
      path->Release();
  }
  // Cells count from 1, so valid indices run from 1 to GetNumberOfCells(1) inclusive. The cast is
  // unchecked and relies on dimension 1 yielding edges.
  VyrEdge* Edge(int i) { return static_cast<VyrEdge*>(plate.body->GetCell(1, i)); }
  BuiltSupport plate;
  VyrQelPath* path = nullptr;
};
}  // namespace

TEST_F(PlateSupport, PointAboveAnEdgeFindsItsMiddleOnTheCurveAndTheEdge)
{
  for (int i = 1; i <= plate.body->GetNumberOfCells(1); ++i)
  {
    VyrEdge* edge = Edge(i);
    VyrCrvLimits limits;
    edge->GetLimits(limits);
    VyrCrvParam low;
    VyrCrvParam high;
    edge->GetVertex(0, &low);
    edge->GetVertex(1, &high);
    // The mean is the same whichever vertex has the larger parameter, so the edge's direction does
    // not matter here.
    const double middle = 0.5 * (low.GetParam() + high.GetParam());
    double onCurve[3];
    edge->GetCurve()->Eval(VyrCrvParam(middle, edge->GetCurve()), VyrCrvEvalCommand::EvalPoint, onCurve);
    // The plate lies in z = 0, so a shift along z is square to each side: the foot is the middle
    // itself and the distance exactly 5.
    const VyrMathPoint above(onCurve[0], onCurve[1], onCurve[2] + 5.0);

    // The path is optional: with it or with null, the answers must be the same.
    for (VyrQelPath* through : {path, static_cast<VyrQelPath*>(nullptr)})
    {
      double closest[3];
      double distance = 0.0;
      double parameter = 0.0;
      // Start and limits are null here, so the result must come without a hint; the quarter case
      // below supplies both.
      ASSERT_EQ(plate.support->DistancePointCurve(above, edge, through, closest, distance, nullptr, nullptr,
                                                  nullptr, &parameter),
                S_OK);
      EXPECT_NEAR(distance, 5.0, 1e-6);
      EXPECT_NEAR(Distance(closest, onCurve), 0.0, 1e-6);
      EXPECT_NEAR(parameter, middle, 1e-6);

      double tolerance = 0.0;  // no limit
      ASSERT_EQ(plate.support->DistancePointEdge(above, edge, through, closest, distance, &tolerance, &parameter),
                S_OK);
      EXPECT_NEAR(distance, 5.0, 1e-6);
      EXPECT_NEAR(Distance(closest, onCurve), 0.0, 1e-6);
      EXPECT_NEAR(parameter, middle, 1e-6);
    }

    {
      // Limited to the first quarter of the curve, from a start at its low end, the closest point is
      // the end of that quarter.
      const double a = std::min(low.GetParam(), high.GetParam());
      // Vertex order need not follow the parameter, so the two are sorted before a quarter is
      // measured from the low end.
      const double b = std::max(low.GetParam(), high.GetParam());
      const double quarter = a + 0.25 * (b - a);
      VyrCrvLimits firstQuarter(a, quarter, edge->GetCurve());
      VyrCrvParam start(a, edge->GetCurve());
      double atQuarter[3];
      edge->GetCurve()->Eval(VyrCrvParam(quarter, edge->GetCurve()), VyrCrvEvalCommand::EvalPoint, atQuarter);
      double closest[3];
      double distance = 0.0;
      double parameter = 0.0;
      ASSERT_EQ(plate.support->DistancePointCurve(above, edge, path, closest, distance, nullptr, &start,
                                                  &firstQuarter, &parameter),
                S_OK);
      EXPECT_NEAR(parameter, quarter, 1e-6);
      EXPECT_NEAR(Distance(closest, atQuarter), 0.0, 1e-6);
      // Right triangle of the height 5 and the way from quarter to middle. On a straight side 100
      // long, evenly parametrised, that way is 25, giving sqrt(25 + 625), about 25.5.
      EXPECT_NEAR(distance, std::sqrt(25.0 + std::pow(Distance(atQuarter, onCurve), 2)), 1e-6);
    }

    // Within a tolerance that the edge lies beyond, nothing is found: a failure, and the outputs stay cleared.
    double closest[3] = {1, 1, 1};
    double distance = 0.0;
    double tolerance = 1.0;
    EXPECT_EQ(plate.support->DistancePointEdge(above, edge, path, closest, distance, &tolerance), E_FAIL);
    EXPECT_EQ(distance, kLargest);
    EXPECT_EQ(closest[0], 0.0);
  }
  double closest[3];
  double distance = 0.0;
  // A null edge gives E_INVALIDARG, distinct from the E_FAIL of a valid search that finds nothing.
  EXPECT_EQ(plate.support->DistancePointCurve(VyrMathPoint(0, 0, 0), nullptr, path, closest, distance),
            E_INVALIDARG);
  EXPECT_EQ(distance, kLargest);
  EXPECT_EQ(plate.support->DistancePointEdge(VyrMathPoint(0, 0, 0), nullptr, path, closest, distance),
            E_INVALIDARG);
}

TEST_F(PlateSupport, PointBeyondAnEndOfTheEdgeMeetsItsVertex)
{
  VyrEdge* edge = Edge(1);
  VyrCrvParam atEnd;
  VyrVertex* end = edge->GetVertex(1, &atEnd);
  double corner[3];
  ASSERT_TRUE(end->GetPoint(corner));
  double derivative[3];
  double point[3];
  edge->GetCurve()->Eval(atEnd, VyrCrvEvalCommand::EvalPointAndFirstDerivative, point, derivative);
  const double norm = std::sqrt(derivative[0] * derivative[0] + derivative[1] * derivative[1] +
                                derivative[2] * derivative[2]);
  // Dividing by the norm makes the step 3 long whatever the curve's parameter speed. It leads off
  // the edge only if the parameter grows towards vertex 1; otherwise the point would fall back
  // onto the side.
  const VyrMathPoint beyond(corner[0] + 3.0 * derivative[0] / norm, corner[1] + 3.0 * derivative[1] / norm,
                            corner[2] + 3.0 * derivative[2] / norm);
  double closest[3];
  double distance = 0.0;
  double parameter = -1.0;
  ASSERT_EQ(plate.support->DistancePointEdge(beyond, edge, path, closest, distance, nullptr, &parameter), S_OK);
  EXPECT_NEAR(distance, 3.0, 1e-6);
  EXPECT_NEAR(Distance(closest, corner), 0.0, 1e-6);
  EXPECT_NEAR(parameter, atEnd.GetParam(), 1e-9);
}

TEST_F(PlateSupport, OppositeSidesAreTheirWidthApart)
{
  int pairs = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j)
    {
      VyrEdge* a = Edge(i);
      VyrEdge* b = Edge(j);
      // Adjacent sides meet at a corner and would be at distance 0, so only pairs without a common
      // vertex are measured.
      bool sharing = false;
      for (int m = 0; m < 2; ++m)
        for (int n = 0; n < 2; ++n)
          sharing = sharing || a->GetVertex(m)->IsEqual(b->GetVertex(n));
      if (sharing)
        continue;
      ++pairs;
      VyrCrvLimits first;
      VyrCrvLimits second;
      a->GetLimits(first);
      b->GetLimits(second);
      double closest1[3];
      double closest2[3];
      double distance = 0.0;
      ASSERT_EQ(plate.support->DistanceCurveCurve(a->GetCurve(), b->GetCurve(), path, path, closest1, closest2,
                                                  distance, nullptr, &first, &second),
                S_OK);
      // Which pair comes first depends on the edge numbering, so either plate dimension is
      // accepted.
      EXPECT_TRUE(std::fabs(distance - 50.0) < 1e-6 || std::fabs(distance - 100.0) < 1e-6) << distance;
      // Parallel sides have no single closest pair, so only the gap between the returned points is
      // checked, not where they lie.
      EXPECT_NEAR(Distance(closest1, closest2), distance, 1e-6);
    }
  // Four sides make six pairs, four of them sharing a corner. The count also catches a loop that
  // skipped everything.
  EXPECT_EQ(pairs, 2);

  // Curves of two bodies have two factories: no distance between them.
  BuiltSupport box = Build(VyrTestBodies::Box(), 0.5);
  double closest1[3];
  double closest2[3];
  double distance = 0.0;
  EXPECT_EQ(plate.support->DistanceCurveCurve(Edge(1)->GetCurve(),
                                              static_cast<VyrEdge*>(box.body->GetCell(1, 1))->GetCurve(), path,
                                              nullptr, closest1, closest2, distance),
            E_FAIL);
  EXPECT_EQ(distance, kLargest);
}

TEST_F(PlateSupport, PointAboveTheFaceFindsItsFoot)
{
  auto* face = static_cast<VyrFace*>(plate.body->GetCell(2, 1));
  double closest[3];
  double distance = 0.0;
  VyrQelUV uv{0.0, 0.0};
  // (30, 20) lies inside the 100 by 50 plate, so the foot is straight below at (30, 20, 0), 7
  // away.
  ASSERT_EQ(plate.support->DistancePointSurface(VyrMathPoint(30, 20, 7), face->GetSurface(), closest, distance,
                                                nullptr, nullptr, nullptr, &uv),
            S_OK);
  EXPECT_NEAR(distance, 7.0, 1e-6);
  const double foot[3] = {30, 20, 0};
  EXPECT_NEAR(Distance(closest, foot), 0.0, 1e-6);
  double again[3];
  // Evaluating the returned uv must lead back to the foot, which tests it without assuming how the
  // surface is parametrised.
  face->GetSurface()->EvalPoint(VyrSurParam(uv.u, uv.v, face->GetSurface()), again);
  EXPECT_NEAR(Distance(again, foot), 0.0, 1e-6);
  EXPECT_EQ(plate.support->DistancePointSurface(VyrMathPoint(0, 0, 0), nullptr, closest, distance), E_INVALIDARG);
}

TEST_F(PlateSupport, AMissingArgumentLeavesTheOutputsCleared)
{
  const VyrMathPoint point(10, 10, 10);
  double closest[3];
  double other[3];
  double distance = 0.0;
  // Must run before each query: the previous one left the outputs cleared, and a query that wrote
  // nothing would then pass.
  auto dirty = [&] {
    for (int k = 0; k < 3; ++k)
      closest[k] = other[k] = 1.0 + k;
    distance = 0.0;
  };
  // The query is evaluated as the argument, before this body runs, so the outputs captured by
  // reference already hold its results.
  auto expectCleared = [&](const char* name, HRESULT result) {
    SCOPED_TRACE(name);
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(distance, kLargest);
    EXPECT_EQ(closest[0], 0.0);
    EXPECT_EQ(closest[1], 0.0);
    EXPECT_EQ(closest[2], 0.0);
  };
  dirty();
  expectCleared("point-curve", plate.support->DistancePointCurve(point, nullptr, path, closest, distance));
  dirty();
  expectCleared("point-edge", plate.support->DistancePointEdge(point, nullptr, path, closest, distance));
  dirty();
  expectCleared("point-surface", plate.support->DistancePointSurface(point, nullptr, closest, distance));
  dirty();
  expectCleared("point-vertex", plate.support->DistancePointVertex(point, nullptr, path, closest, distance));
  dirty();
  // Only the second curve is missing, so one valid curve must not be enough to start filling the
  // outputs.
  expectCleared("curve-curve", plate.support->DistanceCurveCurve(Edge(1)->GetCurve(), nullptr, path, path, closest,
                                                                 other, distance));
  // The shared check looks at the first closest point only, so the second is checked here.
  EXPECT_EQ(other[0], 0.0);
}
