// Points on a tessellated curve (1D), at a vertex or mathematical point (0D), and in a volume (3D).
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"

#include "VyrEdge.h"
#include "VyrFatalError.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMemoryPool.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Places points on curves, at vertices and in free space behind one common interface. A point on a
// curve has two descriptions, the coordinates in the base class and the abscissa along _curve. The
// methods that move it along the curve set the abscissa, ask the curve for the matching
// coordinates and clear _projected, so that the two agree. A negative abscissa means not located.
// A point at a vertex stays fixed but can take a curve and one of its ends through
// SetBoundaryPosition, which lets PositionBetween use it as a limit. A point in a volume has
// coordinates only.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQel1DPointOnSupport";
constexpr double kLargest = std::numeric_limits<double>::max();

// A point on one of our tessellated curves. Other families answer the 1D kind query too (a point on
// a topological edge does) but hold no such curve, so the kind query alone cannot allow the cast.
const VyrQel1DPointOnSupport* As1D(const VyrQelPointOnSupport* point)
{
  return point && point->Is1DPointOnSupport() ? dynamic_cast<const VyrQel1DPointOnSupport*>(point) : nullptr;
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// Each kind of point is made and freed by the hundred thousand: its pool is found in the registry
// (a search by name under a lock) once.
template <class Point>
VyrMemoryPool& PoolOf(const char* name)
{
  // One static for each Point type, set up on the first call. The name counts only then, so a type
  // must pass the same name each time.
  static VyrMemoryPool& pool = VyrMemoryPool::Named(name, sizeof(Point));
  return pool;
}
}  // namespace

// -- Pools ----------------------------------------------------------------------------------------------

void* VyrQel1DPointOnSupport::operator new(std::size_t size)
{
  return PoolOf<VyrQel1DPointOnSupport>("VyrQel1DPointOnSupport").Allocate(size);
}
void VyrQel1DPointOnSupport::operator delete(void* storage)
{
  // The size freed is that of this class, while Allocate gets the size asked for. The two agree
  // only for objects of exactly this type, so a derived class needs operators of its own, as the
  // 0D point has.
  PoolOf<VyrQel1DPointOnSupport>("VyrQel1DPointOnSupport").Free(storage, sizeof(VyrQel1DPointOnSupport));
}
void* VyrQel0DPointOnSupport::operator new(std::size_t size)
{
  return PoolOf<VyrQel0DPointOnSupport>("VyrQel0DPointOnSupport").Allocate(size);
}
void VyrQel0DPointOnSupport::operator delete(void* storage)
{
  PoolOf<VyrQel0DPointOnSupport>("VyrQel0DPointOnSupport").Free(storage, sizeof(VyrQel0DPointOnSupport));
}
void* VyrQel3DPointOnSupport::operator new(std::size_t size)
{
  return PoolOf<VyrQel3DPointOnSupport>("VyrQel3DPointOnSupport").Allocate(size);
}
void VyrQel3DPointOnSupport::operator delete(void* storage)
{
  PoolOf<VyrQel3DPointOnSupport>("VyrQel3DPointOnSupport").Free(storage, sizeof(VyrQel3DPointOnSupport));
}

// -- 1D -------------------------------------------------------------------------------------------------

VyrQel1DPointOnSupport::VyrQel1DPointOnSupport() = default;

// A negative abscissa or a null curve leaves the point without a location and its coordinates as
// the base class sets them.
VyrQel1DPointOnSupport::VyrQel1DPointOnSupport(VyrQelTessCurve* curve, double abscissa)
  : _abscissa(abscissa), _curve(curve)
{
  if (_curve && abscissa >= 0.0)
  {
    int segment = 0;
    double xyz[3];
    _curve->GetCoorOnTess(abscissa, segment, xyz);
    VyrQelPointOnSupport::SetCoordinates(xyz);
  }
}

VyrQel1DPointOnSupport::VyrQel1DPointOnSupport(const VyrQel1DPointOnSupport& other) = default;
VyrQel1DPointOnSupport& VyrQel1DPointOnSupport::operator=(const VyrQel1DPointOnSupport& other) = default;

VyrQel1DPointOnSupport::~VyrQel1DPointOnSupport()
{
  _curve = nullptr;
}

HRESULT VyrQel1DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  const VyrQel1DPointOnSupport* point = As1D(other);
  if (!point)
    return E_INVALIDARG;
  VyrQelPointOnSupport::SetCoordinates(point->GetCoordinates());
  _abscissa = point->_abscissa;
  _curve = point->_curve;
  _projected = point->_projected;
  return S_OK;
}

// Takes the place on the curve but not the coordinates, unlike Copy. The projection flag comes
// along only on request.
HRESULT VyrQel1DPointOnSupport::CopyLocation(const VyrQelPointOnSupport* other, int withProjection)
{
  const VyrQel1DPointOnSupport* point = As1D(other);
  if (!point)
    return E_INVALIDARG;
  _abscissa = point->_abscissa;
  _curve = point->_curve;
  if (withProjection)
    _projected = point->_projected;
  return S_OK;
}

VyrQelPointOnSupport* VyrQel1DPointOnSupport::Clone() const
{
  return new VyrQel1DPointOnSupport(*this);
}

// The abscissa is not updated, so after this call it may describe another place until
// LocateOnSupport projects the new coordinates onto the curve.
void VyrQel1DPointOnSupport::SetCoordinates(const double xyz[3])
{
  VyrQelPointOnSupport::SetCoordinates(xyz);
}

int VyrQel1DPointOnSupport::GetSupportDimension() const
{
  return 1;
}

unsigned char VyrQel1DPointOnSupport::Is1DPointOnSupport() const
{
  return 1;
}

int VyrQel1DPointOnSupport::IsLocatedOnSupport() const
{
  // An abscissa of 0 is a valid place, the start of the curve.
  return _curve && _abscissa >= 0.0;
}

int VyrQel1DPointOnSupport::IsProjectedOnSupport() const
{
  return _projected;
}

void VyrQel1DPointOnSupport::ResetLocation()
{
  // The curve is kept, so LocateOnSupport can find a new place on it.
  _abscissa = -1.0;
}

VyrQelTessSupport* VyrQel1DPointOnSupport::GetSupport() const
{
  return nullptr;
}

HRESULT VyrQel1DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_curve)
    return E_FAIL;
  cells.Append(_curve->GetEdge());
  VyrQelPath* path = nullptr;
  VyrQelPathFactory::BuildFromObject(nullptr, path);
  // Appended even when null, so that paths and cells each gain one entry. The release comes after,
  // because the list must not be given a path that is already gone.
  paths.Append(path);
  if (path)
    path->Release();
  return S_OK;
}

HRESULT VyrQel1DPointOnSupport::EvalDirection(double direction[3]) const
{
  if (!_curve)
    VyrFatalErrorSimple("_Curve", kSource, __LINE__);
  _curve->GetTangent(_abscissa, direction, 0.001, 0);
  return S_OK;
}

// A negative orientation goes to the start of the curve and a positive one to its end. Zero or a
// missing curve is a fatal error here, where the 0D version answers 0.
int VyrQel1DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int orientation)
{
  if (!orientation || !_curve)
    VyrFatalErrorSimple("Orient && _Curve", kSource, __LINE__);
  _projected = 0;
  _abscissa = orientation < 0 ? 0.0 : _curve->GetLength(-1);
  int segment = 0;
  double xyz[3];
  _curve->GetCoorOnTess(_abscissa, segment, xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
  return 1;
}

HRESULT VyrQel1DPointOnSupport::LocateOnSupport(double* distance, int)
{
  // Set first, so that a caller who ignores the failure below reads a point that is far away.
  if (distance)
    *distance = kLargest;
  if (!_curve)
    return E_UNEXPECTED;
  _projected = 0;
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  // Starts from the current coordinates, which are then replaced by the closest point on the
  // curve.
  _curve->ClosestPoint(GetCoordinates(), closest, s, d);
  VyrQelPointOnSupport::SetCoordinates(closest);
  _abscissa = s;
  if (distance)
    *distance = d;
  return S_OK;
}

HRESULT VyrQel1DPointOnSupport::LocateNearsSegments(const double p1[3], const double p2[3], double& distance)
{
  distance = kLargest;
  if (!_curve)
    return E_UNEXPECTED;
  double* points = nullptr;
  const int count = _curve->GetCoordinates(points);
  // Takes over the array from GetCoordinates, so that it is freed on the failure return too.
  const std::unique_ptr<double[]> own(points);
  const double segment = std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]) +
                                   (p2[2] - p1[2]) * (p2[2] - p1[2]));
  // A local copy, so that a failed search leaves the point where it was.
  double abscissa = _abscissa;
  const HRESULT hr = VyrQelMath::EdgeCurveDistance(p1, p2, count, points, 0.0, _curve->GetLength(-1), segment,
                                                   abscissa, distance);
  if (FAILED(hr))
    return hr;
  _abscissa = abscissa;
  _projected = 0;
  int hint = 0;
  double xyz[3];
  _curve->GetCoorOnTess(_abscissa, hint, xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
  return S_OK;
}

// Measures forwards along the curve from this point to the other, so swapping the two changes the
// answer on a closed curve and fails on an open one. Both must be on the same curve; equal
// abscissas give 0.
HRESULT VyrQel1DPointOnSupport::ComputeDistance(const VyrQelPointOnSupport* other, double& distance,
                                                double* sag) const
{
  const VyrQel1DPointOnSupport* end = As1D(other);
  if (!end)
    return E_INVALIDARG;
  if (!_curve || end->_curve != _curve || end->_abscissa < 0.0)
    return E_UNEXPECTED;
  const double length = _curve->GetLength(-1);
  double a1 = _abscissa;
  double a2 = end->_abscissa;
  if (a2 < a1)
  {
    if (!_curve->IsClose())
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQel1DPointOnSupport::ComputeDistance Invalid Points: %f %f Length:%f\n", a1, a2, length);
      return VYR_FAIL("the end point comes before the start on an open curve");
    }
    // Goes on through the start of the closed curve: with a length of 10, from 8 to 1 becomes 8 to
    // 11, a distance of 3.
    a2 += length;
  }
  distance = a2 - a1;
  if (!sag)
    return S_OK;
  return _curve->ComputeSag(std::min(_abscissa, end->_abscissa), std::max(_abscissa, end->_abscissa), *sag);
}

int VyrQel1DPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                            double ratio, int)
{
  // Failures answer 0: a non-zero answer means the point was placed.
  if (!As1D(p1) || !As1D(p2) || !_curve || p1->GetSupportDimension() > 1 || p2->GetSupportDimension() > 1)
    return 0;
  // The const is cast away because a limit of dimension 0 is written to: it receives this point's
  // curve and an abscissa, 0 for the first and the full length for the second. This must come
  // before the abscissas are read.
  auto* first = const_cast<VyrQel1DPointOnSupport*>(As1D(p1));
  auto* second = const_cast<VyrQel1DPointOnSupport*>(As1D(p2));
  if (first->GetSupportDimension() == 0)
    first->SetBoundaryPosition(this, -1);
  if (second->GetSupportDimension() == 0)
    second->SetBoundaryPosition(this, 1);
  _projected = 0;
  const double a1 = first->_abscissa;
  const double a2 = second->_abscissa;
  const double length = _curve->GetLength(-1);
  double a = a1 + ratio * (a2 - a1);
  // Equal abscissas count as a full turn on a closed curve, unlike in ComputeDistance. One vertex
  // point passed as both limits ends with the abscissa 10 on a curve of length 10, and a ratio of
  // 0.5 then gives 10 + 0.5 * 10 = 15, wrapped to 5.
  if (a2 <= a1)
  {
    if (!_curve->IsClose())
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQel1DPointOnSupport::PositionBetween Invalid Points: %f %f Length:%f\n", a1, a2, length);
    }
    else
    {
      // With a length of 10, limits 8 and 2 and a ratio of 0.75, this gives 8 + 0.75 * 4 = 11,
      // which wraps to 1.
      a = a1 + ratio * (a2 + length - a1);
      if (a > length)
        a -= length;
    }
  }
  _abscissa = a;
  int hint = 0;
  double xyz[3];
  _curve->GetCoorOnTess(_abscissa, hint, xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
  return 1;
}

// Moves along the curve by the part of distance that the vector has in the direction of the
// tangent, a negative part going backwards. The point stops at the ends, even on a closed curve.
double VyrQel1DPointOnSupport::Displace(const double vector[3], double distance, double* sag,
                                        VyrQelPointOnSupport::DistanceMode)
{
  double tangent[3] = {0.0, 0.0, 0.0};
  EvalDirection(tangent);
  const VyrMathVector v(vector);
  const double norm = v.Norm();
  // Too short to have a direction; the return also keeps the division below away from zero.
  if (norm <= 1.1920928955078125e-07)
    return 0.0;
  _projected = 0;
  // For a unit tangent (1,0,0) and the vector (3,4,0), s is 3 / 5 = 0.6, so a distance of 2 moves
  // the point by 1.2.
  const double s = (VyrMathVector(tangent) * v) / norm;
  const double delta = s * distance;
  const double start = _abscissa;
  if (!_curve)
    VyrFatalErrorSimple("_Curve", kSource, __LINE__);
  const double length = _curve->GetLength(-1);
  double a = start + delta;
  double result = delta;
  if (s == 0.0)
    return 0.0;
  if (s > 0.0 && a > length)
  {
    // At an end the answer is no longer the move but the overshoot, as a negative number. With a
    // length of 10, a start of 9 and a delta of 3, a is 12, so the answer is -2 and the point
    // stops at 10. From 1 with a delta of -3 the answer is also -2, at 0.
    result = length - a;
    a = length;
  }
  else if (s < 0.0 && a < 0.0)
  {
    result = a;
    a = 0.0;
  }
  _abscissa = a;
  int hint = 0;
  double xyz[3];
  _curve->GetCoorOnTess(_abscissa, hint, xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
  // Start and end are put in rising order, since the move may have gone backwards.
  if (sag)
    _curve->ComputeSag(std::min(start, a), std::max(start, a), *sag);
  return result;
}

HRESULT VyrQel1DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return E_NOTIMPL;
}

// -- 0D -------------------------------------------------------------------------------------------------

VyrQel0DPointOnSupport::VyrQel0DPointOnSupport() = default;

VyrQel0DPointOnSupport::VyrQel0DPointOnSupport(VyrMathPoint* point, VyrQelPath* path) : _path(path), _point(point)
{
}

VyrQel0DPointOnSupport::VyrQel0DPointOnSupport(VyrVertex* vertex, VyrQelPath* path) : _vertex(vertex), _path(path)
{
}

VyrQel0DPointOnSupport::VyrQel0DPointOnSupport(const VyrQel0DPointOnSupport& other) = default;
VyrQel0DPointOnSupport& VyrQel0DPointOnSupport::operator=(const VyrQel0DPointOnSupport& other) = default;

VyrQel0DPointOnSupport::~VyrQel0DPointOnSupport()
{
  _vertex = nullptr;
  _path = nullptr;
  _point = nullptr;
}

namespace
{
// A point at one of our vertices or mathematical points. A point on a topological vertex answers the
// 0D kind query too but holds neither, so the kind query alone cannot allow the cast.
const VyrQel0DPointOnSupport* As0D(const VyrQelPointOnSupport* point)
{
  return point && point->Is0DPointOnSupport() ? dynamic_cast<const VyrQel0DPointOnSupport*>(point) : nullptr;
}
}  // namespace

HRESULT VyrQel0DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  const VyrQel0DPointOnSupport* point = As0D(other);
  if (!point)
    return E_INVALIDARG;
  *this = *point;
  return S_OK;
}

HRESULT VyrQel0DPointOnSupport::CopyLocation(const VyrQelPointOnSupport* other)
{
  const VyrQel0DPointOnSupport* point = As0D(other);
  if (!point)
    return E_INVALIDARG;
  _vertex = point->_vertex;
  _path = point->_path;
  return S_OK;
}

VyrQelPointOnSupport* VyrQel0DPointOnSupport::Clone() const
{
  return new VyrQel0DPointOnSupport(*this);
}

int VyrQel0DPointOnSupport::GetSupportDimension() const
{
  return 0;
}

unsigned char VyrQel0DPointOnSupport::Is0DPointOnSupport() const
{
  return 1;
}

HRESULT VyrQel0DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  // A point made from a mathematical point has no vertex, so it answers E_FAIL even with a path.
  if (!_vertex || !_path)
    return E_FAIL;
  cells.Append(_vertex);
  paths.Append(_path);
  return S_OK;
}

// Answers 0, meaning not placed, because a point at a vertex cannot be moved along anything.
int VyrQel0DPointOnSupport::PositionBetween(const VyrQelPointOnSupport*, const VyrQelPointOnSupport*, double, int)
{
  return 0;
}

// Takes the coordinates from the vertex, or from the mathematical point if there is no vertex, and
// then applies the placement of the path. On failure neither the coordinates nor distance are
// written.
HRESULT VyrQel0DPointOnSupport::LocateOnSupport(double* distance, int)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  if (_vertex)
  {
    if (!_vertex->GetPoint(xyz))
      return VYR_FAIL("the vertex has no point");
  }
  else if (_point)
    _point->GetCoord(xyz);
  else
    return VYR_FAIL("the point has neither a vertex nor a point to locate");
  if (_path)
  {
    const VyrMathTransformation& placement = _path->GetTransformation();
    if (!placement.IsIdentity())
    {
      double placed[3];
      placement.ApplyToPoint(xyz, placed);
      for (int k = 0; k < 3; ++k)
        xyz[k] = placed[k];
    }
  }
  VyrQelPointOnSupport::SetCoordinates(xyz);
  if (distance)
    *distance = 0.0;
  return S_OK;
}

HRESULT VyrQel0DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return E_NOTIMPL;
}

double VyrQel0DPointOnSupport::Displace(const double*, double, double*, VyrQelPointOnSupport::DistanceMode)
{
  return 0.0;
}

HRESULT VyrQel0DPointOnSupport::EvalDirection(double direction[3]) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  return S_OK;
}

// Called by PositionBetween of the 1D point to give this point a place on its curve: 0 for a
// negative orientation or a missing curve, the full length otherwise. The coordinates are not
// moved to that end.
int VyrQel0DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport* other, int orientation)
{
  const VyrQel1DPointOnSupport* point = As1D(other);
  if (!point || orientation == 0)
    return 0;
  _curve = point->GetCurve();
  _abscissa = 0.0;
  if (orientation < 0 || !_curve)
    return 1;
  _abscissa = _curve->GetLength(-1);
  return 1;
}

// -- 3D -------------------------------------------------------------------------------------------------

VyrQel3DPointOnSupport::VyrQel3DPointOnSupport(const double xyz[3])
{
  if (xyz)
    VyrQelPointOnSupport::SetCoordinates(xyz);
}

VyrQel3DPointOnSupport::VyrQel3DPointOnSupport(const VyrQel3DPointOnSupport& other) = default;
VyrQel3DPointOnSupport& VyrQel3DPointOnSupport::operator=(const VyrQel3DPointOnSupport& other) = default;
VyrQel3DPointOnSupport::~VyrQel3DPointOnSupport() = default;

HRESULT VyrQel3DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  if (!other || !other->Is3DPointOnSupport())
    return E_INVALIDARG;
  VyrQelPointOnSupport::SetCoordinates(other->GetCoordinates());
  return S_OK;
}

// There is no location besides the coordinates, so only the kind of the other point is checked and
// nothing is copied.
HRESULT VyrQel3DPointOnSupport::CopyLocation(const VyrQelPointOnSupport* other, int)
{
  if (!other || !other->Is3DPointOnSupport())
    return E_INVALIDARG;
  return S_OK;
}

VyrQelPointOnSupport* VyrQel3DPointOnSupport::Clone() const
{
  return new VyrQel3DPointOnSupport(*this);
}

void VyrQel3DPointOnSupport::SetCoordinates(const double xyz[3])
{
  VyrQelPointOnSupport::SetCoordinates(xyz);
}

int VyrQel3DPointOnSupport::GetSupportDimension() const
{
  return 3;
}

unsigned char VyrQel3DPointOnSupport::Is3DPointOnSupport() const
{
  return 1;
}

HRESULT VyrQel3DPointOnSupport::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return S_FALSE;
}

// Straight interpolation between the coordinates, so limits of any kind will do. The ratio is not
// limited to 0 to 1: between x = 0 and x = 10, 0.25 gives 2.5 and 1.5 gives 15.
int VyrQel3DPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                            double ratio, int)
{
  if (!p1 || !p2)
    return 0;
  const VyrMathVector a(p1->GetCoordinates());
  const VyrMathVector b(p2->GetCoordinates());
  VyrQelPointOnSupport::SetCoordinates((a + ratio * (b - a)).Data());
  return 1;
}

HRESULT VyrQel3DPointOnSupport::LocateOnSupport(double* distance, int)
{
  if (distance)
    *distance = 0.0;
  return S_OK;
}

HRESULT VyrQel3DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return E_NOTIMPL;
}

// The vector is used as given, not scaled to length 1 as for a curve, so the length moved equals
// distance only for a unit vector. The sag is not written.
double VyrQel3DPointOnSupport::Displace(const double vector[3], double distance, double*,
                                        VyrQelPointOnSupport::DistanceMode)
{
  const VyrMathVector moved = VyrMathVector(GetCoordinates()) + distance * VyrMathVector(vector);
  VyrQelPointOnSupport::SetCoordinates(moved.Data());
  return distance;
}

HRESULT VyrQel3DPointOnSupport::EvalDirection(double direction[3]) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  // S_FALSE still passes SUCCEEDED, so a caller must compare with S_OK to learn that there is no
  // direction.
  return S_FALSE;
}

int VyrQel3DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int)
{
  return 0;
}

void VyrQel3DPointOnSupport::GetGeometry(VyrQelPath*&, VyrCell*&) const
{
}

// Answers false and leaves abscissa alone for a null point or one that is neither 1D nor 2D. For a
// 2D point, GetParamOnCurve decides whether there is an abscissa.
bool VyrQelGetAbscissaOnCurve(const VyrQelPointOnSupport* point, double& abscissa)
{
  if (!point)
    return false;
  if (point->Is2DPointOnSupport())
    return static_cast<const VyrQel2DPointOnSupport*>(point)->GetParamOnCurve(abscissa);
  if (!point->Is1DPointOnSupport())
    return false;
  abscissa = static_cast<const VyrQel1DPointOnSupport*>(point)->GetAbscissa();
  return true;
}
