// The base of the notifications that a publisher dispatches to its subscribers
// (`DispatchCallbacks`). A notification carries what its own class adds; this one adds nothing.
#pragma once

#include "VyrBaseUnknown.h"

class VyrNotification : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrNotification)

public:
  VyrNotification() = default;
};
