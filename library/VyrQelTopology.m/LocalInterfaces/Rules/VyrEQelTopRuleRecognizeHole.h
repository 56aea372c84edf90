// Registers a geometric feature of shape 1 (a hole, valued by its diameter) for each hole contour
// that passes the washer conditions, unless the flange-hole rules or the oblong-hole rule take it.
// Late type "VyrQelTopRuleRecognizeHole"; phases 2 and 3; no parameter.
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrEQelTopRuleRecognizeHole : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeHole)

public:
  VyrEQelTopRuleRecognizeHole();
  ~VyrEQelTopRuleRecognizeHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
