// The tessellated curve: construction, reference counting, cloning and plain access.
#include "VyrQelTessCurve.h"

#include "VyrEdge.h"
#include "VyrQelTessCurveDefinitionList.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";

// The constructors cannot return a status, so they log through this and leave a curve that may
// have no points.
HRESULT LogError(int line, const char* text)
{
  return VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL);
}
}  // namespace

// -- Construction ---------------------------------------------------------------------------------

VyrQelTessCurve::VyrQelTessCurve(VyrEdge* edge) : _edge(edge), _kind(ByFaceNodes)
{
  if (_edge)
    _edge->AddRef();
  // Owned by the curve; the destructor uses the kind to know which type to delete.
  _supportData = new VyrQelTessCurveDefinitionList;
}

VyrQelTessCurve::VyrQelTessCurve(int n, float* coordinates, VyrQelTessTriangle** triangles)
  : _supportData(triangles), _coordinates(coordinates), _numberOfPoints(n), _kind(OnTriangles)
{
  // Both arrays passed in belong to the curve from here on, even on this exit, and the destructor
  // frees them with delete[]. The coordinates need room for 4 * n floats, because the abscissas
  // are written behind the points.
  if (n <= 0)
  {
    LogError(__LINE__, "\"Invalid Number of points\"");
    return;
  }
  ComputeLengths();
}

VyrQelTessCurve::VyrQelTessCurve(int n, const float* xyz, int orientation, VyrEdge* edge)
  : _edge(edge), _kind(FreeCoordinates)
{
  if (_edge)
    _edge->AddRef();
  if (n <= 0 || !xyz)
  {
    LogError(__LINE__, "\"Invalid Number of points\"");
    return;
  }
  // Set only after the check, so a refused curve reports zero points.
  _numberOfPoints = n;
  // One buffer holds the points and then the abscissas. For 3 points, floats 0 to 8 are
  // coordinates and 9 to 11 abscissas.
  _coordinates = new float[static_cast<std::size_t>(4 * n)];
  for (int i = 0; i < n; ++i)
  {
    // An orientation below 1 reads the points from the last to the first: of 4 points, point 0
    // comes from 3.
    const int from = orientation >= 1 ? i : n - 1 - i;
    std::memcpy(_coordinates + 3 * i, xyz + 3 * from, sizeof(float[3]));
  }
  ComputeLengths();
}

VyrQelTessCurve::VyrQelTessCurve(int n, const double* xyz, int orientation, VyrEdge* edge)
  : _edge(edge), _kind(FreeCoordinates)
{
  if (_edge)
    _edge->AddRef();
  if (n <= 0 || !xyz)
  {
    LogError(__LINE__, "\"Invalid Number of points\"");
    return;
  }
  _numberOfPoints = n;
  _coordinates = new float[static_cast<std::size_t>(4 * n)];
  for (int i = 0; i < n; ++i)
  {
    const int from = orientation >= 1 ? i : n - 1 - i;
    // Coordinates are stored as floats, so points closer than float precision may become equal.
    for (int k = 0; k < 3; ++k)
      _coordinates[3 * i + k] = static_cast<float>(xyz[3 * from + k]);
  }
  ComputeLengths();
}

VyrQelTessCurve::VyrQelTessCurve(int n, VyrQelTessCurve* const* curves, const int* orientations)
  : _kind(Reading)
{
  int total = 0;
  int nulls = 0;
  std::int16_t kind = Reading;
  for (int i = 0; i < n && curves; ++i)
  {
    const VyrQelTessCurve* curve = curves[i];
    if (!curve)
    {
      ++nulls;
      continue;
    }
    total += curve->_numberOfPoints;
    // Reading stands for no kind met yet. Once two kinds differ the result falls to
    // FreeCoordinates and no later curve changes that.
    if (kind == Reading)
      kind = curve->_kind;
    else if (curve->_kind != kind)
      kind = FreeCoordinates;
  }
  // A single null curve refuses the whole join, which is why the loops below use the curves
  // without testing them.
  if (n < 1 || !curves || nulls > 0)
  {
    _kind = FreeCoordinates;
    LogError(__LINE__, "\"Invalid Number of Curves\"");
    return;
  }
  // A curve of CAD edge faces contributes its points only; the result keeps no face definitions.
  _kind = kind == OnTriangles ? OnTriangles : FreeCoordinates;
  if (total <= 0)
    return;
  _numberOfPoints = total;
  _coordinates = new float[static_cast<std::size_t>(4 * total)];
  VyrQelTessTriangle** triangles = nullptr;
  if (_kind == OnTriangles)
    triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(total)]();
  int at = 0;
  for (int i = 0; i < n; ++i)
  {
    const VyrQelTessCurve* curve = curves[i];
    const int count = curve->_numberOfPoints;
    const bool forward = orientations ? orientations[i] > 0 : true;
    VyrQelTessTriangle** source = curve->GetTriangles();
    // Points are appended as they are, so an end shared by two pieces is kept twice: pieces of 3
    // and 4 points give 7, with a segment of zero length at the joint.
    for (int k = 0; k < count; ++k, ++at)
    {
      const int from = forward ? k : count - 1 - k;
      std::memcpy(_coordinates + 3 * at, curve->_coordinates + 3 * from, sizeof(float[3]));
      // Uses the same source index as the point, so triangles stay paired with their points in a
      // reversed piece.
      if (triangles)
        triangles[at] = source ? source[from] : nullptr;
    }
  }
  _supportData = triangles;
  ComputeLengths();
}

// Copies the buffer pointers, not the buffers; Clone replaces them straight away. The new object
// starts with one reference of its own and takes one on the edge.
VyrQelTessCurve::VyrQelTessCurve(const VyrQelTessCurve& other)
  : _edge(other._edge), _owner(other._owner), _supportData(other._supportData),
    _coordinates(other._coordinates), _abscissa(other._abscissa), _numberOfPoints(other._numberOfPoints),
    _references(1), _kind(other._kind), _closed(other._closed)
{
  if (_edge)
    _edge->AddRef();
}

VyrQelTessCurve::~VyrQelTessCurve()
{
  if (_edge)
    _edge->Release();
  delete[] _coordinates;
  // The kind decides how the support data is freed. For triangles only the array of pointers goes,
  // not the triangles. The abscissas lie inside the coordinate buffer and must not be freed
  // separately.
  if (_kind == OnTriangles)
    delete[] static_cast<VyrQelTessTriangle**>(_supportData);
  else if (_kind == ByFaceNodes)
    delete static_cast<VyrQelTessCurveDefinitionList*>(_supportData);
  _edge = nullptr;
  _owner = nullptr;
  _supportData = nullptr;
  _coordinates = nullptr;
  _abscissa = nullptr;
  _numberOfPoints = 0;
}

// -- Life ------------------------------------------------------------------------------------------

unsigned int VyrQelTessCurve::AddRef()
{
  return ++_references;
}

unsigned int VyrQelTessCurve::Release()
{
  // The counter is unsigned, so the test comes before the decrement and it cannot wrap below zero.
  if (_references <= 1)
  {
    _references = 0;
    delete this;
    return 0;
  }
  return --_references;
}

VyrQelTessCurve& VyrQelTessCurve::operator=(const VyrQelTessCurve& other)
{
  PointsChanged();
  _edge = other._edge;
  _owner = other._owner;
  _supportData = other._supportData;
  _coordinates = other._coordinates;
  _abscissa = other._abscissa;
  _numberOfPoints = other._numberOfPoints;
  _references = other._references;
  _kind = other._kind;
  _closed = other._closed;
  return *this;
}

VyrQelTessCurve* VyrQelTessCurve::Clone() const
{
  // The face definitions are not duplicated here, so a curve of that kind is refused with null.
  if (_kind == ByFaceNodes)
  {
    LogError(__LINE__, "\"Invalid Tesscurve type\"");
    return nullptr;
  }
  VyrQelTessCurve* copy = new VyrQelTessCurve(*this);
  // Cleared before anything is allocated, so that the copy does not hold the source's buffers when
  // there are no points to copy.
  copy->_supportData = nullptr;
  copy->_coordinates = nullptr;
  copy->_abscissa = nullptr;
  if (_numberOfPoints > 0 && _coordinates)
  {
    copy->_coordinates = new float[static_cast<std::size_t>(4 * _numberOfPoints)];
    // Takes the abscissas along with the points, so the lengths need no new computation; only the
    // pointer has to be set into the new buffer.
    std::memcpy(copy->_coordinates, _coordinates, sizeof(float) * static_cast<std::size_t>(4 * _numberOfPoints));
    copy->_abscissa = copy->_coordinates + 3 * _numberOfPoints;
  }
  if (_kind == OnTriangles && _supportData && _numberOfPoints > 0)
  {
    auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(_numberOfPoints)];
    // The copy has its own array, but its entries point to the same triangles as the source.
    std::memcpy(triangles, _supportData, sizeof(VyrQelTessTriangle*) * static_cast<std::size_t>(_numberOfPoints));
    copy->_supportData = triangles;
  }
  return copy;
}

// -- Plain access ----------------------------------------------------------------------------------

VyrQelTessTriangle** VyrQelTessCurve::GetTriangles() const
{
  return _kind == OnTriangles ? static_cast<VyrQelTessTriangle**>(_supportData) : nullptr;
}

// Only sets the flag; no point is added to join the ends. A flag that is already nonzero keeps its
// value.
void VyrQelTessCurve::SetClose()
{
  if (_closed == 0)
    _closed = 1;
}

int VyrQelTessCurve::SetOpen()
{
  // S_FALSE tells the caller that the curve was already open and nothing changed.
  if (_closed == 0)
    return S_FALSE;
  _closed = 0;
  return S_OK;
}

void VyrQelTessCurve::Dump() const
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print || !print->IsActive())
    return;
  print->TraPrint("Dump of TessCurve\n");
  print->TraPrint("Length of Curve : %f\n", _numberOfPoints > 0 && _abscissa ? _abscissa[_numberOfPoints - 1] : 0.0f);
  print->TraPrint("Number of points : %d\n", _numberOfPoints);
  for (int i = 0; i < _numberOfPoints && _coordinates; ++i)
    print->TraPrint("Point %d, %f, %f, %f\n", i, _coordinates[3 * i], _coordinates[3 * i + 1],
                    _coordinates[3 * i + 2]);
}

// The locator belongs to the points it was made from, so it is dropped whenever they change.
void VyrQelTessCurve::PointsChanged() const
{
  _locator.reset();
}

// Fills the abscissas with the length from the first point: (0,0,0), (3,4,0), (3,4,2) give 0, 5,
// 7. It must run after the coordinates are filled.
void VyrQelTessCurve::ComputeLengths()
{
  PointsChanged();
  if (_numberOfPoints <= 0 || !_coordinates)
    return;
  _abscissa = _coordinates + 3 * _numberOfPoints;
  _abscissa[0] = 0.0f;
  // Summed in double and rounded only when stored, so that float rounding does not build up along
  // a curve of many points.
  double sum = 0.0;
  for (int i = 1; i < _numberOfPoints; ++i)
  {
    double length2 = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      const double d = static_cast<double>(_coordinates[3 * i + k]) - static_cast<double>(_coordinates[3 * (i - 1) + k]);
      length2 += d * d;
    }
    sum += std::sqrt(length2);
    _abscissa[i] = static_cast<float>(sum);
  }
}
