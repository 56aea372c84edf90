/*
 * Maps topological objects to integers, doubles or pointers. The keys are the entries of the list
 * this class derives from and the values sit in _Values, where a key and its value share one
 * position. Methods that change the map pass *this to the store, which updates keys and values
 * together. The overloads differ in the value type, and the store refuses a type other than the
 * one the map already holds. Indexes count from 0.
 */
#include "VyrQelMapOfTopologicalObject.h"

#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr const char* kClassName = "VyrQelMapOfTopologicalObject";
}

VyrQelMapOfTopologicalObject::VyrQelMapOfTopologicalObject(unsigned char unique)
    : VyrQelListOfTopologicalObject(unique)
{
  // The destructor makes the matching call with code 2, the same address and the same class name.
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelMapOfTopologicalObject::~VyrQelMapOfTopologicalObject()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrQelMapOfTopologicalObject::Add(const VyrQelTopologicalObject* key, int value)
{
  // The first successful type check fixes the value type of the map: after an int has been added,
  // adding a double fails. With unique keys, a key already present makes this fail and keeps its
  // old value; ModifyValue is the way to change it.
  return _Values.Add(*this, key, value);
}
HRESULT VyrQelMapOfTopologicalObject::Add(const VyrQelTopologicalObject* key, double value)
{
  return _Values.Add(*this, key, value);
}
HRESULT VyrQelMapOfTopologicalObject::Add(const VyrQelTopologicalObject* key, void* value)
{
  return _Values.Add(*this, key, value);
}

int VyrQelMapOfTopologicalObject::Lookup(const VyrQelTopologicalObject* key, int& value) const
{
  // Gives the position of the key counted from 0, or -1, so a result of 0 means found. The value
  // is set to zero or null when the key is absent.
  return _Values.Lookup(*this, key, value);
}
int VyrQelMapOfTopologicalObject::Lookup(const VyrQelTopologicalObject* key, double& value) const
{
  return _Values.Lookup(*this, key, value);
}
int VyrQelMapOfTopologicalObject::Lookup(const VyrQelTopologicalObject* key, void*& value) const
{
  return _Values.Lookup(*this, key, value);
}

namespace
{
template <class T>
bool GetTypedElement(const VyrQelMapValueStore& values, const VyrQelArrayOfPtr& keys, int index,
                     const VyrQelTopologicalObject*& key, T& value)
{
  // The store handles keys as untyped pointers, so the key comes back through a void pointer and
  // is cast to the object type here. The store clears raw on failure, so key is then null and
  // value is zero.
  const void* raw = nullptr;
  const bool found = values.GetElement(keys, index, raw, value);
  key = static_cast<const VyrQelTopologicalObject*>(raw);
  return found;
}
}  // namespace

bool VyrQelMapOfTopologicalObject::GetElement(int index, const VyrQelTopologicalObject*& key,
                                              int& value) const
{
  return GetTypedElement(_Values, *this, index, key, value);
}
bool VyrQelMapOfTopologicalObject::GetElement(int index, const VyrQelTopologicalObject*& key,
                                              double& value) const
{
  return GetTypedElement(_Values, *this, index, key, value);
}
bool VyrQelMapOfTopologicalObject::GetElement(int index, const VyrQelTopologicalObject*& key,
                                              void*& value) const
{
  return GetTypedElement(_Values, *this, index, key, value);
}

bool VyrQelMapOfTopologicalObject::ModifyValue(const VyrQelTopologicalObject* key, int value)
{
  // Changes the value of a key already held and gives false for an absent one; it never adds a
  // key.
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfTopologicalObject::ModifyValue(const VyrQelTopologicalObject* key, double value)
{
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfTopologicalObject::ModifyValue(const VyrQelTopologicalObject* key, void* value)
{
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfTopologicalObject::ModifyValueAt(int index, int value)
{
  return _Values.ModifyValueAt(*this, index, value);
}
bool VyrQelMapOfTopologicalObject::ModifyValueAt(int index, double value)
{
  return _Values.ModifyValueAt(*this, index, value);
}
bool VyrQelMapOfTopologicalObject::ModifyValueAt(int index, void* value)
{
  return _Values.ModifyValueAt(*this, index, value);
}

int VyrQelMapOfTopologicalObject::Remove(const VyrQelTopologicalObject* key)
{
  // Goes through the store so that the value leaves with its key. Taking out the key alone would
  // leave each later value one position behind its own key.
  return _Values.Remove(*this, key);
}
int VyrQelMapOfTopologicalObject::RemoveAt(int index) { return _Values.RemoveAt(*this, index); }
void VyrQelMapOfTopologicalObject::Swap(int i, int j) { _Values.Swap(*this, i, j); }
void VyrQelMapOfTopologicalObject::Reset() { _Values.Reset(*this); }
// Reserves room for n pairs and adds none, so Size() stays as it was.
void VyrQelMapOfTopologicalObject::SetSize(int n) { _Values.SetSize(*this, n); }

void VyrQelMapOfTopologicalObject::GetData(int& count, VyrQelTopologicalObject* const*& keys,
                                           const int*& values) const
{
  // The order matters: the store sets count here and the next line reads it. If the map holds
  // another type, or none yet, count is 0 and both pointers come back null.
  values = _Values.GetData<int>(*this, count);
  keys = count ? begin() : nullptr;
}
void VyrQelMapOfTopologicalObject::GetData(int& count, VyrQelTopologicalObject* const*& keys,
                                           const double*& values) const
{
  values = _Values.GetData<double>(*this, count);
  keys = count ? begin() : nullptr;
}
void VyrQelMapOfTopologicalObject::GetData(int& count, VyrQelTopologicalObject* const*& keys,
                                           void* const*& values) const
{
  values = _Values.GetData<void*>(*this, count);
  keys = count ? begin() : nullptr;
}

void VyrQelMapOfTopologicalObject::AppendInListOfTopologicalObjects(VyrQelListOfTopologicalObject& list) const
{
  // Hands over the keys in their order; the values stay behind.
  list.Append(*this);
}

void VyrQelMapOfTopologicalObject::Dump() const
{
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print || !print->IsActive())
    return;
  print->TraPrint("\n********** Begin dump of topological objects map ********\n");
  print->TraPrint("Number of elements of map   :%d\n", Size());
  print->TraPrint("Allocated size of map       :%d\n", 2 * Capacity());
  if (Capacity() > 0)
    print->TraPrint("\nDump map of topologicalObject:\n");
  for (int i = 0; i < Size(); ++i)
  {
    // A null key has no tag to print. The number shown stays the real position, so the listing can
    // skip numbers.
    const VyrQelTopologicalObject* key = GetFastAt(i);
    if (!key)
      continue;
    // The map has one value type for all its entries, so the accessor called must be the one for
    // that type. A map with no type yet prints no entries.
    switch (_Values.GetType())
    {
    case VyrQelMapValueType::Double:
      print->TraPrint("Element[%3d]= %9u, Value= %f\n", i, key->GetTag(), _Values.DoubleAt(i));
      break;
    case VyrQelMapValueType::Pointer:
      print->TraPrint("Element[%3d]= %9u, Value= %p\n", i, key->GetTag(), _Values.PointerAt(i));
      break;
    case VyrQelMapValueType::Integer:
      print->TraPrint("Element[%3d]= %9u, Value= %d\n", i, key->GetTag(), _Values.IntAt(i));
      break;
    case VyrQelMapValueType::None:
      break;
    }
  }
  print->TraPrint("********** End dump of topological objects map ********\n\n");
}
