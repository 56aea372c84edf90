// Operator 025: an edge on a face along the path inside the domain between the two vertices.
#pragma once

#include "VyrQelTopOperCreateEdge.h"

class VyrQelTopOperCreateEdgeSplit : public VyrQelTopOperCreateEdge
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateEdgeSplit)

public:
  VyrQelTopOperCreateEdgeSplit();
  // The common check, then two different vertices.
  HRESULT InternalCheck() override;

  void Stream() override;
  HRESULT UnStream() override;
  VyrQelTessCurve* GetRelimCurve() override;
};
