/*
 * Exercises a linked list of nodes ordered by a double key, each node tying an object pointer and
 * an integer value to its key. Initialize must succeed before CreateNode gives out nodes, which
 * Insert then links in or refuses. The two helpers flatten the list so that a test can compare its
 * whole order at once. The later tests cover null nodes, batches through Sort, and calls made
 * before any successful Initialize.
 */
#include "VyrQelTopSortList.h"
#include "VyrTestDevLog.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// The keys from the head to the sentinel.
std::vector<double> Keys(const VyrQelTopSortList& list)
{
  std::vector<double> keys;
  // The null check matters for a list without a successful Initialize, whose head is null.
  for (VyrQelTopSortListNode* node = list.GetHead(); node && node != list.GetSentinel(); node = node->next)
    keys.push_back(node->key);
  return keys;
}

// Addresses tell apart nodes whose keys are equal, which Keys cannot do.
std::vector<void*> Objects(const VyrQelTopSortList& list)
{
  std::vector<void*> objects;
  for (VyrQelTopSortListNode* node = list.GetHead(); node && node != list.GetSentinel(); node = node->next)
    objects.push_back(node->object);
  return objects;
}
}  // namespace

TEST(SortList, KeepsTheBestCandidateAtTheHeadInBothOrders)
{
  int objects[4] = {};
  for (const int option : {VyrQelTopSortList::Ascending, VyrQelTopSortList::Descending})
  {
    SCOPED_TRACE(option);
    VyrQelTopSortList list;
    ASSERT_EQ(list.Initialize(option), S_OK);
    const double keys[4] = {3.0, 1.0, 4.0, 2.0};
    for (int i = 0; i < 4; ++i)
      list.Insert(list.CreateNode(&objects[i], i + 1, keys[i]));
    EXPECT_EQ(list.GetCount(), 4);
    const std::vector<double> expected = option == VyrQelTopSortList::Ascending
                                             ? std::vector<double>{1, 2, 3, 4}
                                             : std::vector<double>{4, 3, 2, 1};
    EXPECT_EQ(Keys(list), expected);
    EXPECT_EQ(list.GetNumberOfNodes(0), 4);
    EXPECT_EQ(list.GetNumberOfNodes(3), 1);

    // This object has key 3.0, third in ascending order and second in descending, so the node
    // leaves from inside the list both times.
    list.RemoveObject(&objects[0]);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveObject(&objects[0]);  // no longer listed
    EXPECT_EQ(list.GetCount(), 3);
  }
}

TEST(SortList, EqualKeysPutTheLaterFirstAndANeighbourOfTheSameObjectIsRefused)
{
  int a = 0;
  int b = 0;
  VyrQelTopSortList list;
  ASSERT_EQ(list.Initialize(VyrQelTopSortList::Ascending), S_OK);
  list.Insert(list.CreateNode(&a, 0, 1.0));
  list.Insert(list.CreateNode(&b, 0, 1.0));
  EXPECT_EQ(Objects(list), (std::vector<void*>{&b, &a}));

  VyrQelTopSortListNode* twin = list.CreateNode(&b, 0, 0.5);  // would sit just before b's node
  list.Insert(twin);
  EXPECT_EQ(list.GetCount(), 2);
  delete twin;  // refused: it stays the caller's

  // Its next node holds b, so the list becomes a, b, a: only adjacent duplicates are refused, and
  // an object may be listed twice.
  VyrQelTopSortListNode* far = list.CreateNode(&a, 0, 0.5);  // a elsewhere in the list is accepted
  list.Insert(far);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(SortList, SentinelKeysAndRefusedOptions)
{
  VyrQelTopSortList list;
  EXPECT_EQ(list.Initialize(3), E_FAIL);
  EXPECT_FALSE(list.IsInitialized());
  int object = 0;
  EXPECT_EQ(list.CreateNode(&object, 0, 1.0), nullptr);
  EXPECT_EQ(list.GetNumberOfNodes(0), 0);

  for (const int option : {VyrQelTopSortList::Ascending, VyrQelTopSortList::Descending})
  {
    // The same list recovers from the refused option, then is initialised again in the other
    // order.
    ASSERT_EQ(list.Initialize(option), S_OK);
    void* found = &object;
    void* value = &object;
    double key = 0.0;
    // A null node reads as a null object with the key that ranks last: the largest double when
    // ascending, its negative when descending.
    list.GetNodeData(nullptr, found, value, key);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(value, nullptr);
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(key, option == VyrQelTopSortList::Ascending ? largest : -largest);
    int integer = 0;
    list.GetNodeValues(nullptr, found, integer, key);
    EXPECT_EQ(integer, -1);
  }
}

TEST(SortList, BatchReplacesListedObjectsUnlessTheirKeyStays)
{
  int objects[3] = {};
  VyrQelTopSortList list;
  ASSERT_EQ(list.Initialize(VyrQelTopSortList::Ascending), S_OK);
  VyrQelTopSortListNode* kept = list.CreateNode(&objects[0], 7, 2.0);
  list.Insert(kept);
  list.Insert(list.CreateNode(&objects[1], 8, 5.0));

  void* batch[4] = {&objects[0], &objects[1], nullptr, &objects[2]};
  const int values[4] = {1, 2, 3, 4};
  const double keys[4] = {2.0, 0.5, 9.0, 3.0};
  // Key 2.0 is unchanged for the first object, the second moves from 5.0 to 0.5, the null entry is
  // skipped despite its key 9.0, and the third is new at 3.0. Four entries thus leave three nodes.
  list.Sort(4, batch, nullptr, values, keys, 10);

  EXPECT_EQ(Objects(list), (std::vector<void*>{&objects[1], &objects[0], &objects[2]}));
  EXPECT_EQ(Keys(list), (std::vector<double>{0.5, 2.0, 3.0}));
  EXPECT_EQ(list.GetHead()->next, kept);  // same key: the old node stays, with its old value
  EXPECT_EQ(kept->value, 7);

  // Both value arrays, or neither: nothing happens.
  list.Sort(4, batch, nullptr, nullptr, keys, 10);
  EXPECT_EQ(list.GetCount(), 3);
}

// A list that was never initialised, or whose option was refused, has no sentinel: every reading and
// every removal or batch leaves the caller's outputs and the list as they were and tells the log.
TEST(SortList, AnUninitialisedListChangesNothingAndSaysSo)
{
  VyrQelTopSortList list;
  EXPECT_EQ(list.Initialize(3), E_FAIL);
  int object = 0;
  // Built by hand, since CreateNode returns null until the list is initialised.
  VyrQelTopSortListNode node;
  node.object = &object;
  node.value = 5;
  node.key = 2.0;
  // Capturing starts after the refused Initialize, so the count below covers only the calls that
  // follow.
  const VyrTestDevLogCapture log;
  list.RemoveObject(&object);
  void* found = &node;
  void* value = &node;
  double key = -3.0;
  list.GetNodeData(&node, found, value, key);
  EXPECT_EQ(found, &node);
  EXPECT_EQ(value, &node);
  EXPECT_EQ(key, -3.0);
  int integer = 9;
  list.GetNodeValues(&node, found, integer, key);
  EXPECT_EQ(found, &node);
  EXPECT_EQ(integer, 9);
  EXPECT_EQ(key, -3.0);
  void* batch[1] = {&object};
  const int values[1] = {1};
  const double keys[1] = {1.0};
  list.Sort(1, batch, nullptr, values, keys, 10);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHead(), nullptr);
  // One entry each from RemoveObject, GetNodeData, GetNodeValues and Sort; GetCount and GetHead
  // add none.
  EXPECT_EQ(log.Count("\"Initialisation not done\""), 4) << log.Text();

  // Once initialised, a node reads back with its value as an int.
  ASSERT_EQ(list.Initialize(VyrQelTopSortList::Descending), S_OK);
  list.Insert(list.CreateNode(&object, -4, 6.5));
  list.GetNodeValues(list.GetHead(), found, integer, key);
  EXPECT_EQ(found, &object);
  EXPECT_EQ(integer, -4);
  EXPECT_EQ(key, 6.5);
}
