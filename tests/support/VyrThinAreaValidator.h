// Checks that the thin areas of an area manager hold together, for the thin-area tests to run after
// every detection, prolongation or simplification: every area that is not deleted passes its own
// consistency check (its sides, their positions on edges and the domain it lies in).
#pragma once

#include <gtest/gtest.h>

class VyrQelTopAreaManager;

// Success when every live area passes its check; otherwise the areas that fail, one a line, with
// their tags and the result of their check.
::testing::AssertionResult ThinAreasAreSound(const VyrQelTopAreaManager& manager);

// Records a non-fatal failure of the calling test, with the failing areas, when one does not hold.
#define ExpectThinAreasSound(manager) EXPECT_TRUE(ThinAreasAreSound(manager))
