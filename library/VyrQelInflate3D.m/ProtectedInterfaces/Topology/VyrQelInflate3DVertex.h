// A vertex of the shell topology: a studio node where topology edges (junctions, folds, free edges)
// end or meet, the edges that meet there in the order the unzipper relies on, and the copies the
// unzipper makes of the node, one per sector of faces.
#pragma once

#include "VyrQelInflate3DVertexRecord.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelHashPTab;
class VyrQelInflate3DJunction;
class VyrQelInflate3DVertexCopy;

class VyrQelInflate3DVertex : public VyrQelInflate3DVertexRecord
{
public:
  // Kind 11, no edge, no copy.
  explicit VyrQelInflate3DVertex(VyrQelStNode* node);
  ~VyrQelInflate3DVertex() override;
  VyrQelInflate3DVertex(const VyrQelInflate3DVertex&) = delete;
  VyrQelInflate3DVertex& operator=(const VyrQelInflate3DVertex&) = delete;

  VyrQelInflate3DVertex* GetInflateVertex() override { return this; }

  // E_INVALIDARG for null.
  HRESULT AddEdge(VyrQelInflate3DJunction* edge);
  // E_INVALIDARG for null; the vertex owns the copy from then on.
  HRESULT AddCopy(VyrQelInflate3DVertexCopy* copy);
  // E_INVALIDARG for null or a vertex that never had edges; E_FAIL when the edge is not one of its
  // edges. Keeps the order of the others.
  HRESULT RemoveEdge(VyrQelInflate3DJunction* edge);
  // Replaces the edges, in the given order.
  void SetEdges(std::vector<VyrQelInflate3DJunction*> edges);
  // Sets the kind from the edges that meet here; always S_OK.
  HRESULT Classify(const VyrQelHashPTab& openBoundaryNodes);
  // Reorders the edges by straight pairs and may set the kind.
  HRESULT PairEdges();

  const std::vector<VyrQelInflate3DJunction*>& GetEdges() const { return _edges; }
  const std::vector<std::unique_ptr<VyrQelInflate3DVertexCopy>>& GetCopies() const { return _copies; }

private:
  // The configurations of four edges: a kind and, for most, a fixed edge order.
  void ClassifyFour();

  std::vector<VyrQelInflate3DJunction*> _edges;  // borrowed: the topology owns its edges
  std::vector<std::unique_ptr<VyrQelInflate3DVertexCopy>> _copies;
  int _unused = 0;
};
