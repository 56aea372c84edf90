// A node that the user picked in the host's display.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelNode;

extern const IID IID_VyrIQelSelectedNode;

class VyrIQelSelectedNode : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSelectedNode)

public:
  virtual VyrQelNode* GetNode() = 0;
};
