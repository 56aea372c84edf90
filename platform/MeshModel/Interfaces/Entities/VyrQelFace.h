// A face of a host element: the element and the local number of the face in its connectivity
// (0 for the first face). For a surface element its only face is the element itself, number 0.
#pragma once

class VyrQelElement;

class VyrQelFace
{
public:
  VyrQelFace() = default;
  VyrQelFace(VyrQelElement* element, int localFace) : _element(element), _localFace(localFace) {}

  VyrQelElement* GetElement() const { return _element; }
  int GetLocalNumber() const { return _localFace; }

  bool operator==(const VyrQelFace& other) const = default;

private:
  VyrQelElement* _element = nullptr;
  int _localFace = -1;
};
