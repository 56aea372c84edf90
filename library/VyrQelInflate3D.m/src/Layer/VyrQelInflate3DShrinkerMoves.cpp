// The second pass of the shrink: the nodes move on the support by their displacements.
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DShrinker.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessSupport.h"
#include "VyrScopeExit.h"

using namespace VyrQelInflate3DServicesAccess;
using S = VyrQelInflate3DServices;

namespace
{
// The factor applies to a squared length, so 0.01 means a tenth of the sag itself.
constexpr double kSagScale = 0.01;         // the support's squared sag while a free node is placed
constexpr double kMoveCheckRatio = 0.667;  // of the move: a farther location places the node again
constexpr double kLowRatio = 0.81;         // squared: a mid-side node this far off centre is recentred
constexpr double kHighRatio = 1.21;

std::array<double, 3> ToArray(const VyrMathVector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }

// The two point classes take their arguments in a different order, and only the 2D one uses the
// projection flag; for other points it is dropped. The distance pointer may be null, as in the
// second try of MoveNode.
HRESULT Locate(VyrQelPointOnSupport* point, int mode, int projection, double* distance)
{
  if (auto* onSupport = dynamic_cast<VyrQel2DPointOnSupport*>(point))
    return onSupport->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), mode, projection, distance);
  return point->LocateOnSupport(distance, mode);
}
}  // namespace

// The set of visited nodes is shared by all sides, because a displacement is added to the current
// position and a copy node common to several sides would otherwise move once per side. The walk
// stops at the first failure, and the nodes moved before it keep their new places.
HRESULT VyrQelInflate3DShrinker::MoveNodes()
{
  if (!_topology)
    return E_UNEXPECTED;
  const auto& edges = _topology->GetEdges();
  if (edges.empty())
    return S_OK;
  VyrQelHashPTab visited(5 * static_cast<int>(edges.size()), 80);
  for (const auto& edge : edges)
  {
    if (!edge)
      return E_INVALIDARG;
    for (const auto& side : edge->GetSides())
      VYR_TRY(MoveSideNodes(side.get(), visited));
  }
  return S_OK;
}

HRESULT VyrQelInflate3DShrinker::MoveSideNodes(VyrQelInflate3DJunctionSide* side, VyrQelHashPTab& visited)
{
  if (!side)
    return E_INVALIDARG;
  VyrQelInflate3DJunction* junction = side->GetJunction();
  if (!junction)
    return VYR_FAIL("a side without its topology edge");
  // A junction with one side is left before its ends are marked as visited, so another side that
  // shares them can still move them.
  if (junction->GetSides().size() == 1)
    return S_OK;
  auto* start = dynamic_cast<VyrQelInflate3DVertexCopy*>(side->GetStart());
  auto* end = dynamic_cast<VyrQelInflate3DVertexCopy*>(side->GetEnd());
  const std::vector<VyrQelStNode*> nodes = side->GetNodes();
  if (!start || !end || nodes.size() < 2)
    return E_UNEXPECTED;

  if (!visited.IsIn(start) && start->GetKind() != VyrQelInflate3DVertexKind::kDeadEnd)
  {
    VYR_TRY(MoveCopyNode(start));
    visited.Insert(start);
  }
  // The first and last nodes are left out because they move as vertex copies; a chain of two nodes
  // has no work here. These nodes are not checked against the visited set, so a node inside two
  // chains would be displaced twice.
  for (std::size_t k = 1; k + 1 < nodes.size(); ++k)
  {
    const int entry = EntryOf(nodes[k]);
    if (entry < 0)
      return VYR_FAIL("a chain node without displacement");
    VYR_TRY(MoveNode(nodes[k], _displacements[static_cast<std::size_t>(entry)]));
  }
  if (!visited.IsIn(end) && end->GetKind() != VyrQelInflate3DVertexKind::kDeadEnd)
  {
    MoveCopyNode(end);  // a failed end move leaves the node where it was
    visited.Insert(end);
  }

  // Mid-side nodes come after the chain's corner nodes, since the centring test below measures
  // against the ends' new positions.
  if (_quadratic)
    for (VyrQelStEdge* edge : side->GetEdges())
    {
      if (!edge)
        return VYR_FAIL("a side without its chain edge");
      auto* mid = static_cast<VyrQelStNode*>(edge->GetInter());
      VyrQelStNode* a = edge->GetStartNode();
      VyrQelStNode* b = edge->GetEndNode();
      if (!mid || !a || !b)
        return E_INVALIDARG;
      const int entry = EntryOf(mid);
      if (entry < 0)
        return VYR_FAIL("a mid-side node without displacement");
      VYR_TRY(MoveNode(mid, _displacements[static_cast<std::size_t>(entry)]));
      const double* pa = PositionOf(a);
      const double* pb = PositionOf(b);
      const double* px = PositionOf(mid);
      if (!pa || !pb || !px)
        continue;
      const double toA = (VyrMathVector(px) - VyrMathVector(pa)).SquareNorm();
      const double toB = (VyrMathVector(px) - VyrMathVector(pb)).SquareNorm();
      if (toA > kLowRatio * toB && toA < kHighRatio * toB)
        continue;
      // The displacement leads from the present place to the middle of the chord. With ends at 0
      // and 10 and the node at 4, the squares are 16 and 36; 16 is below 0.81 * 36 = 29.16, so the
      // node moves by +1 to 5. MoveNode then locates it on the support again.
      VYR_TRY(MoveNode(mid, ToArray((VyrMathVector(pa) + VyrMathVector(pb)) * 0.5 - VyrMathVector(px))));
    }
  return S_OK;
}

HRESULT VyrQelInflate3DShrinker::MoveCopyNode(VyrQelInflate3DVertexCopy* copy)
{
  const int entry = EntryOf(copy->GetNode());
  if (entry < 0)
    return VYR_FAIL("a copy node without displacement");
  return MoveNode(copy->GetNode(), _displacements[static_cast<std::size_t>(entry)]);
}

HRESULT VyrQelInflate3DShrinker::MoveNode(VyrQelStNode* node, const Vector3& displacement)
{
  if (!node)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* position = node->GetPosition();
  VyrQelTessSupport* support = _studio->GetGeomSupport();
  if (!position || !support)
    return VYR_FAIL("a node to move without position or support");
  const VyrMathVector d(displacement.data());
  // The target is computed once, before anything moves, so placing the node a second time does not
  // add the displacement twice.
  const VyrMathVector target = VyrMathVector(position->GetCoordinates()) + d;
  const double xyz[3] = {target.GetX(), target.GetY(), target.GetZ()};
  // The neighbour is chosen by distances from the old position, and both tries use the same one.
  VyrQelStNode* start = GetStartNeighbour(node);

  // The node is placed at the target, located from its neighbour's triangle when it has one.
  auto place = [&] {
    if (start)
    {
      VyrQel2DPointOnSupport point(support, xyz);
      const VyrQelPointOnSupport* from = start->GetPosition();
      if (from && from->Is2DPointOnSupport())
        point.CopyLocation(from, 0);
      node->SetPosition(&point);
    }
    else
      position->SetCoordinates(xyz);
    // The pointer is read again because SetPosition may have given the node another position
    // object.
    position = node->GetPosition();
    if (auto* onSupport = dynamic_cast<VyrQel2DPointOnSupport*>(position))
      support->ComputePositionOnTriangle(onSupport);
  };
  place();
  double distance = 0.0;
  HRESULT located = S_OK;
  {
    // Without a neighbour the node is placed closer to the support, whatever way the location ends.
    const double sag2 = support->GetSag2();
    const VyrScopeExit restore([support, sag2] { support->SetSag2(sag2); });
    // The scope ends before the distance check, so the second try runs with the support's own sag.
    if (!start)
      support->SetSag2(sag2 * kSagScale);
    located = Locate(position, 0, 1, &distance);
  }
  // For a move of length 3 the limit is 2.001: a distance of 2.5 places the node again at the
  // target, 1.5 does not. If the location leaves the distance at zero, there is no second try.
  if (distance > kMoveCheckRatio * d.Norm())
  {
    place();
    Locate(position, 1, 0, nullptr);  // a second try; the first location's result stands
  }
  return located;
}

// Returns the closest usable node of the face, with the squared distance in `distance`, or null
// and -1 when there is none.
VyrQelStNode* VyrQelInflate3DShrinker::GetNearestFaceNode(VyrQelStNode* node, VyrQelStFace* face,
                                                          double& distance) const
{
  distance = -1.0;
  if (!node || !face)
    return nullptr;
  VyrQelStListOfObjects excluded(8);
  short count = 0;
  VyrQelStObject** fathers = face->GetFathers(count);
  for (short i = 0; fathers && i < count; ++i)
  {
    auto* edge = static_cast<VyrQelStEdge*>(fathers[i]);
    // Ends of edges with a single face are collected first, because the same nodes are also ends
    // of the face's other edges and would come back as candidates there. Open boundary nodes stay
    // eligible.
    if (edge && SonCount(edge) == 1)
      for (VyrQelStNode* end : {edge->GetStartNode(), edge->GetEndNode()})
        if (end && !(_openBoundaryNodes && _openBoundaryNodes->IsIn(end)))
          excluded.Add(end);
  }
  VyrQelStNode* nearest = nullptr;
  auto consider = [&](VyrQelStNode* candidate) {
    if (!candidate || candidate == node || excluded.IsIn(candidate))
      return;
    const double d2 = S::GetSquaredDistance(node, candidate);
    // The test on `nearest` lets the first candidate in, as no valid distance is below the initial
    // -1. On a tie the earlier candidate is kept.
    if (d2 >= 0.0 && (!nearest || d2 < distance))
    {
      nearest = candidate;
      distance = d2;
    }
  };
  for (short i = 0; fathers && i < count; ++i)
  {
    auto* edge = static_cast<VyrQelStEdge*>(fathers[i]);
    if (!edge)
      continue;
    consider(edge->GetStartNode());
    consider(edge->GetEndNode());
    if (SonCount(edge) > 1)
      consider(static_cast<VyrQelStNode*>(edge->GetInter()));
  }
  return nearest;
}

VyrQelStNode* VyrQelInflate3DShrinker::GetStartNeighbour(VyrQelStNode* node) const
{
  // A mid-side node looks only in the first face of its edge.
  if (node->IsInter())
  {
    auto* edge = static_cast<VyrQelStEdge*>(node->GetInterSupport());
    short count = 0;
    VyrQelStObject** faces = edge ? edge->GetSons(count) : nullptr;
    double distance = 0.0;
    return faces && count > 0 ? GetNearestFaceNode(node, static_cast<VyrQelStFace*>(faces[0]), distance)
                              : nullptr;
  }
  VyrQelStNode* nearest = nullptr;
  double best = 0.0;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    // Preferred neighbours lie across an edge between two faces and touch no free edge themselves.
    if (SonCount(edge) != 2)
      continue;
    VyrQelStNode* other = S::GetOtherNode(edge, node);
    if (!other || S::HasFreeEdge(other))
      continue;
    const double d2 = S::GetSquaredDistance(node, other);
    if (d2 >= 0.0 && (!nearest || d2 < best))
    {
      nearest = other;
      best = d2;
    }
  }
  if (nearest)
    return nearest;
  // Reached only when no such neighbour exists: the nearest nodes of the single faces compete by
  // squared distance. If this also gives null, MoveNode sets the coordinates directly and locates
  // with the reduced sag.
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    VyrQelStFace* face = S::GetSingleFace(edge);
    double d2 = -1.0;
    VyrQelStNode* candidate = face ? GetNearestFaceNode(node, face, d2) : nullptr;
    if (candidate && (!nearest || d2 < best))
    {
      nearest = candidate;
      best = d2;
    }
  }
  return nearest;
}
