// The use of a wire edge. Its parents are the uses it gathers, one per component in chain order;
// each gathered use is flagged in wire and points back to it, and stays in its own edge's radial
// chain while the wire use takes its place in the contour.
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeUseWire : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseWire)

public:
  // Null when the pool cannot allocate.
  static VyrQelTopEdgeUseWire* Create(VyrQelTopEdge* wireEdge, unsigned short orientation);

  // 0, or 65535 on failure.
  int AddComponent(VyrQelTopEdgeUse* componentUse);
  // 0, or -1 when old or replacement is null or old is not gathered here.
  int ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement, VyrQelTopEdgeUse* extra);
  // 0 when sound; 1, 3 or -1 otherwise.
  int Check();
  // The number of entries of the array of gathered uses (some may be null).
  int GetNumberOfComponentUses() const;
  // The use of component gathered by this wire use.
  VyrQelTopEdgeUse* GetInnerEdgeUse(VyrQelTopEdge* component) const;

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
  ~VyrQelTopEdgeUseWire() override;

private:
  VyrQelTopEdgeUseWire(VyrQelTopEdge* wireEdge, short orientation);
};
