// The use of the edge of a CAD edge by a face: it holds the face and the CAD edge's p-curve on the
// CAD face, and caches the curvature radii of the face along and across the edge (1e10 for a flat
// direction), which the topological edge computes when it measures the angles between its faces.
#pragma once

#include "VyrQelTopEdgeUse.h"
#include "VyrMemoryPool.h"

class VyrCrvParam;
class VyrPvqFaceCurvatureAnalyzer;

class VyrQelTopEdgeUseTopo : public VyrQelTopEdgeUse
{
  VYR_DECLARE_POOL(VyrQelTopEdgeUseTopo)

public:
  // Takes a reference on face, none on pcurve. Null when the pool cannot allocate.
  static VyrQelTopEdgeUseTopo* Create(VyrQelTopFace* face, VyrQelTopEdge* edge, unsigned short orientation,
                                      VyrPCurve* pcurve);

  // Fills the radii caches and the normals (three floats per sample) at samples positions.
  HRESULT ComputeCurvatureData(int samples, float*& normals);

  void Dump() const override;
  VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const override;
  VyrQelTopFace* GetFace() const override;
  VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const override;
  VyrPCurve* GetPCurve() const override { return _PCurve; }
  HRESULT GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent) override;
  HRESULT GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                      unsigned char mode, double cap) override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  // Releases the face.
  ~VyrQelTopEdgeUseTopo() override;

private:
  VyrQelTopEdgeUseTopo(VyrQelTopFace* face, VyrQelTopEdge* edge, short orientation, VyrPCurve* pcurve);

  // The radii across and along the edge at a curve parameter: 1 without analyzer, else 0.
  int EvaluateCurvatureRadii(VyrPvqFaceCurvatureAnalyzer* analyzer, const VyrCrvParam& parameter,
                             float& perRadius, float& parRadius) const;

  VyrQelTopFace* _Face = nullptr;  // referenced
  VyrPCurve* _PCurve = nullptr;  // not referenced
  float _MaxParRadius = 0.0f;
  float _MinParRadius = 0.0f;
  float _AvgParRadius = 0.0f;
  float _MaxPerRadius = 0.0f;
  float _MinPerRadius = 0.0f;
  float _AvgPerRadius = 0.0f;
};
