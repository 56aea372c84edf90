/*
 * Checks that the last error is returned only for the result it was stored with, and just once.
 */
#include "VyrError.h"
#include "VyrResult.h"

#include <gtest/gtest.h>

TEST(LastError, IsHandedOverOnceAndOnlyForItsResult)
{
  auto* error = new VyrError("TopologyERR_0101", "VyrQelTopologyErrors");
  VyrError::VyrSetLastError(E_FAIL, error);
  error->Release();

  // A request for another result leaves the stored error in place.
  EXPECT_EQ(VyrError::VyrGetLastError(E_INVALIDARG), nullptr);
  VyrError* taken = VyrError::VyrGetLastError(E_FAIL);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->GetKey(), "TopologyERR_0101");
  EXPECT_EQ(VyrError::VyrGetLastError(E_FAIL), nullptr);
  taken->Release();
}
