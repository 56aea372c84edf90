// The partitions along a sweep loop that has no guide: the chain of lateral domains from the target
// loop, each crossed to its far side. A chain read back from stored tags that names one domain twice
// would come back to it for ever; it is refused instead.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRegion.h"
#include "VyrRawCollint.h"
#include "VyrTestDevLog.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// The sweep's tags with its guides dropped and its first lateral domain written `copies` times.
HRESULT WithoutGuides(const VyrRawCollint& tags, int copies, VyrRawCollint& written)
{
  int cursor = 1;
  for (int end = 0; end < 2; ++end)  // the source faces, then the target faces
  {
    if (cursor > tags.Size() || tags[cursor] < 0)
      return E_FAIL;
    cursor += 1 + tags[cursor];
  }
  if (cursor > tags.Size() || tags[cursor] < 1)
    return E_FAIL;
  const int header = cursor - 1;
  const int first = ++cursor;  // the first lateral domain: its face count, its faces, its own tags
  if (first > tags.Size())
    return E_FAIL;
  cursor += 1 + tags[first];
  VYR_TRY(VyrQelMsbMappedDomain::SkipTags(tags, cursor));
  for (int i = 1; i <= header; ++i)
    written.Append(tags[i]);
  written.Append(copies);
  for (int c = 0; c < copies; ++c)
    for (int i = first; i < cursor; ++i)
      written.Append(tags[i]);
  written.Append(0);
  return S_OK;
}

// Whether the partition meshes an edge of a contour of the side's domains.
bool OnSideContours(const VyrQelMsbSideDomain* side, const VyrIQelStPartition* partition)
{
  const VyrQelListOfTopologicalObject* domains = side ? side->GetDomains() : nullptr;
  for (int d = 0; domains && d < domains->Size(); ++d)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains->GetAt(d));
    for (int c = 0; domain && c < domain->GetNumberOfContour(); ++c)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
      for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
        if (contour->GetEdgeAt(i) && contour->GetEdgeAt(i)->GetStudioPartition() == partition)
          return true;
    }
  }
  return false;
}
}  // namespace

// A cylinder, whose one lateral domain is a two-sided ring, and an L-shaped prism, whose first lateral
// domain is a four-sided face entered from its side on the target loop.
class PartitionHexLateralChain : public ::testing::TestWithParam<int>
{};

TEST_P(PartitionHexLateralChain, ALateralDomainNamedTwiceIsRefusedAndNamedOnceIsCrossed)
{
  const std::vector<std::array<double, 3>> ell = {{0, 0, 0},   {20, 0, 0},  {20, 10, 0},
                                                  {10, 10, 0}, {10, 20, 0}, {0, 20, 0}};
  VyrTestHostPart host(
      GetParam() == 0 ? VyrBodyBuilder::Cylinder(10.0, 30.0) : VyrBodyBuilder::Prism(ell, 30.0),
      GetParam() == 0 ? "cylinder" : "l-prism", VyrHostCommand::Hex, 5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 1u);
  VyrQelTopManager* manager = regions[0]->GetTopManager();
  auto* analysis = manager ? dynamic_cast<VyrQelMsbMeshabilityMgr*>(manager->GetMeshabilityMgr()) : nullptr;
  ASSERT_NE(analysis, nullptr);
  VyrQelMsbMeshableVol* tech = analysis->GetActiveMeshTech(regions[0]);
  ASSERT_NE(tech, nullptr);
  ASSERT_TRUE(tech->IsSweep());
  auto* sweep = static_cast<VyrQelMsbSweepVol*>(tech);
  ASSERT_GE(sweep->GetNumberOfLateralDomains(), 1);
  VyrRawCollint tags;
  ASSERT_EQ(sweep->AppendTags(tags), S_OK);

  const struct
  {
    int copies;
    bool valid;
  } cases[] = {{1, true}, {2, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.copies);
    VyrRawCollint stored;
    ASSERT_EQ(WithoutGuides(tags, c.copies, stored), S_OK);
    VyrQelMsbSweepVol read(manager, regions[0], 1, 0, 0, 5.0);
    int cursor = 1;
    ASSERT_EQ(read.InitFromTags(stored, cursor), S_OK);
    ASSERT_EQ(cursor, stored.Size() + 1);
    ASSERT_TRUE(read.GetGuides().IsEmpty());

    VyrTestDevLogCapture log;
    const VyrQelPHMIntproSweepVol loops(&read, 5.0, false);
    EXPECT_EQ(loops.IsValid(), c.valid);
    EXPECT_EQ(log.Holds("the lateral chain of a sweep loop comes back to a domain it crossed"), !c.valid)
        << log.Text();
    if (c.valid)
    {
      // The one lateral domain is crossed once, from the target loop to the source: the edge along
      // it is the loop's one partition, on neither the target's loop nor the source's.
      ASSERT_EQ(loops.GetNumberOfLoops(), 1);
      const VyrQelStListOfPartitions& partitions = loops.GetLoop(0)->GetPartitions();
      ASSERT_EQ(partitions.GetNumberOf(), 1);
      EXPECT_FALSE(OnSideContours(read.GetTargetSide(), partitions[0]));
      EXPECT_FALSE(OnSideContours(read.GetSourceSide(), partitions[0]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, PartitionHexLateralChain, ::testing::Values(0, 1));
