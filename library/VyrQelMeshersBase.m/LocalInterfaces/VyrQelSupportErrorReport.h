// The error of the meshers' catalog that a surface mesher registers on its mesh part when the
// part's support cannot be meshed.
#pragma once

#include "VyrIQelMeshPart.h"
#include "VyrQelError.h"
#include "VyrResult.h"

// Registers the error named by key on the part, its parameters the first name when given and then
// the part's name; always E_FAIL.
inline HRESULT VyrQelReportSupportError(const char* key, VyrIQelMeshPart* part, const VyrUnicodeString* first)
{
  VyrQelError* error = new VyrQelError(key, "VyrQelMeshersError");
  error->SetInformationOnErrorType(2);
  const VyrUnicodeString partName = VyrQelError::BuildNLSName(part);
  if (first)
    error->SetNLSDiagnosticParams(2, *first, partName);
  else
    error->SetNLSDiagnosticParams(1, partName);
  error->Register(part);
  error->Release();
  return E_FAIL;
}
