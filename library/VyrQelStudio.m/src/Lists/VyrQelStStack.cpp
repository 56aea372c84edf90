// The studio's bit-marked stacks of objects.
#include "VyrQelStStack.h"

#include "VyrFatalError.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// Keeps objects in a table that can be emptied from either end, and marks each one with a bit for
// the stack's slot, so that membership is known without a search. The live range runs from _Bottom
// up to, but not including, _Top. Remove leaves a null hole in that range, which the pops skip.
// Bit and table entry have to change together. The stack holds its slot in the studio from
// construction to destruction and does not delete its objects.
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStStack";

[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// An address as the traces print it: its low 32 bits in hexadecimal.
unsigned int Address(const void* pointer)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer));
}
}  // namespace

VyrQelStStack::VyrQelStStack(VyrQelStudioBase* studio, int slot) : _Slot(slot), _Studio(studio)
{
  if (!_Studio)
    Fatal("_Studio");
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStStack");
  _Studio->LockStack(this, _Slot);
}

VyrQelStStack::~VyrQelStStack()
{
  // The marks must go before the slot is given back, or objects left here would seem to be in the
  // next stack that takes it.
  Reset();
  if (_Studio)
    _Studio->FreeStack(_Slot);
  std::free(_Table);
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStStack");
}

// Changes the bit only; an object marked without a table entry makes Remove stop with a fatal
// error.
void VyrQelStStack::SetOn(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  object->SetStackBit(_Slot);
}

void VyrQelStStack::SetOff(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  object->ClearStackBit(_Slot);
}

int VyrQelStStack::IsIn(const VyrQelStObject* object) const
{
  if (!object)
    Fatal("Object");
  return object->IsInStack(_Slot);
}

// Returns 1 if pushed, 0 if refused, as for an object already here, and -1 if memory runs out.
int VyrQelStStack::PushTop(VyrQelStObject* object)
{
  if (!_Studio || !object || object->IsInStack(_Slot))
    return 0;
  if (_Top >= _Size)
  {
    // From 0 the sizes run 200, 600, 1400. Slots freed at the bottom are not reused until the
    // stack empties.
    const int size = 2 * _Size + 200;
    auto* table = static_cast<VyrQelStObject**>(std::realloc(_Table, sizeof(VyrQelStObject*) * size));
    if (!table)
      return -1;
    _Table = table;
    _Size = size;
  }
  _Table[_Top++] = object;
  SetOn(object);
  if (_Mode)
    if (VyrQelStVisu* visu = _Studio->GetVisu())
      visu->ShowObject(object, 0, -1, 0, 0);
  return 1;
}

// Nulls and objects already present are passed over. When memory runs out, those pushed before
// stay.
HRESULT VyrQelStStack::PushTop(const VyrQelStListOfObjects& list)
{
  for (VyrQelStObject* object : list)
    if (PushTop(object) < 0)
      return E_OUTOFMEMORY;
  return S_OK;
}

VyrQelStObject* VyrQelStStack::PopTop()
{
  if (!_Studio)
    return nullptr;
  while (_Top > _Bottom)
  {
    VyrQelStObject* object = _Table[--_Top];
    _Table[_Top] = nullptr;
    // Once empty, both ends return to the start so that the whole table can be used again.
    if (_Top == _Bottom)
      _Top = _Bottom = 0;
    if (!object)
      continue;
    SetOff(object);
    if (_Mode)
      if (VyrQelStVisu* visu = _Studio->GetVisu())
        visu->EraseObject(object);
    return object;
  }
  _Top = _Bottom = 0;
  return nullptr;
}

// Takes the oldest object: after pushing A, B and C this gives A, where PopTop would give C.
VyrQelStObject* VyrQelStStack::PopBottom()
{
  if (!_Studio)
    return nullptr;
  while (_Bottom < _Top)
  {
    VyrQelStObject* object = _Table[_Bottom];
    _Table[_Bottom++] = nullptr;
    if (_Top == _Bottom)
      _Top = _Bottom = 0;
    if (!object)
      continue;
    SetOff(object);
    if (_Mode)
      if (VyrQelStVisu* visu = _Studio->GetVisu())
        visu->EraseObject(object);
    return object;
  }
  _Top = _Bottom = 0;
  return nullptr;
}

int VyrQelStStack::Remove(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  if (!object->IsInStack(_Slot))
    return 0;
  int i = _Bottom;
  while (i < _Top && _Table[i] != object)
    ++i;
  if (i >= _Top)
    Fatal("istack<_TopStack");
  SetOff(object);
  // Leaving a hole keeps the other entries in place, and _Top does not move.
  _Table[i] = nullptr;
  return 1;
}

// Counts only the objects that were in the stack; a null list or item is fatal.
int VyrQelStStack::Remove(const VyrQelStListOfObjects* list)
{
  if (!list)
    Fatal("ListOfObjects");
  int removed = 0;
  for (VyrQelStObject* object : *list)
  {
    if (!object)
      Fatal("Object");
    removed += Remove(object);
  }
  return removed;
}

// Clears marks and entries but keeps the table's memory for later pushes.
void VyrQelStStack::Reset()
{
  for (int i = _Bottom; i < _Top; ++i)
    if (_Table[i])
    {
      _Table[i]->ClearStackBit(_Slot);
      _Table[i] = nullptr;
    }
  _Top = _Bottom = 0;
}

// Mode 0 erases what the stack still holds; another mode affects later pushes and pops and draws
// nothing now.
void VyrQelStStack::SetMode(int mode)
{
  if (!_Studio)
    return;
  _Mode = mode;
  if (mode == 0)
    if (VyrQelStVisu* visu = _Studio->GetVisu())
      for (int i = 0; i < _Top; ++i)
        if (_Table[i])
          visu->EraseObject(_Table[i]);
}

// Counts from the bottom, and gives null for a hole as well as out of range.
VyrQelStObject* VyrQelStStack::operator[](int i) const
{
  return i >= 0 && _Bottom + i < _Top ? _Table[_Bottom + i] : nullptr;
}

// Lends the stack's own storage, which a later push may move. The count includes holes, so entries
// can be null.
VyrQelStObject** VyrQelStStack::GetTable(int& n) const
{
  n = _Top - _Bottom;
  return _Table ? _Table + _Bottom : nullptr;
}

void VyrQelStStack::Dump() const
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("Dump of StStack : %x \n", Address(this));
  print->TraPrint("StackNumber : %d Stack size : %d \n", _Slot, _Size);
  print->TraPrint("TopElement : %d Bottom: %d  Stack : %x \n", _Top, _Bottom, Address(_Table));
  std::string name;
  for (int i = _Bottom; i < _Top; ++i)
    if (_Table[i])
    {
      _Table[i]->GetName(name);
      print->TraPrint("Element %d : %s \n", i, name.c_str());
    }
}
