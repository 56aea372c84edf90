// The full check of a polyhedral body: every edge joins two distinct vertices of the body, every face
// lies on a surface and follows, for each bounding edge, a vertex line of at least two vertices of
// that surface, the faces that meet at a vertex place it at one point, and every volume is bounded by
// faces of the body, each once, oriented +1 or -1.
#pragma once

#include "VyrResult.h"

class VyrPolyBody;
class VyrPolyDiagnosis;

class VyrPolyBodyChecker
{
public:
  // E_INVALIDARG for no body; otherwise S_OK when the body is sound and S_FALSE when the check found
  // faults. The diagnosis replaces the one the body kept (when it keeps one).
  static HRESULT FullCheck(VyrPolyBody* body);
  // The same check into a diagnosis of the caller's.
  static HRESULT FullCheck(const VyrPolyBody* body, VyrPolyDiagnosis& diagnosis);
};
