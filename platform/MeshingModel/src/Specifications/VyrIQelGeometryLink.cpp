/*
 * Ties the interface to its GUID and gives link calls bodies that answer E_NOTIMPL.
 */
#include "VyrIQelGeometryLink.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfPath.h"

VYR_DEFINE_INTERFACE(VyrIQelGeometryLink, "{5E0C8A41-37B2-4D9F-A6E1-9C4B7F2D8A36}");

HRESULT VyrIQelGeometryLink::SetLinks(const VyrQelListOfPath&) { return E_NOTIMPL; }

HRESULT VyrIQelGeometryLink::GetLinks(VyrQelListOfPath& paths)
{
  // Emptied despite the failure, so the caller keeps no earlier paths.
  paths.RemoveAll();
  return E_NOTIMPL;
}
