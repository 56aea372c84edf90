/*
 * Describes an error by message key, catalog and parameters, and keeps the last failure in one
 * slot shared by the whole process. The slot holds its own reference to the error, which a read
 * with the matching HRESULT hands over to the caller.
 */
#include "VyrError.h"

#include "VyrMsgCatalog.h"

namespace
{
// One slot: the host keeps only the error of the last failure.
struct LastError
{
  HRESULT hr = S_OK;
  VyrError* error = nullptr;
};

LastError& TheLastError()
{
  static LastError last;
  return last;
}
}  // namespace

VyrError::VyrError(const char* key, const char* catalog)
    : _key(key ? key : ""),
      _catalog(catalog ? catalog : "")
{}

void VyrError::SetNLSRequestParams(int count, const VyrUnicodeString* parameters)
{
  // A null array or a count of zero or less gives an empty range, which clears the earlier
  // parameters.
  _request.assign(parameters, parameters + (parameters && count > 0 ? count : 0));
}

void VyrError::SetNLSRequestParams(int count, const VyrUnicodeString& p1, const VyrUnicodeString& p2,
                                   const VyrUnicodeString& p3, const VyrUnicodeString& p4)
{
  const VyrUnicodeString all[4] = {p1, p2, p3, p4};
  SetNLSRequestParams(count < 4 ? count : 4, all);
}

void VyrError::SetNLSDiagnosticParams(int count, const VyrUnicodeString* parameters)
{
  _diagnostic.assign(parameters, parameters + (parameters && count > 0 ? count : 0));
}

void VyrError::SetNLSDiagnosticParams(int count, const VyrUnicodeString& p1, const VyrUnicodeString& p2,
                                      const VyrUnicodeString& p3, const VyrUnicodeString& p4)
{
  const VyrUnicodeString all[4] = {p1, p2, p3, p4};
  SetNLSDiagnosticParams(count < 4 ? count : 4, all);
}

VyrUnicodeString VyrError::GetNLSMessage() const
{
  // Diagnostic parameters, once there are some, replace the request parameters altogether; the two
  // are not merged.
  const std::vector<VyrUnicodeString>& parameters = _diagnostic.empty() ? _request : _diagnostic;
  return VyrMsgCatalog::BuildMessage(_catalog.c_str(), _key.c_str(), parameters, VyrUnicodeString(_key));
}

void VyrError::VyrSetLastError(HRESULT hr, VyrError* error)
{
  LastError& last = TheLastError();
  // The new error gains its reference before the previous one loses its own: setting the error
  // already held could otherwise destroy it.
  if (error)
    error->AddRef();
  VyrError* const previous = last.error;
  last.hr = hr;
  last.error = error;
  if (previous)
    previous->Release();
}

VyrError* VyrError::VyrGetLastError(HRESULT hr)
{
  LastError& last = TheLastError();
  // An HRESULT that does not match leaves the slot as it is.
  if (!last.error || last.hr != hr)
    return nullptr;
  VyrError* const error = last.error;
  // No Release here: the slot's reference passes to the caller, who has to release it.
  last.error = nullptr;
  last.hr = S_OK;
  return error;
}
