// A stack of studio objects bound to one of the studio's six stack slots: membership is the
// object's stack bit for that slot, so `IsIn` costs one test and an object is pushed at most once.
// Only the studio makes stacks (`CreateStack`); the owner deletes the stack, which frees its slot.
// `Remove` leaves a null hole that the pops skip. In visual mode pushes and pops are shown through
// the studio's visualisation hook.
#pragma once

#include "VyrResult.h"

class VyrQelStListOfObjects;
class VyrQelStObject;
class VyrQelStudioBase;

class VyrQelStStack
{
public:
  VyrQelStStack(VyrQelStudioBase* studio, int slot);
  virtual ~VyrQelStStack();

  // 1 when pushed, 0 when already in or null, -1 when the table cannot grow.
  int PushTop(VyrQelStObject* object);
  HRESULT PushTop(const VyrQelStListOfObjects& list);
  VyrQelStObject* PopTop();
  VyrQelStObject* PopBottom();
  int Remove(VyrQelStObject* object);
  int Remove(const VyrQelStListOfObjects* list);
  void Reset();
  void SetMode(int mode);
  int IsIn(const VyrQelStObject* object) const;
  int GetNumberOfObjects() const { return _Top - _Bottom; }
  VyrQelStObject* operator[](int i) const;
  VyrQelStObject** GetTable(int& n) const;
  VyrQelStudioBase* GetStudio() const { return _Studio; }
  int GetSlot() const { return _Slot; }
  void Dump() const;

  VyrQelStStack(const VyrQelStStack&) = delete;
  VyrQelStStack& operator=(const VyrQelStStack&) = delete;

protected:
  void SetOn(VyrQelStObject* object);
  void SetOff(VyrQelStObject* object);

private:
  int _Slot;
  int _Size = 0;
  int _Top = 0;
  int _Bottom = 0;
  VyrQelStudioBase* _Studio;
  VyrQelStObject** _Table = nullptr;
  int _Mode = 0;
};
