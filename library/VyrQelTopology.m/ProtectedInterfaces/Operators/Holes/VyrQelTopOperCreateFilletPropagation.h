// Operator 007: computes the propagations of the fillets through the fillet propagation manager of
// the algorithm layer, at building step 10, and records that it ran.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopOperCreateFilletPropagation : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateFilletPropagation)

public:
  VyrQelTopOperCreateFilletPropagation();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;
};
