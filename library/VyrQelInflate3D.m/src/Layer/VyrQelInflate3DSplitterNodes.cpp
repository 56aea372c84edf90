// The nodes of the splitter's division: the edges and faces of an element's grid filled from the
// shared stores or made and stored, the layer edges divided with their mid nodes, the mid nodes of
// the faces, and the nodes made where lines meet.
#include "VyrQelInflate3DSplitter.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DSplitterGrid.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStTypeOfObject.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{
// Compared with SquareNorm, so it stands for a length of 1e-6 in the coordinates' unit. A shorter
// line has no usable direction.
constexpr double kSamePoint = 1e-12;  // squared distance: a line's two nodes are one point
constexpr int kRegularCase = 1;       // the line-to-line distance's case of one closest pair
constexpr int kReuse = 1;  // elements take the studio's existing edges and faces

// Works on integers and multiplies before it divides, so the result is exact when the difference
// on each axis is zero or a multiple of count. From 3 to 0 in 3 steps, step 1 gives 3 + 1 * (-3) /
// 3 = 2.
Position Along(const Position& from, const Position& to, int step, int count)
{
  Position p{};
  for (std::size_t a = 0; a < p.size(); ++a)
    p[a] = from[a] + step * (to[a] - from[a]) / count;
  return p;
}
}  // namespace

// Divides the edge on its first use only. Later elements sharing it read the same nodes from the
// store, which is what keeps neighbours joined along the edge.
HRESULT VyrQelInflate3DSplitter::FillEdge(Grid& grid, int from, int to, int count)
{
  // An edge of one piece has no nodes between its corners, so nothing is stored or written for it.
  if (count < 2)
    return S_OK;
  VyrQelStEdge* edge = grid.Edge(from, to);
  if (!edge)
    return VYR_FAIL("an edge of a solid to split is missing");
  if (!_edgeNodes.Holds(edge))
    VYR_TRY(SplitEdge(edge, count));
  // count + 1 takes in both end nodes. An edge stored earlier with another number of pieces is
  // refused by the size check instead of being read wrongly.
  std::vector<VyrQelStNode*> nodes = _edgeNodes.Read(edge, count + 1);
  if (static_cast<int>(nodes.size()) != count + 1)
    return VYR_FAIL("a divided edge holds another number of nodes");
  // The store runs from the edge's own start node, while the element may walk the edge the other
  // way. With 3 pieces stored as S, n1, n2, E and `from` at E, the local copy becomes E, n2, n1,
  // S. The stored order stays as it is.
  if (edge->GetStartNode() != grid.Corner(from))
    std::reverse(nodes.begin(), nodes.end());
  for (int s = 0; s <= count; ++s)
    grid.At(Along(grid.Place(from), grid.Place(to), s, count)) = nodes[static_cast<std::size_t>(s)];
  return S_OK;
}

// The element face a b c d (a at the origin, b along the first direction, d along the second).
// The face's own grid runs from its first node along its first edge.
HRESULT VyrQelInflate3DSplitter::FillQuadFace(Grid& grid, int a, int b, int c, int d, int countAB, int countAD)
{
  // With a single piece in either direction all nodes of the face lie on its edges, so there is no
  // inner node to make.
  if (countAB < 2 || countAD < 2)
    return S_OK;
  // The face is looked up by its corner nodes, but q lists them in the face's own order, which may
  // start at another corner or turn the other way than a b c d. Everything below translates
  // between the two orders.
  VyrQelStObject* face = FaceHolding(grid.faces, {grid.Corner(a), grid.Corner(b), grid.Corner(c), grid.Corner(d)});
  const std::vector<VyrQelStNode*> q = face ? CornersOf(face, 4) : std::vector<VyrQelStNode*>{};
  if (q.size() != 4)
    return VYR_FAIL("a face of a solid to split is missing");
  // Gives 4 for a node that is not a corner of the face, hence the tests against 3.
  auto corner = [&](const VyrQelStNode* node) {
    return static_cast<int>(std::find(q.begin(), q.end(), node) - q.begin());
  };
  // The face's first edge runs along a-b (or its opposite) or along a-d.
  const int qa = corner(grid.Corner(a));
  const int qb = corner(grid.Corner(b));
  if (qa > 3 || qb > 3)
    return VYR_FAIL("a face of a solid to split does not hold its corners");
  // The face edge a-b is edge min(qa, qb) of the face, or edge 3 between its last and first nodes;
  // edges 0 and 2 run along the face's first direction.
  const int edgeAB = std::abs(qa - qb) == 3 ? 3 : std::min(qa, qb);
  // For example, qa = 2 and qb = 1 give edge 1, which is odd: a-b then runs along the face's
  // second direction, so `along` takes countAD and `across` countAB.
  const bool firstAlongAB = edgeAB % 2 == 0;
  const int along = firstAlongAB ? countAB : countAD;  // nodes along q0-q1, less one
  const int across = firstAlongAB ? countAD : countAB;
  // The place of each face corner q0 to q3 in the face's own grid. Neighbouring entries differ on
  // one axis only, so Along can walk each side.
  const std::array<Position, 4> frame = {Position{0, 0, 0, 0}, Position{along, 0, 0, 0}, Position{along, across, 0, 0},
                                         Position{0, across, 0, 0}};
  // Row by row along the first direction: with along = 3, the place (2, 1) has index 2 + 4 * 1 =
  // 6.
  auto index = [&](const Position& p) { return p[0] + (along + 1) * p[1]; };

  // The nodes are laid out in the face's own frame, not the element's, so whichever element comes
  // first, the next one can read them with its own qa, qb and qd.
  if (!_faceNodes.Holds(face))
  {
    std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>((along + 1) * (across + 1)), nullptr);
    for (int s = 0; s < 4; ++s)
    {
      const int t = (s + 1) % 4;
      // The four edges must be in the edge store before the face is divided. A missing one ends
      // the call, since the inner nodes are built from the border.
      VyrQelStEdge* edge = EdgeBetween(grid.edges, q[static_cast<std::size_t>(s)], q[static_cast<std::size_t>(t)]);
      const int count = s % 2 == 0 ? along : across;
      std::vector<VyrQelStNode*> onEdge = edge ? _edgeNodes.Read(edge, count + 1) : std::vector<VyrQelStNode*>{};
      if (static_cast<int>(onEdge.size()) != count + 1)
        return VYR_FAIL("an edge of a face to divide is not divided");
      if (edge->GetStartNode() != q[static_cast<std::size_t>(s)])
        std::reverse(onEdge.begin(), onEdge.end());
      // Both ends are included, so each corner is written by two sides, with the same node.
      for (int step = 0; step <= count; ++step)
        nodes[static_cast<std::size_t>(index(Along(frame[static_cast<std::size_t>(s)], frame[static_cast<std::size_t>(t)],
                                                   step, count)))] = onEdge[static_cast<std::size_t>(step)];
    }
    // Each inner node comes from the two border nodes of its column and the two of its row, never
    // from another inner node, so the order of the loops has no effect on the result.
    for (int j = 1; j < across; ++j)
      for (int i = 1; i < along; ++i)
      {
        VyrQelStNode* inner = CreateNodeAtLinesMidpoint(
            {nodes[static_cast<std::size_t>(index({i, 0, 0, 0}))], nodes[static_cast<std::size_t>(index({i, across, 0, 0}))],
             nodes[static_cast<std::size_t>(index({0, j, 0, 0}))], nodes[static_cast<std::size_t>(index({along, j, 0, 0}))]});
        if (!inner)
          return VYR_FAIL("an inner node of a divided face cannot be made");
        nodes[static_cast<std::size_t>(index({i, j, 0, 0}))] = inner;
      }
    // Stored only once the whole grid is filled. A failure above returns first and leaves no
    // half-filled face in the store.
    VYR_TRY(_faceNodes.Append(face, nodes));
  }

  // The face's grid read into the element's, from corner a.
  const std::vector<VyrQelStNode*> nodes = _faceNodes.Read(face, (along + 1) * (across + 1));
  if (nodes.empty())
    return VYR_FAIL("a divided face holds another number of nodes");
  const int qd = corner(grid.Corner(d));
  // Each element step is turned into a face step. With qa = 1, qb = 0, qd = 2, countAB = 3 and
  // countAD = 2, the node u = 1, v = 1 lies at (3 - 1, 0 + 1) = (2, 1) in the face, index 6. The
  // border is written too, with the nodes its edges hold.
  for (int v = 0; v <= countAD; ++v)
    for (int u = 0; u <= countAB; ++u)
    {
      Position inFace{};
      Position inElement{};
      for (std::size_t x = 0; x < inFace.size(); ++x)
      {
        inFace[x] = frame[static_cast<std::size_t>(qa)][x] +
                    u * (frame[static_cast<std::size_t>(qb)][x] - frame[static_cast<std::size_t>(qa)][x]) / countAB +
                    v * (frame[static_cast<std::size_t>(qd)][x] - frame[static_cast<std::size_t>(qa)][x]) / countAD;
        inElement[x] = grid.Place(a)[x] + u * (grid.Place(b)[x] - grid.Place(a)[x]) / countAB +
                       v * (grid.Place(d)[x] - grid.Place(a)[x]) / countAD;
      }
      grid.At(inElement) = nodes[static_cast<std::size_t>(index(inFace))];
    }
  return S_OK;
}

// The element triangle a b c divided `count` times a side; the face's own grid runs row by row from
// its first edge.
HRESULT VyrQelInflate3DSplitter::FillTriangleFace(Grid& grid, int a, int b, int c, int count)
{
  VyrQelStObject* face = FaceHolding(grid.faces, {grid.Corner(a), grid.Corner(b), grid.Corner(c)});
  const std::vector<VyrQelStNode*> q = face ? CornersOf(face, 3) : std::vector<VyrQelStNode*>{};
  if (q.size() != 3)
    return VYR_FAIL("a triangle of a wedge to split is missing");
  using Weights = std::array<int, 3>;  // on the face's corners
  // The three weights add up to count and say how near a node is to each face corner: (count, 0,
  // 0) is q0 itself. The weight of q2 is the row, that of q1 the place in the row.
  auto index = [&](const Weights& w) { return TriangleIndex(w[2], w[1], count); };
  // Rows of count + 1 nodes down to 1: for count = 3 that is 4 * 5 / 2 = 10.
  const std::size_t size = static_cast<std::size_t>((count + 1) * (count + 2) / 2);

  if (!_faceNodes.Holds(face))
  {
    std::vector<VyrQelStNode*> nodes(size, nullptr);
    for (int s = 0; s < 3; ++s)
    {
      const int t = (s + 1) % 3;
      VyrQelStEdge* edge = EdgeBetween(grid.edges, q[static_cast<std::size_t>(s)], q[static_cast<std::size_t>(t)]);
      std::vector<VyrQelStNode*> onEdge = edge ? _edgeNodes.Read(edge, count + 1) : std::vector<VyrQelStNode*>{};
      if (static_cast<int>(onEdge.size()) != count + 1)
        return VYR_FAIL("an edge of a triangle to divide is not divided");
      if (edge->GetStartNode() != q[static_cast<std::size_t>(s)])
        std::reverse(onEdge.begin(), onEdge.end());
      for (int step = 0; step <= count; ++step)
      {
        // The weight of the corner opposite this side stays zero, which keeps the node on the
        // side.
        Weights w{};
        w[static_cast<std::size_t>(s)] = count - step;
        w[static_cast<std::size_t>(t)] = step;
        nodes[static_cast<std::size_t>(index(w))] = onEdge[static_cast<std::size_t>(step)];
      }
    }
    // Both loops start at 1 and i + r stays below count, so all three weights are at least 1.
    // Count 2 has no inner node, count 3 has the one at (1, 1, 1).
    for (int r = 1; r < count; ++r)
      for (int i = 1; i + r < count; ++i)
      {
        const Weights w{count - i - r, i, r};
        std::array<VyrQelStNode*, 6> ends{};
        // The three lines through the node along which one weight stays.
        for (std::size_t kept = 0; kept < 3; ++kept)
        {
          Weights from{};
          Weights to{};
          // Both ends have one zero weight, so they lie on the border and are filled already. For
          // w = (1, 1, 1) and kept = 0 the line runs from (1, 2, 0) to (1, 0, 2).
          from[kept] = to[kept] = w[kept];
          from[(kept + 1) % 3] = count - w[kept];
          to[(kept + 2) % 3] = count - w[kept];
          ends[2 * kept] = nodes[static_cast<std::size_t>(index(from))];
          ends[2 * kept + 1] = nodes[static_cast<std::size_t>(index(to))];
        }
        VyrQelStNode* inner = CreateNodeAtLinesCenter(ends);
        if (!inner)
          return VYR_FAIL("an inner node of a divided triangle cannot be made");
        nodes[static_cast<std::size_t>(index(w))] = inner;
      }
    VYR_TRY(_faceNodes.Append(face, nodes));
  }

  const std::vector<VyrQelStNode*> nodes = _faceNodes.Read(face, static_cast<int>(size));
  if (nodes.empty())
    return VYR_FAIL("a divided triangle holds another number of nodes");
  const std::array<int, 3> element = {a, b, c};
  std::array<std::size_t, 3> inFace{};  // the face corner of each element corner
  for (std::size_t e = 0; e < 3; ++e)
  {
    inFace[e] = static_cast<std::size_t>(std::find(q.begin(), q.end(), grid.Corner(element[e])) - q.begin());
    // The search gives 3 for a node that is not a corner of the face, which would index past the
    // weights.
    if (inFace[e] > 2)
      return VYR_FAIL("a triangle of a wedge does not hold its corners");
  }
  for (int r = 0; r <= count; ++r)
    for (int i = 0; i + r <= count; ++i)
    {
      // Weights on the element's corners a, b, c. Writing them through inFace reorders them for
      // the face's corners, whatever its start or turn.
      const std::array<int, 3> mine = {count - i - r, i, r};
      Weights w{};
      Position at{};
      for (std::size_t e = 0; e < 3; ++e)
      {
        w[inFace[e]] = mine[e];
        for (std::size_t x = 0; x < at.size(); ++x)
          at[x] += mine[e] * grid.Place(element[e])[x];
      }
      // Divided once, after the sum, because single terms may not divide evenly. With count 2,
      // weights 1, 1, 0 and a coordinate of 3 at all corners, (3 + 3) / 2 gives 3, while 3 / 2 + 3
      // / 2 would give 2.
      for (int& x : at)
        x /= count;
      grid.At(at) = nodes[static_cast<std::size_t>(index(w))];
    }
  return S_OK;
}

// Stores layers + 1 nodes from the edge's start to its end. The readers of the store rely on this
// order when they compare the start node to decide whether to reverse.
HRESULT VyrQelInflate3DSplitter::SplitEdge(VyrQelStEdge* edge, int layers)
{
  if (layers < 2 || !edge)
    return E_INVALIDARG;
  if (_edgeNodes.nodes.empty())
    return E_UNEXPECTED;
  VyrQelStNode* start = edge->GetStartNode();
  VyrQelStNode* end = edge->GetEndNode();
  if (!start || !end)
    return VYR_FAIL("an edge to divide has lost an end node");
  std::vector<VyrQelStNode*> nodes = {start};
  const double step = 1.0 / layers;
  double t = 0.0;
  for (int i = 1; i < layers; ++i)
  {
    // The fraction of the way from start to end: 4 layers make new nodes at 0.25, 0.5 and 0.75.
    // The end nodes are reused, not made again.
    t += step;
    VyrQelStNode* node = VyrQelInflate3DServices::CreateNodeBetween(start, end, _volume, t);
    if (!node)
      return VYR_FAIL("a node of a divided edge cannot be made");
    nodes.push_back(node);
  }
  nodes.push_back(end);
  return _edgeNodes.Append(edge, nodes);
}

// Needs the edge divided by SplitEdge first. Each piece between neighbouring nodes becomes an edge
// with its own mid node, so 3 layers give 4 nodes, 3 pieces and 3 mid nodes, kept in order from
// the edge's start.
HRESULT VyrQelInflate3DSplitter::SplitEdgeMidNodes(VyrQelStEdge* edge, int layers)
{
  if (!edge || !_edgeNodes.Holds(edge))
    return VYR_FAIL("the mid nodes of an edge that is not divided");
  if (_edgeMidNodes.nodes.empty() || !_volume || !_point)
    return E_UNEXPECTED;
  const std::vector<VyrQelStNode*> nodes = _edgeNodes.Read(edge, layers + 1);
  std::vector<VyrQelStNode*> mids;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
  {
    VyrQelStObject* ends[2] = {nodes[i], nodes[i + 1]};
    // The piece has to be new, because its mid node is made together with it here.
    if (VyrQelStEdge::Find(2, ends, nullptr))
      return VYR_FAIL("a piece of a divided edge exists already");
    VyrQelStNode* pair[2] = {nodes[i], nodes[i + 1]};
    VyrQelStEdge* piece = nullptr;
    if (FAILED(_volume->CreateEdge(2, pair, piece)) || !piece)
      return VYR_FAIL("a piece of a divided edge cannot be made");
    const VyrMathPoint a(nodes[i]->GetCoordinates());
    const VyrMathPoint b(nodes[i + 1]->GetCoordinates());
    const VyrMathPoint middle = a + 0.5 * (b - a);
    const double xyz[3] = {middle.GetX(), middle.GetY(), middle.GetZ()};
    // _point is one shared work object, set anew before each CreateIntNode call.
    _point->SetCoordinates(xyz);
    VyrQelStIntNode* inner = nullptr;
    if (FAILED(_volume->CreateIntNode(piece, _point.get(), inner)) || !inner)
      return VYR_FAIL("the mid node of a piece of a divided edge cannot be made");
    mids.push_back(inner);
  }
  return _edgeMidNodes.Append(edge, mids);
}

// Joins the inner nodes of two opposite divided edges by new edges, one per inner level, each with
// a mid node. `lower` and `upper` must list at least layers - 1 nodes without the edges' ends, in
// the same direction as bottom to top.
HRESULT VyrQelInflate3DSplitter::CreateFaceMidNodes(VyrQelStObject* face, VyrQelStNode* bottom, VyrQelStNode* top,
                                                    const std::vector<VyrQelStNode*>& lower,
                                                    const std::vector<VyrQelStNode*>& upper, int layers)
{
  if (!face || !bottom || !top || !_volume || !_point)
    return E_UNEXPECTED;
  const VyrMathPoint from(bottom->GetCoordinates());
  const VyrMathPoint to(top->GetCoordinates());
  std::vector<VyrQelStNode*> mids;
  const double step = 1.0 / layers;
  double t = 0.0;
  for (int l = 1; l < layers; ++l)
  {
    t += step;
    VyrQelStNode* pair[2] = {lower[static_cast<std::size_t>(l - 1)], upper[static_cast<std::size_t>(l - 1)]};
    VyrQelStEdge* piece = nullptr;
    if (!pair[0] || !pair[1] || FAILED(_volume->CreateEdge(2, pair, piece)) || !piece)
      return VYR_FAIL("an edge across a divided face cannot be made");
    // The mid node is placed on the line from bottom to top, not halfway between the pair's nodes.
    // With 3 layers the two nodes lie at 1/3 and 2/3 of that line.
    const VyrMathPoint at = from + t * (to - from);
    const double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
    _point->SetCoordinates(xyz);
    VyrQelStIntNode* inner = nullptr;
    if (FAILED(_volume->CreateIntNode(piece, _point.get(), inner)) || !inner)
      return VYR_FAIL("the mid node of an edge across a divided face cannot be made");
    mids.push_back(inner);
  }
  return _faceMidNodes.Append(face, mids);
}

HRESULT VyrQelInflate3DSplitter::CreateElement(const char* connectivity, std::vector<VyrQelStNode*> nodes,
                                               VyrQelStListOfObjects& output)
{
  // Each node is compared with those after it, so every pair is checked once, and a collapsed or
  // incomplete solid is refused before anything is made.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i] || std::find(nodes.begin() + static_cast<std::ptrdiff_t>(i) + 1, nodes.end(), nodes[i]) != nodes.end())
      return VYR_FAIL("a divided solid misses a node or holds one twice");
  VyrQelStObject* element = nullptr;
  VYR_TRY(_volume->CreateObject(VyrQelConnectivityServices::GetConnectivity(connectivity),
                                static_cast<int>(nodes.size()), nodes.data(), element, kReuse));
  if (!element)
    return VYR_FAIL("a divided solid cannot be made");
  return output.Add(element);
}

// Takes the ends in pairs, 0-1, 2-3 and 4-5, one pair per line. The node goes to the average of
// the points where the lines come closest to each other, two by two. Returns null on any failure,
// which FillTriangleFace turns into an error.
VyrQelStNode* VyrQelInflate3DSplitter::CreateNodeAtLinesCenter(const std::array<VyrQelStNode*, 6>& ends)
{
  std::array<VyrMathLine, 3> lines;
  VyrMathPoint mean(0.0, 0.0, 0.0);
  for (std::size_t l = 0; l < lines.size(); ++l)
  {
    if (!ends[2 * l] || !ends[2 * l + 1])
      return nullptr;
    const VyrMathPoint a(ends[2 * l]->GetCoordinates());
    const VyrMathPoint b(ends[2 * l + 1]->GetCoordinates());
    if ((b - a).SquareNorm() <= kSamePoint)
      return nullptr;
    lines[l] = VyrMathLine(a, b);
    // Points are averaged as vectors from the origin, each of the six ends with weight 1/6.
    mean = mean + (1.0 / 6.0) * (a - VyrMathPoint(0.0, 0.0, 0.0)) + (1.0 / 6.0) * (b - VyrMathPoint(0.0, 0.0, 0.0));
  }
  VyrMathVector sum(0.0, 0.0, 0.0);
  int found = 0;
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::size_t m = l + 1; m < lines.size(); ++m)
    {
      double distance = 0.0;
      double tl = 0.0;
      double tm = 0.0;
      // A pair of lines without a single closest pair of points adds nothing. Three regular pairs
      // give found = 6, two give 4, so the division below fits the points really summed.
      if (lines[l].DistanceTo(lines[m], distance, tl, tm) != kRegularCase)
        continue;
      sum += lines[l].EvalPoint(tl) - VyrMathPoint(0.0, 0.0, 0.0);
      sum += lines[m].EvalPoint(tm) - VyrMathPoint(0.0, 0.0, 0.0);
      found += 2;
    }
  // Lines of a valid element always cross; otherwise any point inside does, and the ends' mean is.
  const VyrMathPoint at = found > 0 ? VyrMathPoint(0.0, 0.0, 0.0) + (1.0 / found) * sum : mean;
  double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(_volume->CreateNode(xyz, node, 1)))
    return nullptr;
  return node;
}

// The first two ends make one line, the last two the other; FillQuadFace passes the column's ends
// and then the row's. Returns null when an end is missing, a line has no length or the midpoint
// cannot be computed.
VyrQelStNode* VyrQelInflate3DSplitter::CreateNodeAtLinesMidpoint(const std::array<VyrQelStNode*, 4>& ends)
{
  for (VyrQelStNode* end : ends)
    if (!end)
      return nullptr;
  const VyrMathPoint a(ends[0]->GetCoordinates());
  const VyrMathPoint b(ends[1]->GetCoordinates());
  const VyrMathPoint c(ends[2]->GetCoordinates());
  const VyrMathPoint d(ends[3]->GetCoordinates());
  if ((b - a).SquareNorm() <= kSamePoint || (d - c).SquareNorm() <= kSamePoint)
    return nullptr;
  VyrMathPoint midpoint;
  if (FAILED(VyrQelInflate3DServices::ComputeLinesMidpoint(VyrMathLine(a, b), VyrMathLine(c, d), midpoint)))
    return nullptr;
  double xyz[3] = {midpoint.GetX(), midpoint.GetY(), midpoint.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(_volume->CreateNode(xyz, node, 1)))
    return nullptr;
  return node;
}
