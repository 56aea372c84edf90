// An element edge that the user picked in the host's display.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelEdge.h"

extern const IID IID_VyrIQelSelectedEdge;

class VyrIQelSelectedEdge : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSelectedEdge)

public:
  // The element and the local number of the edge.
  virtual VyrQelEdge GetEdge() = 0;
};
