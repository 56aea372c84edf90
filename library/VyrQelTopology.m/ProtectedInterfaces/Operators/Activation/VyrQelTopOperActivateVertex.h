// Operator 030: makes an inactive vertex active. A vertex inside an edge wire splits the wire at
// the vertex into two edges, which take over the wire's status and its place in the domain
// contours; a vertex outside any wire only changes status. The two edges are no operands: a replay
// splits the wire again and numbers them in the same order.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopOperActivateVertex : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperActivateVertex)

public:
  VyrQelTopOperActivateVertex();

  void SetVertex(VyrQelTopVertex* vertex, int undoFlag);
  // The two edges that replace the split wire; null when no wire was split.
  VyrQelTopEdge* GetFirstEdge() const { return _FirstEdge; }
  VyrQelTopEdge* GetSecondEdge() const { return _SecondEdge; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  static bool IsTopologicallyActivable(VyrQelTopVertex* vertex, int fullCheck, int unconstraintCheck);

private:
  // The activation itself, with the split of the vertex's wire.
  HRESULT Activate();

  VyrQelTopVertex* _Vertex = nullptr;
  VyrQelTopEdge* _FirstEdge = nullptr;
  VyrQelTopEdge* _SecondEdge = nullptr;
  VyrQelTopEdge* _Wire = nullptr;  // the vertex's wire before the activation
  int _UndoFlag = 0;
};
