// Making a local specification of a late type.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelLocalSpecification;

class VyrQelLocalSpecificationServices
{
public:
  // A new host object of late type `lateType` (whose parent late type becomes `parentLateType` when
  // it has none yet: "VyrQelLocalSpecification" for the saved kinds, "VyrQelLocalSpecification_Memory"
  // for the memory-only ones), seen as a local specification, with its component ("Mesh",
  // "Topology"), its name and its father (not referenced). One reference for the caller.
  // E_INVALIDARG for an empty late type; E_FAIL when the object answers no local specification.
  static HRESULT Create(const char* lateType, const char* parentLateType, const char* component, const char* name,
                        VyrBaseUnknown* father, VyrIQelLocalSpecification*& spec);
};
