// The edge partition of a capture data's work studio: it holds the capture nodes and edges and
// chooses among the ways through the existing mesh (chains the edges into paths, rates them by
// their distance to the chain, keeps the best where they overlap, bridges the gaps).
#pragma once

#include "VyrQelExtIStPartition.h"

#include <cstdint>
#include <vector>

class VyrQelCaptureEdge;
class VyrQelCaptureNode;
class VyrQelEdge;
class VyrQelNode;

class VyrQelCapturePartition : public VyrQelExtIStPartition
{
public:
  // One path through the capture edges.
  struct Path
  {
    double Criterion = 0.0;  // negative for a removed path
    double StartAbscissa = 1e20;
    double EndAbscissa = -1e20;
    double Length = 0.0;
    double ShortestEdge = 0.0;  // the 3D length of its shortest edge
    VyrQelCaptureNode* FirstNode = nullptr;
    VyrQelCaptureNode* LastNode = nullptr;
    std::int16_t Crossing = 0;
    std::int16_t Quality = 0;
    std::int16_t Reversed = 0;  // a single-edge connection that runs against the chain
    int NbEdges = 0;
    int DominatedBy = -1;
  };

  VyrQelCapturePartition();
  ~VyrQelCapturePartition() override;

  const char* IsA() const override;
  int GetDimension() const override { return 1; }
  VyrQelPointOnSupport* CreatePoint() const override;
  virtual VyrQelCaptureEdge* CreateCaptureEdge(int n, VyrQelStNode** nodes);

  VyrQelCaptureNode* FindOrCreateCaptureNode(VyrQelNode* meshNode);
  // New arrays for the caller.
  HRESULT GetMeshToCapture(int& count, VyrQelEdge*& records, int closed);
  HRESULT GetNodesToCapture(int& count, VyrQelNode**& nodes, double tolerance, double spacing);
  HRESULT FilterAllPath(int& count, Path* paths, int closed);
  static HRESULT SortEdges(VyrQelStListOfObjects& edges, int mode);
  void SetTrace(int on) { _Trace = on; }

private:
  HRESULT AddNonInterferingEdges();
  static void FilterNodes(std::vector<VyrQelCaptureNode*>& nodes, double spacing);

  int _Trace = 0;
  VyrQelStListOfObjects* _Chosen = nullptr;  // the edges being chosen, during GetMeshToCapture
};
