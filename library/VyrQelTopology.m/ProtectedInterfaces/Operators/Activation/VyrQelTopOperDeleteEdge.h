// Operator 045: removes an inactive edge from the current topology: its uses leave the face
// contours of its faces, its domain contour leaves its domain, and it loses the External flag. The
// modifier holds one but sets no operands: it runs when a replay meets its record.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopEdge;

class VyrQelTopOperDeleteEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperDeleteEdge)

public:
  VyrQelTopOperDeleteEdge();

  void SetOperands(VyrQelTopEdge* edge);
  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopEdge* _Edge = nullptr;
};
