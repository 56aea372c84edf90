// The surface mesher's size map: the global map made from the mesh size, the sags and the growth
// ratio, and the local sizes written into it from the user's local size specifications.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrHandle.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStudio.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The one shape whose sags lead to a checked, user-given minimum size, and the one that can be
// left without a size map by a switch.
constexpr int kTriangles = 1;
// A mesh size of 50 gives a minimum of 0.5.
constexpr double kQuadMinSizeRatio = 0.01;  // of the mesh size
constexpr double kQuadLimitRatio = 2.5;
// A local size of 5 allows a minimum of 0.5, unless the studio's own minimum is lower.
constexpr double kLocalMinSizeRatio = 0.1;  // of a local size
constexpr const char* kLocalSizeType = "VyrQelLocalSpecLocalSize";

// CreateSizeMap gives a map to these shapes and to triangles; any other shape value clears the
// studio's map.
bool IsQuadShape(int shape)
{
  return shape == 2 || shape == 3 || shape == 6;
}

// "SurfaceMeshERR_0007" on the mesh part: the sizes asked for cannot make a size map.
HRESULT ReportInconsistentSizes(VyrIQelMeshPart* part)
{
  // The creating reference is released once the error is registered. The fixed E_FAIL lets the
  // caller report and return in one statement.
  VyrQelError* error = new VyrQelError("SurfaceMeshERR_0007", "VyrQelMeshersError");
  error->SetInformationOnErrorType(2);
  error->Register(part);
  error->Release();
  return E_FAIL;
}

// A decimal number read from a switch's value, 0 when the switch is off or reads no number.
double SwitchNumber(const VyrSwitch& option)
{
  // strtod reads the leading number and gives 0.0 if there is none, so callers can treat 0 as no
  // value given.
  const char* text = option.Value();
  return text ? std::strtod(text, nullptr) : 0.0;
}
}  // namespace

HRESULT VyrQelSurfaceMesherADP::CreateSizeMap()
{
  if (!_studio)
    return E_UNEXPECTED;
  // A reference to the member, not a copy: the MinSize settled here is stored, and SetLocalSizes
  // reads it if it has to make a map itself.
  VyrQelStMesherParameters& p = _parameters;
  const double growth = GetGrowthRatio();
  // A sag that is switched off goes to the map as 0.0, whatever value is still stored for it.
  const double absoluteSag = p.AbsoluteSag ? p.AbsoluteSagValue : 0.0;
  const double proportionalSag = p.ProportionalSag ? p.ProportionalSagValue : 0.0;
  const bool withSag = p.AbsoluteSag || p.ProportionalSag;
  bool wanted = true;
  if (!withSag)
  {
    p.MinSize = 0.0;
    static const VyrSwitch noSizeMap("VyrQelWithNoSizeMap");
    // The switch is consulted when no sag is asked for, and its answer counts for triangles alone;
    // quadrangles get their map in either case.
    wanted = !noSizeMap.IsOn();
  }
  else
    p.MinSize = p.MinSizeForSagsValue;

  const bool triangles = p.ElementShape == kTriangles;
  if (!triangles && !IsQuadShape(p.ElementShape))
    return _studio->SetSizeMap(nullptr);
  if (triangles && !wanted)
    return _studio->SetSizeMap(nullptr);

  bool invalid = false;
  // Each sag is checked just when it is in use. The minimum has to be strictly below the mesh
  // size, so 10 for both is refused, while a growth ratio of exactly 1 is accepted.
  if (triangles && withSag)
    invalid = p.MeshSize <= p.MinSize || p.MinSize <= 0.0 || (p.AbsoluteSag && p.AbsoluteSagValue <= 0.0) ||
              (p.ProportionalSag && p.ProportionalSagValue <= 0.0) || growth < 1.0;
  else
  {
    // Without a sag, and always for quadrangles, the minimum is a hundredth of the mesh size.
    p.MinSize = p.MeshSize * kQuadMinSizeRatio;
    // As the minimum is derived from the mesh size, the first two tests come down to a positive
    // mesh size: 0 gives a minimum of 0 and is refused.
    invalid = p.MeshSize <= p.MinSize || p.MinSize <= 0.0 || growth < 1.0;
  }
  if (invalid)
    return ReportInconsistentSizes(_meshPart);

  VyrQelTessSupport* support = _studio->GetGeomSupport();
  auto* made = new (std::nothrow) VyrQelTessSizeMap(support, p.MinSize, p.MeshSize, absoluteSag, proportionalSag);
  if (!made)
    return E_OUTOFMEMORY;
  VyrHandle<VyrIQelSizeMap> map;
  // Attach takes over the reference that came with new, so the early returns below do not leak the
  // map.
  map.Attach(made);
  // Triangles get the growth ratio just when size progression is asked for, quadrangles without
  // condition.
  if (!triangles || p.SizeProgression)
    VYR_TRY(map->SetTransitionSpeed(growth));
  VYR_TRY(_studio->SetSizeMap(map.Get()));
  if (!triangles)
    _studio->SetLimitRatioForSizeMap(kQuadLimitRatio);
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::SetLocalSizes()
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = _studio->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the studio has no geometric support");
  const VyrQelStMesherParameters& p = _parameters;
  const double growth = GetGrowthRatio();

  // The map set by CreateSizeMap is reused if there is one. Otherwise a plain one without sags is
  // made from the mesh size and the stored minimum.
  VyrHandle<VyrIQelSizeMap> map(_studio->GetSizeMap());
  if (!map)
  {
    auto* made = new (std::nothrow) VyrQelTessSizeMap(support, p.MinSize, p.MeshSize, 0.0, 0.0);
    if (!made)
      return E_OUTOFMEMORY;
    VyrHandle<VyrBaseUnknown> held;
    held.Attach(made);
    map = VyrHandle<VyrIQelSizeMap>(held.Get());
    if (!map)
      return VYR_FAIL("the new size map has no size map interface");
  }
  VYR_TRY(map->Reset());
  // Collects the lowest minimum over the specifications. The studio's own value is left alone
  // until the loop is over, so every specification is compared with the same starting minimum.
  double runningMinimum = _studio->GetMinMeshSize(1);

  // Spatial regions are groups of the mesh part's group manager; the host gives a mesh part no
  // group manager, so a request for them cannot be met.
  static const VyrSwitch spatial("VyrQelLocalSizeSpatial");
  if (spatial.IsOn())
    return VYR_FAIL("local sizes on spatial regions need a group manager, which the part has not");

  VyrHandle<VyrIQelLocalSpecificationAccess> access(static_cast<VyrBaseUnknown*>(this));
  if (!access)
    return VYR_FAIL("the mesher has no local specification access");
  VyrListValVyrBaseUnknown_var specifications;
  VYR_TRY(access->GetSpecifications(kLocalSizeType, specifications));
  const int count = specifications.Size();
  // Without specifications the method ends before the map is handed to the studio, so a map made
  // above is dropped with its handle.
  if (count == 0)
    return S_OK;

  static const VyrSwitch localMinSize("VyrQelLocalMinSize");
  const double minimumOverride = SwitchNumber(localMinSize);

  for (const VyrBaseUnknown_var& object : specifications)
  {
    VyrIQelLocalSpecification_var local(object);
    if (!local)
      continue;
    double size = 0.0;
    local->GetAttribute("SizeValue", size);
    // Written as a negation so that a NaN is skipped together with zero and negative sizes.
    if (!(size > 0.0))
      continue;
    int sagKind = 0;
    double sag = 0.0;
    local->GetAttribute("AbsoluteSag", sagKind);
    if (sagKind == 2)
      local->GetAttribute("AbsoluteSagValue", sag);
    // With a studio minimum of 0.2, a size of 5 gives min(0.5, 0.2) = 0.2 and a size of 1 gives
    // 0.1. A positive switch value replaces the result, even when it is larger.
    double localMinimum = std::min(size * kLocalMinSizeRatio, _studio->GetMinMeshSize(1));
    if (minimumOverride > 0.0)
      localMinimum = minimumOverride;
    runningMinimum = std::min(runningMinimum, localMinimum);

    VyrQelListOfPath paths;
    if (FAILED(local->GetSupports("ConnectorList", paths)))
      continue;
    VyrListPtrVyrCell cells;
    // The cells of all the paths are collected before any size is written, so a specification with
    // one unresolved support is skipped whole and not applied in part.
    bool resolved = true;
    for (int i = 1; i <= paths.Size() && resolved; ++i)
      resolved = SUCCEEDED(VyrQelPathServices::GetCellsOfSupport(paths[i], cells, nullptr, -1, 0, 0, 0));
    if (!resolved)
      continue;
    for (VyrCell* cell : cells)
    {
      if (!cell)
        continue;
      // Faces and edges take a size. Cells of other dimensions, and those without a counterpart in
      // the tessellation, are passed over.
      if (cell->GetDimension() == 2)
      {
        if (const VyrQelTessFace* face = support->GetTessFace(static_cast<VyrFace*>(cell)))
          map->SetSizeOnFace(face, size, sag, 0.0, localMinimum);
      }
      else if (cell->GetDimension() == 1)
      {
        if (const VyrQelTessCurve* curve = support->GetTessCurve(static_cast<VyrEdge*>(cell)))
          map->SetSizeOnCurve(curve, size, sag, 0.0, localMinimum);
      }
    }
  }

  // The studio's minimum can go down here but not up, so that it covers the smallest local size.
  if (runningMinimum < _studio->GetMinMeshSize(1))
    _studio->SetMinMeshSize(runningMinimum);
  VYR_TRY(map->SetTransitionSpeed(growth));
  VYR_TRY(map->SetSizeImposed(1));
  // Needed when the map was made in this method, as the studio does not know it yet.
  VYR_TRY(_studio->SetSizeMap(map.Get()));
  for (VyrTrace* channel : {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef})
    if (channel)
      channel->TraPrint("%d local size specifications, growth ratio = %.3f\n", count, growth);
  return S_OK;
}
