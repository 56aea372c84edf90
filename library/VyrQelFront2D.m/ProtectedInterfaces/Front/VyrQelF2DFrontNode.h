// A node of the advancing front: a point on the support with the angles, layers and edges that the
// front keeps at it. Nodes come from the named pool "VyrQelF2DFrontNode"; the front owns them.
#pragma once

#include "VyrMemoryPool.h"

#include <cstddef>
#include <cstdint>

class VyrQelF2DFrontEdge;
class VyrQelF2DGrid;
class VyrQelF2DPoint;
class VyrQelF2DTriangle;

class VyrQelF2DFrontNode
{
public:
  // Every field zero but the point; the tag is -1.
  explicit VyrQelF2DFrontNode(VyrQelF2DPoint* point);
  // The other node's point, layer count and layer sizes.
  explicit VyrQelF2DFrontNode(const VyrQelF2DFrontNode& other);
  VyrQelF2DFrontNode& operator=(const VyrQelF2DFrontNode&) = delete;

  VYR_DECLARE_POOL(VyrQelF2DFrontNode)

public:
  // The interior front angle at `node` between its two neighbours, in degrees; 0 when one is
  // missing.
  static double ComputeAngle(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* first, VyrQelF2DFrontNode* second);
  static void FindClosestEdge(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontEdge** edges,
                              VyrQelF2DFrontEdge*& closest, double& distance);
  static void FindClosestNode(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontNode** nodes,
                              VyrQelF2DFrontNode*& closest, double& distance);
  static void FindClosestTriangle(VyrQelF2DFrontNode* node, int count, VyrQelF2DTriangle** triangles,
                                  VyrQelF2DTriangle*& closest, double& distance);
  // Sets the incoming and outgoing edges of `node` from the front edges found in the grid.
  static int FindIncidentEdges(VyrQelF2DGrid* grid, VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* reference);

  double CoveredAngle = 0.0;  // degrees already outside the unmeshed region
  double FrontAngle = 0.0;    // interior angle in degrees; 0: not computed yet
  double LayerSizes[4] = {0.0, 0.0, 0.0, 0.0};
  VyrQelF2DPoint* Point = nullptr;
  VyrQelF2DFrontEdge* Incoming = nullptr;
  VyrQelF2DFrontEdge* Outgoing = nullptr;
  VyrQelF2DFrontNode* Previous = nullptr;
  VyrQelF2DFrontNode* Next = nullptr;
  std::int32_t RotationCount = 0;
  std::int32_t LayerCount = 0;
  std::int16_t Valence = 0;
  std::int32_t Tag = -1;
  std::int32_t Flags = 0;  // 1: a hole contour node during side matching; 2: shared between washers
};
