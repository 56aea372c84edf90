// The debug checks of the side analysis of a contour: with the debug mode on, the analysis of an
// outer boundary lists its edges and checks its sides for points that coincide, and changes none
// of what it finds.
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace
{
using Properties = VyrQelTop2DHoleProperties;

constexpr double kOuterRadius = 20.0;

// The contour of the annulus's face that runs round its outer circle.
VyrQelTopFaceContour* OuterCircle(VyrQelTopManager& manager)
{
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      for (auto* contour = face->GetFirstContour(); contour;
           contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
        if (std::fabs(contour->GetLengthOnTess() - 2.0 * std::numbers::pi * kOuterRadius) < 0.5)
          return contour;
  return nullptr;
}

// The sides of the contour as an external boundary, with the debug mode given, and what the print
// channel showed meanwhile.
struct Analysis
{
  Analysis(VyrQelTopFaceContour* contour, unsigned char debug)
  {
    // The contour lets go of an analysis it is given another one for: this one is ours to free.
    std::unique_ptr<Properties> earlier(contour->Get2DHoleProperties());
    contour->Set2DHoleProperties(nullptr);
    Properties* properties = Properties::Create2DHoleProperties(contour, 0);
    if (!properties)
      return;
    properties->SetDebugMode(debug);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    result = properties->IdentifyAllSides(-1.0);
    printed = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);
    curvedSides = properties->GetNumberOfCurvedSides();
    lineSides = properties->GetNumberOfLineSides();
    curvedLength = properties->GetTotalCurvedLength();
  }

  HRESULT result = E_FAIL;
  std::string printed;
  int curvedSides = -1;
  int lineSides = -1;
  double curvedLength = 0.0;
};
}  // namespace

TEST(HoleSideChecks, TheDebugModeChecksTheEdgesAndSidesOfAnOuterBoundaryAndChangesNothing)
{
  VyrLoadedTopology loaded(VyrBodyBuilder::Annulus(kOuterRadius, 10.0));
  ASSERT_EQ(loaded.loaded, S_OK);
  VyrHandle<VyrQelTopOperCreateHoleContours> holes;
  holes.Attach(new VyrQelTopOperCreateHoleContours());
  holes->SetTopology(&loaded.topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  VyrQelTopFaceContour* circle = OuterCircle(*loaded.Manager());
  ASSERT_NE(circle, nullptr);

  const Analysis plain(circle, 0);
  ASSERT_EQ(plain.result, S_OK);
  EXPECT_EQ(plain.printed.find("CheckMap"), std::string::npos) << plain.printed;
  EXPECT_GE(plain.curvedSides, 1);
  EXPECT_EQ(plain.lineSides, 0);
  EXPECT_NEAR(plain.curvedLength, 2.0 * std::numbers::pi * kOuterRadius, 0.5);

  const Analysis checked(circle, 1);
  ASSERT_EQ(checked.result, S_OK);
  EXPECT_NE(checked.printed.find(">>>>>>>>>>>>>>>>>>>> begin CheckMapOfEdges for hole:" +
                                 std::to_string(circle->GetTag()) + " Number= 1\n"),
            std::string::npos)
      << checked.printed;
  // One circle: every edge bends the same way and no two sides start at one point.
  EXPECT_EQ(checked.printed.find("curvature inversion"), std::string::npos) << checked.printed;
  EXPECT_EQ(checked.printed.find("confusion"), std::string::npos) << checked.printed;
  EXPECT_NE(checked.printed.find("CheckMapOfSides: Number of confused points: 0\n"), std::string::npos)
      << checked.printed;
  EXPECT_EQ(checked.curvedSides, plain.curvedSides);
  EXPECT_EQ(checked.lineSides, plain.lineSides);
  EXPECT_DOUBLE_EQ(checked.curvedLength, plain.curvedLength);
  ExpectTopologySound(*loaded.Manager());
}

// Arcs whose tessellation has under five nodes are measured at fixed fractions of their length: a
// lens of two flat arcs keeps both as curved sides, with the radius of the arcs.
TEST(HoleSideChecks, AnArcWithFewNodesIsMeasuredAtFractionsOfItsLength)
{
  constexpr double kChord = 4.0;
  constexpr double kGap = 0.4;
  constexpr double kRadius = (kChord * kChord / 4.0 + kGap * kGap / 4.0) / kGap;  // sagitta gap / 2
  VyrLoadedTopology loaded(VyrBodyBuilder::Lens(kChord, kGap));
  ASSERT_EQ(loaded.loaded, S_OK);
  VyrQelTopFace* face = loaded.Manager()->GetFirstFace();
  ASSERT_NE(face, nullptr);
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 2);
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopEdge* arc = contour->GetEdgeAt(i);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(arc->GetCurveOnSupport(), nullptr);
    ASSERT_LT(arc->GetCurveOnSupport()->GetNumberOfPoints(), 5);
    unsigned char hybrid = 1;
    int count = 0;
    double* radii = nullptr;
    double smallest = 0.0;
    double largest = 0.0;
    double point[3];
    ASSERT_EQ(Properties::ComputeRadii(arc, hybrid, count, radii, smallest, largest, point), S_OK);
    std::free(radii);
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(smallest, kRadius, 1e-6 * kRadius);
    EXPECT_NEAR(largest, kRadius, 1e-6 * kRadius);
    EXPECT_EQ(hybrid, 0);
  }
  const Analysis sides(contour, 0);
  ASSERT_EQ(sides.result, S_OK);
  EXPECT_EQ(sides.curvedSides, 2);
  EXPECT_EQ(sides.lineSides, 0);
  ExpectTopologySound(*loaded.Manager());
}
