// A group of tess faces handled as one surface: its area, direction, flatness and cylinder shape
// estimated from the tessellation, and the restriction of the support to its faces (Activate).
//
// The surface owns its array of faces but not the faces, which belong to the support.
#pragma once

#include "VyrQelTessGeometry.h"

class VyrQelTessFace;
class VyrQelTessSupport;

class VyrQelTessSurface : public VyrQelTessGeometry
{
public:
  explicit VyrQelTessSurface(VyrQelTessSupport* support);
  ~VyrQelTessSurface() override;

  int GetDimension() const override;
  HRESULT CreatePoint(VyrQelPointOnSupport*& point) const override;
  HRESULT EstimateCenter(double center[3]) override;
  HRESULT EstimateLength(double& length) override;
  HRESULT EstimateSurface(double& area) override;
  HRESULT EstimateDirection(double direction[3]) override;
  HRESULT EstimateBoundingBox(VyrMathBox& box) override;
  HRESULT EstimateFlatness(int& flat, double* cosineTolerance, VyrMathBox* box) override;
  HRESULT GetGeometricTolerance(double& tolerance) override;
  // Makes the surface's faces the only current ones; S_FALSE without face, E_UNEXPECTED without
  // support.
  HRESULT Activate() override;
  HRESULT GetLinkedCells(VyrListPtrVyrCell& cells) const override;
  HRESULT GetGeometries(VyrQelPointOnSupport* point, VyrQelListOfPath& paths,
                        VyrListPtrVyrCell& cells) const override;
  void Dump() override;
  bool IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double size, double factor) override;
  void ResetSizeMapApplicable() override;
  bool IsActive() const override;
  bool IsACylinder() const override;

  HRESULT SetTessFaces(int count, VyrQelTessFace** faces);
  HRESULT GetTessFaces(int& count, VyrQelTessFace**& faces) const;
  void SetBoundaryEquivalent(bool on) { _boundaryEquivalent = on; }
  bool IsBoundaryEquivalent() const { return _boundaryEquivalent; }

private:
  double _direction[3] = {0, 0, 0};
  double _area = -1.0;
  VyrQelTessSupport* _support;
  VyrQelTessFace** _faces = nullptr;
  std::uint32_t _stamp = 0;
  int _numberOfFaces = 0;
  int _flatness = -1;
  int _directionComputed = 0;
  bool _boundaryEquivalent = false;
  int _facesCapacity = 0;
};
