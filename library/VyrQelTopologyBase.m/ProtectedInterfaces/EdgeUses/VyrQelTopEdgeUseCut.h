// The use of a piece of a cut edge, under the use of the edge that was cut (its parent use). Its
// faces, connected faces and radii are those of the parent use at the matching place.
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeUseCut : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseCut)

public:
  // face is not read. Null when the pool cannot allocate.
  static VyrQelTopEdgeUseCut* Create(VyrQelTopFace* face, VyrQelTopEdge* edge, unsigned short orientation,
                                     VyrQelTopEdgeUse* parent);

  void Dump() const override;
  VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const override;
  using VyrQelTopEdgeUse::GetFace;
  VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const override;
  HRESULT GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const override;
  HRESULT GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers, int activeOnly) const override;
  HRESULT GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const override;
  HRESULT GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent) override;
  HRESULT GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                      unsigned char mode, double cap) override;
  ~VyrQelTopEdgeUseCut() override;

private:
  VyrQelTopEdgeUseCut(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation);
};
