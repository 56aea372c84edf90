// The common base of the four operators that create a new edge inside a face, between two existing
// vertices of that face, and give it to the domain that holds both. The created edge lies in its
// domain as an inactive domain contour of its two uses; activating it later splits the domain.
//
// The derived operators differ in how the curve of the new edge is obtained (GetRelimCurve: a new
// curve reference, or null), in a few checks and fields, and in their records. The check computes
// the curve (before or after finding the domain) and Run hands it to the manager. With the
// new-domain flag (set while undo is active) Run replaces the domain by a copy first.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopEdgeOnFace;
class VyrQelTopFace;
class VyrQelTopVertex;

class VyrQelTopOperCreateEdge : public VyrQelTopOperator
{
public:
  void SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face, int newDomain);
  VyrQelTopEdgeOnFace* GetCreatedEdge() const { return _CreatedEdge; }
  VyrQelTopDomain* GetDomain() const { return _Domain; }

  HRESULT InternalCheck() override;
  HRESULT Run() override;
  // After the base's operations.
  virtual VyrQelTessCurve* GetRelimCurve() = 0;

protected:
  explicit VyrQelTopOperCreateEdge(std::uint32_t operatorNumber);
  ~VyrQelTopOperCreateEdge() override;

  // The part of curve between the projections of the two vertices; takes over curve's reference.
  static VyrQelTessCurve* CutBetween(VyrQelTessCurve* curve, VyrQelTopVertex* first, VyrQelTopVertex* second);

  VyrQelTopVertex* _FirstVertex = nullptr;
  VyrQelTopVertex* _SecondVertex = nullptr;
  VyrQelTopFace* _Face = nullptr;
  VyrQelTessCurve* _Curve = nullptr;  // one reference
  VyrQelTopEdgeOnFace* _CreatedEdge = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  int _NewDomain = 0;
  int _CurveAfterDomain = 0;
};
