/*
 * Checks that VyrHandOut copies a sequence into a C-allocated block and that VyrMallocPtr owns
 * such blocks. Each non-empty result goes into a VyrMallocPtr right after the status check, so a
 * later failing ASSERT, which returns from the test, still frees it. The count output can be left
 * out.
 */
#include "VyrHandOut.h"
#include "VyrMallocPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace
{
struct Base
{
  int id = 0;
};
struct Derived : Base
{
};
}  // namespace

TEST(HandOut, CopiesTheValuesInOrderIntoABlockTheReceiverFrees)
{
  const std::vector<double> radii{2.5, 0.5, 7.0};
  double* out = nullptr;
  // Starts at a value no length can have, so the 3 below must come from the call.
  int count = -1;
  ASSERT_EQ(VyrHandOut(radii, out, count), S_OK);
  const VyrMallocPtr<double[]> owned(out);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(count, 3);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(owned[i], radii[i]);

  // A span, a fixed array and a conversion of each value to the output's type.
  const std::array<int, 2> tags{4, 9};
  double* converted = nullptr;
  ASSERT_EQ(VyrHandOut(std::span<const int>(tags), converted), S_OK);
  const VyrMallocPtr<const double[]> ownedConverted(converted);
  EXPECT_EQ(ownedConverted[0], 4.0);
  EXPECT_EQ(ownedConverted[1], 9.0);

  Derived objects[2];
  // The pointers are in reverse order of the array, so sorting by address would show. Each is
  // converted singly, as a Derived** does not convert to a Base**.
  const std::vector<Derived*> derived{&objects[1], &objects[0]};
  Base** bases = nullptr;
  ASSERT_EQ(VyrHandOut(derived, bases), S_OK);
  const VyrMallocPtr<Base*[]> ownedBases(bases);
  EXPECT_EQ(bases[0], &objects[1]);
  EXPECT_EQ(bases[1], &objects[0]);

  // One object named in place, as its base.
  Base** single = nullptr;
  count = 0;
  ASSERT_EQ(VyrHandOut({&objects[0]}, single, count), S_OK);
  const VyrMallocPtr<Base*[]> ownedSingle(single);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(single[0], &objects[0]);
}

TEST(HandOut, NothingToHandOutGivesNullAndNoCount)
{
  double stale = 1.0;
  double* out = &stale;  // an output is assigned, whatever it held
  int count = 5;
  EXPECT_EQ(VyrHandOut(std::vector<double>(), out, count), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(count, 0);
}

TEST(MallocPtr, OwnsOneBlockOrAnArrayFromTheCAllocator)
{
  VyrMallocPtr<Base> one(static_cast<Base*>(std::calloc(1, sizeof(Base))));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->id, 0);
  VyrMallocPtr<int[]> grown(static_cast<int*>(std::malloc(2 * sizeof(int))));
  ASSERT_NE(grown, nullptr);
  // The owner lets go first: realloc may free the old block, and a pointer still held would be
  // freed twice.
  auto* bigger = static_cast<int*>(std::realloc(grown.release(), 4 * sizeof(int)));
  ASSERT_NE(bigger, nullptr);
  grown.reset(bigger);
  grown[3] = 8;
  EXPECT_EQ(grown[3], 8);
  one.reset();
  EXPECT_EQ(one, nullptr);
}
