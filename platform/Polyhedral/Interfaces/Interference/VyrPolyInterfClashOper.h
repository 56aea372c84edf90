// The clash operator: reports clashes, contacts and, with inclusion detection, inclusions between the
// bodies of its operands; bodies apart are not reported.
#pragma once

#include "VyrPolyInterferenceOper.h"

class VyrPolyInterfClashOper : public VyrPolyInterferenceOper
{
public:
  explicit VyrPolyInterfClashOper(const VyrTolerance& tolerance) : VyrPolyInterferenceOper(tolerance) {}
};
