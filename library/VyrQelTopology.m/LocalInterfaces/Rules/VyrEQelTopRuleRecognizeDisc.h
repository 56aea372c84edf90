// Registers a geometric feature of shape 10 (a disc) for every active domain that is a disc for the
// element shape of the mesh part, for the disc meshing rules. Late type "VyrQelTopRuleRecognizeDisc";
// phase 2; no parameter.
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrEQelTopRuleRecognizeDisc : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeDisc)

public:
  VyrEQelTopRuleRecognizeDisc();
  ~VyrEQelTopRuleRecognizeDisc() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
