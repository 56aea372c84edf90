// The maps of objects: insertion order, one value type per map, unique keys, and the messages of
// misuse, which never stop the program.

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Only the addresses of these ints matter: they give eight distinct pointers to use as keys,
// pointer values and list elements. Their contents are neither set nor read here.
int keys[8];
// The result points to const, so a test that stores one of these addresses as a pointer value has
// to cast the const away first. The index must stay within 0 to 7.
const void* K(int i) { return &keys[i]; }
}  // namespace

TEST(MapOfObject, KeepsInsertionOrderAndActsOnTheFirstEntryOfAKey)
{
  VyrQelMapOfObject map;
  ASSERT_EQ(map.Add(K(0), 10), S_OK);
  ASSERT_EQ(map.Add(K(1), 11), S_OK);
  ASSERT_EQ(map.Add(K(2), 12), S_OK);
  ASSERT_EQ(map.Add(K(1), 13), S_OK);  // not unique: a second entry of k1
  EXPECT_EQ(map.GetCount(), 4);
  EXPECT_EQ(map.GetValueType(), VyrQelMapValueType::Integer);

  int value = -1;
  EXPECT_EQ(map.Lookup(K(1), value), 1);
  EXPECT_EQ(value, 11);
  // Both k1 entries match, at 1 and 3, and the change lands on the one at 1. The 13 at the later
  // entry is untouched, as the lookup after the removal shows.
  EXPECT_TRUE(map.ModifyValue(K(1), 21));
  EXPECT_EQ(map.Lookup(K(1), value), 1);
  EXPECT_EQ(value, 21);

  // Remove returns the position the entry had. With k0, k1, k2, k1 it takes out position 1, the
  // later ones move down, and the remaining k1 is then found at 2 instead of 3.
  EXPECT_EQ(map.Remove(K(1)), 1);  // the first k1 goes, the later one stays
  EXPECT_EQ(map.Lookup(K(1), value), 2);
  EXPECT_EQ(value, 13);
  EXPECT_EQ(map.Remove(K(1)), 2);
  EXPECT_EQ(map.Remove(K(1)), -1);
  // A failed lookup also overwrites the output: value goes from 13 to 0 and does not keep the last
  // hit.
  EXPECT_EQ(map.Lookup(K(5), value), -1);
  EXPECT_EQ(value, 0);

  const void* key = nullptr;
  // Only k0 and k2 are left, so position 1 is k2 with its 12, and position 2, equal to the count,
  // is already out of range.
  ASSERT_TRUE(map.GetElement(1, key, value));
  EXPECT_EQ(key, K(2));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(map.GetElement(2, key, value));
  EXPECT_EQ(key, nullptr);
}

TEST(MapOfObject, FixesItsValueTypeOnceAndForAll)
{
  const VyrTestDevLogCapture log;
  VyrQelMapOfObject map;
  ASSERT_EQ(map.Add(K(0), 1), S_OK);
  EXPECT_EQ(map.Add(K(1), 2.5), E_FAIL);
  EXPECT_TRUE(log.Holds("Invalid add double type"));
  EXPECT_EQ(map.GetCount(), 1);

  // Reset drops the entries but not the value type that the first Add fixed.
  map.Reset();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.Add(K(1), 2.5), E_FAIL);  // still an integer map
  // The overload decides the type, not the content: a null pointer is still a pointer value and is
  // refused.
  EXPECT_EQ(map.Add(K(1), static_cast<void*>(nullptr)), E_FAIL);
  EXPECT_TRUE(log.Holds("Invalid add Ptr type"));

  VyrQelMapOfObject pointers;
  ASSERT_EQ(pointers.Add(K(0), const_cast<void*>(K(4))), S_OK);
  // Key and value start out neither null nor zero, so the checks below prove that the refused read
  // clears both.
  const void* key = K(3);
  int value = 7;
  EXPECT_FALSE(pointers.GetElement(0, key, value));
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(log.Holds("Invalid GetElement int type"));
  // A lookup in the wrong type returns -1, just as for a key that is not held, so the result alone
  // does not tell the two apart.
  EXPECT_EQ(pointers.Lookup(K(0), value), -1);
  EXPECT_TRUE(log.Holds("Invalid Lookup int type"));
  void* pointer = nullptr;
  VyrQelMapOfObject doubles;
  ASSERT_EQ(doubles.Add(K(0), 1.0), S_OK);
  EXPECT_EQ(doubles.Lookup(K(0), pointer), -1);
  EXPECT_TRUE(log.Holds("Invalid GetElement Lookup type"));
  int count = -1;
  const void* const* keyData = nullptr;
  const double* values = nullptr;
  pointers.GetData(count, keyData, values);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(log.Holds("Invalid GetData for double type"));
  // Read in the type they hold, the keys and values come out side by side.
  void* const* pointerValues = nullptr;
  pointers.GetData(count, keyData, pointerValues);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(keyData[0], K(0));
  EXPECT_EQ(pointerValues[0], K(4));
  VyrQelMapOfObject integers;
  ASSERT_EQ(integers.Add(K(5), 50), S_OK);
  ASSERT_EQ(integers.Add(K(6), 60), S_OK);
  const int* integerValues = nullptr;
  integers.GetData(count, keyData, integerValues);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(keyData[1], K(6));
  EXPECT_EQ(integerValues[0], 50);
  EXPECT_EQ(integerValues[1], 60);
}

// A value replaced at a position: only in range and in the map's own type, a wrong type with its
// message, an index out of range without one.
TEST(MapOfObject, AValueIsReplacedAtItsPositionInTheMapsOwnType)
{
  const VyrTestDevLogCapture log;
  VyrQelMapOfObject integers;
  ASSERT_EQ(integers.Add(K(0), 10), S_OK);
  ASSERT_EQ(integers.Add(K(1), 11), S_OK);
  EXPECT_TRUE(integers.ModifyValueAt(1, 21));
  int value = 0;
  EXPECT_EQ(integers.Lookup(K(1), value), 1);
  EXPECT_EQ(value, 21);
  // Position 2 is the count here. InsertAt would append there, but ModifyValueAt only replaces and
  // so refuses it.
  EXPECT_FALSE(integers.ModifyValueAt(2, 5));
  EXPECT_FALSE(integers.ModifyValueAt(-1, 5));
  // This has to stand before the wrong-type calls, whose messages begin with the same words.
  EXPECT_FALSE(log.Holds("Invalid ModifyValueAt"));
  EXPECT_FALSE(integers.ModifyValueAt(0, 2.5));
  EXPECT_TRUE(log.Holds("Invalid ModifyValueAt double type"));
  EXPECT_FALSE(integers.ModifyValueAt(0, const_cast<void*>(K(3))));
  EXPECT_TRUE(log.Holds("Invalid ModifyValueAt void type"));
  EXPECT_EQ(integers.Lookup(K(0), value), 0);
  EXPECT_EQ(value, 10);

  VyrQelMapOfObject pointers;
  ASSERT_EQ(pointers.Add(K(0), const_cast<void*>(K(4))), S_OK);
  EXPECT_TRUE(pointers.ModifyValueAt(0, const_cast<void*>(K(5))));
  void* pointer = nullptr;
  EXPECT_EQ(pointers.Lookup(K(0), pointer), 0);
  EXPECT_EQ(pointer, K(5));
  EXPECT_FALSE(pointers.ModifyValueAt(0, 3));
  EXPECT_TRUE(log.Holds("Invalid ModifyValueAt int type"));
}

TEST(MapOfObject, UniqueMapsRefuseASecondKeyAndInsertOnlyNewOnes)
{
  const VyrTestDevLogCapture log;
  // The argument 1 makes the keys unique; the default map in the first test took a second k1.
  VyrQelMapOfObject map(1);
  ASSERT_EQ(map.Add(K(0), 1), S_OK);
  ASSERT_EQ(map.Add(K(1), 2), S_OK);
  EXPECT_EQ(map.Add(K(1), 3), E_FAIL);
  EXPECT_EQ(map.GetCount(), 2);
  // Refusing a duplicate key is silent. The check must precede the InsertAt at 5 below, which does
  // log an "Invalid" message.
  EXPECT_FALSE(log.Holds("Invalid"));

  // A key that is held keeps its place and only its own value changes.
  EXPECT_EQ(map.InsertAt(0, K(1), 9), S_OK);
  int value = 0;
  EXPECT_EQ(map.Lookup(K(0), value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(map.Lookup(K(1), value), 1);
  EXPECT_EQ(value, 9);

  // The order becomes k2, k0, k1: a new key goes in front and moves k0 from 0 to 1.
  EXPECT_EQ(map.InsertAt(0, K(2), 7), S_OK);
  EXPECT_EQ(map.Lookup(K(2), value), 0);
  EXPECT_EQ(map.Lookup(K(0), value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(map.InsertAt(3, K(3), 8), S_OK);  // the count: appends
  EXPECT_EQ(map.Lookup(K(3), value), 3);
  // With four entries, 4 is the last position allowed, so 5 would leave a gap and is refused.
  EXPECT_EQ(map.InsertAt(5, K(4), 8), E_FAIL);
  EXPECT_TRUE(log.Holds("Invalid argument"));
  EXPECT_EQ(map.InsertAt(0, nullptr, 8), E_FAIL);
  EXPECT_EQ(map.GetCount(), 4);
}

namespace
{
// Doubles and pointers insert as integers do: a new key goes where it is asked and the later ones move
// up; a key held already keeps its place and takes the new value; the first insert fixes the type.
template <class T>
void ExpectInsertsOf(T first, T second, T third)
{
  const VyrTestDevLogCapture log;
  VyrQelMapOfObject map(1);
  ASSERT_EQ(map.InsertAt(0, K(0), first), S_OK);
  ASSERT_EQ(map.InsertAt(0, K(1), second), S_OK);  // in front
  EXPECT_EQ(map.InsertAt(1, K(0), third), S_OK);   // held: only its value changes
  // The literal 7 picks the int overload even when T is double; it is refused, not converted to
  // 7.0.
  EXPECT_EQ(map.InsertAt(1, K(2), 7), E_FAIL);     // an integer in a map of another type
  EXPECT_TRUE(log.Holds("Invalid insert int type"));
  // The type is right this time, but the map holds two entries, so 3 lies beyond the append
  // position 2.
  EXPECT_EQ(map.InsertAt(3, K(2), first), E_FAIL);
  EXPECT_EQ(map.GetCount(), 2);
  T value{};
  EXPECT_EQ(map.Lookup(K(1), value), 0);
  EXPECT_EQ(value, second);
  EXPECT_EQ(map.Lookup(K(0), value), 1);
  EXPECT_EQ(value, third);
}
}  // namespace

TEST(MapOfObject, DoublesAndPointersInsertAsIntegersDo)
{
  {
    SCOPED_TRACE("double");
    ExpectInsertsOf(1.5, 2.5, 3.5);
  }
  {
    SCOPED_TRACE("pointer");
    // T is spelled out because it would otherwise be deduced as int*, and an int* variable cannot
    // bind to the void* reference that Lookup fills.
    ExpectInsertsOf<void*>(&keys[5], &keys[6], &keys[7]);
  }
}

TEST(MapOfObject, SwapsRemovesAndClonesEntriesWithTheirValues)
{
  const VyrTestDevLogCapture log;
  VyrQelMapOfObject map;
  // The values 0.0, 0.5 and 1.0 are exact in binary, which allows the plain equality checks below.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(map.Add(K(i), 0.5 * i), S_OK);
  map.Swap(0, 2);
  const void* key = nullptr;
  double value = -1.0;
  ASSERT_TRUE(map.GetElement(0, key, value));
  EXPECT_EQ(key, K(2));
  EXPECT_EQ(value, 1.0);
  ASSERT_TRUE(map.GetElement(2, key, value));
  EXPECT_EQ(key, K(0));
  EXPECT_EQ(value, 0.0);
  // Position 3 equals the count: the swap is refused with a message and the order stays k2, k1,
  // k0.
  map.Swap(0, 3);
  EXPECT_TRUE(log.Holds("Invalid argument"));

  EXPECT_TRUE(map.ModifyValueAt(1, 4.0));
  EXPECT_FALSE(map.ModifyValueAt(3, 4.0));
  EXPECT_EQ(map.RemoveAt(1), 1);
  EXPECT_EQ(map.GetCount(), 2);

  // The caller owns the clone, hence the unique_ptr.
  const std::unique_ptr<VyrQelMapOfObject> copy(map.Clone());
  ASSERT_EQ(copy->GetCount(), 2);
  int count = 0;
  const void* const* keyData = nullptr;
  const double* values = nullptr;
  copy->GetData(count, keyData, values);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(keyData[0], K(2));
  EXPECT_EQ(keyData[1], K(0));
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 0.0);

  VyrQelListOfTopologicalObject keysOnly;
  map.CloneArrayOfPtr(keysOnly, 0);
  EXPECT_EQ(keysOnly.Size(), 2);
  // The map's type is accepted as a target too, so copying onto itself can only be refused at run
  // time.
  map.CloneArrayOfPtr(map, 0);
  EXPECT_TRUE(log.Holds("Cannot copy itself"));
}

TEST(MapOfObject, ReservedRoomHoldsEveryValueAdded)
{
  VyrQelMapOfObject map;
  // SetSize reserves room without creating entries: the first key added is still found at 0, not
  // at 100.
  map.SetSize(100);
  static int many[100];
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(map.Add(&many[i], i * i), S_OK);
  int value = 0;
  for (int i = 0; i < 100; ++i)
  {
    ASSERT_EQ(map.Lookup(&many[i], value), i);
    EXPECT_EQ(value, i * i);
  }
}

TEST(MapOfObject, DumpsItsEntriesOnThePrintChannel)
{
  // The print channel is shared, so its active state is saved here and put back once the text has
  // been taken.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrQelMapOfObject map;
  map.SetSize(16);
  map.Add(K(0), 3);
  map.Dump();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NE(text.find("Begin dump of objects map"), std::string::npos);
  EXPECT_NE(text.find("Number of elements of map   :1"), std::string::npos);
  // The 32 is what the dump reports after SetSize(16) and one Add; a change to how the map
  // allocates shows up here.
  EXPECT_NE(text.find("Allocated size of map       :32"), std::string::npos);
  EXPECT_NE(text.find("Value= 3"), std::string::npos);
}

TEST(ListOfTopologicalObject, InsertsCountsAndChecksItsIndicesFromZero)
{
  const VyrTestDevLogCapture log;
  // These pointers really address ints, so the list operations used here may store and compare
  // them but must not follow them.
  auto* a = reinterpret_cast<VyrQelTopologicalObject*>(&keys[0]);
  auto* b = reinterpret_cast<VyrQelTopologicalObject*>(&keys[1]);
  auto* c = reinterpret_cast<VyrQelTopologicalObject*>(&keys[2]);
  VyrQelListOfTopologicalObject list;
  // Reading position 0 of an empty list gives null without a message, whereas position 7 of the
  // seven elements below does log one.
  EXPECT_EQ(list.GetAt(0), nullptr);
  EXPECT_FALSE(log.Holds("Invalid argument"));

  const VyrQelTopologicalObject* three[] = {a, b, c};
  list.InsertAt(0, three, 3);
  const VyrQelTopologicalObject* two[] = {c, a};
  // The list holds three elements, so inserting at 5 first fills 3 and 4 with null and then adds
  // two: 3 + 2 + 2 = 7.
  list.InsertAt(5, two, 2);
  ASSERT_EQ(list.Size(), 7);
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.GetAt(4), nullptr);
  EXPECT_EQ(list.GetAt(5), c);
  EXPECT_EQ(list.GetAt(6), a);
  EXPECT_EQ(list.GetAt(7), nullptr);
  EXPECT_TRUE(log.Holds("Invalid argument"));

  list.InsertAt(1, two, 2);  // in the middle: later elements move up
  ASSERT_EQ(list.Size(), 9);
  EXPECT_EQ(list.GetAt(0), a);
  EXPECT_EQ(list.GetAt(1), c);
  EXPECT_EQ(list.GetAt(2), a);
  EXPECT_EQ(list.GetAt(3), b);

  VyrQelListOfTopologicalObject unique(1);
  unique.Append(b);
  // From a, b, c only a and c are inserted, next to each other at 0 and 1, and the b already held
  // moves up to 2.
  unique.InsertAt(0, three, 3);  // b is held already
  ASSERT_EQ(unique.Size(), 3);
  EXPECT_EQ(unique.GetAt(0), a);
  EXPECT_EQ(unique.GetAt(1), c);
  EXPECT_EQ(unique.GetAt(2), b);

  VyrQelListOfTopologicalObject sized;
  sized.SetSize(10, -1);
  sized.InsertAt(0, three, 3);
  unsigned allocated = 0;
  unsigned used = 0;
  sized.SizeOf(allocated, used);
  // SizeOf counts bytes, with 8 for a pointer: 10 reserved places make 80 and the 3 filled ones
  // 24.
  EXPECT_EQ(allocated, 80u);
  EXPECT_EQ(used, 24u);
}
