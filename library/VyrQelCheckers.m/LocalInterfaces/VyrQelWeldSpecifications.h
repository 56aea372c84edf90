// The weld specifications of a mesh part: those of its "Topology" component whose late type is, or
// derives from, "VyrQelExternalCurveWeldLocalSpec" (a host stores them under types of its own).
#pragma once

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrListValVyrBaseUnknown_var.h"

constexpr const char* kWeldSpecificationType = "VyrQelExternalCurveWeldLocalSpec";

// E_FAIL when the part's topology offers no specification access or cannot list them.
inline HRESULT VyrQelGetWeldSpecifications(VyrIQelMeshPart* part, VyrListValVyrBaseUnknown_var& specifications)
{
  specifications.RemoveAll();
  const VyrIQelLocalSpecificationAccess_var access(part ? part->GetComponent("Topology") : nullptr);
  VyrListValVyrBaseUnknown_var all;
  if (!access || FAILED(access->GetSpecifications("", all)))
    return E_FAIL;
  for (const VyrBaseUnknown_var& held : all)
  {
    VyrBaseUnknown* object = held.Get();
    if (!object)
      continue;
    VyrBaseUnknown* host = object->GetExtendedObject() ? object->GetExtendedObject() : object->GetImpl();
    if (host && host->IsAKindOf(kWeldSpecificationType))
      specifications.Append(held);
  }
  return S_OK;
}
