/*
 * Collects reported errors in one process-wide list and attaches them to the holder of the object
 * concerned, if it has one. The list takes a reference to each error and gives it back when
 * cleared or when the process ends. Removing errors from a holder does not touch the list.
 */
#include "VyrQelErrorServices.h"

#include "VyrBaseUnknown.h"
#include "VyrError.h"
#include "VyrQelErrorHolder.h"

#include <vector>

namespace
{
// The process-wide list holds a reference to each error, given back when the process ends.
struct ReportedErrorList
{
  std::vector<VyrError*> errors;
  ~ReportedErrorList()
  {
    for (VyrError* error : errors)
      error->Release();
  }
};

std::vector<VyrError*>& ReportedErrors()
{
  static ReportedErrorList list;
  return list.errors;
}

// The object's own holder wins over that of its extended object; null means that neither is one.
VyrQelErrorHolder* HolderOf(VyrBaseUnknown* object)
{
  if (!object)
    return nullptr;
  if (auto* holder = dynamic_cast<VyrQelErrorHolder*>(object))
    return holder;
  VyrBaseUnknown* host = object->GetExtendedObject();
  return host ? dynamic_cast<VyrQelErrorHolder*>(host) : nullptr;
}
}  // namespace

HRESULT VyrQelErrorServices::CreateErrors(const VyrUnicodeString& name, VyrBaseUnknown* object, int count,
                                          VyrError** errors, int /*flag*/)
{
  if (count < 0 || (count > 0 && !errors))
    return E_INVALIDARG;
  VyrQelErrorHolder* holder = HolderOf(object);
  HRESULT result = S_OK;
  for (int i = 0; i < count; ++i)
  {
    if (!errors[i])
      continue;
    AddReportedError(errors[i]);
    if (holder)
    {
      const HRESULT attached = holder->AttachError(errors[i], name);
      // Only the first failure is kept, and the loop goes on, so that the remaining errors are
      // still listed and attached.
      if (FAILED(attached) && SUCCEEDED(result))
        result = attached;
    }
  }
  return result;
}

HRESULT VyrQelErrorServices::CreateErrors(const char* name, VyrBaseUnknown* object, int count, VyrError** errors,
                                          int flag)
{
  return CreateErrors(VyrUnicodeString(name), object, count, errors, flag);
}

HRESULT VyrQelErrorServices::RemoveErrors(VyrBaseUnknown* object, int kind, int flag)
{
  if (!object)
    return E_INVALIDARG;
  VyrQelErrorHolder* holder = HolderOf(object);
  return holder ? holder->RemoveErrors(kind, flag) : S_FALSE;
}

void VyrQelErrorServices::AddReportedError(VyrError* error)
{
  if (!error)
    return;
  error->AddRef();
  // Duplicates are not looked for: an error added twice is held twice, and later released twice.
  ReportedErrors().push_back(error);
}

std::vector<VyrError*> VyrQelErrorServices::GetReportedErrors()
{
  // The caller gets a copy of the list, but its pointers carry no references of their own: one
  // that must outlast ClearReportedErrors needs its own AddRef.
  return ReportedErrors();
}

int VyrQelErrorServices::GetNumberOfReportedErrors()
{
  return static_cast<int>(ReportedErrors().size());
}

void VyrQelErrorServices::ClearReportedErrors()
{
  for (VyrError* error : ReportedErrors())
    error->Release();
  ReportedErrors().clear();
}
