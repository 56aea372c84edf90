// Visits the vertices of a polyhedral mesh or curve by number: 1, 2, ... up to the count.
#pragma once

class VyrPolyVertexIterator
{
public:
  explicit VyrPolyVertexIterator(int count) : _count(count) {}

  void Begin() { _current = 1; }
  bool IsExhausted() const { return _current < 1 || _current > _count; }
  void Next() { ++_current; }
  int Get() const { return _current; }  // the current vertex number

private:
  int _count;
  int _current = 1;
};
