// A tessellated view of a geometric curve: a tess curve (and the curves it is made of) with the tess
// faces that carry it, so that a mesher can restrict the support to those faces (Activate) and ask
// the curve for its length, box and points.
#pragma once

#include <cstdint>

#include "VyrQelTessGeometry.h"

class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTessSupport;

class VyrQelTessGeometryCurve : public VyrQelTessGeometry
{
public:
  explicit VyrQelTessGeometryCurve(VyrQelTessSupport* support);
  ~VyrQelTessGeometryCurve() override;
  VyrQelTessGeometryCurve& operator=(const VyrQelTessGeometryCurve& other);

  int GetDimension() const override;
  // A new 1D point on the tess curve, not located; E_FAIL without curve.
  HRESULT CreatePoint(VyrQelPointOnSupport*& point) const override;
  HRESULT EstimateCenter(double center[3]) override;
  HRESULT EstimateLength(double& length) override;
  HRESULT EstimateSurface(double& area) override;
  HRESULT EstimateDirection(double direction[3]) override;
  HRESULT EstimateBoundingBox(VyrMathBox& box) override;
  HRESULT EstimateFlatness(int& flat, double* normal, VyrMathBox* box) override;
  HRESULT GetGeometricTolerance(double& tolerance) override;
  // Makes the carrying faces the only current ones; S_FALSE without faces.
  HRESULT Activate() override;
  HRESULT GetLinkedCells(VyrListPtrVyrCell& cells) const override;
  HRESULT GetGeometries(VyrQelPointOnSupport* point, VyrQelListOfPath& paths,
                        VyrListPtrVyrCell& cells) const override;
  void Dump() override;
  bool IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double size, double factor) override;
  void ResetSizeMapApplicable() override;
  bool IsActive() const override;
  bool IsACylinder() const override;

  // E_UNEXPECTED when a curve is already set.
  HRESULT SetTessCurve(VyrQelTessCurve* curve);
  HRESULT GetTessCurve(VyrQelTessCurve*& curve) const;
  HRESULT SetTessCurves(int n, VyrQelTessCurve** curves);
  // A new array of n + 1 entries (delete[] by the caller) holding the curves, no reference added.
  HRESULT GetTessCurves(int& n, VyrQelTessCurve**& curves) const;
  HRESULT SetTessFaces(int n, VyrQelTessFace** faces);
  // The object's own array.
  HRESULT GetTessFaces(int& n, VyrQelTessFace**& faces) const;

private:
  VyrQelTessSupport* _support;
  VyrQelTessCurve* _curve = nullptr;
  VyrQelTessCurve** _curves = nullptr;
  VyrQelTessFace** _faces = nullptr;
  std::uint32_t _stamp = 0;
  int _numberOfCurves = 0;
  int _numberOfFaces = 0;
  int _sizeMapKnown = 0;
  bool _sizeMapAnswer = false;
  int _curvesCapacity = 0;
  int _facesCapacity = 0;
};
