// Registers a geometric feature of shape 11 (an oblong hole, valued by its length and width) for
// each hole contour classified oblong that passes the washer conditions, unless the flange-hole rules
// take it. Late type "VyrQelTopRuleRecognizeOblongHole"; phases 2 and 3; no parameter.
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrEQelTopRuleRecognizeOblongHole : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeOblongHole)

public:
  VyrEQelTopRuleRecognizeOblongHole();
  ~VyrEQelTopRuleRecognizeOblongHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
