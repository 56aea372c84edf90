#include "VyrFatalError.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapBPtrToInt.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelSort.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Objects whose addresses run against their order of insertion below.
struct Items
{
  int values[8] = {};
  void* at(int i) { return &values[7 - i]; }
};
}  // namespace

TEST(ArrayOfPtr, OneBasedUniqueAndGuarded)
{
  Items items;
  VyrQelArrayOfPtr array(4, /*unique=*/1);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(array.Append(items.at(i)), S_OK);
  EXPECT_EQ(array.Append(items.at(2)), S_FALSE);
  ASSERT_EQ(array.Size(), 4);
  EXPECT_EQ(array[1], items.at(0));
  EXPECT_EQ(array[4], items.at(3));
  EXPECT_EQ(array.Locate(items.at(2)), 3);
  EXPECT_EQ(array.Locate(items.at(7)), 0);
  EXPECT_THROW(array[0], VyrFatalError);
  EXPECT_THROW(array[5], VyrFatalError);
  EXPECT_EQ(array.Append(array), E_FAIL);  // "Cannot Append itself"
  EXPECT_EQ(array.Size(), 4);

  VyrQelArrayOfPtr plain;
  plain.Append(items.at(1));
  plain.Append(items.at(5));
  plain.Append(items.at(1));
  ASSERT_EQ(array.Append(plain), S_OK);  // the unique array takes only the new one
  EXPECT_EQ(array.Size(), 5);
  EXPECT_EQ(array[5], items.at(5));
  plain.Append(items.at(5));
  ASSERT_EQ(plain.RemoveDuplicate(), S_OK);
  EXPECT_EQ(plain.Size(), 2);
  EXPECT_EQ(plain[1], items.at(1));
  EXPECT_EQ(plain[2], items.at(5));
  ASSERT_EQ(plain.InsertAt(1, items.at(6)), S_OK);
  EXPECT_EQ(plain[1], items.at(6));
  plain.RemovePosition(2);
  EXPECT_EQ(plain[2], items.at(5));
  ASSERT_EQ(plain.SetSize(4), S_OK);
  EXPECT_EQ(plain[4], nullptr);
}

// A unique array refuses exactly what it holds after every kind of edit: removal, a write through
// an index, a swap, emptying, growing with null entries, a copy and a move.
TEST(ArrayOfPtr, AUniqueArrayRefusesWhatItHoldsAfterEveryEdit)
{
  Items items;
  VyrQelArrayOfPtr array(0, /*unique=*/1);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(array.Append(items.at(i)), S_OK);

  array.RemovePosition(2);  // items 0, 2, 3
  EXPECT_EQ(array.Append(items.at(1)), S_OK);
  EXPECT_EQ(array.Append(items.at(1)), S_FALSE);
  ASSERT_EQ(array.RemoveValue(items.at(3)), S_OK);  // 0, 2, 1
  EXPECT_FALSE(array.Contains(items.at(3)));
  EXPECT_EQ(array.InsertAt(1, items.at(3)), S_OK);  // 3, 0, 2, 1
  EXPECT_EQ(array.InsertAt(2, items.at(2)), S_FALSE);

  array[1] = items.at(4);  // 4, 0, 2, 1
  EXPECT_EQ(array.Append(items.at(3)), S_OK);
  EXPECT_EQ(array.Append(items.at(4)), S_FALSE);
  for (void*& entry : array)
    if (entry == items.at(0))
      entry = items.at(5);  // 4, 5, 2, 1, 3
  EXPECT_TRUE(array.Contains(items.at(5)));
  EXPECT_EQ(array.Append(items.at(0)), S_OK);
  array.Swap(1, 6);
  EXPECT_EQ(array.Append(items.at(4)), S_FALSE);
  const std::vector<void*> expected = {items.at(0), items.at(5), items.at(2), items.at(1), items.at(3), items.at(4)};
  EXPECT_EQ(std::vector<void*>(array.begin(), array.end()), expected);

  VyrQelArrayOfPtr copy = array;
  EXPECT_EQ(copy.Append(items.at(2)), S_FALSE);
  EXPECT_EQ(copy.Append(items.at(6)), S_OK);
  EXPECT_EQ(array.Append(items.at(6)), S_OK);  // the copy's count is its own
  VyrQelArrayOfPtr moved = std::move(copy);
  EXPECT_EQ(moved.Append(items.at(6)), S_FALSE);
  EXPECT_EQ(moved.Size(), 7);

  array.RemoveAll();
  EXPECT_EQ(array.Append(items.at(2)), S_OK);
  ASSERT_EQ(array.SetSize(3), S_OK);  // 2, null, null
  EXPECT_EQ(array.Append(nullptr), S_FALSE);
  array.RemovePosition(3);
  EXPECT_EQ(array.Append(nullptr), S_FALSE);  // one null entry is left
  array.RemovePosition(2);
  EXPECT_EQ(array.Append(nullptr), S_OK);
}

// The first entries live in the array itself and later ones on the heap: every copy, move, insertion
// and removal keeps the entries in order whichever side of that limit the arrays lie, made on the
// stack or with new.
TEST(ArrayOfPtr, KeepsItsEntriesAcrossTheRoomItHoldsInItself)
{
  Items items;
  const auto filled = [&items](int count) {
    auto array = std::make_unique<VyrQelArrayOfPtr>();
    for (int i = 0; i < count; ++i)
      array->Append(items.at(i));
    return array;
  };
  const auto expected = [&items](int count) {
    std::vector<void*> entries;
    for (int i = 0; i < count; ++i)
      entries.push_back(items.at(i));
    return entries;
  };
  const auto entries = [](const VyrQelArrayOfPtr& array) { return std::vector<void*>(array.begin(), array.end()); };
  for (int count = 0; count <= 7; ++count)
  {
    SCOPED_TRACE(count);
    const std::unique_ptr<VyrQelArrayOfPtr> array = filled(count);
    EXPECT_GE(array->Capacity(), count);
    EXPECT_EQ(entries(*array), expected(count));
    VyrQelArrayOfPtr copy(*array);
    EXPECT_EQ(entries(copy), expected(count));
    for (int other = 0; other <= 7; other += 7)
    {
      std::unique_ptr<VyrQelArrayOfPtr> target = filled(other);
      *target = copy;
      EXPECT_EQ(entries(*target), expected(count));
      std::unique_ptr<VyrQelArrayOfPtr> moved = filled(other);
      *moved = std::move(*target);
      EXPECT_EQ(entries(*moved), expected(count));
      EXPECT_TRUE(target->IsEmpty());
      target->Append(items.at(7));  // the emptied array is usable again
      EXPECT_EQ(entries(*target), std::vector<void*>{items.at(7)});
    }
    VyrQelArrayOfPtr taken(std::move(copy));
    EXPECT_EQ(entries(taken), expected(count));
    EXPECT_TRUE(copy.IsEmpty());

    ASSERT_EQ(taken.InsertAt(1, items.at(7)), S_OK);  // one more at the front, crossing the limit
    std::vector<void*> front = expected(count);
    front.insert(front.begin(), items.at(7));
    EXPECT_EQ(entries(taken), front);
    taken.RemovePosition(1);
    EXPECT_EQ(entries(taken), expected(count));
    taken.Reverse();
    taken.Reverse();
    ASSERT_EQ(taken.SetSize(count + 2), S_OK);
    EXPECT_EQ(taken[count + 2], nullptr);
    ASSERT_EQ(taken.SetSize(count), S_OK);
    EXPECT_EQ(taken, *array);
  }
  auto* spare = new (std::nothrow) VyrQelArrayOfPtr(16);
  ASSERT_NE(spare, nullptr);
  EXPECT_GE(spare->Capacity(), 16);
  delete spare;
}

namespace
{
// Two bases, so that the second sits at an offset in the derived object: a view over a list of
// the second base must convert through it, not reinterpret the address.
struct Named
{
  int name = 0;
};
struct Shape
{
  virtual ~Shape() = default;
  double size = 0.0;
};
struct Disc : Named, Shape
{
};

// A list that hands out its entries as the base they were stored as.
struct ListOfShapes
{
  std::vector<Shape*> shapes;
  Shape* const* begin() const { return shapes.data(); }
  Shape* const* end() const { return shapes.data() + shapes.size(); }
};

template <class Array>
concept TypedViewAccepts = requires(Array&& array) { VyrTyped<int>(std::forward<Array>(array)); };
}  // namespace

TEST(TypedView, YieldsEachEntryAsItsTypeInOrder)
{
  Items items;
  VyrQelArrayOfPtr array;
  for (int i = 0; i < 3; ++i)
    array.Append(items.at(i));
  array.Append(nullptr);
  std::vector<const int*> seen;
  for (const int* value : VyrTyped<const int>(array))
    seen.push_back(value);
  ASSERT_EQ(seen.size(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(seen[i], items.at(i));
  EXPECT_EQ(seen[3], nullptr);
  const VyrQelArrayOfPtr none;
  EXPECT_TRUE(VyrTyped<int>(none).empty());

  // Writing through the view changes the objects the array points to.
  for (int* value : VyrTyped<int>(array))
    if (value)
      *value = 7;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(*static_cast<int*>(items.at(i)), 7);

  Disc discs[2];
  discs[0].size = 1.5;
  discs[1].size = 2.5;
  const ListOfShapes list{{&discs[0], &discs[1]}};
  double total = 0.0;
  for (const Disc* disc : VyrTyped<const Disc>(list))
    total += disc->size;
  EXPECT_EQ(total, 4.0);
  EXPECT_EQ(*VyrTyped<Disc>(list).begin(), &discs[0]);

  static_assert(TypedViewAccepts<const VyrQelArrayOfPtr&>);
  static_assert(TypedViewAccepts<VyrQelArrayOfPtr&>);
  static_assert(!TypedViewAccepts<VyrQelArrayOfPtr>, "a view of a temporary would dangle");
}

TEST(OrderedMaps, InsertionOrderIndicesAndRemoval)
{
  Items items;
  VyrQelMapPtrToInt map(8, 16);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(map.Add(items.at(i), 10 * i), i);
  int value = -1;
  EXPECT_EQ(map.Lookup(items.at(3), value), 3);
  EXPECT_EQ(value, 30);
  EXPECT_EQ(map.Lookup(items.at(7), value), -1);
  EXPECT_EQ(value, 30);
  ASSERT_EQ(map.Remove(items.at(2)), S_OK);
  EXPECT_EQ(map.Remove(items.at(2)), S_FALSE);
  EXPECT_EQ(map.Count(), 5);
  EXPECT_EQ(map.Lookup(items.at(4), value), 4);  // indices do not move
  void* key = nullptr;
  EXPECT_FALSE(map.GetElement(2, key, value));
  ASSERT_EQ(map.ModifyValue(items.at(5), 99), S_OK);
  int index = -1;
  EXPECT_EQ(map.FindOrAdd(items.at(5), 0, index), 0);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(map.FindOrAdd(items.at(6), 60, index), 1);
  EXPECT_EQ(index, 6);

  // Iteration follows insertion, never the (here decreasing) addresses.
  std::vector<int> seen;
  for (const auto& entry : map)
    seen.push_back(entry.value);
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 30, 40, 99, 60}));

  // A key may be added twice; Lookup finds its first live entry.
  VyrQelMapUIntToPtr regions;
  regions.Add(7, items.at(0));
  regions.Add(7, items.at(1));
  void* found = nullptr;
  EXPECT_EQ(regions.Lookup(7, found), 0);
  regions.Add(7, items.at(2));
  regions.Remove(7);
  EXPECT_EQ(regions.Lookup(7, found), 1);
  EXPECT_EQ(found, items.at(1));
  regions.Remove(7);
  EXPECT_EQ(regions.Lookup(7, found), 2);
  EXPECT_EQ(regions.Remove(7), S_OK);
  EXPECT_EQ(regions.Remove(7), S_FALSE);
  EXPECT_EQ(regions.Lookup(7, found), -1);
  EXPECT_EQ(regions.Add(7, items.at(3)), 3);
  EXPECT_EQ(regions.Lookup(7, found), 3);
}

// A long seeded run of adds (a key again now and then), removals, look-ups and resets, checked
// against a plain list of the live entries: keys that crowd into a few runs of the index (multiples
// of a power of two, and neighbouring addresses) make the removals move the runs' later keys back.
TEST(OrderedMaps, AnswerAsAListOfTheirLiveEntriesThroughAddsRemovalsAndResets)
{
  std::vector<int> storage(64);
  std::mt19937 random(20270102);
  for (const bool pointers : {false, true})
  {
    SCOPED_TRACE(pointers ? "pointer keys" : "integer keys");
    VyrQelMapUIntToPtr byNumber;
    VyrQelMapPtrToInt byAddress(4);
    std::vector<std::pair<int, int>> live;  // (key number, index), in index order
    int size = 0;
    const auto add = [&](int key) {
      const int index = pointers ? byAddress.Add(&storage[static_cast<std::size_t>(key)], key)
                                 : byNumber.Add(static_cast<unsigned>(key) << 10, &storage[0]);
      EXPECT_EQ(index, size++);
      live.emplace_back(key, index);
    };
    const auto firstOf = [&](int key) {
      for (const auto& [number, index] : live)
        if (number == key)
          return index;
      return -1;
    };
    const auto lookup = [&](int key) {
      int value = 0;
      void* found = nullptr;
      return pointers ? byAddress.Lookup(&storage[static_cast<std::size_t>(key)], value)
                      : byNumber.Lookup(static_cast<unsigned>(key) << 10, found);
    };
    const auto remove = [&](int key) {
      return pointers ? byAddress.Remove(&storage[static_cast<std::size_t>(key)])
                      : byNumber.Remove(static_cast<unsigned>(key) << 10);
    };
    for (int step = 0; step < 20000; ++step)
    {
      const int key = static_cast<int>(random() % 64);
      const unsigned what = random() % 100;
      if (what < 50)
        add(key);
      else if (what < 85)
      {
        const int first = firstOf(key);
        ASSERT_EQ(remove(key), first < 0 ? S_FALSE : S_OK);
        if (first >= 0)
          live.erase(std::find(live.begin(), live.end(), std::pair<int, int>(key, first)));
      }
      else if (what < 99)
        ASSERT_EQ(lookup(key), firstOf(key)) << "step " << step;
      else
      {
        pointers ? byAddress.Reset() : byNumber.Reset();
        live.clear();
        size = 0;
      }
      ASSERT_EQ(pointers ? byAddress.Count() : byNumber.Count(), static_cast<int>(live.size()));
    }
    for (int key = 0; key < 64; ++key)
      EXPECT_EQ(lookup(key), firstOf(key));
  }
}

TEST(HashTables, InsertionOrderAndIndices)
{
  Items items;
  VyrQelHashPTab table(100, 80);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(table.FindOrAdd(items.at(i)), 1);
  EXPECT_EQ(table.FindOrAdd(items.at(2)), 0);
  EXPECT_EQ(table.FindOrAdd(nullptr), -1);
  ASSERT_EQ(table.Remove(items.at(1)), S_OK);
  EXPECT_EQ(table.Remove(items.at(1)), S_FALSE);
  EXPECT_EQ(table.Size(), 4);
  EXPECT_EQ(table.Find(items.at(3)), 2);  // later pointers move down by one
  EXPECT_EQ(table.Get(0), items.at(0));
  EXPECT_EQ(table.Get(4), nullptr);
  std::vector<const void*> order(table.begin(), table.end());
  EXPECT_EQ(order, (std::vector<const void*>{items.at(0), items.at(2), items.at(3), items.at(4)}));
  // Many removals pack the table and keep its order.
  for (int round = 0; round < 50; ++round)
  {
    table.FindOrAdd(items.at(5));
    table.FindOrAdd(items.at(6));
    table.Remove(items.at(5));
    table.Remove(items.at(6));
  }
  EXPECT_EQ(std::vector<const void*>(table.begin(), table.end()), order);

  VyrQelHashITab numbers(100);
  int index = -1;
  for (int value : {40, 10, 30, 10, 20})
    numbers.FindOrAdd(value, &index);
  EXPECT_EQ(index, 3);  // 20 is the fourth distinct value
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int>{40, 10, 30, 20}));
  numbers.Remove(10);
  EXPECT_EQ(numbers.Find(30), 1);
  EXPECT_THROW(numbers.Get(3), VyrFatalError);

  VyrQelHashBPTab pairs(10);
  EXPECT_EQ(pairs.FindOrAdd(items.at(0), items.at(1), &index), 1);
  EXPECT_EQ(pairs.FindOrAdd(items.at(1), items.at(0), &index), 0);  // unordered
  EXPECT_EQ(pairs.Find(items.at(1), items.at(2)), -1);
  VyrQelMapBPtrToInt weights;
  weights.Add(items.at(3), items.at(4), 5);
  EXPECT_EQ(weights.Add(items.at(4), items.at(3), 6), 0);
  int weight = 0;
  EXPECT_EQ(weights.Lookup(items.at(3), items.at(4), weight), 0);
  EXPECT_EQ(weight, 6);

  // Ordered, (a, b) and (b, a) are two keys with their own values, and stay so after a reset.
  VyrQelMapBPtrToInt attempts(192, 100, true);
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    EXPECT_EQ(attempts.Add(items.at(0), items.at(1), 1), 1);
    EXPECT_EQ(attempts.Add(items.at(1), items.at(0), 7), 1);
    EXPECT_EQ(attempts.Add(items.at(0), items.at(1), 2), 0);
    EXPECT_EQ(attempts.Lookup(items.at(1), items.at(0), weight), 1);
    EXPECT_EQ(weight, 7);
    EXPECT_EQ(attempts.Lookup(items.at(0), items.at(1), weight), 0);
    EXPECT_EQ(weight, 2);
    EXPECT_EQ(attempts.Size(), 2);
    attempts.Reset();
    EXPECT_TRUE(attempts.IsOrdered());
  }
}

// A table emptied after it once held many pointers, and again with a few left of them (removed
// ones among them), forgets every one of them.
TEST(HashTables, ResetForgetsEveryPointer)
{
  std::vector<int> cells(2000);
  VyrQelHashPTab table(10, 10);
  for (int& cell : cells)
    table.FindOrAdd(&cell);
  table.Reset();
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(table.FindOrAdd(&cells[static_cast<std::size_t>(i)]), 1);
    table.Remove(&cells[2]);
    table.Reset();
    EXPECT_TRUE(table.IsEmpty());
    for (int& cell : cells)
      EXPECT_FALSE(table.IsIn(&cell));
    EXPECT_EQ(table.Find(&cells[0]), -1);
    EXPECT_EQ(table.begin(), table.end());
  }
  EXPECT_EQ(table.FindOrAdd(&cells[4]), 1);
  EXPECT_EQ(table.Find(&cells[4]), 0);
}

// Long runs of adds, removals and resets over more pointers than the table first holds: the
// table answers as a plain list in insertion order does, whatever the removed places left behind.
TEST(HashTables, AnswerAsAnOrderedListThroughAddsRemovalsAndResets)
{
  std::vector<int> cells(3000);
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> cell(0, cells.size() - 1);
  std::uniform_int_distribution<int> action(0, 99);
  VyrQelHashPTab table(4, 0);
  std::vector<const void*> expected;
  const auto position = [&expected](const void* pointer) {
    const auto where = std::find(expected.begin(), expected.end(), pointer);
    return where == expected.end() ? -1 : static_cast<int>(where - expected.begin());
  };
  for (int step = 0; step < 60000; ++step)
  {
    const void* pointer = &cells[cell(random)];
    const int what = action(random);
    if (what < 55)
      ASSERT_EQ(table.FindOrAdd(pointer), position(pointer) < 0 ? 1 : 0) << "step " << step;
    else if (what < 95)
      ASSERT_EQ(table.Remove(pointer), position(pointer) < 0 ? S_FALSE : S_OK) << "step " << step;
    else if (what == 99 && step % 7 == 0)
    {
      table.Reset();
      expected.clear();
      continue;
    }
    if (what < 55 && position(pointer) < 0)
      expected.push_back(pointer);
    else if (what >= 55 && what < 95 && position(pointer) >= 0)
      expected.erase(expected.begin() + position(pointer));
    if (what >= 95)
    {
      ASSERT_EQ(table.Find(pointer), position(pointer)) << "step " << step;
      ASSERT_EQ(table.IsIn(pointer), position(pointer) >= 0) << "step " << step;
    }
  }
  EXPECT_EQ(table.Size(), static_cast<int>(expected.size()));
  EXPECT_EQ(std::vector<const void*>(table.begin(), table.end()), expected);
  for (int& each : cells)
    ASSERT_EQ(table.Find(&each), position(&each));
}

TEST(Sort, StableOrderOfIndices)
{
  const double values[6] = {3.0, 1.0, 2.0, 1.0, 3.0, 0.5};
  int order[6];
  ASSERT_EQ(VyrQelSort::SortTab(6, values, order, VyrQelSort::Ascending), S_OK);
  EXPECT_EQ(std::vector<int>(order, order + 6), (std::vector<int>{5, 1, 3, 2, 0, 4}));
  ASSERT_EQ(VyrQelSort::SortTab(6, values, order, 1), S_OK);
  EXPECT_EQ(std::vector<int>(order, order + 6), (std::vector<int>{0, 4, 2, 1, 3, 5}));
  const unsigned int tags[3] = {7u, 3u, 5u};
  ASSERT_EQ(VyrQelSort::SortTab(3, tags, order, 0), S_OK);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(VyrQelSort::SortTab(3, values, order, 2), E_INVALIDARG);
  EXPECT_EQ(VyrQelSort::SortTab(0, static_cast<const double*>(nullptr), nullptr, 0), S_OK);
}
