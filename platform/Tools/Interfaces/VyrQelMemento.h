// The base of an undo record: what one undo step changed in one owner (a topology, a studio).
//
// The undo framework (VyrQelMementoServices) builds mementos through the owners' factories while a
// step is open, calls `Compact` when the step closes, then `Undo` and `Redo` any number of times in
// turn, and finally destroys the memento: after an `Undo` when the step was undone and its redo was
// dropped, after a `Redo` (or none) when the step leaves the history.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;

class VyrQelMemento
{
public:
  // The owner is referenced for the memento's life.
  explicit VyrQelMemento(VyrBaseUnknown* owner);
  virtual ~VyrQelMemento();
  VyrQelMemento(const VyrQelMemento&) = delete;
  VyrQelMemento& operator=(const VyrQelMemento&) = delete;

  virtual HRESULT Undo() = 0;
  virtual HRESULT Redo() = 0;
  // Drops what the memento no longer needs once its step is closed.
  virtual HRESULT Compact() = 0;

  VyrBaseUnknown* GetOwner() const { return _owner; }

private:
  VyrBaseUnknown* _owner;
};
