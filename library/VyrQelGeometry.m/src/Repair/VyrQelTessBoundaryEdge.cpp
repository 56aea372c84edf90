// The boundary edges of a hole: their ring, their node and triangle, and their geometry.
#include "VyrQelTessBoundaryEdge.h"

#include "VyrFatalError.h"
#include "VyrMathVector.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessBoundaryEdge";
}  // namespace

// With a null `ring` the edge stays a ring of one, linked to itself. Otherwise it goes in just
// before `ring`, so repeated calls with the same head keep the order of creation. The four link
// assignments must run in this order: `ring->_previous` is read twice before the last line
// overwrites it.
VyrQelTessBoundaryEdge::VyrQelTessBoundaryEdge(VyrQelTessBoundaryEdge* ring, VyrQelTessTriangle* triangle,
                                               int sideNumber)
  : _previous(this), _next(this)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessBoundaryEdge");
  Init(triangle, sideNumber);
  if (ring)
  {
    // At the end of the ring that starts at `ring`: just before it.
    _previous = ring->_previous;
    _next = ring;
    ring->_previous->_next = this;
    ring->_previous = this;
  }
}

VyrQelTessBoundaryEdge::~VyrQelTessBoundaryEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessBoundaryEdge");
  // The neighbours close up over the gap, so any edge can be deleted from the middle of a ring. A
  // caller that holds this edge as the head of its ring must pick another head first.
  _previous->_next = _next;
  _next->_previous = _previous;
  _previous = _next = this;
}

// Side numbers passed in count from 1, while `_side` counts from 0; 0 means no new side.
// `Init(nullptr, 0)` therefore keeps the face, triangle and side and just reads the geometry
// again, which is needed after a node of the edge has moved. A triangle with side number 0 is
// recorded without geometry.
void VyrQelTessBoundaryEdge::Init(VyrQelTessTriangle* triangle, int sideNumber)
{
  if (triangle)
  {
    _face = triangle->face;
    if (!_face)
      VyrFatalErrorSimple("_Face", kSource, __LINE__);
    // The triangle is kept as an index, not a pointer, so the edge still finds it after the face's
    // triangle array has moved.
    _triangleIndex = static_cast<int>(triangle - _face->GetTriangles());
    if (_triangleIndex < 0 || _triangleIndex >= _face->GetNumberOfTriangles())
      VyrFatalErrorSimple("_NuTria >= 0 && _NuTria< _Face -> GetNumberOfTriangles ()", kSource, __LINE__);
    if (sideNumber == 0)
      return;
  }
  if (sideNumber != 0)
    _side = sideNumber - 1;
  if (_side < 0)
    return;
  VyrQelTessTriangle* own = GetTriangle();
  if (!own)
    return;
  // The edge runs against its triangle: side k goes from node k to node k + 1 in the triangle, but
  // from node k + 1 to node k in the ring. For `_side` 2 the edge starts at node 0 and ends at
  // node 2.
  const VyrQelTessNode* from = own->nodes[(_side + 1) % 3];
  const VyrQelTessNode* to = own->nodes[_side];
  if (!from || !to)
    return;
  _nodeIndex = static_cast<int>(from - _face->GetNodes());
  from->Position().GetCoord(_start);
  const VyrMathVector vector = to->Position() - from->Position();
  vector.GetCoord(_vector);
  _length = vector.Norm();
}

VyrQelTessTriangle* VyrQelTessBoundaryEdge::GetTriangle() const
{
  // An index that no longer fits the face gives null, so callers test the result before use.
  if (!_face || _triangleIndex < 0 || _triangleIndex >= _face->GetNumberOfTriangles())
    return nullptr;
  return &_face->GetTriangles()[_triangleIndex];
}

VyrQelTessNode* VyrQelTessBoundaryEdge::GetNode() const
{
  // A node given to SetNode takes precedence over the index, and Init does not clear it.
  if (_node)
    return _node;
  if (_nodeIndex < 0 || !_face)
    VyrFatalErrorSimple("_NuNod >= 0 && _Face", kSource, __LINE__);
  return &_face->GetNodes()[_nodeIndex];
}

void VyrQelTessBoundaryEdge::SetNode(VyrQelTessNode* node)
{
  if (!node)
    VyrFatalErrorSimple("Node", kSource, __LINE__);
  _node = node;
}

// -- Local edits ---------------------------------------------------------------------------------------

namespace
{
constexpr int kBallGrowth = 100;          // records added to a fan array at a time
constexpr double kNoNormal = 1e-10;       // a triangle normal shorter than this has no direction

int Next(int k)
{
  return (k + 1) % 3;
}

int Previous(int k)
{
  return (k + 2) % 3;
}

// The array comes from `realloc`, so whoever receives it from GetBall has to release it with
// `free`. The first call starts from a null list, which `realloc` treats as a plain allocation.
void Push(VyrQelTessBoundaryEdge::BallEntry*& list, int& count, int& capacity, VyrQelTessTriangle* triangle,
          int side, int number)
{
  if (count >= capacity)
  {
    capacity += kBallGrowth;
    auto* grown = static_cast<VyrQelTessBoundaryEdge::BallEntry*>(
      std::realloc(list, sizeof(VyrQelTessBoundaryEdge::BallEntry) * static_cast<std::size_t>(capacity)));
    if (!grown)
      VyrFatalErrorSimple("ball", kSource, __LINE__);
    list = grown;
  }
  list[count++] = {triangle, side, number};
}

// The position in a triangle of the node of that number, or -1.
int IndexOf(const VyrQelTessTriangle* triangle, int number)
{
  // Nodes are compared by number, not by address, because two faces can each hold their own copy
  // of the same node.
  for (int i = 0; i < 3; ++i)
    if (triangle->nodes[i] && triangle->nodes[i]->number == number)
      return i;
  return -1;
}
}  // namespace

double VyrQelTessBoundaryEdge::ScoreMove(const BallEntry* fan, int count, const VyrQelTessTriangle* skip,
                                         const double from[3], const double to[3])
{
  // The start value lies above any cosine, so a fan with nothing to measure scores 2 and counts as
  // free to move.
  double score = 2.0;
  const VyrMathVector before(from);
  const VyrMathVector after(to);
  for (int r = 0; r < count; ++r)
  {
    const VyrQelTessTriangle* triangle = fan[r].triangle;
    if (!triangle || triangle == skip)
      continue;
    const int i = fan[r].side;
    const VyrMathVector q = triangle->nodes[i]->Position();
    const VyrMathVector o = triangle->nodes[Previous(i)]->Position();
    const VyrMathVector normalBefore = (before - q) ^ (o - q);
    const VyrMathVector normalAfter = (after - q) ^ (o - q);
    // A triangle that is already flat has no direction to lose, so it does not stand in the way of
    // a move.
    if (normalBefore.Norm() <= kNoNormal)
      continue;
    // One triangle flattened by the move is enough to refuse it, whatever the others score.
    if (normalAfter.Norm() < kNoNormal)
      return -1.0;
    score = std::min(score, (normalBefore * normalAfter) / (normalBefore.Norm() * normalAfter.Norm()));
  }
  return score;
}

// The record's side ends at the fan's node, so the node to move is the one after it. Triangles in
// one face may share that node; writing the same position and number again does no harm. The
// number changes together with the position, since the walks recognise nodes by number.
void VyrQelTessBoundaryEdge::MoveFan(const BallEntry* fan, int count, const VyrQelTessTriangle* skip,
                                     const double to[3], int number)
{
  for (int r = 0; r < count; ++r)
  {
    VyrQelTessTriangle* triangle = fan[r].triangle;
    if (!triangle || triangle == skip)
      continue;
    VyrQelTessNode* node = triangle->nodes[Next(fan[r].side)];
    if (!node)
      continue;
    node->SetPosition(VyrMathVector(to));
    node->number = number;
    triangle->face->NoteChange();
  }
}

// Collects the triangles around the edge's start node. Each record also carries the number of the
// outer node on its side, and a closing record without a triangle carries the last one, so a plain
// fan of 3 triangles gives 4 records. Record 0 names the edge's end and the last record the start
// of the previous edge; CondenseNodes and Collapse rely on this order. The caller frees the list;
// without a triangle it is null and the count 0.
int VyrQelTessBoundaryEdge::GetBall(BallEntry*& list) const
{
  list = nullptr;
  int count = 0;
  int capacity = 0;
  VyrQelTessTriangle* first = GetTriangle();
  if (!first || _side < 0 || !first->nodes[Next(_side)])
    return 0;
  const int centre = first->nodes[Next(_side)]->number;

  // Forwards from the edge's triangle: each record is a triangle and its side that ends at the node;
  // the walk crosses the side that starts there, until the other side of the hole.
  VyrQelTessTriangle* triangle = first;
  int side = _side;
  VyrQelTessTriangle* last = first;
  int lastSide = side;
  while (triangle)
  {
    Push(list, count, capacity, triangle, side, triangle->nodes[side]->number);
    last = triangle;
    lastSide = side;
    VyrQelTessTriangle* neighbour = triangle->GetNextAnEdgeInAdjacency(Next(side));
    // Coming back to the first triangle means the node is surrounded on all sides; without this
    // test the walk would not end.
    if (!neighbour || neighbour == first)
      break;
    const int at = IndexOf(neighbour, centre);
    if (at < 0)
      break;
    // The side that ends at the node is the one before it: a node at position 0 is reached by side
    // 2.
    side = at == 0 ? 2 : (at == 1 ? 0 : 1);
    triangle = neighbour;
  }
  Push(list, count, capacity, nullptr, -1, last->nodes[Previous(lastSide)]->number);

  // An open fan (a node where the surface is not a disc): the other part, walked back from the
  // previous edge's triangle, goes after the separator in reverse order.
  VyrQelTessTriangle* back = _previous ? _previous->GetTriangle() : nullptr;
  // In a plain fan the walk ends on the previous edge's triangle. If it ended elsewhere, the
  // triangles at the previous edge have not been visited yet.
  if (_previous && back != last)
  {
    if (!back)
      VyrFatalErrorSimple("tri", kSource, __LINE__);
    std::vector<BallEntry> walk;
    // The closing record is put in first because the walk is copied out in reverse, which makes it
    // the last of the list again.
    walk.push_back({nullptr, -1, back->nodes[Next(_previous->_side)]->number});
    VyrQelTessTriangle* current = back;
    while (current)
    {
      const int at = IndexOf(current, centre);
      if (at < 0)
        break;
      const int ending = Previous(at);
      walk.push_back({current, ending, current->nodes[ending]->number});
      VyrQelTessTriangle* neighbour = current->GetNextAnEdgeInAdjacency(ending);
      if (!neighbour || neighbour == back || neighbour == first)
        break;
      current = neighbour;
    }
    for (auto entry = walk.rbegin(); entry != walk.rend(); ++entry)
      Push(list, count, capacity, entry->triangle, entry->side, entry->number);
  }
  return count;
}

// Cuts the edge and its triangle at the given node. This edge keeps its end and now starts at the
// new node; the returned edge runs from the old start to the new node and comes before it in the
// ring.
VyrQelTessBoundaryEdge* VyrQelTessBoundaryEdge::Split(const VyrQelTessNode& nodeData)
{
  const int k = _side;
  VyrQelTessNode* node = nullptr;
  VyrQelTessTriangle* added = nullptr;
  if (!_face || k < 0)
    VyrFatalErrorSimple("Node && oldtri && newtri", kSource, __LINE__);
  _face->Extend(node, added);
  // The triangle is looked up after Extend has made the new records, so no pointer is held while
  // the face grows.
  VyrQelTessTriangle* triangle = GetTriangle();
  if (!node || !triangle || !added)
    VyrFatalErrorSimple("Node && oldtri && newtri", kSource, __LINE__);
  if (!triangle->nodes[k] || !triangle->nodes[Next(k)])
    VyrFatalErrorSimple("nod1 && nod2", kSource, __LINE__);
  *node = nodeData;

  // The new triangle takes the far part of the triangle, beyond the new node.
  VyrQelTessNode* far = triangle->nodes[Next(k)];
  VyrQelTessNode* opposite = triangle->nodes[Previous(k)];
  int code = 0;
  // The neighbour and its side code are read before the link is cut, because the new triangle
  // takes this link over on its side 1.
  VyrQelTessTriangle* across = triangle->GetNextAnEdgeInAdjacency(Next(k), &code);
  triangle->RemoveFromAdjacency(Next(k));
  added->face = _face;
  added->nodes[0] = node;
  added->nodes[1] = far;
  added->nodes[2] = opposite;
  added->ClearAdjacencies();
  if (across)
    added->AddInAdjacency(1, across, code);
  triangle->nodes[Next(k)] = node;
  _face->ReleaseSideLookup();
  added->AddInAdjacency(2, triangle, Next(k));
  triangle->mark = static_cast<std::int32_t>(VyrQelTessTriangleMark::SplitEdge);
  added->mark = static_cast<std::int32_t>(VyrQelTessTriangleMark::SplitEdge);

  // The new boundary edge runs from the old node to the new one, just before this edge.
  VyrQelTessBoundaryEdge* previous = _previous;
  // This has to be settled before the new edge is created, as its constructor changes `_previous`.
  const bool previousOnTriangle = previous != this && previous->_face == _face &&
                                  previous->_triangleIndex == _triangleIndex;
  auto* edge = new VyrQelTessBoundaryEdge(this, added, 1);
  Init(nullptr, 0);
  if (previousOnTriangle)
    previous->Init(added, 2);
  return edge;
}

// Shrinks the edge to one node, A being its start and B its end, and removes its triangle. A
// result of 1 means that the edge has deleted itself and must not be used again; 0 means that
// nothing was changed. Mode 0 skips the scoring and keeps A.
int VyrQelTessBoundaryEdge::Collapse(int mode)
{
  if (!_previous)
    VyrFatalErrorSimple("edge0", kSource, __LINE__);
  VyrQelTessTriangle* triangle = GetTriangle();
  if (!triangle)
    VyrFatalErrorSimple("trid", kSource, __LINE__);
  if (!_next)
    VyrFatalErrorSimple("edge2", kSource, __LINE__);
  const int k = _side;
  const bool alone = _next == this;

  BallEntry* aroundA = nullptr;
  BallEntry* aroundB = nullptr;
  const int countA = GetBall(aroundA);
  const int countB = alone ? 0 : _next->GetBall(aroundB);
  double startA[3] = {_start[0], _start[1], _start[2]};
  double startB[3];
  // In a ring of one, the next edge is this edge itself, so its start would give A again; B is
  // read from the triangle.
  if (alone)
    triangle->nodes[k]->Position().GetCoord(startB);
  else
    for (int c = 0; c < 3; ++c)
      startB[c] = _next->_start[c];

  double moveA = 2.0;  // A onto B
  double moveB = 2.0;  // B onto A
  if (mode == 0)
    moveB = 3.0;
  else
  {
    // The higher score is the gentler move and wins; on a tie B goes onto A. With scores of 0.4
    // for A and 0.9 for B, B moves. The triangle that disappears is left out of both scores.
    moveA = alone ? 3.0 : ScoreMove(aroundA, countA, triangle, startA, startB);
    moveB = ScoreMove(aroundB, countB, triangle, startB, startA);
  }
  if (moveA < 0.0 && moveB < 0.0)
  {
    std::free(aroundA);
    std::free(aroundB);
    return 0;
  }
  // Both numbers are read before the move, since MoveFan may renumber nodes this triangle shares.
  const int numberA = triangle->nodes[Next(k)]->number;
  const int numberB = triangle->nodes[k]->number;
  if (moveA <= moveB)
    MoveFan(aroundB, countB, triangle, startA, numberA);
  else
    MoveFan(aroundA, countA, triangle, startB, numberB);

  // The triangle goes: its two other neighbours become each other's.
  int code1 = 0;
  int code2 = 0;
  VyrQelTessTriangle* neighbour1 = triangle->GetNextAnEdgeInAdjacency(Previous(k), &code1);
  VyrQelTessTriangle* neighbour2 = triangle->GetNextAnEdgeInAdjacency(Next(k), &code2);
  triangle->RemoveFromAdjacency(Previous(k));
  triangle->RemoveFromAdjacency(Next(k));
  if (neighbour1 && neighbour2)
    neighbour1->AddInAdjacency(code1, neighbour2, code2);

  // One edge of the ring touches the moved node besides this one: the next edge starts at B, the
  // previous one ends at A. Its stored geometry is read again.
  if (moveA <= moveB)
    _next->Init(nullptr, 0);
  else
    _previous->Init(nullptr, 0);
  auto onTriangle = [this](const VyrQelTessBoundaryEdge* edge) {
    return edge != this && edge->_face == _face && edge->_triangleIndex == _triangleIndex;
  };
  // A fan record's side ends at the fan's node, so a boundary edge on it leaves that node: the
  // next edge leaves A, but the previous edge comes into B, on the side after the record's.
  if (onTriangle(_next) && countA > 1 && aroundA[1].triangle)
    _next->Init(aroundA[1].triangle, aroundA[1].side + 1);
  else if (onTriangle(_previous) && countB >= 3 && aroundB[countB - 3].triangle)
    _previous->Init(aroundB[countB - 3].triangle, Next(aroundB[countB - 3].side) + 1);

  // The neighbouring edges must have left the triangle by now, and this edge must still exist,
  // because DeleteTriangle receives it.
  _face->DeleteTriangle(this);
  std::free(aroundA);
  std::free(aroundB);
  delete this;
  return 1;
}
