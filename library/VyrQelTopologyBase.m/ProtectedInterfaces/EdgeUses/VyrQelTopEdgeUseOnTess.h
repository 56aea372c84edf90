// The use of an edge drawn on the tessellation of a face; it holds that face.
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeUseOnTess : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseOnTess)

public:
  // Takes a reference on face. Null when the pool cannot allocate.
  static VyrQelTopEdgeUseOnTess* Create(VyrQelTopEdge* edge, unsigned short orientation, VyrQelTopFace* face);

  void Dump() const override;
  VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const override;
  VyrQelTopFace* GetFace() const override;
  VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const override;
  HRESULT GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const override;
  HRESULT GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const override;
  // Releases the face.
  ~VyrQelTopEdgeUseOnTess() override;

private:
  VyrQelTopEdgeUseOnTess(VyrQelTopEdge* edge, short orientation, VyrQelTopFace* face);

  VyrQelTopFace* _Face = nullptr;  // referenced
};
