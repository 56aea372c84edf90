/*
 * Reads a spec's mesh size, sags and minimum size by name, with a fallback for each value but the
 * mesh size.
 */
#include "VyrQelSpecSizes.h"

#include "VyrIQelStSpec.h"
#include "VyrUnicodeString.h"

namespace
{
constexpr double kDefaultMinSizeRatio = 0.1;  // of the mesh size, for a minimum size of 0
}

HRESULT ReadSpecSizes(VyrIQelStSpec* spec, int sagMode, VyrQelSpecSizes& sizes)
{
  if (!spec)
    return E_INVALIDARG;
  sizes = VyrQelSpecSizes();
  sizes.SagMode = sagMode;
  // Read first, since both MinSize fallbacks derive from it.
  VYR_TRY(spec->GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &sizes.MeshSize));
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("AbsSag"), 1, &sizes.AbsoluteSag)))
    sizes.AbsoluteSag = 0.0;
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("ProSag"), 1, &sizes.ProportionalSag)))
    sizes.ProportionalSag = 0.0;
  // An unreadable minimum and a zero one differ: with MeshSize 10, the first gives 10, the second
  // 1.
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("MinSize"), 1, &sizes.MinSize)))
    sizes.MinSize = sizes.MeshSize;
  else if (sizes.MinSize == 0.0)
    sizes.MinSize = kDefaultMinSizeRatio * sizes.MeshSize;
  return S_OK;
}
