// Operator 005: recognises the fillets of the loaded topology through the fillet manager of the
// algorithm layer, at building step 10, and records that it ran.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopOperCreateFillets : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateFillets)

public:
  VyrQelTopOperCreateFillets();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;
};
