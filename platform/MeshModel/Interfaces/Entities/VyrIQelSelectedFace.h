// An element face that the user picked in the host's display.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelFace.h"

extern const IID IID_VyrIQelSelectedFace;

class VyrIQelSelectedFace : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSelectedFace)

public:
  // The element and the local number of the face.
  virtual VyrQelFace GetFace() = 0;
};
