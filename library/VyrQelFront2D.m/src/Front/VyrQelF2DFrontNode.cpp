// The nodes of the advancing front.
#include "VyrQelF2DFrontNode.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"

#include <limits>
#include <memory>
#include <span>

VYR_DEFINE_POOL(VyrQelF2DFrontNode);

VyrQelF2DFrontNode::VyrQelF2DFrontNode(VyrQelF2DPoint* point) : Point(point) {}

// Takes over the point and the layer data but not the front links or the angles, so a copy is not
// yet part of the front. Both nodes refer to the same point.
VyrQelF2DFrontNode::VyrQelF2DFrontNode(const VyrQelF2DFrontNode& other)
    : LayerSizes{other.LayerSizes[0], other.LayerSizes[1], other.LayerSizes[2], other.LayerSizes[3]},
      Point(other.Point),
      LayerCount(other.LayerCount)
{}

// Returns 0 when a node is missing, the value that RefreshAngle in the edge code treats as not
// computed.
double VyrQelF2DFrontNode::ComputeAngle(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* first,
                                        VyrQelF2DFrontNode* second)
{
  if (!node || !first || !second)
    return 0.0;
  const double angle = VyrQelF2DGeometry::FrontAngle(node->Point, first->Point, second->Point);
  if (angle >= 360.0)
    return angle;
  // The angle is taken on the other side of 180 degrees from what is already covered.
  const double covered = node->CoveredAngle;
  // With 200 degrees covered, a measured 250 becomes 110; with 100 covered, 90 becomes 270 and 250
  // stays. Exactly 180 on either side changes nothing.
  if ((covered > 180.0 && angle > 180.0) || (covered < 180.0 && angle < 180.0))
    return 360.0 - angle;
  return angle;
}

// If no entry is usable, the result is null and the distance stays at the largest double. On a tie
// the earlier edge wins.
void VyrQelF2DFrontNode::FindClosestEdge(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontEdge** edges,
                                         VyrQelF2DFrontEdge*& closest, double& distance)
{
  closest = nullptr;
  distance = std::numeric_limits<double>::max();
  for (int i = 0; i < count; ++i)
  {
    if (!edges[i])
      continue;
    const double d = edges[i]->GetDistanceToNode(node);
    if (d < distance)
    {
      distance = d;
      closest = edges[i];
    }
  }
}

// The node itself is not excluded: if it is in the array, it is found at distance zero.
void VyrQelF2DFrontNode::FindClosestNode(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontNode** nodes,
                                         VyrQelF2DFrontNode*& closest, double& distance)
{
  closest = nullptr;
  distance = std::numeric_limits<double>::max();
  const VyrMathPoint here(node->Point->GetCoordinates());
  for (int i = 0; i < count; ++i)
  {
    if (!nodes[i] || !nodes[i]->Point)
      continue;
    const double d = (VyrMathPoint(nodes[i]->Point->GetCoordinates()) - here).Norm();
    if (d < distance)
    {
      distance = d;
      closest = nodes[i];
    }
  }
}

void VyrQelF2DFrontNode::FindClosestTriangle(VyrQelF2DFrontNode* node, int count,
                                             VyrQelF2DTriangle** triangles, VyrQelF2DTriangle*& closest,
                                             double& distance)
{
  closest = nullptr;
  distance = std::numeric_limits<double>::max();
  for (int i = 0; i < count; ++i)
  {
    if (!triangles[i])
      continue;
    // The best height so far is passed along as a bound, and only a strictly smaller result
    // replaces it.
    const double d = VyrQelF2DGeometry::HeightBelow(*triangles[i], node, distance);
    if (d < distance)
    {
      distance = d;
      closest = triangles[i];
      // No height is below zero: a triangle through the node ends the search.
      if (distance == 0.0)
        return;
    }
  }
}

// Links the node to the front through an incoming edge found in the grid. A result of 0 does not
// prove that a link was made: if the list is empty, the old links remain.
int VyrQelF2DFrontNode::FindIncidentEdges(VyrQelF2DGrid* grid, VyrQelF2DFrontNode* node,
                                          VyrQelF2DFrontNode* reference)
{
  std::span<VyrQelF2DFrontEdge* const> incoming;
  // The search tolerance follows the size at the point, 0.005 for a size of 5.
  const int found = grid->FindIncomingEdges(node, 0.001 * node->Point->Size, incoming);
  if (found != 0)
    return found;
  VyrQelF2DFrontEdge* chosen = nullptr;
  double smallest = std::numeric_limits<double>::max();
  for (VyrQelF2DFrontEdge* edge : incoming)
  {
    // Without a reference the first edge is as good as another. With one, several edges may end at
    // the node, and the smallest front angle from the reference to an edge's start decides.
    if (!reference)
    {
      chosen = edge;
      break;
    }
    const double angle = VyrQelF2DGeometry::FrontAngle(node->Point, reference->Point, edge->Start->Point);
    if (angle < smallest)
    {
      smallest = angle;
      chosen = edge;
    }
  }
  if (chosen)
  {
    // Both links come from the same edge, so they belong to one continuous run of the front.
    node->Incoming = chosen;
    node->Outgoing = chosen->Next;
  }
  return 0;
}
