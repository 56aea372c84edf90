// One cell of a grid: the head of its list of object holders. The same field links the cell to the
// next free cell while it sits in its allocator.
#pragma once

class VyrQelObjectP;

class VyrQelGridCell
{
public:
  virtual ~VyrQelGridCell() = default;

  VyrQelObjectP* GetFirstObjectP() const { return static_cast<VyrQelObjectP*>(_link); }
  void SetFirstObjectP(VyrQelObjectP* first) { _link = first; }
  VyrQelGridCell* GetNext() const { return static_cast<VyrQelGridCell*>(_link); }
  void SetNext(VyrQelGridCell* next) { _link = next; }

  // Puts the holder at the head of the list (nothing for null).
  void InsertObject(VyrQelObjectP* holder);
  // Unlinks and returns the first holder of the object, or null.
  VyrQelObjectP* RemoveObject(void* object);

private:
  // One field serves both roles: the first holder while the cell is in use, the next free cell
  // while it is free.
  void* _link = nullptr;
};
