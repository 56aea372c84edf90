#include "VyrQelListOfMeshPartServices.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"

HRESULT VyrQelListOfMeshPartServices::Append(const VyrQelListOfPath& paths, VyrQelListOfMeshPart& parts)
{
  bool any = false;
  for (VyrQelPath* path : paths)
  {
    VyrBaseUnknown* last = path ? path->GetLastObject() : nullptr;
    VyrIQelMeshPart* part = nullptr;
    if (!last || FAILED(last->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) || !part)
      continue;
    parts.AppendUnique(part);
    part->Release();  // the list does not hold references; the manager keeps the part
    any = true;
  }
  return any ? S_OK : S_FALSE;
}
