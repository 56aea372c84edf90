// Operator 033: removes an edge from the active topology, so that the two domains on its sides
// become one, or a domain loses an internal edge. The basic step of the grouping, the
// simplification and the user's edits.
//
// The class carries the two tests by which the whole topology decides whether an edge may be
// inactivated: the quick status test IsInactivable and the full IsTopologicallyInactivable. Record
// version 1 adds the check flag to the record; older records keep the instance's.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelStListOfPartitions;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopOperInactivateEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperInactivateEdge)

public:
  VyrQelTopOperInactivateEdge();

  // checkFlag 1 makes the check apply the topological test.
  void SetOperands(VyrQelTopEdge* edge, int undoFlag, int checkFlag);
  // The domain that holds the edge's place after the edit.
  VyrQelTopDomain* GetDomain() const { return _Domain; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  static bool IsInactivable(VyrQelTopEdge* edge);
  static bool IsTopologicallyInactivable(VyrQelTopEdge* edge, unsigned char checkComponent,
                                         unsigned char ignoreTemporaryLock);

private:
  HRESULT Inactivate();
  // A loop edge between two crossing contours: its two uses leave them for a new inactive contour.
  HRESULT IsolateLoopEdgeUses(VyrQelTopEdge* edge);
  // Whether the mesh around the edge is carried over (mark 1); rebuilds the list of partitions.
  void PreparePartitionsCopy(int& mark, VyrQelStListOfPartitions& partitions);
  HRESULT CopyPartitions(VyrQelTopDomain* domain, VyrQelTopVertex* start, VyrQelTopVertex* end,
                         VyrQelStListOfPartitions& partitions);

  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  int _UndoFlag = 0;
  std::int16_t _CheckFlag = 1;
};
