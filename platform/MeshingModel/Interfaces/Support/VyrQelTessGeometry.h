// The base of the tessellated geometries: a part of the tessellated support (a group of faces, a
// curve) that a mesher handles as one geometry, with estimates of its shape, the points it makes and
// the restriction of the support to it.
//
// An interface: the kinds (surfaces, curves) implement every operation.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrListPtrVyrCell.h"

class VyrIQelSizeMap;
class VyrMathBox;
class VyrQelListOfPath;
class VyrQelPointOnSupport;

class VyrQelTessGeometry : public VyrBaseUnknown
{
public:
  // 1 for a curve, 2 for a surface.
  virtual int GetDimension() const = 0;
  // A new point of the geometry's kind, not located yet; the caller deletes it.
  virtual HRESULT CreatePoint(VyrQelPointOnSupport*& point) const = 0;
  virtual HRESULT EstimateCenter(double center[3]) = 0;
  virtual HRESULT EstimateLength(double& length) = 0;
  virtual HRESULT EstimateSurface(double& area) = 0;
  virtual HRESULT EstimateDirection(double direction[3]) = 0;
  virtual HRESULT EstimateBoundingBox(VyrMathBox& box) = 0;
  virtual HRESULT EstimateFlatness(int& flat, double* tolerance, VyrMathBox* box) = 0;
  virtual HRESULT GetGeometricTolerance(double& tolerance) = 0;
  // Restricts the support to the geometry's faces.
  virtual HRESULT Activate() = 0;
  virtual HRESULT GetLinkedCells(VyrListPtrVyrCell& cells) const = 0;
  virtual HRESULT GetGeometries(VyrQelPointOnSupport* point, VyrQelListOfPath& paths,
                                VyrListPtrVyrCell& cells) const = 0;
  virtual void Dump() = 0;
  virtual bool IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double size, double factor) = 0;
  virtual void ResetSizeMapApplicable() = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsACylinder() const = 0;
};
