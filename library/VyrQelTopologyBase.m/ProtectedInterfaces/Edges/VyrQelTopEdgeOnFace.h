// An edge drawn across a face, on a curve of its own (the internal curve) rather than on a CAD edge.
// Its curve on support is a copy of the internal curve whose ends are moved onto the vertices; its
// geometric answers are those of that tessellated curve.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeExternal;

class VyrQelTopEdgeOnFace : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeOnFace)
  VYR_DECLARE_POOL(VyrQelTopEdgeOnFace)

public:
  VyrQelTopEdgeOnFace(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                      VyrQelTopVertex* end);
  ~VyrQelTopEdgeOnFace() override;

  // Keeps the face and the curve (whose reference passes to the edge) and builds the curve on
  // support. E_FAIL when either is null, E_OUTOFMEMORY. The on-tessellation kind shares it.
  HRESULT Init(VyrQelTopFace* face, VyrQelTessCurve* curve);
  VyrQelTopFace* GetSupportFace() const { return _SupportFace; }
  // The external edge that this edge explicits, and the abscissa on it of the point at abscissa.
  HRESULT GetExternalEdgeAbscissa(double abscissa, VyrQelTopEdgeExternal*& external,
                                  double& externalAbscissa) const;

  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  VyrQelTessCurve* GetGeomTessellation() const override { return _InternalCurve; }
  double GetLength(unsigned char onGeometry) const override;
  HRESULT GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const override;
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  HRESULT GetTangentOnGeom(double ratio, double* tangent) const override;
  HRESULT GetDistanceUseGeometry(const double* point, double& distance) const override;
  HRESULT GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean, unsigned char onGeometry,
                           VyrQelTopologicalObject* object) const override;
  VyrCell* GetVyrCell(double abscissa) const override;
  HRESULT GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const override;
  HRESULT GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                          VyrQelTopEdge*& specEdge, int wantSpecEdge,
                          VyrQelListOfTopologicalObject* specEdges) const override;
  HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                      unsigned char flag) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT LocatePointUseGeometry(double ratio, double* xyz) const override;
  unsigned char IsEdgeType(int kind) const override;
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;

private:
  VyrQelTessCurve* _InternalCurve = nullptr;  // one reference
  VyrQelTopFace* _SupportFace = nullptr;  // not owned
};
