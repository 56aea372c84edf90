#include "VyrError.h"

#include "VyrMsgCatalog.h"

VyrError::VyrError(const char* key, const char* catalog) : _key(key ? key : ""), _catalog(catalog ? catalog : "") {}

void VyrError::SetNLSRequestParams(int count, const VyrUnicodeString* parameters)
{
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
  const std::vector<VyrUnicodeString>& parameters = _diagnostic.empty() ? _request : _diagnostic;
  return VyrMsgCatalog::BuildMessage(_catalog.c_str(), _key.c_str(), parameters, VyrUnicodeString(_key));
}
