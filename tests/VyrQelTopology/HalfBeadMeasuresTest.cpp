// The measure of a half-bead, walked in sections from its summit towards the two ends of its free
// arc, taken on the pressed panel's bead: from one tip to its middle section the walk sees half a
// bead, as wide and as high as the whole one.
#include "MadePart.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// The pressed panel's bead: an R10 crown on R5 feet meeting at 50 degrees, 140 mm between the
// centres of its round ends.
const double kFoot = 15.0 * std::sin(50.0 * std::numbers::pi / 180.0);  // half the width
const double kBeadWidth = 2.0 * kFoot;
const double kBeadHeight = 15.0 * (1.0 - std::cos(50.0 * std::numbers::pi / 180.0));
const double kBeadLength = 140.0 + 2.0 * kFoot;
constexpr double kSize = 5.0;

// The two points of the closed contour where it crosses the plane through `middle` square to `axis`.
std::vector<VyrMathVector> CrossingsOfContour(VyrQelTessCurve* contour, const VyrMathVector& middle,
                                              const VyrMathVector& axis)
{
  std::vector<VyrMathVector> crossings;
  const int count = contour->GetNumberOfPoints();
  for (int i = 0; i < count; ++i)
  {
    double a[3], b[3];
    contour->GetCoordinatesAt(i, a);
    contour->GetCoordinatesAt((i + 1) % count, b);
    const double fa = (VyrMathVector(a) - middle) * axis;
    const double fb = (VyrMathVector(b) - middle) * axis;
    if ((fa < 0.0) != (fb < 0.0))
    {
      const double t = fa / (fa - fb);
      crossings.push_back(VyrMathVector(a) + t * (VyrMathVector(b) - VyrMathVector(a)));
    }
  }
  return crossings;
}
}  // namespace

// Three points, the two ends of the free arc across the bead's middle and a tip as the summit: the
// walk from the tip ends at the middle section, half the bead's length away within a step of the
// walk (a fiftieth of the contour); its widest section is the bead's width and its highest the
// crown over the feet.
TEST(HalfBeadMeasures, HalfThePanelsBeadMeasuresHalfItsLengthAndAllItsSection)
{
  BuiltPart part("pressed-panel.step", kSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugTopologySize(kSize);
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Bead)), S_OK);
  ASSERT_EQ(driver.ComputeFeatures(), S_OK);
  VyrQelTopFeature* bead = features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  ASSERT_TRUE(bead);

  VyrQelTopSkin skin(part.Algorithms(), 1);
  ASSERT_EQ(bead->GetAllFaces(&skin), S_OK);
  VyrQelList<VyrQelPointOnSupport> tips;
  bead->GetPoints(tips);
  ASSERT_EQ(tips.Size(), 2);
  const VyrMathVector tip(tips[0]->GetCoordinates());
  const VyrMathVector other(tips[1]->GetCoordinates());
  const VyrMathVector middle = 0.5 * (tip + other);
  const VyrMathVector axis = (other - tip).Normalized();

  VyrQelTopWire* outline = skin.GetExternalContour();
  ASSERT_TRUE(outline);
  VyrQelTessCurve* contour = outline->BuildCurve(1);
  ASSERT_TRUE(contour);
  const double perimeter = contour->GetLength(contour->GetNumberOfPoints() - 1);
  const std::vector<VyrMathVector> ends = CrossingsOfContour(contour, middle, axis);
  contour->Release();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR((ends[0] - ends[1]).Norm(), kBeadWidth, 0.02 * kBeadWidth);

  VyrQelTessSupport* support = part.Manager()->GetTessSupport();
  double xyz[3][3];
  ends[0].GetCoord(xyz[0]);
  ends[1].GetCoord(xyz[1]);
  tip.GetCoord(xyz[2]);
  std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> owned;
  VyrQelList<VyrQelPointOnSupport> points;
  for (const double* p : xyz)
  {
    owned.push_back(std::make_unique<VyrQel2DPointOnSupport>(support, p));
    points.Append(owned.back().get());
  }

  double length[2], width[2], height[2];
  ASSERT_EQ(VyrQelTopFeature::ComputeDimensions(part.Algorithms(), VyrQelShapeBead, &skin, points, length, width,
                                                height),
            S_OK);
  EXPECT_EQ(length[0], length[1]);
  EXPECT_NEAR(length[1], 0.5 * kBeadLength, 0.02 * perimeter);
  EXPECT_NEAR(width[1], kBeadWidth, 0.02 * kBeadWidth);
  EXPECT_LE(width[0], width[1]);
  EXPECT_NEAR(height[1], kBeadHeight, 0.02 * kBeadHeight);
  EXPECT_LE(height[0], height[1]);

}
