// A point located on a triangle of the tessellated support: the point every surface mesher places,
// moves and projects.
//
// Three states: unlocated (u = -1; a triangle, when set, is only the start of the next search),
// located (u, v and triangle valid) and located-and-projected (ProjectOnGeometry has run, whatever its
// outcome). Every change of location clears the projected flag. The point reaches its support through
// its triangle's tess face, so it needs at least a start triangle; it never owns its triangle, face,
// support or the curves it returns.
//
// Location operations answer S_OK, E_INVALIDARG for a null required argument, E_UNEXPECTED when the
// point has no support, or E_FAIL when the support finds no location; a failed location leaves the
// point as it was and writes the largest double into the distance output. Points come from a named
// pool of their kind.
#pragma once

#include <cstddef>

#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCoordinates.h"

class VyrFace;
class VyrMathVector;
class VyrQelGrid;
class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTessSupport;
struct VyrQelCUV;
struct VyrQelTessTriangle;

class VyrQel2DPointOnSupport : public VyrQelPointOnSupport
{
public:
  VyrQel2DPointOnSupport();
  // On the support's initial triangle, not yet located; xyz, when given, become the coordinates.
  VyrQel2DPointOnSupport(VyrQelTessSupport* support, const double xyz[3]);
  VyrQel2DPointOnSupport(const VyrQel2DPointOnSupport& other);
  VyrQel2DPointOnSupport& operator=(const VyrQel2DPointOnSupport& other);
  ~VyrQel2DPointOnSupport() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  // -- The point-on-support family -----------------------------------------------------------------
  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  HRESULT CopyLocation(const VyrQelPointOnSupport* other, int withProjection) override;
  VyrQelPointOnSupport* Clone() const override;
  void SetCoordinates(const double xyz[3]) override;
  int GetSupportDimension() const override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelPointOnSupport::PositionBetween;
  // Places the point at ratio between two 2D points on p1's support; 1 when done (whether or not a
  // location was found), 0 on bad arguments.
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio,
                      int mode) override;
  unsigned char IsEqual(const VyrQelPointOnSupport* other) const override;
  // The default location: through the grid when the support's grid is active, else a search.
  HRESULT LocateOnSupport(double* distance, int mode) override;
  // Moves the point onto the CAD surface of its face; S_FALSE when already projected or the support
  // lies on no CAD geometry. The location is never changed.
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  // The length of the shortest path on the support to another 2D point.
  HRESULT ComputeDistance(const VyrQelPointOnSupport* other, double& distance,
                          double* sag) const override;
  // Moves the point over the support; the distance done as the support reports it.
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  // The support's normal at the location; E_FAIL without support.
  HRESULT EvalDirection(double direction[3]) const override;
  void Dump() const override;
  int IsLocatedOnSupport() const override;
  int IsProjectedOnSupport() const override;
  using VyrQelPointOnSupport::ResetLocation;
  unsigned char Is2DPointOnSupport() const override;
  void ResetProjection() override;
  // Projection along a direction onto the current faces.
  HRESULT ProjectOnSupport(double* direction, double maxDistance, double* distance) override;
  // 1 when the coordinates lie within tolerance of the triangle; the distance output gets the distance.
  int CheckPosition(double tolerance, double* distance) override;
  void GetGlobalCoordinates(double xyz[3]) const override;
  VyrQelTessSupport* GetSupport() const override;
  // Locates xyz and keeps it as the coordinates; a point bound to a curve takes the double as its
  // abscissa.
  virtual HRESULT LocateOn2DSupport(double* xyz, double ignored, int mode);
  virtual bool GetParamOnCurve(double& t) const;

  // -- Location ------------------------------------------------------------------------------------
  // update: 1, 3 or more, or negative move the coordinates to the support; 0 and 2 keep them (2 also
  // refines along the normal).
  HRESULT LocateOnSupport(VyrQelTessFace* face, int mode, int update, double* distance);
  HRESULT LocateOnSupport(VyrQelTessTriangle* triangle, double* distance, int onTriangle);
  HRESULT LocateOnSupportFromGrid(VyrQelGrid* grid, double* distance);
  HRESULT LocateOnSupportFromGrid(VyrQelTessFace* face, VyrQelGrid* grid, int update, double* distance);
  void FindAllowablePosition();
  // Forgets the location; with a support, the triangle becomes its initial triangle.
  void ResetLocation(VyrQelTessSupport* support);

  // -- Queries -------------------------------------------------------------------------------------------
  double GetU() const { return _u; }
  double GetV() const { return _v; }
  VyrQelTessTriangle* GetTessTriangle() const { return _triangle; }
  VyrQelTessCoordinates GetTessCoordinates() const { return {_u, _v, _triangle}; }
  VyrQelTessFace* GetTessFace() const;
  VyrFace* GetFace(unsigned char evenWithoutCadFace) const;
  // The owner of the triangle's tess face; without triangle logs "invalid NULL _Tria ".
  void* GetOwner() const;
  double GetTessTriMinEdgeLengthSqr() const;
  double GetSolidAngle() const;
  HRESULT IsOnTessFaceBoundary(unsigned char& onBoundary) const;
  HRESULT EvalMainCurvatureAndDirection(double& k1, double& k2, VyrMathVector& d1, VyrMathVector& d2,
                                        unsigned char& surfaceTypeFlag) const;

  // -- Paths -----------------------------------------------------------------------------------------------
  // The shortest path on the support to end, as a new curve (one reference for the caller), or null.
  VyrQelTessCurve* ComputePath(const VyrQel2DPointOnSupport* end, double* sag) const;
  // The shorter of the paths from this point to end and from end back to this point.
  VyrQelTessCurve* ComputeSymetricPath(const VyrQel2DPointOnSupport* end, double* sag) const;

protected:
  friend class VyrQelTessSupport;
  friend class VyrQelTessMPSupport;
  friend class VyrQelTessCurve;

  void SetTessCoordinates(VyrQelTessCoordinates location);
  int FindPosition(VyrQelTessSupport* support, VyrQelTessCoordinates* location) const;

private:
  // The start of a search: the location when located, else (0, 0, no triangle) except the triangle.
  VyrQelTessCoordinates SearchStart() const;
  void TakeLocation(const VyrQelTessCoordinates& location, const double position[3], bool move);

  double _u = -1.0;
  double _v = -1.0;
  VyrQelTessTriangle* _triangle = nullptr;
  short _projected = 0;
};
