// Operator 087: an external edge between two vertices on the projection of a CAD edge of another
// body (a curve specification, a connector, another part). The CAD edge is named in the record by
// the card identifier and its tag, found again on replay in the store's body table. The modifier
// holds one but drives it with no operation of its own; its fields are filled directly.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrEdge;
class VyrQelPath;
class VyrQelTessCurve;
class VyrQelTopEdgeExternal;
class VyrQelTopVertex;

class VyrQelTopOperCreateExternalEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateExternalEdge)

public:
  // The option asking for the flagged kind of projection and edge.
  static constexpr int kFlaggedProjection = 0x400000;

  VyrQelTopOperCreateExternalEdge();
  ~VyrQelTopOperCreateExternalEdge() override;

  // Takes references on edge and path; curve may be null (the check projects the edge).
  void SetOperands(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrEdge* edge, VyrQelPath* path,
                   VyrQelTessCurve* curve, int cardIdentifier, int options, std::int16_t state,
                   double maxProjectionDistance);
  VyrQelTopEdgeExternal* GetCreatedEdge() const { return _CreatedEdge; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  double _MaxProjectionDistance = 1e20;
  VyrQelTopVertex* _StartVertex = nullptr;
  VyrQelTopVertex* _EndVertex = nullptr;
  VyrEdge* _Edge = nullptr;           // referenced
  VyrQelPath* _Path = nullptr;        // referenced
  VyrQelTessCurve* _Curve = nullptr;  // one reference
  VyrQelTopEdgeExternal* _CreatedEdge = nullptr;
  int _CardIdentifier = 0;
  int _CellTag = 0;
  int _Options = 0;
  std::int16_t _State = 0;
};
