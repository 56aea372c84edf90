/*
 * Flattens the reported errors into strings, in list order.
 */
#include "VyrTestReportedErrors.h"

#include "VyrError.h"
#include "VyrQelErrorServices.h"
#include "VyrUnicodeString.h"

std::vector<std::string> VyrTestReportedErrors(const char* separator, bool request)
{
  std::vector<std::string> reported;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
  {
    std::string text = error->GetKey();
    // The separator goes before each parameter, so an error without any gives its bare key.
    for (const VyrUnicodeString& parameter : request ? error->GetNLSRequestParams() : error->GetNLSDiagnosticParams())
      text += separator + parameter.Str();
    reported.push_back(text);
  }
  return reported;
}
