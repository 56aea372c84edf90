// The use of an edge drawn across a face.
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

// Adds no data member of its own and its factory takes no face, so the face answers must come from
// the edge or other inherited links; connected faces and curvature radii keep the base class's
// behaviour.
class VyrQelTopEdgeUseOnFace : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseOnFace)

public:
  // Null when the pool cannot allocate.
  static VyrQelTopEdgeUseOnFace* Create(VyrQelTopEdge* edge, unsigned short orientation);

  void Dump() const override;
  VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const override;
  // With all three GetFace overloads overridden, no using-declaration is needed; dropping one
  // would hide the base's version from calls made through this type.
  VyrQelTopFace* GetFace() const override;
  VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const override;
  HRESULT GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const override;
  HRESULT GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const override;
  ~VyrQelTopEdgeUseOnFace() override;

private:
  VyrQelTopEdgeUseOnFace(VyrQelTopEdge* edge, short orientation);
};
