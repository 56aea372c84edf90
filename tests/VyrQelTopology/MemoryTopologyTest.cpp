// A topology of the partition hex mesher's kind made in memory for a body: a box gets its six
// faces and six domains; a wire gets none.
#include "VyrBodyBuilder.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologyServices.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Wraps a body in a path, asks for an in-memory topology with its tessellation support, then
// checks refusal by null results and success by the manager's counts and step.
TEST(MemoryTopology, AWireIsRefused)
{
  VyrIQelTessSupport* support = nullptr;
  const std::vector<std::array<double, 3>> points = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 5.0, 0.0}};
  VyrBody_var wire = VyrBodyBuilder::Polyline(points);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(wire.operator->(), path), S_OK);
  // The path was built without error, so the null result is the topology service's own refusal of
  // a wire.
  EXPECT_EQ(VyrQelTopologyServices::CreateMemoryTopology(path, 5.0, support), nullptr);
  EXPECT_EQ(support, nullptr);
  EXPECT_EQ(VyrQelTopologyServices::CreateMemoryTopology(nullptr, 5.0, support), nullptr);
  path->Release();
}

TEST(MemoryTopology, ABoxIsLoadedWithItsSixFacesAndItsVolume)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.operator->(), path), S_OK);
  VyrIQelTessSupport* support = nullptr;
  VyrIQelTopology* topology = VyrQelTopologyServices::CreateMemoryTopology(path, 5.0, support);
  // Released before the assertions, which return from the test on failure and would otherwise leak
  // the path; the checks below therefore run without the caller's reference to it.
  path->Release();
  ASSERT_NE(topology, nullptr);
  ASSERT_NE(support, nullptr);
  EXPECT_NE(support->GetSupport(), nullptr);
  VyrQelTopManager* manager = topology->GetTopologyManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetSupportDimension(), 3);
  EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face), 6);
  EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);
  EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Volume), 1);
  EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Region), 1);
  // No meshing call is made here, so creation alone must bring the manager to this step.
  EXPECT_EQ(manager->GetStep(), VyrQelStepClusteringDone);
  // Remove needs the topology still held, so it precedes Release; the support is a separate
  // reference with its own Release.
  topology->Remove();
  topology->Release();
  support->Release();
}
