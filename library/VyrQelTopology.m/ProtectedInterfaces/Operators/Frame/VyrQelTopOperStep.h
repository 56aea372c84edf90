// Operator 099: records the topology step and makes it the manager's current step; from step 20 on
// it switches the concatenation of edges on again.
#pragma once

#include "VyrQelTopOperator.h"

enum VyrQelSurfaceMeshStep : int;

class VyrQelTopOperStep : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperStep)

public:
  VyrQelTopOperStep();

  void SetOperands(VyrQelSurfaceMeshStep step);
  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  unsigned _Step = 0;
};
