// The borders of a domain and the crossings of a curve on the support with them: the domain on the
// face z = 0 of the loaded box (the rectangle [0, 10] x [0, 20]), curves laid on the support from
// point to point.
#include "LoadedBox.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kTolerance = 0.01;  // the reach of a contact, far below the box's sides

// The path on the support from one point to another; the caller releases it.
VyrQelTessCurve* PathBetween(LoadedBox& box, const double (&from)[3], const double (&to)[3])
{
  double a[3] = {from[0], from[1], from[2]};
  double b[3] = {to[0], to[1], to[2]};
  VyrQel2DPointOnSupport start(box.support.get(), a);
  VyrQel2DPointOnSupport end(box.support.get(), b);
  if (FAILED(start.LocateOnSupport(nullptr, 0, 1, nullptr)) || FAILED(end.LocateOnSupport(nullptr, 0, 1, nullptr)))
    return nullptr;
  return start.ComputePath(&end, nullptr);
}

double Length(const VyrQelTessCurve& curve) { return curve.GetLength(curve.GetNumberOfPoints() - 1); }

struct Crossing
{
  short answer = 0;
  int kind = 0;
  double onCurve = 0.0;
  VyrQelTopEdge* edge = nullptr;
  double onEdge = 0.0;
};

Crossing FirstCrossing(const VyrQelTopDomain& domain, VyrQelTessCurve* curve, double from, short mode)
{
  Crossing crossing;
  crossing.onCurve = from;
  crossing.answer = domain.IsValidCurveOnSupportOld(curve, kTolerance, kTolerance, kTolerance, crossing.kind,
                                                    crossing.onCurve, crossing.edge, crossing.onEdge, mode);
  return crossing;
}

// The point of an edge at an abscissa along its curve on support.
void PointOf(const VyrQelTopEdge& edge, double abscissa, double* xyz)
{
  int segment = 0;
  edge.GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
}
}  // namespace

TEST(DomainCurveCrossing, ACurveLeavingTheDomainCrossesTheBorderItPassesAndNothingBeyondIt)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));

  // From the centre down to the side face y = 0 and up it: 10 on the domain, 15 beyond the edge y = z = 0.
  VyrQelTessCurve* out = PathBetween(box, {5.0, 10.0, 0.0}, {5.0, 0.0, 15.0});
  ASSERT_NE(out, nullptr);
  ASSERT_NEAR(Length(*out), 25.0, 1e-3);
  for (const short mode : {short{0}, short{1}})
  {
    SCOPED_TRACE(mode);
    const Crossing crossing = FirstCrossing(*domain, out, 0.0, mode);
    EXPECT_EQ(crossing.answer, -4);
    EXPECT_EQ(crossing.kind, 0);
    EXPECT_NEAR(crossing.onCurve, 10.0, 1e-3);
    ASSERT_NE(crossing.edge, nullptr);
    EXPECT_NEAR(crossing.edge->GetLengthOnTess(), 10.0, 1e-4);
    double xyz[3];
    PointOf(*crossing.edge, crossing.onEdge, xyz);
    EXPECT_NEAR(xyz[0], 5.0, 1e-3);
    EXPECT_NEAR(xyz[1], 0.0, 1e-3);
    EXPECT_NEAR(xyz[2], 0.0, 1e-3);
  }
  // Searched from beyond the edge, nothing is crossed and the curve's middle lies off the domain.
  EXPECT_EQ(FirstCrossing(*domain, out, 11.0, 1).answer, -10);
  out->Release();

  // A diagonal between two inner points meets no border and runs on the domain.
  VyrQelTessCurve* inside = PathBetween(box, {2.0, 5.0, 0.0}, {8.0, 15.0, 0.0});
  ASSERT_NE(inside, nullptr);
  const Crossing clear = FirstCrossing(*domain, inside, 0.0, 1);
  EXPECT_EQ(clear.answer, 1);
  EXPECT_EQ(clear.edge, nullptr);
  EXPECT_EQ(clear.onCurve, -1.0);
  EXPECT_EQ(clear.onEdge, -1.0);
  inside->Release();

  Crossing none = FirstCrossing(*domain, nullptr, 0.0, 1);
  EXPECT_EQ(none.answer, -1);
}

TEST(DomainCurveCrossing, ACurveRunningAlongABorderFromEndToEndIsARunAlongItsEdgeOnlyWhenConfusionsCount)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));

  // Along the edge y = z = 0 from x = 2 to x = 8: one contact that begins at the curve's start and
  // ends at its end.
  VyrQelTessCurve* along = PathBetween(box, {2.0, 0.0, 0.0}, {8.0, 0.0, 0.0});
  ASSERT_NE(along, nullptr);
  ASSERT_NEAR(Length(*along), 6.0, 1e-3);
  const Crossing run = FirstCrossing(*domain, along, 0.0, 1);
  EXPECT_EQ(run.answer, -4);
  EXPECT_EQ(run.kind, 3);
  EXPECT_NEAR(run.onCurve, 6.0, 0.05);  // the end of the curve's stretch
  ASSERT_NE(run.edge, nullptr);
  // The end of the edge's stretch farther from the curve's start (the stretch's ends are found
  // within a few hundredths).
  double xyz[3];
  PointOf(*run.edge, run.onEdge, xyz);
  EXPECT_NEAR(std::fabs(xyz[0] - 2.0), 6.0, 0.05);
  EXPECT_NEAR(xyz[1], 0.0, 1e-3);

  // Without confusions the contact is only at the start and at the end: no crossing.
  const Crossing passing = FirstCrossing(*domain, along, 0.0, 0);
  EXPECT_NE(passing.answer, -4);
  EXPECT_EQ(passing.edge, nullptr);
  along->Release();
}

// The edges of the domain measured on their tessellation: a topology edge keeps its CAD length, a
// point lies its distance from an edge and on the material side of each border or not, and the
// contour's mean plane is the face's.
TEST(DomainBorders, KeepTheirLengthsAndLieInTheFacesPlane)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));
  const double centre[3] = {5.0, 10.0, 0.0};
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    const double length = edge->GetLengthOnTess();
    EXPECT_TRUE(std::fabs(length - 10.0) < 1e-6 || std::fabs(length - 20.0) < 1e-6);
    EXPECT_NEAR(edge->GetNativeLength(), length, 1e-9);
    // The centre is 5 from the long sides and 10 from the short ones.
    double distance = -1.0;
    ASSERT_EQ(edge->GetDistanceUseTesselation(centre, distance), S_OK);
    EXPECT_NEAR(distance, length > 15.0 ? 5.0 : 10.0, 1e-6);
  }
  // From the middle of each border the centre lies straight into the material, its mirror image
  // straight out of it.
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    double middle[3];
    int segment = 0;
    use->GetEdge()->GetCurveOnSupport()->GetCoorOnTess(0.5 * use->GetEdge()->GetLengthOnTess(), segment, middle);
    const double mirror[3] = {2.0 * middle[0] - centre[0], 2.0 * middle[1] - centre[1], 2.0 * middle[2] - centre[2]};
    EXPECT_NEAR(use->IsGeometricallyIn(centre, 0.5, 1.0), 1.0, 1e-6);
    EXPECT_NEAR(use->IsGeometricallyIn(mirror, 0.5, 1.0), -1.0, 1e-6);
    EXPECT_EQ(use->IsGeometricallyIn(middle, 0.5, 1.0), 0.0);
  }
  VyrMathPlane plane;
  double off = -1.0;
  ASSERT_EQ(contour->GetMeanPlane(plane, off), S_OK);
  EXPECT_LT(off, 1e-6);
  EXPECT_NEAR(plane.DistanceTo(VyrMathPoint(3.0, 7.0, 0.0)), 0.0, 1e-6);
}
