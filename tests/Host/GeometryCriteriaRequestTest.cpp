// The criteria that compare a studio element with its support read, under every corner, the normal
// of the surface the element lies on: also under the corners on the face's boundary, whose nodes
// stand on edges and vertices.
#include "VyrHostOptions.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace
{
// Angles are measured in radians and compared in degrees, the unit of the criterion's values here.
constexpr double kDegree = 180.0 / std::numbers::pi;

// The L-bracket's bend: a quarter cylinder of radius 5 about the line x = 40, z = 5 (along y).
const VyrMathVector kAxisPoint(40.0, 0.0, 5.0);
constexpr double kBendRadius = 5.0;

// The y coordinate is dropped because the axis runs along y, so what is left is the perpendicular
// offset from the axis. For a point on the bend this is also the cylinder's outward normal, not
// scaled to length 1: (43, 7, 1) gives (3, 0, -4), of length 5.
VyrMathVector FromAxis(const VyrMathVector& p)
{
  return VyrMathVector(p.GetX() - kAxisPoint.GetX(), 0.0, p.GetZ() - kAxisPoint.GetZ());
}

bool OnBend(const std::vector<VyrMathVector>& corners)
{
  // The radius alone would also accept the other three quarters of the circle, so x and z pick the
  // bend's own quarter. The small tolerances keep corners that stand exactly on the bend's two
  // straight edges.
  return std::all_of(corners.begin(), corners.end(), [](const VyrMathVector& corner) {
    return std::abs(FromAxis(corner).Norm() - kBendRadius) < 1e-3 && corner.GetX() > 40.0 - 1e-6 &&
           corner.GetZ() < 5.0 + 1e-6;
  });
}

// The largest angle, at a corner, between the element's normal there and the cylinder's, the
// cylinder's turned to the element's side.
double ExpectedDeviation(const std::vector<VyrMathVector>& corners)
{
  const int count = static_cast<int>(corners.size());
  VyrMathVector centre;
  for (const VyrMathVector& corner : corners)
    centre += corner * (1.0 / count);
  // The two sides that meet at corner 0 give the element's normal by its node order, for triangles
  // and quadrangles alike; at least three corners are needed.
  const VyrMathVector element = (corners[1] - corners[0]) ^ (corners[count - 1] - corners[0]);
  // The node order may turn the normal towards the axis or away from it. Without this sign an
  // element facing inwards would measure close to 180 degrees instead of its small deviation.
  const double side = element * FromAxis(centre) > 0.0 ? 1.0 : -1.0;
  double largest = 0.0;
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector& here = corners[static_cast<std::size_t>(i)];
    const VyrMathVector next = corners[static_cast<std::size_t>((i + 1) % count)] - here;
    // Adding count before the modulo keeps the index from going negative: corner 0 of a triangle
    // takes (0 + 3 - 1) % 3 = 2.
    const VyrMathVector previous = corners[static_cast<std::size_t>((i + count - 1) % count)] - here;
    largest = std::max(largest, (next ^ previous).GetAngleTo(FromAxis(here) * side) * kDegree);
  }
  return largest;
}

TEST(GeometryCriteria, TheCornersOfABendAreComparedWithTheCylinderUnderThemUpToTheirEdges)
{
  VyrHostOptions options;
  options.Size = 2.0;
  VyrBody_var body = VyrTestBodies::LBracket();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);

  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="Deviation">
  <Criterion name="VyrQelNodeDeviationCriterion"><Limits error="30" warning="20"/></Criterion>
</CriteriaSet>)",
                                               "test", read),
            S_OK);
  VyrIQelCriteriaSet_var set;
  // The set returned by ReadSet is handed to the handle, which releases it at the end of the test.
  set.Attach(read);
  VyrIQelCriterion* deviation = VyrQelCriterionServices::GetCriterion("VyrQelNodeDeviationCriterion");
  ASSERT_NE(deviation, nullptr);

  VyrQelStQualityEvaluator evaluator(meshed.studio);
  evaluator.SetCriteriaSet(set.Get());
  ASSERT_EQ(evaluator.GetSupportMode(), VyrQelStQualityEvaluator::OnSupport);

  int measured = 0, onBoundary = 0;
  for (VyrIQelStPartition* face : meshed.faces)
  {
    const std::set<VyrQelStObject*> boundary = meshed.BoundaryNodes(face);
    VyrQelStListOfObjects elements(10);
    face->GetComposition(VyrQelStTypeFace, elements);
    for (VyrQelStObject* element : elements)
    {
      VyrQelStListOfObjects nodes(4);
      element->GetComposition(nodes);
      std::vector<VyrMathVector> corners;
      bool touchesBoundary = false;
      for (VyrQelStObject* node : nodes)
      {
        corners.emplace_back(static_cast<VyrQelStNode*>(node)->GetCoordinates());
        touchesBoundary = touchesBoundary || boundary.count(node) > 0;
      }
      if (!OnBend(corners))
        continue;
      SCOPED_TRACE(testing::Message() << "element " << measured << " of face " << face->GetTag());
      // The evaluator is started afresh for each element, which is why exactly one engine is
      // expected below.
      evaluator.Init();
      ASSERT_EQ(evaluator.AddElement(element), S_OK);
      int count = 0;
      VyrQelGeometricalEngine** engines = nullptr;
      ASSERT_EQ(evaluator.GetGeometricalEngines(count, engines), S_OK);
      ASSERT_EQ(count, 1);
      meshed.studio->ActivateSupport(face);
      // No angle is negative, so -1 shows up if Evaluate leaves the value unwritten.
      double value = -1.0;
      EXPECT_EQ(deviation->Evaluate(*engines[0], value), S_OK);
      // The array of engines belongs to the caller and is freed once the value has been read.
      delete[] engines;
      // As a measure of size, a chord of 2 on radius 5 leaves the tangent at its ends by
      // asin(1/5), about 11.5 degrees.
      EXPECT_NEAR(value, ExpectedDeviation(corners), 1.0);
      EXPECT_LT(value, 20.0);  // a bend of radius 5 in elements of 2 turns less than that
      ++measured;
      onBoundary += touchesBoundary ? 1 : 0;
    }
  }
  // Elements off the bend are skipped, so these two counts keep the test from passing with little
  // or nothing measured.
  EXPECT_GT(measured, 10);
  EXPECT_GT(onBoundary, 4);
}
}  // namespace
