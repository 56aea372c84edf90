// The notification sent when studio objects were changed by an undo or a redo, so that a viewer
// can refresh. It carries nothing of its own.
#pragma once

#include "VyrNotification.h"

class VyrQelStModifNotification : public VyrNotification
{
  VYR_DECLARE_CLASS(VyrQelStModifNotification)

public:
  VyrQelStModifNotification() = default;
};
