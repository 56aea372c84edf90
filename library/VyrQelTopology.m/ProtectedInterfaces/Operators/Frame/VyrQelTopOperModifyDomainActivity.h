// Operator 048: sets a domain active or not active and cleans up the status of what only that
// domain held.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopDomain;

class VyrQelTopOperModifyDomainActivity : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperModifyDomainActivity)

public:
  VyrQelTopOperModifyDomainActivity();

  // activity 0: not active; any other value: active.
  void SetOperands(VyrQelTopDomain* domain, int activity);
  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopDomain* _Domain = nullptr;
  int _Activity = 0;
};
