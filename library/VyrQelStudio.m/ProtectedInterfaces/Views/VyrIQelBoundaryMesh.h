// The border of one face partition as the surface generators read it: the boundary nodes of every
// contour in order, their points on the support, and the boundary-layer sizes that hole specs ask
// for per contour and per contour position (at most four each).
//
// `Compute` fills the tables for the face partition of a tag; it fails with E_UNEXPECTED without a
// studio and E_FAIL when no face partition has the tag. The arrays handed out belong to the
// boundary mesh and stay valid until the next `Compute`, `Reset` or its destruction. It lives beside
// the topology's implementation, which the meshers' generators reach through it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathBox;
class VyrQel2DPointOnSupport;
class VyrQelStNode;

extern const IID IID_VyrIQelBoundaryMesh;

class VyrIQelBoundaryMesh : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelBoundaryMesh)

public:
  // Keeps and references the studio; E_INVALIDARG for a null studio.
  virtual HRESULT SetStudio(VyrIQelStudio* studio) = 0;
  // Releases the studio and clears the tables.
  virtual HRESULT Reset() = 0;
  // `status` is 0 unless the computation reports an error code.
  virtual HRESULT Compute(unsigned tag, int& status) = 0;
  virtual VyrIQelStPartition* GetPartition() = 0;
  virtual void ComputeBox(VyrMathBox& box) = 0;
  // Below 1: an empty boundary.
  virtual int GetNumberOfNodes() = 0;
  // The nodes and, at the same index, a copy of each node's point on the support.
  virtual void GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points) = 0;
  virtual void GetContours(int& count, int*& sizes) = 0;
  // Contour after contour, the index into `GetNodes` of every contour position.
  virtual void GetContourNodeIndices(int& count, int*& indices) = 0;
  // Per contour its layer count and four layer sizes.
  virtual void GetContourLayers(int& count, int*& layerCounts, double*& layerSizes) = 0;
  // The same per entry of the index table.
  virtual void GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes) = 0;
};

using VyrIQelBoundaryMesh_var = VyrHandle<VyrIQelBoundaryMesh>;
