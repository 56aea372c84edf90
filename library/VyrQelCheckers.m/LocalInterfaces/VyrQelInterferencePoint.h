// A point of the interference checker: the transformed position of a node, or a tessellation point
// of one element (a polygon's centre), chained in the point bucket of an element.
#pragma once

class VyrQelElement;

class VyrQelInterferencePoint
{
public:
  VyrQelInterferencePoint() = default;
  virtual ~VyrQelInterferencePoint() = default;

  VyrQelInterferencePoint* GetNext() const { return _next; }
  void SetNext(VyrQelInterferencePoint* next) { _next = next; }

  double xyz[3] = {0.0, 0.0, 0.0};
  VyrQelElement* element = nullptr;  // null for a node's position

private:
  VyrQelInterferencePoint* _next = nullptr;
};
