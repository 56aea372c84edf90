// The known configurations of tee and cross edges at a vertex of the shell topology. Each handler
// traces the feature edges that the configuration lacks and writes the vertex's edges in the order
// the unzipper expects, with the kind that names the configuration.
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DStarTools.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelStListOfObjects.h"
#include "VyrTyped.h"

using namespace VyrQelInflate3DStarTools;
using VyrQelInflate3DServicesAccess::EdgesOf;
using VyrQelInflate3DServicesAccess::FacesOf;
using VyrQelInflate3DServicesAccess::SonCount;

namespace
{
constexpr double kNearlyStraight = VyrPI / 4;          // two edges this close to straight continue each other
constexpr double kLooselyStraight = VyrPI * 80 / 180;  // folds within this of straight run on
constexpr std::size_t kCompleted = 6;                  // edges at a completed configuration

// Kinds of the configurations, as the unzipper reads them.
constexpr std::int32_t kStraightPair = 1;
// Does not fix the number of edges: the handlers here give it to vertices with four, five or six.
constexpr std::int32_t kThreeSheets = 2;
// Each handler here that sets this kind writes six edges with it.
constexpr std::int32_t kFourSheets = 3;
constexpr std::int32_t kUnknownCrossing = 10;

using Edges = std::vector<VyrQelInflate3DJunction*>;

// The vertex's edges of one kind, in the vertex's order.
Edges OfKind(const VyrQelInflate3DVertex& vertex, Kind kind)
{
  // A copy, so it stays valid while later traces change the vertex's own list.
  Edges edges;
  for (VyrQelInflate3DJunction* edge : vertex.GetEdges())
    if (Is(edge, kind))
      edges.push_back(edge);
  return edges;
}

// The studio edges of the edges at the vertex; false when one is missing.
bool StudioEdges(VyrQelInflate3DVertex* vertex, const Edges& edges, std::vector<VyrQelStEdge*>& studio)
{
  // Entry i of the result belongs to entry i of the given edges, and the handlers index both lists
  // alike. After false the list is only partly filled.
  studio.clear();
  for (const VyrQelInflate3DJunction* edge : edges)
  {
    VyrQelStEdge* at = StudioEdgeAt(vertex, edge);
    if (!at)
      return false;
    studio.push_back(at);
  }
  return true;
}

// Moves the edge outside the most collinear pair of three to the third place.
void MoveOddLast(Edges& edges, std::vector<VyrQelStEdge*>& studio, const Pair& pair)
{
  // The indices 0, 1 and 2 add up to 3, so subtracting the pair leaves the odd one. For the pair 0
  // and 2 that is 1, and the swap gives the order 0, 2, 1. Both lists are swapped together to stay
  // in step. The pair must be valid, which callers check first.
  const int odd = 3 - pair.first - pair.second;
  std::swap(edges[static_cast<std::size_t>(odd)], edges[2]);
  std::swap(studio[static_cast<std::size_t>(odd)], studio[2]);
}

// The candidate among the node's edges with the smallest worst gap to the wanted angles with the
// reference edges; a candidate none of whose angles can be computed is skipped.
struct Wanted
{
  VyrQelStEdge* edge;
  double angle;
};

VyrQelStEdge* BestCandidate(VyrQelStNode* node, const std::vector<VyrQelStEdge*>& excluded, bool skipFree,
                            const std::vector<Wanted>& wanted)
{
  VyrQelStEdge* best = nullptr;
  double bestScore = 0.0;
  for (VyrQelStEdge* candidate : EdgesOf(node))
  {
    // A free edge is one with a single face.
    if (!candidate || Contains(excluded, candidate) || (skipFree && SonCount(candidate) == 1))
      continue;
    // Negative marks a candidate for which no angle could be computed; a real gap is zero or more.
    double score = -1.0;
    for (const Wanted& want : wanted)
    {
      double angle = 0.0;
      // The largest gap counts, not the sum. If 90 degrees is wanted to two edges, a candidate at
      // 80 and 60 scores 30 degrees and loses to one at 75 and 75, which scores 15.
      if (SUCCEEDED(Angle(candidate, want.edge, angle)))
        score = std::max(score, std::abs(want.angle - angle));
    }
    if (score < 0.0)
      continue;
    if (!best || score < bestScore)
    {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}
}  // namespace

// Handles a tee and a cross that meet at a corner. Each gets its continuation, the free edge gets
// an opposite, and the free edge itself is added, which makes six edges.
HRESULT VyrQelInflate3DTopology::HandleTeeCross(VyrQelInflate3DVertex* vertex,
                                                const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges crosses = OfKind(*vertex, Kind::Cross);
  if (tees.size() != 1 || crosses.size() != 1)
    return VYR_FAIL("a tee and a cross were expected at the vertex");
  VyrQelInflate3DJunction* a = tees[0];
  VyrQelInflate3DJunction* b = crosses[0];
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, {a, b}, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  double deviation = 0.0;
  if (FAILED(Deviation(studio[0], studio[1], deviation)))
  {
    vertex->SetKind(kStraightPair);
    return VYR_FAIL("the angle of a tee and a cross cannot be computed");
  }
  VyrQelStNode* node = vertex->GetNode();
  // Within 45 degrees of straight the two edges simply continue each other, and with fewer than
  // six mesh edges the full configuration cannot exist. Either way the vertex stays as it is,
  // without an error.
  if (deviation <= kNearlyStraight || EdgeCount(node) < static_cast<int>(kCompleted))
    return S_OK;
  VyrQelStEdge* free = OnlyFreeEdge(node);
  if (!free)
    return VYR_FAIL("a tee and a cross at a vertex without a single free edge");
  // The list grows with each pick so that the three continuations are different mesh edges. All of
  // them are chosen before the first trace, so a missing one leaves the vertex unchanged.
  std::vector<VyrQelStEdge*> excluded{studio[0], studio[1], free};
  VyrQelStEdge* x1 = FindEdgeAtAngle(studio[0], node, excluded, VyrPI);
  excluded.push_back(x1);
  VyrQelStEdge* x2 = FindEdgeAtAngle(studio[1], node, excluded, VyrPI);
  excluded.push_back(x2);
  VyrQelStEdge* x3 = FindEdgeAtAngle(free, node, excluded, VyrPI);
  if (!x1 || !x2 || !x3)
    return VYR_FAIL("a tee and a cross lack a straight continuation");
  VyrQelInflate3DJunction* e1 = nullptr;
  VyrQelInflate3DJunction* e2 = nullptr;
  VyrQelInflate3DJunction* e3 = nullptr;
  VyrQelInflate3DJunction* ef = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, x1, openBoundaryNodes, kFeatureLimit, e1));
  VYR_TRY(TraceFeatureEdge(vertex, x2, openBoundaryNodes, kFeatureLimit, e2));
  VYR_TRY(TraceFeatureEdge(vertex, x3, openBoundaryNodes, kFeatureLimit, e3));
  // The edge opposite the free edge may run out in a dead end; that end is relabelled as an open
  // one.
  VyrQelInflate3DVertex* far = FarVertex(e3, vertex);
  if (far && far->GetKind() == VyrQelInflate3DVertexKind::kDeadEnd)
    far->SetKind(VyrQelInflate3DVertexKind::kOpenEnd);
  VYR_TRY(CreateFreeEdge(vertex, free, openBoundaryNodes, ef));
  // Catches a trace that added no edge here or more than one, before the fixed order is written.
  if (vertex->GetEdges().size() != kCompleted)
    return VYR_FAIL("a tee and a cross did not end with six edges");
  // Three pairs, each an edge followed by the one opposite it: the tee, the cross, and the edge
  // facing the free boundary with the free edge.
  vertex->SetEdges({a, e1, b, e2, e3, ef});
  vertex->SetKind(kFourSheets);
  return S_OK;
}

// The most collinear two of the three edges are taken as running through, and the remaining one is
// prolonged to the other side. Which of them are tees or crosses plays no part.
HRESULT VyrQelInflate3DTopology::HandleTwoTeesOneCross(VyrQelInflate3DVertex* vertex,
                                                       const VyrQelHashPTab& openBoundaryNodes)
{
  Edges edges = vertex->GetEdges();
  if (edges.size() != 3 || !std::all_of(edges.begin(), edges.end(), [](auto* edge) {
        return Is(edge, Kind::Tee) || Is(edge, Kind::Cross);
      }))
    return VYR_FAIL("two tees and a cross were expected at the vertex");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, edges, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  const Pair pair = MostCollinearPair(studio);
  if (pair.first < 0)
    return VYR_FAIL("the angles of two tees and a cross cannot be computed");
  MoveOddLast(edges, studio, pair);
  VyrQelStEdge* x = FindEdgeAtAngle(studio[2], vertex->GetNode(), studio, VyrPI);
  if (!x)
    return VYR_FAIL("the odd edge of two tees and a cross has no straight continuation");
  VyrQelInflate3DJunction* e = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, x, openBoundaryNodes, kFeatureLimit, e));
  // The straight pair comes first, then the odd edge and its continuation.
  vertex->SetEdges({edges[0], edges[1], edges[2], e});
  vertex->SetKind(kThreeSheets);
  return S_OK;
}

// Expects a node on the boundary with one free edge. The odd tee and the free edge each get a
// continuation, so the vertex ends with five edges; the free edge is not added.
HRESULT VyrQelInflate3DTopology::HandleThreeTees(VyrQelInflate3DVertex* vertex,
                                                 const VyrQelHashPTab& openBoundaryNodes)
{
  Edges edges = vertex->GetEdges();
  if (edges.size() != 3 ||
      !std::all_of(edges.begin(), edges.end(), [](auto* edge) { return Is(edge, Kind::Tee); }))
    return VYR_FAIL("three tees were expected at the vertex");
  VyrQelStNode* node = vertex->GetNode();
  VyrQelStEdge* free = OnlyFreeEdge(node);
  if (!free)
    return VYR_FAIL("three tees at a vertex without a single free edge");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, edges, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  const Pair pair = MostCollinearPair(studio);
  if (pair.first < 0)
    return VYR_FAIL("the angles of three tees cannot be computed");
  MoveOddLast(edges, studio, pair);
  // The free edge is deliberately not among the excluded ones: if it proves to be the best
  // continuation of the odd tee, there is nothing to trace.
  VyrQelStEdge* x = FindEdgeAtAngle(studio[2], node, studio, VyrPI);
  if (x == free)
    return S_OK;  // the odd tee runs on into the free boundary
  VyrQelInflate3DJunction* e1 = nullptr;
  VyrQelInflate3DJunction* e2 = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, x, openBoundaryNodes, kFeatureLimit, e1));
  std::vector<VyrQelStEdge*> excluded = studio;
  // Keeps the edge opposite the free one from being the same as the odd tee's continuation.
  excluded.push_back(x);
  VyrQelStEdge* y = FindEdgeAtAngle(free, node, excluded, VyrPI);
  if (!y)
    return VYR_FAIL("the free edge at three tees has no straight continuation");
  VYR_TRY(TraceFeatureEdge(vertex, y, openBoundaryNodes, kFeatureLimit, e2));
  vertex->SetEdges({edges[0], edges[1], edges[2], e1, e2});
  // If even the best pair is bent more than the feature limit allows, the configuration is not
  // certain and the vertex is left to be classified. The edges are written in the same order in
  // both cases.
  vertex->SetKind(pair.angle < kFeatureLimit ? VyrQelInflate3DVertexKind::kToClassify : kThreeSheets);
  return S_OK;
}

HRESULT VyrQelInflate3DTopology::HandleThreeTeesOneCross(VyrQelInflate3DVertex* vertex,
                                                         const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges crosses = OfKind(*vertex, Kind::Cross);
  if (tees.size() != 3 || crosses.empty())
    return VYR_FAIL("three tees and a cross were expected at the vertex");
  VyrQelInflate3DJunction* b = crosses[0];
  VyrQelStNode* node = vertex->GetNode();
  // The four given edges, the one to be found and the free edge need six mesh edges.
  if (EdgeCount(node) < static_cast<int>(kCompleted))
    return VYR_FAIL("three tees and a cross at a node of fewer than six edges");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, {tees[0], tees[1], tees[2], b}, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  // Only the first three entries, the tees, compete for the pair; the cross stands fourth and is
  // left out.
  const Pair pair = MostCollinearPair(std::span<VyrQelStEdge* const>(studio).first(3));
  if (pair.first < 0)
    return VYR_FAIL("the angles of three tees cannot be computed");
  // The first tee leads the pair when it is in it, else the third.
  const int first = pair.first == 0 ? 0 : 2;
  // The pair 0 and 1 gives first 0, second 1, odd 2. The pair 0 and 2 gives 0, 2 and 1. The pair 1
  // and 2 gives 2, 1 and 0, so that the third tee leads.
  const int second = pair.first == 0 ? pair.second : 1;
  const int odd = 3 - first - second;

  VyrQelStEdge* free = OnlyFreeEdge(node);
  std::vector<Wanted> wanted;
  // The missing edge should stand square to all three tees and run straight on from the cross.
  // BestCandidate picks the one whose worst miss is smallest.
  for (int i = 0; i < 3; ++i)
    wanted.push_back({studio[static_cast<std::size_t>(i)], VyrPI / 2});
  wanted.push_back({studio[3], VyrPI});
  VyrQelStEdge* winner = BestCandidate(node, studio, /*skipFree=*/false, wanted);
  if (!winner || !free)
    return VYR_FAIL("three tees and a cross find no edge square to the tees");
  VyrQelInflate3DJunction* e = nullptr;
  VyrQelInflate3DJunction* ef = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, winner, openBoundaryNodes, kFeatureLimit, e));
  VYR_TRY(CreateFreeEdge(vertex, free, openBoundaryNodes, ef));
  if (vertex->GetEdges().size() != kCompleted)
    return VYR_FAIL("three tees and a cross did not end with six edges");
  // The straight pair of tees leads, then the cross, the free edge, the new edge and the odd tee.
  vertex->SetEdges({tees[static_cast<std::size_t>(first)], tees[static_cast<std::size_t>(second)], b, ef, e,
                    tees[static_cast<std::size_t>(odd)]});
  vertex->SetKind(kThreeSheets);
  return S_OK;
}

// Each tee is prolonged to the far side, while the two crosses are taken as they are. Four given
// edges and two continuations make the six.
HRESULT VyrQelInflate3DTopology::HandleTwoTeesTwoCrosses(VyrQelInflate3DVertex* vertex,
                                                         const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges crosses = OfKind(*vertex, Kind::Cross);
  if (tees.size() != 2 || crosses.size() != 2)
    return VYR_FAIL("two tees and two crosses were expected at the vertex");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, {tees[0], tees[1], crosses[0], crosses[1]}, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  VyrQelStNode* node = vertex->GetNode();
  std::vector<VyrQelStEdge*> excluded = studio;
  VyrQelStEdge* x1 = FindEdgeAtAngle(studio[0], node, excluded, VyrPI);
  // Prevents both tees from being given the same continuation. Both are found before either is
  // traced.
  excluded.push_back(x1);
  VyrQelStEdge* x2 = FindEdgeAtAngle(studio[1], node, excluded, VyrPI);
  if (!x1 || !x2)
    return VYR_FAIL("a tee among two crosses has no straight continuation");
  VyrQelInflate3DJunction* e1 = nullptr;
  VyrQelInflate3DJunction* e2 = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, x1, openBoundaryNodes, kFeatureLimit, e1));
  VYR_TRY(TraceFeatureEdge(vertex, x2, openBoundaryNodes, kFeatureLimit, e2));
  // The crosses come first here, followed by each tee with its own continuation.
  vertex->SetEdges({crosses[0], crosses[1], tees[0], e1, tees[1], e2});
  vertex->SetKind(kFourSheets);
  return S_OK;
}

// One edge is missing for six: the one opposite the cross that is not in the straight pair. It is
// sought by its angles to all five edges at once.
HRESULT VyrQelInflate3DTopology::HandleTwoTeesThreeCrosses(VyrQelInflate3DVertex* vertex,
                                                           const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges crosses = OfKind(*vertex, Kind::Cross);
  if (tees.size() != 2 || crosses.size() != 3)
    return VYR_FAIL("two tees and three crosses were expected at the vertex");
  VyrQelStNode* node = vertex->GetNode();
  if (EdgeCount(node) < static_cast<int>(kCompleted))
    return VYR_FAIL("two tees and three crosses at a node of fewer than six edges");
  std::vector<VyrQelStEdge*> studio;
  // The crosses are put first so that the first three entries can be searched for the pair and
  // their indices also fit the list of crosses.
  if (!StudioEdges(vertex, {crosses[0], crosses[1], crosses[2], tees[0], tees[1]}, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  const Pair pair = MostCollinearPair(std::span<VyrQelStEdge* const>(studio).first(3));
  if (pair.first < 0)
    return VYR_FAIL("the angles of three crosses cannot be computed");
  // Slots of the pair and the odd cross: [b1, b2] b3, [b1, b3] b2, [b3, b2] b1.
  int first = 0;
  int second = 1;
  int odd = 2;
  if (pair.first == 0 && pair.second == 2)
    second = 2, odd = 1;
  else if (pair.first == 1)
    first = 2, second = 1, odd = 0;
  // Straight on from the odd cross and square to the other four edges. Free edges are skipped
  // because they have just one face.
  std::vector<Wanted> wanted{{studio[static_cast<std::size_t>(odd)], VyrPI}};
  for (int i = 0; i < 5; ++i)
    if (i != odd)
      wanted.push_back({studio[static_cast<std::size_t>(i)], VyrPI / 2});
  VyrQelStEdge* winner = BestCandidate(node, studio, /*skipFree=*/true, wanted);
  if (!winner)
    return VYR_FAIL("two tees and three crosses find no edge to complete them");
  VyrQelInflate3DJunction* e = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, winner, openBoundaryNodes, kFeatureLimit, e));
  if (vertex->GetEdges().size() != kCompleted)
    return VYR_FAIL("two tees and three crosses did not end with six edges");
  vertex->SetEdges({crosses[static_cast<std::size_t>(first)], crosses[static_cast<std::size_t>(second)],
                    tees[0], tees[1], crosses[static_cast<std::size_t>(odd)], e});
  vertex->SetKind(kFourSheets);
  return S_OK;
}

// Runs in the last pass of CompleteVertices, after the folds were traced, so vertices created here
// are not queued again. A vertex that fails one of the shape tests is left unchanged with S_OK;
// only angles or edges that cannot be found are errors.
HRESULT VyrQelInflate3DTopology::HandleTwoTeesTwoSharps(VyrQelInflate3DVertex* vertex,
                                                        const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges sharps = OfKind(*vertex, Kind::Sharp);
  if (tees.size() != 2 || sharps.size() != 2)
    return VYR_FAIL("two tees and two sharp edges were expected at the vertex");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, {tees[0], tees[1], sharps[0], sharps[1]}, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  double deviation = 0.0;
  if (FAILED(Deviation(studio[0], studio[1], deviation)))
    return VYR_FAIL("the angle of two tees cannot be computed");
  // Tees this close to straight continue each other and need no continuations.
  if (deviation < kNearlyStraight)
    return S_OK;
  if (FAILED(Deviation(studio[2], studio[3], deviation)))
    return VYR_FAIL("the angle of two sharp edges cannot be computed");
  // The two folds must be one fold running through, though it may bend by up to 80 degrees.
  if (deviation > kLooselyStraight)
    return S_OK;
  for (int tee = 0; tee < 2; ++tee)
    for (int sharp = 2; sharp < 4; ++sharp)
    {
      if (FAILED(Deviation(studio[static_cast<std::size_t>(tee)], studio[static_cast<std::size_t>(sharp)],
                           deviation)))
        return VYR_FAIL("the angle of a tee and a sharp edge cannot be computed");
      // A fold that already continues a tee takes the place of the continuation that would be
      // traced.
      if (deviation <= kNearlyStraight)
        return S_OK;
    }
  VyrQelStNode* node = vertex->GetNode();
  if (EdgeCount(node) < static_cast<int>(kCompleted))
    return S_OK;
  std::vector<VyrQelStEdge*> excluded = studio;
  VyrQelStEdge* x[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    x[i] = FindEdgeAtAngle(studio[static_cast<std::size_t>(i)], node, excluded, VyrPI);
    if (!x[i])
      return VYR_FAIL("a tee beside two sharp edges has no straight continuation");
    if (FAILED(Deviation(x[i], studio[static_cast<std::size_t>(i)], deviation)))
      return VYR_FAIL("the angle of a tee and its continuation cannot be computed");
    // FindEdgeAtAngle returns the nearest edge however poor it is, so the bend is checked here. At
    // 85 degrees off straight the vertex is left alone, and since no trace has run yet, nothing
    // has to be undone.
    if (deviation > kLooselyStraight)
      return S_OK;
    excluded.push_back(x[i]);
  }
  VyrQelInflate3DJunction* e1 = nullptr;
  VyrQelInflate3DJunction* e2 = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, x[0], openBoundaryNodes, kFeatureLimit, e1));
  VYR_TRY(TraceFeatureEdge(vertex, x[1], openBoundaryNodes, kFeatureLimit, e2));
  if (vertex->GetEdges().size() != kCompleted)
    return VYR_FAIL("two tees and two sharp edges did not end with six edges");
  vertex->SetEdges({tees[0], e1, tees[1], e2, sharps[0], sharps[1]});
  vertex->SetKind(kFourSheets);
  return S_OK;
}

// Sorts the tees into a straight pair and two others, lets ClassifyCrossing decide how the sheets
// meet, and completes the vertex to five edges when one sheet ends on the other, or to six when
// they cross.
HRESULT VyrQelInflate3DTopology::HandleFourTees(VyrQelInflate3DVertex* vertex,
                                                const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges edges = vertex->GetEdges();
  if (edges.size() != 4 ||
      !std::all_of(edges.begin(), edges.end(), [](auto* edge) { return Is(edge, Kind::Tee); }))
    return VYR_FAIL("four tees were expected at the vertex");
  VyrQelStNode* node = vertex->GetNode();
  if (EdgeCount(node) < 5)
    return VYR_FAIL("four tees at a node of fewer than five edges");
  std::vector<VyrQelStEdge*> studio;
  if (!StudioEdges(vertex, edges, studio))
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  const Pair pair = MostCollinearPair(studio);
  if (pair.first < 0)
    return VYR_FAIL("the angles of four tees cannot be computed");
  // Mesh edges and junctions are kept in parallel, the straight pair in slots 0 and 1 and the
  // others behind it in the vertex's order. For the pair 1 and 3 the slots hold 1, 3, 0, 2.
  std::array<VyrQelStEdge*, 4> p{};
  std::array<VyrQelInflate3DJunction*, 4> q{};
  p[0] = studio[static_cast<std::size_t>(pair.first)];
  p[1] = studio[static_cast<std::size_t>(pair.second)];
  q[0] = edges[static_cast<std::size_t>(pair.first)];
  q[1] = edges[static_cast<std::size_t>(pair.second)];
  std::size_t slot = 2;
  for (int i = 0; i < 4; ++i)
    if (i != pair.first && i != pair.second)
    {
      p[slot] = studio[static_cast<std::size_t>(i)];
      q[slot++] = edges[static_cast<std::size_t>(i)];
    }

  const int crossing = ClassifyCrossing(vertex, p, q);
  if (crossing == 1)
    return HandleTeeCrossing(vertex, p, q, openBoundaryNodes);
  // Covers every other result of ClassifyCrossing, also those that stand for a failure. The vertex
  // is only marked and its edges stay as they are.
  if (crossing != 2)
  {
    vertex->SetKind(kUnknownCrossing);
    return S_OK;
  }

  // Two sheets crossing: a bisector in the fan between the straight pair and one between the others.
  VyrQelStListOfObjects between(16);
  if (!IsFanBetween(p[0], p[1], vertex, between))
    return VYR_FAIL("no fan of faces joins the straight pair of four tees");
  VyrQelStEdge* m1 = FindBisectorEdge(node, p[0], p[1], between);
  if (!m1)
    return VYR_FAIL("the fan between the straight pair of four tees has no middle edge");
  VyrQelStListOfObjects other(16);
  // Sought before the first bisector is traced, because IsFanBetween stops at the edges that the
  // vertex has at that moment.
  VyrQelStEdge* m2 =
      IsFanBetween(p[2], p[3], vertex, other) ? FindBisectorEdge(node, p[2], p[3], other) : nullptr;
  VyrQelInflate3DJunction* e1 = nullptr;
  VyrQelInflate3DJunction* e2 = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, m1, openBoundaryNodes, kFeatureLimit, e1));
  VYR_TRY(TraceFeatureEdge(vertex, m2, openBoundaryNodes, kFeatureLimit, e2));
  if (!e1 || !e2 || vertex->GetEdges().size() != kCompleted)
    return VYR_FAIL("four crossing tees did not end with six edges");
  vertex->SetEdges({q[0], q[1], q[2], q[3], e1, e2});
  vertex->SetKind(kFourSheets);
  return S_OK;
}

// Judges from the faces at the first edge of the straight pair. Slots 0 and 1 of p must hold that
// pair, and q must follow the same order. HandleFourTees acts on results 1 and 2 alone.
int VyrQelInflate3DTopology::ClassifyCrossing(VyrQelInflate3DVertex* vertex,
                                              const std::array<VyrQelStEdge*, 4>& p,
                                              const std::array<VyrQelInflate3DJunction*, 4>& q)
{
  constexpr int kThrough = 1;   // one sheet runs through, the other ends on it
  constexpr int kCrossing = 2;  // two sheets cross
  constexpr int kOneSide = 3;   // one flat face of the tee lies outside a fan
  constexpr int kUnknown = 4;
  VyrQelStListOfObjects faces(8);
  if (FAILED(GetFacesAt(vertex, q[0], faces)) || !faces[1])
    return 0;
  VyrQelStListOfObjects fan(16);
  if (!IsFanBetween(p[0], p[1], vertex, fan))
    return kUnknown;
  // The middle face of the tee lies outside the fan that joins the straight pair.
  if (!fan.IsIn(faces[1]))
    return kThrough;
  VyrQelStNode* node = vertex->GetNode();
  if (EdgeCount(node) < 5)
    return E_FAIL;
  // Counts folds among the node's other two-faced edges. One fold settles it as a sheet running
  // through; several fit no known case.
  int sharp = 0;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    double opening = 0.0;
    if (edge && SonCount(edge) == 2 && !Contains(p, edge) &&
        SUCCEEDED(VyrQelInflate3DServices::ComputeOpeningAngle(edge, opening)) && opening < kFeatureLimit)
      ++sharp;
  }
  if (sharp == 1)
    return kThrough;
  if (sharp > 1)
    return kUnknown;
  // Four tests, each flat face against the fans from p[0] to p[2] and to p[3]. If one face lies
  // only in the first fan and the other only in the second, two tests miss and the sheets cross.
  // Counts of 0, 3 or 4 fit no case.
  int outside = 0;
  for (VyrQelStObject* flat : {faces[0], faces[2]})
    for (VyrQelStEdge* to : {p[2], p[3]})
    {
      VyrQelStListOfObjects side(16);
      if (!IsFanBetween(p[0], to, vertex, side))
        return kUnknown;
      if (!side.IsIn(flat))
        ++outside;
    }
  return outside == 2 ? kCrossing : outside == 1 ? kOneSide : kUnknown;
}

// Finds the one missing edge, which continues p[2] or p[3] and stands square to the other. Both
// readings are scored for every candidate, and the better one also decides the order in which the
// edges are written.
HRESULT VyrQelInflate3DTopology::HandleTeeCrossing(VyrQelInflate3DVertex* vertex,
                                                   const std::array<VyrQelStEdge*, 4>& p,
                                                   const std::array<VyrQelInflate3DJunction*, 4>& q,
                                                   const VyrQelHashPTab& openBoundaryNodes)
{
  VyrQelStNode* node = vertex->GetNode();
  if (EdgeCount(node) < 5)
    return VYR_FAIL("a tee crossing at a node of fewer than five edges");
  VyrQelStEdge* best = nullptr;
  double bestScore = 0.0;
  bool continuesSecond = true;  // the new edge runs on from p[2] and square to p[3], or the other way
  for (VyrQelStEdge* t : EdgesOf(node))
  {
    double a2 = 0.0;
    double a3 = 0.0;
    if (!t || SonCount(t) == 1 || Contains(p, t) || FAILED(Angle(p[2], t, a2)) || FAILED(Angle(p[3], t, a3)))
      continue;
    // An edge at 170 degrees to p[2] and 80 to p[3] misses by 10 degrees in the first reading and
    // by 100 in the second, so it is taken as the continuation of p[2].
    const double optionA = std::max(std::abs(VyrPI - a2), std::abs(VyrPI / 2 - a3));
    const double optionB = std::max(std::abs(VyrPI / 2 - a2), std::abs(VyrPI - a3));
    // The first candidate sets the score with its first reading, so the second test always has a
    // score to beat and can replace the reading of the same edge.
    if (!best || optionA < bestScore)
    {
      best = t;
      bestScore = optionA;
      continuesSecond = true;
    }
    if (optionB < bestScore)
    {
      best = t;
      bestScore = optionB;
      continuesSecond = false;
    }
  }
  if (!best)
    return VYR_FAIL("a tee crossing finds no edge to complete it");
  VyrQelInflate3DJunction* e = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, best, openBoundaryNodes, kFeatureLimit, e));
  VyrQelInflate3DJunction* continued = continuesSecond ? q[2] : q[3];
  VyrQelInflate3DJunction* square = continuesSecond ? q[3] : q[2];
  if (vertex->GetEdges().size() != 5 || !continued || !square)
    return VYR_FAIL("a tee crossing did not end with five edges");
  // The straight pair, then the continued tee with the new edge next to it, and the square tee
  // last. CompleteVertices recognises the five edges and queues the vertex for folds.
  vertex->SetEdges({q[0], q[1], continued, e, square});
  vertex->SetKind(kThreeSheets);
  return S_OK;
}

// Looks for a tee with a flat face whose fan reaches a face of the cross; the first one found
// decides how SplitFourTeesOneCross divides the edges. If there is none, the vertex stays as it is
// with S_OK.
HRESULT VyrQelInflate3DTopology::HandleFourTeesOneCross(VyrQelInflate3DVertex* vertex,
                                                        const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges tees = OfKind(*vertex, Kind::Tee);
  const Edges crosses = OfKind(*vertex, Kind::Cross);
  if (tees.size() != 4 || crosses.size() != 1)
    return S_OK;
  VyrQelInflate3DJunction* b = crosses[0];
  VyrQelStEdge* crossEdge = StudioEdgeAt(vertex, b);
  if (!crossEdge)
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  // Only a cross with exactly four faces is handled.
  if (SonCount(crossEdge) != 4)
    return S_OK;
  for (VyrQelInflate3DJunction* tee : tees)
  {
    VyrQelStEdge* teeEdge = StudioEdgeAt(vertex, tee);
    VyrQelStListOfObjects faces(8);
    if (!teeEdge || FAILED(GetFacesAt(vertex, tee, faces)))
      continue;
    for (VyrQelStObject* flat : {faces[0], faces[2]})
    {
      if (!flat)
        continue;
      VyrQelStListOfObjects fan(16);
      // No stops are given here, unlike in IsFanBetween, so the vertex's own edges do not limit
      // the fan. A tee or face whose fan cannot be had is passed over.
      if (FAILED(VyrQelInflate3DServices::GetFan(vertex->GetNode(), teeEdge, static_cast<VyrQelStFace*>(flat),
                                                 {}, fan)))
        continue;
      for (VyrQelStFace* face : FacesOf(crossEdge))
        if (fan.IsIn(face))
          return SplitFourTeesOneCross(vertex, b, tee, openBoundaryNodes);
    }
  }
  return S_OK;
}

HRESULT VyrQelInflate3DTopology::SplitFourTeesOneCross(VyrQelInflate3DVertex* vertex,
                                                       VyrQelInflate3DJunction* b, VyrQelInflate3DJunction* t,
                                                       const VyrQelHashPTab& openBoundaryNodes)
{
  // A copy taken before tracing; the new edge is later recognised by not being in it.
  const Edges edges = vertex->GetEdges();
  if (edges.size() != 5)
    return S_OK;
  VyrQelStEdge* crossEdge = StudioEdgeAt(vertex, b);
  VyrQelStEdge* teeEdge = StudioEdgeAt(vertex, t);
  if (!crossEdge || !teeEdge)
    return VYR_FAIL("an edge of a vertex has no studio edge at it");
  VyrQelStListOfObjects faces(8);
  VYR_TRY(GetFacesAt(vertex, t, faces));
  VyrQelStListOfObjects around(32);
  // The fans of all three faces at the tee are gathered into one list, which stands for everything
  // that hangs together with the tee. A fan that cannot be computed is left out.
  for (int i = 0; i < 3 && faces[i]; ++i)
  {
    VyrQelStListOfObjects fan(16);
    if (SUCCEEDED(VyrQelInflate3DServices::GetFan(vertex->GetNode(), teeEdge,
                                                  static_cast<VyrQelStFace*>(faces[i]), {}, fan)))
      around.Add(fan);
  }
  // The edge whose sheet lies away from the tee's fans, then the two that are left.
  VyrQelInflate3DJunction* u = nullptr;
  Edges rest;
  for (VyrQelInflate3DJunction* edge : edges)
  {
    if (edge == b || edge == t)
      continue;
    VyrQelStEdge* at = StudioEdgeAt(vertex, edge);
    const bool apart = at && std::none_of(FacesOf(at).begin(), FacesOf(at).end(),
                                          [&around](VyrQelStFace* face) { return around.IsIn(face); });
    // Only the first edge that lies apart is taken; a second one goes to the rest. The five edges
    // less b and t are three, so one apart leaves exactly two, and without one the rest holds
    // three and the vertex is left unchanged.
    if (!u && apart)
      u = edge;
    else
      rest.push_back(edge);
  }
  if (!u || rest.size() != 2)
    return S_OK;
  double first = 0.0;
  double second = 0.0;
  VYR_TRY(Angle(StudioEdgeAt(vertex, rest[0]), crossEdge, first));
  VYR_TRY(Angle(StudioEdgeAt(vertex, rest[1]), crossEdge, second));
  // The edge at the smaller angle to the cross is the one to prolong. At 60 and 120 degrees that
  // is rest[0]; if the angles are equal it is rest[1].
  VyrQelInflate3DJunction* near = first < second ? rest[0] : rest[1];
  VyrQelInflate3DJunction* far = first < second ? rest[1] : rest[0];
  VYR_TRY(ContinueStraight(vertex, near, openBoundaryNodes));
  const Edges& now = vertex->GetEdges();
  // ContinueStraight does not hand back what it traced, so the new edge is found by comparing the
  // lists.
  const auto added = std::find_if(now.begin(), now.end(), [&edges](VyrQelInflate3DJunction* edge) {
    return std::find(edges.begin(), edges.end(), edge) == edges.end();
  });
  if (now.size() != kCompleted || added == now.end())
    return VYR_FAIL("four tees and a cross did not end with six edges");
  // The near edge and its continuation stand last. This also replaces the kind that
  // ContinueStraight left behind.
  vertex->SetEdges({t, u, b, far, near, *added});
  vertex->SetKind(kFourSheets);
  return S_OK;
}
