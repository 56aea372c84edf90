// Operator 061: the multi-domain edge between two vertices, given four objects, two integers and two
// reals. Nothing in the operator reads them, it makes no curve, and it writes no operand.
#pragma once

#include "VyrQelTopOperCreateEdge.h"

class VyrQelTopDomain;
class VyrQelTopologicalObject;

class VyrQelTopOperCreateEdgeBetween : public VyrQelTopOperCreateEdge
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateEdgeBetween)

public:
  VyrQelTopOperCreateEdgeBetween();

  void SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                   VyrQelTopDomain* domain, VyrQelTopologicalObject* const objects[4], int count,
                   const int integers[2], const double reals[2], int newDomain);
  HRESULT InternalCheck() override;
  void Stream() override;
  HRESULT UnStream() override;
  VyrQelTessCurve* GetRelimCurve() override;

private:
  int _Count = 0;
  VyrQelTopologicalObject* _Objects[4] = {nullptr, nullptr, nullptr, nullptr};
  int _Integers[2] = {0, 0};
  double _Reals[2] = {0.0, 0.0};
};
