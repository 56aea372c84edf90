/*
 * Checks that the listed failure codes test as failed, S_FALSE as success, and VYR_NOT_YET gives
 * E_NOTIMPL.
 */
#include "VyrResult.h"

#include <gtest/gtest.h>

TEST(Result, FailuresAreNegativeAndTheStubSaysNotImplemented)
{
  for (HRESULT failure : {E_FAIL, E_NOTIMPL, E_ABORT, E_OUTOFMEMORY, E_INVALIDARG, E_UNEXPECTED})
    EXPECT_TRUE(FAILED(failure));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(VYR_NOT_YET("a capability"), E_NOTIMPL);
}
