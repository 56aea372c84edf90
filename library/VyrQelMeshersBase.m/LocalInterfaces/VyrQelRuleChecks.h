// The error of a rule whose sizes do not fit together: "RuleERR_0023" of the rules catalog with the
// two texts in both parameter lists, severity 2, registered without object.
#pragma once

#include "VyrQelError.h"
#include "VyrUnicodeString.h"

namespace VyrQelRuleChecks
{
inline VyrQelError* InconsistentSizes(const VyrUnicodeString& first, const VyrUnicodeString& second)
{
  auto* error = new VyrQelError("RuleERR_0023", "VyrQelRulesError");
  error->SetNLSRequestParams(2, first, second);
  error->SetNLSDiagnosticParams(2, first, second);
  error->SetInformationOnErrorType(2);
  error->Register(nullptr);
  return error;
}
}  // namespace VyrQelRuleChecks
