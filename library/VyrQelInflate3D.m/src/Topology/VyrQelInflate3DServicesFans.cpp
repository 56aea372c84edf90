// The fans of faces around a node, the open boundary of a shell and the direction in which the shell
// goes on beyond a boundary node.
#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelStudioBase.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace VyrQelInflate3DServicesAccess;

constexpr double kCoincidentFarNodes = 1e-8;  // on each axis: the far ends of two free edges coincide
constexpr int kFanTableSize = 100;            // edges of one turn around a node, to start with
constexpr int kFanTableGrowth = 8;

bool IsFree(const VyrQelStEdge* edge) { return SonCount(edge) == 1; }

// The in-plane normal of a free edge at the node, through its one face; false when the face has no
// normal.
bool FreeEdgeNormal(VyrQelStEdge* edge, VyrMathVector& across)
{
  VyrQelStFace* face = VyrQelInflate3DServices::GetSingleFace(edge);
  VyrMathVector main;
  if (!face || FAILED(MainNormal(face, main)))
    return false;
  double direction[3] = {0.0, 0.0, 0.0};
  edge->Direction(direction);
  across = main ^ VyrMathVector(direction);
  if (face->GetOrientation(edge) < 0)
    across = -across;
  return true;
}

bool SameCoordinates(const VyrQelStNode* a, const VyrQelStNode* b)
{
  const double* pa = a ? a->GetCoordinates() : nullptr;
  const double* pb = b ? b->GetCoordinates() : nullptr;
  if (!pa || !pb)
    return false;
  for (int axis = 0; axis < 3; ++axis)
    if (std::abs(pa[axis] - pb[axis]) > kCoincidentFarNodes)
      return false;
  return true;
}

// Whether the far node of the free edge coincides with the far node of another free edge of the node:
// the two sides of a cut that the unzipper opened.
bool EndsOnAnotherFreeEdge(VyrQelStNode* node, VyrQelStEdge* edge)
{
  VyrQelStNode* far = VyrQelInflate3DServices::GetOtherNode(edge, node);
  for (VyrQelStEdge* other : EdgesOf(node))
    if (other && other != edge && IsFree(other) &&
        SameCoordinates(far, VyrQelInflate3DServices::GetOtherNode(other, node)))
      return true;
  return false;
}
}  // namespace

HRESULT VyrQelInflate3DServices::ComputeBoundaryDirection(VyrQelStNode* node, VyrMathVector& direction)
{
  if (!node)
    return E_INVALIDARG;
  // The sum of the in-plane normals of the free edges, when exactly two of them contribute.
  const auto sum = [&](bool skipCut) {
    direction = VyrMathVector();
    int contributed = 0;
    for (VyrQelStEdge* edge : EdgesOf(node))
    {
      VyrMathVector across;
      if (!edge || !IsFree(edge) || (skipCut && EndsOnAnotherFreeEdge(node, edge)) ||
          !FreeEdgeNormal(edge, across))
        continue;
      direction += across;
      ++contributed;
    }
    return contributed == 2;
  };
  if (sum(/*skipCut=*/false) || sum(/*skipCut=*/true))
  {
    direction.Normalize();
    return S_OK;
  }
  direction = VyrMathVector();
  return VYR_FAIL("a boundary node without exactly two free edges to take its direction from");
}

HRESULT VyrQelInflate3DServices::CollectOpenBoundaryNodes(VyrQelStudioBase* studio, VyrQelHashPTab& nodes)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects freeEdges(64);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    for (VyrQelStObject* edge = partition->GetFirst(1); edge; edge = edge->GetNext())
      if (edge->GetDimension() == 1 && SonCount(edge) == 1 && FAILED(freeEdges.Add(edge)))
        return VYR_FAIL("the free edges of the shell cannot be collected");
  }
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(freeEdges))
    for (VyrQelStNode* end : {edge->GetStartNode(), edge->GetEndNode()})
      if (end && IsOpenBoundaryNode(end) && nodes.Insert(end) < 0)
        return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelInflate3DServices::GetFan(VyrQelStNode* node, VyrQelStEdge* edge, VyrQelStFace* face,
                                        std::span<VyrQelStEdge* const> stops, VyrQelStListOfObjects& fan)
{
  if (!node || !edge || !face)
    return E_INVALIDARG;
  if (FAILED(fan.Add(face)))
    return VYR_FAIL("a fan cannot grow");
  VyrQelStEdge* across = GetOtherEdgeOfFace(face, node, edge);
  VyrQelStFace* current = face;
  while (across)
  {
    if (SonCount(across) != 2 || std::find(stops.begin(), stops.end(), across) != stops.end())
      return S_OK;
    short count = 0;
    VyrQelStObject** faces = across->GetSons(count);
    auto* next = static_cast<VyrQelStFace*>(faces[0] == current ? faces[1] : faces[0]);
    // Back at the start (a full turn) or at a face already met (the walk would turn for ever).
    if (next == face || fan.IsIn(next))
      return S_OK;
    if (FAILED(fan.Add(next)))
      return VYR_FAIL("a fan cannot grow");
    across = GetOtherEdgeOfFace(next, node, across);
    current = next;
  }
  return S_OK;
}

bool VyrQelInflate3DServices::HasClosedFan(VyrQelStNode* node, VyrQelStEdge* edge, VyrQelStFace* face,
                                           VyrQelHashPTab& visited)
{
  if (!node || !edge || !face)
    return false;
  VyrQelStEdge* next = GetOtherEdgeOfFace(face, node, edge);
  if (!next || IsFree(next))
    return false;
  if (visited.IsIn(next))
    return true;  // the turn around the node closed
  if (visited.Insert(next) < 0)
    return false;
  for (VyrQelStFace* other : FacesOf(next))
    if (other && other != face && HasClosedFan(node, next, other, visited))
      return true;
  return false;
}

bool VyrQelInflate3DServices::IsOpenBoundaryNode(VyrQelStNode* node)
{
  if (!node)
    return false;
  int free = 0;
  int junctions = 0;
  int others = 0;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    if (!edge)
      continue;
    const int faces = SonCount(edge);
    free += faces == 1 ? 1 : 0;
    junctions += faces >= 3 ? 1 : 0;
    others += faces != 1 ? 1 : 0;
  }
  if (free < 2)
    return false;
  if (free == 2 && junctions == 0)
    return true;
  if (others < 3)
    return true;

  VyrQelStEdge* start = nullptr;
  for (VyrQelStEdge* edge : EdgesOf(node))
    if (edge && SonCount(edge) > 1)
    {
      start = edge;
      break;
    }
  if (!start)
    return false;
  for (VyrQelStFace* face : FacesOf(start))
  {
    if (!face)
      continue;
    VyrQelHashPTab visited(kFanTableSize, kFanTableGrowth);
    if (visited.Insert(start) < 0)
      return false;
    VyrQelStEdge* next = GetOtherEdgeOfFace(face, node, start);
    if (!next || IsFree(next))
      continue;
    visited.Insert(next);
    for (VyrQelStFace* other : FacesOf(next))
      if (other && other != face && HasClosedFan(node, next, other, visited))
        return false;
  }
  return true;  // the faces around the node form only open fans
}
