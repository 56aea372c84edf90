// The edge of a CAD edge: the load of a body makes one for each CAD edge, on the CAD edge's
// tessellated curve (the geometric curve). Its curve on support is a copy of the geometric curve
// whose ends are moved onto the vertices. It caches the tangency angles between its two CAD faces.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

// The bits of the status word that are this kind's own.
enum class VyrQelTopEdgeTopoStatus : std::uint32_t
{
  AgainstCadEdge = 0x200000,  // runs against the parameter of its CAD edge
  TangencyAnglesComputed = 0x400000,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopEdgeTopoStatus);

class VyrQelTopEdgeTopo : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeTopo)
  VYR_DECLARE_POOL(VyrQelTopEdgeTopo)

public:
  VyrQelTopEdgeTopo(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                    VyrQelTopVertex* end);
  ~VyrQelTopEdgeTopo() override;

  // Keeps curve as the geometric curve and builds the curve on support from it. E_FAIL for a null
  // curve, E_OUTOFMEMORY.
  HRESULT Init(VyrQelTessCurve* curve);
  // Fills the cache of tangency angles from samples positions.
  HRESULT ComputeTangencyAngles(int samples);

  void Dump() const override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  void SetOwner(void* owner) override;
  VyrQelTessCurve* GetGeomTessellation() const override { return _GeometricCurve; }
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  // The maximum tangency angle.
  double GetAngleBetweenFaces() override;
  using VyrQelTopEdge::GetAngleBetweenFaces;
  HRESULT GetTangencyAngle(double& minimum, double& maximum, double& mean) override;
  // The CAD edge, whatever the abscissa.
  VyrCell* GetVyrCell(double abscissa) const override;
  HRESULT GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelTopEdge::GetSupports;
  VyrQelTopEdgeTopo* GetEdgeTopo() const override;
  // Descends into the cut piece under abscissa when the edge was cut.
  VyrQelTopEdge* GetComponent(double abscissa, double& componentAbscissa, int* index) const override;
  short UpdateCurveOnSupport() override;
  unsigned char IsEdgeType(int kind) const override;
  HRESULT ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                       unsigned char projectOnTess) const override;
  HRESULT ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                              unsigned char projectOnTess) const override;
  HRESULT CheckTangencyContinuity(unsigned char& continuous, VyrQelTopFace*& face1,
                                  VyrQelTopFace*& face2) const override;
  HRESULT CheckCurvatureContinuity(double tolerance, int sameSurfaceIsContinuous, unsigned char& continuous,
                                   VyrQelTopFace*& face1, VyrQelTopFace*& face2, int samples) const override;
  HRESULT CheckCurvatureContinuity2(unsigned char& continuous, VyrQelTopFace*& face1, VyrQelTopFace*& face2,
                                    double& smallRadiiRatio, double& largeRadiiRatio, double& minAngle1,
                                    double& maxAngle1, double& minAngle2, double& maxAngle2, int samples,
                                    double minCurvature) const override;
  VyrQelTessCurve* ComputeTessellation(unsigned char unused) override;

private:
  VyrQelTessCurve* _GeometricCurve = nullptr;  // not owned
  float _MinTangencyAngle = 0.0f;
  float _MaxTangencyAngle = 0.0f;
  float _MeanTangencyAngle = 0.0f;
};
