// Operator 060: cuts an edge at an abscissa: a new cut vertex there, and the edge replaced in
// every contour that uses it by two cut edges, its children. A wire edge is cut through the
// component that holds the abscissa, then split into two wires.
//
// The abscissa is a length along the edge's tessellation from its start; the record stores minus
// the relative abscissa (a fraction of the edge), and an older record's positive value is the
// length itself (0.99 x the length when beyond it).
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopOperCutEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCutEdge)

public:
  VyrQelTopOperCutEdge();

  void SetOperands(VyrQelTopEdge* edge, double abscissa, int undoFlag);
  VyrQelTopVertex* GetCutVertex() const { return _CutVertex; }
  VyrQelTopEdge* GetFirstEdge() const { return _FirstEdge; }
  VyrQelTopEdge* GetSecondEdge() const { return _SecondEdge; }
  // 1 when the cut made a new vertex.
  std::uint32_t GetNewVertexFlag() const { return _NewVertex; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The cut; version1 and version2 are the record-version conditions passed to the creations.
  static HRESULT CutEdge(VyrQelTopEdge* edge, double abscissa, int undoFlag, bool version1, bool version2,
                         VyrQelTopEdge*& first, VyrQelTopEdge*& second, VyrQelTopVertex*& cutVertex,
                         std::uint32_t& newVertex);
  // Makes the vertex and the two edges, with their orientations against the old edge.
  static HRESULT PrepareCutEdge(VyrQelTopEdge* edge, double abscissa, int undoFlag, bool version1,
                                bool version2, VyrQelTopEdge*& first, short& firstOrientation,
                                VyrQelTopEdge*& second, short& secondOrientation, VyrQelTopVertex*& cutVertex,
                                std::uint32_t& newVertex);
  // Replaces the old edge's uses by those of the two new edges in every domain contour.
  static HRESULT UpdateContourOnCutOrVertexActivation(
      VyrQelTopManagerAlgorithms* algorithms, VyrQelTopEdge* oldEdge, int undoFlag, VyrQelTopEdge* first,
      short firstOrientation, VyrQelTopEdge* second, short secondOrientation, VyrQelTopVertex* cutVertex,
      VyrQelTopEdge* monoEdge, VyrQelTopDomainContour* monoContour, std::uint32_t newVertex);

private:
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopEdge* _RecordEdge = nullptr;
  double _Abscissa = -1.0;
  VyrQelTopVertex* _CutVertex = nullptr;
  VyrQelTopEdge* _FirstEdge = nullptr;
  VyrQelTopEdge* _SecondEdge = nullptr;
  int _UndoFlag = 0;
  std::uint32_t _NewVertex = 0;
};
