// The component a host puts at the end of a mesh part's support when the part lies on a polyhedral
// surface (a tessellated body without CAD topology): it holds that surface with one reference.
//
// Meshers recognise it by its class name, "VyrQelPolySurface", and read the surface through its
// triangle view (GetMesh) and its triangle-and-quadrangle view (GetTriQuadMesh), either of which
// may be absent.
#pragma once

#include "VyrBaseUnknown.h"

class VyrIPolySurface;

class VyrQelPolySurface : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelPolySurface)

public:
  VyrQelPolySurface() = default;
  // Takes a reference to `surface`.
  explicit VyrQelPolySurface(VyrIPolySurface* surface);
  ~VyrQelPolySurface() override;

  // Replaces the surface held (taking a reference to the new one).
  void SetPolySurface(VyrIPolySurface* surface);
  // The surface with one reference for the caller; E_FAIL and null when none is held.
  HRESULT GetPolySurface(VyrIPolySurface*& surface) const;

private:
  VyrIPolySurface* _surface = nullptr;
};
