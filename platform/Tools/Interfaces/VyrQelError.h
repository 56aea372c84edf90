// The user error of the meshing code: key and catalog, error type and parameters (VyrError), reported
// against the object it is about.
//
//   VyrQelError* error = new VyrQelError("TopologyERR_0011", "VyrQelTopologyErrors");
//   error->SetInformationOnErrorType(2);
//   error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part));
//   const HRESULT hr = error->Register(part);
//   error->Release();
#pragma once

#include "VyrError.h"

class VyrQelError : public VyrError
{
public:
  VyrQelError(const char* key, const char* catalog) : VyrError(key, catalog) {}

  // Attaches the error to the object (VyrQelErrorHolder, tried on the object and on the host object
  // it extends) and adds it to the process list of reported errors (VyrQelErrorServices). A null
  // object only adds it to the list. The holder's failure is returned, else S_OK.
  HRESULT Register(VyrBaseUnknown* object);

  // Creates an error of the key and catalog with that error type, registers it against the object
  // and releases it. Returns the registration's result (E_OUTOFMEMORY when it cannot be made).
  static HRESULT ReportError(const char* key, const char* catalog, VyrBaseUnknown* object, int severity);

  // The display name of an object, as VyrQelTraceServices::BuildNLSName.
  static VyrUnicodeString BuildNLSName(VyrBaseUnknown* object);

protected:
  ~VyrQelError() override = default;
};
