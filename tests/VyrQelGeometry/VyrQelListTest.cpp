/*
 * Checks a pointer list through its public calls: growth and bounds, unique adds and removals
 * around a cursor, then copying and emptying. Each test builds its own lists, and they share only
 * the addresses of one static array.
 */
#include "VyrQelList.h"

#include <gtest/gtest.h>

namespace
{
// Only the addresses matter; the values are never read.
int items[6];
}

TEST(QelList, GrowsByDoublingAndIndexesSafely)
{
  VyrQelList<int> list;
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list[0], nullptr);
  for (int index = 0; index < 5; ++index)
    list.Append(&items[index]);
  EXPECT_EQ(list.Size(), 5);
  // Five used and three free slots make a capacity of 8, the first power of two that holds five.
  EXPECT_EQ(list.FreeSlots(), 3);
  EXPECT_EQ(list[4], &items[4]);
  EXPECT_EQ(list[5], nullptr);
  EXPECT_EQ(list[-1], nullptr);
  list.Swap(0, 5);  // an index equal to the count changes nothing
  EXPECT_EQ(list[0], &items[0]);
  list.Swap(0, 4);
  EXPECT_EQ(list[0], &items[4]);
}

TEST(QelList, AddUniqueAndRemoveTakeTheLastOccurrenceAndKeepTheCursor)
{
  VyrQelList<int> list;
  for (int* item : {&items[0], &items[1], &items[2], &items[1]})
    list.Add(item);
  // Taken before the two refused adds, so an unchanged count shows that neither used a slot.
  const int freeSlots = list.FreeSlots();
  list.AddUnique(nullptr);
  list.AddUnique(&items[2]);
  EXPECT_EQ(list.Size(), 4);
  EXPECT_EQ(list.FreeSlots(), freeSlots);

  list.SetPosition(3);
  list.Remove(&items[1]);  // index 3, at the cursor: cursor unchanged
  EXPECT_EQ(list.Size(), 3);
  // The equal pointer at index 1 survives, so the search ran from the end.
  EXPECT_EQ(list[1], &items[1]);
  EXPECT_EQ(list.Position(), 3);
  EXPECT_EQ(list.FreeSlots(), freeSlots + 1);
  list.Remove(&items[0]);  // below the cursor: it moves back
  EXPECT_EQ(list.Position(), 2);
  list.Remove(&items[5]);  // absent
  EXPECT_EQ(list.Size(), 2);
}

TEST(QelList, CopiesKeepTheLayoutAndEmptyListsHaveNoStorage)
{
  VyrQelList<int> empty;
  VyrQelList<int> copy(empty);
  EXPECT_EQ(copy.begin(), nullptr);

  VyrQelList<int> list;
  for (int index = 0; index < 3; ++index)
    list.Append(&items[index]);
  VyrQelList<int> other(list);
  EXPECT_EQ(other.Size(), 3);
  EXPECT_EQ(other.FreeSlots(), list.FreeSlots());
  EXPECT_NE(other.begin(), list.begin());
  other = empty;
  EXPECT_EQ(other.Size(), 0);
  EXPECT_EQ(other.begin(), nullptr);
  other = list;
  int visited = 0;
  // EXPECT_EQ evaluates each argument once, so visited advances by one per item.
  for (int* item : other)
    EXPECT_EQ(item, &items[visited++]);
  EXPECT_EQ(visited, 3);
  // Emptying the source must leave the assigned list's three entries alone.
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(other.Size(), 3);
}
