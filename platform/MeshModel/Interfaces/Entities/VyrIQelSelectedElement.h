// An element that the user picked in the host's display, or that a service hands to the host to
// show: the element and, where one is meant, the local edge and face of it (-1 for none).
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelElement;

extern const IID IID_VyrIQelSelectedElement;

class VyrIQelSelectedElement : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSelectedElement)

public:
  virtual VyrQelElement* GetElement() = 0;
  virtual int GetEdge() = 0;
  virtual int GetFace() = 0;
};
