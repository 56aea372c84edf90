// Operator 026: an edge on a face along the curve of an external edge, cut to the part between the
// two vertices.
#pragma once

#include "VyrQelTopOperCreateEdge.h"

class VyrQelTopEdgeExternal;

class VyrQelTopOperCreateEdgeExt : public VyrQelTopOperCreateEdge
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateEdgeExt)

public:
  VyrQelTopOperCreateEdgeExt();

  void SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face, int newDomain,
                   VyrQelTopEdgeExternal* external);
  HRESULT InternalCheck() override;
  // The common run; the external edge becomes the parent of the created edge.
  HRESULT Run() override;
  void Stream() override;
  HRESULT UnStream() override;
  VyrQelTessCurve* GetRelimCurve() override;

private:
  VyrQelTopEdgeExternal* _External = nullptr;
};
