// The merge of the layer nodes of neighbouring sheets at the junctions: the two layer nodes that
// look into the angle between two sides become one node where the two layers meet.
#include "VyrQelInflate3DCondenser.h"

#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DFillGeometry.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace
{
using namespace VyrQelInflate3DFillGeometry;
using VyrQelInflate3DServicesAccess::EdgesOf;
using Type = VyrQelInflate3DJunctionType;
using Side = VyrQelInflate3DJunctionSide;

// Compared with squares, so as a distance it stands for 1e-6 in model units.
constexpr double kCoincident = 1e-12;       // squared distances and lengths below it are zero
// Applied to squares: 1e-4 of the squared thickness is one hundredth of the thickness itself.
constexpr double kCloseFraction = 1e-4;     // of the smaller squared thickness: the nodes are one already
// Also applied to squares, so a node counts as moved beyond a quarter of the thickness. For a
// thickness of 2 the limit is 4 / 16 = 0.25 squared, a move of 0.5.
constexpr double kChangedFraction = 1.0 / 16;  // of the squared thickness: the inner node really moved

// A null edge or an edge without an intermediate node gives null, so callers test the result
// before they use it as a quadratic middle node.
VyrQelStNode* MidNodeOf(const VyrQelStEdge* edge)
{
  return edge ? static_cast<VyrQelStNode*>(edge->GetInter()) : nullptr;
}

VyrMathPoint Midpoint(const VyrMathPoint& a, const VyrMathPoint& b) { return a + 0.5 * (b - a); }

// The two ends of the layer column of a shell node, the inner one first: the top one when the flag
// of the side says so, else the bottom one.
std::pair<VyrQelStNode*, VyrQelStNode*> InnerAndOuter(VyrQelInflate3DOffset* offset, VyrQelStNode* node,
                                                      bool topIsInner)
{
  // Both start as null, so that a layer node the offset does not supply reaches the callers as
  // null; they check the pair before merging.
  VyrQelStNode* top = nullptr;
  VyrQelStNode* bottom = nullptr;
  offset->GetLayerNodes(node, top, bottom);
  return topIsInner ? std::pair{top, bottom} : std::pair{bottom, top};
}

// The flags of the pair after (i, j) with flags (a, b): the other layer of the shared side j, and
// the side m looks the same way as j when their faces run the edge the same way.
std::pair<bool, bool> NextFlags(bool flagB, std::int32_t orientationJ, std::int32_t orientationM)
{
  // With flagB true, side j has just given its top node, so the next pair takes its bottom one:
  // equal orientations give {false, true}, opposite ones {false, false}.
  return {!flagB, orientationJ == orientationM ? flagB : !flagB};
}

// The midpoint of the closest points of two lines; the midpoint of both origins when they are parallel.
VyrMathPoint MeetingPoint(const VyrMathLine& a, const VyrMathLine& b)
{
  // The distance itself is not used; only the parameters ta and tb of the closest points matter.
  // Skew lines are thus accepted, and the gap between them is split in half.
  double distance = 0.0;
  double ta = 0.0;
  double tb = 0.0;
  if (a.DistanceTo(b, distance, ta, tb) == 1)
    return Midpoint(a.EvalPoint(ta), b.EvalPoint(tb));
  return Midpoint(a.GetOrigin(), b.GetOrigin());
}
}  // namespace

// The volume point is created once here and reused for each node move. Its creation is not checked
// here; the methods that move nodes on the main path test it and return E_UNEXPECTED.
VyrQelInflate3DCondenser::VyrQelInflate3DCondenser(VyrQelStudioBase* studio, VyrIQelMeshPart* part,
                                                   VyrQelInflate3DTopology* topology, std::uint8_t parabolic,
                                                   std::uint8_t variableThickness)
    : _studio(studio),
      _parabolic(parabolic),
      _part(part),
      _topology(topology),
      _point(CreateVolumePoint(studio)),
      _variableThickness(variableThickness)
{
}

VyrQelInflate3DCondenser::~VyrQelInflate3DCondenser() = default;

// Keeps the offset in a member, because the methods below read and rewrite its layer tables
// through it. The mesh and these tables change together, junction after junction, with no rollback
// if a later junction fails.
HRESULT VyrQelInflate3DCondenser::Condense(VyrQelInflate3DOffset* offset)
{
  if (!_topology)
    return E_UNEXPECTED;
  _offset = offset;
  if (!_offset)
    return E_INVALIDARG;
  // Junctions that meet at a vertex are not independent: the first one treated may merge the layer
  // nodes there, and the next one then finds one common node and leaves it alone.
  for (const auto& junction : _topology->GetEdges())
    if (junction)
      VYR_TRY(CondenseJunction(junction.get()));
  return S_OK;
}

HRESULT VyrQelInflate3DCondenser::CondenseJunction(VyrQelInflate3DJunction* junction)
{
  // The type decides which pairs of sides face each other: a single pair, an open chain of three
  // or four sides, or a closed ring.
  const auto& sides = junction->GetSides();
  const auto& orientations = junction->GetOrientations();
  switch (junction->GetType())
  {
  case Type::Tee:
  case Type::ClosedFork:
    return CondenseTee(junction);
  case Type::OneSided:
    return CondenseDoubleT(junction);
  case Type::Sharp:
  {
    if (sides.size() < 2 || orientations.size() < 2)
      return E_UNEXPECTED;
    // The change flags are required by the call but not read here: with a single pair there is no
    // through sheet whose outer layer has to follow.
    bool changed[2] = {false, false};
    return CondenseSides(sides[0].get(), sides[1].get(), junction->GetFacingFlag(0) != 0,
                         junction->GetFacingFlag(1) != 0, changed[0], changed[1]);
  }
  case Type::Cross:
  case Type::OpenFork:
  case Type::Other:
    return CondenseAround(junction);
  default:  // smooth, free and unclassified chains have nothing facing
    return S_OK;
  }
}

// Condenses the pairs (0, 1) and (1, 2). Side 1 takes part in both, once with each of its layers,
// while sides 0 and 2 each keep one layer that is not merged and may have to be moved afterwards.
HRESULT VyrQelInflate3DCondenser::CondenseTee(VyrQelInflate3DJunction* junction)
{
  const auto& sides = junction->GetSides();
  const auto& orientations = junction->GetOrientations();
  if (sides.size() < 3 || orientations.size() < 3)
    return E_UNEXPECTED;
  Side* s0 = sides[0].get();
  Side* s1 = sides[1].get();
  Side* s2 = sides[2].get();
  // The through sheet keeps its thickness: its outer layer follows its inner one when that moved.
  const std::vector<double> saved0 = GetThicknessVectors(s0);
  // Both sets of vectors are taken before the first merge, since CondenseSides moves inner layer
  // nodes and the original thickness can no longer be measured after that.
  const std::vector<double> saved2 = GetThicknessVectors(s2);
  const bool f0 = junction->GetFacingFlag(0) != 0;
  const bool f1 = junction->GetFacingFlag(1) != 0;
  bool changed0 = false;
  bool changed1 = false;
  VYR_TRY(CondenseSides(s0, s1, f0, f1, changed0, changed1));
  // g1 selects the layer of side 1 that the first pair did not use. If f1 is true and the
  // orientations are equal, the second pair uses the bottom of side 1 and the top of side 2.
  const auto [g1, g2] = NextFlags(f1, orientations[1], orientations[2]);
  bool changed2 = false;
  // This call resets changed1 before filling it again. The value is not needed: both layers of
  // side 1 have been merged, so it has no free outer layer to restore.
  VYR_TRY(CondenseSides(s1, s2, g1, g2, changed1, changed2));
  // A restore that fails leaves the outer layer where the offset put it.
  if (changed0)
    RestoreOuterNodes(s0, f0, &saved0);
  // The flag must be g2, the one side 2 was condensed with, because it tells the restore which
  // layer is the inner one.
  if (changed2)
    RestoreOuterNodes(s2, g2, &saved2);
  return S_OK;
}

// Walks the open chain of four sides through the pairs (0, 1), (1, 2) and (2, 3). The two middle
// sides have both layers merged; only sides 0 and 3 have an outer layer left to put back at its
// former thickness.
HRESULT VyrQelInflate3DCondenser::CondenseDoubleT(VyrQelInflate3DJunction* junction)
{
  const auto& sides = junction->GetSides();
  const auto& orientations = junction->GetOrientations();
  if (sides.size() < 4 || orientations.size() < 4)
    return E_UNEXPECTED;
  const std::vector<double> saved0 = GetThicknessVectors(sides[0].get());
  const std::vector<double> saved3 = GetThicknessVectors(sides[3].get());
  bool flagA = junction->GetFacingFlag(0) != 0;
  bool flagB = junction->GetFacingFlag(1) != 0;
  // The loop overwrites flagA, but the restore of side 0 still needs the flag of the first pair.
  const bool first = flagA;
  bool changed0 = false;
  bool changed3 = false;
  for (int i = 0; i < 3; ++i)
  {
    bool changedA = false;
    bool changedB = false;
    VYR_TRY(CondenseSides(sides[i].get(), sides[i + 1].get(), flagA, flagB, changedA, changedB));
    // Only the outer ends of the chain are recorded: side 0 is the first side of pair 0, and side
    // 3 is the second side of pair 2.
    if (i == 0)
      changed0 = changedA;
    if (i == 2)
    {
      changed3 = changedB;
      // Leaving before the flags advance keeps flagB as the flag of side 3 for the restore below,
      // and avoids reading orientations[4].
      break;
    }
    // After pair (0, 1) this uses orientations 1 and 2, after pair (1, 2) orientations 2 and 3.
    std::tie(flagA, flagB) = NextFlags(flagB, orientations[i + 1], orientations[i + 2]);
  }
  if (changed0)
    RestoreOuterNodes(sides[0].get(), first, &saved0);
  if (changed3)
    RestoreOuterNodes(sides[3].get(), flagB, &saved3);
  return S_OK;
}

// Treats the sides as a ring, so the last pair closes back on the starting side. Each side is
// visited as both the first and the second of a pair, with opposite layers handed on by NextFlags,
// and no outer layer remains to be restored.
HRESULT VyrQelInflate3DCondenser::CondenseAround(VyrQelInflate3DJunction* junction)
{
  const auto& sides = junction->GetSides();
  const auto& orientations = junction->GetOrientations();
  const int count = static_cast<int>(sides.size());
  if (count < 2 || static_cast<int>(orientations.size()) < count)
    return E_UNEXPECTED;
  const int start = junction->GetSmallestAngleIndex();
  if (start < 0 || start >= count)
    return VYR_FAIL("the pair of smallest angle is not a pair of the junction's sides");
  // The two facing flags belong to the starting pair, not to sides 0 and 1. With four sides and
  // start 2 they apply to sides 2 and 3, and the pairs run (2, 3), (3, 0), (0, 1), (1, 2).
  bool flagA = junction->GetFacingFlag(0) != 0;
  bool flagB = junction->GetFacingFlag(1) != 0;
  for (int step = 0; step < count; ++step)
  {
    const int i = (start + step) % count;
    const int j = (i + 1) % count;
    bool changedA = false;
    bool changedB = false;
    VYR_TRY(CondenseSides(sides[i].get(), sides[j].get(), flagA, flagB, changedA, changedB));
    // The modulo is needed at the end of the ring: with four sides and j = 3, the side after it is
    // side 0.
    std::tie(flagA, flagB) = NextFlags(flagB, orientations[j], orientations[(j + 1) % count]);
  }
  return S_OK;
}

// Merges the facing layers of two sides station by station. The inner layer node of A survives and
// moves to the meeting point; the one of B is replaced in the offset tables and removed at the
// end. aChanged and bChanged tell whether any inner node moved by more than a quarter of its
// thickness.
HRESULT VyrQelInflate3DCondenser::CondenseSides(Side* a, Side* b, bool flagA, bool flagB, bool& aChanged,
                                                bool& bChanged)
{
  aChanged = false;
  bChanged = false;
  // Node i of A is matched with node i of B purely by index, which only makes sense for two sides
  // of the same junction with equal node counts.
  if (!a || !b || a->GetJunction() != b->GetJunction())
    return E_INVALIDARG;
  const std::vector<VyrQelStNode*>& nodesA = a->GetNodes();
  const std::vector<VyrQelStNode*>& nodesB = b->GetNodes();
  if (nodesA.empty() || nodesB.empty())
    return VYR_FAIL("a side to condense has no nodes");
  if (nodesA.size() != nodesB.size())
    return VYR_FAIL("two sides of one junction have different node counts");
  const int n = static_cast<int>(nodesA.size());

  std::vector<VyrQelStNode*> kept;
  std::vector<VyrQelStNode*> removed;
  std::vector<int> indices;  // the chain index of each removed node
  std::vector<double> keptMoves;
  std::vector<double> removedMoves;
  // The end nodes of B's layer are noted even when they are already merged and so do not enter the
  // lists. ReconnectRemovedNodes needs them to recognise the chain neighbours of the first and
  // last removed nodes.
  VyrQelStNode* firstRemoved = nullptr;
  VyrQelStNode* lastRemoved = nullptr;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* shellA = nodesA[i];
    VyrQelStNode* shellB = nodesB[i];
    const auto [innerA, outerA] = InnerAndOuter(_offset, shellA, flagA);
    const auto [innerB, outerB] = InnerAndOuter(_offset, shellB, flagB);
    if (!innerA || !outerA || !innerB || !outerB)
      return VYR_FAIL("a chain node to condense has lost a layer node");
    // Merging in this state would give one shell node the same node as top and bottom, a layer
    // column without thickness.
    if (innerA == outerB || innerB == outerA)
      return VYR_FAIL("the inner layer node of one side is the outer one of the other");
    if (i == 0)
      firstRemoved = innerB;
    if (i == n - 1)
      lastRemoved = innerB;
    // Skipped stations add nothing to the lists or to the change flags.
    if (innerA == innerB)
      continue;  // merged already, at a vertex that two junctions share
    // Measured before the merge moves innerA. In a chain of pairs the outer node may already be a
    // merged one, so this is the current squared thickness, not the one the offset first built.
    const double thicknessA = VyrQelInflate3DServices::GetSquaredDistance(innerA, outerA);
    const double thicknessB = VyrQelInflate3DServices::GetSquaredDistance(innerB, outerB);
    // The ends are special twice over: their position is sought from the layer planes at the
    // vertex, and their removed node can be held by several sectors.
    const bool end = i == 0 || i == n - 1;
    double moveA = 0.0;
    double moveB = 0.0;
    VYR_TRY(CondenseNodes(a, b, i, end, innerA, shellA, innerB, shellB, Merge::Node, thicknessA, thicknessB,
                          moveA, moveB));
    // The flag is cumulative: one station that moved far enough makes the whole side count as
    // changed.
    aChanged = aChanged || moveA > thicknessA * kChangedFraction;
    bChanged = bChanged || moveB > thicknessB * kChangedFraction;

    if (end)
    {
      VyrQelInflate3DVertexRecord* record = b->GetEndVertex(shellB);
      VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
      if (!vertex)
        return VYR_FAIL("the end of a side to condense has no topology vertex");
      // Every sector at the vertex that used the removed node takes the kept one, and so does the
      // side's own end, which is no sector's node when the vertex was not cut.
      for (const auto& copy : vertex->GetCopies())
        if (copy)
          _offset->ReplaceLayerNode(copy->GetNode(), innerB, innerA);
      _offset->ReplaceLayerNode(shellB, innerB, innerA);
    }
    else if (flagB)
      _offset->ReplaceTopNode(shellB, innerA);
    else
      _offset->ReplaceBottomNode(shellB, innerA);
    // The five lists run in parallel. Because skipped stations leave no entry, position p can
    // differ from the chain index: if station 0 was merged already, removed[0] has index 1.
    kept.push_back(innerA);
    removed.push_back(innerB);
    indices.push_back(i);
    keptMoves.push_back(moveA);
    removedMoves.push_back(moveB);
  }

  // The order matters. Corner nodes have their final positions by now, the middle nodes are then
  // recentred on them, and the reconnection comes last because it copies the position of each old
  // middle node into its replacement.
  if (_parabolic)
  {
    UpdateEdgeMidNodes(kept, kept, keptMoves);
    // The removed nodes have not moved themselves, so their edges are recentred towards the
    // position of the kept node that takes their place.
    UpdateEdgeMidNodes(removed, kept, removedMoves);
    VYR_TRY(CondenseMidSideNodes(a, b, flagA, flagB, aChanged, bChanged));
    VYR_TRY(ReconnectRemovedNodes(a->GetJunction(), kept, removed, indices, firstRemoved, lastRemoved));
  }
  // Removal has to wait until here, since the reconnection still finds the edges to re-create
  // through the removed nodes.
  for (VyrQelStNode* node : removed)
    VyrQelStObject::Remove(node);
  return S_OK;
}

// Does for the middle nodes of the chain edges what CondenseSides does for its nodes. The change
// flags are added to, not reset, so a large move found at a corner node is kept.
HRESULT VyrQelInflate3DCondenser::CondenseMidSideNodes(Side* a, Side* b, bool flagA, bool flagB, bool& aChanged,
                                                       bool& bChanged)
{
  const std::vector<VyrQelStEdge*>& edgesA = a->GetEdges();
  const std::vector<VyrQelStEdge*>& edgesB = b->GetEdges();
  if (edgesA.empty() || edgesB.empty())
    return VYR_FAIL("a quadratic side to condense has no edges");
  VyrQelInflate3DJunction* junction = b->GetJunction();
  for (int e = 0; e < static_cast<int>(edgesA.size()); ++e)
  {
    VyrQelStNode* midA = MidNodeOf(edgesA[e]);
    // If B has fewer edges than A, the missing one gives a null middle node and ends in the
    // failure below rather than in a read past the end.
    VyrQelStNode* midB = e < static_cast<int>(edgesB.size()) ? MidNodeOf(edgesB[e]) : nullptr;
    if (!midA || !midB)
      return VYR_FAIL("a chain edge of a quadratic side has no mid-side node");
    const auto [innerA, outerA] = InnerAndOuter(_offset, midA, flagA);
    const auto [innerB, outerB] = InnerAndOuter(_offset, midB, flagB);
    if (!innerA || !outerA || !innerB || !outerB)
      return VYR_FAIL("a mid-side node to condense has lost a layer node");
    if (innerA == innerB)
      continue;
    const double thicknessA = VyrQelInflate3DServices::GetSquaredDistance(innerA, outerA);
    const double thicknessB = VyrQelInflate3DServices::GetSquaredDistance(innerB, outerB);
    double moveA = 0.0;
    double moveB = 0.0;
    // A middle node is not treated as an end even on the first or last edge, so its position comes
    // from the in-face directions. The index is that of the edge, whose end nodes are e and e + 1.
    VYR_TRY(CondenseNodes(a, b, e, false, innerA, midA, innerB, midB, Merge::MidSide, thicknessA, thicknessB,
                          moveA, moveB));
    aChanged = aChanged || moveA > thicknessA * kChangedFraction;
    bChanged = bChanged || moveB > thicknessB * kChangedFraction;

    if (!junction || e >= static_cast<int>(junction->GetEdges().size()))
      return E_INVALIDARG;
    // The holder is searched among all sides of the junction and counted. Zero or several holders
    // mean that the tables do not match the chain, and the merge stops with an error.
    int replaced = 0;
    for (const auto& side : junction->GetSides())
    {
      if (!side || e >= static_cast<int>(side->GetEdges().size()))
        continue;
      VyrQelStNode* mid = MidNodeOf(side->GetEdges()[e]);
      if (!mid)
        continue;
      if (_offset->GetTopNode(mid) == innerB)
      {
        _offset->ReplaceTopNode(mid, innerA);
        ++replaced;
      }
      else if (_offset->GetBottomNode(mid) == innerB)
      {
        _offset->ReplaceBottomNode(mid, innerA);
        ++replaced;
      }
    }
    if (replaced != 1)
      return VYR_FAIL("a condensed mid-side layer node is not held by exactly one side");
    // The mid-side layer node of B is no longer in the tables; it goes with its edge.
  }
  return S_OK;
}

// Re-creates on the kept nodes the edges that leave the removed ones across the chain, so that
// their middle nodes are not lost with the old edges. It runs after the layer tables and middle
// node positions have been updated.
HRESULT VyrQelInflate3DCondenser::ReconnectRemovedNodes(VyrQelInflate3DJunction* junction,
                                                        const std::vector<VyrQelStNode*>& kept,
                                                        const std::vector<VyrQelStNode*>& removed,
                                                        const std::vector<int>& indices, VyrQelStNode* firstRemoved,
                                                        VyrQelStNode* lastRemoved)
{
  if (!junction)
    return E_INVALIDARG;
  const int count = static_cast<int>(removed.size());
  for (int p = 0; p < count; ++p)
  {
    VyrQelStNode* node = removed[p];
    // Normally the neighbour is the previous list entry. At p = 0 it is firstRemoved, unless the
    // node is firstRemoved itself and has no predecessor: with station 0 already merged,
    // removed[0] is station 1 and its neighbour is still found.
    VyrQelStNode* before = p > 0 ? removed[p - 1] : (node != firstRemoved ? firstRemoved : nullptr);
    VyrQelStNode* after = p < count - 1 ? removed[p + 1] : (node != lastRemoved ? lastRemoved : nullptr);
    // The edges change as through-thickness edges are re-created: work on a copy.
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStEdge* edge : EdgesOf(node))
      edges.push_back(edge);
    for (VyrQelStEdge* edge : edges)
    {
      VyrQelStNode* otherEnd = VyrQelInflate3DServices::GetOtherNode(edge, node);
      // Edges along the chain are left out: their middle nodes have already been merged by
      // CondenseMidSideNodes.
      if (!otherEnd || otherEnd == before || otherEnd == after)
        continue;
      // At a chain end the old middle node may be held by several sectors of the vertex, so the
      // vertex is searched; at an inner station the sides of the junction suffice.
      if (node == firstRemoved || node == lastRemoved)
      {
        VyrQelInflate3DVertexRecord* record = node == firstRemoved ? junction->GetStart() : junction->GetEnd();
        VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
        if (!vertex)
          return VYR_FAIL("a junction end has no topology vertex");
        VYR_TRY(ReplaceThroughEdgeAtVertex(kept[p], otherEnd, edge, vertex));
      }
      else
        VYR_TRY(ReplaceThroughEdge(kept[p], otherEnd, edge, junction, indices[p]));
    }
  }
  return S_OK;
}

// Finds the common point of two facing layer nodes and moves only the kept one there. The other
// stays where it is; moveA and moveB are the squared distances from the two old positions to the
// common point.
HRESULT VyrQelInflate3DCondenser::CondenseNodes(Side* a, Side* b, int index, bool end, VyrQelStNode* kept,
                                                VyrQelStNode* shellA, VyrQelStNode* other, VyrQelStNode* shellB,
                                                Merge merge, double thicknessA, double thicknessB, double& moveA,
                                                double& moveB)
{
  moveA = 0.0;
  moveB = 0.0;
  if (!a || !b || !kept || !other || !shellA || !shellB)
    return E_INVALIDARG;
  VyrMathPoint pk;
  VyrMathPoint pr;
  if (!PointOf(kept, pk) || !PointOf(other, pr))
    return VYR_FAIL("a layer node to condense has no coordinates");
  if (!_point)
    return E_UNEXPECTED;
  // Nodes that nearly coincide give badly defined intersections, so their midpoint is used
  // instead. For squared thicknesses 4 and 1 the limit is 1e-4, a distance of 0.01.
  const double apart = (pr - pk).SquareNorm();
  VyrMathPoint meeting;
  if (apart < kCoincident || apart < kCloseFraction * std::min(thicknessA, thicknessB))
    meeting = Midpoint(pk, pr);
  else if (!end || FAILED(ComputeCondensedPointAtVertex(a, b, kept, shellA, other, shellB, meeting)))
    VYR_TRY(ComputeCondensedPoint(a, b, index, kept, other, merge, meeting));
  // Both moves use the coordinates read before MoveNode, so the displacement of the kept node is
  // not lost.
  moveA = (meeting - pk).SquareNorm();
  moveB = (meeting - pr).SquareNorm();
  MoveNode(_point.get(), kept, meeting);
  return S_OK;
}

// Draws a line through each layer node along its side's in-face direction and takes where they
// meet. With directions x and y and nodes at (0, 1, 0) and (1, 0, 0), the lines y = 1 and x = 1
// give (1, 1, 0). Each squared move is then 1, above the limit 0.25 for a thickness of 2.
HRESULT VyrQelInflate3DCondenser::ComputeCondensedPoint(Side* a, Side* b, int index, VyrQelStNode* kept,
                                                        VyrQelStNode* other, Merge merge, VyrMathPoint& point)
{
  // The direction of a side in its faces across the junction, at the node or along the edge.
  auto directionOf = [&](const Side* side, VyrMathVector& direction) -> HRESULT {
    std::array<double, 3> v{};
    VYR_TRY(side->GetVector(index, v));
    direction = VyrMathVector(v[0], v[1], v[2]);
    // For a middle node the direction is the mean of those at both ends of the edge. It is
    // generally not of unit length, hence the normalisation afterwards.
    if (merge == Merge::MidSide)
    {
      VYR_TRY(side->GetVector(index + 1, v));
      direction = 0.5 * (direction + VyrMathVector(v[0], v[1], v[2]));
    }
    // Tested before normalising: two opposite end directions cancel to zero and would leave no
    // direction for the line.
    if (direction.SquareNorm() < kCoincident)
      return VYR_FAIL("a side's in-face direction is zero");
    direction.Normalize();
    return S_OK;
  };
  VyrMathVector da;
  VyrMathVector db;
  VYR_TRY(directionOf(a, da));
  VYR_TRY(directionOf(b, db));
  VyrMathPoint pk;
  VyrMathPoint pr;
  if (!PointOf(kept, pk) || !PointOf(other, pr))
    return VYR_FAIL("a layer node to condense has no coordinates");
  point = MeetingPoint(VyrMathLine(pk, da), VyrMathLine(pr, db));
  return S_OK;
}

// Places the merged node at a chain end where three layer planes meet: two touch one side's layer
// node and one touches the other's. Any other configuration is reported as a failure, which makes
// CondenseNodes use the line construction.
HRESULT VyrQelInflate3DCondenser::ComputeCondensedPointAtVertex(Side* a, Side* b, VyrQelStNode* kept,
                                                                VyrQelStNode* shellA, VyrQelStNode* other,
                                                                VyrQelStNode* shellB, VyrMathPoint& point)
{
  std::vector<NodePair> pairsA;
  std::vector<NodePair> pairsB;
  VYR_TRY(GetVertexNeighbourOffsets(a, kept, shellA, pairsA));
  VYR_TRY(GetVertexNeighbourOffsets(b, other, shellB, pairsB));
  // Each pair stands for one sector at the vertex that uses the given layer node, and yields one
  // plane.
  const bool twoAndOne = pairsA.size() == 2 && pairsB.size() == 1;
  const bool oneAndTwo = pairsA.size() == 1 && pairsB.size() == 2;
  if (!twoAndOne && !oneAndTwo)
    return VYR_FAIL("the layers at the vertex are not two planes and one");
  // Planes are stored with those of A first. For two and one, planes 0 and 1 belong to A and 2 to
  // B; for one and two, plane 0 belongs to A and the others to B.
  std::vector<std::unique_ptr<VyrMathPlane>> planes;
  for (const NodePair& pair : pairsA)
    planes.emplace_back(VyrQelInflate3DServices::CreatePlane(kept, pair.first, pair.second));
  for (const NodePair& pair : pairsB)
    planes.emplace_back(VyrQelInflate3DServices::CreatePlane(other, pair.first, pair.second));
  for (const auto& plane : planes)
    if (!plane)
      return VYR_FAIL("a layer plane at the vertex runs through aligned nodes");
  VyrMathLine first;
  VyrMathLine second;
  // Both lines lie in plane 0, so unless they are parallel they cross, and the crossing is the
  // point common to the three planes.
  if (planes[0]->Intersect(*planes[1], first) != 1 || planes[0]->Intersect(*planes[2], second) != 1)
    return VYR_FAIL("two layer planes at the vertex do not cut");
  return VyrQelInflate3DServices::ComputeLinesMidpoint(first, second, point);
}

// Collects, for each sector at the vertex that has the inner node as top or bottom, the
// neighbouring nodes of the same layer along its two sides. Together with the inner node they span
// the plane of that layer.
HRESULT VyrQelInflate3DCondenser::GetVertexNeighbourOffsets(Side* side, VyrQelStNode* inner, VyrQelStNode* shell,
                                                            std::vector<NodePair>& pairs)
{
  pairs.clear();
  VyrQelInflate3DVertexRecord* record = side ? side->GetEndVertex(shell) : nullptr;
  VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
  if (!vertex)
    return VYR_FAIL("a side's end has no topology vertex");
  for (const auto& copy : vertex->GetCopies())
  {
    Side* first = copy ? copy->GetFirstSide() : nullptr;
    Side* second = copy ? copy->GetSecondSide() : nullptr;
    // A sector bounded by only one side, or a missing copy, fails the whole search, not just its
    // own pair.
    if (!first || !second)
      return VYR_FAIL("a sector at the vertex lacks one of its two sides");
    VyrQelStNode* node = first->GetEndNodeAt(vertex);
    VyrQelStNode* top = nullptr;
    VyrQelStNode* bottom = nullptr;
    _offset->GetLayerNodes(node, top, bottom);
    // The test for a null inner node keeps it from matching a sector whose top or bottom is
    // missing and therefore also null.
    if (!inner || (top != inner && bottom != inner))
      continue;
    // Both neighbours must come from the same layer as the inner node, or the plane would cut
    // through the thickness.
    const bool upper = top == inner;
    VyrQelStNode* nextFirst = first->GetNeighbourNode(node);
    VyrQelStNode* nextSecond = second->GetNeighbourNode(second->GetEndNodeAt(vertex));
    VyrQelStNode* layerFirst = upper ? _offset->GetTopNode(nextFirst) : _offset->GetBottomNode(nextFirst);
    VyrQelStNode* layerSecond = upper ? _offset->GetTopNode(nextSecond) : _offset->GetBottomNode(nextSecond);
    // A sector without both neighbours gives no pair; the caller notices it through the pair
    // counts.
    if (layerFirst && layerSecond)
      pairs.emplace_back(layerFirst, layerSecond);
  }
  return S_OK;
}

// Returns the vectors from bottom to top as a flat list of three numbers per node, corner nodes
// first and then, for quadratic meshes, the middle nodes of the edges. RestoreOuterNodes reads
// them back by counting, so both must keep the same order and the same skipping of nodes.
std::vector<double> VyrQelInflate3DCondenser::GetThicknessVectors(Side* side) const
{
  std::vector<double> vectors;
  if (!side || !_offset)
    return vectors;
  auto add = [&](VyrQelStNode* node) {
    VyrMathPoint top;
    VyrMathPoint bottom;
    // A node without both layer positions leaves no gap in the list; the following vectors move
    // up.
    if (PointOf(_offset->GetTopNode(node), top) && PointOf(_offset->GetBottomNode(node), bottom))
    {
      const VyrMathVector v = top - bottom;
      vectors.insert(vectors.end(), {v.GetX(), v.GetY(), v.GetZ()});
    }
  };
  for (VyrQelStNode* node : side->GetNodes())
    add(node);
  if (_parabolic)
    for (VyrQelStEdge* edge : side->GetEdges())
      add(MidNodeOf(edge));
  return vectors;
}

// Puts the outer layer nodes of a side back at the saved thickness from the moved inner ones.
// Corner nodes are also projected onto the planes of the outer layer, so the layer keeps its shape
// and they slide within it.
HRESULT VyrQelInflate3DCondenser::RestoreOuterNodes(Side* side, bool flag, const std::vector<double>* vectors)
{
  if (!side || !vectors)
    return E_INVALIDARG;
  if (!_point)
    return E_UNEXPECTED;
  const std::vector<VyrQelStNode*>& nodes = side->GetNodes();
  const std::vector<VyrQelStEdge*>& edges = side->GetEdges();
  if (nodes.size() < 2 || edges.empty())
    return VYR_FAIL("a side to restore has no nodes or no edges");
  const int n = static_cast<int>(nodes.size());
  // Vector k occupies the entries 3k to 3k + 2, so k = 2 needs at least nine numbers. A shorter
  // list gives false, and the node stays where it is.
  auto saved = [&](int k, VyrMathVector& v) {
    if (3 * k + 2 >= static_cast<int>(vectors->size()))
      return false;
    v = VyrMathVector((*vectors)[3 * k], (*vectors)[3 * k + 1], (*vectors)[3 * k + 2]);
    return true;
  };
  // The inner layer node of the side is the one the flag selects; its outer one is put back.
  auto inner = [&](VyrQelStNode* node) { return flag ? _offset->GetTopNode(node) : _offset->GetBottomNode(node); };
  auto outer = [&](VyrQelStNode* node) { return flag ? _offset->GetBottomNode(node) : _offset->GetTopNode(node); };
  // The far end of the face's other edge at the node, across from the chain edge.
  auto farEnd = [](VyrQelStEdge* edge, VyrQelStNode* node) -> VyrQelStNode* {
    VyrQelStObject* one[1] = {edge};
    VyrQelStFace* face = VyrQelStFace::Find(1, one, nullptr);
    VyrQelStEdge* across = face ? VyrQelInflate3DServices::GetOtherEdgeOfFace(face, node, edge) : nullptr;
    return across ? VyrQelInflate3DServices::GetOtherNode(across, node) : nullptr;
  };

  // Counts the nodes that have both layers, in the order in which GetThicknessVectors saved them.
  // It must advance even if the node is then skipped, or later nodes would receive the vector of
  // another one.
  int packed = 0;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* node = nodes[i];
    const bool both = _offset->GetTopNode(node) && _offset->GetBottomNode(node);
    const int k = packed;
    if (both)
      ++packed;
    // An end of the chain has a single neighbour, which serves as both next and previous. With
    // four nodes, node 0 uses node 1 and edge 0 twice, node 3 uses node 2 and edge 2 twice, and
    // node 1 uses edges 1 and 0.
    const int nextIndex = i == 0 ? 1 : (i == n - 1 ? n - 2 : i + 1);
    const int prevIndex = i == 0 ? 1 : (i == n - 1 ? n - 2 : i - 1);
    VyrQelStEdge* nextEdge = edges[i == 0 ? 0 : (i == n - 1 ? n - 2 : i)];
    VyrQelStEdge* prevEdge = edges[i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1)];
    VyrQelStNode* x = farEnd(nextEdge, node);
    VyrQelStNode* y = farEnd(prevEdge, node);
    VyrQelStNode* moved = outer(node);
    VyrQelStNode* outerNext = outer(nodes[nextIndex]);
    VyrQelStNode* outerPrev = outer(nodes[prevIndex]);
    VyrQelStNode* outerX = outer(x);
    VyrQelStNode* outerY = outer(y);
    VyrMathPoint from;
    VyrMathVector thickness;
    // A node that cannot be fully described is left alone without failing the side.
    if (!both || !x || !y || !moved || !outerNext || !outerPrev || !outerX || !outerY ||
        !PointOf(inner(node), from) || !saved(k, thickness))
      continue;
    // The planes pass through the current position of the outer node, so they have to be built
    // before it moves. They describe the outer layer on either side of the node along the chain.
    const std::unique_ptr<VyrMathPlane> first(VyrQelInflate3DServices::CreatePlane(moved, outerNext, outerX));
    const std::unique_ptr<VyrMathPlane> second(VyrQelInflate3DServices::CreatePlane(moved, outerPrev, outerY));
    if (!first || !second)
      continue;
    // The saved vector points from bottom to top. If the inner node is the top at height 3 and the
    // vector is (0, 0, 2), the outer node belongs at height 1.
    const VyrMathPoint target = flag ? from - thickness : from + thickness;
    // The result lies on the second plane. At a chain end both planes are the same, and the second
    // projection changes nothing.
    MoveNode(_point.get(), moved, second->Project(first->Project(target)));
    if (_parabolic)
    {
      VyrMathPoint top;
      VyrMathPoint bottom;
      // The middle node of the layer column has to follow, since one of the ends of its column has
      // just moved.
      VyrQelStNode* middle = _offset->GetMiddleNode(node);
      if (middle && PointOf(_offset->GetTopNode(node), top) && PointOf(_offset->GetBottomNode(node), bottom))
        MoveNode(_point.get(), middle, Midpoint(top, bottom));
    }
  }
  // The saved vectors of the middle nodes follow those of the corner nodes, so packed simply goes
  // on counting. These nodes get the thickness back without being projected.
  if (_parabolic)
    for (VyrQelStEdge* edge : edges)
    {
      VyrQelStNode* mid = MidNodeOf(edge);
      VyrMathPoint from;
      VyrMathVector thickness;
      VyrQelStNode* moved = outer(mid);
      const bool both = _offset->GetTopNode(mid) && _offset->GetBottomNode(mid);
      if (both && PointOf(inner(mid), from) && moved && saved(packed, thickness))
        MoveNode(_point.get(), moved, flag ? from - thickness : from + thickness);
      if (both)
        ++packed;
    }
  return S_OK;
}

// Recentres the middle nodes of the edges that leave the given nodes across the chain. The nodes
// supply the edges and the positions supply the coordinates, which lets a removed node's edges be
// placed as if they already ended at the kept one.
void VyrQelInflate3DCondenser::UpdateEdgeMidNodes(const std::vector<VyrQelStNode*>& nodes,
                                                  const std::vector<VyrQelStNode*>& positions,
                                                  const std::vector<double>& moves)
{
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i)
  {
    // Nodes that did not really move are skipped, so the middle nodes of their edges keep their
    // positions.
    if (i >= static_cast<int>(moves.size()) || moves[i] <= kCoincident)
      continue;
    VyrQelStNode* before = i > 0 ? nodes[i - 1] : nullptr;
    VyrQelStNode* after = i < count - 1 ? nodes[i + 1] : nullptr;
    VyrMathPoint at;
    if (!PointOf(positions[i], at))
      continue;
    for (VyrQelStEdge* edge : EdgesOf(nodes[i]))
    {
      VyrQelStNode* otherEnd = VyrQelInflate3DServices::GetOtherNode(edge, nodes[i]);
      VyrQelStNode* mid = MidNodeOf(edge);
      VyrMathPoint far;
      // Edges to the previous or next node of the list lie along the chain; CondenseMidSideNodes
      // places their middle nodes.
      if (!mid || otherEnd == before || otherEnd == after || !PointOf(otherEnd, far))
        continue;
      MoveNode(_point.get(), mid, Midpoint(far, at));
    }
  }
}

// Creates the quadratic edge between the kept node and the far end, with a new middle node where
// the old one is. The old edge is not touched; both middle nodes are handed back so that the
// caller can exchange them in the offset tables.
HRESULT VyrQelInflate3DCondenser::CreateThroughEdge(VyrQelStNode* kept, VyrQelStNode* otherEnd,
                                                    VyrQelStEdge* oldEdge, VyrQelStNode*& oldMid,
                                                    VyrQelStNode*& newMid)
{
  if (!kept || !otherEnd || !oldEdge)
    return E_INVALIDARG;
  // The new edge goes into the partition of the old one. An old edge without a middle node is
  // refused, as there would be no position to copy.
  VyrQelExtIStPartition* partition = oldEdge->GetExtPartition();
  oldMid = MidNodeOf(oldEdge);
  if (!partition || !oldMid)
    return E_UNEXPECTED;
  VyrQelStNode* ends[2] = {kept, otherEnd};
  VyrQelStEdge* edge = nullptr;
  VYR_TRY(partition->CreateEdge(2, ends, edge));
  VyrQelStIntNode* mid = nullptr;
  VYR_TRY(partition->CreateIntNode(edge, oldMid->GetPosition(), mid));
  if (!mid)
    return VYR_FAIL("the through edge got no middle node");
  mid->Exportable(1);
  newMid = mid;
  return S_OK;
}

// Exchanges the middle node at an inner station. The old one is either the top or bottom layer
// node of a shell edge's middle node, or the middle node of the shell node's own layer column; the
// search ends at the first holder found.
HRESULT VyrQelInflate3DCondenser::ReplaceThroughEdge(VyrQelStNode* kept, VyrQelStNode* otherEnd,
                                                     VyrQelStEdge* oldEdge, VyrQelInflate3DJunction* junction,
                                                     int index)
{
  if (!junction)
    return E_INVALIDARG;
  VyrQelStNode* oldMid = nullptr;
  VyrQelStNode* newMid = nullptr;
  VYR_TRY(CreateThroughEdge(kept, otherEnd, oldEdge, oldMid, newMid));
  for (const auto& side : junction->GetSides())
  {
    if (!side || index < 0 || index >= static_cast<int>(side->GetNodes().size()))
      continue;
    VyrQelStNode* node = side->GetNodes()[index];
    for (VyrQelStEdge* edge : EdgesOf(node))
    {
      VyrQelStNode* mid = MidNodeOf(edge);
      if (!mid)
        continue;
      if (_offset->GetTopNode(mid) == oldMid)
        return _offset->ReplaceTopNode(mid, newMid);
      if (_offset->GetBottomNode(mid) == oldMid)
        return _offset->ReplaceBottomNode(mid, newMid);
    }
    if (_offset->GetMiddleNode(node) == oldMid)
      return _offset->ReplaceMiddleNode(node, newMid);
  }
  // Reaching this point means that the new edge exists but the tables still refer to the old
  // middle node, so it is an error.
  return VYR_FAIL("no side holds the mid node of a re-created through edge");
}

// Unlike ReplaceThroughEdge, it goes on after a match, because several sectors at the vertex can
// hold the same middle node. Finding no holder is not an error here.
HRESULT VyrQelInflate3DCondenser::ReplaceThroughEdgeAtVertex(VyrQelStNode* kept, VyrQelStNode* otherEnd,
                                                             VyrQelStEdge* oldEdge, VyrQelInflate3DVertex* vertex)
{
  if (!vertex)
    return E_INVALIDARG;
  VyrQelStNode* oldMid = nullptr;
  VyrQelStNode* newMid = nullptr;
  VYR_TRY(CreateThroughEdge(kept, otherEnd, oldEdge, oldMid, newMid));
  for (const auto& copy : vertex->GetCopies())
  {
    VyrQelStNode* node = copy ? copy->GetNode() : nullptr;
    if (!node)
      continue;
    for (VyrQelStEdge* edge : EdgesOf(node))
    {
      VyrQelStNode* mid = MidNodeOf(edge);
      if (!mid)
        continue;
      if (_offset->GetTopNode(mid) == oldMid)
        _offset->ReplaceTopNode(mid, newMid);
      if (_offset->GetBottomNode(mid) == oldMid)
        _offset->ReplaceBottomNode(mid, newMid);
    }
    if (_offset->GetMiddleNode(node) == oldMid)
      _offset->ReplaceMiddleNode(node, newMid);
  }
  return S_OK;
}
