// Turns an analysed mesh topology into studio partitions: a vertex partition at every wire end, an
// edge partition along every wire segment of a contour (a polyline through its nodes), and a face
// partition for every contour, bounded by its edge partitions.
//
// The partitions belong to the studio: each is released once initialised. A partition is made once
// for a node and once for a wire, however many contours share it. A failed build leaves the
// partitions made so far in the studio.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelMapPtrToPtr;
class VyrQelMeshTopo;
class VyrQelMeshTopoEdge;
class VyrQelMeshTopoNode;
class VyrQelTessCurve;

class VyrQelMeshStudioPartitioning
{
public:
  explicit VyrQelMeshStudioPartitioning(VyrIQelStudio* studio);
  virtual ~VyrQelMeshStudioPartitioning();
  VyrQelMeshStudioPartitioning(const VyrQelMeshStudioPartitioning&) = delete;
  VyrQelMeshStudioPartitioning& operator=(const VyrQelMeshStudioPartitioning&) = delete;

  // The partitions of every contour of the topology (run already). S_OK for a topology without
  // contours; the first failure ends the build.
  HRESULT BuildPartitions(VyrQelMeshTopo* topology);

  // The vertex partition at a node, made on first request.
  HRESULT Create0dPartition(VyrQelMeshTopoNode* node, VyrIQelStPartition*& partition);
  // The edge partition of a chain of n edges from `start` to `end`, made on first request (its
  // first edge tells), with `nbFathers` vertex partitions as fathers, oriented (-1, +1).
  HRESULT Create1dPartition(int n, VyrQelMeshTopoEdge** edges, int nbFathers, VyrIQelStPartition** fathers,
                            VyrIQelStPartition*& partition, VyrQelMeshTopoNode* start, VyrQelMeshTopoNode* end);
  // A face partition bounded by n edge partitions.
  HRESULT Create2dPartition(int n, VyrIQelStPartition** partitions, int* orientations, VyrIQelStPartition*& partition);
  // The polyline through the chain's nodes from `start` to `end` (one reference for the caller);
  // closed when the chain comes back to its start.
  HRESULT BuildGeometry(int n, VyrQelMeshTopoEdge** edges, VyrQelTessCurve*& curve, VyrQelMeshTopoNode* start,
                        VyrQelMeshTopoNode* end);

  void Dump();
  void Visualize();

  int GetNb0dPartitions() const { return _Nb0d; }
  int GetNb1dPartitions() const { return _Nb1d; }
  int GetNb2dPartitions() const { return _Nb2d; }

private:
  // The contour's edge partitions and their orientations, then its face partition.
  HRESULT BuildContour(VyrQelMeshTopo& topology, int c);
  // +1 when the edge partition runs from A to B, -1 otherwise.
  HRESULT Orientation(VyrIQelStPartition* partition, VyrQelMeshTopoNode* a, VyrQelMeshTopoNode* b, int& orientation);

  VyrIQelStudio* _Studio;  // not referenced
  std::unique_ptr<VyrQelMapPtrToPtr> _EdgeMap;  // topology edge -> edge partition
  std::unique_ptr<VyrQelMapPtrToPtr> _NodeMap;  // topology node -> vertex partition
  int _Nb0d = 0;
  int _Nb1d = 0;
  int _Nb2d = 0;
};
