// The selection interface of a topological region answers the very region it was asked on.
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelTopSelectedDomain.h"
#include "VyrIQelTopSelectedRegion.h"
#include "VyrQelTopRegion.h"

#include <gtest/gtest.h>

// The region made on the volume of a box.
TEST(SelectedRegion, TheAdapterOfARegionGivesBackThatRegion)
{
  VyrTestSolidTopology box(VyrBodyBuilder::Box(10.0, 10.0, 10.0));
  ASSERT_EQ(box.loaded, S_OK);
  ASSERT_NE(box.Volume(), nullptr);
  VyrQelTopRegion* region = box.Manager().CreateRegion(box.Volume(), 1);
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(box.Manager().GetFirstRegion(), region);

  VyrIQelTopSelectedRegion_var selected(region);
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->GetSelectedObject(), region);
  VyrIQelTopSelectedRegion_var again(region);
  EXPECT_EQ(again.Get(), selected.Get());
  // A region is no domain.
  VyrIQelTopSelectedDomain_var wrong(region);
  EXPECT_FALSE(wrong);
  EXPECT_STREQ(VyrIQelTopSelectedRegion::ClassName(), "VyrIQelTopSelectedRegion");
}
