// The stack of the calling thread, captured when the object is made (innermost frame first).
#pragma once

#include "VyrBasicStackTrace.h"

class VyrStackTrace : public VyrBasicStackTrace
{
public:
  VyrStackTrace();
};
