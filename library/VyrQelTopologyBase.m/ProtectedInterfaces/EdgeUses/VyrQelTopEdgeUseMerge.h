// The use of a merge edge, made from a use of one of the merged edges (its parent use, of which it
// becomes the child).
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeUseMerge : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseMerge)

public:
  // Null when the pool cannot allocate.
  static VyrQelTopEdgeUseMerge* Create(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, unsigned short orientation);

  void Dump() const override;
  VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const override;
  using VyrQelTopEdgeUse::GetFace;
  VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const override;
  HRESULT GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const override;
  HRESULT GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers, int activeOnly) const override;
  HRESULT GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const override;
  ~VyrQelTopEdgeUseMerge() override;

private:
  VyrQelTopEdgeUseMerge(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation);
};
