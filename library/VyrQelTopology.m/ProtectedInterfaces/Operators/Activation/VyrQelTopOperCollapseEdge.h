// Operator 040: removes an edge by collapsing it into one vertex. Its two end vertices (mother and
// father) are merged into a merged vertex, its uses leave their contours, its faces go to the
// domains around the merged vertex, and isolated vertices no longer in their domain are moved. The
// class also holds the tests that decide whether an edge may collapse and which vertex survives.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopOperCollapseEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCollapseEdge)

public:
  // Which vertex survives.
  enum MergeStatus : std::int16_t {
    NotDecided = 0,
    KeepFirst = 1,
    KeepSecond = 2,
    BothMove = 4,
  };

  VyrQelTopOperCollapseEdge();

  void SetEdge(VyrQelTopEdge* edge, std::int16_t mergeStatus, int undoFlag);
  VyrQelTopVertex* GetResultVertex() const { return _ResultVertex; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The topological conditions; mergeStatus receives the MergeStatus to use.
  static bool IsCollapsable(VyrQelTopEdge* edge, std::int16_t& mergeStatus, std::int16_t angleRefinement);
  static std::int16_t IsMergeable(VyrQelTopEdge* edge, unsigned char constraintCheck, unsigned char lockCheck,
                                  std::uint16_t angleRefinement);
  // Curvature and folding of the surface along the edge.
  static bool IsGeometricallyCollapsable(VyrQelTopEdge* edge);

private:
  // Merges the end vertices and takes the edge out of its contours.
  HRESULT Collapse();

  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopVertex* _ResultVertex = nullptr;
  int _UndoFlag = 0;
  std::int16_t _MergeStatus = NotDecided;
};
