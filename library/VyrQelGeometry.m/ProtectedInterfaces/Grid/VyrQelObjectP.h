// The holder of one object in one grid cell: the object (borrowed) and the next holder of the cell;
// the same link chains free holders in their allocator.
#pragma once

class VyrQelObjectP
{
public:
  virtual ~VyrQelObjectP() = default;

  void* GetObjectW() const { return _object; }
  void SetObject(void* object) { _object = object; }
  VyrQelObjectP* GetNext() const { return _next; }
  void SetNext(VyrQelObjectP* next) { _next = next; }

private:
  void* _object = nullptr;
  VyrQelObjectP* _next = nullptr;
};
