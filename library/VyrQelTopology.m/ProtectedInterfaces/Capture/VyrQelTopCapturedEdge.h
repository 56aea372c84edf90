// One candidate CAD edge of the automatic capture: its entries are arrays of the polylines
// (reference counted) that its projection on the support gave.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

class VyrEdge;
class VyrQelPath;
class VyrQelTessCurve;
class VyrQelTessSupport;

class VyrQelTopCapturedEdge : public VyrQelArrayOfPtr
{
public:
  VyrQelTopCapturedEdge() = default;
  VyrQelTopCapturedEdge(const VyrQelTopCapturedEdge&) = delete;
  VyrQelTopCapturedEdge& operator=(const VyrQelTopCapturedEdge&) = delete;
  ~VyrQelTopCapturedEdge() override;

  // E_INVALIDARG unless both are given.
  HRESULT Set(VyrEdge* edge, VyrQelPath* path);
  // Projects the edge on the support (tolerance a length); S_FALSE when nothing was projected.
  HRESULT Project(VyrQelTessSupport* support, double tolerance);
  void RemoveCurve(VyrQelTessCurve* curve);
  void Compact();

  VyrEdge* GetEdge() const { return _Edge; }
  VyrQelPath* GetPath() const { return _Path; }
  int GetPathIndex() const { return _PathIndex; }
  void SetPathIndex(int index) { _PathIndex = index; }
  int IsValid() const { return _Valid; }

private:
  void DeleteArrays();

  VyrEdge* _Edge = nullptr;     // referenced
  VyrQelPath* _Path = nullptr;  // referenced
  int _PathIndex = 0;
  int _Valid = 0;
};
