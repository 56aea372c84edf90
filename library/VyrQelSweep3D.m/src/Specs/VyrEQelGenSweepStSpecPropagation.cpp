// The node distribution of a lateral face's source edges carried onto its target edge: the target
// nodes placed at the source abscissas, or projected from the source nodes when that would cross
// the edge at a slant, or matched around a closed target edge; and the edge chains they run along.
#include "VyrEQelGenSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double kSlantRatio = 0.677;       // of the smaller end crossing angle: a slanted transfer
constexpr double kTangentStep = 0.001;      // the curve step over which a tangent is measured
constexpr double kShortSquare = 1e-16;      // a squared length that gives no direction
constexpr double kShortTotal = 1e-12;       // a chain too short to normalise its abscissas
constexpr double kNearestWindow = 0.25;     // of the source step: the nearest next projection
constexpr double kFarthestWindow = 4.0;     // of the source step: the farthest next projection
constexpr double kEndMargin = 0.1;          // of the last target step, kept free at the far end
constexpr double kClosedWindow = 3.0;       // of the mean step: the window of a closed-edge projection
constexpr double kClosedStartRatio = 0.02;  // of the mean step: a target node that starts the walk
constexpr double kSpreadLimit = 0.707;      // radians: a projection that stands too much along the chain

// A null edge, an implementation of another kind and an edge without a curve all give null here,
// which callers turn into an error.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? const_cast<VyrQelTessCurve*>(line->GetCurve()) : nullptr;
}

// Reads the length from the last tessellation point's abscissa. A null curve, or one without
// points or abscissas, gives 0.
double CurveLength(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

VyrQelStNode* NodeAt(VyrQelStListOfObjects& nodes, int i) { return static_cast<VyrQelStNode*>(nodes[i]); }

// The node moved to abscissa `s` of the curve and located again on its own support, whatever kind
// of curve point it is.
void PlaceOnCurve(VyrQelStNode* node, VyrQelTessCurve* curve, double s)
{
  // A missing node, position or curve leaves everything as it is, and the caller gets no sign of
  // it.
  VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  if (!position || !curve)
    return;
  int segment = 0;
  double xyz[3];
  curve->GetCoorOnTess(s, segment, xyz);
  position->SetCoordinates(xyz);
  (void)position->LocateOnSupport(nullptr, 1);
}

bool IsForwardIn(VyrIQelStPartition* face, VyrIQelStPartition* edge)
{
  // IsAFather gives a one-based position, with 0 for an edge that does not bound the face, hence
  // the position - 1 below. Such an edge counts as backward.
  const unsigned int position = face->IsAFather(edge);
  return position > 0 && face->GetFatherOrientation(position - 1) > 0;
}

// The edge's interior nodes with their abscissas on the edge's curve, in the curve's order.
HRESULT InteriorNodes(VyrIQelStPartition* edge, std::vector<std::pair<double, VyrQelStNode*>>& nodes)
{
  VyrQelTessCurve* curve = CurveOf(edge);
  if (!curve)
    return VYR_FAIL("a lateral side edge has no curve");
  VyrQelStListOfObjects list;
  VYR_TRY(edge->GetComposition(VyrQelStTypeNode, list));
  for (int i = 0; i < list.GetNumberOf(); ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(list[i]);
    VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
    if (!position || !position->Is1DPointOnSupport())
      return VYR_FAIL("an edge node does not stand on its curve");
    if (!position->IsLocatedOnSupport() && FAILED(position->LocateOnSupport(nullptr, 1)))
      return VYR_FAIL("an edge node cannot be located on its curve");
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    // The abscissa comes from a projection on the curve, so the result does not depend on the
    // order in which the composition lists the nodes.
    curve->ClosestPoint(position->GetCoordinates(), closest, s, d);
    nodes.emplace_back(s, node);
  }
  // GetChainNodes reverses this list for a backward edge, so it must be ascending here. Equal
  // abscissas keep their composition order.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return S_OK;
}

VyrQelStNode* VertexNode(VyrIQelStPartition* vertex)
{
  return vertex ? static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode)) : nullptr;
}
}  // namespace

// Handles a target edge with end vertices itself and hands a closed one to PropagateToClosedEdge.
// GetChainNodes turns both sides into node lists, which must have equal counts. The first pass
// copies the source abscissas; the second, run when a crossing is too slanted and the chain ends
// lie close, projects the source nodes. Interior target nodes are the ones moved. S_FALSE means
// there was nothing to transfer, and S_OK with bad set means no good placement was found.
HRESULT VyrEQelGenSweepStSpec::PropagateDistribution(VyrIQelStPartition* face, VyrQelStListOfPartitions& sourceSide,
                                                     VyrQelStListOfPartitions& targetSide, bool& bad)
{
  if (!GetStudio())
    return E_UNEXPECTED;
  // This return comes before bad is written, so the caller's value stands.
  if (!face || targetSide.GetNumberOf() != 1)
    return S_FALSE;
  bad = false;
  VyrIQelStPartition* target = targetSide[0];
  if (!target || target->GetDimension() != 1)
    return VYR_FAIL("the target side of a lateral face is no edge");
  // A target edge that a meshed face already uses keeps its distribution.
  unsigned int nbSons = 0;
  // Moving the nodes of an edge under a face mesh that already uses them would distort that mesh.
  VyrIQelStPartition** sons = target->GetSons(nbSons);
  for (unsigned int i = 0; i < nbSons; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2 && sons[i]->GetMeshState() != VyrQelStMeshEmpty)
      return S_FALSE;
  double L = 0.0;
  VYR_TRY(VyrQelStServices::ComputeLength(target, L));
  VyrQelTessCurve* curve = CurveOf(target);
  if (!curve)
    return VYR_FAIL("the target edge of a lateral face has no curve");
  // Without fathers the edge has no end vertices, and so no fixed end nodes on which to line up
  // the two chains.
  if (target->GetNumberOfFathers() == 0)
    return PropagateToClosedEdge(face, sourceSide, target, bad);

  VyrQelStListOfObjects S;
  VyrQelStListOfObjects T;
  std::vector<double> u;
  std::vector<double> v;
  // With closedStart true, a side of several edges that closes on itself starts at a corner of the
  // face.
  VYR_TRY(GetChainNodes(face, sourceSide, true, S, u));
  VYR_TRY(GetChainNodes(face, targetSide, true, T, v));
  const int n = S.GetNumberOf();
  if (n != T.GetNumberOf())
    return S_OK;  // the target edge has another count: nothing is moved
  const bool forward = IsForwardIn(face, target);
  // Both chains run in the face's orientation, so opposite ways: the source is turned round.
  for (int k = 0; k < n / 2; ++k)
  {
    VyrQelStObject* first = S[k];
    VyrQelStObject* last = S[n - 1 - k];
    (void)S.Replace(k, last);
    (void)S.Replace(n - 1 - k, first);
  }
  // Turning the chain round also mirrors its abscissas: 0, 0.2, 0.5, 1 becomes 0, 0.5, 0.8, 1.
  std::vector<double> turned(u.size());
  for (int k = 0; k < n; ++k)
    turned[k] = k == 0 || k == n - 1 ? u[k] : 1.0 - u[n - 1 - k];
  if (n > 0)
  {
    // The ends are set exactly, because a chain shorter than kShortTotal comes back with abscissas
    // that were not scaled to 1.
    turned[0] = 0.0;
    turned[n - 1] = 1.0;
  }

  double atStart = 0.0;
  double atEnd = 0.0;
  VYR_TRY(ComputeCrossingAngle(curve, forward, S, T, 0, 0.0, atStart));
  VYR_TRY(ComputeCrossingAngle(curve, forward, S, T, n - 1, L, atEnd));
  // The end nodes stay fixed, so their crossings set the standard for the interior ones. End
  // angles of 80 and 90 degrees give 0.677 * 80, about 54 degrees.
  const double threshold = kSlantRatio * std::min(atStart, atEnd);

  HRESULT measured = S_OK;
  // Stops at the first slanted crossing. The nodes moved up to then keep their new places unless
  // the projection pass below places them again.
  for (int k = 1; k <= n - 2 && !bad; ++k)
  {
    // A chain abscissa becomes a curve abscissa: with L = 10 and turned[k] = 0.3, a forward edge
    // takes 3 and a backward one 7.
    const double s = forward ? turned[k] * L : (1.0 - turned[k]) * L;
    PlaceOnCurve(NodeAt(T, k), curve, s);
    double angle = 0.0;
    measured = ComputeCrossingAngle(curve, forward, S, T, k, v[k] * L, angle);
    bad = FAILED(measured) || angle < threshold;
  }
  if (!bad)
    return S_OK;
  // Without close ends no projection is tried: bad stays set, and a failed angle measurement is
  // passed on as the result.
  if (!HaveSameEnds(S, T, L) || n < 3)
    return FAILED(measured) ? measured : S_OK;
  for (VyrIQelStPartition* edge : sourceSide)
  {
    double length = 0.0;
    VYR_TRY(VyrQelStServices::ComputeLength(edge, length));
  }

  // The same ends: each target node is the projection of its source node, in a window that keeps
  // the nodes in order and clear of the far end.
  bad = false;
  // p holds the curve abscissa of the last node placed. It starts where the chain begins, at 0 on
  // a forward edge and at L on a backward one.
  double p = forward ? 0.0 : L;
  for (int k = 1; k <= n - 2; ++k)
  {
    const double* from = NodeAt(S, k) ? NodeAt(S, k)->GetCoordinates() : nullptr;
    if (!from)
    {
      bad = true;
      return VYR_FAIL("a source node of a lateral face has no position");
    }
    double s0 = 0.0;
    double s1 = 0.0;
    if (forward)
    {
      const double step = (turned[k + 1] - turned[k]) * L;
      s0 = p + kNearestWindow * step;
      // The upper bound stays clear of the end vertex: with L = 10 and v[n - 2] = 0.8 it is (1 -
      // 0.1 * 0.2) * 10 = 9.8.
      s1 = std::min(p + kFarthestWindow * step, (1.0 - kEndMargin * (1.0 - v[n - 2])) * L);
    }
    else
    {
      const double step = (turned[k] - turned[k - 1]) * L;
      s0 = std::max(p - kFarthestWindow * step, kEndMargin * v[1] * L);
      s1 = p - kNearestWindow * step;
    }
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    curve->ClosestPoint(from, s0, s1, closest, s, d);
    PlaceOnCurve(NodeAt(T, k), curve, s);
    // The next window is laid off from the place actually found, not from the one the source
    // spacing would predict.
    p = s;
    double angle = 0.0;
    // The angle is asked for at an abscissa along the chain, so a backward edge passes L - p,
    // which ComputeCrossingAngle turns back into p.
    const HRESULT result = ComputeCrossingAngle(curve, forward, S, T, k, forward ? p : L - p, angle);
    if (FAILED(result) || angle < threshold)
    {
      // One slanted projection ends the attempt. Nodes placed before it are not put back.
      bad = true;
      return FAILED(result) ? result : S_OK;
    }
  }
  return S_OK;
}

// With no end vertices to rely on, the pairing of nodes has to be found first. The source nodes
// are projected on the curve, a starting pair and a walking direction are chosen by distance, each
// pair is checked, and then the target nodes take the abscissas of their projections. A count that
// does not fit returns S_OK with bad false; a pair that fails its check sets bad.
HRESULT VyrEQelGenSweepStSpec::PropagateToClosedEdge(VyrIQelStPartition* face, VyrQelStListOfPartitions& sourceSide,
                                                     VyrIQelStPartition* targetEdge, bool& bad)
{
  if (!targetEdge)
    return E_INVALIDARG;
  bad = false;
  double L = 0.0;
  VYR_TRY(VyrQelStServices::ComputeLength(targetEdge, L));
  VyrQelTessCurve* curve = CurveOf(targetEdge);
  if (!curve)
    return VYR_FAIL("the closed target edge of a lateral face has no curve");
  VyrQelStListOfObjects S;
  std::vector<double> u;
  // closedStart is false because the starting pair is chosen below from distances, not from a
  // corner of the face.
  VYR_TRY(GetChainNodes(face, sourceSide, false, S, u));
  const int n = S.GetNumberOf();
  if (n <= 2)
    return VYR_FAIL("the source chain of a closed target edge has too few nodes");

  // Each source node projected on the closed curve near the projection of the one before.
  std::vector<double> projected(3 * static_cast<std::size_t>(n));
  std::vector<double> abscissas(static_cast<std::size_t>(n));
  const double window = kClosedWindow * L / (n - 1);
  for (int k = 0; k < n; ++k)
  {
    const double* from = NodeAt(S, k) ? NodeAt(S, k)->GetCoordinates() : nullptr;
    if (!from)
      return VYR_FAIL("a source node of a lateral face has no position");
    double s0 = 0.0;
    double s1 = L;
    // The window is used when it lies wholly on the curve. Near the seam the next projection may
    // fall on the other side, so the whole curve is searched. With L = 12 and n = 13 the window is
    // 3: a previous abscissa of 5 gives 2 to 8, one of 1 gives 0 to 12.
    if (k > 0 && abscissas[k - 1] - window >= 0.0 && abscissas[k - 1] + window <= L)
    {
      s0 = abscissas[k - 1] - window;
      s1 = abscissas[k - 1] + window;
    }
    double d = 0.0;
    curve->ClosestPoint(from, s0, s1, projected.data() + 3 * k, abscissas[k], d);
  }

  // A source chain that comes back to its first vertex lists that vertex's node at both ends. The
  // last copy is left out of m, or it would ask for one target node too many.
  const bool closedSource = S[0] == S[n - 1];
  const int m = closedSource ? n - 1 : n;
  VyrQelStListOfObjects targets;
  VYR_TRY(targetEdge->GetComposition(VyrQelStTypeNode, targets));
  const int count = targets.GetNumberOf();
  if (count != m || count < 2)
    return S_OK;  // as many target nodes as distinct projections, or nothing is moved

  // The walk starts at the target node nearest to a projection, at once when it is very near.
  const double nearSquare = (kClosedStartRatio * L / m) * (kClosedStartRatio * L / m);
  int startNode = -1;
  int startProjection = -1;
  double nearest = -1.0;
  for (int t = 0; t < count; ++t)
  {
    double distance = 0.0;
    int index = -1;
    VYR_TRY(FindClosestPoint(NodeAt(targets, t), projected.data(), m, distance, index));
    if (startNode < 0 || distance < nearest)
    {
      startNode = t;
      startProjection = index;
      nearest = distance;
    }
    if (distance < nearSquare)
      break;
  }
  // The modulus makes the first projection follow the last one.
  const double* following = projected.data() + 3 * ((startProjection + 1) % m);
  auto squareTo = [&](int t) {
    const double* xyz = NodeAt(targets, (t + count) % count)->GetCoordinates();
    return xyz ? (VyrMathVector(xyz) - VyrMathVector(following)).SquareNorm() : -1.0;
  };
  // The target nodes may be listed against the sense of the source chain. The neighbour of the
  // start node that lies closer to the following projection decides which way to walk; a tie goes
  // up the list.
  const int direction = squareTo(startNode + 1) <= squareTo(startNode - 1) ? 1 : -1;

  std::vector<int> order(static_cast<std::size_t>(count));
  // A negative remainder stays negative in C++, hence the second modulus: count = 5, startNode =
  // 1, direction = -1 and q = 3 give -2, then 3. The walk goes by list index, so it relies on
  // neighbours along the edge being neighbours in the list.
  for (int q = 0; q < count; ++q)
    order[q] = ((startNode + direction * q) % count + count) % count;
  // The pairs are checked before a node is moved, so a bad result leaves the target edge as it
  // was.
  for (int q = 0; q < count; ++q)
  {
    const int j = (startProjection + q) % m;
    const double* node = NodeAt(targets, order[q])->GetCoordinates();
    double angle = 0.0;
    const HRESULT spread =
        ComputeSpreadAngle(projected.data() + 3 * j, node, projected.data() + 3 * ((j + m - 1) % m),
                           projected.data() + 3 * ((j + 1) % m), angle);
    if (FAILED(spread) || angle < kSpreadLimit)
    {
      bad = true;
      return S_OK;
    }
  }
  // This must repeat the pairing just checked. With m = 4 and startProjection = 3, the projections
  // are taken in the order 3, 0, 1, 2.
  for (int q = 0; q < count; ++q)
    PlaceOnCurve(NodeAt(targets, order[q]), curve, abscissas[(startProjection + q) % m]);
  return S_OK;
}

// Flattens a side into nodes and matching abscissas from 0 to 1, in the face's orientation. A
// junction vertex is entered once, as the end of the edge before it. Two edges of lengths 2 and 3
// put their vertices at 0, 2 and 5, which are scaled to 0, 0.4 and 1.
HRESULT VyrEQelGenSweepStSpec::GetChainNodes(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges,
                                             bool closedStart, VyrQelStListOfObjects& nodes,
                                             std::vector<double>& abscissas)
{
  nodes.Reset();
  abscissas.clear();
  VyrQelStListOfPartitions chain;
  VYR_TRY(OrderEdgeChain(face, edges, closedStart, chain));
  int nbSegments = 0;
  for (VyrIQelStPartition* edge : chain)
  {
    // An unmeshed edge could otherwise pass for one meshed with a single segment, which has no
    // interior nodes either.
    if (!edge || edge->GetMeshState() != VyrQelStMeshMeshed)
      return VYR_FAIL("an edge of a lateral side is not meshed");
    nbSegments += edge->GetNumberOf(VyrQelStTypeEdge);
  }
  if (nbSegments < 1)
    return VYR_FAIL("a lateral side holds no mesh edge");
  double offset = 0.0;
  for (VyrIQelStPartition* edge : chain)
  {
    double length = 0.0;
    VYR_TRY(VyrQelStServices::ComputeLength(edge, length));
    const bool forward = IsForwardIn(face, edge);
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    // The start vertex is added for the first edge alone, since a later edge begins at the vertex
    // its predecessor has already added.
    if (nodes.GetNumberOf() == 0 && nbEnds == 2)
    {
      VYR_TRY(nodes.Add(VertexNode(forward ? ends[0] : ends[1])));
      abscissas.push_back(offset);
    }
    std::vector<std::pair<double, VyrQelStNode*>> interior;
    VYR_TRY(InteriorNodes(edge, interior));
    // InteriorNodes sorts along the curve, so a backward edge needs both the reverse order and
    // mirrored abscissas: a node at 1 on an edge of length 4 stands at 3 along the chain.
    if (!forward)
      std::reverse(interior.begin(), interior.end());
    for (const auto& [s, node] : interior)
    {
      VYR_TRY(nodes.Add(node));
      abscissas.push_back(offset + (forward ? s : length - s));
    }
    offset += length;
    if (nbEnds == 2)
    {
      VYR_TRY(nodes.Add(VertexNode(forward ? ends[1] : ends[0])));
      abscissas.push_back(offset);
    }
  }
  // A chain of almost no length keeps its raw abscissas, which avoids dividing by nearly zero.
  if (offset >= kShortTotal)
    for (double& a : abscissas)
      a /= offset;
  return S_OK;
}

// Builds one chain from edges[0] by shared vertices, whatever the order of the list. AB, CD, BC
// becomes AB, BC, CD: CD does not touch the tip B, BC does, and CD then fits at C. An empty list
// gives an empty chain and S_OK, while a piece that connects to neither tip is an error.
HRESULT VyrEQelGenSweepStSpec::OrderEdgeChain(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges,
                                              bool closedStart, VyrQelStListOfPartitions& chain)
{
  chain.Reset();
  if (edges.GetNumberOf() == 0)
    return S_OK;
  if (!face)
    return E_INVALIDARG;
  auto endsOf = [](VyrIQelStPartition* edge, VyrIQelStPartition*& a, VyrIQelStPartition*& b) {
    unsigned int n = 0;
    VyrIQelStPartition** ends = edge ? edge->GetFathers(n) : nullptr;
    if (n != 2 || !ends[0] || !ends[1])
      return false;
    a = ends[0];
    b = ends[1];
    return true;
  };
  std::vector<VyrIQelStPartition*> ordered{edges[0]};
  VyrIQelStPartition* start = nullptr;
  VyrIQelStPartition* end = nullptr;
  if (!endsOf(edges[0], start, end))
    return VYR_FAIL("a lateral side edge has no pair of vertices");
  std::vector<bool> placed(static_cast<std::size_t>(edges.GetNumberOf()), false);
  placed[0] = true;
  while (static_cast<int>(ordered.size()) < edges.GetNumberOf())
  {
    bool appended = false;
    // Pass 0 extends the chain at its end, and pass 1 at its start if nothing fitted the end. A
    // round that places no edge is an error, so the outer loop cannot run on.
    for (int pass = 0; pass < 2 && !appended; ++pass)
      for (int i = 1; i < edges.GetNumberOf() && !appended; ++i)
      {
        VyrIQelStPartition* a = nullptr;
        VyrIQelStPartition* b = nullptr;
        if (placed[i])
          continue;
        if (!endsOf(edges[i], a, b))
          return VYR_FAIL("a lateral side edge has no pair of vertices");
        // This is a reference, so advancing the tip to the edge's other vertex updates start or
        // end itself.
        VyrIQelStPartition*& tip = pass == 0 ? end : start;
        if (a != tip && b != tip)
          continue;
        tip = a == tip ? b : a;
        placed[i] = true;
        appended = true;
        if (pass == 0)
          ordered.push_back(edges[i]);
        else
          ordered.insert(ordered.begin(), edges[i]);
      }
    if (!appended)
      return VYR_FAIL("the edges of a lateral side do not make one chain");
  }

  // The chain runs in the face's orientation of its first edge.
  VyrIQelStPartition* first = ordered.front();
  const unsigned int position = face->IsAFather(first);
  if (position == 0)
    return VYR_FAIL("a lateral side edge does not bound its face");
  VyrIQelStPartition* a = nullptr;
  VyrIQelStPartition* b = nullptr;
  (void)endsOf(first, a, b);
  const int orientation = face->GetFatherOrientation(position - 1);
  // If start is a, the chain runs along its first edge from a to b, which agrees with a positive
  // orientation. A disagreement reverses the whole chain. A single edge needs no turn, as
  // GetChainNodes applies each edge's own orientation.
  if (ordered.size() > 1 && ((orientation < 1 && start == a) || (orientation > 0 && start == b)))
    std::reverse(ordered.begin(), ordered.end());

  if (closedStart && ordered.size() > 1)
    VYR_TRY(StartClosedChainAtCorner(face, ordered));
  for (VyrIQelStPartition* edge : ordered)
    VYR_TRY(chain.Add(edge));
  return S_OK;
}

// Changes which edge comes first in a closed chain and keeps the cyclic order. An open chain
// returns S_OK unchanged.
HRESULT VyrEQelGenSweepStSpec::StartClosedChainAtCorner(VyrIQelStPartition* face,
                                                        std::vector<VyrIQelStPartition*>& ordered)
{
  auto endsOf = [](VyrIQelStPartition* edge) {
    unsigned int n = 0;
    VyrIQelStPartition** ends = edge->GetFathers(n);
    return n == 2 ? std::pair{ends[0], ends[1]} : std::pair<VyrIQelStPartition*, VyrIQelStPartition*>{};
  };
  const auto [f0, f1] = endsOf(ordered.front());
  const auto [l0, l1] = endsOf(ordered.back());
  // Two chained edges share a vertex in any case, so a pair is closed when it shares both. With
  // more edges, one vertex common to the first and the last is enough.
  const bool closed = ordered.size() == 2 ? (f0 == l0 || f0 == l1) && (f1 == l0 || f1 == l1)
                                          : f0 == l0 || f0 == l1 || f1 == l0 || f1 == l1;
  if (!closed)
    return S_OK;
  // The corners are the vertices of the face's boundary edges outside the chain.
  std::vector<VyrIQelStPartition*> corners;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    if (!fathers[i] || std::find(ordered.begin(), ordered.end(), fathers[i]) != ordered.end())
      continue;
    const auto [a, b] = endsOf(fathers[i]);
    // An edge without two vertices adds nulls, which do no harm because isCorner rejects null.
    corners.push_back(a);
    corners.push_back(b);
  }
  auto isCorner = [&](VyrIQelStPartition* v) {
    return v && std::find(corners.begin(), corners.end(), v) != corners.end();
  };
  if (ordered.size() == 2)
  {
    // If both vertices are corners, f0 is taken.
    VyrIQelStPartition* corner = isCorner(f0) ? f0 : (isCorner(f1) ? f1 : nullptr);
    if (!corner)
      return VYR_FAIL("a closed lateral side touches no corner of its face");
    const bool forward = IsForwardIn(face, ordered.front());
    // Here the first edge ends at the corner in the face's orientation, so the other edge has to
    // lead.
    if (corner == (forward ? f1 : f0))
      std::swap(ordered[0], ordered[1]);
    return S_OK;
  }
  for (std::size_t k = 0; k + 1 < ordered.size(); ++k)
  {
    const auto [a0, a1] = endsOf(ordered[k]);
    const auto [b0, b1] = endsOf(ordered[k + 1]);
    VyrIQelStPartition* shared = a0 == b0 || a0 == b1 ? a0 : (a1 == b0 || a1 == b1 ? a1 : nullptr);
    if (!isCorner(shared))
      continue;
    // The edge after the corner moves to the front: in A, B, C, D a corner between B and C has k =
    // 1 and gives C, D, A, B.
    std::rotate(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(k + 1), ordered.end());
    return S_OK;
  }
  return VYR_FAIL("a closed lateral side has no junction at a corner of its face");
}

// Measures the angle between the target edge's tangent and the line from a source node to its
// target node, in radians from 0 to pi / 2, where pi / 2 is a square crossing. The abscissa is a
// length along the chain: on a backward curve of length 10, 3 is read at 7. On failure angle is
// not written.
HRESULT VyrEQelGenSweepStSpec::ComputeCrossingAngle(VyrQelTessCurve* curve, bool forward,
                                                    VyrQelStListOfObjects& sourceNodes,
                                                    VyrQelStListOfObjects& targetNodes, int index, double abscissa,
                                                    double& angle)
{
  if (!curve || index < 0 || index >= sourceNodes.GetNumberOf() || index >= targetNodes.GetNumberOf())
    return VYR_FAIL("no curve or the node index lies outside the source or target nodes");
  double tangent[3];
  const double s = forward ? abscissa : CurveLength(curve) - abscissa;
  if (FAILED(curve->GetTangent(s, tangent, kTangentStep, 0)))
    return VYR_FAIL("no tangent of the target edge");
  VyrQelStNode* from = NodeAt(sourceNodes, index);
  VyrQelStNode* to = NodeAt(targetNodes, index);
  const double* a = from ? from->GetCoordinates() : nullptr;
  const double* b = to ? to->GetCoordinates() : nullptr;
  if (!a || !b)
    return VYR_FAIL("a chain node has no position");
  const VyrMathVector t(tangent);
  const VyrMathVector d = VyrMathVector(b) - VyrMathVector(a);
  if (t.SquareNorm() < kShortSquare || d.SquareNorm() < kShortSquare)
    return VYR_FAIL("a crossing without direction");
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  const double c = std::clamp((t * d) / std::sqrt(t.SquareNorm() * d.SquareNorm()), -1.0, 1.0);
  // The absolute value ignores which way the tangent points, so both senses of the curve give the
  // same angle.
  angle = std::acos(std::fabs(c));
  return S_OK;
}

bool VyrEQelGenSweepStSpec::HaveSameEnds(VyrQelStListOfObjects& sourceNodes, VyrQelStListOfObjects& targetNodes,
                                         double length)
{
  const int n = sourceNodes.GetNumberOf();
  if (n != targetNodes.GetNumberOf() || n < 3)
    return false;
  // A missing position gives -1, which the >= 0 tests below turn into false.
  auto square = [&](int i) {
    const double* a = NodeAt(sourceNodes, i) ? NodeAt(sourceNodes, i)->GetCoordinates() : nullptr;
    const double* b = NodeAt(targetNodes, i) ? NodeAt(targetNodes, i)->GetCoordinates() : nullptr;
    return a && b ? (VyrMathVector(a) - VyrMathVector(b)).SquareNorm() : -1.0;
  };
  const double limit = 2.0 * length / (n - 1);
  const double first = square(0);
  const double last = square(n - 1);
  return first >= 0.0 && last >= 0.0 && first <= limit && last <= limit;
}

// The distance returned is squared. The first of several equally near points wins, and a count of
// 0 gives S_OK with index -1.
HRESULT VyrEQelGenSweepStSpec::FindClosestPoint(VyrQelStNode* node, const double* points, int count,
                                                double& distance, int& index)
{
  index = -1;
  distance = -1.0;
  const double* xyz = node ? node->GetCoordinates() : nullptr;
  if (!xyz || !points)
    return E_FAIL;
  const VyrMathVector at(xyz);
  for (int i = 0; i < count; ++i)
  {
    const double d = (VyrMathVector(points + 3 * i) - at).SquareNorm();
    if (index < 0 || d < distance)
    {
      index = i;
      distance = d;
    }
  }
  return S_OK;
}

HRESULT VyrEQelGenSweepStSpec::ComputeSpreadAngle(const double* origin, const double* p1, const double* p2,
                                                  const double* p3, double& angle)
{
  if (!origin || !p1 || !p2 || !p3)
    return E_UNEXPECTED;
  const VyrMathVector o(origin);
  const VyrMathVector u = VyrMathVector(p1) - o;
  const VyrMathVector a = VyrMathVector(p2) - o;
  const VyrMathVector b = VyrMathVector(p3) - o;
  if (u.SquareNorm() < kShortSquare || a.SquareNorm() < kShortSquare || b.SquareNorm() < kShortSquare)
    return VYR_FAIL("a spread angle without direction");
  // Unit directions make the products below plain cosines, and the clamps keep rounding from
  // taking them outside the range of acos.
  const VyrMathVector uu = u / std::sqrt(u.SquareNorm());
  const double ua = std::clamp(uu * (a / std::sqrt(a.SquareNorm())), -1.0, 1.0);
  const double ub = std::clamp(uu * (b / std::sqrt(b.SquareNorm())), -1.0, 1.0);
  angle = std::acos(std::max(ua, std::fabs(ub)));
  return S_OK;
}
