// A request that the user interrupts through the progress bar, on a block in a box: the block is
// hex meshed first (half of the volumes), then the box is meshed free.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrQelProgressManager.h"
#include "VyrTestHostPart.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace
{
VyrBody_var BlockInBox()
{
  std::vector<std::array<std::array<double, 3>, 2>> boxes;
  boxes.push_back({std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{30.0, 30.0, 30.0}});
  boxes.push_back({std::array<double, 3>{10.0, 10.0, 10.0}, std::array<double, 3>{20.0, 20.0, 20.0}});
  return VyrBodyBuilder::Boxes(boxes);
}

// A listener that refuses the progress update of that rank (from 0), and keeps the percent shown then.
struct Refusal
{
  int at = -1;
  int calls = 0;
  int percent = -1;
};

HRESULT MeshRefusing(VyrTestHostPart& host, Refusal& refusal)
{
  VyrQelProgressManager::SetListener([&refusal](VyrBaseUnknown*, const VyrUnicodeString&, int percent) {
    if (refusal.calls++ != refusal.at)
      return true;
    refusal.percent = percent;
    return false;
  });
  const HRESULT result = host.Mesh();
  VyrQelProgressManager::SetListener(nullptr);
  VyrQelProgressManager::ResetInterruption();
  return result;
}
}  // namespace

// Wherever the request is interrupted, it fails without posting an error. Once the block is meshed
// (the progress stands at half), its hexahedra are still exported, and no free volume is meshed
// after the interruption.
TEST(PartitionHexInterruption, AnInterruptedRequestFailsQuietlyAndKeepsWhatWasMeshed)
{
  Refusal undisturbed;
  {
    VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 1);
    ASSERT_EQ(MeshRefusing(host, undisturbed), S_OK) << host.ReportedKeys();
  }
  ASSERT_GE(undisturbed.calls, 4);
  for (int at = 0; at < undisturbed.calls; ++at)
  {
    SCOPED_TRACE(at);
    VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 1);
    Refusal refusal;
    refusal.at = at;
    EXPECT_EQ(MeshRefusing(host, refusal), E_FAIL);
    EXPECT_EQ(host.ReportedKeys(), "");
    if (refusal.percent < 50)
      continue;
    bool read = false;
    const VyrVolumeReport cells = VyrTestJudgeCells(host, read);
    EXPECT_EQ(cells.hexahedra, 8);
    if (refusal.percent < 100)
    {
      EXPECT_EQ(cells.tetrahedra, 0);
    }
  }
}
