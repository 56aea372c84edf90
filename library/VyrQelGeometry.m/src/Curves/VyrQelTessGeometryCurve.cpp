// A tessellated view of a geometric curve: its tess curves and the faces that carry them.
#include "VyrQelTessGeometryCurve.h"

#include "VyrEdge.h"
#include "VyrIQelSizeMap.h"
#include "VyrMathBox.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

// Ties a tess curve, a list of further curves and a list of faces to a support that is used but
// not released here. Curves are reference counted; for faces only the array is owned. The
// estimates work from the single curve set by SetTessCurve, so they have no result until it is
// set. Activate hands the faces to the support and keeps the support's state as a stamp, which
// IsActive later compares with the current state.
VyrQelTessGeometryCurve::VyrQelTessGeometryCurve(VyrQelTessSupport* support) : _support(support)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessGeometryCurve");
}

VyrQelTessGeometryCurve::~VyrQelTessGeometryCurve()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessGeometryCurve");
  delete[] _faces;
  for (int i = 0; i < _numberOfCurves; ++i)
    if (_curves[i])
      _curves[i]->Release();
  delete[] _curves;
  if (_curve)
    _curve->Release();
}

VyrQelTessGeometryCurve& VyrQelTessGeometryCurve::operator=(const VyrQelTessGeometryCurve& other)
{
  _support = other._support;
  _curve = other._curve;
  _curves = other._curves;
  _faces = other._faces;
  _stamp = other._stamp;
  _numberOfCurves = other._numberOfCurves;
  _numberOfFaces = other._numberOfFaces;
  _sizeMapKnown = other._sizeMapKnown;
  _sizeMapAnswer = other._sizeMapAnswer;
  _curvesCapacity = other._curvesCapacity;
  _facesCapacity = other._facesCapacity;
  return *this;
}

int VyrQelTessGeometryCurve::GetDimension() const
{
  return 1;
}

HRESULT VyrQelTessGeometryCurve::SetTessCurve(VyrQelTessCurve* curve)
{
  // The curve can be set only once; a second call is refused even for the same pointer. Passing
  // null while none is set succeeds and leaves the place free.
  if (_curve)
    return E_UNEXPECTED;
  _curve = curve;
  if (_curve)
    _curve->AddRef();
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::GetTessCurve(VyrQelTessCurve*& curve) const
{
  curve = _curve;
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::SetTessCurves(int n, VyrQelTessCurve** curves)
{
  // This must run before the array is replaced and the count changes, since it needs the old
  // values of both.
  for (int i = 0; i < _numberOfCurves; ++i)
    if (_curves[i])
      _curves[i]->Release();
  // The array only grows. Starting from capacity 0, n = 3 allocates 4 slots, and a later n = 4
  // reuses them. Slots past the current count may hold old pointers, but the loops stop at the
  // count.
  if (n > _curvesCapacity)
  {
    delete[] _curves;
    _curves = new VyrQelTessCurve*[static_cast<std::size_t>(n + 1)]();
    _curvesCapacity = n + 1;
  }
  _numberOfCurves = n;
  for (int i = 0; i < n; ++i)
  {
    // A null array is accepted and yields n empty entries.
    _curves[i] = curves ? curves[i] : nullptr;
    if (_curves[i])
      _curves[i]->AddRef();
  }
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::GetTessCurves(int& n, VyrQelTessCurve**& curves) const
{
  n = _numberOfCurves;
  // The caller receives a new array to free with delete[], but the curves in it carry no added
  // reference. The extra slot stays null, so the array also ends with a null entry.
  curves = new VyrQelTessCurve*[static_cast<std::size_t>(_numberOfCurves + 1)]();
  for (int i = 0; i < _numberOfCurves; ++i)
    curves[i] = _curves[i];
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::SetTessFaces(int n, VyrQelTessFace** faces)
{
  if (n > _facesCapacity)
  {
    delete[] _faces;
    _faces = new VyrQelTessFace*[static_cast<std::size_t>(n + 1)]();
    _facesCapacity = n + 1;
  }
  _numberOfFaces = n;
  for (int i = 0; i < n; ++i)
    _faces[i] = faces ? faces[i] : nullptr;
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::GetTessFaces(int& n, VyrQelTessFace**& faces) const
{
  n = _numberOfFaces;
  // Unlike GetTessCurves, this exposes the internal array: the caller must not free it, and a
  // SetTessFaces call that needs more room invalidates it.
  faces = _faces;
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::CreatePoint(VyrQelPointOnSupport*& point) const
{
  // Clearing the output first matters to EstimateCenter, which deletes its points even when
  // creation failed. On success the caller owns the point.
  point = nullptr;
  if (!_curve)
    return E_FAIL;
  point = new VyrQel1DPointOnSupport(_curve, -1.0);
  return point ? S_OK : E_OUTOFMEMORY;
}

HRESULT VyrQelTessGeometryCurve::EstimateCenter(double center[3])
{
  VyrQelPointOnSupport* middle = nullptr;
  VyrQelPointOnSupport* first = nullptr;
  VyrQelPointOnSupport* last = nullptr;
  // Evaluation stops at the first failure; points not yet created are still null, so deleting all
  // three is harmless.
  if (FAILED(CreatePoint(middle)) || FAILED(CreatePoint(first)) || FAILED(CreatePoint(last)))
  {
    delete middle;
    delete first;
    delete last;
    return E_FAIL;
  }
  // Both end points take middle as their reference, so they are placed before middle itself is
  // moved to the 0.5 position between them.
  first->SetBoundaryPosition(middle, -1);
  last->SetBoundaryPosition(middle, 1);
  middle->PositionBetween(first, last, 0.5, 0);
  middle->GetCoordinates(center);
  delete middle;
  delete first;
  delete last;
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::EstimateLength(double& length)
{
  // Set before the test so that the S_FALSE return also leaves a defined length.
  length = 0.0;
  if (!_curve)
    return S_FALSE;
  length = _curve->GetLength(-1);
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::EstimateSurface(double&)
{
  return E_NOTIMPL;
}

HRESULT VyrQelTessGeometryCurve::EstimateDirection(double*)
{
  return E_NOTIMPL;
}

HRESULT VyrQelTessGeometryCurve::EstimateBoundingBox(VyrMathBox& box)
{
  box.SetToEmpty();
  if (!_curve)
    return S_FALSE;
  _curve->Get3DBoundingBox(box);
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::EstimateFlatness(int&, double*, VyrMathBox*)
{
  return E_NOTIMPL;
}

HRESULT VyrQelTessGeometryCurve::GetGeometricTolerance(double& tolerance)
{
  tolerance = 0.0;
  if (!_support)
    return E_UNEXPECTED;
  // The support's value is under a square root: 0.0004 gives a tolerance of 0.02.
  tolerance = std::sqrt(_support->GetSag2());
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::Activate()
{
  if (_numberOfFaces == 0)
    return S_FALSE;
  if (!_support)
    return E_UNEXPECTED;
  _support->SetCurrentFaces(_numberOfFaces, _faces);
  // Read after SetCurrentFaces so that the stamp includes any state change made by that call; read
  // earlier, it could make IsActive false at once.
  _stamp = _support->GetState();
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::GetLinkedCells(VyrListPtrVyrCell& cells) const
{
  if (!_curve)
    return S_FALSE;
  // The edge is appended to whatever the list already holds; a curve without an edge adds nothing
  // and still gives S_OK.
  if (_curve->GetEdge())
    cells.Append(_curve->GetEdge());
  return S_OK;
}

HRESULT VyrQelTessGeometryCurve::GetGeometries(VyrQelPointOnSupport*, VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return E_NOTIMPL;
}

void VyrQelTessGeometryCurve::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!_curve || !print || !print->IsActive())
    return;
  double length = 0.0;
  EstimateLength(length);
  // The object is named by the low bits of its address, in hexadecimal.
  const auto name = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this));
  print->TraPrint("Dump VyrQelTessGeometryCurve:%x NbPoints:%d Length:%f\n", name, _curve->GetNumberOfPoints(),
                  length);
  if (VyrEdge* edge = _curve->GetEdge())
    print->TraPrint("TessCurve: %d %s\n", static_cast<int>(edge->GetTag()), edge->IsA());
}

bool VyrQelTessGeometryCurve::IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double size, double factor)
{
  if (!_curve || !_support || !sizeMap || size <= 0.0)
    return false;
  // Once an answer is stored, later calls return it whatever size map, size or factor they pass,
  // until ResetSizeMapApplicable is called. The refusals above are not stored.
  if (_sizeMapKnown)
    return _sizeMapAnswer;
  VyrQel2DPointOnSupport probe(_support, nullptr);
  double* points = nullptr;
  const int count = _curve->GetCompactedCoordinates(points, nullptr);
  // Takes over the coordinate array, three doubles per point, so it is freed on every way out.
  const std::unique_ptr<double[]> own(points);
  double smallest = std::numeric_limits<double>::max();
  for (int i = 0; i < count; ++i)
  {
    probe.SetCoordinates(points + 3 * i);
    probe.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, nullptr);
    double here = 0.0;
    if (SUCCEEDED(sizeMap->GetSize(&probe, here)))
      smallest = std::min(smallest, here);
  }
  // A factor of 0 means 2.5: with a smallest size of 4, size 10 gives false and 11 gives true. If
  // no point yielded a size, smallest is still the largest double, the default factor takes the
  // product to infinity, and the answer is false.
  _sizeMapAnswer = size > smallest * (factor == 0.0 ? 2.5 : factor);
  _sizeMapKnown = 1;
  return _sizeMapAnswer;
}

void VyrQelTessGeometryCurve::ResetSizeMapApplicable()
{
  // Clearing the flag is enough, because the stored answer is read only while the flag is set.
  _sizeMapKnown = 0;
}

bool VyrQelTessGeometryCurve::IsActive() const
{
  return _support && _stamp == _support->GetState();
}

bool VyrQelTessGeometryCurve::IsACylinder() const
{
  return false;
}
