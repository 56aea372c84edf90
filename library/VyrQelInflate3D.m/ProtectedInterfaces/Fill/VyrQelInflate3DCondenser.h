// Merges the layer nodes of neighbouring sheets at every junction: the offset nodes of two sides that
// look into the angle between them become one node where the two solids meet, so that the solids of
// the sheets share their faces there. Afterwards it reports the condensed nodes around which the
// solids came out poor.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class VyrIQelMeshPart;
class VyrMathPoint;
class VyrQelHashPTab;
class VyrQelInflate3DJunction;
class VyrQelInflate3DJunctionSide;
class VyrQelInflate3DOffset;
class VyrQelInflate3DTopology;
class VyrQelInflate3DVertex;
class VyrQelPointOnSupport;
class VyrQelStEdge;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioBase;

class VyrQelInflate3DCondenser
{
public:
  // `variableThickness`: the thickness is not uniform (it selects the error number).
  VyrQelInflate3DCondenser(VyrQelStudioBase* studio, VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                           std::uint8_t parabolic, std::uint8_t variableThickness);
  ~VyrQelInflate3DCondenser();
  VyrQelInflate3DCondenser(const VyrQelInflate3DCondenser&) = delete;
  VyrQelInflate3DCondenser& operator=(const VyrQelInflate3DCondenser&) = delete;

  // After the layer nodes exist; once. E_UNEXPECTED without topology, S_OK when it has no junction.
  HRESULT Condense(VyrQelInflate3DOffset* offset);
  // After the layer elements exist: one positioned error on the part at the condensed nodes around
  // which the solids are poor.
  HRESULT CheckCondensedNodes(VyrQelInflate3DOffset* offset);

private:
  // Whether a merge is of the layer nodes of chain nodes or of chain edges' mid-side nodes.
  enum class Merge { Node, MidSide };
  using NodePair = std::pair<VyrQelStNode*, VyrQelStNode*>;

  // The junction's sides pairwise, by its type; the first failing pair ends it.
  HRESULT CondenseJunction(VyrQelInflate3DJunction* junction);
  HRESULT CondenseTee(VyrQelInflate3DJunction* junction);
  HRESULT CondenseDoubleT(VyrQelInflate3DJunction* junction);
  HRESULT CondenseAround(VyrQelInflate3DJunction* junction);
  // Merges the inner layer nodes of two neighbouring sides of one junction, node by node.
  HRESULT CondenseSides(VyrQelInflate3DJunctionSide* a, VyrQelInflate3DJunctionSide* b, bool flagA, bool flagB,
                        bool& aChanged, bool& bChanged);
  HRESULT CondenseMidSideNodes(VyrQelInflate3DJunctionSide* a, VyrQelInflate3DJunctionSide* b, bool flagA,
                               bool flagB, bool& aChanged, bool& bChanged);
  HRESULT ReconnectRemovedNodes(VyrQelInflate3DJunction* junction, const std::vector<VyrQelStNode*>& kept,
                                const std::vector<VyrQelStNode*>& removed, const std::vector<int>& indices,
                                VyrQelStNode* firstRemoved, VyrQelStNode* lastRemoved);
  // Moves `kept` to where the two layers meet and gives the squared moves of both nodes.
  HRESULT CondenseNodes(VyrQelInflate3DJunctionSide* a, VyrQelInflate3DJunctionSide* b, int index, bool end,
                        VyrQelStNode* kept, VyrQelStNode* shellA, VyrQelStNode* other, VyrQelStNode* shellB,
                        Merge merge, double thicknessA, double thicknessB, double& moveA, double& moveB);
  HRESULT ComputeCondensedPoint(VyrQelInflate3DJunctionSide* a, VyrQelInflate3DJunctionSide* b, int index,
                                VyrQelStNode* kept, VyrQelStNode* other, Merge merge, VyrMathPoint& point);
  HRESULT ComputeCondensedPointAtVertex(VyrQelInflate3DJunctionSide* a, VyrQelInflate3DJunctionSide* b,
                                        VyrQelStNode* kept, VyrQelStNode* shellA, VyrQelStNode* other,
                                        VyrQelStNode* shellB, VyrMathPoint& point);
  HRESULT GetVertexNeighbourOffsets(VyrQelInflate3DJunctionSide* side, VyrQelStNode* inner, VyrQelStNode* shell,
                                    std::vector<NodePair>& pairs);
  // Top minus bottom layer node of every chain node (then of every chain edge's mid-side node).
  std::vector<double> GetThicknessVectors(VyrQelInflate3DJunctionSide* side) const;
  HRESULT RestoreOuterNodes(VyrQelInflate3DJunctionSide* side, bool flag, const std::vector<double>* vectors);
  void UpdateEdgeMidNodes(const std::vector<VyrQelStNode*>& nodes, const std::vector<VyrQelStNode*>& positions,
                          const std::vector<double>& moves);
  HRESULT CreateThroughEdge(VyrQelStNode* kept, VyrQelStNode* otherEnd, VyrQelStEdge* oldEdge,
                            VyrQelStNode*& oldMid, VyrQelStNode*& newMid);
  HRESULT ReplaceThroughEdge(VyrQelStNode* kept, VyrQelStNode* otherEnd, VyrQelStEdge* oldEdge,
                             VyrQelInflate3DJunction* junction, int index);
  HRESULT ReplaceThroughEdgeAtVertex(VyrQelStNode* kept, VyrQelStNode* otherEnd, VyrQelStEdge* oldEdge,
                                     VyrQelInflate3DVertex* vertex);
  static bool IsFaceSetFlat(const VyrQelStListOfObjects& faces);
  static bool AreElementsValid(const VyrQelStListOfObjects& faces, VyrQelHashPTab& valid, VyrQelHashPTab& invalid);
  static bool IsElementValid(VyrQelStObject* element);
  static bool IsPositiveCorner(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c, VyrQelStNode* d);
  HRESULT ReportPoorQuality(const std::vector<VyrQelStNode*>& nodes);

  VyrQelStudioBase* _studio = nullptr;  // borrowed
  std::uint8_t _parabolic = 0;          // the shell carries mid-side nodes
  VyrIQelMeshPart* _part = nullptr;     // receives the error
  VyrQelInflate3DTopology* _topology = nullptr;
  std::unique_ptr<VyrQelPointOnSupport> _point;  // every node move goes through it; null without volume
  std::uint8_t _variableThickness = 0;
  VyrQelInflate3DOffset* _offset = nullptr;  // the layer tables of the call under way
  VyrQelCensusEntry _census{this, "VyrQelInflate3DCondenser"};
};
