// The sweep analysis of a region: which sides are the source and the target of a sweep on prisms,
// cylinders and tubes, from the automatic computation and from given ends.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

Polygon RegularPolygon(int corners, double radius)
{
  Polygon polygon;
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * i / corners;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

double RegularPolygonArea(int corners, double radius)
{
  return 0.5 * corners * radius * radius * std::sin(2.0 * std::numbers::pi / corners);
}

// The domains of a solid whose vertices all lie at height z.
VyrQelListOfTopologicalObject DomainsAt(VyrTestRegionTopology& solid, double z)
{
  VyrQelListOfTopologicalObject found;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool flat = !vertices.IsEmpty();
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      flat = flat && std::abs(xyz[2] - z) < 1e-9;
    }
    if (flat)
      found.Append(domain);
  }
  return found;
}

// The two ends are the caps at z = 0 and z = height, in either order, each of the given area.
void ExpectCapsAsEnds(VyrQelMsbSweepVolAnalysis& analysis, VyrTestRegionTopology& solid, double height,
                      double area)
{
  VyrQelMsbSideDomain* source = analysis.GetSideDomain(analysis.GetSourceIndex());
  VyrQelMsbSideDomain* target = analysis.GetSideDomain(analysis.GetTargetIndex());
  ASSERT_TRUE(source && target);
  EXPECT_NE(analysis.GetSourceIndex(), analysis.GetTargetIndex());
  const VyrQelListOfTopologicalObject bottom = DomainsAt(solid, 0.0);
  const VyrQelListOfTopologicalObject top = DomainsAt(solid, height);
  EXPECT_TRUE((source->SameFaces(bottom) && target->SameFaces(top)) ||
              (source->SameFaces(top) && target->SameFaces(bottom)));
  EXPECT_NEAR(source->GetArea(), area, 0.02 * area);
  EXPECT_NEAR(target->GetArea(), area, 0.02 * area);
  EXPECT_FALSE(source->CommonEdge(target));
  EXPECT_TRUE(analysis.CheckLateralSides());
}
}  // namespace

TEST(SweepVolAnalysis, AnAnalysisWithoutSidesNamesNoEnds)
{
  VyrQelMsbSweepVolAnalysis analysis(nullptr, nullptr, 0);
  EXPECT_EQ(analysis.GetSourceIndex(), -1);
  EXPECT_EQ(analysis.GetTargetIndex(), -1);
  EXPECT_EQ(analysis.GetSourceFaces(), nullptr);
  EXPECT_EQ(analysis.GetTargetFaces(), nullptr);
  EXPECT_EQ(analysis.Compute(), E_FAIL);
  EXPECT_EQ(analysis.IdentifyFromSides(), E_FAIL);
  EXPECT_EQ(analysis.CheckSourceTarget(), E_FAIL);
  EXPECT_FALSE(analysis.OrderSourceTarget());
  EXPECT_FALSE(analysis.TouchesSourceAndTarget(nullptr));
  // A block test on a region without six sides never holds.
  const unsigned char marks[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(analysis.AreLateralsMarked(marks, 6));
  EXPECT_FALSE(analysis.IsMappableBlockSide(0));
  double minimum = 0.0;
  double maximum = 0.0;
  EXPECT_EQ(analysis.MeasureBlockSide(0, minimum, maximum), E_INVALIDARG);
  EXPECT_EQ(analysis.GetEndAngleFlag(), 0);
}

// Waits for the collection of flat sides and the four-side rule.
TEST(SweepVolAnalysis, DISABLED_TheCapsOfPrismsCylindersAndTubesAreTheEnds)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
    double capArea;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
    {"cylinder: three sides", VyrBodyBuilder::Cylinder(5.0, 20.0), 20.0, pi * 25.0},
    {"triangular prism: five sides", VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0), 30.0,
     RegularPolygonArea(3, 10.0)},
    {"pentagonal prism: seven sides", VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 30.0), 30.0,
     RegularPolygonArea(5, 10.0)},
    {"tube: ring ends", VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0), 20.0, pi * 75.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestRegionTopology solid(test.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    ExpectCapsAsEnds(analysis, solid, test.height, test.capArea);
  }
}

TEST(SweepVolAnalysis, GivenEndsAreKeptAndAGivenSourceFindsTheSideOppositeIt)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0));
  ASSERT_EQ(solid.built, S_OK);
  const VyrQelListOfTopologicalObject bottom = DomainsAt(solid, 0.0);
  const VyrQelListOfTopologicalObject top = DomainsAt(solid, 30.0);
  ASSERT_EQ(bottom.Size(), 1);
  ASSERT_EQ(top.Size(), 1);

  VyrQelMsbSweepVolAnalysis both(&solid.Manager(), solid.Region(), 0);
  unsigned char swapped = 1;
  ASSERT_EQ(both.ComputeWithSourceTarget(bottom, top, swapped), S_OK);
  EXPECT_EQ(swapped, 0);
  EXPECT_TRUE(both.GetSideDomain(both.GetSourceIndex())->SameFaces(bottom));
  EXPECT_TRUE(both.GetSideDomain(both.GetTargetIndex())->SameFaces(top));

  VyrQelMsbSweepVolAnalysis fromSource(&solid.Manager(), solid.Region(), 0);
  swapped = 1;
  ASSERT_EQ(fromSource.ComputeWithSource(top, swapped), S_OK);
  EXPECT_EQ(swapped, 0);
  EXPECT_TRUE(fromSource.GetSideDomain(fromSource.GetSourceIndex())->SameFaces(top));
  EXPECT_TRUE(fromSource.GetSideDomain(fromSource.GetTargetIndex())->SameFaces(bottom));
}

// Waits for the collection of flat sides and the lateral domains and guides of the sweep.
TEST(SweepVolAnalysis, DISABLED_ContinuingThroughTheTargetReversesTheSweep)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbSweepVol first(&solid.Manager(), solid.Region(), 0, 0, 0, 2.0);
  ASSERT_EQ(first.Compute(), S_OK);
  VyrQelMsbSweepVol again(&solid.Manager(), solid.Region(), 0, 0, 0, 2.0);
  ASSERT_EQ(again.ComputeFromSweepVol(&first, first.GetTargetSide(), nullptr), S_OK);
  EXPECT_TRUE(again.GetSourceSide()->SameFaces(*first.GetTargetSideFaces()));
  EXPECT_TRUE(again.GetTargetSide()->SameFaces(*first.GetSourceSideFaces()));
}
