// Checks that a mesher feature can mesh a support: that its paths lead to cells of a body that the
// modeller can load. `load` asks to load the cells as a mesher would.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrBody;
class VyrQelListOfPath;
class VyrQelPath;

class VyrQelSupportServices
{
public:
  static HRESULT Check(VyrQelPath* path, VyrBaseUnknown* feature, unsigned char load);
  static HRESULT Check(VyrQelListOfPath& paths, VyrBaseUnknown* feature, unsigned char load);
  // Whether a body has nothing a surface mesher could rest on: domains without a single cell.
  static bool IsUnmeshableBody(const VyrBody* body);
};
