// The check of a mesher's support: the paths must lead to cells that the modeller can load.
#include "VyrQelSupportServices.h"

#include "VyrBody.h"
#include "VyrQelError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"

namespace
{
// Path statuses of the path services.
constexpr int kPathResolved = 0;
constexpr int kPathNotLoaded = 1;
constexpr int kPathDeferred = 4;

HRESULT RegisterError(const char* key, const char* catalog, int severity, VyrBaseUnknown* feature)
{
  VyrQelError* error = new VyrQelError(key, catalog);
  error->SetInformationOnErrorType(severity);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(feature));
  error->Register(feature);
  error->Release();
  return E_FAIL;
}
}  // namespace

HRESULT VyrQelSupportServices::Check(VyrQelPath* path, VyrBaseUnknown* feature, unsigned char load)
{
  if (!path)
    return E_INVALIDARG;
  if (load)
    VyrQelPathServices::SetLoadingMode(path);

  // The platform's mesh parts have no representation manager: there are no linked representations
  // to match and no model dimension to check, and no path is a symbolic publication.
  switch (VyrQelPathServices::GetStatus(path, 1))
  {
  case kPathResolved:
    return S_OK;
  case kPathNotLoaded:
  case kPathDeferred:
    if (!load)
      return S_FALSE;
    return RegisterError("ERR_0015", "VyrQelMeshersError", 3, feature);
  default:
    return RegisterError("ERR_0004", "VyrQelMeshersError", 2, feature);
  }
}

HRESULT VyrQelSupportServices::Check(VyrQelListOfPath& paths, VyrBaseUnknown* feature, unsigned char load)
{
  HRESULT result = S_OK;
  for (int i = 1; i <= paths.Size(); ++i)
  {
    if (!paths[i])
      return E_FAIL;
    result = Check(paths[i], feature, load);
    if (FAILED(result))
      return result;
  }
  return result;
}

bool VyrQelSupportServices::IsUnmeshableBody(const VyrBody* body)
{
  if (!body || body->GetNumberOfDomains() == 0)
    return false;
  for (int dimension = 0; dimension <= 3; ++dimension)
    if (body->GetNumberOfCells(dimension) > 0)
      return false;
  return true;
}
