/*
 * Keeps the support points behind an element's nodes next to the numeric geometry of the base
 * engine. One access object shared by all engines turns a point into coordinates or a normal, so
 * it has to be set before Init, SetCoordinates or GetGeometryNormal can succeed. A point pointer
 * is stored only after the base engine has been given the matching coordinates.
 */
#include "VyrQelGeometricalEnginePub.h"

#include "VyrIQelConnectivity.h"

#include <array>

namespace
{
// Held as a bare pointer that is not deleted here, so the object must outlive its use by the
// engines.
const VyrQelGeometricalEnginePub::PointAccess* thePointAccess = nullptr;
constexpr int kMaxNodes = 27;
}  // namespace

void VyrQelGeometricalEnginePub::SetPointAccess(const PointAccess* access) { thePointAccess = access; }

const VyrQelGeometricalEnginePub::PointAccess* VyrQelGeometricalEnginePub::GetPointAccess()
{
  return thePointAccess;
}

// The connectivity is dereferenced here and so must not be null. The slots start as null, which
// GetPoint returns as is and GetGeometryNormal reports as E_FAIL.
VyrQelGeometricalEnginePub::VyrQelGeometricalEnginePub(const VyrIQelConnectivity* connectivity)
    : VyrQelGeometricalEngine(connectivity),
      _points(static_cast<std::size_t>(connectivity->GetNumberOfNodes()), nullptr)
{}

VyrQelGeometricalEnginePub::~VyrQelGeometricalEnginePub() = default;

HRESULT VyrQelGeometricalEnginePub::Init(VyrQelPointOnSupport* const* points)
{
  if (!points)
    return E_INVALIDARG;
  if (!thePointAccess)
    return E_UNEXPECTED;
  const int count = GetNumberOfNodes();
  // All coordinates are gathered locally first, so a null point at any index returns before the
  // base engine or _points is touched.
  std::array<std::array<double, 3>, kMaxNodes> xyz{};
  std::array<const double*, kMaxNodes> coordinates{};
  for (int i = 0; i < count; ++i)
  {
    const auto index = static_cast<std::size_t>(i);
    if (!points[i])
      return E_INVALIDARG;
    VYR_TRY(thePointAccess->GetCoordinates(points[i], xyz[index].data()));
    coordinates[index] = xyz[index].data();
  }
  VYR_TRY(VyrQelGeometricalEngine::Init(coordinates.data()));
  std::copy(points, points + count, _points.begin());
  return S_OK;
}

HRESULT VyrQelGeometricalEnginePub::SetCoordinates(int localIndex, VyrQelPointOnSupport* point)
{
  if (localIndex < 0 || localIndex >= GetNumberOfNodes() || !point)
    return E_INVALIDARG;
  if (!thePointAccess)
    return E_UNEXPECTED;
  double xyz[3];
  VYR_TRY(thePointAccess->GetCoordinates(point, xyz));
  VYR_TRY(VyrQelGeometricalEngine::SetCoordinates(localIndex, xyz));
  _points[static_cast<std::size_t>(localIndex)] = point;
  Invalidate();  // the point's geometry may have changed where its coordinates did not
  return S_OK;
}

VyrQelPointOnSupport* VyrQelGeometricalEnginePub::GetPoint(int localIndex) const
{
  if (localIndex < 0 || localIndex >= GetNumberOfNodes())
    return nullptr;
  return _points[static_cast<std::size_t>(localIndex)];
}

HRESULT VyrQelGeometricalEnginePub::GetGeometryNormal(int localIndex, double normal[3]) const
{
  if (localIndex < 0 || localIndex >= GetNumberOfNodes() || !normal)
    return E_INVALIDARG;
  VyrQelPointOnSupport* point = _points[static_cast<std::size_t>(localIndex)];
  if (!point || !thePointAccess)
    return E_FAIL;
  return thePointAccess->GetNormal(point, _geometry, normal);
}
