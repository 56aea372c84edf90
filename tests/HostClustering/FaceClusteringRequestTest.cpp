// The older way of regrouping the domains of a part, the face clustering with its clean-up of micro
// edges and singular vertices, through whole requests. This program asks for it for every part: it
// sets "VyrQelForceGrouping1" before the library reads it.
#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
const bool kClustering = [] {
  setenv("VyrQelForceGrouping1", "1", 1);
  return true;
}();

struct Counts
{
  int domains = -1;
  int edges = -1;
};

// Meshes the part, then builds its topology again as the next request does (from the stored
// stream) and counts its active domains and edges; the topology must be sound.
Counts MeshAndCount(VyrBody_var body)
{
  Counts counts;
  VyrTestHostPart part(body, "clustered");
  EXPECT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_GT(part.Elements(), 0);
  void* found = nullptr;
  if (FAILED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) || !found)
    return counts;
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  EXPECT_EQ(mesher->Init(part.Part()), S_OK);
  EXPECT_EQ(mesher->BuildSupport(1, 0), S_OK);
  VyrIQelTopology* topology = mesher->GetTopology();
  if (VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr)
  {
    EXPECT_FALSE(VyrQelExtITopology::IsNewGroupingActive(manager));
    ExpectTopologySound(*manager);
    counts.domains = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    counts.edges = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  }
  mesher->Remove();
  mesher->Release();
  return counts;
}
}  // namespace

TEST(FaceClusteringRequest, MakesOneDomainOfAPlateCutInFaces)
{
  ASSERT_TRUE(kClustering);
  const Counts grid = MeshAndCount(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 4, 2));
  EXPECT_EQ(grid.domains, 1);
}

TEST(FaceClusteringRequest, KeepsTheTwelveEdgesOfABox)
{
  const Counts box = MeshAndCount(VyrTestBodies::Box());
  EXPECT_EQ(box.domains, 6);
  EXPECT_EQ(box.edges, 12);
}

TEST(FaceClusteringRequest, MakesOneDomainOfTheTwoHalvesOfATube)
{
  const Counts tube = MeshAndCount(VyrBodyBuilder::Tube(10.0, 40.0));
  EXPECT_EQ(tube.domains, 1);
}

namespace
{
// An open pyramid of 48 triangles 40 high about the z axis, its sides leaning by `halfAngle` degrees
// from the axis: a cone of facets, flat enough across their edges to be clustered into one domain.
VyrBody_var FacetedCone(double halfAngle)
{
  constexpr int kFacets = 48;
  constexpr double kHeight = 40.0;
  const double radius = kHeight * std::tan(halfAngle * std::numbers::pi / 180.0);
  std::vector<std::vector<std::array<double, 3>>> facets;
  for (int k = 0; k < kFacets; ++k)
  {
    const double a = 2.0 * std::numbers::pi * k / kFacets;
    const double b = 2.0 * std::numbers::pi * (k + 1) / kFacets;
    facets.push_back({{0.0, 0.0, kHeight},
                      {radius * std::cos(a), radius * std::sin(a), 0.0},
                      {radius * std::cos(b), radius * std::sin(b), 0.0}});
  }
  return VyrBodyBuilder::PolygonSheets(facets);
}
}  // namespace

TEST(FaceClusteringRequest, ASharpApexGetsItsEdgesBack)
{
  // The solid angle at the apex is 2π (1 - cos α): π at 60 degrees, a plain point of the clustered
  // domain; 0.84 at 30 degrees, below π/3, so the apex is singular and every edge to it is made
  // active again: each facet is a domain of its own.
  EXPECT_EQ(MeshAndCount(FacetedCone(60.0)).domains, 1);
  EXPECT_EQ(MeshAndCount(FacetedCone(30.0)).domains, 48);
}
