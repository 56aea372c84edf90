// The one support built from the first mesh part (or studio) offered that can carry it.
#include "VyrQelTessMPSupportManager.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelElementServices.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"

#include <memory>
#include <new>

// Holds at most one support, built from the first mesh part or studio whose build succeeds. For a
// mesh part, each AddSupport form runs the same checks, records the part in a list and only then
// calls the ComputeTessSupport form that takes the same arguments. A part whose build fails stays
// in that list and is refused if offered again, while other parts may still be tried. The support
// and the list belong to the manager and are deleted with it.
VyrQelTessMPSupportManager::VyrQelTessMPSupportManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessMPSupportManager");
}

VyrQelTessMPSupportManager::~VyrQelTessMPSupportManager()
{
  delete _support;
  delete _meshParts;
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessMPSupportManager");
}

// One element of dimension 2 is enough: the scan stops at the first, so a part that mixes lines
// and faces qualifies, while an empty part does not.
bool VyrQelTessMPSupportManager::IsValidSupport(VyrIQelMeshPart* meshPart) const
{
  if (!meshPart)
    return false;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(meshPart))
    if (element && VyrQelElementServices::GetElementDimension(element) == 2)
      return true;
  return false;
}

bool VyrQelTessMPSupportManager::WasTried(VyrIQelMeshPart* meshPart) const
{
  // The list does not exist before the first attempt, so nothing counts as tried until then.
  return _meshParts && _meshParts->Locate(meshPart) > 0;
}

namespace
{
// The checks that every form of AddSupport makes first: S_OK when the part may be tried.
HRESULT MayTry(VyrIQelMeshPart* meshPart, bool built, bool valid, bool tried)
{
  if (!meshPart)
    return E_INVALIDARG;
  // S_FALSE passes SUCCEEDED, so a caller must compare with S_OK to tell a build from a refusal.
  if (built || !valid || tried)
    return S_FALSE;
  return S_OK;
}
}  // namespace

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelMeshPart* meshPart)
{
  // All arguments are evaluated before the checks, so the elements are scanned even when a support
  // already exists.
  const HRESULT may = MayTry(meshPart, _support != nullptr, IsValidSupport(meshPart), WasTried(meshPart));
  if (may != S_OK)
    return may;
  if (!_meshParts)
    _meshParts = new (std::nothrow) VyrQelListOfMeshPart();
  if (!_meshParts)
    return E_OUTOFMEMORY;
  // Recorded before the build, so that a failed attempt also blocks a second one with the same
  // part.
  _meshParts->Append(meshPart);
  VyrQelTessMPSupport* support = nullptr;
  const HRESULT hr = ComputeTessSupport(meshPart, support);
  if (SUCCEEDED(hr))
    _support = support;
  return hr;
}

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess)
{
  const HRESULT may = MayTry(meshPart, _support != nullptr, IsValidSupport(meshPart), WasTried(meshPart));
  if (may != S_OK)
    return may;
  if (!_meshParts)
    _meshParts = new (std::nothrow) VyrQelListOfMeshPart();
  if (!_meshParts)
    return E_OUTOFMEMORY;
  // As in the first form, the part counts as tried whatever the build returns.
  _meshParts->Append(meshPart);
  VyrQelTessMPSupport* support = nullptr;
  const HRESULT hr = ComputeTessSupport(meshPart, workAccess, support);
  if (SUCCEEDED(hr))
    _support = support;
  return hr;
}

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap)
{
  const HRESULT may = MayTry(meshPart, _support != nullptr, IsValidSupport(meshPart), WasTried(meshPart));
  if (may != S_OK)
    return may;
  if (!_meshParts)
    _meshParts = new (std::nothrow) VyrQelListOfMeshPart();
  if (!_meshParts)
    return E_OUTOFMEMORY;
  _meshParts->Append(meshPart);
  VyrQelTessMPSupport* support = nullptr;
  const HRESULT hr = ComputeTessSupport(meshPart, nodeMap, support);
  if (SUCCEEDED(hr))
    _support = support;
  return hr;
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!meshPart)
    return E_INVALIDARG;
  // The work access below is made from the mesh, so a part without one must stop here.
  if (!meshPart->GetMesh())
    return VYR_FAIL("the mesh part has no mesh");
  VyrQelWorkAccess workAccess(meshPart->GetMesh(), VyrQelNodeWork);
  return ComputeTessSupport(meshPart, workAccess, support);
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess,
                                                       VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!meshPart)
    return E_INVALIDARG;
  if (!meshPart->GetMesh())
    return VYR_FAIL("the mesh part has no mesh");
  std::unique_ptr<VyrQelTessMPSupport> built(new (std::nothrow) VyrQelTessMPSupport());
  if (!built)
    return E_OUTOFMEMORY;
  // A failure here leaves support null, and the unique_ptr deletes the half-built object.
  // Ownership passes to the caller only through the release that follows a successful build.
  VYR_TRY(built->BuildFromMeshPart(meshPart, workAccess));
  support = built.release();
  return S_OK;
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap,
                                                       VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!meshPart)
    return E_INVALIDARG;
  if (!meshPart->GetMesh())
    return VYR_FAIL("the mesh part has no mesh");
  std::unique_ptr<VyrQelTessMPSupport> built(new (std::nothrow) VyrQelTessMPSupport());
  if (!built)
    return E_OUTOFMEMORY;
  // The node map goes to the build as it came, without a null check.
  VYR_TRY(built->BuildFromMeshPartWithNodeMap(meshPart, nodeMap));
  support = built.release();
  return S_OK;
}
