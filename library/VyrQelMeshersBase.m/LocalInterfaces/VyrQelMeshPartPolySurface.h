// The polyhedral surface behind a mesh part's support, as the meshers of parts without CAD topology
// find it, keep it and check it.
#pragma once

#include "VyrIPolySurface.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelPath.h"
#include "VyrQelPolySurface.h"

#include <cstring>

namespace VyrQelMeshPartPolySurface
{
// The surface at the end of the part's support path when that object is a "VyrQelPolySurface",
// looked up once into KEPT (which then holds one reference); null without part or surface.
inline VyrIPolySurface* Find(VyrIQelMeshPart* part, VyrIPolySurface*& kept)
{
  if (kept || !part)
    return kept;
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return nullptr;
  VyrBaseUnknown* object = path->GetLastObject();
  if (object && std::strcmp(object->IsA(), "VyrQelPolySurface") == 0)
    if (const auto* holder = dynamic_cast<const VyrQelPolySurface*>(object))
      holder->GetPolySurface(kept);
  path->Release();
  return kept;
}

// E_INVALIDARG without part; E_FAIL unless the surface exists and has at least one vertex.
inline HRESULT Check(VyrIQelMeshPart* part, const VyrIPolySurface* surface)
{
  if (!part)
    return E_INVALIDARG;
  return surface && surface->GetNbVertices() >= 1 ? S_OK : E_FAIL;
}

// Lets go of the kept surface.
inline void Release(VyrIPolySurface*& kept)
{
  if (kept)
    kept->Release();
  kept = nullptr;
}
}  // namespace VyrQelMeshPartPolySurface
