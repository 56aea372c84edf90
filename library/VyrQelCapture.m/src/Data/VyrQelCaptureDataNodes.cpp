// The capture data's nodes: their positions along the chain, the captured nodes that hold the
// chain vertices, the connection of the kept mesh edges, and the capture handed out for each curve.
#include "VyrHandOut.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureEdgeView.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelEdge.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
constexpr const char* kSource = "VyrQelCapture.m/src/VyrQelCaptureData";
// Distance along a curve below which PlaceOnCurve pulls a node exactly onto the curve's end.
constexpr double kLocalEpsilon = 1e-6;
constexpr double kVertexLimitRatio = 0.1;    // of the mesh size
constexpr double kVertexLimitRatio1D = 0.02;  // of the mesh size, in a 1D studio
// These three are multiples of the tolerance given to FilterMeshNode, not of the mesh size.
constexpr double kFilterMargin = 0.2;
constexpr double kFilterMarginOnVertex = 0.04;
constexpr double kFilterNearVertex = 0.001;

// Writes the text in quotes with E_FAIL and hands back the trace service's result, so a caller can
// log and leave in one return statement.
HRESULT Log(const char* text)
{
  std::string quoted = std::string("\"") + text + "\"";
  return VyrQelTraceServices::QelLogError(kSource, 0, quoted.c_str(), E_FAIL);
}

// Does nothing when no print trace is installed.
template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

VyrQelCaptureEdgeView View(VyrQelCaptureEdge* edge)
{
  return VyrQelCaptureEdgeView{edge};
}
}  // namespace

// Finds the first curve, from index "from" on, whose end lies beyond the abscissa. A joint belongs
// to the curve that starts there, and the chain's very end to the last curve: with lengths 0, 10,
// 25, abscissa 10 gives curve 1 and 25 gives curve 1 as well. The lower bound is not tested, so
// "from" must not lie past the wanted curve. Returns -1 beyond the chain.
int VyrQelCaptureData::CurveOfAbscissa(double abscissa, int from) const
{
  for (int k = std::max(from, 0); k < _NbCurves; ++k)
    if (_Lengths[k + 1] > abscissa || (k == _NbCurves - 1 && _Lengths[k + 1] >= abscissa))
      return k;
  return -1;
}

// Places the end nodes of the chain's edges, walking the edges in chain order so that the curve
// search can resume where the last node was found.
HRESULT VyrQelCaptureData::InitializePosition()
{
  int curve = 0;
  VyrQelCaptureNode* previous = nullptr;
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      continue;
    const VyrQelCaptureEdgeView view = View(edge);
    VyrQelCaptureNode* nodes[2] = {view.First(), view.Last()};
    for (int side = 0; side < 2; ++side)
    {
      // Neighbouring edges normally share a node, which was already placed as the previous edge's
      // last one.
      VyrQelCaptureNode* node = nodes[side];
      if (!node || node == previous)
        continue;
      // The last node of an edge that crosses the closing point lies back at the chain's
      // beginning, so the search has to restart from curve 0.
      if (side == 1 && crossing)
        curve = 0;
      VYR_TRY(PlaceOnCurve(node, curve, "VyrQelCaptureData::InitializePosition ( localAbs < 0.0 ) "));
    }
    previous = nodes[1];
  }
  return S_OK;
}

// The search index moves forward from node to node, so the list has to be sorted by increasing
// abscissa.
HRESULT VyrQelCaptureData::InitializeNodesPosition(std::vector<VyrQelCaptureNode*>& nodes)
{
  int curve = 0;
  for (VyrQelCaptureNode* node : nodes)
    VYR_TRY(PlaceOnCurve(node, curve, "VyrQelCaptureData::InitializeNodesPosition ( localAbs < 0.0 ) "));
  return S_OK;
}

// Sets the node's curve and its abscissa measured from the curve's own start, and advances "curve"
// for the next call. On a curve spanning 10 to 25, a node at 12 gets 2 when the curve runs with
// the chain and 13 when it runs against it. A node beyond the chain gives S_FALSE and keeps its
// former values.
HRESULT VyrQelCaptureData::PlaceOnCurve(VyrQelCaptureNode* node, int& curve, const char* failure)
{
  const int k = CurveOfAbscissa(node->Abscissa, curve);
  if (k < 0)
    return S_FALSE;
  curve = k;
  double local = _Orientations[k] == 1 ? node->Abscissa - _Lengths[k] : _Lengths[k + 1] - node->Abscissa;
  if (local < 0.0)
    return Log(failure);
  // Snapping to exactly 0 or the full length absorbs rounding, so that a node on a vertex does not
  // end up a hair beside it.
  if (local < kLocalEpsilon)
    local = 0.0;
  if (local > CurveLength(k) - kLocalEpsilon)
    local = CurveLength(k);
  node->LocalAbscissa = local;
  node->Curve = k;
  return S_OK;
}

// Runs the whole capture in an order the steps depend on: the ranges need each node's curve, the
// marking needs the vertices given by the connection, and the filter needs the vertices given to
// the captured nodes. With keepCandidates set, the mesh edges and captured nodes already held are
// used again instead of being gathered anew.
HRESULT VyrQelCaptureData::Compute(double tolerance, int keepCandidates)
{
  if (!keepCandidates)
    ComputeMeshEdge(tolerance);
  InitializePosition();
  std::vector<std::pair<int, int>> ranges;
  GetConnectionRanges(ranges);
  int crossing = 0;
  const bool wraps = _NbLinkMeshEdge > 0 && GetStEdge(_NbLinkMeshEdge - 1, crossing) && crossing;
  // A range may run over the closing point, in which case first is greater than last: with 10
  // edges, the range 8 to 1 visits 8, 9, 0, 1.
  for (const auto& [first, last] : ranges)
    for (int i = first;;)
    {
      ConnectMeshEdge(i, first, last);
      if (i == last)
        break;
      // Past the last edge, the walk goes on at 0 if the chain wraps; otherwise it jumps to the
      // range's end, which makes sure the loop stops.
      i = i + 1 < _NbLinkMeshEdge ? i + 1 : wraps ? 0 : last;
    }
  MarkIncludedMeshEdges();
  if (!keepCandidates)
    CollectCapturedNodes(tolerance);
  ExplicitMeshNode();
  FilterMeshNode(tolerance);
  return S_OK;
}

HRESULT VyrQelCaptureData::CollectCapturedNodes(double tolerance)
{
  VyrIQelStPartition* first = _WorkStudio ? _WorkStudio->GetFirstPartition() : nullptr;
  auto* partition = first ? dynamic_cast<VyrQelCapturePartition*>(first->GetImpl()) : nullptr;
  if (!partition)
    return E_FAIL;
  int count = 0;
  VyrQelNode** nodes = nullptr;
  VYR_TRY(partition->GetNodesToCapture(count, nodes, tolerance, _MeshSize));
  // The partition hands over an allocated array; its pointers are copied, then the array itself is
  // released here.
  _CapturedNodes.assign(nodes, nodes + count);
  std::free(nodes);
  return S_OK;
}

// Chain vertices --------------------------------------------------------------------------------

void VyrQelCaptureData::GetConnectionRanges(std::vector<std::pair<int, int>>& ranges) const
{
  ranges.clear();
  // The first edge has a previous one only when the chain wraps round its closing point; otherwise
  // it is its own previous edge and so irregular.
  auto regular = [&](int i) {
    // The last edge always counts as irregular, so a non-empty chain has at least one range.
    if (i >= _NbLinkMeshEdge - 1)
      return false;
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    VyrQelCaptureEdge* previous = GetStEdge(GetPrevNextMeshEdge(i, -1), crossing);
    VyrQelCaptureEdge* next = GetStEdge(GetPrevNextMeshEdge(i, 1), crossing);
    if (!edge || !previous || !next)
      return false;
    const VyrQelCaptureEdgeView view = View(edge);
    // A regular edge shares its end nodes with both neighbours and stays on one curve. It needs no
    // connection of its own; the other edges are the ones that may have to be tied to a vertex.
    return view.First() == View(previous).Last() && view.Last() == View(next).First() &&
           view.First()->Curve == view.Last()->Curve && view.First()->Curve >= 0;
  };
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    if (regular(i))
      continue;
    // Consecutive irregular edges are merged, so that each range is a run without holes: 0, 4, 5,
    // 9 gives (0,0), (4,5), (9,9).
    if (!ranges.empty() && ranges.back().second == i - 1)
      ranges.back().second = i;
    else
      ranges.emplace_back(i, i);
  }
  int crossing = 0;
  if (_Closed && ranges.size() >= 2 && GetStEdge(_NbLinkMeshEdge - 1, crossing) && crossing &&
      ranges.front().first == 0 && ranges.back().second == _NbLinkMeshEdge - 1)
  {
    // The runs on either side of the closing point are really one. In the example above, with 10
    // edges, (0,0) and (9,9) become (9,0), which Compute walks across the closing point.
    ranges.front().first = ranges.back().first;
    ranges.pop_back();
  }
}

// Gives the vertex to the node, releasing the one it held before. Vertices are numbered from 1 to
// _NbCurves + 1, 0 meaning none, hence the index shift of one. A vertex already taken is refused
// without a message, so callers must read node->Vertex again to learn the outcome.
void VyrQelCaptureData::TakeVertex(VyrQelCaptureNode* node, int vertex)
{
  if (vertex == 0 || !node)
  {
    Log("VyrQelCaptureData::GetCapturedMesh ( Nvt = 0 ou NodeOnEdge = NULL ) ");
    return;
  }
  if (vertex < 1 || vertex > _NbCurves + 1 || _VertexTaken[vertex - 1])
    return;
  if (node->Vertex > 0)
    _VertexTaken[node->Vertex - 1] = 0;
  node->Vertex = vertex;
  _VertexTaken[vertex - 1] = 1;
}

// Decides which chain vertices the two ends of edge i take. A and B are its ends in chain order,
// and a node that already holds a vertex is not moved by the tests here. "first" and "last" bound
// the range being walked, and matter just for the last chance at the end.
HRESULT VyrQelCaptureData::ConnectMeshEdge(int i, int first, int last)
{
  int crossing = 0;
  VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
  if (!edge)
    return VYR_FAIL("no studio edge joins the ends of the link's mesh edge");
  const VyrQelCaptureEdgeView view = View(edge);
  VyrQelCaptureNode* A = view.First();
  VyrQelCaptureNode* B = view.Last();
  if (!A || !B || A->Curve < 0 || B->Curve < 0)
    return VYR_FAIL("an end of the studio edge lies on no curve");
  const int a = A->Curve;
  const int b = B->Curve;
  const double distStartA = A->Abscissa - VertexAbscissa(StartVertex(a), false);
  const double distEndA = VertexAbscissa(EndVertex(a), true) - A->Abscissa;
  if (distStartA < 0.0 || distEndA < 0.0)
    return Log("VyrQelCaptureData::ConnectMeshEdge ( distLeft [0] < 0.0 ou distRight[0] < 0.0 ) ");
  const double distStartB = B->Abscissa - VertexAbscissa(StartVertex(b), false);
  const double distEndB = VertexAbscissa(EndVertex(b), true) - B->Abscissa;
  if (distStartB < 0.0 || distEndB < 0.0)
    return Log("VyrQelCaptureData::ConnectMeshEdge ( distLeft [1] < 0.0 ou distRight[1] < 0.0 ) ");
  // The nearer vertex of its curve is each end's candidate; on a tie the start vertex wins.
  const bool aToEnd = distEndA < distStartA;
  const int candidateA = aToEnd ? EndVertex(a) : StartVertex(a);
  const double dA = aToEnd ? distEndA : distStartA;
  const bool bToEnd = distEndB < distStartB;
  const int candidateB = bToEnd ? EndVertex(b) : StartVertex(b);
  const double dB = bToEnd ? distEndB : distStartB;

  const int previous = GetPrevNextMeshEdge(i, -1);
  const int next = GetPrevNextMeshEdge(i, 1);
  const double hp = previous >= 0 ? 0.5 * GetProjectLength(previous) : 0.0;
  const double hn = next >= 0 ? 0.5 * GetProjectLength(next) : 0.0;
  // A node may move by at most half of the edge it moves into, and by no more than half the mesh
  // size. With mesh size 10, this edge 8 long and the previous one 4, t is 4 and tp is 2: A may go
  // 4 forward into its own edge but just 2 back into the previous one. A missing neighbour gives
  // 0.
  const double t = std::min(0.5 * GetProjectLength(i), 0.5 * _MeshSize);
  const double tp = std::min(hp, t);
  const double tn = std::min(hn, t);
  auto within = [&](bool toEnd, double d, bool forA) { return toEnd ? d <= (forA ? t : tn) : d <= (forA ? tp : t); };

  // Both ends lie on one curve with no vertex between them. The edge over the closing point of a
  // chain of one curve is left out, since the closing vertex lies between its ends although the
  // curve is the same.
  if (a == b && !(crossing && _Closed && _NbCurves == 1))
  {
    if (A->Vertex == 0 && within(aToEnd, dA, true))
      TakeVertex(A, candidateA);
    if (B->Vertex == 0)
    {
      if (bToEnd && next >= 0 && next != i)
      {
        int nextCrossing = 0;
        VyrQelCaptureEdge* nextEdge = GetStEdge(next, nextCrossing);
        VyrQelCaptureNode* nextStart = nextEdge ? View(nextEdge).First() : nullptr;
        // Where the chain has a gap after B, the next edge may begin nearer to the vertex. With
        // the vertex at 25, B at 22 and the next edge starting at 24, B leaves the vertex to that
        // node.
        if (nextStart && nextStart != B &&
            std::fabs(VertexAbscissa(EndVertex(b), true) - nextStart->Abscissa) < dB)
          return S_OK;
      }
      if (within(bToEnd, dB, false))
        TakeVertex(B, candidateB);
    }
    return S_OK;
  }

  const int endOfA = EndVertex(a);
  const int startOfB = StartVertex(b);
  // No single vertex lies between the two ends, so the edge passes over more than a joint. A goes
  // to the end of its curve, and B follows to the start of its own only if A got there; both held,
  // the edge can match the curve in between.
  if (endOfA != startOfB && !(crossing && _Closed && _NbCurves == 1))
  {
    if (A->Vertex == 0)
      TakeVertex(A, endOfA);
    if (A->Vertex == endOfA && B->Vertex == 0)
      TakeVertex(B, startOfB);
  }
  else
  {
    // S is the one vertex that the edge passes over; one end has to take it, or the edge must be
    // pulled aside, for it to belong to a single curve.
    const int S = crossing && _Closed && _NbCurves == 1 ? 1 : endOfA;
    const double aToS = VertexAbscissa(S, true) - A->Abscissa;
    const double bToS = B->Abscissa - VertexAbscissa(S, false);
    // Both ends are nearest to S: the closer one takes it, A on a tie, and B tries when A does not
    // hold it.
    if (candidateA == S && candidateB == S)
    {
      if (A->Vertex == 0 && dA <= dB)
        TakeVertex(A, S);
      if (A->Vertex != S && B->Vertex == 0)
        TakeVertex(B, S);
    }
    else if (candidateA == StartVertex(a) && candidateB == EndVertex(b))
    {
      if (A->Vertex == 0)
      {
        if (distStartA <= distEndB && distStartA <= hp)
          TakeVertex(A, StartVertex(a));
        if (A->Vertex == 0 && B->Vertex == 0 && distEndB <= hn)
          TakeVertex(B, EndVertex(b));
        if (A->Vertex == 0 && B->Vertex == 0)
          TakeVertex(aToS < bToS ? A : B, S);
      }
      if (A->Vertex == StartVertex(a) && B->Vertex == 0 && aToS < distEndB)
        TakeVertex(B, S);
      if (B->Vertex == EndVertex(b) && A->Vertex == 0 && bToS < distStartA)
        TakeVertex(A, S);
    }
    else
    {
      // The end whose candidate is S has no limit, since S lies within the edge; the other would
      // move into a neighbouring edge and is held to half of its length.
      const double limitA = candidateA == S ? std::numeric_limits<double>::max() : hp;
      const double limitB = candidateB == S ? std::numeric_limits<double>::max() : hn;
      if (A->Vertex == 0)
      {
        if (dA <= dB && dA <= limitA)
          TakeVertex(A, candidateA);
        // Vertices are read again before each attempt because the one before may have been refused
        // or may already have settled the edge.
        if (A->Vertex == 0 && B->Vertex == 0 && dB <= limitB)
          TakeVertex(B, candidateB);
        if (A->Vertex == 0 && B->Vertex == 0)
          TakeVertex(bToS <= aToS ? B : A, S);
      }
      if (A->Vertex == StartVertex(a) && B->Vertex == 0)
        TakeVertex(B, S);
      if (A->Vertex == 0 && B->Vertex == EndVertex(b))
        TakeVertex(A, S);
    }
  }

  // Last chance for the ends still free.
  int nextCrossing = 0;
  VyrQelCaptureEdge* nextEdge = i != last && next >= 0 ? GetStEdge(next, nextCrossing) : nullptr;
  // B is left alone if the next edge of the range starts with it, since that edge's own call will
  // deal with it. Likewise, below, for A and the previous edge, whose call has already taken place
  // when the range is walked in order.
  if (B->Vertex == 0 && !(nextEdge && View(nextEdge).First() == B) && within(bToEnd, dB, false))
    TakeVertex(B, candidateB);
  int previousCrossing = 0;
  VyrQelCaptureEdge* previousEdge = i != first && previous >= 0 ? GetStEdge(previous, previousCrossing) : nullptr;
  if (A->Vertex == 0 && !(previousEdge && View(previousEdge).Last() == A) && within(aToEnd, dA, true))
  {
    TakeVertex(A, candidateA);
    int curve = -1;
    int kind = 0;
    // Taking the vertex is worth it just if the edge then belongs to a curve.
    if (A->Vertex != 0 && !IsMeshEdgeIncluded(i, curve, kind))
    {
      // The vertex is given up too, so that another node may take it.
      _VertexTaken[A->Vertex - 1] = 0;
      A->Vertex = 0;
    }
  }
  return S_OK;
}

// Tells from the vertices held by the edge's ends which curve it belongs to. The kind is 0 when it
// spans the curve from vertex to vertex, 1 when it leaves the start vertex, 2 when it reaches the
// end vertex, 3 when it lies inside with both ends free, and 4 with curve -1 when it belongs to
// none.
int VyrQelCaptureData::IsMeshEdgeIncluded(int i, int& curve, int& kind) const
{
  curve = -1;
  kind = 4;
  int crossing = 0;
  VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
  if (!edge)
    return 0;
  const VyrQelCaptureEdgeView view = View(edge);
  VyrQelCaptureNode* A = view.First();
  VyrQelCaptureNode* B = view.Last();
  if (!A || !B || A->Curve < 0 || B->Curve < 0)
  {
    Log("VyrQelCaptureData::IsMeshEdgeIncluded ( edge[0] < 0  ou edge[1] < 0 ) ");
    return 0;
  }
  int found = -1;
  int foundKind = 4;
  if (!A->Vertex && !B->Vertex)
  {
    // An edge over the closing point passes a vertex even when both ends lie on the same curve, so
    // it cannot be inside.
    if (A->Curve == B->Curve && !crossing)
    {
      found = A->Curve;
      foundKind = 3;
    }
  }
  else if (!A->Vertex && B->Vertex)
  {
    if (B->Vertex == EndVertex(A->Curve))
    {
      found = A->Curve;
      foundKind = 2;
    }
  }
  else if (A->Vertex && !B->Vertex)
  {
    if (A->Vertex == StartVertex(B->Curve))
    {
      found = B->Curve;
      foundKind = 1;
    }
  }
  else if (A->Vertex != B->Vertex)
    for (int k = 0; k < _NbCurves; ++k)
      if (StartVertex(k) == A->Vertex && EndVertex(k) == B->Vertex)
      {
        found = k;
        foundKind = 0;
        break;
      }
  if (found < 0)
    return 0;
  curve = found;
  kind = foundKind;
  return 1;
}

bool VyrQelCaptureData::IsMeshEdgeIncluded(int i, int& curve) const
{
  int kind = 0;
  return IsMeshEdgeIncluded(i, curve, kind) != 0;
}

// An index outside the chain is not reported as excluded, although it is not included either.
bool VyrQelCaptureData::IsMeshEdgeExcluded(int i) const
{
  if (i < 0 || i >= _NbLinkMeshEdge)
    return false;
  int curve = -1;
  return !IsMeshEdgeIncluded(i, curve);
}

// Records the result of the connection on the edges themselves, where GetCapturedMeshEdge reads
// it. An edge that is not included keeps the curve and flags it had.
HRESULT VyrQelCaptureData::MarkIncludedMeshEdges()
{
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      continue;
    const VyrQelCaptureEdgeView view = View(edge);
    int curve = -1;
    int kind = 0;
    // An edge held between two vertices or a vertex and the curve is included in its curve too.
    if (view.First() && view.Last() && IsMeshEdgeIncluded(i, curve, kind))
    {
      edge->Flags |= static_cast<std::uint16_t>(VyrQelCaptureEdgeFlag::Kept);
      edge->Curve = curve;
    }
  }
  return S_OK;
}

// Gives the free vertices to captured nodes that lie close enough, in passes: each free node bids
// for its nearer vertex, then every vertex goes to its closest bidder. With vertices at 0 and 20,
// nodes at 0.3 and 0.6 and a limit of 1, the first pass gives vertex 0 to the node at 0.3; in the
// second, the other node looks at 20, is too far, and the loop ends.
HRESULT VyrQelCaptureData::ExplicitMeshNode()
{
  std::vector<VyrQelCaptureNode*> nodes;
  for (VyrQelNode* mesh : _CapturedNodes)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(mesh);
    if (!node)
      return Log("VyrQelCaptureData::ExplicitMeshNode ( captNodes[i] = NULL ) ");
    nodes.push_back(node);
  }
  InitializeNodesPosition(nodes);

  const double limit = _MeshSize * (_1DStudio ? kVertexLimitRatio1D : kVertexLimitRatio);
  const int nbVertices = _NbCurves + 1;
  std::vector<VyrQelCaptureNode*> best(nbVertices, nullptr);
  // Starts above the limit so that any distance within the limit beats it. The values last from
  // pass to pass, so each pass must improve one of them, which is what ends the loop.
  std::vector<double> bestDistance(nbVertices, limit + 1.0);
  std::vector<int> done(nbVertices, 0);
  for (;;)
  {
    bool recorded = false;
    bool broken = false;
    for (VyrQelCaptureNode* node : nodes)
    {
      if (node->Vertex != 0 || node->Curve < 0)
        continue;
      const int start = StartVertex(node->Curve);
      const int end = EndVertex(node->Curve);
      if (start == 0 || end == 0)
      {
        Log("VyrQelCaptureData::ExplicitMeshNode ( nvt[0] = NULL ou nvt[1] = NULL ) ");
        broken = true;
        break;
      }
      const double toStart = node->Abscissa - VertexAbscissa(start, false);
      const double toEnd = VertexAbscissa(end, true) - node->Abscissa;
      int vertex = toEnd < toStart ? end : start;
      double distance = std::min(toStart, toEnd);
      // A vertex settled in an earlier pass sends the node to the other end of its curve; with
      // both settled, it stays free.
      if (done[vertex - 1])
      {
        vertex = vertex == end ? start : end;
        distance = vertex == end ? toEnd : toStart;
        if (done[vertex - 1])
          continue;
      }
      if (distance < limit && distance < bestDistance[vertex - 1])
      {
        best[vertex - 1] = node;
        bestDistance[vertex - 1] = distance;
        recorded = true;
      }
    }
    if (broken || !recorded)
      break;
    // A vertex that no node wanted in this pass stays open: a node that lost its nearer vertex to
    // another may want it in the next one.
    for (int v = 0; v < nbVertices; ++v)
    {
      if (done[v] || !best[v])
        continue;
      // A vertex held by an end of a mesh edge stays with it.
      if (!_VertexTaken[v] && best[v]->Vertex == 0)
      {
        TakeVertex(best[v], v + 1);
        done[v] = 1;
      }
    }
  }
  return S_OK;
}

// Drops the captured nodes that lie along the chain's mesh edges, widened by a margin, and leaves
// those in the stretches the edges do not cover. A node without a capture node cannot be placed
// and is left in the list.
HRESULT VyrQelCaptureData::FilterMeshNode(double t)
{
  const double total = _Lengths[_NbCurves];
  std::vector<VyrQelNode*> kept;
  for (VyrQelNode* mesh : _CapturedNodes)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(mesh);
    if (!node)
    {
      kept.push_back(mesh);
      continue;
    }
    double position = node->Abscissa;
    // A node holding a vertex is judged at the vertex, not where it lies. On a closed chain the
    // closing vertex can be met at either end, so the half of the chain the node lies in decides.
    if (node->Vertex)
      position = VertexAbscissa(node->Vertex, _Closed && node->Abscissa > 0.5 * total);
    // With t = 10 the margin is 2, but 0.4 for a node that holds a vertex and lies less than 0.01
    // away from it.
    const double margin =
        node->Vertex && node->Distance < kFilterNearVertex * t ? kFilterMarginOnVertex * t : kFilterMargin * t;
    bool covered = false;
    for (int i = 0; i < _NbLinkMeshEdge && !covered; ++i)
    {
      int crossing = 0;
      VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
      // In a 1D studio, an edge assigned to no curve covers nothing.
      if (!edge || (_1DStudio && edge->Curve < 0))
        continue;
      const VyrQelCaptureEdgeView view = View(edge);
      double start = view.First()->Vertex ? VertexAbscissa(view.First()->Vertex, false) : view.Start();
      double end = view.Last()->Vertex ? VertexAbscissa(view.Last()->Vertex, true) : view.End();
      if (start <= end)
      {
        covered = position >= start - margin && position <= end + margin;
        if (!covered && _Closed)
          covered = position + total >= start - margin && position + total <= end + margin;
      }
      else if (i == _NbLinkMeshEdge - 1 && crossing)
        covered = (position >= start - margin && position <= total) || position <= end + margin;
      else
        Trace(i == _NbLinkMeshEdge - 1 ? " FilterMeshNode: Cas non traite 1\n" : " FilterMeshNode: Cas non traite 2\n");
    }
    if (!covered)
      kept.push_back(mesh);
  }
  _CapturedNodes.swap(kept);
  return S_OK;
}

// Per-curve results -----------------------------------------------------------------------------

HRESULT VyrQelCaptureData::GetCapturedMeshEdge(int k, int& nbEdges, VyrQelEdge*& edges, int*& orientations)
{
  nbEdges = 0;
  edges = nullptr;
  orientations = nullptr;
  if (k < 0 || k >= _NbCurves)
    return VYR_FAIL("the curve index lies outside the captured curves");
  std::vector<int> collected;
  for (int i = _FirstLinkEdge[k]; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      return Log("VyrQelCaptureData::GetCapturedMeshEdge (stEdge = NULL) ");
    if (edge->Has(VyrQelCaptureEdgeFlag::Kept) && edge->Curve == k)
      collected.push_back(i);
  }
  if (collected.empty())
    return S_OK;
  // The edge over the closing point comes last in the chain but first on curve 0 when it starts at
  // that curve's start vertex: 0, 1, 9 becomes 9, 0, 1.
  if (_Closed && k == 0 && collected.size() > 1)
  {
    int crossing = 0;
    VyrQelCaptureEdge* lastEdge = GetStEdge(collected.back(), crossing);
    if (crossing && View(lastEdge).First()->Vertex == StartVertex(0))
    {
      const int moved = collected.back();
      collected.pop_back();
      collected.insert(collected.begin(), moved);
    }
  }
  int crossing = 0;
  VyrQelCaptureEdge* firstEdge = GetStEdge(collected.front(), crossing);
  VyrQelCaptureEdge* lastEdge = GetStEdge(collected.back(), crossing);
  // A vertex held at the outer ends of the run must be the curve's own, or the edges would not fit
  // it.
  if (View(firstEdge).First()->Vertex && View(firstEdge).First()->Vertex != StartVertex(k))
    return Log("VyrQelCaptureData::GetCapturedMeshEdge (nvt1 != nvtx1) ");
  if (View(lastEdge).Last()->Vertex && View(lastEdge).Last()->Vertex != EndVertex(k))
    return Log("VyrQelCaptureData::GetCapturedMeshEdge (nvt2 != nvtx2) ");

  const int n = static_cast<int>(collected.size());
  edges = static_cast<VyrQelEdge*>(std::malloc(sizeof(VyrQelEdge) * n));
  orientations = static_cast<int*>(std::malloc(sizeof(int) * n));
  if (!edges || !orientations)
  {
    std::free(edges);
    std::free(orientations);
    edges = nullptr;
    orientations = nullptr;
    return E_OUTOFMEMORY;
  }
  for (int j = 0; j < n; ++j)
  {
    // A curve that runs against the chain gets its edges from the back: 4, 5, 6 is handed out as
    // 6, 5, 4.
    const int source = _Orientations[k] == 1 ? collected[j] : collected[n - 1 - j];
    VyrQelCaptureEdge* edge = GetStEdge(source, crossing);
    edges[j] = *_LinkMeshEdges[source];
    // The signs multiply: an edge against the chain on a curve against the chain runs with the
    // curve, and gets 1.
    orientations[j] = (View(edge).ChainOrder() ? 1 : -1) * _Orientations[k];
  }
  nbEdges = n;
  return S_OK;
}

HRESULT VyrQelCaptureData::GetCapturedMeshNode(int k, VyrIQelStudio* studio, int& nbNodes,
                                               VyrQelNode**& nodes, VyrQelNode* ends[2], double distances[2])
{
  nbNodes = 0;
  nodes = nullptr;
  if (!studio || k < 0 || k >= _NbCurves)
    return E_FAIL;
  // The nodes come only with the curve's partition. Its vertex nodes are handed out only when it
  // has fathers: a closed edge has none, and the node that holds the chain's vertex stays inside.
  VyrIQelStPartition* partition = studio->GetPartition(GetPartitionTag(k));
  if (!partition)
    return S_OK;
  const bool withFathers = partition->GetNumberOfFathers() > 0;
  std::vector<VyrQelCaptureNode*> collected;
  // The search stops at the first node of another curve after a match, so a curve's nodes must lie
  // side by side in _CapturedNodes.
  for (int i = _FirstCapturedNode[k]; i < static_cast<int>(_CapturedNodes.size()); ++i)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(_CapturedNodes[i]);
    if (!node)
      return Log("VyrQelCaptureData::GetCapturedMeshNode (stNode = NULL) ");
    if (node->Curve == k)
      collected.push_back(node);
    else if (!collected.empty())
      break;
  }
  if (_Orientations[k] != 1)
    std::reverse(collected.begin(), collected.end());
  return collected.empty() ? S_OK : [&]() -> HRESULT {
    // Slot 0 of ends and distances is the curve's own start, so the vertices swap when it runs
    // against the chain.
    const int start = _Orientations[k] == 1 ? StartVertex(k) : EndVertex(k);
    const int end = _Orientations[k] == 1 ? EndVertex(k) : StartVertex(k);
    int index = 0;
    // A lone node may hold either vertex, so it is matched against both; with several nodes, the
    // first can hold just the start and the last just the end.
    if (withFathers && collected.size() == 1)
    {
      VyrQelCaptureNode* node = collected[0];
      if (node->Vertex)
      {
        if (node->Vertex != start && node->Vertex != end)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx1 et nvt != nvtx2) ");
        const int slot = node->Vertex == start ? 0 : 1;
        ends[slot] = node->GetMeshNode();
        distances[slot] = node->Distance;
        ++index;
      }
    }
    else if (withFathers)
    {
      VyrQelCaptureNode* first = collected.front();
      VyrQelCaptureNode* last = collected.back();
      if (first->Vertex)
      {
        if (first->Vertex != start)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx1 ) ");
        ends[0] = first->GetMeshNode();
        distances[0] = first->Distance;
        ++index;
      }
      if (last->Vertex)
      {
        if (last->Vertex != end)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx2 ) ");
        ends[1] = last->GetMeshNode();
        distances[1] = last->Distance;
        ++index;
      }
    }
    std::vector<VyrQelNode*> internal;
    for (VyrQelCaptureNode* node : collected)
      if (!withFathers || !node->Vertex)
        internal.push_back(node->GetMeshNode());
    // Catches a vertex held by a node in the middle: of 5 nodes with the first, third and last
    // holding one, 2 are internal and 2 are ends, which leaves one unaccounted for.
    if (static_cast<int>(internal.size()) + index != static_cast<int>(collected.size()))
      return Log("VyrQelCaptureData::GetCapturedMeshNode ( NbLinkMeshNode != index ) ");
    return VyrHandOut(internal, nodes, nbNodes);
  }();
}

// Joins the edges and nodes captured for curve k and settles one node for each of its vertices. A
// null end with the largest double as distance means that no node holds that vertex.
HRESULT VyrQelCaptureData::GetCapturedMesh(int k, VyrIQelStudio* studio, int& nbEdges, VyrQelEdge*& edges,
                                           int*& orientations, int& nbNodes, VyrQelNode**& nodes, VyrQelNode* ends[2],
                                           double distances[2])
{
  nbEdges = nbNodes = 0;
  edges = nullptr;
  orientations = nullptr;
  nodes = nullptr;
  ends[0] = ends[1] = nullptr;
  distances[0] = distances[1] = std::numeric_limits<double>::max();
  if (!studio)
    return E_FAIL;
  VYR_TRY(GetCapturedMeshEdge(k, nbEdges, edges, orientations));

  // The vertex nodes the edges give: the ends of the first and last edge that hold the vertices.
  VyrQelNode* edgeEnds[2] = {nullptr, nullptr};
  double edgeDistances[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  if (nbEdges > 0)
  {
    for (int side = 0; side < 2; ++side)
    {
      const VyrQelEdge& record = edges[side == 0 ? 0 : nbEdges - 1];
      std::vector<VyrQelNode*> meshNodes;
      if (FAILED(VyrQelMeshModelServices::GetNodes(record, meshNodes)) || meshNodes.size() < 2)
        continue;
      const int orientation = orientations[side == 0 ? 0 : nbEdges - 1];
      // Picks the outer node of the edge: the front one for the first edge if it runs with the
      // curve, the back one for the last; an edge that runs against the curve swaps them.
      VyrQelNode* node = (side == 0) == (orientation == 1) ? meshNodes.front() : meshNodes.back();
      VyrQelCaptureNode* captured = CaptureNodeOf(node);
      if (captured && captured->Vertex)
      {
        edgeEnds[side] = node;
        edgeDistances[side] = captured->Distance;
      }
    }
  }

  // The vertex nodes the edges give stand also when the curve's partition gives none.
  VyrQelNode* nodeEnds[2] = {nullptr, nullptr};
  double nodeDistances[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  if (const HRESULT found = GetCapturedMeshNode(k, studio, nbNodes, nodes, nodeEnds, nodeDistances);
      FAILED(found))
  {
    // The edge arrays came from the earlier call, so they are released here and the caller gets no
    // half result.
    std::free(edges);
    std::free(orientations);
    edges = nullptr;
    orientations = nullptr;
    nbEdges = 0;
    return found;
  }
  if (edgeEnds[0] && nodeEnds[0] && edgeEnds[0] != nodeEnds[0])
    return Log("VyrQelCaptureData::GetCapturedMesh ( NdFirstVx et nd1 ) ");
  if (edgeEnds[1] && nodeEnds[1] && edgeEnds[1] != nodeEnds[1])
    return Log("VyrQelCaptureData::GetCapturedMesh ( NdScondVx et nd2 ) ");
  for (int side = 0; side < 2; ++side)
  {
    // The node given by the edges comes first, with its own distance; the captured node fills in
    // where the edges hold no vertex.
    ends[side] = edgeEnds[side] ? edgeEnds[side] : nodeEnds[side];
    distances[side] = edgeEnds[side] ? edgeDistances[side] : nodeDistances[side];
  }
  return S_OK;
}
