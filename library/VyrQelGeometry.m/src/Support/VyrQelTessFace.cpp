// A face's tessellation: its node and triangle records, their adjacencies, the moves of records,
// the side lookups and the face's geometry. The checks and repairs are in VyrQelTessFaceRepairs.cpp.
#include "VyrQelTessFace.h"

#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathOBB.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleEdge.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessFace";

// Faces of fewer triangles answer FindEdgeFromNodes by walking them.
constexpr int kSideLookupMinimum = 32;

// Shared by all faces: while set, FindEdgeFromNodes compares the table with the walk and counts
// the differences.
std::atomic<bool> sideLookupChecked{false};
std::atomic<long> sideLookupMismatches{0};

// The key keeps the direction: 2 to 5 and 5 to 2 differ. The casts through 32 bits keep a negative
// number from spreading its sign over the upper half.
std::uint64_t SideKey(int from, int to)
{
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
}

// Neighbours and edge codes of a triangle, kept while its record moves.
struct SavedLinks
{
  VyrQelTessTriangle* neighbours[3];
  int codes[3];
};

// Reads the three links before removing any, so a removal cannot disturb a link still to be read.
SavedLinks SaveAndUnlink(VyrQelTessTriangle* triangle)
{
  SavedLinks saved{};
  for (int i = 0; i < 3; ++i)
  {
    saved.neighbours[i] = triangle->neighbours[i];
    saved.codes[i] = triangle->GetEdge(i);
  }
  for (int i = 0; i < 3; ++i)
    triangle->RemoveFromAdjacency(i);
  return saved;
}

// Links a moved record again with the neighbours it had. A neighbour that was the moved triangle's
// own old record (a side shared with itself) cannot occur in a valid mesh and is left out.
void Relink(VyrQelTessTriangle* triangle, const SavedLinks& saved, const VyrQelTessTriangle* oldRecord)
{
  triangle->ClearAdjacencies();
  for (int i = 0; i < 3; ++i)
    if (saved.neighbours[i] && saved.neighbours[i] != oldRecord && saved.neighbours[i] != triangle)
      triangle->AddInAdjacency(i, saved.neighbours[i], saved.codes[i]);
}

// Asks for the face even when the flag says there is none, so a face borrowed by ComputeFace shows
// its tag too; 0 stands for no face.
int FaceTag(const VyrQelTessFace* face)
{
  const VyrFace* cad = face->GetFace(true);
  return cad ? static_cast<int>(cad->GetTag()) : 0;
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

// -- Container ------------------------------------------------------------------------------------

VyrQelTessFace::VyrQelTessFace(VyrQelTessSupport* support, VyrFace* face, int nodeCapacity,
                               int triangleCapacity, int orientationSign)
  : _support(support), _face(face)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessFace");
  if (_face)
  {
    _face->AddRef();
    short sense = 1;
    _face->GetSurface(&sense);
    // The two signs multiply: a reversed surface with orientationSign -1 gives 1. Without a CAD
    // face the orientation is 0.
    _orientation = (sense < 0 ? -1 : 1) * orientationSign;
  }
  else
  {
    _orientation = 0;
    _flags |= static_cast<std::uint16_t>(VyrQelTessFaceFlag::NoCadFace);
  }
  if (nodeCapacity > 0)
  {
    _nodes = new VyrQelTessNode[nodeCapacity]();
    _nodeCapacity = nodeCapacity;
  }
  if (triangleCapacity > 0)
  {
    _triangles = new VyrQelTessTriangle[triangleCapacity]();
    _triangleCapacity = triangleCapacity;
  }
  // A face made where a deleted one stood must not take over what the support kept for that one.
  NoteChange();
}

VyrQelTessFace::~VyrQelTessFace()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessFace");
  delete[] _nodes;
  delete[] _triangles;
  delete[] _nodesToTrias;
  delete[] _condensations;
  if (_face)
    _face->Release();
  // _geomBox carries no type of its own; the kind stored in the flags tells which class to delete.
  switch (GetGeomBoxKind())
  {
  case VyrQelTessFaceBox::Aligned:
    delete static_cast<VyrMathBox*>(_geomBox);
    break;
  case VyrQelTessFaceBox::Oriented:
    delete static_cast<VyrMathOBB*>(_geomBox);
    break;
  default:
    break;
  }
}

// ComputeFace can lend a neighbour's CAD face to a face that has none. Such a face is given out
// only when the caller passes true.
VyrFace* VyrQelTessFace::GetFace(bool evenWithoutCadFace) const
{
  if (!evenWithoutCadFace && !HasCadFace())
    return nullptr;
  return _face;
}

// Takes the new reference before releasing the old one. The NoCadFace flag is not touched, so
// HasCadFace keeps its answer.
void VyrQelTessFace::SetFace(VyrFace* face)
{
  if (face == _face)
    return;
  if (face)
    face->AddRef();
  if (_face)
    _face->Release();
  _face = face;
}

// Goes by the flag and not by the pointer, which may hold a borrowed face.
bool VyrQelTessFace::HasCadFace() const
{
  return !(_flags & static_cast<std::uint16_t>(VyrQelTessFaceFlag::NoCadFace));
}

// Does not enlarge the array: null means it is full, and Grow has to come first. The side table
// needs no release here, because its validity check compares the node count.
VyrQelTessNode* VyrQelTessFace::AddNode()
{
  if (_numberOfNodes >= _nodeCapacity)
    return nullptr;
  NoteChange();
  return &_nodes[_numberOfNodes++];
}

VyrQelTessTriangle* VyrQelTessFace::AddTriangle()
{
  if (_numberOfTriangles >= _triangleCapacity)
    return nullptr;
  // Also reports the change to the support.
  ReleaseSideLookup();
  return &_triangles[_numberOfTriangles++];
}

void VyrQelTessFace::SetActive()
{
  if (_support)
    SetState(_support->GetState());
}

// -- Adjacency ---------------------------------------------------------------------------------------

HRESULT VyrQelTessFace::ComputeAdjacencies(int& freeSides)
{
  // Pairs the triangle sides that join the same two node numbers and links their triangles.
  // Numbers are compared, not node addresses, so separate records with the same number match. An
  // edge with three sides, or with two sides running the same way, is an error for a CAD face; for
  // a created face it is left open.
  freeSides = 0;
  if (_numberOfTriangles == 0)
    return S_OK;

  // One chain of open sides per smaller node number, keyed by the larger one.
  struct Record
  {
    int next;
    int high;
    VyrQelTessTriangle* triangle;
    int side;
    // 1 when the side runs from the smaller number to the larger, -1 the other way, and 0 once the
    // edge is closed to further sides.
    int sign;
  };
  int highestNumber = 0;
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (const VyrQelTessNode* node : _triangles[t].nodes)
      if (node)
        highestNumber = std::max(highestNumber, node->number);
  // Indexed by node number rather than by position, hence sized by the highest number in use.
  std::vector<int> heads(static_cast<std::size_t>(highestNumber) + 1, -1);
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(3 * _numberOfTriangles));

  HRESULT result = S_OK;
  int links = 0;
  for (int t = 0; t < _numberOfTriangles && SUCCEEDED(result); ++t)
  {
    VyrQelTessTriangle* triangle = &_triangles[t];
    for (int i = 0; i < 3; ++i)
    {
      const VyrQelTessNode* a = triangle->nodes[i];
      const VyrQelTessNode* b = triangle->nodes[(i + 1) % 3];
      // A side with a missing node is not paired and stays among the free sides.
      if (!a || !b)
        continue;
      const int low = std::min(a->number, b->number);
      const int high = std::max(a->number, b->number);
      // Neighbours oriented alike run through their common side in opposite directions: 4 to 7
      // gives 1, 7 to 4 gives -1, and the negative product below lets them be linked.
      const int sign = a->number <= b->number ? 1 : -1;
      if (low < 0)
        continue;
      int found = -1;
      for (int r = heads[static_cast<std::size_t>(low)]; r >= 0; r = records[static_cast<std::size_t>(r)].next)
        if (records[static_cast<std::size_t>(r)].high == high)
        {
          found = r;
          break;
        }
      if (found < 0)
      {
        // The new record goes to the head of its chain and points to the former head.
        records.push_back({heads[static_cast<std::size_t>(low)], high, triangle, i, sign});
        heads[static_cast<std::size_t>(low)] = static_cast<int>(records.size()) - 1;
        continue;
      }
      Record& record = records[static_cast<std::size_t>(found)];
      // A closed edge met again means at least a third side on it.
      if (record.sign == 0)
      {
        if (VyrTrace* print = Print())
        {
          if (HasCadFace())
            print->TraPrint("*** Pb face non manifold: %d i: %d j: %d ***\n", FaceTag(this), t, i);
          else
            print->TraPrint("*** Pb face non manifold: 0 i: %d j: %d ***\n", t, i);
        }
        if (HasCadFace())
        {
          result = E_FAIL;
          break;
        }
        // A created face leaves the edge open: the pair found before is undone.
        if (record.side >= 0 && record.side < 3)
        {
          record.triangle->RemoveFromAdjacency(record.side);
          // Keeps a fourth side on this edge from undoing the pair, and lowering the count, a
          // second time.
          record.side = -1;
          --links;
        }
        continue;
      }
      if (sign * record.sign > 0)
      {
        if (VyrTrace* print = Print())
        {
          if (HasCadFace())
            print->TraPrint("*** Pb face orientation: %d i: %d j: %d ***\n", FaceTag(this), t, i);
          else
            print->TraPrint("*** Pb face orientation: 0 i: %d j: %d ***\n", t, i);
        }
        if (HasCadFace())
        {
          result = E_FAIL;
          break;
        }
        // Closed without a link, so both sides stay free; with side -1, a later side on this edge
        // finds nothing to undo.
        record.sign = 0;
        record.side = -1;
        continue;
      }
      // The side number is kept while the sign goes to 0, so that a third side can still undo this
      // link.
      record.sign = 0;
      triangle->AddInAdjacency(i, record.triangle, record.side);
      ++links;
    }
  }
  // Each link uses up two sides: two triangles sharing one side leave 6 - 2 = 4.
  freeSides = 3 * _numberOfTriangles - 2 * links;
  return result;
}

// -- Moving records -------------------------------------------------------------------------------------

void VyrQelTessFace::DeleteTriangle(int index)
{
  if (index < 0 || index >= _numberOfTriangles)
    return;
  // Both indexes hold triangle positions, which shift when the records close up.
  ReleaseNodesToTrias();
  ReleaseSideLookup();
  for (int i = 0; i < 3; ++i)
    _triangles[index].RemoveFromAdjacency(i);
  // While deletions are deferred the record stays in its slot, unlinked but still counted, so the
  // positions of the others remain valid.
  if (_deferDeletions)
  {
    _deletedSlots.push_back(index);
    return;
  }
  // Going upwards, each record moves into a slot that has just been vacated. Copying alone would
  // not do, because the neighbours point to the record's address.
  for (int t = index + 1; t < _numberOfTriangles; ++t)
    RelinkMoved(&_triangles[t], &_triangles[t - 1]);
  --_numberOfTriangles;
  // The vacated last slot is blanked, so AddTriangle does not hand out a record with old nodes and
  // links.
  _triangles[_numberOfTriangles] = VyrQelTessTriangle{};
}

// The order matters: unlink at the old address, copy, then link at the new one, so no neighbour is
// left pointing to the vacated record.
void VyrQelTessFace::RelinkMoved(VyrQelTessTriangle* from, VyrQelTessTriangle* to)
{
  const SavedLinks saved = SaveAndUnlink(from);
  *to = *from;
  Relink(to, saved, from);
}

// The address range test ignores null and triangles of other faces; the subtraction gives the
// position.
void VyrQelTessFace::DeleteTriangle(VyrQelTessTriangle* triangle)
{
  if (triangle >= _triangles && triangle < _triangles + _numberOfTriangles)
    DeleteTriangle(static_cast<int>(triangle - _triangles));
}

void VyrQelTessFace::DeleteTriangle(VyrQelTessBoundaryEdge* edge)
{
  if (!edge)
    VyrFatalErrorSimple("Edge", kSource, __LINE__);
  const int index = edge->GetTriangleIndex();
  // Checked before anything changes: an edge of another face or with a stale index leaves the face
  // as it is.
  if (edge->GetFace() != this || index < 0 || index >= _numberOfTriangles)
    return;
  DeleteTriangle(index);
  if (VyrTrace* print = Print())
    print->TraPrint("DeleteTriangle\n");
  // Boundary edges hold triangle positions, so the rest of the ring has to follow the deletion.
  // The ring must be closed; a null link is fatal.
  for (VyrQelTessBoundaryEdge* other = edge->GetNext(); other != edge; other = other->GetNext())
  {
    if (!other)
      VyrFatalErrorSimple("edge", kSource, __LINE__);
    if (other->GetFace() == this && other->GetTriangleIndex() > index)
    {
      // When the records close up over position 5, the edge that held triangle 8 finds it at 7.
      other->SetTriangleIndex(other->GetTriangleIndex() - 1);
      if (!other->GetTriangle())
        VyrFatalErrorSimple("tri", kSource, __LINE__);
    }
  }
}

void VyrQelTessFace::Grow(int extraNodes, int extraTriangles)
{
  // An array that is too small is replaced by one of exactly the needed size: 10 nodes in use,
  // room for 12 and 3 extra give room for 13. Negative extras count as 0. Pointers to moved
  // records that callers hold are no longer valid afterwards.
  const int nodeCount = _numberOfNodes + std::max(extraNodes, 0);
  const int triangleCount = _numberOfTriangles + std::max(extraTriangles, 0);
  const bool moveNodes = nodeCount > _nodeCapacity;
  const bool moveTriangles = triangleCount > _triangleCapacity;
  if (!moveNodes && !moveTriangles)
    return;
  ReleaseNodesToTrias();
  ReleaseSideLookup();
  VyrQelTessNode* nodes = _nodes;
  if (moveNodes)
  {
    nodes = new VyrQelTessNode[nodeCount]();
    if (_numberOfNodes > 0)
      std::memcpy(nodes, _nodes, sizeof(VyrQelTessNode) * static_cast<std::size_t>(_numberOfNodes));
  }
  // Shifts a pointer into the old node array to the same position in the new one and leaves
  // pointers to other faces' nodes alone. It measures against _nodes, so the old array has to stay
  // until the last pointer has been shifted.
  auto moveNode = [this, nodes](VyrQelTessNode*& n) {
    if (n >= _nodes && n < _nodes + _numberOfNodes)
      n = nodes + (n - _nodes);
  };
  if (moveTriangles)
  {
    auto* triangles = new VyrQelTessTriangle[triangleCount]();
    for (int t = 0; t < _numberOfTriangles; ++t)
    {
      VyrQelTessTriangle* old = &_triangles[t];
      VyrQelTessTriangle* copy = &triangles[t];
      // One triangle moves at a time. Neighbours still to come are linked at their old address and
      // are linked anew at their own turn.
      const SavedLinks saved = SaveAndUnlink(old);
      *copy = *old;
      for (VyrQelTessNode*& n : copy->nodes)
        moveNode(n);
      // Neighbours inside this face that were moved already point into the new array.
      SavedLinks moved = saved;
      for (VyrQelTessTriangle*& neighbour : moved.neighbours)
        if (neighbour >= _triangles && neighbour < _triangles + t)
          neighbour = triangles + (neighbour - _triangles);
      Relink(copy, moved, old);
    }
    delete[] _triangles;
    _triangles = triangles;
    _triangleCapacity = triangleCount;
  }
  else
  {
    // The triangles stay where they are, but their node pointers still have to follow the nodes.
    for (int t = 0; t < _numberOfTriangles; ++t)
      for (VyrQelTessNode*& n : _triangles[t].nodes)
        moveNode(n);
  }
  if (moveNodes)
  {
    // A bridge over a hole may join triangles of another face to this face's nodes: they follow too.
    int faceCount = 0;
    // Also covers triangles of other faces whose node pointers lead into this face's array.
    VyrQelTessFace** faces = _support ? _support->GetAllFaces(faceCount) : nullptr;
    for (int f = 0; faces && f < faceCount; ++f)
      if (faces[f] && faces[f] != this)
        for (int t = 0; t < faces[f]->_numberOfTriangles; ++t)
          for (VyrQelTessNode*& n : faces[f]->_triangles[t].nodes)
            moveNode(n);
    // Freed only now, after the pointers of this face and of the support's other faces have been
    // shifted.
    delete[] _nodes;
    _nodes = nodes;
    _nodeCapacity = nodeCount;
  }
  // The support's search grid holds the old triangle records: it is built again.
  if (moveTriangles && _support && _support->GetGrid())
    _support->CreateGrid();
}

void VyrQelTessFace::Extend(VyrQelTessNode*& node, VyrQelTessTriangle*& triangle)
{
  // The new triangle may use any node, so the node-to-triangle index goes even when no record moves.
  ReleaseNodesToTrias();
  // Both arrays may move here, so node and triangle pointers taken before the call must be fetched
  // again. It makes room for one of each, so the two calls below cannot return null.
  Grow(1, 1);
  node = AddNode();
  triangle = AddTriangle();
  *node = VyrQelTessNode{};
  *triangle = VyrQelTessTriangle{};
  NoteChange();
}

// -- Lookups --------------------------------------------------------------------------------------------------

VyrQelTessTriangle* VyrQelTessFace::FindEdgeFromNodes(int i, int j, int& side)
{
  // Finds the triangle with a side running from node j to node i, both given as positions in
  // _nodes. The side is returned as 1 to 3, and 0 goes with a null result.
  side = 0;
  if (i < 0 || j < 0 || i >= _numberOfNodes || j >= _numberOfNodes)
    return nullptr;
  if (!sideLookupChecked.load(std::memory_order_relaxed))
    return LookUpEdgeFromNodes(i, j, side);
  int lookedUpSide = 0;
  const VyrQelTessTriangle* lookedUp = LookUpEdgeFromNodes(i, j, lookedUpSide);
  VyrQelTessTriangle* scanned = ScanEdgeFromNodes(i, j, side);
  if (lookedUp != scanned || lookedUpSide != side)
    sideLookupMismatches.fetch_add(1, std::memory_order_relaxed);
  // In checked mode the walk's answer is the one returned, so a wrong table is counted but does
  // not reach the caller.
  return scanned;
}

VyrQelTessTriangle* VyrQelTessFace::ScanEdgeFromNodes(int i, int j, int& side) const
{
  side = 0;
  // The order is reversed: i = 4 and j = 7 look for a side from node 7 to node 4. The first match
  // in triangle order wins, and the table has to reproduce that.
  const VyrQelTessNode* from = &_nodes[j];
  const VyrQelTessNode* to = &_nodes[i];
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (int e = 0; e < 3; ++e)
      if (_triangles[t].nodes[e] == from && _triangles[t].nodes[(e + 1) % 3] == to)
      {
        side = e + 1;
        return &_triangles[t];
      }
  return nullptr;
}

VyrQelTessTriangle* VyrQelTessFace::LookUpEdgeFromNodes(int i, int j, int& side)
{
  side = 0;
  // A small face is walked: the table would cost more than it saves.
  if (_numberOfTriangles < kSideLookupMinimum)
    return ScanEdgeFromNodes(i, j, side);
  if (!IsSideLookupCurrent())
    BuildSideLookup();
  const std::uint64_t key = SideKey(j, i);
  // Stored positions are never negative, so -1 sorts before them and the search lands on the first
  // entry of the key.
  const auto found = std::lower_bound(_sideLookup.begin(), _sideLookup.end(), std::make_pair(key, -1));
  if (found == _sideLookup.end() || found->first != key)
    return nullptr;
  // An entry packs triangle and side as 3 * t + e: 17 means triangle 5, side 2.
  const int t = found->second / 3;
  const int e = found->second % 3;
  // A triangle re-pointed without the table being dropped: the table is built again.
  if (_triangles[t].nodes[e] != &_nodes[j] || _triangles[t].nodes[(e + 1) % 3] != &_nodes[i])
  {
    BuildSideLookup();
    // This call is answered by the walk; the rebuilt table serves the next ones.
    return ScanEdgeFromNodes(i, j, side);
  }
  side = e + 1;
  return &_triangles[t];
}

bool VyrQelTessFace::IsSideLookupCurrent() const
{
  // Compares array addresses and counts only. Nodes exchanged inside a triangle go unnoticed here,
  // which is why LookUpEdgeFromNodes verifies the side it finds.
  return _sideLookupBuilt && _sideLookupTriangles == _triangles && _sideLookupNodes == _nodes &&
         _sideLookupTriangleCount == _numberOfTriangles && _sideLookupNodeCount == _numberOfNodes;
}

void VyrQelTessFace::BuildSideLookup()
{
  _sideLookup.clear();
  _sideLookup.reserve(3 * static_cast<std::size_t>(_numberOfTriangles));
  // Gives -1 for a null node or one of another face. Sides with such a node are left out, as
  // queries use positions in this face.
  const auto position = [this](const VyrQelTessNode* node) {
    return node && node >= _nodes && node < _nodes + _numberOfNodes ? static_cast<int>(node - _nodes) : -1;
  };
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (int e = 0; e < 3; ++e)
    {
      const int from = position(_triangles[t].nodes[e]);
      const int to = position(_triangles[t].nodes[(e + 1) % 3]);
      if (from >= 0 && to >= 0)
        _sideLookup.emplace_back(SideKey(from, to), 3 * t + e);
    }
  // Entries are made in walk order, so equal keys keep the walk's first side first.
  std::stable_sort(_sideLookup.begin(), _sideLookup.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  _sideLookupBuilt = true;
  // The addresses and counts the table was built for, compared by IsSideLookupCurrent.
  _sideLookupTriangles = _triangles;
  _sideLookupNodes = _nodes;
  _sideLookupTriangleCount = _numberOfTriangles;
  _sideLookupNodeCount = _numberOfNodes;
}

void VyrQelTessFace::ReleaseSideLookup()
{
  _sideLookupBuilt = false;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<std::pair<std::uint64_t, int>>().swap(_sideLookup);
  NoteChange();
}

void VyrQelTessFace::NoteChange()
{
  if (_support)
    _support->NoteChange();
}

void VyrQelTessFace::SetSideLookupChecked(bool checked)
{
  // Relaxed order is enough, because no other data depends on when a thread sees the switch.
  sideLookupChecked.store(checked, std::memory_order_relaxed);
}

long VyrQelTessFace::GetSideLookupMismatches()
{
  return sideLookupMismatches.load(std::memory_order_relaxed);
}

// Gives the first triangle that uses the node and the node's corner as 1 to 3; a node without a
// triangle gives null and 0.
VyrQelTessTriangle* VyrQelTessFace::FindTriangleFromNode(int node, int& position)
{
  position = 0;
  if (node < 0 || node >= _numberOfNodes)
    return nullptr;
  ComputeNodesToTrias();
  const int index = _nodesToTrias[node];
  if (index < 0)
    return nullptr;
  VyrQelTessTriangle* triangle = &_triangles[index];
  for (int k = 0; k < 3; ++k)
    if (triangle->nodes[k] && triangle->nodes[k]->number == _nodes[node].number)
    {
      position = k + 1;
      return triangle;
    }
  return nullptr;
}

void VyrQelTessFace::ComputeNodesToTrias()
{
  // Built on first demand and then kept as it is, so a change to the triangles has to be followed
  // by ReleaseNodesToTrias before the next lookup.
  if (_nodesToTrias || _numberOfNodes == 0)
    return;
  _nodesToTrias = new int[_numberOfNodes];
  // -1 marks a node without a triangle; the test for a negative entry below lets the first
  // triangle win.
  std::fill(_nodesToTrias, _nodesToTrias + _numberOfNodes, -1);
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (const VyrQelTessNode* node : _triangles[t].nodes)
      if (node >= _nodes && node < _nodes + _numberOfNodes && _nodesToTrias[node - _nodes] < 0)
        _nodesToTrias[node - _nodes] = t;
}

void VyrQelTessFace::ReleaseNodesToTrias()
{
  delete[] _nodesToTrias;
  // Null is what makes ComputeNodesToTrias build the index again.
  _nodesToTrias = nullptr;
}

// -- Geometry -------------------------------------------------------------------------------------------

double VyrQelTessFace::ComputeNormals()
{
  // Sums are kept by node position, apart from the nodes, so the old normals stay until all
  // triangles are added up.
  std::vector<VyrMathVector> sums(static_cast<std::size_t>(_numberOfNodes));
  double total = 0.0;
  for (int t = 0; t < _numberOfTriangles; ++t)
  {
    VyrQelTessNode* const* n = _triangles[t].nodes;
    if (!n[0] || !n[1] || !n[2])
      continue;
    // The cross product is twice as long as the triangle's area, so larger triangles weigh more in
    // the normals of their nodes.
    const VyrMathVector normal = (n[1]->Position() - n[0]->Position()) ^ (n[2]->Position() - n[0]->Position());
    // Nodes of another face, which a bridging triangle may use, receive nothing from this face.
    for (int k = 0; k < 3; ++k)
      if (n[k] >= _nodes && n[k] < _nodes + _numberOfNodes)
        sums[static_cast<std::size_t>(n[k] - _nodes)] += normal;
    total += normal.Norm();
  }
  for (int i = 0; i < _numberOfNodes; ++i)
  {
    VyrMathVector& sum = sums[static_cast<std::size_t>(i)];
    sum.Normalize();
    _nodes[i].SetNormal(sum);
  }
  // The total is twice the area of the face, not the area itself.
  return total;
}

double VyrQelTessFace::GetArea()
{
  // A negative _area means not computed yet; afterwards the kept value is returned without looking
  // at the triangles again.
  if (_area >= 0.0f)
    return _area;
  double area = 0.0;
  for (int t = 0; t < _numberOfTriangles; ++t)
  {
    VyrQelTessNode* const* n = _triangles[t].nodes;
    if (n[0] && n[1] && n[2])
      area += ((n[1]->Position() - n[0]->Position()) ^ (n[2]->Position() - n[0]->Position())).Norm();
  }
  // Half the summed cross products: legs of 3 and 4 at a right angle give 12, hence an area of 6.
  // The first call also returns the value rounded to float, so it equals the later ones.
  _area = static_cast<float>(0.5 * area);
  return _area;
}

// Compares node normals, not positions, so these must have been set before, as ComputeNormals
// does. The tolerance applies to the cosine: 0.001 admits about 2.6 degrees from the first node's
// normal. Fewer than two nodes give false.
bool VyrQelTessFace::IsPlane(double tolerance) const
{
  if (_numberOfNodes < 2)
    return false;
  const VyrMathVector reference = _nodes[0].Normal();
  for (int i = 1; i < _numberOfNodes; ++i)
    if (std::fabs(_nodes[i].Normal() * reference - 1.0) > tolerance)
      return false;
  return true;
}

void VyrQelTessFace::ComputeBox()
{
  if (_numberOfNodes == 0 || !_support)
    return;
  float low[3] = {_nodes[0].xyz[0], _nodes[0].xyz[1], _nodes[0].xyz[2]};
  float high[3] = {low[0], low[1], low[2]};
  for (int i = 1; i < _numberOfNodes; ++i)
    for (int k = 0; k < 3; ++k)
    {
      low[k] = std::min(low[k], _nodes[i].xyz[k]);
      high[k] = std::max(high[k], _nodes[i].xyz[k]);
    }
  // The box is widened by one sag on each side: a range of 0 to 10 with a squared sag of 0.01
  // becomes -0.1 to 10.1.
  const double margin = std::sqrt(_support->GetSag2());
  for (int k = 0; k < 3; ++k)
  {
    // The three lower bounds come first, then the three upper ones.
    _box[k] = static_cast<float>(low[k] - margin);
    _box[k + 3] = static_cast<float>(high[k] + margin);
  }
}

HRESULT VyrQelTessFace::GetBox(VyrMathBox& box) const
{
  // S_FALSE passes a SUCCEEDED test although the box is left untouched, so callers have to compare
  // with S_OK.
  if (_numberOfNodes == 0)
    return S_FALSE;
  // Hands over the box as ComputeBox last left it, reordered to low and high per axis.
  box.SetExtremities(_box[0], _box[3], _box[1], _box[4], _box[2], _box[5]);
  return S_OK;
}

VyrQelTessFaceBox VyrQelTessFace::GetGeomBoxKind() const
{
  return static_cast<VyrQelTessFaceBox>(_flags & static_cast<std::uint16_t>(VyrQelTessFaceFlag::GeomBoxMask));
}

void VyrQelTessFace::BuildGeometricBox()
{
  // The outcome None is recorded too, so a face without a usable box is not asked again.
  if (GetGeomBoxKind() != VyrQelTessFaceBox::NotBuilt)
    return;
  VyrQelTessFaceBox kind = VyrQelTessFaceBox::None;
  if (_face)
  {
    // The modeller gives no oriented box of a face: the axis-aligned one is kept when it exists.
    auto* box = new VyrMathBox;
    _face->GetBoundingBox(*box);
    if (box->IsEmpty())
      delete box;
    else
    {
      _geomBox = box;
      kind = VyrQelTessFaceBox::Aligned;
    }
  }
  // The bits of the kind are cleared before the new one is put in; the other flags are kept.
  _flags = static_cast<std::uint16_t>((_flags & ~static_cast<std::uint16_t>(VyrQelTessFaceFlag::GeomBoxMask)) |
                                      static_cast<std::uint16_t>(kind));
}

// Builds the box on first use. It stays the property of the face, whose destructor deletes it.
VyrMathBox* VyrQelTessFace::GetGeomStdBox()
{
  BuildGeometricBox();
  return GetGeomBoxKind() == VyrQelTessFaceBox::Aligned ? static_cast<VyrMathBox*>(_geomBox) : nullptr;
}

// Null unless the recorded kind is Oriented; BuildGeometricBox itself records Aligned or None.
VyrMathOBB* VyrQelTessFace::GetGeomAdvBox()
{
  BuildGeometricBox();
  return GetGeomBoxKind() == VyrQelTessFaceBox::Oriented ? static_cast<VyrMathOBB*>(_geomBox) : nullptr;
}

void VyrQelTessFace::ComputeFace()
{
  // A face without a CAD face borrows that of the first neighbouring face that has one. The
  // NoCadFace flag stays set, so HasCadFace remains false.
  if (HasCadFace() && _face)
    return;
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (const VyrQelTessTriangle* neighbour : _triangles[t].neighbours)
      if (neighbour && neighbour->face && neighbour->face != this && neighbour->face->GetFace(true))
      {
        SetFace(neighbour->face->GetFace(true));
        return;
      }
}

void VyrQelTessFace::Suppress()
{
  // Cuts the links to triangles of other faces and keeps those within this face.
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (int i = 0; i < 3; ++i)
    {
      // Unlink every member of the ring that lies outside this face.
      for (int guard = 0; guard < 1000000; ++guard)
      {
        // Read again on each pass, because removing one link may bring up another member of the
        // ring.
        VyrQelTessTriangle* neighbour = _triangles[t].neighbours[i];
        if (!neighbour || neighbour->face == this)
          break;
        _triangles[t].RemoveFromAdjacency(i);
      }
    }
}

// Walks the borders of the face and returns the number of contours. Contour c takes the entries
// from starts[c] up to, but not including, starts[c + 1]. The caller receives both arrays and has
// to free them with delete[]; both are null when there are no triangles.
int VyrQelTessFace::GetBoundaryEdges(VyrQelTessTriangleEdge*& edges, int*& starts)
{
  edges = nullptr;
  starts = nullptr;
  if (_numberOfTriangles == 0)
    return 0;
  edges = new VyrQelTessTriangleEdge[static_cast<std::size_t>(3 * _numberOfTriangles)];
  starts = new int[static_cast<std::size_t>(_numberOfTriangles + 1)];
  starts[0] = 0;

  // The member of the same face across side s, with its side, or null when s is a boundary side.
  auto sameFaceMember = [this](VyrQelTessTriangle* triangle, int s, int& memberSide) -> VyrQelTessTriangle* {
    VyrQelTessTriangle* member = triangle->neighbours[s];
    int side = triangle->GetEdge(s);
    // More than two triangles can share an edge, so the ring is followed past members of other
    // faces until it comes back or ends. The guard stops a ring that never returns to its start.
    for (int guard = 0; member && member != triangle && guard < 1000000; ++guard)
    {
      if (member->face == this)
      {
        memberSide = side;
        return member;
      }
      VyrQelTessTriangle* next = member->neighbours[side];
      side = member->GetEdge(side);
      member = next;
    }
    return nullptr;
  };

  std::vector<char> takenSides(static_cast<std::size_t>(3 * _numberOfTriangles), 0);
  // Sides are numbered 3 * t + side, as in the side table.
  auto taken = [this, &takenSides](const VyrQelTessTriangle* triangle, int side) -> char& {
    return takenSides[static_cast<std::size_t>(3 * (triangle - _triangles) + side)];
  };
  int count = 0;
  int contours = 0;
  const int limit = 3 * _numberOfTriangles;
  for (int t = 0; t < _numberOfTriangles; ++t)
    for (int s = 0; s < 3; ++s)
    {
      VyrQelTessTriangle* start = &_triangles[t];
      int unused = 0;
      // A contour starts only at a boundary side that no earlier contour has used.
      if (sameFaceMember(start, s, unused) || taken(start, s))
        continue;
      edges[count++] = {start, s};
      taken(start, s) = 1;
      VyrQelTessTriangle* triangle = start;
      // The walk turns around the end node of the last side. Triangles (0,1,2) and (0,2,3) give
      // 0-1 and 1-2; side 2-0 is shared, so the walk goes on in the second triangle with 2-3 and
      // 3-0. That is one contour with starts {0, 4}.
      int side = (s + 1) % 3;
      for (int guard = 0; count < limit && guard < 4 * limit; ++guard)
      {
        if (triangle == start && side == s)
          break;
        int memberSide = 0;
        if (VyrQelTessTriangle* member = sameFaceMember(triangle, side, memberSide))
        {
          triangle = member;
          // The shared side runs the other way in the neighbour, so the side after it begins at
          // the node being turned around.
          side = (memberSide + 1) % 3;
          continue;
        }
        // Running into a side already taken ends the contour, so no side is listed twice.
        if (taken(triangle, side))
          break;
        edges[count++] = {triangle, side};
        taken(triangle, side) = 1;
        side = (side + 1) % 3;
      }
      starts[++contours] = count;
    }
  return contours;
}
