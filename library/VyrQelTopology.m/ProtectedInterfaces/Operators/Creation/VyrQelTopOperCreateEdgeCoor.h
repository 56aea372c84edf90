// Operator 062: an edge on a face along a polyline given by coordinates between a start and an end
// vertex, cut to the part between the two vertices.
#pragma once

#include "VyrQelTopOperCreateEdge.h"
#include "VyrRawColldouble.h"

class VyrQelTopOperCreateEdgeCoor : public VyrQelTopOperCreateEdge
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateEdgeCoor)

public:
  VyrQelTopOperCreateEdgeCoor();

  // coordinates: x, y, z of each point in turn.
  void SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                   VyrQelTopVertex* start, VyrQelTopVertex* end, const VyrRawColldouble& coordinates,
                   int newDomain);
  HRESULT InternalCheck() override;
  void Stream() override;
  HRESULT UnStream() override;
  VyrQelTessCurve* GetRelimCurve() override;

private:
  VyrRawColldouble _Coordinates;
  int _CoordinateCount = 0;  // number of reals
  VyrQelTopVertex* _StartVertex = nullptr;
  VyrQelTopVertex* _EndVertex = nullptr;
};
