// A polyline curve: the tessellation of a CAD edge, a path or an offset on the support, or free
// coordinates. Points are floats, with cumulative abscissas (the last one is the length).
//
// Kinds: OnTriangles keeps the triangle under each point; ByFaceNodes is the curve of a CAD edge seen
// from the tess faces it bounds, until Update turns it into OnTriangles; FreeCoordinates has no
// support information. The closed flag adds no point: it only tells that the curve is a loop.
//
// Reference counted by hand: 1 after construction, destroyed by the Release that reaches 0. Curves
// and arrays handed out by queries belong to the caller. Bad arguments are logged on the developer
// log and leave the object as far as it was built, usually empty.
#pragma once

#include <cstdint>
#include <memory>

#include "VyrQelTessCurveLocator.h"
#include "VyrResult.h"

class VyrEdge;
class VyrMathBox;
class VyrMathOBB;
class VyrQel2DPointOnSupport;
class VyrQelTessCurveDefinitionList;
class VyrQelTessCurveInt;
class VyrQelTessFace;
class VyrQelTessSupport;
struct VyrQelTessCurveByFaceNodesData;
struct VyrQelTessTriangle;

class VyrQelTessCurve
{
public:
  enum Kind : std::int16_t
  {
    Reading = 0,  // only while the concatenating constructor reads its input
    OnTriangles = 1,
    ByFaceNodes = 2,
    FreeCoordinates = 3,
  };

  // -- Construction ----------------------------------------------------------------------------------
  // Takes both arrays: coordinates holds 4n floats, of which the last n receive the abscissas.
  VyrQelTessCurve(int n, float* coordinates, VyrQelTessTriangle** triangles);
  // Copies n points, in order when orientation >= 1, else backwards; references the edge.
  VyrQelTessCurve(int n, const float* xyz, int orientation, VyrEdge* edge);
  VyrQelTessCurve(int n, const double* xyz, int orientation, VyrEdge* edge);
  // Concatenates n curves, each forwards (orientation > 0) or backwards.
  VyrQelTessCurve(int n, VyrQelTessCurve* const* curves, const int* orientations);
  // The curve as it lies on one tess face, refined from the CAD edge.
  VyrQelTessCurve(VyrQelTessCurve* curve, VyrQelTessFace* face, VyrEdge* edge);
  // The curve's points located on the support of the working point.
  VyrQelTessCurve(VyrQel2DPointOnSupport* point, VyrQelTessCurve* curve);
  // An offset of the curve on the support, to the side given by its sign.
  VyrQelTessCurve(VyrQel2DPointOnSupport* point, VyrQelTessCurve* curve, int side, double offset);

  // -- Life ----------------------------------------------------------------------------------------------
  unsigned int AddRef();
  unsigned int Release();
  // Copies every field as it is (the count too), without references or arrays.
  VyrQelTessCurve& operator=(const VyrQelTessCurve& other);
  // An own copy (count 1); null for a curve of CAD edge faces, which cannot be cloned.
  VyrQelTessCurve* Clone() const;

  // -- Plain access ----------------------------------------------------------------------------------------
  int GetNumberOfPoints() const { return _numberOfPoints; }
  const float* GetCoordinates() const { return _coordinates; }
  const float* GetAbscissa() const { return _abscissa; }
  VyrEdge* GetEdge() const { return _edge; }
  void* GetOwner() const { return _owner; }
  void SetOwner(void* owner) { _owner = owner; }
  Kind GetKind() const { return static_cast<Kind>(_kind); }
  // The triangles of the points (OnTriangles only), else null.
  VyrQelTessTriangle** GetTriangles() const;
  int IsClose() const { return _closed; }
  void SetClose();
  // S_FALSE when already open.
  int SetOpen();
  void Dump() const;

  // -- Evaluation -------------------------------------------------------------------------------------------
  // The abscissa of point i; the length outside 0 .. n - 1.
  double GetLength(int i) const;
  void GetCoordinatesAt(int i, double* xyz) const;
  // All points as 3n doubles (allocated with new[] when xyz is null); returns n.
  int GetCoordinates(double*& xyz) const;
  // The points without consecutive repeats and their abscissas when asked; returns their count.
  int GetCompactedCoordinates(double*& xyz, double* abscissas) const;
  // The points from s0 to s1 (through the end on a closed curve when s0 > s1), resampled at step when
  // step > 0; returns their count or -1.
  int GetCoordinates(double s0, double s1, double*& xyz, double scale, double step) const;
  // The point at abscissa s; segment is a lower-bound hint on input and the segment found on output.
  void GetCoorOnTess(double s, int& segment, double* xyz) const;
  // Puts a 2D point at abscissa s and locates it on the support.
  void LocatePoint(VyrQel2DPointOnSupport* point, double s, VyrQelTessFace* face) const;
  // The closest point over the whole curve. A long curve answers from boxes over its segments, made
  // on its first query and dropped when its points change; the answer is the scan's, to the bit.
  void ClosestPoint(const double* p, double* closest, double& s, double& d) const;
  // The same answer by a walk over every segment.
  void ScanClosestPoint(const double* p, double* closest, double& s, double& d) const;
  void ClosestPoint(const double* p, double s0, double s1, double* closest, double& s, double& d) const;
  // The orthogonal foot of p nearest to a reference point; returns a count > 0 when one is found.
  int OrthogonalProjection(const double* p, const double* reference, double minDistance, double* foot,
                           double& s, double& d2) const;
  // The unit tangent at s averaged over a window; E_FAIL for a curve or window of no length.
  HRESULT GetTangent(double s, double* tangent, double length, unsigned char wide) const;
  // The total turning angle of the polyline in radians, with end weights 1.5; -1 without points.
  double GetTurningAngle(double minSquaredLength) const;
  void GetBoundingBox(float* min, float* max) const;
  void Get3DBoundingBox(VyrMathBox& box) const;
  HRESULT GetOrientedBoundingBox(VyrMathOBB& box) const;

  // -- Intersections, splitting and merging ----------------------------------------------------------------
  // Appends a record for every pair of segments within tolerance; the caller initialises result.
  HRESULT ComputeIntersections(VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                               double tolerance, VyrQelTessCurveInt* result, unsigned char flag) const;
  // Initialises result and appends a record per clean crossing; E_FAIL and an empty result on a
  // doubtful one.
  HRESULT GetIntersections(VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                           double tolerance, VyrQelTessCurveInt* result) const;
  // New curves from the start to s and from s to the end; both null unless 0 < s < length.
  void Split(double s, VyrQelTessCurve*& first, VyrQelTessCurve*& second);
  void Split(double s0, double s1, VyrQelTessCurve*& part);
  // A new curve halfway between the two curves, from start to end; null on failure.
  VyrQelTessCurve* Merge(const VyrQelTessCurve* other, const VyrQel2DPointOnSupport* start,
                         const VyrQel2DPointOnSupport* end, int orientation) const;

  // -- Comparisons and shape tests -----------------------------------------------------------------------------
  double DistanceToCurve(const VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                         double tolerance, double& r1, double& r2, double& r3, double& r4, double& r5,
                         double& r6) const;
  HRESULT MostDistantPointOnCurve(const VyrQelTessCurve* other, double* point, double& s,
                                  double& d) const;
  int IsEqual(const VyrQelTessCurve* other, double tolerance) const;
  int IsEqualApprox(const VyrQelTessCurve* other, double tolerance) const;
  bool IsConstDistance(const VyrQelTessCurve* other, double ratio) const;
  HRESULT ComputeSag(double s0, double s1, double& sag) const;
  bool IsApproxCircularArc(double* center, double* axis, double& radius, double& angle);
  // Always S_OK with circular = 0.
  HRESULT IsCircular(unsigned char& circular);

  // -- Support ------------------------------------------------------------------------------------------------
  // Turns a curve of CAD edge faces with points into a curve on triangles.
  void Update();
  // Locates every point again on the support.
  void UpdateCoordinates();
  // The runs of points on one tess face, in order: for each the abscissa of its last point and the
  // face's owner (faces 0) or the face itself; arrays of n entries for the caller (delete[]).
  void GetAllOwners(int& count, void**& owners, double*& abscissas, int faces) const;
  // The owner of the face of the longest run.
  void* GetMainOwner() const;

  // Face definitions of a curve of a CAD edge (the tessellation provider and the support).
  int GetNumberOfDefinition() const;
  VyrQelTessCurveByFaceNodesData* GetDefinition(int i) const;

private:
  friend class VyrQelTessSupport;
  friend class VyrEQelTessProviderPoly;

  explicit VyrQelTessCurve(VyrEdge* edge);
  VyrQelTessCurve(const VyrQelTessCurve& other);
  virtual ~VyrQelTessCurve();

  HRESULT AddFaceDefinition(VyrQelTessCurveByFaceNodesData* data);
  void ComputeCoordinates();
  int SuppressFace(VyrQelTessFace* face);
  VyrQelTessTriangle** UpdateInternal();
  VyrQelTessSupport* GetSupport() const;
  // Abscissas from the points (double sums stored as floats); drops the boxes of the old points.
  void ComputeLengths();
  // The points changed: the boxes of the closest-point queries no longer hold.
  void PointsChanged() const;
  int GetSegment(double s) const;
  void ClosestPoint(const double* p, int first, int last, double* closest, double& s, double& d) const;
  HRESULT GetCircularData(double* p1, double* p2, double* p3, double* center, double* axis,
                          double& radius) const;
  double* GetSampledCoordinates(const double* points, int n, int& count) const;
  VyrQelTessCurveDefinitionList* GetDefinitions() const;

  VyrEdge* _edge = nullptr;
  void* _owner = nullptr;
  void* _supportData = nullptr;  // triangles (OnTriangles) or the definition list (ByFaceNodes)
  float* _coordinates = nullptr;
  float* _abscissa = nullptr;
  std::int32_t _numberOfPoints = 0;
  std::uint32_t _references = 1;
  std::int16_t _kind = FreeCoordinates;
  std::int16_t _closed = 0;
  mutable std::unique_ptr<VyrQelTessCurveLocator> _locator;
};
