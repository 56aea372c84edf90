// Ties across the incompatible interfaces: every build starts from a mesh part without ties, so
// the ties always follow the last meshing.
#include "VyrQelPartitionHexMesherADP.h"

#include <cstdio>
#include <new>

#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelPHMTieConstraints.h"
#include "VyrQelTieServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace {

constexpr const char* kCatalog = "VyrQelPartitionHexMesherError";

HRESULT PostTieError(VyrIQelMeshPart* part, const char* key, int type, int count, bool withCount)
{
  auto* error = new (std::nothrow) VyrQelError(key, kCatalog);
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(type);
  if (withCount)
  {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", count);
    const VyrUnicodeString parameter(text);
    error->SetNLSRequestParams(1, &parameter);
  }
  const HRESULT hr = error->Register(part);
  error->Release();
  return hr;
}

}  // namespace

HRESULT VyrQelPartitionHexMesherADP::BuildTieConstraints()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  VyrQelTieServices::RemoveAllTies(_meshPart);
  VyrQelListOfTopologicalObject interfaces;
  if (const HRESULT hr = GetIncompatibleInterfaces(interfaces); FAILED(hr))
  {
    // The ties are gone already: the count of the part must not go on telling them.
    _meshPart->SetParameter("Mesh", "NbTies", 0);
    return hr;
  }

  VyrQelPHMTieConstraints builder(_meshPart);
  int ties = 0;
  int failures = 0;
  for (int i = 0; i < interfaces.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(interfaces.GetFastAt(i));
    const HRESULT hr = builder.BuildInterfaceTie(domain);
    if (FAILED(hr))
      ++failures;
    else if (builder.IsCreated())
      ++ties;
  }
  if (ties > 0)
  {
    if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
      trace->TraPrint("%d Ties constraints were created \n", ties);
    PostTieError(_meshPart, ties == 1 ? "PHMERR_015a" : "PHMERR_015b", 4, ties, ties > 1);
  }
  _meshPart->SetParameter("Mesh", "NbTies", ties);
  if (failures > 0)
  {
    PostTieError(_meshPart, "PHMERR_011", 2, 0, false);
    _meshPart->SetParameter("Mesh", "NbTieFailures", failures);
    return VYR_FAIL("a tie constraint could not be built");
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::RecomputeAllTies()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VyrQelTieServices::RemoveAllTies(_meshPart);
  if (_studio->GetNumberOf(3) == 0)
  {
    // No volume mesh is left to tie: the count of the part follows the ties just removed, or the
    // report would still tell those of the last mesh.
    _meshPart->SetParameter("Mesh", "NbTies", 0);
    return S_OK;
  }
  return BuildTieConstraints();
}
