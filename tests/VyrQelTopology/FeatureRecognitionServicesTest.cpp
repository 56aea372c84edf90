// The hole contours of a domain as the studio asks for them, by stream numbers: a plate with a grid
// of two by two round holes lists each hole's edges, one run a hole, and none of its outer edges.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <gtest/gtest.h>

TEST(FeatureRecognitionServices, ADomainListsTheEdgesOfEachOfItsHolesAsOneRun)
{
  constexpr double kPitch = 20.0;
  constexpr double kRadius = 3.0;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHoleGrid(2, kPitch, 2.0 * kRadius), 5.0);
  ASSERT_EQ(part.built, S_OK);
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.topology->QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found)) &&
              found);
  VyrIQelFeatureRecognitionServices_var services;
  services.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));

  VyrQelTopDomain* plate = nullptr;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && domain->GetNumberOfActiveContour() == 5)
      plate = domain;
  ASSERT_NE(plate, nullptr);
  VyrRawCollint contours;
  VyrRawCollint starts;
  ASSERT_EQ(services->GetDomainHoleContours(plate->GetTag(), contours, starts), S_OK);
  ASSERT_EQ(starts.Size(), 4);
  EXPECT_EQ(starts[1], 1);
  for (int hole = 1; hole <= 4; ++hole)
  {
    SCOPED_TRACE(hole);
    const int first = starts[hole];
    const int end = hole < 4 ? starts[hole + 1] : contours.Size() + 1;
    ASSERT_LT(first, end);
    // Every edge of a run lies on the circle of one hole of the grid.
    double centre[2] = {0.0, 0.0};
    for (int k = first; k < end; ++k)
    {
      const auto* edge = static_cast<VyrQelTopEdge*>(part.Manager()->GetObjectFromStreamNumber(contours[k]));
      ASSERT_NE(edge, nullptr);
      EXPECT_TRUE(edge->IsActive());
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* stop = nullptr;
      edge->GetCurrentVertices(start, stop);
      double xyz[3];
      start->GetCurrentCoor(xyz);
      const double cell[2] = {std::floor(xyz[0] / kPitch), std::floor(xyz[1] / kPitch)};
      const double here[2] = {(cell[0] + 0.5) * kPitch, (cell[1] + 0.5) * kPitch};
      EXPECT_NEAR(std::hypot(xyz[0] - here[0], xyz[1] - here[1]), kRadius, 1e-6);
      if (k == first)
        std::copy(here, here + 2, centre);
      EXPECT_EQ(here[0], centre[0]);
      EXPECT_EQ(here[1], centre[1]);
    }
  }
  // Only a live domain answers.
  EXPECT_EQ(services->GetDomainHoleContours(contours[1], contours, starts), E_FAIL);
  EXPECT_EQ(contours.Size(), 0);
  EXPECT_EQ(starts.Size(), 0);
  EXPECT_EQ(services->GetDomainHoleContours(0, contours, starts), E_FAIL);
  ExpectTopologySound(*part.Manager());
}

// A ring of edges that bounds a domain but no face (the foot of the pressed panel's collar, on the
// flat plate) is no hole contour, yet it answers as a circle of its own measures; the questions about
// hole shapes, which need a hole's properties, answer no, and its washer keeps its layers.
TEST(FeatureRecognitionServices, ACircularDomainContourGivesItsMeasuresButNoHoleShape)
{
  constexpr double kFootDiameter = 50.0;
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_EQ(part.built, S_OK);
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.topology->QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found)) && found);
  VyrIQelFeatureRecognitionServices_var services;
  services.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));
  VyrRawCollint foot;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    VyrQelListOfTopologicalObject contours;
    if (!domain->IsActive() || FAILED(domain->GetActiveContours(contours)))
      continue;
    for (VyrQelTopologicalObject* object : contours)
    {
      auto* contour = static_cast<VyrQelTopContour*>(object);
      if (foot.Size() > 0 || std::abs(contour->GetLengthOnTess() - std::numbers::pi * kFootDiameter) > 0.5)
        continue;
      VyrQelListOfTopologicalObject edges;
      contour->GetCurrentEdges(3, edges);
      edges.RemoveDuplicate();
      for (VyrQelTopologicalObject* edge : edges)
        foot.Append(static_cast<int>(edge->GetTag()));
    }
  }
  ASSERT_GT(foot.Size(), 0);

  bool answer = true;
  EXPECT_EQ(services->IsHoleContour(foot, answer), S_OK);
  EXPECT_FALSE(answer);
  double perimeter = -1.0;
  double diameter = -1.0;
  EXPECT_EQ(services->IsCircularHole(foot, answer, perimeter, diameter), S_OK);
  EXPECT_TRUE(answer);
  EXPECT_NEAR(perimeter, std::numbers::pi * kFootDiameter, 0.01 * kFootDiameter);
  EXPECT_NEAR(diameter, kFootDiameter, 0.01 * kFootDiameter);
  EXPECT_EQ(services->IsPlanarContour(foot, 0.01, answer), S_OK);
  EXPECT_TRUE(answer);
  for (const auto question : {&VyrIQelFeatureRecognitionServices::IsOblongHole,
                              &VyrIQelFeatureRecognitionServices::IsRectangularHole,
                              &VyrIQelFeatureRecognitionServices::IsConvexHole,
                              &VyrIQelFeatureRecognitionServices::CheckFlangeHole})
  {
    answer = true;
    EXPECT_EQ(((*services).*question)(foot, answer), S_OK);
    EXPECT_FALSE(answer);
  }
  const double widths[3] = {3.0, 3.0, 3.0};
  int layers = 3;
  EXPECT_EQ(services->UpdateNbWasherLayersOnNonPlanSupport(foot, layers, widths), S_OK);
  EXPECT_EQ(layers, 3);
}

// Fillet-rib features are asked for domains: tags that name none are refused, and a domain of more
// than two active contours (the plate around a grid of holes) gives none.
TEST(FeatureRecognitionServices, FilletRibFeaturesNeedDomainsOfOneOrTwoContours)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHoleGrid(2, 20.0, 6.0), 5.0);
  ASSERT_EQ(part.built, S_OK);
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.topology->QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found)) && found);
  VyrIQelFeatureRecognitionServices_var services;
  services.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));
  VyrQelTopDomain* plate = nullptr;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && domain->GetNumberOfActiveContour() == 5)
      plate = domain;
  ASSERT_NE(plate, nullptr);
  VyrRawCollint edges;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edges.Append(static_cast<int>(edge->GetTag()));
  VyrQelList<VyrQelGeometricFeature> features;
  EXPECT_EQ(services->CreateFilletRibFeatures(VyrRawCollint(), features, VyrQelShapeFillet, 1), E_FAIL);
  EXPECT_EQ(services->CreateFilletRibFeatures(edges, features, VyrQelShapeFillet, 1), E_FAIL);
  EXPECT_EQ(services->CreateFilletRibFeatures(VyrRawCollint{static_cast<int>(plate->GetTag())}, features,
                                              VyrQelShapeFillet, 1),
            S_OK);
  EXPECT_EQ(features.Size(), 0);
}
