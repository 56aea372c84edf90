// The notification sent when studio objects were changed by an undo or a redo, so that a viewer
// can refresh. It carries nothing of its own.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelStModifNotification : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStModifNotification)

public:
  VyrQelStModifNotification() = default;
};
