/*
 * Holds one counted reference to a polyhedral surface, released on replacement or destruction.
 */
#include "VyrQelPolySurface.h"

#include "VyrFillDictionary.h"
#include "VyrIPolySurface.h"

VYR_DEFINE_CLASS(VyrQelPolySurface, VyrBaseUnknown);

VyrQelPolySurface::VyrQelPolySurface(VyrIPolySurface* surface) { SetPolySurface(surface); }

VyrQelPolySurface::~VyrQelPolySurface()
{
  if (_surface)
    _surface->Release();
}

void VyrQelPolySurface::SetPolySurface(VyrIPolySurface* surface)
{
  // Taken before the old reference is released, so that setting the same surface again cannot
  // destroy it.
  if (surface)
    surface->AddRef();
  if (_surface)
    _surface->Release();
  _surface = surface;
}

HRESULT VyrQelPolySurface::GetPolySurface(VyrIPolySurface*& surface) const
{
  surface = _surface;
  if (!surface)
    return E_FAIL;
  // This reference belongs to the caller, who must release it.
  surface->AddRef();
  return S_OK;
}
