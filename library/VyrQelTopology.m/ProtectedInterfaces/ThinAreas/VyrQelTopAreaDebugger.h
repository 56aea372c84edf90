// A debugging hook that the host may attach to an area manager: it is told of the events of the
// thin areas. Nothing in the library implements it.
#pragma once

#include "VyrResult.h"

class VyrQelTopAreaDebugger
{
public:
  virtual ~VyrQelTopAreaDebugger() = default;
  virtual HRESULT SendEvent(int event, const char* text) = 0;
};
