/*
 * Keeps an object-keyed map in two parallel parts: the base pointer array holds the keys in order,
 * and `_Values` holds the value of the key at the same position. Nearly every operation passes
 * `*this` to `_Values`, so that one place can work on keys and values together. Code that changes
 * the key array through base-class calls must bring the values in line itself, as `Clone` does.
 * The int, double and pointer overloads lead to the same store, whose current type `Dump` asks for
 * before it reads a value.
 */
#include "VyrQelMapOfObject.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr const char* kClassName = "VyrQelMapOfObject";
}

VyrQelMapOfObject::VyrQelMapOfObject(unsigned char unique) : VyrQelArrayOfPtr(0, unique)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelMapOfObject::~VyrQelMapOfObject() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrQelMapOfObject::Add(const void* key, int value) { return _Values.Add(*this, key, value); }
HRESULT VyrQelMapOfObject::Add(const void* key, double value) { return _Values.Add(*this, key, value); }
HRESULT VyrQelMapOfObject::Add(const void* key, void* value) { return _Values.Add(*this, key, value); }

HRESULT VyrQelMapOfObject::InsertAt(int index, const void* key, int value)
{
  return _Values.InsertAt(*this, index, key, value);
}
HRESULT VyrQelMapOfObject::InsertAt(int index, const void* key, double value)
{
  return _Values.InsertAt(*this, index, key, value);
}
HRESULT VyrQelMapOfObject::InsertAt(int index, const void* key, void* value)
{
  return _Values.InsertAt(*this, index, key, value);
}

int VyrQelMapOfObject::Lookup(const void* key, int& value) const { return _Values.Lookup(*this, key, value); }
int VyrQelMapOfObject::Lookup(const void* key, double& value) const
{
  return _Values.Lookup(*this, key, value);
}
int VyrQelMapOfObject::Lookup(const void* key, void*& value) const
{
  return _Values.Lookup(*this, key, value);
}

bool VyrQelMapOfObject::GetElement(int index, const void*& key, int& value) const
{
  return _Values.GetElement(*this, index, key, value);
}
bool VyrQelMapOfObject::GetElement(int index, const void*& key, double& value) const
{
  return _Values.GetElement(*this, index, key, value);
}
bool VyrQelMapOfObject::GetElement(int index, const void*& key, void*& value) const
{
  return _Values.GetElement(*this, index, key, value);
}

bool VyrQelMapOfObject::ModifyValue(const void* key, int value)
{
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfObject::ModifyValue(const void* key, double value)
{
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfObject::ModifyValue(const void* key, void* value)
{
  return _Values.ModifyValue(*this, key, value);
}
bool VyrQelMapOfObject::ModifyValueAt(int index, int value)
{
  return _Values.ModifyValueAt(*this, index, value);
}
bool VyrQelMapOfObject::ModifyValueAt(int index, double value)
{
  return _Values.ModifyValueAt(*this, index, value);
}
bool VyrQelMapOfObject::ModifyValueAt(int index, void* value)
{
  return _Values.ModifyValueAt(*this, index, value);
}

int VyrQelMapOfObject::Remove(const void* key) { return _Values.Remove(*this, key); }
int VyrQelMapOfObject::RemoveAt(int index) { return _Values.RemoveAt(*this, index); }
void VyrQelMapOfObject::Swap(int i, int j) { _Values.Swap(*this, i, j); }
void VyrQelMapOfObject::Reset() { _Values.Reset(*this); }
void VyrQelMapOfObject::SetSize(int n) { _Values.SetSize(*this, n); }

void VyrQelMapOfObject::GetData(int& count, const void* const*& keys, const int*& values) const
{
  // The store fills `count` first and the key line then reads it, so these two statements cannot
  // be swapped. An empty map gives null keys.
  values = _Values.GetData<int>(*this, count);
  keys = count ? begin() : nullptr;
}
void VyrQelMapOfObject::GetData(int& count, const void* const*& keys, const double*& values) const
{
  values = _Values.GetData<double>(*this, count);
  keys = count ? begin() : nullptr;
}
void VyrQelMapOfObject::GetData(int& count, const void* const*& keys, void* const*& values) const
{
  values = _Values.GetData<void*>(*this, count);
  keys = count ? begin() : nullptr;
}

VyrQelMapOfObject* VyrQelMapOfObject::Clone() const
{
  // The caller owns the returned map. It takes over the uniqueness mode and capacity of this one.
  auto* copy = new VyrQelMapOfObject(IsUnique() ? 1 : 0);
  copy->Reserve(Capacity());
  // Keys go in through the base `Append`, which leaves `_Values` alone. The values follow in one
  // block afterwards, so key order must be the same in both maps for positions to match.
  for (void* key : *this)
    copy->VyrQelArrayOfPtr::Append(key);
  copy->_Values.CopyFrom(_Values);
  return copy;
}

// Copies the keys only; the values stay behind. Whatever the target held is lost.
void VyrQelMapOfObject::CloneArrayOfPtr(VyrQelArrayOfPtr& target, unsigned char removeDuplicates) const
{
  // The target is emptied before it is filled, so a copy onto itself would wipe the source keys.
  if (&target == this)
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot copy itself\"", E_FAIL);
    return;
  }
  target.RemoveAll();
  target.Append(*this);
  // Just the value 1 asks for the clean-up; any other non-zero value leaves duplicates in.
  if (removeDuplicates != 1)
    return;
  // A list of topological objects drops null entries too.
  if (auto* list = dynamic_cast<VyrQelListOfTopologicalObject*>(&target))
    list->RemoveDuplicate();
  else
    target.RemoveDuplicate();
}

void VyrQelMapOfObject::Dump() const
{
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print || !print->IsActive())
    return;
  print->TraPrint("\n********** Begin dump of objects map ********\n");
  print->TraPrint("Number of elements of map   :%d\n", Size());
  // The figure is twice the key capacity: a capacity of 8 prints 16.
  print->TraPrint("Allocated size of map       :%d\n", 2 * Capacity());
  if (Capacity() > 0)
    print->TraPrint("\nDump map of topologicalObject:\n");
  for (int i = 0; i < Size(); ++i)
  {
    // Keys are read from 1 and values from 0: at i = 0 the key is `(*this)[1]` and its value is at
    // 0. Null keys are skipped, so printed indexes can have gaps.
    const void* key = (*this)[i + 1];
    if (!key)
      continue;
    switch (_Values.GetType())
    {
    case VyrQelMapValueType::Double:
      print->TraPrint("Element[%3d]= %p, Value= %f\n", i, key, _Values.DoubleAt(i));
      break;
    case VyrQelMapValueType::Pointer:
      print->TraPrint("Element[%3d]= %p, Value= %p\n", i, key, _Values.PointerAt(i));
      break;
    case VyrQelMapValueType::Integer:
      print->TraPrint("Element[%3d]= %p, Value= %d\n", i, key, _Values.IntAt(i));
      break;
    case VyrQelMapValueType::None:
      break;
    }
  }
  print->TraPrint("********** End dump of objects map ********\n\n");
}
