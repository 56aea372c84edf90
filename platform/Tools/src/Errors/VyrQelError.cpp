/*
 * Creates errors and registers them: an error goes into the process-wide list first, then to the
 * error holder found on the object or on its extended object. Having no object or no holder still
 * counts as success.
 */
#include "VyrQelError.h"

#include "VyrQelErrorHolder.h"
#include "VyrQelErrorServices.h"
#include "VyrQelTraceServices.h"

#include <new>

HRESULT VyrQelError::Register(VyrBaseUnknown* object)
{
  VyrQelErrorServices::AddReportedError(this);
  if (!object)
    return S_OK;
  VyrQelErrorHolder* holder = dynamic_cast<VyrQelErrorHolder*>(object);
  if (!holder)
    if (VyrBaseUnknown* host = object->GetExtendedObject())
      holder = dynamic_cast<VyrQelErrorHolder*>(host);
  if (!holder)
    return S_OK;
  const HRESULT attached = holder->AttachError(this, VyrUnicodeString());
  return FAILED(attached) ? attached : S_OK;
}

HRESULT VyrQelError::ReportError(const char* key, const char* catalog, VyrBaseUnknown* object, int severity)
{
  VyrQelError* error = new (std::nothrow) VyrQelError(key, catalog);
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(severity);
  const HRESULT registered = error->Register(object);
  // Gives up the reference held since creation; the error lives on through the one the reported
  // list took in Register.
  error->Release();
  return registered;
}

VyrUnicodeString VyrQelError::BuildNLSName(VyrBaseUnknown* object)
{
  return VyrQelTraceServices::BuildNLSName(object);
}
