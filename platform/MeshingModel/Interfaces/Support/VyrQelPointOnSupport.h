// The base of the points on a support: a position in space (x, y, z) together with where it lies on
// the geometry. The kinds (0D on a vertex, 1D on a curve, 2D on the tessellated support, 3D free)
// derive from it and override the location operations; callers tell them apart by the kind queries
// and `GetSupportDimension`.
//
// The base holds the coordinates and gives the behaviour of a point with no support: it is never
// located, every kind query answers false, its location operations do nothing (S_FALSE, 0 or 0.0),
// and the distances it measures are straight ones.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

class VyrQelListOfPath;
class VyrQelTessSupport;
struct VyrQelCUV;

class VyrQelPointOnSupport
{
public:
  // How `Displace` reads its distance: as the length of the move along the support, or as the
  // straight distance from the start.
  enum DistanceMode : int
  {
    Geodesic = 0,
    Straight = 1,
  };

  VyrQelPointOnSupport() = default;
  explicit VyrQelPointOnSupport(const double xyz[3]);
  virtual ~VyrQelPointOnSupport();

  // Copies the coordinates (and, in a kind, its location); E_INVALIDARG for a null point.
  virtual HRESULT Copy(const VyrQelPointOnSupport* other);
  virtual HRESULT CopyLocation(const VyrQelPointOnSupport* other, int withProjection);
  // A new point of the same kind and location; the caller deletes it.
  virtual VyrQelPointOnSupport* Clone() const;
  virtual void SetCoordinates(const double xyz[3]);
  // 0 to 3 in the kinds; -1 for the base.
  virtual int GetSupportDimension() const;
  // The CAD cells and paths that hold the point; the base holds none (S_FALSE).
  virtual HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const;
  // Places the point on the median from p1 of the triangle (p1, p2, p3): weight `a` on p1 and
  // (1 - a) / 2 on each of the others, then locates it (`LocateOnSupport` with `mode`). Returns 1
  // when done, 0 for a null point.
  virtual int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                              const VyrQelPointOnSupport* p3, double a, int mode);
  // At `ratio` between two points; the base moves straight and returns 1 (0 for a null point).
  virtual int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio, int mode);
  // 1 when both points have the same coordinates.
  virtual unsigned char IsEqual(const VyrQelPointOnSupport* other) const;
  virtual HRESULT LocateOnSupport(double* distance, int mode);
  virtual HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv);
  // The straight distance in the base; `sag`, when given, receives 0.
  virtual HRESULT ComputeDistance(const VyrQelPointOnSupport* other, double& distance, double* sag) const;
  // Moves the point; the base cannot move along a support and returns 0.0.
  virtual double Displace(const double vector[3], double distance, double* sag, DistanceMode mode);
  // The direction of the support at the point (the normal of a surface, the tangent of a curve);
  // E_FAIL in the base.
  virtual HRESULT EvalDirection(double direction[3]) const;
  // "x y z" and the kind on the print trace.
  virtual void Dump() const;
  virtual int IsLocatedOnSupport() const;
  virtual int IsProjectedOnSupport() const;
  virtual void ResetLocation();
  virtual int SetBoundaryPosition(const VyrQelPointOnSupport* other, int orientation);
  virtual HRESULT LocateNearsSegments(const double p1[3], const double p2[3], double& distance);
  virtual unsigned char Is3DPointOnSupport() const;
  virtual unsigned char Is2DPointOnSupport() const;
  virtual unsigned char Is1DPointOnSupport() const;
  virtual unsigned char Is0DPointOnSupport() const;
  virtual void ResetProjection();
  virtual HRESULT ProjectOnSupport(double* direction, double maxDistance, double* distance);
  // 1 when the point lies within `tolerance` of where its location puts it; the base, which has
  // no location, answers 1 with a distance of 0.
  virtual int CheckPosition(double tolerance, double* distance);
  virtual void GetGlobalCoordinates(double xyz[3]) const;

  // The coordinates.
  void GetCoordinates(double xyz[3]) const;
  const double* GetCoordinates() const { return _xyz; }
  double X() const { return _xyz[0]; }
  double Y() const { return _xyz[1]; }
  double Z() const { return _xyz[2]; }

  // Non-zero when the point is located on a support other than `support`; 0 when it lies on it or
  // has no support to compare.
  int CheckSupport(const VyrQelTessSupport* support) const;

protected:
  // The tessellated support that holds the point; null in the base.
  virtual VyrQelTessSupport* GetSupport() const;

  double _xyz[3] = {0.0, 0.0, 0.0};
};
