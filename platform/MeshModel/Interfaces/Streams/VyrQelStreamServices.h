// The stored streams of the components of mesh parts, one buffer per (part, component name).
#pragma once

#include "VyrResult.h"

#include <string_view>

class VyrBaseUnknown;
class VyrIQelMeshPart;
class VyrIQelStreamAccess;
class VyrIQelStreamManager;

class VyrQelStreamServices
{
public:
  // The stream access of a component of the part, found by the component object or by its name, with
  // a reference for the caller. `mode` 1 to write: the access is made when none exists; 0 to read:
  // null when nothing is stored. Null as well for a component the part does not hold.
  static VyrIQelStreamAccess* GetStreamForFeature(VyrIQelMeshPart* part, VyrBaseUnknown* component, int mode);
  static VyrIQelStreamAccess* GetStreamForFeature(VyrIQelMeshPart* part, std::string_view component,
                                                  int mode);

  // The stream manager of a component of the part, with a reference for the caller; null for a
  // component the part does not hold.
  static VyrIQelStreamManager* GetStreamManager(VyrIQelMeshPart* part, VyrBaseUnknown* component);
  static VyrIQelStreamManager* GetStreamManager(VyrIQelMeshPart* part, std::string_view component);
};
