// The capture of one edge partition: its mesh size, the vertex partitions and mesh nodes at its
// ends, and the element edges with their orientations and the internal nodes it takes.
#pragma once

#include <cstdint>

class VyrIQelStPartition;
class VyrQelEdge;
class VyrQelNode;

struct VyrQelCaptureResult
{
  double MeshSize = 0.0;
  VyrIQelStPartition* FirstVertex = nullptr;
  VyrIQelStPartition* LastVertex = nullptr;
  VyrQelNode* FirstNode = nullptr;
  VyrQelNode* LastNode = nullptr;
  VyrIQelStPartition* Edge = nullptr;
  std::int16_t* Orientations = nullptr;  // owned
  VyrQelEdge* Edges = nullptr;  // owned
  int NbEdges = 0;
  VyrQelNode** Nodes = nullptr;  // owned
  int NbNodes = 0;

  void Reset();
};
