// A point on support bound to a topological vertex: it does not move, and answers the vertex's
// geometry and coordinates.
#include "VyrQelTop0DPointOnSupport.h"

#include "VyrMathVector.h"
#include "VyrMemoryPool.h"
#include "VyrQelList.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kSource = "VyrQelTop0DPointOnSupport";
}  // namespace

namespace
{
// Looked up once: a pool lives as long as the program.
VyrMemoryPool& PoolOfTop0DPointOnSupport()
{
  // A local static is set up at the first call, so the pool can be used whatever order the
  // program's files are initialised in.
  static VyrMemoryPool& pool =
      VyrMemoryPool::Named("VyrQelTop0DPointOnSupport", sizeof(VyrQelTop0DPointOnSupport));
  return pool;
}
}  // namespace

void* VyrQelTop0DPointOnSupport::operator new(std::size_t size)
{
  return PoolOfTop0DPointOnSupport().Allocate(size);
}

void VyrQelTop0DPointOnSupport::operator delete(void* storage)
{
  // The size given back is that of this class, so a larger class derived from it needs its own
  // pair of operators.
  PoolOfTop0DPointOnSupport().Free(storage, sizeof(VyrQelTop0DPointOnSupport));
}

// The base gets a null edge: a vertex point has an edge only after SetBoundaryPosition or Copy
// gives it one.
VyrQelTop0DPointOnSupport::VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, VyrQelTessSupport* support)
    : VyrQelTop1DPointOnSupport(nullptr, support),
      _Vertex(vertex)
{}

VyrQelTop0DPointOnSupport::VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, const VyrQel2DPointOnSupport* location)
    : VyrQelTop1DPointOnSupport(nullptr, 0.0, location),
      _Vertex(vertex)
{}

// Only the pointer is cleared: the point does not own its vertex.
VyrQelTop0DPointOnSupport::~VyrQelTop0DPointOnSupport() { _Vertex = nullptr; }

HRESULT VyrQelTop0DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  const auto* point = dynamic_cast<const VyrQelTop0DPointOnSupport*>(other);
  // The cast of a null gives a null, so it may precede this test.
  if (!other || other->GetSupportDimension() != 0 || !point)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
  // The base accepts dimensions below 2, so a vertex point passes there; it copies the location,
  // abscissa, edge and index.
  VYR_TRY(VyrQelTop1DPointOnSupport::Copy(other));
  _Vertex = point->_Vertex;
  return S_OK;
}

// The clone takes the vertex and the 2D location but starts without an edge and at abscissa 0.0,
// unlike Copy, which carries both over. The caller owns it.
VyrQelPointOnSupport* VyrQelTop0DPointOnSupport::Clone() const { return new VyrQelTop0DPointOnSupport(_Vertex, this); }

HRESULT VyrQelTop0DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  return _Vertex ? _Vertex->GetGeometries(paths, cells) : E_FAIL;
}

double VyrQelTop0DPointOnSupport::Displace(const double[3], double, double*, VyrQelPointOnSupport::DistanceMode)
{
  return 0.0;
}

void VyrQelTop0DPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  if (!_Vertex)
  {
    GetCoordinates(xyz);  // the stored coordinates
    return;
  }
  _Vertex->GetGeometricCoor(xyz);
}

HRESULT VyrQelTop0DPointOnSupport::GetDirection(double direction[3]) const
{
  // The zero vector comes with S_OK, so a caller must test its length before dividing by it.
  direction[0] = direction[1] = direction[2] = 0.0;
  return S_OK;
}

void VyrQelTop0DPointOnSupport::GetGeometry(VyrQelPath*& path, VyrCell*& cell) const
{
  path = nullptr;
  cell = nullptr;
  if (_Vertex)
    _Vertex->GetGeometry(cell, path);
}

HRESULT VyrQelTop0DPointOnSupport::LocateOnSupport(double* distance, int)
{
  if (!_Vertex)
    return E_UNEXPECTED;
  // Clears the projected mark, without which ProjectOnGeometry would answer S_FALSE at once.
  ResetProjection();
  const VyrQel2DPointOnSupport* location = _Vertex->GetPointOnSupport();
  // Measured first, because the steps below overwrite this point's coordinates.
  if (distance)
    *distance = (VyrMathVector(GetCoordinates()) - VyrMathVector(location->GetCoordinates())).Norm();
  if (location->Is2DPointOnSupport())
    VyrQel2DPointOnSupport::operator=(*location);
  double xyz[3];
  // Written last, so that the vertex's geometric position stands whatever the assignment above
  // brought.
  _Vertex->GetGeometricCoor(xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
  return S_OK;
}

int VyrQelTop0DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport* other, int side)
{
  if (!other)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
    return 0;
  }
  const auto* point = dynamic_cast<const VyrQelTop1DPointOnSupport*>(other);
  // The dimension is tested as well as the type because a vertex point also passes the cast. Such
  // a point changes nothing and still gives 1.
  if (other->GetSupportDimension() != 1 || !point)
    return 1;
  // The edge is bound before the checks below, so it stays bound even when 0 is returned.
  _Edge = point->GetEdge();
  if (!_Vertex)
    return 0;
  if (!_Edge)
    return 1;
  VyrQelTopVertex* current = _Vertex->GetCurrentVertex();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  // The side decides only on a loop, where start and end are one vertex, or when the vertex is
  // neither end. Otherwise the vertex found at an end overrides it. A side of 0 counts as the end.
  bool atEnd = side >= 0;
  if (start != end)
  {
    if (current == start)
      atEnd = false;
    else if (current == end)
      atEnd = true;
  }
  if (!atEnd)
  {
    _Abscissa = 0.0;
    return 1;
  }
  const VyrQelTessCurve* curve = _Edge->GetCurveOnSupport();
  if (!curve)
    return 0;
  _Abscissa = curve->GetNumberOfPoints() > 0 ? curve->GetLength(curve->GetNumberOfPoints() - 1) : 0.0;
  return 1;
}

HRESULT VyrQelTop0DPointOnSupport::ProjectOnGeometry(double tolerance, VyrQelCUV* cuv)
{
  VyrQelTessSupport* support = GetSupport();
  if ((support && support->IsOutsideGeometry()) || IsProjectedOnSupport())
    return S_FALSE;
  // Marked before the checks, so a failed attempt is not repeated until the mark is reset.
  MarkProjected();
  if (tolerance < 0.0)
    return E_INVALIDARG;
  if (!_Vertex)
    return VYR_FAIL("the point lies on no vertex");
  if (_Vertex->HasStatus(VyrQelTopVertexStatus::NotProjected))
    return S_OK;
  VyrQelTopManager* manager = _Vertex->GetTopManager();
  if (!manager || !manager->GetTessSupport())
    return VYR_FAIL("no topology manager or no tessellated support");
  VyrQelList<VyrQelTopGeometryData> records;
  if (FAILED(_Vertex->GetGeometries(records)))
  {
    // The records belong to this method until ProjectOnRecords takes them over, so a failed read
    // must delete those already made.
    for (int i = 0; i < records.Size(); ++i)
      delete records[i];
    return VYR_FAIL("the vertex's geometries could not be read");
  }
  return ProjectOnRecords(*manager->GetTessSupport(), records, tolerance, cuv, true);
}
