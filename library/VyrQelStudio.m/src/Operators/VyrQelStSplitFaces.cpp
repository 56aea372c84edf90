// The split-faces operator: its path, the sides of the cut and its small services.
#include "VyrQelStSplitFaces.h"

#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
// The repair around a node after the cut moved or created it.
constexpr VyrQelStMoveNode::Mode kLocalRepair{5, 0, 1, 0, 0};

bool IsEdge(const VyrQelStObject* object) { return object && object->GetDimension() == 1; }

// The cast is unchecked: the caller must know that the entry is a node.
VyrQelStNode* NodeAt(VyrQelStListOfObjects& list, int i) { return static_cast<VyrQelStNode*>(list[i]); }

// First and Last need a list that is not empty; IsEndOf checks this before calling them.
VyrQelStNode* First(VyrQelStListOfObjects& list) { return NodeAt(list, 0); }
VyrQelStNode* Last(VyrQelStListOfObjects& list) { return NodeAt(list, list.GetNumberOf() - 1); }

// Whether the node is the first or the last node of a side.
bool IsEndOf(VyrQelStListOfObjects& side, const VyrQelStNode* node)
{
  return side.GetNumberOf() > 0 && node && (First(side) == node || Last(side) == node);
}

bool Joined(VyrQelStNode* first, VyrQelStNode* second)
{
  if (!first || !second)
    return false;
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr) != nullptr;
}

// One face means that the edge lies on the border of the mesh, which the tests of the path's ends
// rely on.
int NumberOfFaces(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2 ? 1 : 0;
  return count;
}

void FacesOf(const VyrQelStObject* edge, VyrQelStListOfObjects& faces)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      faces.Add(sons[i]);
}

bool ShareAFace(VyrQelStObject* first, VyrQelStObject* second)
{
  VyrQelStObject* face = nullptr;
  return VyrQelStudioOfMeshServices::GetCommonFace(first, second, face) == S_OK && face;
}

// The face of the end edge that does not hold the neighbouring path object: 1 found, 0 none, 2 several.
int OuterFace(VyrQelStObject* end, VyrQelStObject* neighbour, VyrQelStObject*& outer)
{
  outer = nullptr;
  VyrQelStListOfObjects faces(4);
  FacesOf(end, faces);
  VyrQelStListOfObjects near(10);
  if (neighbour)
    neighbour->GetAllElements(near);
  int count = 0;
  for (VyrQelStObject* face : faces)
    if (!near.IsIn(face))
    {
      if (++count == 1)
        outer = face;
    }
  return count > 1 ? 2 : count;
}

// The first node of the face that is not a node of the edge.
VyrQelStNode* NodeOffEdge(VyrQelStObject* face, VyrQelStObject* edge)
{
  VyrQelStListOfObjects faceNodes(4);
  VyrQelStListOfObjects edgeNodes(2);
  if (FAILED(face->GetComposition(faceNodes)) || FAILED(edge->GetComposition(edgeNodes)))
    return nullptr;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(faceNodes))
    if (!edgeNodes.IsIn(node))
      return node;
  return nullptr;
}

// A list of 1, 2, 3 becomes 1, 3, 2; shorter lists than two are left as they are.
void ExchangeLastTwo(VyrQelStListOfObjects& list)
{
  const int n = list.GetNumberOf();
  if (n < 2)
    return;
  VyrQelStObject* last = list[n - 1];
  list.Replace(n - 1, list[n - 2]);
  list.Replace(n - 2, last);
}
}  // namespace

VyrQelStSplitFaces::VyrQelStSplitFaces(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _Studio(studio),
      _Path(std::make_unique<VyrQelStListOfObjects>(10)),
      _Mode(mode),
      _SideARecords(std::make_unique<VyrQelStListOfObjects>(10)),
      _SideBRecords(std::make_unique<VyrQelStListOfObjects>(10)),
      _MiddleRecords(std::make_unique<VyrQelStListOfObjects>(10)),
      _SideANodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _SideBNodes(std::make_unique<VyrQelStListOfObjects>(10))
{
}

// The studio and the end nodes are only let go here, not deleted; the lists are released by their
// unique pointers.
VyrQelStSplitFaces::~VyrQelStSplitFaces()
{
  _Studio = nullptr;
  _Start = nullptr;
  _End = nullptr;
}

// Starts a new cut: the sides and the records of the previous one are emptied before anything
// else, so nothing carries over. An empty path leaves the operator without ends.
void VyrQelStSplitFaces::SetPath(VyrQelStNode* start, VyrQelStListOfObjects& path, VyrQelStNode* end)
{
  _Start = nullptr;
  _End = nullptr;
  _Loop = 0;
  _Path->Reset();
  _SideARecords->Reset();
  _SideBRecords->Reset();
  _MiddleRecords->Reset();
  _SideANodes->Reset();
  _SideBNodes->Reset();
  const int n = path.GetNumberOf();
  if (n == 0)
    return;
  _Start = start;
  _End = end;
  _Path->Add(path);
  // The path closes on itself when its first and last edges border a common face. At least three
  // objects are needed, because two successive edges of any row already share a face.
  if (n >= 3 && IsEdge(path[0]) && IsEdge(path[n - 1]) && ShareAFace(path[0], path[n - 1]))
    _Loop = 1;
}

// Sorts the nodes of the path's edges on two sides, A and B, by following the edges in path order.
// Each new edge is placed relative to the ends of the sides built so far, so the order of the path
// matters. After an edge that cannot be placed the loop goes on, but the result stays a failure.
HRESULT VyrQelStSplitFaces::ClassifyNodesOfEdges()
{
  VyrQelStListOfObjects& a = *_SideANodes;
  VyrQelStListOfObjects& b = *_SideBNodes;
  a.Reset();
  b.Reset();
  if (_Path->GetNumberOf() == 0)
    return S_FALSE;
  HRESULT result = S_OK;
  bool first = true;
  for (VyrQelStObject* object : *_Path)
  {
    if (!IsEdge(object))
      continue;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    VyrQelStNode* p = edge->GetStartNode();
    VyrQelStNode* q = edge->GetEndNode();
    if (!p || !q)
    {
      result = E_UNEXPECTED;
      continue;
    }
    // The first edge fixes which side is which; later edges only follow this choice.
    if (first)
    {
      first = false;
      a.Add(p);
      b.Add(q);
      continue;
    }
    // Both nodes are already ends of opposite sides, as with an edge closing a loop, so there is
    // nothing to add.
    if ((IsEndOf(a, p) && IsEndOf(b, q)) || (IsEndOf(b, p) && IsEndOf(a, q)))
      continue;
    // One node is known, so the other belongs on the opposite side. After edge 1-2 the sides are A
    // = 1 and B = 2; edge 3-2 puts 3 on A, and edge 3-4 then puts 4 on B. A shared node is not
    // added again.
    if (IsEndOf(b, q))
      a.Add(p);
    else if (IsEndOf(a, q))
      b.Add(p);
    else if (IsEndOf(b, p))
      a.Add(q);
    else if (IsEndOf(a, p))
      b.Add(q);
    else
    {
      // Neither node is known: the mesh edges to the first, then to the last, nodes of the sides decide.
      bool placed = false;
      for (int pair = 0; pair < 2 && !placed; ++pair)
      {
        VyrQelStNode* towardsA = pair == 0 ? First(a) : Last(a);
        VyrQelStNode* towardsB = pair == 0 ? First(b) : Last(b);
        // Both ways round are tried. With A ending at 3 and B at 4, edge 5-6 puts 5 on A and 6 on
        // B if the mesh has edges 5-3 and 6-4.
        for (int k = 0; k < 2 && !placed; ++k)
        {
          VyrQelStNode* x = k == 0 ? p : q;
          VyrQelStNode* y = k == 0 ? q : p;
          if (Joined(x, towardsA) && Joined(y, towardsB))
          {
            a.Add(x);
            b.Add(y);
            placed = true;
          }
        }
      }
      if (!placed)
        result = E_FAIL;
    }
  }
  return result;
}

// Returns 0 when the path can be cut, 1 when its shape does not allow it, and a failure when the
// sides or the faces contradict each other. It also rebuilds the two side lists, which
// ClassifyNodesOfSplit reads. A list given by the caller replaces the path and its end nodes for
// the shape tests, but the sides still come from the stored path.
HRESULT VyrQelStSplitFaces::IsReadyToSplit(VyrQelStListOfObjects* list)
{
  if (FAILED(ClassifyNodesOfEdges()))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelStSplitFaces: the nodes of the path cannot be sorted on two sides\n");
    return VYR_FAIL("the nodes of the path cannot be sorted on two sides");
  }
  VyrQelStListOfObjects full(10);
  if (list)
    full.Add(*list);
  else
  {
    if (_Start)
      full.Add(_Start);
    full.Add(*_Path);
    if (_End)
      full.Add(_End);
  }
  const int n = full.GetNumberOf();
  if (n < 2)
    return 1;

  // Two inner path edges bound the face between them; a third one on the same face is no row.
  VyrQelStListOfObjects faces(20);
  for (int i = 1; i < n - 1; ++i)
  {
    if (!IsEdge(full[i]))
      return 1;
    FacesOf(full[i], faces);
  }
  // A face was added once for each inner edge bordering it, so its number of occurrences is the
  // number of inner edges on it. Two is the normal crossing, in by one edge and out by another.
  for (VyrQelStObject* face : faces)
  {
    int count = 0;
    for (VyrQelStObject* other : faces)
      count += other == face ? 1 : 0;
    if (count >= 3)
      return VYR_FAIL("a face is crossed more than twice by the path");
  }

  VyrQelStObject* head = full[0];
  VyrQelStObject* tail = full[n - 1];
  if (!head || !tail)
    return 1;
  const bool headNode = head->GetDimension() == 0;
  const bool tailNode = tail->GetDimension() == 0;
  // A cut that starts and stops at nodes needs no condition on its ends.
  if (headNode && tailNode)
    return 0;
  if (IsEdge(head) && IsEdge(tail))
  {
    if (ShareAFace(head, tail))
      return 0;
    // Two end edges either close the path through a common face or must both lie on the border,
    // where no face beyond them would be left half cut.
    return NumberOfFaces(head) == 1 && NumberOfFaces(tail) == 1 ? 0 : 1;
  }
  VyrQelStObject* edgeEnd = IsEdge(head) ? head : (IsEdge(tail) ? tail : nullptr);
  return edgeEnd && NumberOfFaces(edgeEnd) == 1 ? 0 : 1;
}

// Records one split edge as three entries at the same position: its node on A, its node on B and
// the new node between them. The sides must have been sorted before. The arguments may come in
// either order; if they do not lie on opposite sides nothing is recorded.
HRESULT VyrQelStSplitFaces::ClassifyNodesOfSplit(VyrQelStNode* first, VyrQelStNode* second, VyrQelStNode* newNode,
                                                 int swap)
{
  if (!first || !second || !newNode)
    return E_INVALIDARG;
  VyrQelStNode* onA = nullptr;
  VyrQelStNode* onB = nullptr;
  if (_SideANodes->IsIn(first))
  {
    if (!_SideBNodes->IsIn(second))
      return VYR_FAIL("the nodes of the split do not lie on the two sides");
    onA = first;
    onB = second;
  }
  else
  {
    if (!_SideANodes->IsIn(second) || !_SideBNodes->IsIn(first))
      return VYR_FAIL("the nodes of the split do not lie on the two sides");
    onA = second;
    onB = first;
  }
  _SideARecords->Add(onA);
  _SideBRecords->Add(onB);
  _MiddleRecords->Add(newNode);
  // The three lists change together, since MoveMiddleNodes pairs them by position.
  if (swap && _MiddleRecords->GetNumberOf() >= 2)
  {
    ExchangeLastTwo(*_SideARecords);
    ExchangeLastTwo(*_SideBRecords);
    ExchangeLastTwo(*_MiddleRecords);
  }
  return S_OK;
}

// Separates two nodes into the one that is in the list and the one that is not. It fails when both
// are in or both are out; one output may then be set, so they count only with S_OK.
HRESULT VyrQelStSplitFaces::SortNodes(VyrQelStListOfObjects& list, VyrQelStListOfObjects& twoNodes,
                                      VyrQelStNode*& inList, VyrQelStNode*& notInList)
{
  inList = nullptr;
  notInList = nullptr;
  if (twoNodes.GetNumberOf() > 2)
    return E_INVALIDARG;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(twoNodes))
  {
    if (list.IsIn(node))
      inList = node;
    else
      notInList = node;
  }
  return inList && notInList ? S_OK : E_FAIL;
}

// Counts the objects of the second list that the first lacks, and not the reverse: with 1, 2 and
// 2, 3, 4 the result is 2. An object missing from the first list counts as often as it occurs in
// the second.
int VyrQelStSplitFaces::CompareLists(VyrQelStListOfObjects& first, VyrQelStListOfObjects& second)
{
  int count = 0;
  for (VyrQelStObject* object : second)
    count += first.IsIn(object) ? 0 : 1;
  return count;
}

VyrQelStEdge* VyrQelStSplitFaces::GetOppositeEdge(VyrQelStFace* quadrangle, VyrQelStFace* neighbour)
{
  if (!quadrangle || !neighbour || quadrangle->GetNbOfFathers() != 4)
    return nullptr;
  VyrQelStEdge* shared = quadrangle->GetCommonEdge(neighbour, nullptr);
  if (!shared)
    return nullptr;
  VyrQelStNode* p = shared->GetStartNode();
  VyrQelStNode* q = shared->GetEndNode();
  VyrQelStEdge* left = nullptr;
  int count = 0;
  short n = 0;
  VyrQelStObject** edges = quadrangle->GetFathers(n);
  for (int i = 0; edges && i < n; ++i)
  {
    auto* edge = static_cast<VyrQelStEdge*>(edges[i]);
    if (!edge || edge == shared)
      continue;
    // The opposite edge touches neither node of the shared one. In quadrangle 1-2-3-4 with 1-2
    // shared, 2-3 and 4-1 are dropped and 3-4 remains.
    if (edge->IsAFather(p) || edge->IsAFather(q))
      continue;
    left = edge;
    ++count;
  }
  // Any number of remaining edges other than one gives no answer rather than an arbitrary edge.
  return count == 1 ? left : nullptr;
}

// Finds the face of the edge lying on the side away from the other edge. For edge 1-2 between
// triangles 1-2-3 and 1-2-4, and other edge 2-3, node 3 marks the near triangle and 1-2-4 is
// returned. The edge must have exactly two faces, so a border edge gives null.
VyrQelStFace* VyrQelStSplitFaces::GetOppositeFace(VyrQelStEdge* edge, VyrQelStEdge* other)
{
  if (!edge || !other)
    return nullptr;
  VyrQelStNode* p = edge->GetStartNode();
  VyrQelStNode* q = edge->GetEndNode();
  VyrQelStNode* c = nullptr;
  for (VyrQelStNode* node : {other->GetStartNode(), other->GetEndNode()})
    if (node && node != p && node != q)
    {
      c = node;
      break;
    }
  if (!p || !q || !c)
    return nullptr;
  VyrQelStListOfObjects faces(4);
  if (FAILED(p->GetCommonFaces(q, faces, static_cast<const VyrIQelStPartition*>(nullptr))) ||
      faces.GetNumberOf() != 2)
    return nullptr;
  VyrQelStListOfObjects beside(4);
  p->GetCommonFaces(c, beside, static_cast<const VyrIQelStPartition*>(nullptr));
  VyrQelStListOfObjects left(2);
  // Faces holding both p and c are on the side of the other edge; what is left must be a single
  // face.
  for (VyrQelStObject* face : faces)
    if (!beside.IsIn(face))
      left.Add(face);
  return left.GetNumberOf() == 1 ? static_cast<VyrQelStFace*>(left[0]) : nullptr;
}

HRESULT VyrQelStSplitFaces::SmoothNode(VyrQelStNode* node)
{
  if (!node || !_Studio)
    return E_INVALIDARG;
  // The outcome of the repair is not reported: S_OK says only that the arguments allowed it to be
  // asked for.
  VyrQelStMoveNode::UpdateMesh(_Studio, node, kLocalRepair);
  return S_OK;
}

// Moves the recorded middle nodes along the line towards a node of side B by the given share of
// the distance. From 2 to 6 with ratio 0.25 the displacement is 1; a negative ratio moves away
// from B. The three record lists must have the same length.
HRESULT VyrQelStSplitFaces::MoveMiddleNodes(VyrQelStMoveNode* move, double ratio)
{
  const int n = _MiddleRecords->GetNumberOf();
  if (ratio == 0.0 || n == 0)
    return S_FALSE;
  if (!move || _SideARecords->GetNumberOf() != n || _SideBRecords->GetNumberOf() != n)
    return E_UNEXPECTED;
  // Keeps an index within 0 to n - 1 for negative values too: with n = 5, -1 becomes 4. The
  // records are thus read as a ring.
  const auto wrap = [n](int i) { return ((i % n) + n) % n; };
  VyrQelStListOfObjects& a = *_SideARecords;
  VyrQelStListOfObjects& b = *_SideBRecords;
  int shift = 0;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* middle = NodeAt(*_MiddleRecords, i);
    VyrQelStNode* target = NodeAt(b, wrap(i - shift));
    if (middle && target && middle->GetCoordinates() && target->GetCoordinates())
    {
      const double* from = middle->GetCoordinates();
      const double* to = target->GetCoordinates();
      const double displacement[3] = {ratio * (to[0] - from[0]), ratio * (to[1] - from[1]),
                                      ratio * (to[2] - from[2])};
      move->SetObject(middle);
      move->SetDisplacement(displacement);
      // A refused move is traced and the loop goes on with the next node, so S_OK does not mean
      // that all of them moved.
      if (move->GeometricalStatus() == VyrQelStOpValid)
        move->Execute();
      else
        VyrQelTraceServices::_Print->TraPrint("VyrQelStSplitFaces: middle node %u not moved (%f %f %f)\n",
                                              middle->GetInternalTag(), from[0], from[1], from[2]);
    }
    // Around a fan the side nodes repeat: the target of the next record shifts with them.
    const int previous = wrap(i - 1);
    const int before = wrap(i - 2);
    // Requiring the two records before to differ on both sides makes a run of repeats count once.
    // With B = 1, 2, 3, 3, 4 and all A nodes different, the shift becomes 1 after record 3, and
    // record 4 aims at entry 3, node 3, instead of node 4.
    const bool previousDiffer = b[previous] != b[before] && a[previous] != a[before];
    if (b[i] == b[previous] && previousDiffer)
      ++shift;
    else if (a[i] == a[previous] && previousDiffer)
      --shift;
  }
  return S_OK;
}

// Extends a path that stops at inner edges by one node at each such end, found across the outer
// face. The path is replaced only at the end, so a failure or S_FALSE leaves it as it was.
HRESULT VyrQelStSplitFaces::FindExtremeNodes(VyrQelStListOfObjects& path)
{
  const int n = path.GetNumberOf();
  if (n < 2)
    return S_FALSE;
  // A closed path has no extreme nodes.
  if (n >= 3 && IsEdge(path[0]) && IsEdge(path[n - 1]) && ShareAFace(path[0], path[n - 1]))
    return S_FALSE;
  VyrQelStNode* ends[2] = {nullptr, nullptr};
  for (int side = 0; side < 2; ++side)
  {
    VyrQelStObject* end = side == 0 ? path[0] : path[n - 1];
    VyrQelStObject* next = side == 0 ? path[1] : path[n - 2];
    // An end that is not an edge, or an edge with fewer than two faces, already finishes the path
    // and gets no node.
    if (!IsEdge(end) || NumberOfFaces(end) < 2)
      continue;
    VyrQelStObject* outer = nullptr;
    const int found = OuterFace(end, next, outer);
    if (found == 0)
      return E_FAIL;
    // Several outer faces leave the continuation ambiguous, so the path is not extended at all.
    if (found > 1)
      return S_FALSE;
    ends[side] = NodeOffEdge(outer, end);
  }
  VyrQelStListOfObjects extended(n + 2);
  if (ends[0])
    extended.Add(ends[0]);
  extended.Add(path);
  if (ends[1])
    extended.Add(ends[1]);
  path = extended;
  return S_OK;
}

// Gives the two nodes beyond the ends of a row of edges without changing the row. The result is
// all or nothing: if either node is missing, both are returned null with a failure.
HRESULT VyrQelStSplitFaces::FindExtremeNodes(VyrQelStListOfObjects& edges, VyrQelStNode* nodes[2])
{
  nodes[0] = nodes[1] = nullptr;
  const int n = edges.GetNumberOf();
  if (n == 0)
    return E_INVALIDARG;
  for (int side = 0; side < 2; ++side)
  {
    VyrQelStObject* end = side == 0 ? edges[0] : edges[n - 1];
    if (!IsEdge(end))
      continue;
    VyrQelStObject* outer = nullptr;
    // A single edge is both ends at once, so its first face serves side 0 and its second face side
    // 1.
    if (n == 1)
    {
      VyrQelStListOfObjects faces(2);
      FacesOf(end, faces);
      outer = faces[side];
    }
    else if (OuterFace(end, side == 0 ? edges[1] : edges[n - 2], outer) != 1)
      outer = nullptr;
    if (!outer)
      continue;
    auto* endEdge = static_cast<VyrQelStEdge*>(end);
    short nbEdges = 0;
    VyrQelStObject** sides = outer->GetFathers(nbEdges);
    for (int i = 0; sides && i < nbEdges; ++i)
    {
      auto* edge = static_cast<VyrQelStEdge*>(sides[i]);
      if (!edge || edge == endEdge)
        continue;
      VyrQelStNode* node = edge->GetStartNode();
      // The first side of the face other than the end edge gives the node. For end edge 1-2 and
      // side 2-3, node 2 is on the end edge, so 3 is taken.
      nodes[side] = endEdge->IsAFather(node) ? edge->GetEndNode() : node;
      break;
    }
  }
  if (nodes[0] && nodes[1])
    return S_OK;
  nodes[0] = nodes[1] = nullptr;
  return VYR_FAIL("the edges do not have two extreme nodes");
}
