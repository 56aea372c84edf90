// Checks that the objects of a studio agree with one another, for the studio tests to run after
// every edit: the faults `VyrValidateStudio` lists (fathers and sons that disagree, faces that do
// not close, neighbouring faces of a partition that disagree on orientation, counts that differ
// from the chains, mesh states that deny what a partition holds).
#pragma once

#include <gtest/gtest.h>

class VyrIQelStudio;
class VyrQelStudioBase;

// Success when the studio is sound; otherwise its faults, one a line.
::testing::AssertionResult StudioIsSound(VyrQelStudioBase& studio);
// The same, of the studio behind an interface.
::testing::AssertionResult StudioIsSound(VyrIQelStudio& studio);

// Records a non-fatal failure of the calling test, with the faults, when the studio is not sound.
#define ExpectStudioSound(studio) EXPECT_TRUE(StudioIsSound(studio))
