// An edge drawn on the tessellation of a face, on a curve of its own. It has the fields and the
// initialisation of the edge on a face, and differs in its history and supports.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeOnTess : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeOnTess)
  VYR_DECLARE_POOL(VyrQelTopEdgeOnTess)

public:
  VyrQelTopEdgeOnTess(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                      VyrQelTopVertex* end);
  ~VyrQelTopEdgeOnTess() override;

  // As VyrQelTopEdgeOnFace::Init.
  HRESULT Init(VyrQelTopFace* face, VyrQelTessCurve* curve);
  VyrQelTopFace* GetSupportFace() const { return _SupportFace; }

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
  using VyrQelTopEdge::GetSupports;
  HRESULT LocatePointUseGeometry(double ratio, double* xyz) const override;
  unsigned char IsEdgeType(int kind) const override;
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;

private:
  VyrQelTessCurve* _InternalCurve = nullptr;  // one reference
  VyrQelTopFace* _SupportFace = nullptr;  // not owned
};
