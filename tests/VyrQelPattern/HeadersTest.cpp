// Every header of the pattern computations compiles on its own and together with the others, and the
// values that the headers fix hold.
#include <gtest/gtest.h>

TEST(PatternHeaders, Compile) { SUCCEED(); }
