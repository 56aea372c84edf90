// Pulls every sheet back from the junctions it meets, by the room that the neighbouring sheets'
// solids take, so that the solids of the sheets meet without overlapping.
//
// Pass 1 computes every moving node's displacement and writes the in-face direction of every side
// node; pass 2 moves the nodes.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <vector>

class VyrMathLine;
class VyrMathPlane;
class VyrMathPoint;
class VyrMathVector;
class VyrQelHashPTab;
class VyrQelInflate3DJunctionSide;
class VyrQelInflate3DThicknessMap;
class VyrQelInflate3DTopology;
class VyrQelInflate3DVertexCopy;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStNode;
class VyrQelStudioOfMesh;

class VyrQelInflate3DShrinker
{
public:
  VyrQelInflate3DShrinker(VyrQelStudioOfMesh* studio, VyrQelInflate3DThicknessMap* thickness,
                          VyrQelInflate3DTopology* topology, VyrQelHashPTab* openBoundaryNodes,
                          std::uint8_t quadratic);
  ~VyrQelInflate3DShrinker();
  VyrQelInflate3DShrinker(const VyrQelInflate3DShrinker&) = delete;
  VyrQelInflate3DShrinker& operator=(const VyrQelInflate3DShrinker&) = delete;

  HRESULT ComputeDisplacements();
  HRESULT MoveNodes();

private:
  using Vector3 = std::array<double, 3>;

  HRESULT ComputeSideDisplacements(VyrQelInflate3DJunctionSide* side, VyrQelHashPTab& visited);
  HRESULT ComputeEndDisplacement(VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunctionSide* side,
                                 VyrQelHashPTab& visited);
  HRESULT ComputeCopyDisplacement(VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunctionSide* side);
  HRESULT ComputeCornerDisplacement(VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunctionSide* first,
                                    VyrQelInflate3DJunctionSide* second);
  HRESULT ComputeSmoothCornerDisplacement(VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunctionSide* first,
                                          VyrQelInflate3DJunctionSide* second);
  HRESULT ComputeMixedCornerDisplacement(VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunctionSide* first,
                                         VyrQelInflate3DJunctionSide* second);
  HRESULT SetZeroDisplacement(VyrQelStNode* node);
  HRESULT ComputeMidNodeDisplacement(VyrQelStNode* mid, VyrQelStEdge* edge);
  HRESULT ComputeShrinkDistance(VyrQelStNode* node, const VyrMathVector& direction,
                                VyrQelInflate3DJunctionSide* side, int index, double& distance);
  HRESULT ProbeThickness(const VyrMathPoint& point, VyrQelStNode* node, const VyrMathVector& direction,
                         double step, const VyrMathVector& reference, double& distance);
  // The probe step at a node: a third of the distance to its nearest linked node.
  HRESULT ProbeStep(VyrQelStNode* node, double& step) const;
  HRESULT ComputeOffsetLine(VyrQelStNode* node, VyrQelStEdge* edge, const VyrMathPlane& plane,
                            double distance, VyrMathLine& line);
  HRESULT MoveSideNodes(VyrQelInflate3DJunctionSide* side, VyrQelHashPTab& visited);
  HRESULT MoveCopyNode(VyrQelInflate3DVertexCopy* copy);
  HRESULT MoveNode(VyrQelStNode* node, const Vector3& displacement);
  VyrQelStNode* GetStartNeighbour(VyrQelStNode* node) const;
  VyrQelStNode* GetNearestFaceNode(VyrQelStNode* node, VyrQelStFace* face, double& distance) const;
  // The node's entry: E_FAIL when it has one already or when every entry is taken.
  HRESULT AddEntry(VyrQelStNode* node, const VyrMathVector& displacement, double distance);
  int EntryOf(const VyrQelStNode* node) const;

  VyrQelStudioOfMesh* _studio = nullptr;  // borrowed
  std::uint8_t _quadratic = 0;
  VyrQelInflate3DThicknessMap* _thickness = nullptr;  // borrowed
  VyrQelHashPTab* _openBoundaryNodes = nullptr;       // borrowed
  VyrQelInflate3DTopology* _topology = nullptr;       // borrowed
  std::vector<std::array<double, 3>> _displacements;  // per entry
  // Per entry: the shrink distance of a copy's node, -1.0 for a mid-side node, 0 for a node that stays.
  std::vector<double> _distances;
  VyrQelMapPtrToInt _nodeIndex;  // studio node to its entry
  VyrQelCensusEntry _census{this, "VyrQelInflate3DShrinker"};
};
