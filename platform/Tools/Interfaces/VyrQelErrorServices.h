// Attaching user errors to the objects they are about, removing them, and the process list of every
// error reported since the host last emptied it (what a host without error panels shows).
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <vector>

class VyrBaseUnknown;
class VyrError;

class VyrQelErrorServices
{
public:
  // Attaches `count` errors to the object under a name (VyrQelErrorHolder) and adds them to the
  // process list (the object may have no holder, or be null); `flag` is not used. Returns the
  // holder's first failure, else S_OK. E_INVALIDARG for a negative count or a null array with a
  // positive count; null errors are skipped.
  static HRESULT CreateErrors(const VyrUnicodeString& name, VyrBaseUnknown* object, int count,
                              VyrError** errors, int flag);
  static HRESULT CreateErrors(const char* name, VyrBaseUnknown* object, int count, VyrError** errors,
                              int flag);
  // Removes the errors that the object holds (its VyrQelErrorHolder), of a kind (0: all); `flag`
  // non-zero also those of its components. S_FALSE for an object that holds no errors.
  static HRESULT RemoveErrors(VyrBaseUnknown* object, int kind, int flag);

  // The process list, oldest first; each entry holds a reference.
  static void AddReportedError(VyrError* error);
  static std::vector<VyrError*> GetReportedErrors();
  static int GetNumberOfReportedErrors();
  static void ClearReportedErrors();
};
