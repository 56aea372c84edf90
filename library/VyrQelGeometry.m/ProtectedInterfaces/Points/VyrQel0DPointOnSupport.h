// A point at a CAD vertex, or at a mathematical point, seen through a support path. Its coordinates
// are computed by LocateOnSupport; its curve fields are filled only by SetBoundaryPosition or by the
// inherited 1D operations.
#pragma once

#include "VyrQel1DPointOnSupport.h"

class VyrMathPoint;
class VyrQelPath;
class VyrVertex;

class VyrQel0DPointOnSupport : public VyrQel1DPointOnSupport
{
public:
  VyrQel0DPointOnSupport();
  VyrQel0DPointOnSupport(VyrMathPoint* point, VyrQelPath* path);
  VyrQel0DPointOnSupport(VyrVertex* vertex, VyrQelPath* path);
  VyrQel0DPointOnSupport(const VyrQel0DPointOnSupport& other);
  VyrQel0DPointOnSupport& operator=(const VyrQel0DPointOnSupport& other);
  ~VyrQel0DPointOnSupport() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  using VyrQel1DPointOnSupport::CopyLocation;
  VyrQelPointOnSupport* Clone() const override;
  int GetSupportDimension() const override;
  // The vertex and its path; E_FAIL for a point built on a mathematical point.
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQel1DPointOnSupport::PositionBetween;
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio,
                      int mode) override;
  HRESULT LocateOnSupport(double* distance, int mode) override;
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  HRESULT EvalDirection(double direction[3]) const override;
  int SetBoundaryPosition(const VyrQelPointOnSupport* other, int orientation) override;
  unsigned char Is0DPointOnSupport() const override;
  // Copies the vertex and path of another 0D point (not the mathematical point nor the curve fields).
  virtual HRESULT CopyLocation(const VyrQelPointOnSupport* other);

  VyrVertex* GetVertex() const { return _vertex; }
  VyrQelPath* GetPath() const { return _path; }
  VyrMathPoint* GetMathPoint() const { return _point; }

private:
  VyrVertex* _vertex = nullptr;
  VyrQelPath* _path = nullptr;
  VyrMathPoint* _point = nullptr;
};
