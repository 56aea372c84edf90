// A point on a tessellated curve, located by its curvilinear abscissa (-1 when not located).
//
// It never owns its curve. No operation of the 1D and 0D points sets the projected flag; it only
// travels with Copy, assignment and CopyLocation.
#pragma once

#include <cstddef>

#include "VyrQelPointOnSupport.h"

class VyrQelTessCurve;
class VyrQelTessSupport;

class VyrQel1DPointOnSupport : public VyrQelPointOnSupport
{
public:
  VyrQel1DPointOnSupport();
  // With a curve and a non-negative abscissa, the coordinates become the curve's point there.
  VyrQel1DPointOnSupport(VyrQelTessCurve* curve, double abscissa);
  VyrQel1DPointOnSupport(const VyrQel1DPointOnSupport& other);
  VyrQel1DPointOnSupport& operator=(const VyrQel1DPointOnSupport& other);
  ~VyrQel1DPointOnSupport() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  HRESULT CopyLocation(const VyrQelPointOnSupport* other, int withProjection) override;
  VyrQelPointOnSupport* Clone() const override;
  void SetCoordinates(const double xyz[3]) override;
  int GetSupportDimension() const override;
  // The curve's CAD edge and an empty path; E_FAIL without curve.
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelPointOnSupport::PositionBetween;
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio,
                      int mode) override;
  HRESULT LocateOnSupport(double* distance, int mode) override;
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  // The difference of the abscissas along the common curve, with the curve's sag between them.
  HRESULT ComputeDistance(const VyrQelPointOnSupport* other, double& distance,
                          double* sag) const override;
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  // The curve's tangent at the abscissa; a point without curve is a broken invariant.
  HRESULT EvalDirection(double direction[3]) const override;
  int IsLocatedOnSupport() const override;
  int IsProjectedOnSupport() const override;
  void ResetLocation() override;
  // Places the point at the start (-1) or end (+1) of the other point's curve.
  int SetBoundaryPosition(const VyrQelPointOnSupport* other, int orientation) override;
  HRESULT LocateNearsSegments(const double p1[3], const double p2[3], double& distance) override;
  unsigned char Is1DPointOnSupport() const override;
  VyrQelTessSupport* GetSupport() const override;

  VyrQelTessCurve* GetCurve() const { return _curve; }
  double GetAbscissa() const { return _abscissa; }

protected:
  double _abscissa = -1.0;
  VyrQelTessCurve* _curve = nullptr;
  short _projected = 0;
};

// The abscissa along its curve of a point that lies on one: a curve point's own, or the parameter
// on the curve that a point of the surface gives when it also runs along an edge (the points of
// topological edges do, and answer the curve-point query as well without being curve points).
// False for any other point.
bool VyrQelGetAbscissaOnCurve(const VyrQelPointOnSupport* point, double& abscissa);
