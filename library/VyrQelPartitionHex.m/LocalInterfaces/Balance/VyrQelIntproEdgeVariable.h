// The number of elements on one edge partition.
#pragma once

#include "VyrQelIntproVariable.h"

class VyrIQelStPartition;
class VyrQelPHMMidpointLogicalEdge;

class VyrQelIntproEdgeVariable : public VyrQelIntproVariable
{
public:
  explicit VyrQelIntproEdgeVariable(VyrIQelStPartition* edge) : _Edge(edge) {}

  VyrIQelStPartition* GetPartition() const { return _Edge; }
  void SetPartition(VyrIQelStPartition* edge) { _Edge = edge; }
  // The unique logical edge built for a single-edge logical edge of a midpoint volume, or null.
  VyrQelPHMMidpointLogicalEdge* GetLogicalEdge() const { return _LogicalEdge; }
  void SetLogicalEdge(VyrQelPHMMidpointLogicalEdge* edge) { _LogicalEdge = edge; }

private:
  VyrIQelStPartition* _Edge = nullptr;                  // not owned
  VyrQelPHMMidpointLogicalEdge* _LogicalEdge = nullptr;  // not owned
};
