// A filter of couples that an interference operator consults: it captures the contacts that two
// bodies make through vertices they share (the same point of the model, held once by each body), so
// that bodies joined there are not taken to clash or to come too close.
//
// A captured couple is a vertex of one body's surface and a vertex of the other's. Triangles of the
// two bodies that use the two vertices of a captured couple are not compared: whatever they do
// around the common point is the joint, not an interference. Other triangles are compared as usual.
// The operators borrow the filter; whoever made it deletes it after removing it from them.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <cstdint>
#include <set>
#include <tuple>

class VyrIPolySurface;
class VyrPolyBody;

class VyrPolyInterfCaptureFilter
{
public:
  VyrPolyInterfCaptureFilter() = default;
  virtual ~VyrPolyInterfCaptureFilter() = default;
  VyrPolyInterfCaptureFilter(const VyrPolyInterfCaptureFilter&) = delete;
  VyrPolyInterfCaptureFilter& operator=(const VyrPolyInterfCaptureFilter&) = delete;

  // Captures the couples (vertices1[i], vertices2[i]): vertex numbers of the meshes of `surface1` (a
  // surface of a face of `body1`, entered under identifier `id1`) and of `surface2` (of `body2`,
  // `id2`). E_INVALIDARG for a missing body or surface, a negative identifier or lists of different
  // lengths (nothing is captured then).
  HRESULT AppendCapture(int id1, VyrPolyBody* body1, VyrIPolySurface* surface1, const VyrRawCollint& vertices1,
                        int id2, VyrPolyBody* body2, VyrIPolySurface* surface2, const VyrRawCollint& vertices2);

  int GetNbCaptures() const { return static_cast<int>(_couples.size()); }
  // True when the couple of vertex v1 of surface1 and vertex v2 of surface2 (either order) is captured.
  bool IsCaptured(const VyrIPolySurface* surface1, int v1, const VyrIPolySurface* surface2, int v2) const;
  // True when some couple of the filter joins a vertex of each of the two surfaces.
  bool JoinsSurfaces(const VyrIPolySurface* surface1, const VyrIPolySurface* surface2) const;

private:
  using Side = std::pair<std::uintptr_t, int>;
  std::set<std::pair<Side, Side>> _couples;  // each couple under its smaller side first
  std::set<std::pair<std::uintptr_t, std::uintptr_t>> _surfaces;
};
