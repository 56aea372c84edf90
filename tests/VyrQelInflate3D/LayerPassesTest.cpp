// The cut and the shrink of a shell whose topology has no edge leave the shell as it is; without a
// topology they refuse to run.
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DShrinker.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DUnzipper.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

TEST(InflateLayerPasses, AShellWithoutTopologyEdgesIsLeftAsItIs)
{
  VyrTestStudio test(new VyrQelStudioOfMesh(), new VyrQelStModifNotification());
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 2, 1);
  auto* studio = static_cast<VyrQelStudioOfMesh*>(test.studio);
  const unsigned int nodes = studio->GetNumberOf(0);
  const unsigned int faces = studio->GetNumberOf(2);
  const double* before = grid[4]->GetPosition()->GetCoordinates();
  const double x = before[0];
  const double y = before[1];

  VyrQelInflate3DTopology topology(nullptr, studio);
  VyrQelInflate3DUnzipper unzipper(nullptr, &topology, 0);
  EXPECT_EQ(unzipper.Unzip(nullptr), S_OK);
  VyrQelHashPTab open(8, 8);
  VyrQelInflate3DShrinker shrinker(studio, nullptr, &topology, &open, 0);
  EXPECT_EQ(shrinker.ComputeDisplacements(), S_OK);
  EXPECT_EQ(shrinker.MoveNodes(), S_OK);

  EXPECT_EQ(studio->GetNumberOf(0), nodes);
  EXPECT_EQ(studio->GetNumberOf(2), faces);
  EXPECT_EQ(grid[4]->GetPosition()->GetCoordinates()[0], x);
  EXPECT_EQ(grid[4]->GetPosition()->GetCoordinates()[1], y);
  EXPECT_TRUE(VyrValidateStudio(*test.studio).empty());

  VyrQelInflate3DUnzipper lost(nullptr, nullptr, 0);
  EXPECT_EQ(lost.Unzip(nullptr), E_UNEXPECTED);
  VyrQelInflate3DShrinker alone(studio, nullptr, nullptr, &open, 0);
  EXPECT_EQ(alone.ComputeDisplacements(), E_UNEXPECTED);
  EXPECT_EQ(alone.MoveNodes(), E_UNEXPECTED);
}
