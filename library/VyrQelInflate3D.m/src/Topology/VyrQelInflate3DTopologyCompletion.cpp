// The completion of the shell topology's vertices: each vertex where edges meet is brought into one
// of the configurations that the unzipper and the fillers know. Feature edges are traced across the
// sheets around a vertex until every fan of faces there is bounded by topology edges; the handlers
// of the known configurations lie beside this file.
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DStarTools.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelStListOfObjects.h"

using namespace VyrQelInflate3DStarTools;
using VyrQelInflate3DServicesAccess::EdgesOf;
using VyrQelInflate3DServicesAccess::FacesOf;
using VyrQelInflate3DServicesAccess::SonCount;
namespace VertexKind = VyrQelInflate3DVertexKind;

namespace
{
constexpr double kWideLimit = 0.6111111111111112 * VyrPI;  // 110 degrees: roughly opposite
// In radians, so about 160 degrees. TraceSharpEdges uses it in place of kFeatureLimit.
constexpr double kTwoTeesOneCrossLimit = 2.79;             // the sharp threshold at two tees and a cross
constexpr double kThirdOfTurn = 2.0 * VyrPI * 0.33333;     // the opening of a sharp edge without opposite
constexpr std::size_t kMostEdges = 6;                      // a completed vertex has at most six edges

struct KindCounts
{
  int tees = 0;
  int crosses = 0;
  int forks = 0;
  // Sharp, smooth and free edges all land here, so a caller that needs one of those kinds must
  // count it separately.
  int others = 0;
};

KindCounts CountKinds(const VyrQelInflate3DVertex& vertex)
{
  KindCounts counts;
  for (const VyrQelInflate3DJunction* edge : vertex.GetEdges())
  {
    if (Is(edge, Kind::Tee))
      ++counts.tees;
    else if (Is(edge, Kind::Cross))
      ++counts.crosses;
    else if (Is(edge, Kind::OpenFork))
      ++counts.forks;
    else
      ++counts.others;
  }
  return counts;
}

// The vertex's edges after new ones were traced: its old edges that it still has, in their order,
// then the others in the order they were made.
void RewriteEdges(VyrQelInflate3DVertex* vertex, const std::vector<VyrQelInflate3DJunction*>& old,
                  const std::vector<std::unique_ptr<VyrQelInflate3DJunction>>& all)
{
  const std::vector<VyrQelInflate3DJunction*>& current = vertex->GetEdges();
  const auto has = [](const std::vector<VyrQelInflate3DJunction*>& list,
                      const VyrQelInflate3DJunction* edge) {
    return std::find(list.begin(), list.end(), edge) != list.end();
  };
  // The new list is built apart and stored only at the end, because the vertex's current list is
  // still being searched. Keeping the old edges in front is a rule that callers rely on:
  // CompleteVertices treats every index from the old count onwards as a new edge.
  std::vector<VyrQelInflate3DJunction*> edges;
  for (VyrQelInflate3DJunction* edge : old)
    if (has(current, edge) && !has(edges, edge))
      edges.push_back(edge);
  for (const auto& edge : all)
    if (edge && has(current, edge.get()) && !has(edges, edge.get()))
      edges.push_back(edge.get());
  vertex->SetEdges(std::move(edges));
  // The kind that a handler gave no longer fits once edges were added, so it is withdrawn here.
  vertex->SetKind(VertexKind::kToClassify);
}

// A stack or list of vertices; `unique` refuses a vertex it already holds.
bool Push(std::vector<VyrQelInflate3DVertex*>& list, VyrQelInflate3DVertex* vertex, bool unique)
{
  // A null vertex or a refused duplicate counts as success, since there is nothing to store. False
  // therefore means just one thing, that memory ran out.
  if (!vertex || (unique && std::find(list.begin(), list.end(), vertex) != list.end()))
    return true;
  try
  {
    list.push_back(vertex);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}
}  // namespace

// Works in four passes over shared state: known configurations first, then sharp folds spreading
// through a stack, then smooth continuations for sharp edges, and last the tee and fold
// configuration. The order matters, because each later pass reads the edges that the earlier ones
// traced.
HRESULT VyrQelInflate3DTopology::CompleteVertices(const VyrQelHashPTab& openBoundaryNodes)
{
  // Tracing appends to _vertices, so the count is fixed here. Vertices made later are not matched
  // against the configurations; they enter through the stack instead.
  const std::size_t starting = _vertices.size();
  std::vector<VyrQelInflate3DVertex*> stack;
  std::vector<VyrQelInflate3DVertex*> continuations;
  stack.reserve(starting);
  HRESULT status = S_OK;
  const auto queue = [&stack](VyrQelInflate3DVertex* vertex) {
    return Push(stack, vertex, /*unique=*/false);
  };

  // Configurations.
  for (std::size_t v = 0; v < starting; ++v)
  {
    VyrQelInflate3DVertex* vertex = _vertices[v].get();
    if (!vertex)
      continue;
    const std::size_t verticesBefore = _vertices.size();
    const std::vector<VyrQelInflate3DJunction*>& edges = vertex->GetEdges();
    const std::size_t count = edges.size();
    if (count == 1 && IsClosed(edges[0]))
      continue;
    const KindCounts kinds = CountKinds(*vertex);
    bool enqueue = false;
    switch (count)
    {
    case 1:
      // A lone edge is continued only when it is a tee, a cross or an open fork that ends inside
      // the sheet. An end on the open boundary is a proper end, and a lone edge of another kind is
      // left as it is.
      if (!vertex->GetNode() || openBoundaryNodes.IsIn(vertex->GetNode()) || kinds.others == 1)
        break;
      status = ContinueStraight(vertex, edges[0], openBoundaryNodes);
      if (FAILED(status))
        return status;
      // Folds are sought here only if the trace really gave the vertex a second edge.
      enqueue = vertex->GetEdges().size() > 1;
      break;
    case 2:
      if (kinds.tees == 1 && kinds.crosses == 1)
        status = HandleTeeCross(vertex, openBoundaryNodes);
      else
        enqueue = true;
      break;
    case 3:
      enqueue = true;
      if (kinds.tees == 3)
        status = HandleThreeTees(vertex, openBoundaryNodes);
      else if (kinds.tees == 2 && kinds.crosses == 1)
        status = HandleTwoTeesOneCross(vertex, openBoundaryNodes);
      else if (kinds.tees == 2 && kinds.forks == 1)
      {
        // HandleThreeTees accepts nothing but tees, so the fork has to be retyped first. The
        // junction is shared with the vertex at its other end, which will count it as a tee as
        // well if its turn comes later.
        for (VyrQelInflate3DJunction* edge : vertex->GetEdges())
          if (Is(edge, Kind::OpenFork))
            edge->SetType(Kind::Tee);
        if (std::none_of(vertex->GetEdges().begin(), vertex->GetEdges().end(), IsClosed))
          status = HandleThreeTees(vertex, openBoundaryNodes);
      }
      break;
    case 4:
      if (kinds.tees == 4)
      {
        status = HandleFourTees(vertex, openBoundaryNodes);
        // Five edges mean that HandleTeeCrossing completed the vertex, and folds may still be
        // missing there. With six edges, or with a crossing that was not recognised, the vertex is
        // not queued.
        enqueue = vertex->GetEdges().size() == 5;
      }
      else if (kinds.tees == 3 && kinds.crosses == 1)
        status = HandleThreeTeesOneCross(vertex, openBoundaryNodes);
      else if (kinds.tees == 2 && kinds.crosses == 2)
        status = HandleTwoTeesTwoCrosses(vertex, openBoundaryNodes);
      else
        enqueue = true;
      break;
    case 5:
      if (kinds.tees == 4 && kinds.crosses == 1)
        status = HandleFourTeesOneCross(vertex, openBoundaryNodes);
      else if (kinds.tees == 2 && kinds.crosses == 3)
        status = HandleTwoTeesThreeCrosses(vertex, openBoundaryNodes);
      else
        enqueue = true;
      break;
    default:
      enqueue = true;
      break;
    }
    if (enqueue && !queue(vertex))
      return E_OUTOFMEMORY;
    // The traces of this turn may have ended in new vertices. They are queued for folds, apart
    // from open ends and dead ends, where nothing is to be completed.
    for (std::size_t made = verticesBefore; made < _vertices.size(); ++made)
    {
      VyrQelInflate3DVertex* created = _vertices[made].get();
      if (created && created->GetKind() != VertexKind::kOpenEnd &&
          created->GetKind() != VertexKind::kDeadEnd && !queue(created))
        return E_OUTOFMEMORY;
    }
  }

  // Sharp folds from every queued vertex, and across from what they added.
  while (!stack.empty())
  {
    VyrQelInflate3DVertex* vertex = stack.back();
    stack.pop_back();
    if (!vertex)
      continue;
    // Remembered before tracing, so that afterwards the edges from this index on are the new ones.
    const std::size_t firstNew = vertex->GetEdges().size();
    const std::size_t edgesBefore = _edges.size();
    status = TraceSharpEdges(vertex, openBoundaryNodes);
    if (FAILED(status))
      return status;
    // A new edge changes the vertex at its other end too, so that one is visited again. Duplicates
    // are refused only while they wait in the stack; a vertex already popped can return. The loop
    // runs dry because a visit that traces nothing pushes nothing.
    for (std::size_t made = edgesBefore; made < _edges.size(); ++made)
    {
      const VyrQelInflate3DJunction* edge = _edges[made].get();
      if (edge && !Is(edge, Kind::Free) && !Push(stack, FarVertex(edge, vertex), /*unique=*/true))
        return E_OUTOFMEMORY;
    }
    const std::size_t now = vertex->GetEdges().size();
    if (now == firstNew || now >= kMostEdges)
      continue;
    const std::vector<VyrQelInflate3DJunction*>& edges = vertex->GetEdges();
    // Two sharp edges alone are a fold passing through the vertex, which needs nothing across it.
    if (now == 2 && Is(edges[0], Kind::Sharp) && Is(edges[1], Kind::Sharp))
      continue;
    status = CompleteAcross(vertex, static_cast<int>(firstNew), openBoundaryNodes);
    if (FAILED(status))
      return status;
    // The bound is read afresh because CompleteAcross may have added edges, and their far ends
    // need a look as well. Closed edges are left out.
    for (std::size_t i = firstNew; i < vertex->GetEdges().size(); ++i)
    {
      const VyrQelInflate3DJunction* edge = vertex->GetEdges()[i];
      if (!IsClosed(edge) && !Push(continuations, FarVertex(edge, vertex), /*unique=*/true))
        return E_OUTOFMEMORY;
    }
  }

  // Sharp edges without an opposite get a smooth one.
  for (VyrQelInflate3DVertex* vertex : continuations)
  {
    const std::size_t count = vertex->GetEdges().size();
    // ContinueFeatureEdge may append an edge, but the old ones keep their places, so index i still
    // means the same edge. Edges beyond the first count are not visited.
    if (count >= 3 && count <= 5)
      for (std::size_t i = 0; i < count && i < vertex->GetEdges().size(); ++i)
      {
        VyrQelInflate3DJunction* edge = vertex->GetEdges()[i];
        if (!Is(edge, Kind::Sharp))
          continue;
        status = ContinueFeatureEdge(vertex, edge, openBoundaryNodes);
        if (FAILED(status))
          return status;
      }
    status = S_OK;
  }

  // Two tees and two sharp folds, once the folds are known.
  for (std::size_t v = 0; v < starting; ++v)
  {
    VyrQelInflate3DVertex* vertex = _vertices[v].get();
    if (!vertex || vertex->GetEdges().size() != 4 || IsClosed(vertex->GetEdges()[0]))
      continue;
    const KindCounts kinds = CountKinds(*vertex);
    // CountKinds puts sharp edges among the others, hence the separate count.
    const auto sharp =
        std::count_if(vertex->GetEdges().begin(), vertex->GetEdges().end(),
                      [](const VyrQelInflate3DJunction* edge) { return Is(edge, Kind::Sharp); });
    if (kinds.tees == 2 && sharp == 2)
      status = HandleTwoTeesTwoSharps(vertex, openBoundaryNodes);
  }
  return status;
}

// Prolongs an edge that ends at this vertex along the mesh edge straightest to it.
// SplitFourTeesOneCross uses it too and then replaces the kind set here with its own.
HRESULT VyrQelInflate3DTopology::ContinueStraight(VyrQelInflate3DVertex* vertex,
                                                  VyrQelInflate3DJunction* edge,
                                                  const VyrQelHashPTab& openBoundaryNodes)
{
  double angle = 0.0;
  VyrQelStEdge* straightest =
      VyrQelInflate3DServices::GetStraightestEdge(vertex->GetNode(), StudioEdgeAt(vertex, edge), angle);
  if (!straightest)
    return VYR_FAIL("an edge that ends inside a sheet has no manifold edge to go on along");
  VyrQelInflate3DJunction* traced = nullptr;
  VYR_TRY(TraceFeatureEdge(vertex, straightest, openBoundaryNodes, kFeatureLimit, traced));
  // The value 1 is the straight pair of the configuration handlers: the old edge and its
  // continuation. With any other number of edges the vertex stays open for classification.
  vertex->SetKind(vertex->GetEdges().size() == 2 ? 1 : VertexKind::kToClassify);
  return S_OK;
}

// Traces every mesh edge at the node whose faces fold more sharply than the threshold and that no
// edge of the vertex uses yet. It fails on a vertex without a node, so CompleteAcross, which runs
// after it, can rely on having one.
HRESULT VyrQelInflate3DTopology::TraceSharpEdges(VyrQelInflate3DVertex* vertex,
                                                 const VyrQelHashPTab& openBoundaryNodes)
{
  if (!vertex || !vertex->GetNode())
    return VYR_FAIL("a vertex to extend has no node");
  VyrQelStNode* node = vertex->GetNode();
  // Every mesh edge at the node is already taken, so no fold can be left.
  if (EdgeCount(node) == static_cast<int>(vertex->GetEdges().size()))
    return S_OK;
  const std::vector<VyrQelInflate3DJunction*> old = vertex->GetEdges();
  const KindCounts kinds = CountKinds(*vertex);
  const auto smooth = std::count_if(
      old.begin(), old.end(), [](const VyrQelInflate3DJunction* edge) { return Is(edge, Kind::Smooth); });
  // The wider threshold applies only if all edges besides the two tees and the cross are smooth.
  // With one smooth edge, others and smooth are both 1 and it holds; with a sharp edge added,
  // others is 2 against 1 and the usual limit stays.
  const bool twoTeesOneCross =
      kinds.tees == 2 && kinds.crosses == 1 && kinds.forks == 0 && kinds.others == smooth;
  const double threshold = twoTeesOneCross ? kTwoTeesOneCrossLimit : kFeatureLimit;

  const std::vector<VyrQelStEdge*> atStart = StudioEdgesAt(vertex);
  const std::size_t edgesBefore = _edges.size();
  std::vector<VyrQelStEdge*> candidates;
  for (VyrQelStEdge* edge : EdgesOf(node))
    candidates.push_back(edge);
  for (VyrQelStEdge* edge : candidates)
  {
    // An edge that a trace from here already took (a fold that came round to this vertex) is not
    // traced twice.
    double opening = 0.0;
    // The used edges are asked for again at each candidate, since every trace can take more of
    // them. A candidate whose opening cannot be computed is passed over without failing the
    // vertex.
    if (!edge || Contains(atStart, edge) || Contains(UsedStudioEdges(vertex), edge) ||
        FAILED(VyrQelInflate3DServices::ComputeOpeningAngle(edge, opening)) || opening >= threshold)
      continue;
    VyrQelInflate3DJunction* traced = nullptr;
    VYR_TRY(TraceFeatureEdge(vertex, edge, openBoundaryNodes, threshold, traced));
  }
  // Without a new edge the list is left alone, so that a kind set by a handler survives.
  if (_edges.size() > edgesBefore)
    RewriteEdges(vertex, old, _edges);
  return S_OK;
}

// For each edge from firstNew on, looks for a partner on its far side. If one exists, the fan
// between the two is halved by a bisector; if none does, an edge running roughly straight on is
// traced.
HRESULT VyrQelInflate3DTopology::CompleteAcross(VyrQelInflate3DVertex* vertex, int firstNew,
                                                const VyrQelHashPTab& openBoundaryNodes)
{
  VyrQelStNode* node = vertex->GetNode();
  const std::vector<VyrQelInflate3DJunction*> old = vertex->GetEdges();
  const int count = static_cast<int>(old.size());
  if (count <= firstNew || EdgeCount(node) <= count)
    return S_OK;
  const std::size_t edgesBefore = _edges.size();
  std::vector<VyrQelStEdge*> nodeEdges;
  for (VyrQelStEdge* edge : EdgesOf(node))
    nodeEdges.push_back(edge);

  for (int i = firstNew; i < count; ++i)
  {
    if (static_cast<int>(vertex->GetEdges().size()) >= EdgeCount(node))
      break;
    VyrQelStEdge* s = StudioEdgeAt(vertex, old[static_cast<std::size_t>(i)]);
    if (!s)
      return VYR_FAIL("an edge of a vertex has no studio edge at it");

    // The edge opposite s, if any.
    const std::vector<VyrQelStEdge*> current = StudioEdgesAt(vertex);
    VyrQelStEdge* opposite = nullptr;
    VyrQelStEdge* wide = nullptr;
    int wideCount = 0;
    for (VyrQelStEdge* other : current)
    {
      double angle = 0.0;
      if (!other || FAILED(Angle(s, other, angle)))
        continue;
      if (angle > kFeatureLimit)
      {
        opposite = other;
        break;
      }
      if (angle > kWideLimit)
      {
        wide = other;
        ++wideCount;
      }
    }
    // A single edge beyond 110 degrees passes for the opposite even if it misses the feature
    // limit. With two or more, say both at 115 degrees and under that limit, s already has edges
    // on either side of its continuation and is left alone.
    if (!opposite && wideCount == 1)
      opposite = wide;
    else if (!opposite && wideCount >= 2)
      continue;

    VyrQelInflate3DJunction* traced = nullptr;
    if (opposite && count > 2)
    {
      // If no fan joins the two edges, or the fan has no inner edge, nothing is traced and this is
      // not an error.
      VyrQelStListOfObjects fan(16);
      if (IsFanBetween(s, opposite, vertex, fan))
        if (VyrQelStEdge* bisector = FindBisectorEdge(node, s, opposite, fan))
          VYR_TRY(TraceFeatureEdge(vertex, bisector, openBoundaryNodes, kFeatureLimit, traced));
      continue;
    }
    const std::vector<VyrQelStEdge*> used = UsedStudioEdges(vertex);
    for (VyrQelStEdge* candidate : nodeEdges)
    {
      double angle = 0.0;
      if (!candidate || candidate == s || Contains(used, candidate) || FAILED(Angle(s, candidate, angle)) ||
          angle <= kFeatureLimit)
        continue;
      // The first candidate whose trace succeeds is taken, in the node's order and not by best
      // angle. A failed trace merely moves on to the next one.
      if (SUCCEEDED(TraceFeatureEdge(vertex, candidate, openBoundaryNodes, kFeatureLimit, traced)))
        break;
    }
  }
  if (_edges.size() > edgesBefore)
    RewriteEdges(vertex, old, _edges);
  return S_OK;
}

// Gives a sharp edge a smooth continuation when no edge of the vertex lies opposite it. Having
// nothing suitable to trace is a normal result and returns S_OK.
HRESULT VyrQelInflate3DTopology::ContinueFeatureEdge(VyrQelInflate3DVertex* vertex,
                                                     VyrQelInflate3DJunction* sharpEdge,
                                                     const VyrQelHashPTab& openBoundaryNodes)
{
  VyrQelStNode* node = vertex->GetNode();
  const std::vector<VyrQelInflate3DJunction*> old = vertex->GetEdges();
  const int count = static_cast<int>(old.size());
  if (count < 3 || count > 5 || EdgeCount(node) <= count)
    return S_OK;
  VyrQelStEdge* s = StudioEdgeAt(vertex, sharpEdge);
  if (!s)
    return VYR_FAIL("a sharp edge of a vertex has no studio edge at it");
  const std::vector<VyrQelStEdge*> members = StudioEdgesAt(vertex);
  const auto sharp = std::count_if(old.begin(), old.end(), [](auto* edge) { return Is(edge, Kind::Sharp); });
  const auto smooth =
      std::count_if(old.begin(), old.end(), [](auto* edge) { return Is(edge, Kind::Smooth); });
  // Despite its name, openingLimit is compared with the angle between s and another edge, while
  // smoothLimit is compared with the opening between a candidate's faces.
  double openingLimit = kThirdOfTurn;
  double smoothLimit = kFeatureLimit;
  if (sharp >= 3)
  {
    if (smooth >= 2)
      return S_OK;
    openingLimit = kFeatureLimit;
  }

  // When an edge of the vertex lies across from s and nothing lies further across from it, s already
  // has its opposite.
  for (VyrQelStEdge* member : members)
  {
    double fromS = 0.0;
    if (!member || member == s || FAILED(Angle(member, s, fromS)) || fromS <= openingLimit)
      continue;
    // A member that has a straighter partner belongs to that partner. With the limit near 120
    // degrees, a member at 130 degrees to s passes the first test, but if another member stands at
    // 170 degrees to it, it does not count as the opposite of s.
    const bool fartherOne = std::any_of(members.begin(), members.end(), [&](VyrQelStEdge* other) {
      double angle = 0.0;
      return other && other != member && other != s && SUCCEEDED(Angle(other, member, angle)) &&
             angle > fromS;
    });
    if (!fartherOne)
      return S_OK;
  }

  VyrQelStEdge* best = nullptr;
  double bestAngle = 0.0;
  for (VyrQelStEdge* candidate : EdgesOf(node))
  {
    double angle = 0.0;
    double opening = 0.0;
    // A candidate must lie far enough across from s and also be nearly flat, so that the
    // continuation is not itself a fold. Among those that qualify, the widest angle to s wins.
    if (!candidate || candidate == s || Contains(members, candidate) || FAILED(Angle(s, candidate, angle)) ||
        angle <= openingLimit || FAILED(VyrQelInflate3DServices::ComputeOpeningAngle(candidate, opening)) ||
        opening <= smoothLimit)
      continue;
    if (!best || angle > bestAngle)
    {
      best = candidate;
      bestAngle = angle;
    }
  }
  if (!best)
    return S_OK;
  const std::size_t edgesBefore = _edges.size();
  VyrQelInflate3DJunction* traced = nullptr;
  // A trace that fails is dropped quietly and the vertex keeps its old list.
  if (SUCCEEDED(TraceFeatureEdge(vertex, best, openBoundaryNodes, kFeatureLimit, traced)) &&
      _edges.size() > edgesBefore)
    RewriteEdges(vertex, old, _edges);
  return S_OK;
}

// Returns the edge nearest to the target angle, however far off it is: for a target of 180 degrees
// and edges at 100 and 150, the one at 150. Callers that need a bound must measure the result
// themselves. Null means that no edge was left to compare.
VyrQelStEdge* VyrQelInflate3DTopology::FindEdgeAtAngle(VyrQelStEdge* reference, VyrQelStNode* node,
                                                       const std::vector<VyrQelStEdge*>& excluded,
                                                       double target)
{
  if (!reference || !node)
    return nullptr;
  VyrQelStEdge* best = nullptr;
  double bestGap = 0.0;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    double angle = 0.0;
    if (!edge || Contains(excluded, edge) || FAILED(Angle(reference, edge, angle)))
      continue;
    if (!best || std::abs(angle - target) < bestGap)
    {
      best = edge;
      bestGap = std::abs(angle - target);
    }
  }
  return best;
}

bool VyrQelInflate3DTopology::IsFanBetween(VyrQelStEdge* s, VyrQelStEdge* t, VyrQelInflate3DVertex* vertex,
                                           VyrQelStListOfObjects& fan)
{
  if (!s || !t || !vertex)
    return false;
  // The vertex's own edges are the stops, so an edge of the vertex lying between s and t keeps the
  // fan from reaching t. Bisectors must therefore be sought before anything is traced into that
  // fan.
  const std::vector<VyrQelStEdge*> stops = StudioEdgesAt(vertex);
  for (VyrQelStFace* face : FacesOf(s))
  {
    // Each face at s starts a fan in another direction, and the list must hold only the current
    // one. On success it is the fan that ends at t, which callers go on to use.
    fan.Reset();
    if (FAILED(VyrQelInflate3DServices::GetFan(vertex->GetNode(), s, face, stops, fan)))
      continue;
    const int count = fan.GetNumberOf();
    if (count > 0 && IsFaceOf(fan[count - 1], t))
      return true;
  }
  return false;
}

VyrQelStEdge* VyrQelInflate3DTopology::FindBisectorEdge(VyrQelStNode* node, VyrQelStEdge* s, VyrQelStEdge* t,
                                                        const VyrQelStListOfObjects& fan)
{
  double between = 0.0;
  // A single face has no edge inside it that could divide the fan.
  if (fan.GetNumberOf() < 2 || FAILED(Angle(s, t, between)))
    return nullptr;
  VyrQelStEdge* best = nullptr;
  double bestGap = VyrPI;  // a bisector must come closer than this to the half angle
  for (int i = 0; i < fan.GetNumberOf(); ++i)
    for (VyrQelStEdge* edge : EdgesOf(node))
    {
      double angle = 0.0;
      if (!edge || edge == s || edge == t || !edge->IsASon(fan[i]) || FAILED(Angle(s, edge, angle)))
        continue;
      // With s and t 160 degrees apart the aim is 80, so an edge at 70 degrees beats one at 95. An
      // inner edge shared by two faces is tried twice, which the strict comparison makes harmless.
      if (std::abs(angle - 0.5 * between) < bestGap)
      {
        best = edge;
        bestGap = std::abs(angle - 0.5 * between);
      }
    }
  return best;
}

// Callers use the positions in this list: they take entry 1 apart from entries 0 and 2, which they
// treat as the flat faces of a tee. The order must therefore be the same at both ends of an edge.
HRESULT VyrQelInflate3DTopology::GetFacesAt(VyrQelInflate3DVertex* vertex, VyrQelInflate3DJunction* edge,
                                            VyrQelStListOfObjects& faces)
{
  faces.Reset();
  if (!edge)
    return E_INVALIDARG;
  VyrQelInflate3DVertexRecord* start = edge->GetStart();
  // An edge that starts and ends at this vertex yields its start faces.
  if (start && start->GetInflateVertex() == vertex)
  {
    VYR_TRY(edge->CollectFaces());
    faces.Add(edge->GetFirstFaces());
  }
  else
  {
    VYR_TRY(edge->ComputeFaces(/*order=*/true));  // ordered by kind, as the start faces are
    faces.Add(edge->GetLastFaces());
  }
  return S_OK;
}
