// The support made of the faces of a surface studio: the studio, which lies above the geometry,
// names the element face behind each of its faces through its registered services, and the support
// cuts them into triangles.
#include "VyrQelFace.h"
#include "VyrQelGeomStudioServices.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"

#include <memory>
#include <new>
#include <vector>

HRESULT VyrQelTessMPSupport::BuildFromStudio(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  const VyrQelGeomStudioServices* services = VyrQelGeomStudioServices::Get();
  if (!services)
    return VYR_FAIL("no studio services are registered to read the studio's faces");
  std::vector<VyrQelFace> records;
  int nodeCapacity = 0;
  VYR_TRY(services->GetElementFaces(studio, records, nodeCapacity));
  return BuildFromElementFaces(records, nodeCapacity);
}

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  if (_support)
    return S_FALSE;
  const VyrQelGeomStudioServices* services = VyrQelGeomStudioServices::Get();
  if (!services)
    return VYR_FAIL("no studio services are registered to read the studio's dimension");
  if (services->GetDimension(studio) != 2)
    return S_FALSE;
  VyrQelTessMPSupport* support = nullptr;
  const HRESULT hr = ComputeTessSupport(studio, support);
  if (SUCCEEDED(hr))
    _support = support;
  return hr;
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelStudio* studio, VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!studio)
    return E_INVALIDARG;
  std::unique_ptr<VyrQelTessMPSupport> built(new (std::nothrow) VyrQelTessMPSupport());
  if (!built)
    return E_OUTOFMEMORY;
  VYR_TRY(built->BuildFromStudio(studio));
  support = built.release();
  return S_OK;
}
