// The older way of regrouping the domains of a part, the face clustering with its clean-up of micro
// edges and singular vertices, through whole requests. This program asks for it for every part: it
// sets "VyrQelForceGrouping1" before the library reads it.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
