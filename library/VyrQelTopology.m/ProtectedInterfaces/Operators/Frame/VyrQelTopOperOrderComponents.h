// Operator 052: orders the components (edge uses) of every domain contour.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopOperOrderComponents : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperOrderComponents)

public:
  VyrQelTopOperOrderComponents();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;
};
