// The discretization of a domain's contours with a record per point, and the widths of its points.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
VyrQelTopDomain* FirstActiveDomain(VyrQelTopManager& manager)
{
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
      return domain;
  return nullptr;
}

// The widths of a domain's points as the measure gives them, freed at the end.
struct DomainWidths
{
  explicit DomainWidths(VyrQelTopDomain* domain)
      : computed(VyrQelTopMath::ComputeWidths(domain, count, coordinates, points, opposite, widths))
  {
  }
  ~DomainWidths()
  {
    delete[] coordinates;
    delete[] points;
    delete[] opposite;
    delete[] widths;
  }
  DomainWidths(const DomainWidths&) = delete;
  DomainWidths& operator=(const DomainWidths&) = delete;

  int count = 0;
  double* coordinates = nullptr;
  VyrQelTopPoint* points = nullptr;
  double* opposite = nullptr;
  double* widths = nullptr;
  HRESULT computed;
};
}  // namespace

TEST(DomainDiscretization, EveryPointKnowsItsUseAndItsDistanceAlongIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* domain = FirstActiveDomain(plate.Manager());
  ASSERT_NE(domain, nullptr);
  int count = -1;
  double* coordinates = nullptr;
  VyrQelTopPoint* points = nullptr;
  EXPECT_EQ(VyrQelTopMath::GetContourDiscretization(nullptr, count, coordinates, points), E_INVALIDARG);
  EXPECT_EQ(count, 0);

  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 2);  // the outer side and the hole
  for (VyrQelTopologicalObject* object : contours)
  {
    const auto* contour = static_cast<const VyrQelTopDomainContour*>(object);
    int all = 0;
    ASSERT_EQ(VyrQelTopMath::GetContourNbPoints(contour, all), S_OK);
    ASSERT_EQ(VyrQelTopMath::GetContourDiscretization(contour, count, coordinates, points), S_OK);
    ASSERT_GT(count, 2);
    // The curves meet end to end: the repeated points at the joins go from the coordinates and
    // from the records alike, so that one index reads both.
    EXPECT_LT(count, all);
    for (int i = 0; i < count; ++i)
    {
      const VyrQelTopPoint& point = points[i];
      for (int k = 0; k < 3; ++k)
      {
        ASSERT_EQ(point.coordinates[k], coordinates[3 * i + k]) << "point " << i;
      }
      if (i > 0)
      {
        EXPECT_FALSE(point.coordinates[0] == points[i - 1].coordinates[0] &&
                     point.coordinates[1] == points[i - 1].coordinates[1] &&
                     point.coordinates[2] == points[i - 1].coordinates[2]);
      }
      ASSERT_NE(point.edgeUse, nullptr);
      const VyrQelTopEdge* edge = point.edgeUse->GetEdge();
      const double length = edge->GetLengthOnTess();
      EXPECT_GE(point.abscissa, -1e-9);
      EXPECT_LE(point.abscissa, length + 1e-9);
      double closest[3];
      double s = 0.0;
      double d = 0.0;
      edge->GetCurveOnSupport()->ClosestPoint(point.coordinates, closest, s, d);
      EXPECT_LT(d, 1e-6);
      EXPECT_NEAR(point.edgeUse->IsPositive() ? s : length - s, point.abscissa, 1e-4);
    }
    delete[] coordinates;
    delete[] points;
  }
}

TEST(DomainDiscretization, TheWidthsAreThoseOfTheDomainsContoursTakenInTurn)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* domain = FirstActiveDomain(plate.Manager());
  ASSERT_NE(domain, nullptr);
  const DomainWidths measure(domain);
  ASSERT_EQ(measure.computed, S_OK);
  const int count = measure.count;
  const double* coordinates = measure.coordinates;
  const VyrQelTopPoint* points = measure.points;
  const double* widths = measure.widths;

  // The same points, contour after contour, measured by the widths of given contour points.
  int expectedCount = 0;
  double* expected = nullptr;
  ASSERT_EQ(VyrQelTopMath::GetDomainDiscretization(domain, expectedCount, expected), S_OK);
  ASSERT_EQ(count, expectedCount);
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  std::vector<int> perContour;
  for (VyrQelTopologicalObject* object : contours)
  {
    int n = 0;
    double* xyz = nullptr;
    VyrQelTopPoint* records = nullptr;
    ASSERT_EQ(VyrQelTopMath::GetContourDiscretization(static_cast<const VyrQelTopDomainContour*>(object), n, xyz,
                                                      records),
              S_OK);
    perContour.push_back(n);
    delete[] xyz;
    delete[] records;
  }
  std::vector<double> expectedOpposite(3 * static_cast<std::size_t>(count));
  std::vector<double> expectedWidths(static_cast<std::size_t>(count));
  double* o = expectedOpposite.data();
  double* w = expectedWidths.data();
  ASSERT_EQ(VyrQelTopMath::Widths(count, expected, nullptr, nullptr, static_cast<int>(perContour.size()),
                                  perContour.data(), plate.Manager().GetTessSupport(), o, w),
            S_OK);
  int measured = 0;
  for (int i = 0; i < count; ++i)
  {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(coordinates[3 * i + k], expected[3 * i + k]);
    EXPECT_EQ(widths[i], expectedWidths[static_cast<std::size_t>(i)]);
    EXPECT_EQ(points[i].edgeUse != nullptr, true);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(points[i].coordinates[k], coordinates[3 * i + k]) << "record " << i;
    }
    measured += widths[i] < DBL_MAX ? 1 : 0;
  }
  EXPECT_GT(measured, 0);
  delete[] expected;

  // Without a domain the outputs are reset, whatever they held.
  int noneCount = count;
  std::vector<double> held(3);
  double* noneCoordinates = held.data();
  VyrQelTopPoint* nonePoints = nullptr;
  double* noneOpposite = nullptr;
  double* noneWidths = nullptr;
  EXPECT_EQ(VyrQelTopMath::ComputeWidths(nullptr, noneCount, noneCoordinates, nonePoints, noneOpposite, noneWidths),
            E_INVALIDARG);
  EXPECT_EQ(noneCoordinates, nullptr);
}

// On a tube the support turns with the points: each end circle measures the tube's length straight
// across to the other, which it can only do with the normal of the support where the point lies.
TEST(DomainDiscretization, TheWidthsOfATubeAreItsLength)
{
  VyrTestBuiltTopology tube(VyrBodyBuilder::Tube(10.0, 40.0), 5.0);
  ASSERT_EQ(tube.built, S_OK);
  VyrQelTopDomain* domain = FirstActiveDomain(tube.Manager());
  ASSERT_NE(domain, nullptr);
  const DomainWidths measure(domain);
  ASSERT_EQ(measure.computed, S_OK);
  const int count = measure.count;
  const double* coordinates = measure.coordinates;
  const double* opposite = measure.opposite;
  const double* widths = measure.widths;
  int onEnds = 0;
  int acrossTheLength = 0;
  for (int i = 0; i < count; ++i)
  {
    const double z = coordinates[3 * i + 2];
    if (std::fabs(z) > 1e-6 && std::fabs(z - 40.0) > 1e-6)
      continue;  // on the seam
    const double x = coordinates[3 * i];
    const double y = coordinates[3 * i + 1];
    if (std::fabs(std::hypot(x, y) - 10.0) > 1e-3)
      continue;
    if (std::fabs(y) < 1e-6)
      continue;  // where the halves of a circle meet, straight across the tube is nearer
    ++onEnds;
    if (std::fabs(widths[i] - 40.0) < 1e-3 && std::fabs(opposite[3 * i + 2] - (40.0 - z)) < 1e-3)
      ++acrossTheLength;
  }
  EXPECT_GT(onEnds, 8);
  EXPECT_EQ(acrossTheLength, onEnds);
}
