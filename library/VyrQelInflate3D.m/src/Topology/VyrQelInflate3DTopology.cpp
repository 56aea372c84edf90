// The shell topology: its build and its queries. The completion of its vertices lies beside it.
#include "VyrQelInflate3DTopology.h"

#include "VyrIQelStPartition.h"
#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelStudioOfMesh.h"

#include <algorithm>
#include <cmath>

using VyrQelInflate3DServicesAccess::EdgesOf;
using VyrQelInflate3DServicesAccess::SonCount;
using Kind = VyrQelInflate3DJunctionType;
namespace VertexKind = VyrQelInflate3DVertexKind;

namespace
{
constexpr int kListRoom = 128;  // edge and vertex records, to start with
constexpr int kMapSize = 112;   // nodes in the vertex and inner-node maps, to start with
constexpr int kMapGrowth = 256;
constexpr int kVisitedGrowth = 80;  // the visited studio edges' table
constexpr int kVisitedMinimum = 64;
// An edge that runs straight on measures pi, so the limit of 135 degrees is met by a turn of 45
// degrees or more. A junction that turns by 60 degrees measures 120 and is examined; one that
// turns by 30 degrees measures 150 and simply runs on.
constexpr double kBendLimit = 0.75 * VyrPI;   // a junction bending this much may end at the node
constexpr double kSharpLimit = 0.75 * VyrPI;  // a manifold edge opening less is sharp
constexpr double kNoLengthYet = 1e-6;         // the length of a topology of fewer than two vertices

bool IsFaceDimension(const VyrIQelStPartition* partition) { return partition->GetDimension() == 2; }

// The junction studio edges of a face partition, in the partition's order.
template <class Visit>
HRESULT ForEachJunctionStudioEdge(VyrIQelStPartition* partition, Visit&& visit)
{
  for (VyrQelStObject* object = partition->GetFirst(1); object; object = object->GetNext())
  {
    // The dimension is tested before the cast below, which holds for edges only. Three faces or
    // more make an edge a junction; free edges and plain folds are passed over.
    if (object->GetDimension() != 1 || SonCount(object) < 3)
      continue;
    // Any result other than S_OK stops the walk and goes back to the caller, so a visitor can end
    // it early with S_FALSE as well as with a failure.
    const HRESULT hr = visit(static_cast<VyrQelStEdge*>(object));
    if (hr != S_OK)
      return hr;
  }
  return S_OK;
}
}  // namespace

VyrQelInflate3DTopology::VyrQelInflate3DTopology(VyrBaseUnknown* meshObject, VyrQelStudioOfMesh* studio)
    : _meshObject(meshObject),
      _studio(studio)
{
  _edges.reserve(kListRoom);
  _vertices.reserve(kListRoom);
}

VyrQelInflate3DTopology::~VyrQelInflate3DTopology()
{
  // The edges go before the vertices, because they point to the vertices at their ends.
  _edges.clear();
  _vertices.clear();
  _meshObject = nullptr;
  _studio = nullptr;
}

// The order of the steps matters. Junctions create the first vertices and edges, their types are
// computed from finished chains, and the tee type spreads while the vertices still carry junctions
// alone. The vertices are classified last, once their edges are complete, and only those still
// marked for it: a kind such as kOpenEnd or kDeadEnd, set while a fold was traced, is kept.
HRESULT VyrQelInflate3DTopology::Build(const VyrQelHashPTab& openBoundaryNodes)
{
  VYR_TRY(_vertexMap.Initialize(kMapSize, kMapGrowth));
  VYR_TRY(_innerNodeMap.Initialize(kMapSize, kMapGrowth));
  VYR_TRY(BuildJunctions());
  for (const auto& edge : _edges)
    if (edge)
      edge->ComputeType();
  PropagateTeeKinds();
  const HRESULT completed = CompleteVertices(openBoundaryNodes);
  if (FAILED(completed))
    return completed;
  for (const auto& vertex : _vertices)
    if (vertex && vertex->GetKind() == VertexKind::kToClassify)
      vertex->Classify(openBoundaryNodes);
  return S_OK;
}

// The map holds positions in _vertices, not pointers, so vertices may be appended but never
// removed or reordered. A null or unknown node gives a null pointer, which callers use as the test
// for "no vertex here".
VyrQelInflate3DVertex* VyrQelInflate3DTopology::GetVertex(const VyrQelStNode* node) const
{
  int index = -1;
  if (!node || _vertexMap.Lookup(const_cast<VyrQelStNode*>(node), index) < 0)
    return nullptr;
  if (index < 0 || index >= static_cast<int>(_vertices.size()))
  {
    VYR_FAIL("a vertex index of the topology is out of range");
    return nullptr;
  }
  return _vertices[static_cast<std::size_t>(index)].get();
}

// The largest distance from the first vertex with a node to any other, not the largest between any
// two. With vertices at 0, 3 and -4 on a line the result is 4, not 7. A positive result is kept,
// so vertices added after that call no longer change it; the provisional value for fewer than two
// vertices is not kept.
double VyrQelInflate3DTopology::GetCharacteristicLength()
{
  if (_length > 0.0)
    return _length;
  if (_vertices.size() < 2)
    return kNoLengthYet;
  const VyrQelStNode* first = nullptr;
  double largest = 0.0;
  for (const auto& vertex : _vertices)
  {
    if (!vertex || !vertex->GetNode())
      continue;
    if (!first)
    {
      first = vertex->GetNode();
      continue;
    }
    // Squares are compared and the one root is taken at the end.
    largest = std::max(largest, VyrQelInflate3DServices::GetSquaredDistance(const_cast<VyrQelStNode*>(first),
                                                                            vertex->GetNode()));
  }
  if (largest <= 0.0)
    return _length;
  _length = std::sqrt(largest);
  return _length;
}

int VyrQelInflate3DTopology::IndexOf(const VyrQelInflate3DJunction* edge) const
{
  for (std::size_t i = 0; i < _edges.size(); ++i)
    if (_edges[i].get() == edge)
      return static_cast<int>(i);
  return -1;
}

// Maps each node strictly inside the chain to the edge's position in _edges, so that a fold
// arriving there can find the edge to split. For the nodes A, B, C, D only B and C are mapped; a
// chain of one studio edge has no inner node. Writing i + 1 < size rather than i < size - 1 keeps
// the unsigned arithmetic right for an empty list.
void VyrQelInflate3DTopology::MapInnerNodes(const VyrQelInflate3DJunction& edge, int index)
{
  const std::vector<VyrQelStNode*>& nodes = edge.GetNodes();
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
    _innerNodeMap.Add(nodes[i], index);
}

// The one place where edges are added. The vertices learn of the edge only after SetEnds has
// succeeded, so a failure leaves them as they were. Both ends are marked for classification again,
// because a new edge can change what they are; a caller that knows the kind of an end must
// therefore set it after this call.
VyrQelInflate3DJunction* VyrQelInflate3DTopology::CreateEdge(const std::vector<VyrQelStEdge*>& studioEdges,
                                                             VyrQelInflate3DVertex* start,
                                                             VyrQelInflate3DVertex* end)
{
  if (!start || !end || studioEdges.empty())
    return nullptr;
  _edges.push_back(std::make_unique<VyrQelInflate3DJunction>());
  VyrQelInflate3DJunction* edge = _edges.back().get();
  if (FAILED(edge->SetEnds(studioEdges, start, end)))
  {
    _edges.pop_back();  // nothing refers to it yet
    return nullptr;
  }
  start->AddEdge(edge);
  // A closed edge has one vertex at both ends and is registered there once.
  if (end != start)
    end->AddEdge(edge);
  // The position stays valid because edges are only appended; the removal above takes back just
  // the last one, before it is mapped.
  MapInnerNodes(*edge, static_cast<int>(_edges.size()) - 1);
  start->SetKind(VertexKind::kToClassify);
  end->SetKind(VertexKind::kToClassify);
  return edge;
}

VyrQelInflate3DVertex* VyrQelInflate3DTopology::GetOrCreateVertex(VyrQelStNode* node)
{
  if (!node)
    return nullptr;
  if (VyrQelInflate3DVertex* vertex = GetVertex(node))
    return vertex;
  _vertices.push_back(std::make_unique<VyrQelInflate3DVertex>(node));
  _vertexMap.Add(node, static_cast<int>(_vertices.size()) - 1);
  return _vertices.back().get();
}

// Works in two passes that share the table of visited studio edges. The first starts at nodes
// where a junction must end or already has a vertex; the second takes what is left, which is
// mainly closed loops without such a node. The counts of studio edges seen and taken tell whether
// the second pass is needed and when it is finished.
HRESULT VyrQelInflate3DTopology::BuildJunctions()
{
  if (!_studio)
    return E_UNEXPECTED;
  const int faces = static_cast<int>(_studio->GetNumberOf(2));
  // A quarter of the face count, but at least 64: 1000 faces give 250, while 100 faces would give
  // 25 and so get 64.
  VyrQelHashPTab visited(std::max(faces / 4, kVisitedMinimum), kVisitedGrowth);
  if (!_studio->GetFirstPartition())
    return S_OK;

  // Open chains, from the nodes where junctions end.
  int total = 0;
  int done = 0;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (!IsFaceDimension(partition))
      continue;
    VYR_TRY(ForEachJunctionStudioEdge(partition, [&](VyrQelStEdge* studioEdge) -> HRESULT {
      ++total;
      // Taken by a chain traced from an earlier studio edge. It has been counted above all the
      // same, since the total covers every junction studio edge.
      if (visited.IsIn(studioEdge))
        return S_OK;
      VyrQelStNode* start = nullptr;
      // A vertex made by an earlier trace, at a bend for instance, is as good a start as a
      // junction end; without this test a chain could run through it.
      for (VyrQelStNode* end : {studioEdge->GetStartNode(), studioEdge->GetEndNode()})
        if (end && (VyrQelInflate3DServices::IsJunctionEnd(end) || GetVertex(end)))
        {
          start = end;
          break;
        }
      if (!start)
        return S_OK;  // left to the closed loops
      int absorbed = 0;
      VYR_TRY(TraceJunction(start, studioEdge, visited, absorbed));
      done += absorbed;
      return S_OK;
    }));
  }
  if (done == total)
    return S_OK;
  if (done > total)
    return VYR_FAIL("the junction edges took more studio edges than there are");

  // Closed loops and whatever the open chains left.
  VyrIQelStPartition* partition = _studio->GetFirstPartition();
  if (!partition)
    return VYR_FAIL("the studio lost its partitions");
  for (; partition; partition = partition->GetNext())
  {
    if (!IsFaceDimension(partition))
      continue;
    const HRESULT hr = ForEachJunctionStudioEdge(partition, [&](VyrQelStEdge* studioEdge) -> HRESULT {
      if (visited.IsIn(studioEdge))
        return S_OK;
      VyrQelStNode* start = studioEdge->GetStartNode();
      if (!start)
        return VYR_FAIL("a junction studio edge has no end node");
      VyrQelInflate3DJunction* edge = nullptr;
      bool goOn = false;
      // The flag goOn is not followed here. The studio edges beyond a bend stay unvisited, so the
      // walk reaches them later and starts a new edge there.
      VYR_TRY(BuildJunctionEdge(start, studioEdge, edge, goOn));
      if (!edge)
        return VYR_FAIL("a closed junction could not be made");
      // Each studio edge may belong to one junction edge only. Entering the whole chain at once
      // makes the walk skip its other members.
      for (VyrQelStEdge* absorbed : edge->GetEdges())
        if (visited.IsIn(absorbed) || visited.Insert(absorbed) < 0)
          return VYR_FAIL("a studio edge belongs to two junction edges");
      done += static_cast<int>(edge->GetEdges().size());
      return done == total ? S_FALSE : S_OK;  // S_FALSE: every junction studio edge is taken
    });
    if (FAILED(hr))
      return hr;
    if (hr == S_FALSE || done == total)
      return S_OK;
  }
  return VYR_FAIL("the junction edges do not cover every junction studio edge");
}

// Follows one junction across its bends and makes an edge for each stretch between them. Every
// round must enter studio edges not yet visited, or it fails, so the loop ends. The count in
// absorbed covers all stretches, and the caller adds it to its own total.
HRESULT VyrQelInflate3DTopology::TraceJunction(VyrQelStNode* node, VyrQelStEdge* studioEdge,
                                               VyrQelHashPTab& visited, int& absorbed)
{
  absorbed = 0;
  for (;;)
  {
    VyrQelInflate3DJunction* edge = nullptr;
    bool goOn = false;
    VYR_TRY(BuildJunctionEdge(node, studioEdge, edge, goOn));
    if (!edge)
      return VYR_FAIL("a junction edge could not be made");
    for (VyrQelStEdge* taken : edge->GetEdges())
      if (visited.IsIn(taken) || visited.Insert(taken) < 0)
        return VYR_FAIL("a studio edge belongs to two junction edges");
    absorbed += static_cast<int>(edge->GetEdges().size());
    if (!goOn)
      return S_OK;

    VyrQelInflate3DVertexRecord* end = edge->GetEnd();
    if (!end || !end->GetNode())
      return VYR_FAIL("a junction edge has no end vertex");
    VyrQelStEdge* last = edge->GetEndEdge(end);
    if (!last)
      return VYR_FAIL("a junction edge has no studio edge at its end");
    node = end->GetNode();
    VyrQelStEdge* continuation = nullptr;
    // Looks for the one other junction studio edge at the bend. Two candidates would leave the way
    // on ambiguous, and a different number of faces would mean that it is not the same junction;
    // both are errors.
    for (VyrQelStEdge* other : EdgesOf(node))
    {
      if (!other || other == last || SonCount(other) < 3)
        continue;
      if (continuation)
        return VYR_FAIL("a junction goes on in two ways at a bend");
      continuation = other;
    }
    if (!continuation)
      return VYR_FAIL("a junction that goes on at a bend has no continuation");
    if (SonCount(continuation) != SonCount(last))
      return VYR_FAIL("a junction goes on at a bend with another number of sheets");
    studioEdge = continuation;
  }
}

namespace
{
// At a node where a three-sheet junction bends by 45 degrees or more: whether a free edge or the
// sharp folds there show that the junction ends at the node (and goes on beyond it).
bool EndsAtBend(VyrQelStNode* node, VyrQelStEdge* current, VyrQelStEdge* next)
{
  using S = VyrQelInflate3DServices;
  // Each remaining edge at the node is judged in turn and the first sign of an end decides. Signs
  // are a free edge, a third sharp fold, two sharp folds less than 135 degrees apart, or a sharp
  // fold that nearly prolongs one arm of the junction. An angle that cannot be computed counts as
  // no sign, and the junction then runs through.
  int sharp = 0;
  VyrQelStEdge* firstSharp = nullptr;
  for (VyrQelStEdge* other : EdgesOf(node))
  {
    if (!other || other == current || other == next)
      continue;
    const int faces = SonCount(other);
    if (faces == 1)
      return true;
    if (faces != 2)
      continue;
    double opening = 0.0;
    if (FAILED(S::ComputeOpeningAngle(other, opening)))
      return false;
    if (opening >= kSharpLimit)
      continue;
    if (++sharp == 3)
      return true;
    // Only the second sharp fold is compared with the first: two folds 170 degrees apart pass
    // through the node almost as one line and prove nothing, while two at 90 degrees do not.
    double angle = 0.0;
    if (sharp == 2)
    {
      if (FAILED(S::ComputeEdgeAngle(other, firstSharp, angle)))
        return false;
      if (angle < kBendLimit)
        return true;
    }
    else
      firstSharp = other;
    // Above 135 degrees the fold runs on from this arm nearly straight, so the arm continues as a
    // fold and the other arm leaves the line.
    if (FAILED(S::ComputeEdgeAngle(other, current, angle)))
      return false;
    if (angle > kBendLimit)
      return true;
    if (FAILED(S::ComputeEdgeAngle(other, next, angle)))
      return false;
    if (angle > kBendLimit)
      return true;
  }
  return false;
}
}  // namespace

HRESULT VyrQelInflate3DTopology::BuildJunctionEdge(VyrQelStNode* startNode, VyrQelStEdge* firstEdge,
                                                   VyrQelInflate3DJunction*& edge, bool& goOn)
{
  using S = VyrQelInflate3DServices;
  edge = nullptr;
  goOn = false;
  // The chain is gathered in full before any vertex or edge is made, so a failure during the walk
  // leaves the topology unchanged.
  std::vector<VyrQelStEdge*> chain{firstEdge};
  VyrQelStEdge* current = firstEdge;
  VyrQelStNode* node = S::GetOtherNode(firstEdge, startNode);
  if (!node)
    return VYR_FAIL("a junction studio edge has no other end");
  for (;;)
  {
    VyrQelStEdge* next = S::GetJunctionContinuation(current, node);
    if (!next || next == firstEdge)
      break;  // the junction ends here, or has come round to its start
    if (SonCount(current) == 3)
    {
      // Starting from pi, the value for no bend.
      double angle = VyrPI;
      if (SUCCEEDED(S::ComputeEdgeAngle(current, next, angle)) && angle <= kBendLimit &&
          EndsAtBend(node, current, next))
      {
        // The next studio edge is left out of the chain, and goOn tells the caller that the
        // junction has another stretch beyond this node.
        goOn = true;
        break;
      }
    }
    chain.push_back(next);
    current = next;
    node = S::GetOtherNode(next, node);
    if (!node)
      return VYR_FAIL("a junction studio edge has no other end");
  }
  VyrQelInflate3DVertex* start = GetOrCreateVertex(startNode);
  // When a loop has come round, the walk is back at its start node and the edge gets the same
  // vertex at both ends.
  VyrQelInflate3DVertex* end = node == startNode ? start : GetOrCreateVertex(node);
  edge = CreateEdge(chain, start, end);
  if (!edge)
    return VYR_FAIL("a junction edge could not be made");
  return S_OK;
}

HRESULT VyrQelInflate3DTopology::CreateFreeEdge(VyrQelInflate3DVertex* vertex, VyrQelStEdge* freeStudioEdge,
                                                const VyrQelHashPTab& openBoundaryNodes,
                                                VyrQelInflate3DJunction*& edge)
{
  edge = nullptr;
  if (!vertex || !vertex->GetNode() || !freeStudioEdge || SonCount(freeStudioEdge) != 1)
    return VYR_FAIL("a free edge needs a vertex with a node and a studio edge of one face");
  VyrQelInflate3DVertex* far =
      GetOrCreateVertex(VyrQelInflate3DServices::GetOtherNode(freeStudioEdge, vertex->GetNode()));
  if (!far)
    return VYR_FAIL("a free studio edge has no other end");
  edge = CreateEdge({freeStudioEdge}, vertex, far);
  if (!edge)
    return VYR_FAIL("a free edge could not be made");
  // Set after CreateEdge, which marks both ends for classification and would overwrite the kind.
  far->SetKind(openBoundaryNodes.IsIn(far->GetNode()) ? VertexKind::kOpenEnd : VertexKind::kDeadEnd);
  edge->SetType(Kind::Free);
  return S_OK;
}

// Turns OpenFork and OneSided edges into Tee when they meet a Tee at a vertex of exactly two
// edges. With Tee, OpenFork and OneSided in a row, the second changes first and then passes the
// type to the third. Rounds are repeated because a change can reach an edge already looked at;
// they end because an edge changes at most once and never back.
void VyrQelInflate3DTopology::PropagateTeeKinds()
{
  const auto teeThroughTwoEdges = [](VyrQelInflate3DVertexRecord* record) {
    VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
    if (!vertex || vertex->GetEdges().size() != 2)
      return false;
    return std::any_of(
        vertex->GetEdges().begin(), vertex->GetEdges().end(),
        [](const VyrQelInflate3DJunction* other) { return other && other->GetType() == Kind::Tee; });
  };
  const auto spreads = [](const VyrQelInflate3DJunction& edge) {
    return edge.GetType() == Kind::OpenFork || edge.GetType() == Kind::OneSided;
  };
  bool changed = true;
  while (changed)
  {
    changed = false;
    for (const auto& edge : _edges)
    {
      if (!edge || !spreads(*edge))
        continue;
      if (teeThroughTwoEdges(edge->GetStart()) || teeThroughTwoEdges(edge->GetEnd()))
      {
        edge->SetType(Kind::Tee);
        changed = true;
      }
    }
  }
}

// Follows a fold from the vertex until it meets a vertex, the open boundary, the inside of an
// existing edge, its own chain, or no sharp continuation. A studio edge that is not sharp gives a
// Smooth edge of that one piece, and a free one is handed to CreateFreeEdge.
HRESULT VyrQelInflate3DTopology::TraceFeatureEdge(VyrQelInflate3DVertex* vertex, VyrQelStEdge* studioEdge,
                                                  const VyrQelHashPTab& openBoundaryNodes, double threshold,
                                                  VyrQelInflate3DJunction*& edge)
{
  using S = VyrQelInflate3DServices;
  edge = nullptr;
  if (!vertex || !studioEdge)
    return E_INVALIDARG;
  bool sharp = false;
  double opening = 0.0;
  if (SUCCEEDED(S::ComputeOpeningAngle(studioEdge, opening)))
    sharp = opening < threshold;
  else if (SonCount(studioEdge) == 1)
    return CreateFreeEdge(vertex, studioEdge, openBoundaryNodes, edge);
  const Kind kind = sharp ? Kind::Sharp : Kind::Smooth;

  // The two lists grow together: passed[i] is the node from which chain[i] leaves.
  // CreateLoopAndWayThere relies on this.
  std::vector<VyrQelStEdge*> chain{studioEdge};
  std::vector<VyrQelStNode*> passed{vertex->GetNode()};
  VyrQelStEdge* current = studioEdge;
  VyrQelStNode* node = vertex->GetNode();
  bool atOpenBoundary = false;
  int innerOf = -1;  // the edge whose inner node the trace stopped at
  bool backOnItself = false;
  for (;;)
  {
    node = S::GetOtherNode(current, node);
    if (!node)
      return VYR_FAIL("a feature studio edge has no other end");
    // Tested before all other stops, so an existing vertex is reused and its kind is left to
    // classification. The starting vertex counts too: a fold that returns to it becomes a closed
    // edge.
    if (VyrQelInflate3DVertex* reached = GetVertex(node))
    {
      edge = CreateEdge(chain, vertex, reached);
      if (!edge)
        return VYR_FAIL("a feature edge could not be made");
      edge->SetType(kind);
      return S_OK;
    }
    if (openBoundaryNodes.IsIn(node))
    {
      atOpenBoundary = true;
      break;
    }
    if (!sharp)
      break;
    if (_innerNodeMap.Lookup(node, innerOf) >= 0)
      break;
    // Back on its own chain (a figure of eight of sharp edges): stop as on an existing edge.
    if (std::find(passed.begin(), passed.end(), node) != passed.end())
    {
      backOnItself = true;
      break;
    }
    double angle = 0.0;
    VyrQelStEdge* next =
        S::GetBestContinuation(node, current, angle, /*below=*/true, /*sharpLimit=*/true, threshold);
    if (!next || FAILED(S::ComputeOpeningAngle(next, opening)) || opening > threshold)
      break;
    chain.push_back(next);
    passed.push_back(node);
    current = next;
  }

  VyrQelInflate3DVertex* far = GetOrCreateVertex(node);
  if (!far)
    return VYR_FAIL("the end of a feature edge has no vertex");
  if (backOnItself)
    return CreateLoopAndWayThere(vertex, far, chain, passed, edge);
  edge = CreateEdge(chain, vertex, far);
  if (!edge)
    return VYR_FAIL("a feature edge could not be made");
  edge->SetType(kind);
  // A sharp fold that stops away from the open boundary gets no kind here, and its end stays
  // marked for classification.
  if (atOpenBoundary)
    far->SetKind(VertexKind::kOpenEnd);
  else if (!sharp)
    far->SetKind(VertexKind::kDeadEnd);
  // The fold ended inside another edge, where a vertex now stands. That edge is cut there so that
  // no vertex lies in the middle of a chain. The position found during the trace still holds,
  // because CreateEdge only appends.
  if (sharp && !atOpenBoundary && innerOf >= 0 && innerOf < static_cast<int>(_edges.size()))
    SplitEdgeAtVertex(_edges[static_cast<std::size_t>(innerOf)].get(),
                      far);  // a failed split keeps the edge whole
  return S_OK;
}

HRESULT VyrQelInflate3DTopology::CreateLoopAndWayThere(VyrQelInflate3DVertex* vertex,
                                                       VyrQelInflate3DVertex* far,
                                                       const std::vector<VyrQelStEdge*>& chain,
                                                       const std::vector<VyrQelStNode*>& passed,
                                                       VyrQelInflate3DJunction*& edge)
{
  // passed[i] is the node where chain[i] starts; the loop starts where the trace first met `far`.
  const auto at = std::find(passed.begin() + 1, passed.end(), far->GetNode());
  if (at == passed.end())
    return VYR_FAIL("a fold that came back on itself has lost its loop");
  const auto split = at - passed.begin();
  edge = CreateEdge({chain.begin(), chain.begin() + split}, vertex, far);
  VyrQelInflate3DJunction* loop = CreateEdge({chain.begin() + split, chain.end()}, far, far);
  if (!edge || !loop)
    return VYR_FAIL("a fold that came back on itself could not be made");
  edge->SetType(VyrQelInflate3DJunctionType::Sharp);
  loop->SetType(VyrQelInflate3DJunctionType::Sharp);
  return S_OK;
}

HRESULT VyrQelInflate3DTopology::SplitEdgeAtVertex(VyrQelInflate3DJunction* edge,
                                                   VyrQelInflate3DVertex* vertex)
{
  // An edge that already has sides is not cut, and an edge of one studio edge has no inner node to
  // cut at.
  if (!edge || !vertex || !edge->GetSides().empty() || edge->GetEdges().size() == 1)
    return E_INVALIDARG;
  // Copied, since SetEnds below gives the edge a new chain while the old nodes are still needed to
  // clear the map.
  const std::vector<VyrQelStNode*> nodes = edge->GetNodes();
  if (nodes.size() < 3)
    return VYR_FAIL("an edge to split has fewer than three nodes");
  const auto at = std::find(nodes.begin() + 1, nodes.end() - 1, vertex->GetNode());
  if (at == nodes.end() - 1)
    return VYR_FAIL("the vertex to split at is not inside the edge");
  // The position of a node equals the number of studio edges before it. For nodes A, B, C, D and a
  // cut at C it is 2, so the first part is AB, BC and the second is CD.
  const auto cut = static_cast<std::size_t>(at - nodes.begin());
  const std::vector<VyrQelStEdge*> studioEdges = edge->GetEdges();
  const std::vector<VyrQelStEdge*> first(studioEdges.begin(),
                                         studioEdges.begin() + static_cast<std::ptrdiff_t>(cut));
  const std::vector<VyrQelStEdge*> second(studioEdges.begin() + static_cast<std::ptrdiff_t>(cut),
                                          studioEdges.end());
  VyrQelInflate3DVertexRecord* start = edge->GetStart();
  VyrQelInflate3DVertex* oldEnd = edge->GetEnd() ? edge->GetEnd()->GetInflateVertex() : nullptr;
  const Kind kind = edge->GetType();
  const int index = IndexOf(edge);

  VYR_TRY(edge->SetEnds(first, start, vertex));
  edge->SetType(kind);
  vertex->AddEdge(edge);
  // A closed chain starts where it ends: its start keeps the first part.
  if (oldEnd && oldEnd != start)
    oldEnd->RemoveEdge(edge);
  // All old inner nodes leave the map, the cut node among them, since it is now an end. The first
  // part is then mapped again under its old position, and CreateEdge maps the second under a new
  // one.
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
    _innerNodeMap.Remove(nodes[i]);
  MapInnerNodes(*edge, index);

  VyrQelInflate3DJunction* rest = CreateEdge(second, vertex, oldEnd);
  if (rest)
    rest->SetType(kind);
  return S_OK;
}
