// The shrink of the sheets away from the junctions.
#include "VyrQelInflate3DShrinker.h"

#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessFrozenSupport.h"
#include "VyrQelTessSupport.h"
#include "VyrScopeExit.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace VyrQelInflate3DServicesAccess;
using S = VyrQelInflate3DServices;
using Type = VyrQelInflate3DJunctionType;

namespace
{
// Measures how far the nodes along the sides of each junction must draw back so that the thickness
// of the neighbouring sheets has room; nothing is moved here. ComputeDisplacements walks the sides
// of the topology's edges: start of the chain, inner nodes, end, then mid-side nodes. Ends are
// treated by their kind and by whether the junctions meeting there are smooth. The results share
// one index per node, given by _nodeIndex, into _displacements and _distances, and a node may be
// entered once. The visited table keeps an end shared by two sides from being computed twice.
constexpr double kProbeStepRatio = 0.333;    // of the distance to the nearest linked node
constexpr double kProbeAcceptRatio = 0.667;  // of the step: a probe located farther is located again
constexpr double kSharpSnapAngle = 0.75;     // times pi: an edge sharper than this guides the node
constexpr double kSnapCosine = 0.5;          // within 60 degrees of the direction
constexpr double kTinyCosine = 0.001;        // below it a division by a cosine is skipped
constexpr double kTinySquare = 1e-12;
constexpr double kSmoothLengthRatio = 0.75;  // of the free edge a smooth end moves along at most
constexpr double kOtherLengthRatio = 0.9;
constexpr double kCrossingCosine = 0.707;  // face normals this far apart offset in their own planes
constexpr double kMinLineAngle = 0.261;    // radians: lines closer to parallel than this are not cut
constexpr double kMaxLineAngle = 2.88;
constexpr double kLineParameterRatio = 1000.0;
constexpr double kSmoothCornerRatio = 0.667;  // of the distance to where the neighbours' line passes

bool IsSmooth(const VyrQelInflate3DJunctionSide* side)
{
  return side->GetJunction() && side->GetJunction()->GetType() == Type::Smooth;
}

bool IsSmoothOrFree(const VyrQelInflate3DJunctionSide* side)
{
  const Type type = side->GetJunction() ? side->GetJunction()->GetType() : Type::Unclassified;
  return type == Type::Smooth || type == Type::Free;
}

// The index of the copy's end in the side's chain.
int EndIndex(const VyrQelInflate3DJunctionSide* side, const VyrQelInflate3DVertexCopy* copy)
{
  // For a chain of five nodes this is 0 or 4. A copy that is both start and end of a closed side
  // gives 0, so the corner computation sets the second index itself.
  return side->GetStart() == copy ? 0 : static_cast<int>(side->GetNodes().size()) - 1;
}

std::array<double, 3> ToArray(const VyrMathVector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }

VyrMathVector At(const VyrQelStNode* node)
{
  const double* at = PositionOf(node);
  return at ? VyrMathVector(at) : VyrMathVector();
}

// The first free edge of the node other than `other`, with its unit direction away from the node.
VyrQelStEdge* FreeEdgeAway(const VyrQelStNode* node, const VyrQelStEdge* other, VyrMathVector& direction,
                           double& length)
{
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    // An edge with one son bounds a single face and is therefore free.
    if (edge == other || SonCount(edge) != 1)
      continue;
    direction = At(S::GetOtherNode(edge, const_cast<VyrQelStNode*>(node))) - At(node);
    length = direction.Norm();
    // An edge of zero length is still returned, with a zero direction and length 0, and the length
    // limits of the caller then allow no movement.
    if (length > 0.0)
      direction /= length;
    return edge;
  }
  return nullptr;
}

// A point on the support located without a starting face: the search mode, whether it takes the
// located point's coordinates, and the distance when asked.
HRESULT Locate(VyrQelPointOnSupport* point, int mode, int projection, double* distance)
{
  // The typed null picks the overload that takes a starting face. Points of other classes have no
  // projection argument, so it is ignored for them.
  if (auto* onSupport = dynamic_cast<VyrQel2DPointOnSupport*>(point))
    return onSupport->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), mode, projection, distance);
  return point->LocateOnSupport(distance, mode);
}
}  // namespace

VyrQelInflate3DShrinker::VyrQelInflate3DShrinker(VyrQelStudioOfMesh* studio,
                                                 VyrQelInflate3DThicknessMap* thickness,
                                                 VyrQelInflate3DTopology* topology,
                                                 VyrQelHashPTab* openBoundaryNodes, std::uint8_t quadratic)
    : _studio(studio),
      _quadratic(quadratic),
      _thickness(thickness),
      _openBoundaryNodes(openBoundaryNodes),
      _topology(topology)
{}

VyrQelInflate3DShrinker::~VyrQelInflate3DShrinker() = default;

// Gives the node's place in _displacements and _distances, or -1 when it has no entry.
int VyrQelInflate3DShrinker::EntryOf(const VyrQelStNode* node) const
{
  int index = -1;
  _nodeIndex.Lookup(const_cast<VyrQelStNode*>(node), index);
  return index;
}

HRESULT VyrQelInflate3DShrinker::AddEntry(VyrQelStNode* node, const VyrMathVector& displacement,
                                          double distance)
{
  // A second entry would mean that two sides disagree about one node, so it is an error and not an
  // overwrite.
  if (EntryOf(node) >= 0)
    return VYR_FAIL("a node has its displacement already");
  // Entries are numbered in the order in which they arrive. The arrays have their full size from
  // the start, so a place beyond them means the count in ComputeDisplacements did not cover the
  // chains.
  const int index = _nodeIndex.Size();
  if (index >= static_cast<int>(_displacements.size()))
    return VYR_FAIL("more moving nodes than the chains hold");
  _nodeIndex.Add(node, index);
  _displacements[static_cast<std::size_t>(index)] = ToArray(displacement);
  // The stored distance is usually the one measured before any scaling or limiting;
  // ComputeCopyDisplacement reads it again for the neighbouring end. Mid-side nodes store -1.
  _distances[static_cast<std::size_t>(index)] = distance;
  return S_OK;
}

HRESULT VyrQelInflate3DShrinker::ComputeDisplacements()
{
  if (!_topology)
    return E_UNEXPECTED;
  const auto& edges = _topology->GetEdges();
  if (edges.empty())
    return S_OK;
  std::size_t count = 0;
  for (const auto& edge : edges)
    if (edge)
    {
      const std::size_t sides = edge->GetSides().size();
      // Each side of an edge has its own chain, so nodes count once per side. Example: 3 sides
      // with 5 nodes and 4 edges need 15 places, and 12 more for the mid-side nodes of a quadratic
      // mesh. An end shared by two sides is counted twice, which leaves spare places.
      count += sides * edge->GetNodes().size();
      if (_quadratic)
        count += sides * edge->GetEdges().size();
    }
  _displacements.assign(count, {0.0, 0.0, 0.0});
  _distances.assign(count, 0.0);
  VYR_TRY(_nodeIndex.Initialize(static_cast<int>(count), 112));
  // Holds the vertex copies already treated, across all edges, since the two sides that share a
  // copy can belong to different junctions.
  VyrQelHashPTab visited(5 * static_cast<int>(edges.size()), 80);
  // The displacements are only measured here, the shell moves later: the support stays as it is, so
  // the probes near the junctions search it through grids rather than every triangle of a sheet.
  const VyrQelTessFrozenSupport frozen(_studio ? _studio->GetGeomSupport() : nullptr);
  for (const auto& edge : edges)
  {
    if (!edge)
      return E_INVALIDARG;
    for (const auto& side : edge->GetSides())
      VYR_TRY(ComputeSideDisplacements(side.get(), visited));
  }
  return S_OK;
}

// Chooses the rule for the end of a chain: a dead end stays in place, a copy between two sides is
// a corner, and a copy with one side is a plain end. The copy is marked after success, so the
// other side that shares it skips it.
HRESULT VyrQelInflate3DShrinker::ComputeEndDisplacement(VyrQelInflate3DVertexCopy* copy,
                                                        VyrQelInflate3DJunctionSide* side,
                                                        VyrQelHashPTab& visited)
{
  if (copy->GetKind() == VyrQelInflate3DVertexKind::kDeadEnd)
    VYR_TRY(SetZeroDisplacement(copy->GetNode()));
  else if (copy->GetFirstSide() && copy->GetSecondSide())
    VYR_TRY(ComputeCornerDisplacement(copy, copy->GetFirstSide(), copy->GetSecondSide()));
  else
    VYR_TRY(ComputeCopyDisplacement(copy, side));
  visited.Insert(copy);
  return S_OK;
}

HRESULT VyrQelInflate3DShrinker::ComputeSideDisplacements(VyrQelInflate3DJunctionSide* side,
                                                          VyrQelHashPTab& visited)
{
  if (!side)
    return E_INVALIDARG;
  if (!side->GetJunction())
    return VYR_FAIL("a side without its topology edge");
  auto* start = dynamic_cast<VyrQelInflate3DVertexCopy*>(side->GetStart());
  auto* end = dynamic_cast<VyrQelInflate3DVertexCopy*>(side->GetEnd());
  const std::vector<VyrQelStNode*> nodes = side->GetNodes();
  const std::vector<VyrQelStEdge*> edges = side->GetEdges();
  // A chain has one more node than edges. The loop below relies on this when it reads the edges
  // before and after node k.
  if (!start || !end || edges.empty() || nodes.size() != edges.size() + 1)
    return E_UNEXPECTED;

  // The start comes before the inner nodes, so on a smooth or free side it normally has to probe.
  // The end comes after them and can take over the distance of its neighbour.
  if (!visited.IsIn(start))
    VYR_TRY(ComputeEndDisplacement(start, side, visited));

  const int last = static_cast<int>(nodes.size()) - 1;
  for (int k = 1; k < last; ++k)
  {
    VyrQelStNode* node = nodes[static_cast<std::size_t>(k)];
    VyrMathVector d;
    VYR_TRY(S::ComputeBoundaryDirection(node, d));
    double t = -1.0;
    // The place k is passed along because the facing node of a neighbour side is the one at the
    // same place in its chain.
    VYR_TRY(ComputeShrinkDistance(node, d, side, k, t));
    if (t < 0.0)
      return VYR_FAIL("no shrink distance at a chain node");
    const double found = t;
    VyrQelStEdge* before = edges[static_cast<std::size_t>(k - 1)];
    VyrQelStEdge* after = edges[static_cast<std::size_t>(k)];
    // A mesh edge with a sharp fold guides the node: if it points within 60 degrees of the
    // computed direction, the node slides along the fold and does not leave it.
    if (VyrQelStEdge* sharp = S::FindSharpEdge(node, before, after, kSharpSnapAngle * VyrPI))
    {
      VyrMathVector along = At(S::GetOtherNode(sharp, node)) - At(node);
      along.Normalize();
      if (along * d > kSnapCosine)
        d = along;
    }
    VyrMathVector across;
    if (after && SUCCEEDED(S::ComputeInPlaneNormal(node, after, across)))
    {
      // The distance is meant across the boundary edge, so a slanted path must be longer. With t =
      // 2 and a cosine of 0.8 the node moves 2.5, of which 2 count across. Below 0.001 the
      // division is skipped, as the result would be huge.
      const double c = across * d;
      if (c >= kTinyCosine)
        t /= c;
    }
    // The displacement carries the lengthened distance, while the entry keeps the measured one for
    // the end node that may reuse it.
    VYR_TRY(AddEntry(node, d * t, found));
    VYR_TRY(side->SetVector(k, ToArray(d)));
  }

  // An end treated through another side got its vectors for both sides there. On a closed side the
  // end is the start, and its last place takes the vector of place 0.
  if (visited.IsIn(end))
  {
    if (end == start)
    {
      std::array<double, 3> first{};
      if (SUCCEEDED(side->GetVector(0, first)))
        VYR_TRY(side->SetVector(last, first));
    }
  }
  else
    VYR_TRY(ComputeEndDisplacement(end, side, visited));

  // This must come last: a mid-side node is placed from the entries of both ends of its edge.
  if (_quadratic)
    for (VyrQelStEdge* edge : edges)
      if (auto* mid = edge ? static_cast<VyrQelStNode*>(edge->GetInter()) : nullptr)
        VYR_TRY(ComputeMidNodeDisplacement(mid, edge));
  return S_OK;
}

HRESULT VyrQelInflate3DShrinker::ProbeStep(VyrQelStNode* node, double& step) const
{
  VyrQelStListOfObjects none(1);
  VyrQelStListOfObjects linked(8);
  VYR_TRY(S::GetLinkedNodes(node, none, false, linked));
  if (linked.GetNumberOf() == 0)
    return VYR_FAIL("a node without linked nodes");
  double nearest = 0.0;
  if (!S::GetNearestNode(node, linked, nearest) || !PositionOf(node))
    return VYR_FAIL("a node without a nearest linked node");
  // A third of the distance to the nearest linked node keeps the probe close to its own node: with
  // the nearest at 3, the step is 0.999.
  step = nearest * kProbeStepRatio;
  return S_OK;
}

// A side has to draw back by the thickness of the sheets it meets. This probes up to two neighbour
// sides at the same chain place and keeps the larger value: 1.5 and 2 give 2. The value -1 means
// that nothing was found, while a thickness of 0 is a valid result.
HRESULT VyrQelInflate3DShrinker::ComputeShrinkDistance(VyrQelStNode* node, const VyrMathVector& direction,
                                                       VyrQelInflate3DJunctionSide* side, int index,
                                                       double& distance)
{
  distance = -1.0;
  if (!node || !side || !side->GetJunction())
    return E_INVALIDARG;
  std::array<VyrQelInflate3DJunctionSide*, 2> neighbours{};
  int count = 0;
  VYR_TRY(side->GetJunction()->GetNeighbourSides(side, neighbours, count));
  for (int i = 0; i < count && i < 2; ++i)
  {
    VyrQelInflate3DJunctionSide* other = neighbours[static_cast<std::size_t>(i)];
    if (!other)
      continue;
    const std::vector<VyrQelStNode*>& nodes = other->GetNodes();
    // The sides of one edge have chains of one length; a side that does not is not read past its end.
    if (index < 0 || index >= static_cast<int>(nodes.size()))
      return VYR_FAIL("a neighbour side has no chain node at that place");
    VyrQelStNode* facing = nodes[static_cast<std::size_t>(index)];
    VyrMathVector towards;
    VYR_TRY(S::ComputeBoundaryDirection(facing, towards));
    double step = 0.0;
    VYR_TRY(ProbeStep(facing, step));
    double thickness = -1.0;
    // The probe starts at the facing node and goes into the neighbour's sheet. The direction of
    // the shrinking side is passed as the reference that selects which of the two thicknesses
    // counts.
    VYR_TRY(ProbeThickness(VyrMathPoint(At(facing)), facing, towards, step, direction, thickness));
    distance = std::max(distance, thickness);
  }
  return distance < 0.0 ? VYR_FAIL("no neighbour side gave a thickness") : S_OK;
}

HRESULT VyrQelInflate3DShrinker::ProbeThickness(const VyrMathPoint& point, VyrQelStNode* node,
                                                const VyrMathVector& direction, double step,
                                                const VyrMathVector& reference, double& distance)
{
  if (!_thickness)
    return E_UNEXPECTED;
  if (!node || !node->GetPosition())
    return E_INVALIDARG;
  // The probe is a clone, so moving and locating it does not disturb the node's own position. The
  // pointer frees it on every return path.
  const std::unique_ptr<VyrQelPointOnSupport> probe(node->GetPosition()->Clone());
  const VyrMathPoint at = point + direction * step;
  const double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
  probe->SetCoordinates(xyz);
  VyrMathVector normal;
  VYR_TRY(VyrQelStudioOfMeshServices::ComputeNormal(node, normal));
  if (!_thickness->IsNearest())
  {
    double located = 0.0;
    const HRESULT first = Locate(probe.get(), 1, 0, &located);
    // A result farther from the probe than two thirds of the step is not accepted, and the point
    // is located again in the other mode. With a step of 0.9 the limit is about 0.6.
    if (FAILED(first) || located > kProbeAcceptRatio * step)
      VYR_TRY(Locate(probe.get(), 0, 0, &located));
  }
  else
    VYR_TRY(Locate(probe.get(), 1, 0, nullptr));
  double above = 0.0;
  double below = 0.0;
  VYR_TRY(_thickness->GetThicknessAtPoint(probe.get(), above, below));
  // The thickness is taken on the side of the sheet to which the reference points. With the normal
  // (0, 0, 1) and the reference (0, 0, -1) it is the one below; a product of 0 gives the one
  // above.
  distance = normal * reference < 0.0 ? below : above;
  return S_OK;
}

// Treats an end that belongs to one side. The end must stay on the rim of its sheet, so another
// free edge is required, and its length limits the movement.
HRESULT VyrQelInflate3DShrinker::ComputeCopyDisplacement(VyrQelInflate3DVertexCopy* copy,
                                                         VyrQelInflate3DJunctionSide* side)
{
  if (!copy || !side)
    return E_INVALIDARG;
  VyrQelStNode* node = copy->GetNode();
  VyrQelStEdge* edge = side->GetEndEdge(copy);
  VyrQelStNode* next = side->GetNextNode(copy);
  if (!node || !edge || !next)
    return VYR_FAIL("a side end without its edge or next node");
  VyrMathVector along;
  double length = 0.0;
  if (!FreeEdgeAway(node, edge, along, length))
    return VYR_FAIL("a side end without another free edge");
  VyrMathVector w;
  VYR_TRY(S::ComputeInPlaneNormal(node, edge, w));
  if (!side->GetJunction())
    return VYR_FAIL("a side without its topology edge");

  double t = -1.0;
  // Smooth and free sides do not take their distance from neighbour sides. They reuse the distance
  // of the next chain node if it is already entered, and otherwise probe their own sheet.
  if (!IsSmoothOrFree(side))
    VYR_TRY(ComputeShrinkDistance(node, w, side, EndIndex(side, copy), t));
  else if (const int entry = EntryOf(next); entry >= 0)
    t = _distances[static_cast<std::size_t>(entry)];
  else
  {
    double step = 0.0;
    VYR_TRY(ProbeStep(node, step));
    VYR_TRY(ProbeThickness(VyrMathPoint(At(node)), node, w, step, w, t));
  }
  if (t < 0.0)
    return VYR_FAIL("no shrink distance at a side end");

  const double found = t;
  // The limits keep the node short of the far end of the free edge. With t = 5 and an edge of
  // length 4, a smooth end moves 3 along the edge, and another end moves 3.6 across its side. The
  // entry still records 5.
  VyrMathVector displacement;
  if (IsSmooth(side))
    displacement = along * std::min(t, kSmoothLengthRatio * length);
  else
    displacement = w * std::min(t, kOtherLengthRatio * length);
  VYR_TRY(AddEntry(node, displacement, found));
  return side->SetEndVector(copy, ToArray(w));
}

// Builds the line on which the side would lie after drawing back: parallel to the edge, shifted
// across it by the distance. The point is projected into the given plane so that the lines of two
// sides can meet.
HRESULT VyrQelInflate3DShrinker::ComputeOffsetLine(VyrQelStNode* node, VyrQelStEdge* edge,
                                                   const VyrMathPlane& plane, double distance,
                                                   VyrMathLine& line)
{
  VyrMathVector direction = At(edge->GetEndNode()) - At(edge->GetStartNode());
  // The squared length is compared, so edges shorter than about 1e-6 are refused before the
  // direction is normalised.
  if (direction.SquareNorm() < kTinySquare)
    return VYR_FAIL("a degenerate side edge");
  direction.Normalize();
  VyrMathVector across;
  VYR_TRY(S::ComputeInPlaneNormal(node, edge, across));
  const VyrMathPoint q = VyrMathPoint(At(node)) + across * distance;
  return line.Set(plane.Project(q), direction);
}

// Finds the place where two sides meet after both have drawn back. Two smooth sides, or one smooth
// side, go to their own methods; the rest of this one handles corners where neither side is
// smooth.
HRESULT VyrQelInflate3DShrinker::ComputeCornerDisplacement(VyrQelInflate3DVertexCopy* copy,
                                                           VyrQelInflate3DJunctionSide* first,
                                                           VyrQelInflate3DJunctionSide* second)
{
  if (!copy || !first || !second)
    return E_INVALIDARG;
  const bool smoothFirst = IsSmooth(first);
  const bool smoothSecond = IsSmooth(second);
  if (smoothFirst && smoothSecond)
    return ComputeSmoothCornerDisplacement(copy, first, second);
  if (smoothFirst != smoothSecond)
    return ComputeMixedCornerDisplacement(copy, first, second);

  VyrQelStNode* node = copy->GetNode();
  VyrQelInflate3DJunctionSide* sides[2] = {first, second};
  VyrQelStEdge* edges[2] = {first->GetEndEdge(copy), second->GetEndEdge(copy)};
  VyrQelStNode* nexts[2] = {first->GetNextNode(copy), second->GetNextNode(copy)};
  // The place of the copy's end in each side's chain: a closed side meets the copy by its start
  // first and by its end second.
  int ends[2] = {EndIndex(first, copy), EndIndex(second, copy)};
  if (first == second)
  {
    // The same copy ends the chain twice, and EndIndex gives 0 for both. The second end is
    // therefore set to the last node, the last edge and the node before the end.
    ends[0] = 0;
    ends[1] = static_cast<int>(first->GetNodes().size()) - 1;
    // A closed side: its last edge and the node before the end meet the copy too.
    const auto& chain = first->GetEdges();
    const auto& chainNodes = first->GetNodes();
    edges[1] = chain.empty() ? nullptr : chain.back();
    nexts[1] = chainNodes.size() < 2 ? nullptr : chainNodes[chainNodes.size() - 2];
  }
  if (!node || !edges[0] || !edges[1] || !nexts[0] || !nexts[1])
    return VYR_FAIL("a corner side without its end edge or next node");
  VyrMathVector w[2];
  // Directions and distances are taken at the next node of the chain, where just one side is
  // involved, and not at the corner itself.
  VYR_TRY(S::ComputeInPlaneNormal(nexts[0], edges[0], w[0]));
  S::ComputeInPlaneNormal(nexts[1], edges[1], w[1]);

  double t[2] = {-1.0, -1.0};
  for (int i = 0; i < 2; ++i)
  {
    // Neither side is smooth at this point, so this branch serves free sides, which are probed in
    // their own sheet.
    if (IsSmoothOrFree(sides[i]))
    {
      double step = 0.0;
      VYR_TRY(ProbeStep(nexts[i], step));
      VYR_TRY(ProbeThickness(VyrMathPoint(At(nexts[i])), nexts[i], w[i], step, w[i], t[i]));
    }
    else
      VYR_TRY(ComputeShrinkDistance(nexts[i], w[i], sides[i], ends[i], t[i]));
    VYR_TRY(sides[i]->SetVector(ends[i], ToArray(w[i])));
  }

  // The lines along the two sides at their shrink distances, in the faces' planes where the faces
  // cross, else both in the plane of the node.
  const VyrMathPoint origin(At(node));
  VyrQelStFace* faces[2] = {S::GetSingleFace(edges[0]), S::GetSingleFace(edges[1])};
  VyrMathVector normals[2];
  bool ownPlanes = false;
  if (faces[0] && faces[1])
  {
    VYR_TRY(S::ComputeFaceNormal(faces[0], normals[0]));
    VYR_TRY(S::ComputeFaceNormal(faces[1], normals[1]));
    // Below 0.707 the faces stand more than 45 degrees off parallel, and a common plane would
    // distort both offsets. The absolute value makes opposite normals count as one plane.
    ownPlanes = std::fabs(normals[0] * normals[1]) < kCrossingCosine;
  }
  if (!ownPlanes)
  {
    VyrMathVector normal;
    VYR_TRY(VyrQelStudioOfMeshServices::ComputeNormal(node, normal));
    normals[0] = normals[1] = normal;
  }
  VyrMathLine lines[2];
  for (int i = 0; i < 2; ++i)
    VYR_TRY(ComputeOffsetLine(nexts[i], edges[i], VyrMathPlane(origin, normals[i]), t[i], lines[i]));

  VyrMathPoint target;
  bool crossed = false;
  // Lines within about 15 degrees of parallel are not intersected, because their meeting point
  // would lie far away or be poorly defined.
  const double angle = lines[0].GetDirection().GetAngleTo(lines[1].GetDirection());
  if (angle > kMinLineAngle && angle < kMaxLineAngle)
  {
    double t1 = 0.0;
    double t2 = 0.0;
    double gap = 0.0;
    double u1 = 0.0;
    double u2 = 0.0;
    // The meeting point must also be within 1000 times the first distance along both lines.
    // Example of an accepted one: sides along x and y with distances 1 and 2 give the lines y = 1
    // and x = 2, and the corner moves to (2, 1).
    const double limit = kLineParameterRatio * t[0];
    if (lines[0].Intersect(lines[1], t1, t2, std::max(t[0], t[1])) == 1 && std::fabs(t1) <= limit &&
        std::fabs(t2) <= limit && lines[0].DistanceTo(lines[1], gap, u1, u2) == 1)
    {
      target = lines[0].EvalPoint(t1);
      crossed = true;
    }
  }
  if (!crossed)
  {
    // The mean of the two offsets across the sides' edges at the node; an edge whose normal cannot
    // be had there offsets nothing.
    VyrMathVector at[2];
    for (int i = 0; i < 2; ++i)
      if (FAILED(S::ComputeInPlaneNormal(node, edges[i], at[i])))
        at[i] = VyrMathVector();
    // Example: on a straight passage both sides offset along y, and distances 1 and 2 move the
    // node by 1.5.
    target = VyrMathPoint(((At(node) + at[0] * t[0]) + (At(node) + at[1] * t[1])) * 0.5);
  }
  const VyrMathVector displacement = target - origin;
  // A corner has two measured distances, so the entry stores the length of the movement instead.
  return AddEntry(node, displacement, displacement.Norm());
}

HRESULT VyrQelInflate3DShrinker::ComputeMixedCornerDisplacement(VyrQelInflate3DVertexCopy* copy,
                                                                VyrQelInflate3DJunctionSide* first,
                                                                VyrQelInflate3DJunctionSide* second)
{
  if (!copy || !first || !second)
    return E_INVALIDARG;
  if (IsSmooth(first) == IsSmooth(second))
    return VYR_FAIL("a mixed corner needs exactly one smooth side");
  // After the check above exactly one side is smooth. The names tell that side from the other,
  // which alone sets the distance.
  VyrQelInflate3DJunctionSide* sharp = IsSmooth(first) ? second : first;
  VyrQelInflate3DJunctionSide* smooth = IsSmooth(first) ? first : second;
  VyrQelStNode* node = copy->GetNode();
  VyrQelStEdge* edge = sharp->GetEndEdge(copy);
  VyrQelStNode* next = sharp->GetNextNode(copy);
  VyrQelStEdge* smoothEdge = smooth->GetEndEdge(copy);
  VyrQelStNode* smoothNext = smooth->GetNextNode(copy);
  if (!node || !edge || !next || !smoothEdge || !smoothNext)
    return VYR_FAIL("a corner side without its end edge or next node");
  VyrMathVector w;
  VyrMathVector smoothW;
  VYR_TRY(S::ComputeInPlaneNormal(next, edge, w));
  VYR_TRY(S::ComputeInPlaneNormal(smoothNext, smoothEdge, smoothW));
  VYR_TRY(sharp->SetEndVector(copy, ToArray(w)));
  VYR_TRY(smooth->SetEndVector(copy, ToArray(smoothW)));

  double t = -1.0;
  // With a single edge in the chain, the next node is already the corner at the other end, so the
  // distance is measured at this node itself.
  VyrQelStNode* measured = sharp->GetEdges().size() == 1 ? node : next;
  VYR_TRY(ComputeShrinkDistance(measured, w, sharp, EndIndex(sharp, copy), t));
  const double found = t;
  VyrMathVector direction = w;
  VyrQelInflate3DVertex* vertex = copy->GetOwner();
  // At a vertex with exactly two edges the node moves straight across the other side. In other
  // cases it also moves along that side's edge.
  if (!vertex || vertex->GetEdges().size() != 2)
  {
    direction = w + (At(S::GetOtherNode(edge, node)) - At(node)).Normalized();
    if (direction.SquareNorm() < kTinySquare)
      return VYR_FAIL("a mixed corner without direction");
    direction.Normalize();
    // Example: w = (0, 1, 0), the edge along x and t = 1 give the direction (0.707, 0.707, 0) and
    // a length of 1.414. The node moves by (1, 1, 0), which is still 1 across the side.
    const double c = direction * w;
    if (c > kTinyCosine)
      t /= c;
  }
  return AddEntry(node, direction * t, found);
}

// Both sides are smooth, so the sheet is probed for its own thickness next to the corner. The node
// moves along the bisector of the two directions, far enough for the larger thickness.
HRESULT VyrQelInflate3DShrinker::ComputeSmoothCornerDisplacement(VyrQelInflate3DVertexCopy* copy,
                                                                 VyrQelInflate3DJunctionSide* first,
                                                                 VyrQelInflate3DJunctionSide* second)
{
  if (!copy || !first || !second)
    return E_INVALIDARG;
  VyrQelStNode* node = copy->GetNode();
  VyrQelInflate3DJunctionSide* sides[2] = {first, second};
  VyrQelStNode* nexts[2] = {first->GetNextNode(copy), second->GetNextNode(copy)};
  VyrMathVector w[2];
  double t[2] = {-1.0, -1.0};
  for (int i = 0; i < 2; ++i)
  {
    VyrQelStEdge* edge = sides[i]->GetEndEdge(copy);
    if (!edge || !nexts[i])
      return VYR_FAIL("a smooth corner side without its end edge or next node");
    VYR_TRY(S::ComputeInPlaneNormal(nexts[i], edge, w[i]));
    double step = 0.0;
    VYR_TRY(ProbeStep(nexts[i], step));
    VYR_TRY(ProbeThickness(VyrMathPoint(At(nexts[i])), nexts[i], w[i], step, w[i], t[i]));
  }
  const int larger = t[1] > t[0] ? 1 : 0;
  double distance = t[larger];
  const double found = distance;
  VyrMathVector direction = w[0] + w[1];
  // Directions that cancel leave no bisector, and normalising their sum would be meaningless.
  if (direction.SquareNorm() < kTinySquare)
    return VYR_FAIL("a smooth corner without direction");
  direction.Normalize();
  // Example: w = x and w = y with thicknesses 1 and 2 give a cosine of 0.707 and a distance of
  // about 2.83, a movement of (2, 2).
  const double c = direction * w[larger];
  if (c > kTinyCosine)
    distance /= c;
  if ((At(nexts[0]) - At(nexts[1])).SquareNorm() < kTinySquare)
    return VYR_FAIL("the neighbours of a smooth corner coincide");
  const VyrMathPoint origin(At(node));
  VyrMathPoint midpoint;
  // The node must stay short of the line through its two neighbours, or the elements at the corner
  // would fold. With neighbours at (3, 0) and (0, 3) and the node at the origin, the bisector
  // meets that line at distance 2.12, so the movement is held to about 1.41. If no meeting point
  // is found, no limit applies.
  if (SUCCEEDED(S::ComputeLinesMidpoint(VyrMathLine(origin, direction),
                                        VyrMathLine(VyrMathPoint(At(nexts[0])), VyrMathPoint(At(nexts[1]))),
                                        midpoint)))
    distance = std::min(distance, kSmoothCornerRatio * origin.DistanceTo(midpoint));
  if (EntryOf(node) >= 0)
    return VYR_FAIL("a smooth corner node has its displacement already");
  VYR_TRY(AddEntry(node, direction * distance, found));
  VYR_TRY(first->SetEndVector(copy, ToArray(w[0])));
  return second->SetEndVector(copy, ToArray(w[1]));
}

HRESULT VyrQelInflate3DShrinker::SetZeroDisplacement(VyrQelStNode* node)
{
  if (!node)
    return E_INVALIDARG;
  if (_displacements.empty())
    return VYR_FAIL("no displacement entries");
  // A dead end does not move, yet it needs an entry: the mid-side node of its edge requires
  // entries at both ends.
  return AddEntry(node, VyrMathVector(), 0.0);
}

// Places a mid-side node relative to the moved ends so that a curved edge keeps its shape, scaled
// to its new length. Both ends must be entered before.
HRESULT VyrQelInflate3DShrinker::ComputeMidNodeDisplacement(VyrQelStNode* mid, VyrQelStEdge* edge)
{
  VyrQelStNode* a = edge->GetStartNode();
  VyrQelStNode* b = edge->GetEndNode();
  const int ea = EntryOf(a);
  const int eb = EntryOf(b);
  if (ea < 0 || eb < 0)
    return VYR_FAIL("a mid-side node whose ends do not move");
  const VyrMathVector pa = At(a);
  const VyrMathVector pb = At(b);
  const VyrMathVector x = At(mid);
  const VyrMathVector chord = pb - pa;
  if (chord.SquareNorm() < kTinySquare)
    return VYR_FAIL("a mid-side node between coinciding ends");
  const VyrMathVector movedA = pa + VyrMathVector(_displacements[static_cast<std::size_t>(ea)].data());
  const VyrMathVector movedB = pb + VyrMathVector(_displacements[static_cast<std::size_t>(eb)].data());
  const VyrMathVector middle = (movedA + movedB) * 0.5;
  // The foot is the mid node's projection on the old chord; what remains, x - foot, is the height
  // and direction of the bow.
  const VyrMathVector foot = pa + chord * (((x - pa) * chord) / chord.SquareNorm());
  VyrMathVector displacement;
  // On a straight edge the node goes to the middle of the moved ends, even if it was off centre
  // before.
  if ((x - foot).SquareNorm() < kTinySquare)
    displacement = middle - x;
  else
  {
    const double bow = (x - foot).Norm();
    // The height changes in the same ratio as the chord: a chord of 4 that shrinks to 3 turns a
    // bow of 0.5 into 0.375. The direction of the bow stays that of the old edge.
    const double height = std::sqrt((movedB - movedA).SquareNorm() * bow * bow / chord.SquareNorm());
    displacement = middle + (x - foot) / bow * height - x;
  }
  // No distance was measured for a mid-side node, and -1 marks that.
  return AddEntry(mid, displacement, -1.0);
}
