// An edge of a host element: the element and the local number of the edge in its connectivity
// (0 for the first edge). Edges of the host mesh are not stored; they are named this way.
#pragma once

class VyrQelElement;

class VyrQelEdge
{
public:
  VyrQelEdge() = default;
  VyrQelEdge(VyrQelElement* element, int localEdge) : _element(element), _localEdge(localEdge) {}

  VyrQelElement* GetElement() const { return _element; }
  int GetLocalNumber() const { return _localEdge; }

  bool operator==(const VyrQelEdge& other) const = default;

private:
  VyrQelElement* _element = nullptr;
  int _localEdge = -1;
};
