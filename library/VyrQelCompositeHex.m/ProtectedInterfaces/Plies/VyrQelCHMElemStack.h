// The plies lying on one shell element, from the shell outward, with the direction in which they
// are stacked: a bottom stack grows along it, a top stack against it.
#pragma once

#include "VyrMathVector.h"

#include <cstdint>
#include <span>
#include <vector>

class VyrQelElement;
class VyrQelStFace;

class VyrQelCHMElemStack
{
public:
  // The indices and the direction are copied; the indices are not checked here.
  VyrQelCHMElemStack(VyrQelElement* element, std::span<const int> plyIndices, const VyrMathVector& direction,
                     std::uint8_t top);

  VyrQelElement* GetElement() const { return _element; }
  // The studio face of the element, null until the stacks are linked to a studio.
  VyrQelStFace* GetFace() const { return _face; }
  void SetFace(VyrQelStFace* face) { _face = face; }
  int GetPlyCount() const { return static_cast<int>(_plyIndices.size()); }
  // Indices into the laminate's plies, counted from 0: the first lies on the shell.
  std::span<const int> GetPlyIndices() const { return _plyIndices; }
  const VyrMathVector& GetDirection() const { return _direction; }
  bool IsTop() const { return _top != 0; }
  // The outermost ply of the stack has been taken into a virtual ply.
  bool IsCompleted() const { return _completed != 0; }
  void SetCompleted(bool completed) { _completed = completed ? 1 : 0; }

private:
  VyrQelElement* _element = nullptr;  // the host's shell element
  VyrQelStFace* _face = nullptr;
  std::vector<int> _plyIndices;
  VyrMathVector _direction;
  std::uint8_t _top = 0;
  std::uint8_t _completed = 0;
};
