// The 2D point on support: a point located on a triangle of the tessellated support.
#include "VyrQel2DPointOnSupport.h"

#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrMemoryPool.h"
#include "VyrQel2DPointOnSupportLocal.h"
#include "VyrQelCUV.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace VyrQel2DPointOnSupportLocal;

namespace
{
// Kept as a double and cast to int where IsATypeOf takes it; a whole number of this size passes
// through a double unchanged.
constexpr double kPlaneTypeCode = 0x6090004;
}  // namespace

namespace
{
// Looked up once: a pool lives as long as the program.
VyrMemoryPool& PoolOf2DPointOnSupport()
{
  // A function-local static is built on the first call, so a point created while other globals are
  // still being initialised finds the pool ready.
  static VyrMemoryPool& pool = VyrMemoryPool::Named("VyrQel2DPointOnSupport", sizeof(VyrQel2DPointOnSupport));
  return pool;
}
}  // namespace

// The pool of the class, named after it.
void* VyrQel2DPointOnSupport::operator new(std::size_t size)
{
  return PoolOf2DPointOnSupport().Allocate(size);
}

void VyrQel2DPointOnSupport::operator delete(void* storage)
{
  PoolOf2DPointOnSupport().Free(storage, sizeof(VyrQel2DPointOnSupport));
}

// -- Construction and copy ---------------------------------------------------------------------------

VyrQel2DPointOnSupport::VyrQel2DPointOnSupport() = default;

// The triangle is taken here mainly to tie the point to its support, since GetSupport goes through
// it. The point is not located by this: a Locate or Project call has to follow. Either argument
// may be null and is then skipped.
VyrQel2DPointOnSupport::VyrQel2DPointOnSupport(VyrQelTessSupport* support, const double xyz[3])
{
  if (support)
    _triangle = support->GetInitialTriangle(nullptr);
  if (xyz)
    VyrQelPointOnSupport::SetCoordinates(xyz);
}

// Copies share the triangle pointer. The point does not own its triangle, and the destructor
// merely clears the pointer.
VyrQel2DPointOnSupport::VyrQel2DPointOnSupport(const VyrQel2DPointOnSupport& other)
  : VyrQelPointOnSupport(other), _u(other._u), _v(other._v), _triangle(other._triangle),
    _projected(other._projected)
{
}

VyrQel2DPointOnSupport& VyrQel2DPointOnSupport::operator=(const VyrQel2DPointOnSupport& other)
{
  VyrQelPointOnSupport::operator=(other);
  _u = other._u;
  _v = other._v;
  _triangle = other._triangle;
  _projected = other._projected;
  return *this;
}

VyrQel2DPointOnSupport::~VyrQel2DPointOnSupport()
{
  _triangle = nullptr;
}

// Takes over everything, base state included, through operator=. An argument that As2D does not
// accept as a 2D point gives E_INVALIDARG and leaves this point unchanged.
HRESULT VyrQel2DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  const VyrQel2DPointOnSupport* point = As2D(other);
  if (!point)
    return E_INVALIDARG;
  *this = *point;
  return S_OK;
}

// Takes the place on the tessellation but not the coordinates, which stay those of this point.
// With withProjection at 0 this point also keeps its own _projected flag, whatever the new
// location is.
HRESULT VyrQel2DPointOnSupport::CopyLocation(const VyrQelPointOnSupport* other, int withProjection)
{
  const VyrQel2DPointOnSupport* point = As2D(other);
  if (!point)
    return E_INVALIDARG;
  _u = point->_u;
  _v = point->_v;
  _triangle = point->_triangle;
  if (withProjection)
    _projected = point->_projected;
  return S_OK;
}

// The caller owns the new point.
VyrQelPointOnSupport* VyrQel2DPointOnSupport::Clone() const
{
  return new VyrQel2DPointOnSupport(*this);
}

// Moves the coordinates alone. The triangle, _u, _v and _projected still describe the former place
// until the point is located again.
void VyrQel2DPointOnSupport::SetCoordinates(const double xyz[3])
{
  VyrQelPointOnSupport::SetCoordinates(xyz);
}

// -- Queries -------------------------------------------------------------------------------------------

int VyrQel2DPointOnSupport::GetSupportDimension() const
{
  return 2;
}

unsigned char VyrQel2DPointOnSupport::Is2DPointOnSupport() const
{
  return 1;
}

int VyrQel2DPointOnSupport::IsLocatedOnSupport() const
{
  // -1.0 in _u is the mark for "not located", the value ResetLocation stores. The test is exact,
  // so a slightly negative _u from a search still counts as located. A triangle alone proves
  // nothing, as an unlocated point can hold one.
  return _u != -1.0;
}

int VyrQel2DPointOnSupport::IsProjectedOnSupport() const
{
  return _projected;
}

// A point on a face has no curve parameter, so the answer is false with t set to 0.
bool VyrQel2DPointOnSupport::GetParamOnCurve(double& t) const
{
  t = 0.0;
  return false;
}

// The comparison is exact and tied to the triangle: two points at the same place on a shared edge,
// held through different triangles, are not equal. The base class has the last word.
unsigned char VyrQel2DPointOnSupport::IsEqual(const VyrQelPointOnSupport* other) const
{
  const VyrQel2DPointOnSupport* point = As2D(other);
  if (!point || point->_triangle != _triangle || point->_u != _u || point->_v != _v)
    return 0;
  return VyrQelPointOnSupport::IsEqual(other);
}

VyrQelTessFace* VyrQel2DPointOnSupport::GetTessFace() const
{
  return _triangle ? _triangle->face : nullptr;
}

// The support is not stored but reached through the triangle and its face. A point without a
// triangle therefore has no support, and the methods that begin with GetSupport fail for it.
VyrQelTessSupport* VyrQel2DPointOnSupport::GetSupport() const
{
  return _triangle && _triangle->face ? _triangle->face->GetSupport() : nullptr;
}

VyrFace* VyrQel2DPointOnSupport::GetFace(unsigned char evenWithoutCadFace) const
{
  const VyrQelTessFace* face = GetTessFace();
  return face ? face->GetFace(evenWithoutCadFace != 0) : nullptr;
}

// A missing triangle is logged as an error, whereas a triangle without a face returns null
// silently.
void* VyrQel2DPointOnSupport::GetOwner() const
{
  if (!_triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"invalid NULL _Tria \"", E_FAIL);
    return nullptr;
  }
  return _triangle->face ? _triangle->face->GetOwner() : nullptr;
}

double VyrQel2DPointOnSupport::GetTessTriMinEdgeLengthSqr() const
{
  // A squared length cannot be negative, so -1 stands for "no triangle".
  return _triangle ? _triangle->GetMinEdgeLengthSqr() : -1.0;
}

// Computes the position from the triangle and _u, _v, which can differ from the stored
// coordinates. Without a support xyz is left untouched, so the caller should initialise it.
void VyrQel2DPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  if (const VyrQelTessSupport* support = GetSupport())
  {
    const VyrQelTessCoordinates location{_u, _v, _triangle};
    support->GetGlobalCoordinates(&location, xyz);
  }
}

// Appends one cell and one path and keeps what the lists already hold. On E_FAIL neither list is
// changed.
HRESULT VyrQel2DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  const VyrQelTessSupport* support = GetSupport();
  if (!_triangle || !support || !support->GetSupportDefinition())
    return E_FAIL;
  if (!_triangle->face)
    return S_OK;
  cells.Append(_triangle->face->GetFace(true));
  paths.Append(support->GetSupportDefinition()->GetSupport());
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::EvalDirection(double direction[3]) const
{
  const VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_FAIL;
  support->EvalNormal({_u, _v, _triangle}, direction);
  return S_OK;
}

void VyrQel2DPointOnSupport::Dump() const
{
  VyrQelPointOnSupport::Dump();
}

// Takes the solid angle at the triangle node nearest to the stored coordinates. Returns -1 when
// the point is not located or no node is present.
double VyrQel2DPointOnSupport::GetSolidAngle() const
{
  if (!IsLocatedOnSupport() || !_triangle)
    return -1.0;
  const VyrMathVector position = ToVector(GetCoordinates());
  VyrQelTessNode* closest = nullptr;
  double best = kLargest;
  for (VyrQelTessNode* node : _triangle->nodes)
  {
    if (!node)
      continue;
    // Squared lengths are enough to find the nearest node and spare a square root.
    const double d = (node->Position() - position).SquareNorm();
    if (d < best)
    {
      best = d;
      closest = node;
    }
  }
  return closest ? VyrQelTessSupport::GetSolidAngle(closest, _triangle) : -1.0;
}

// Works in two stages: find the side or node of the triangle the point lies at, then walk over the
// neighbours to see whether the tess face ends there. A point inside the triangle gives S_OK with
// onBoundary at 0.
HRESULT VyrQel2DPointOnSupport::IsOnTessFaceBoundary(unsigned char& onBoundary) const
{
  onBoundary = 0;
  if (!IsLocatedOnSupport() || !_triangle || !_triangle->face || !_triangle->nodes[0] || !_triangle->nodes[1] ||
      !_triangle->nodes[2])
    return E_FAIL;
  constexpr double kLow = 1e-10;
  constexpr double kHigh = 0.9999999999;
  const double u = _u;
  const double v = _v;
  // _u is the weight of node 1, _v that of node 2 and w that of node 0. A weight near 0 puts the
  // point on the side opposite that node: side 0 joins nodes 0 and 1, side 1 nodes 1 and 2, side 2
  // nodes 2 and 0.
  const double w = 1.0 - u - v;
  const VyrMathVector e1 = _triangle->nodes[1]->Position() - _triangle->nodes[0]->Position();
  const VyrMathVector e2 = _triangle->nodes[2]->Position() - _triangle->nodes[0]->Position();
  const double a = e1 * e1;
  const double b = e1 * e2;
  const double c = e2 * e2;
  int side = -1;  // the side the point lies on
  int node = -1;  // or the node it lies at
  if (u < kLow)
  {
    // The point is u*e1 + v*e2 from node 0, so its projection on e2, as a fraction of that side,
    // is v + u*b/c. With u = 0 and v = 0.4, t is 0.4 and the point lies within side 2; v = 1 gives
    // node 2 and v = 0 node 0. A side of zero length falls back to v.
    const double t = c > 0.0 ? u * b / c + v : v;
    if (t > kLow)
    {
      side = 2;
      if (t >= kHigh)
        node = 2;
    }
    else
      node = 0;
  }
  // Skipped once side 2 or node 2 is found. A point put at node 0 above is still tested here,
  // since it may prove to lie along side 0.
  if (v < kLow && side != 2 && node != 2)
  {
    const double t = a > 0.0 ? v * b / a + u : u;
    if (t >= kLow)
    {
      side = 0;
      if (t > kHigh)
        node = 1;
    }
    else
      node = 0;
  }
  if (w < kLow && side != 0 && side != 2 && node != 0 && node != 2)
  {
    const double denominator = a + c - 2.0 * b;
    // t runs from 0 at node 2 to 1 at node 1, and the denominator is the squared length of side 1.
    const double t = denominator > 0.0 ? (c - b) * w / denominator + u : u;
    if (t >= kLow)
    {
      side = 1;
      if (t > kHigh)
        node = 1;
    }
    else
      node = 2;
  }
  if (side < 0 && node < 0)
    return S_OK;
  // Around a side: the walk across the ring of that side stays on this tess face.
  auto walk = [this](int start) {
    const VyrQelTessTriangle* current = _triangle;
    int currentSide = start;
    for (int guard = 0; guard < 100000; ++guard)
    {
      const VyrQelTessTriangle* next = current->neighbours[currentSide];
      const int code = current->GetEdge(currentSide);
      // The tess face ends where there is no neighbour, where the neighbour belongs to another
      // face, or where the edge code is 3. Any other code serves as the side to cross next, so 3
      // must be caught before it is used as an index.
      if (!next || next->face != _triangle->face || code == 3)
        return true;
      // Back at the starting triangle without meeting an edge of the face: the point is interior
      // here.
      if (next == _triangle)
        return false;
      current = next;
      currentSide = code;
    }
    // The guard bounds a walk that never returns to its start; it then counts as not on the
    // boundary.
    return false;
  };
  bool boundary = false;
  // A node takes precedence over a side. The two sides that meet at node n are n and (n + 2) % 3:
  // for node 0, sides 0 and 2.
  if (node >= 0)
    boundary = walk(node) || walk((node + 2) % 3);
  else
    boundary = walk(side);
  onBoundary = boundary ? 1 : 0;
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::EvalMainCurvatureAndDirection(double& k1, double& k2, VyrMathVector& d1,
                                                              VyrMathVector& d2, unsigned char& surfaceTypeFlag) const
{
  surfaceTypeFlag = 0;
  // Doubles near 1e15 lie 0.125 apart, so this is the last one below 1e15. It stays in k1 and k2
  // when a check below fails, so the caller must test the result before using them.
  k1 = k2 = 1e15 - 0.125;
  d1 = VyrMathVector();
  d2 = VyrMathVector();
  const VyrQelTessFace* face = GetTessFace();
  if (!IsLocatedOnSupport() || !_triangle || !face || !face->HasCadFace() || !face->GetFace(false))
    return VYR_FAIL("the point is not located, or its face has no CAD face");
  VyrSurface* surface = face->GetFace(false)->GetSurface();
  if (!surface || !_triangle->nodes[0] || !_triangle->nodes[1] || !_triangle->nodes[2])
    return VYR_FAIL("the CAD face has no surface, or the triangle lacks a node");
  // Set before the curvatures are computed, so the flag is valid even if that computation fails.
  surfaceTypeFlag = surface->IsATypeOf(static_cast<int>(kPlaneTypeCode)) ? 1 : 0;
  double su = 0.0;
  double sv = 0.0;
  SurfaceParameters(_triangle, _u, _v, su, sv);
  const HRESULT hr = VyrQelMath::ComputePrincipalCurvatures(surface, VyrSurParam(su, sv, surface), k1, k2, d1, d2);
  // Success codes other than S_OK are folded into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

// Measures how far the stored coordinates are from the current triangle, without moving the point.
// Returns 1 when within the tolerance; a missing triangle or node gives 0 and kLargest.
int VyrQel2DPointOnSupport::CheckPosition(double tolerance, double* distance)
{
  if (!_triangle || !_triangle->nodes[0] || !_triangle->nodes[1] || !_triangle->nodes[2])
  {
    if (distance)
      *distance = kLargest;
    return 0;
  }
  double corners[3][3];
  for (int k = 0; k < 3; ++k)
    _triangle->nodes[k]->Position().GetCoord(corners[k]);
  double foot[3];
  double distances[3] = {0.0, 0.0, 0.0};
  VyrQelMath::TrianglePointProjection(corners[0], corners[1], corners[2], GetCoordinates(), foot, distances);
  if (distance)
    *distance = std::sqrt(distances[0]);
  // distances[0] is a squared distance, hence the square root above and the squared tolerance
  // here. At 0.05 from the triangle with a tolerance of 0.1, 0.0025 <= 0.01 gives 1.
  return distances[0] <= tolerance * tolerance ? 1 : 0;
}

// -- Location --------------------------------------------------------------------------------------------

VyrQelTessCoordinates VyrQel2DPointOnSupport::SearchStart() const
{
  if (IsLocatedOnSupport())
    return {_u, _v, _triangle};
  return {0.0, 0.0, nullptr};
}

// Commits the result of a search. The projection flag is cleared because it belonged to the former
// place, which lets ProjectOnGeometry run again. With move false the coordinates stay where they
// were.
void VyrQel2DPointOnSupport::TakeLocation(const VyrQelTessCoordinates& location, const double position[3], bool move)
{
  _u = location.u;
  _v = location.v;
  _triangle = location.triangle;
  _projected = 0;
  if (move)
    VyrQelPointOnSupport::SetCoordinates(position);
}

// Unlike TakeLocation, this leaves _projected and the coordinates alone; callers reset them when
// needed.
void VyrQel2DPointOnSupport::SetTessCoordinates(VyrQelTessCoordinates location)
{
  _u = location.u;
  _v = location.v;
  _triangle = location.triangle;
}

HRESULT VyrQel2DPointOnSupport::LocateOnSupport(double* distance, int mode)
{
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  // An active grid takes precedence, and mode then has no effect.
  if (support->IsGridActive() && support->GetGrid())
    return LocateOnSupportFromGrid(nullptr, support->GetGrid(), 1, distance);
  return LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), mode, 1, distance);
}

HRESULT VyrQel2DPointOnSupport::LocateOnSupport(VyrQelTessFace* face, int mode, int update, double* distance)
{
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  // A walk needs a starting triangle, so a point that is not located falls back to a full search.
  if (mode == static_cast<int>(VyrQelTessSearchMode::Walk) && !IsLocatedOnSupport())
    mode = static_cast<int>(VyrQelTessSearchMode::FullOnInternal);
  VyrQelTessCoordinates location = SearchStart();
  double found[3] = {0.0, 0.0, 0.0};
  // update carries two choices. Values of 2 and more turn on the last argument of the search; 1, 3
  // and more, and negative values also move the point to the place found. So 0 and 2 store the
  // location but keep the coordinates.
  const double d = support->GetLocalCoordinates(GetCoordinates(), &location, face, mode, found, update >= 2 ? 1 : 0);
  // kLargest or more means that nothing was found. The search worked on local copies, so the point
  // keeps its former location.
  if (d >= kLargest)
  {
    if (distance)
      *distance = kLargest;
    return VYR_FAIL("the point could not be located on the support");
  }
  TakeLocation(location, found, update == 1 || update >= 3 || update < 0);
  if (distance)
    *distance = d;
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::LocateOnSupport(VyrQelTessTriangle* triangle, double* distance, int onTriangle)
{
  if (!triangle)
    return E_INVALIDARG;
  // The support comes from the point's own triangle, not from the one passed in, so the point must
  // already hold a triangle.
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  if (onTriangle)
  {
    // A triangle that lacks a node has no local coordinates: the point stays as it was.
    if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    {
      if (distance)
        *distance = kLargest;
      return VYR_FAIL("the triangle lacks a node");
    }
    double weights[3] = {0.0, 0.0, 0.0};
    support->ComputePositionOnTriangle(GetCoordinates(), triangle, weights);
    const VyrQelTessCoordinates location{weights[0], weights[1], triangle};
    double position[3] = {0.0, 0.0, 0.0};
    support->GetGlobalCoordinates(&location, position);
    // Measured before TakeLocation, which overwrites the coordinates the distance starts from.
    const double d = (ToVector(GetCoordinates()) - ToVector(position)).Norm();
    TakeLocation(location, position, true);
    if (distance)
      *distance = d;
    return S_OK;
  }
  // Here the given triangle is just the start of the search, and the result may lie on another
  // one. With onTriangle set, the branch above keeps the point on the given triangle.
  VyrQelTessCoordinates location = SearchStart();
  location.triangle = triangle;
  double found[3] = {0.0, 0.0, 0.0};
  const double d = support->GetLocalCoordinates(GetCoordinates(), &location, nullptr, 0, found, 0);
  if (d >= kLargest)
  {
    if (distance)
      *distance = kLargest;
    return VYR_FAIL("the point could not be located on the triangle");
  }
  TakeLocation(location, found, true);
  if (distance)
    *distance = d;
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::LocateOn2DSupport(double* xyz, double, int mode)
{
  if (!xyz)
    return E_INVALIDARG;
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  // Stored before the search, so the point keeps xyz even when the search fails.
  VyrQelPointOnSupport::SetCoordinates(xyz);
  // A walk alone needs a start of the point's own; from nowhere it may stop far from the point.
  if (mode == static_cast<int>(VyrQelTessSearchMode::Walk) && !IsLocatedOnSupport())
    mode = static_cast<int>(VyrQelTessSearchMode::FullOnInternal);
  VyrQelTessCoordinates location = SearchStart();
  double found[3] = {0.0, 0.0, 0.0};
  if (support->GetLocalCoordinates(xyz, &location, nullptr, mode, found, 0) >= kLargest)
    return VYR_FAIL("the point could not be located on the support");
  // No move: the point stays at xyz and does not jump to the place found on the support.
  TakeLocation(location, found, false);
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::LocateOnSupportFromGrid(VyrQelGrid* grid, double* distance)
{
  if (!grid)
    return E_INVALIDARG;
  return LocateOnSupportFromGrid(nullptr, grid, 1, distance);
}

HRESULT VyrQel2DPointOnSupport::LocateOnSupportFromGrid(VyrQelTessFace* face, VyrQelGrid* grid, int update,
                                                        double* distance)
{
  if (!grid)
    return E_INVALIDARG;
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  VyrQelTessCoordinates location = SearchStart();
  double found[3] = {0.0, 0.0, 0.0};
  const double d = support->GetLocalCoordinates(GetCoordinates(), face, grid, &location, found);
  if (d >= kLargest)
  {
    if (distance)
      *distance = kLargest;
    return VYR_FAIL("the point could not be located through the grid");
  }
  // Any nonzero update moves the point; the finer values of the face overload have no meaning
  // here.
  TakeLocation(location, found, update != 0);
  if (distance)
    *distance = d;
  return S_OK;
}

HRESULT VyrQel2DPointOnSupport::ProjectOnSupport(double* direction, double maxDistance, double* distance)
{
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return E_UNEXPECTED;
  // The projection starts from an empty location, so the former place has no influence on the
  // result.
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  double found[3] = {0.0, 0.0, 0.0};
  const double d = support->GetDirProjCoordinates(GetCoordinates(), direction, maxDistance, &location, found);
  if (d >= kLargest)
  {
    if (distance)
      *distance = kLargest;
    return VYR_FAIL("the projection along the direction reaches no face of the support");
  }
  TakeLocation(location, found, true);
  if (distance)
    *distance = d;
  return S_OK;
}

// May change the triangle and its parameters, but neither the coordinates nor the projection flag.
void VyrQel2DPointOnSupport::FindAllowablePosition()
{
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return;
  VyrQelTessCoordinates location{_u, _v, _triangle};
  support->FindAllowablePosition(&location);
  SetTessCoordinates(location);
}

// Marks the point as not located but leaves it a triangle, so that GetSupport still works and it
// can be located again. With a null support the former triangle stays. The coordinates are kept.
void VyrQel2DPointOnSupport::ResetLocation(VyrQelTessSupport* support)
{
  _projected = 0;
  _u = -1.0;
  _v = -1.0;
  if (support)
    _triangle = support->GetInitialTriangle(nullptr);
}

void VyrQel2DPointOnSupport::ResetProjection()
{
  _projected = 0;
}

// Tells whether location lies on an active face with a support, after asking support for another
// place if it does not. The point itself is not touched, but location may have been changed even
// when the result is 0.
int VyrQel2DPointOnSupport::FindPosition(VyrQelTessSupport* support, VyrQelTessCoordinates* location) const
{
  if (!support || !location)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"invalid NULL support \"", E_FAIL);
    return 0;
  }
  if (!location->triangle || !location->triangle->face)
    return 0;
  if (location->triangle->face->GetSupport() && location->triangle->face->IsActive())
    return 1;
  support->FindAllowablePosition(location);
  const VyrQelTessTriangle* triangle = location->triangle;
  return triangle && triangle->face && triangle->face->GetSupport() && triangle->face->IsActive() ? 1 : 0;
}
