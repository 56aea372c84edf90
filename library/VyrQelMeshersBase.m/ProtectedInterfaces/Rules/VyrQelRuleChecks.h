// Checks that the mesh rules of several meshers share. An inconsistency is the error of a rule whose
// sizes do not fit together: "RuleERR_0023" of the rules catalog with the two texts in both
// parameter lists, severity 2, registered without object. A check that finds one hands it back in
// `error` and answers S_OK; E_FAIL when no rule of the set holds a parameter it reads.
#pragma once

#include "VyrIQelRule.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelRulesSet.h"
#include "VyrResult.h"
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

// The mesh size lies between the rules' "MinLength" and "MaxLength"; the minimum is checked first.
inline HRESULT CheckLengthsAroundSize(VyrQelRulesSet* rules, double size, const VyrUnicodeString& sizeName,
                                      VyrQelError*& error)
{
  VyrIQelRule* holder = rules->LocateParameter("MinLength");
  if (!holder)
    return VYR_FAIL("no rule holds the minimum length");
  double minLength = 0.0;
  VYR_TRY(holder->GetParameter("MinLength", 1, &minLength));
  if (size < minLength)
  {
    error = InconsistentSizes(VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name"), sizeName);
    return S_OK;
  }
  holder = rules->LocateParameter("MaxLength");
  if (!holder)
    return VYR_FAIL("no rule holds the maximum length");
  double maxLength = 0.0;
  VYR_TRY(holder->GetParameter("MaxLength", 1, &maxLength));
  if (maxLength < size)
    error = InconsistentSizes(sizeName, VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MaxLength.Name"));
  return S_OK;
}

// The geometry simplification, where it is on, does not exceed the mesh size.
inline HRESULT CheckSimplificationWithinSize(VyrQelRulesSet* rules, double size, const VyrUnicodeString& sizeName,
                                             VyrQelError*& error)
{
  VyrIQelRule* holder = rules->LocateParameter("GeometrySimplification");
  if (!holder)
    return VYR_FAIL("no rule holds the geometry simplification");
  unsigned char simplify = 0;
  double simplification = 0.0;
  holder->GetParameter("GeometrySimplification", 1, &simplify);
  holder->GetParameter("GeometrySimplification", 1, &simplification);
  if (simplify && simplification > size)
    error = InconsistentSizes(VyrMsgCatalog::BuildMessage("VyrQelServantModel", "GeometrySimplification"), sizeName);
  return S_OK;
}
}  // namespace VyrQelRuleChecks
