/*
 * Remembers which vertices of two surfaces were declared as captured on each other, and answers
 * queries about them. AppendCapture fills two sets together, one of vertex couples and one of
 * surface couples; IsCaptured looks in the first and JoinsSurfaces in the second. Surfaces are
 * known by their address alone, so an entry has meaning only while the surface stays where it was.
 */
#include "VyrPolyInterfCaptureFilter.h"

#include "VyrIPolySurface.h"
#include "VyrPolyBody.h"

namespace
{
std::uintptr_t Key(const VyrIPolySurface* surface) { return reinterpret_cast<std::uintptr_t>(surface); }
}  // namespace

HRESULT VyrPolyInterfCaptureFilter::AppendCapture(int id1, VyrPolyBody* body1, VyrIPolySurface* surface1,
                                                  const VyrRawCollint& vertices1, int id2, VyrPolyBody* body2,
                                                  VyrIPolySurface* surface2, const VyrRawCollint& vertices2)
{
  // Tested before the first insertion, so a rejected call leaves both sets as they were.
  if (!body1 || !body2 || !surface1 || !surface2 || id1 < 0 || id2 < 0 || vertices1.Size() != vertices2.Size())
    return E_INVALIDARG;
  for (int i = 1; i <= vertices1.Size(); ++i)
  {
    Side one{Key(surface1), vertices1[i]}, two{Key(surface2), vertices2[i]};
    // The smaller side goes first here and in IsCaptured, so a couple is found whichever surface
    // the caller names first.
    if (two < one)
      std::swap(one, two);
    _couples.emplace(one, two);
  }
  // Empty vertex lists are accepted but do not join the surfaces. Addresses 200 and 100 are stored
  // as (100, 200).
  if (vertices1.Size() > 0)
    _surfaces.emplace(std::min(Key(surface1), Key(surface2)), std::max(Key(surface1), Key(surface2)));
  return S_OK;
}

bool VyrPolyInterfCaptureFilter::IsCaptured(const VyrIPolySurface* surface1, int v1, const VyrIPolySurface* surface2,
                                            int v2) const
{
  Side one{Key(surface1), v1}, two{Key(surface2), v2};
  if (two < one)
    std::swap(one, two);
  return _couples.count({one, two}) > 0;
}

bool VyrPolyInterfCaptureFilter::JoinsSurfaces(const VyrIPolySurface* surface1, const VyrIPolySurface* surface2) const
{
  return _surfaces.count({std::min(Key(surface1), Key(surface2)), std::max(Key(surface1), Key(surface2))}) > 0;
}
