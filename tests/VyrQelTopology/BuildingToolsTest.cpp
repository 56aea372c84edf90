// The tools that the algorithm layer makes when a topology is initialised refuse to work without
// their topology manager.

#include "VyrQelListOfPath.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopCaptureEdgeTools.h"

#include <gtest/gtest.h>

TEST(BuildingTools, NeedTheirTopologyManager)
{
  VyrQelTopActivateEdgeAlgorithms activation(16);
  EXPECT_EQ(activation.Initialize(nullptr), E_INVALIDARG);
  EXPECT_EQ(activation.IsEnabled(), 1);
  activation.Reset();
  EXPECT_EQ(activation.GetTolerance(), 0.0);

  VyrQelTopCaptureEdgeTools capture(1, 0.5);
  EXPECT_EQ(capture.Initialize(nullptr), E_FAIL);
  VyrQelListOfPath* paths = reinterpret_cast<VyrQelListOfPath*>(&capture);
  capture.GetCapturedPaths(paths);
  EXPECT_EQ(paths, nullptr);
}
