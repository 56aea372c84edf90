/*
 * Implements the nodes, edges, faces and contours of a surface mesh and the angle tests made on
 * them. Nodes and edges carry a degree that most tests check first, and 2 flips to -2 to mark an
 * entity as unconstrained while remembering what to restore. Changing an edge's constraint also
 * adjusts the degrees of its end nodes, so the two must stay in step. A contour is filled first,
 * then SortEdges chains its edges end to end, and SortNodes relies on that order to make each edge
 * start where the previous one ends.
 */
#include "VyrQelMeshTopo.h"

#include "VyrMathVector.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDegrees = 57.29577951308232;
// Lengths below this count as zero, so no direction is derived from them.
constexpr double kTiny = 1e-100;

// Returns degrees in 0..180. Both vectors must have a non-zero length, which the callers test
// against kTiny beforehand.
double AngleBetween(const double a[3], const double b[3])
{
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  c = std::clamp(c, -1.0, 1.0);
  return std::acos(c) * kDegrees;
}

void Difference(const double* a, const double* b, double out[3])
{
  for (int k = 0; k < 3; ++k)
    out[k] = a[k] - b[k];
}

// The normal of a face from its first three nodes, unit when long enough.
void FaceNormal(const VyrQelMeshTopoFace* face, double n[3])
{
  double u[3], v[3];
  Difference(face->GetNode(1)->GetCoor(), face->GetNode(0)->GetCoor(), u);
  Difference(face->GetNode(2)->GetCoor(), face->GetNode(0)->GetCoor(), v);
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const double l = VyrMathVector(n).Norm();
  // A shorter normal is left unscaled, which avoids a division by zero when the three nodes
  // coincide or are collinear.
  if (l >= kTiny)
    for (int k = 0; k < 3; ++k)
      n[k] /= l;
}

template <typename... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}
}  // namespace

// Nodes.

VyrQelMeshTopoNode::VyrQelMeshTopoNode(int number, const double xyz[3]) : _Number(number)
{
  for (int k = 0; k < 3; ++k)
    _Coor[k] = xyz[k];
}

VyrQelMeshTopoNode::~VyrQelMeshTopoNode() = default;

// Can only shorten the edge table: a negative count, or one not below the current size, changes
// nothing.
void VyrQelMeshTopoNode::SetNbEdges(int count)
{
  if (count >= 0 && count < GetNbEdges())
    _EdgeTable.resize(static_cast<std::size_t>(count));
}

// The sign keeps the old degree, so that Reconstrain can restore it; nodes of another degree are
// untouched.
void VyrQelMeshTopoNode::Unconstrain()
{
  if (_Degree == 2)
    _Degree = -2;
}

void VyrQelMeshTopoNode::Reconstrain()
{
  if (_Degree == -2)
    _Degree = 2;
}

// Measures how far the line through the node turns: 0 when its two edges are in line, 90 at a
// square corner. It also returns 0 when the degree is not 2, a neighbour is missing or an edge has
// no length, so 0 alone does not prove a straight passage.
double VyrQelMeshTopoNode::EdgesAngle() const
{
  if (_Degree != 2 || !_Edges[0] || !_Edges[1])
    return 0.0;
  const VyrQelMeshTopoNode* a = _Edges[0]->OtherNode(this);
  const VyrQelMeshTopoNode* b = _Edges[1]->OtherNode(this);
  if (!a || !b)
    return 0.0;
  double pa[3], pb[3];
  Difference(a->GetCoor(), _Coor, pa);
  Difference(b->GetCoor(), _Coor, pb);
  if (VyrMathVector(pa).Norm() < kTiny || VyrMathVector(pb).Norm() < kTiny)
    return 0.0;
  return 180.0 - AngleBetween(pa, pb);
}

// Looks for an edge that continues the given one with a turn smaller than the limit. It takes the
// first match in table order, not the straightest. S_OK with a null selection means that no edge
// qualified, so callers must test the pointer as well as the result.
HRESULT VyrQelMeshTopoNode::EdgeSelection(double angle, VyrQelMeshTopoEdge* edge,
                                          VyrQelMeshTopoEdge*& selected) const
{
  selected = nullptr;
  if (!edge)
    return E_INVALIDARG;
  const VyrQelMeshTopoNode* far = edge->OtherNode(this);
  if (!far)
    return VYR_FAIL("the edge does not end at the node");
  double pf[3];
  Difference(far->GetCoor(), _Coor, pf);
  for (VyrQelMeshTopoEdge* other : _EdgeTable)
  {
    if (other == edge)
      continue;
    const VyrQelMeshTopoNode* g = other->OtherNode(this);
    if (!g)
      return VYR_FAIL("another edge at the node does not end at it");
    double pg[3];
    Difference(g->GetCoor(), _Coor, pg);
    if (VyrMathVector(pf).Norm() < kTiny || VyrMathVector(pg).Norm() < kTiny)
    {
      selected = nullptr;
      return S_FALSE;
    }
    // Edges 170 degrees apart turn by 180 - 170 = 10, which passes a limit of 30; a turn equal to
    // the limit does not pass.
    if (180.0 - AngleBetween(pf, pg) < angle)
    {
      selected = other;
      return S_OK;
    }
  }
  return S_OK;
}

void VyrQelMeshTopoNode::Dump() const
{
  // The cast keeps the low bits of the address so that it fits the %x format; it identifies the
  // object in the trace and is not a usable pointer.
  Print("\nVyrQelMeshTopoNode %x:\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  Print("  _Coor   = %lf %lf %lf\n", _Coor[0], _Coor[1], _Coor[2]);
  Print("  _Edges  = %x %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(_Edges[0])),
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(_Edges[1])));
  Print("  _Degree = %d\n", _Degree);
  Print("  _NbEdges = %d\n", GetNbEdges());
}

// Edges.

VyrQelMeshTopoNode* VyrQelMeshTopoEdge::OtherNode(const VyrQelMeshTopoNode* node) const
{
  if (_Nodes[0] == node)
    return _Nodes[1];
  if (_Nodes[1] == node)
    return _Nodes[0];
  return nullptr;
}

bool VyrQelMeshTopoEdge::HasNodes(const VyrQelMeshTopoNode* a, const VyrQelMeshTopoNode* b) const
{
  return (_Nodes[0] == a && _Nodes[1] == b) || (_Nodes[0] == b && _Nodes[1] == a);
}

void VyrQelMeshTopoEdge::Swap()
{
  if (_Nodes[0] && _Nodes[1])
    std::swap(_Nodes[0], _Nodes[1]);
}

void VyrQelMeshTopoEdge::GetCenter(double point[3]) const
{
  for (int k = 0; k < 3; ++k)
    point[k] = 0.5 * (_Nodes[0]->GetCoor()[k] + _Nodes[1]->GetCoor()[k]);
}

// The angle between the normals of the two faces: 0 for coplanar faces whose nodes run the same
// way round, 180 when they run opposite ways. A face whose normal stayed below kTiny gives a dot
// product near 0, hence 90.
double VyrQelMeshTopoEdge::DihedralAngle() const
{
  if (_Degree != 2 || !_Faces[0] || !_Faces[1])
    return 0.0;
  double a[3], b[3];
  FaceNormal(_Faces[0], a);
  FaceNormal(_Faces[1], b);
  const double c = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
  return std::acos(c) * kDegrees;
}

void VyrQelMeshTopoEdge::Unconstrain()
{
  if (_Degree != 2)
    return;
  _Degree = -2;
  for (VyrQelMeshTopoNode* node : _Nodes)
  {
    if (!node)
      continue;
    // An end node loses one from its degree. A node marked -2 counts as having 2, so it drops to 1
    // and its mark is gone; degrees 0 and -1 stay as they are.
    if (node->GetDegree() >= 1)
      node->DecDegree();
    else if (node->GetDegree() == -2)
      node->SetDegree(1);
  }
}

void VyrQelMeshTopoEdge::Reconstrain()
{
  if (_Degree != -2)
    return;
  _Degree = 2;
  for (VyrQelMeshTopoNode* node : _Nodes)
    if (node)
      node->IncDegree();
}

void VyrQelMeshTopoEdge::Dump() const
{
  auto id = [](const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); };
  Print("\nVyrQelMeshTopoEdge %x:\n", id(this));
  Print("  _Nodes  = %x %x\n", id(_Nodes[0]), id(_Nodes[1]));
  Print("  _Faces  = %x %x\n", id(_Faces[0]), id(_Faces[1]));
  Print("  _Next   = %x\n", id(_Next));
  Print("  _Wire   = %d\n", _Wire);
  Print("  _Degree = %d\n", _Degree);
  Print("  _Contour = %d\n", _Contour);
}

// Faces.

VyrQelMeshTopoFace::VyrQelMeshTopoFace(int count, VyrQelMeshTopoNode* const* nodes)
    : _NbNodes(count == 4 ? 4 : 3)
{
  // Any count other than 4 makes a triangle, so the array must hold at least three nodes.
  for (int i = 0; i < _NbNodes; ++i)
    _Nodes[i] = nodes[i];
}

bool VyrQelMeshTopoFace::HasNode(const VyrQelMeshTopoNode* node) const
{
  for (int i = 0; i < _NbNodes; ++i)
    if (_Nodes[i] == node)
      return true;
  return false;
}

// Contours.

HRESULT VyrQelMeshTopoContour::Initialize(int n)
{
  if (n < 0)
    return E_INVALIDARG;
  // The slots start null and are meant for SetEdge, yet the edge count is already n.
  _Edges.assign(static_cast<std::size_t>(n), nullptr);
  _NbEdgesContour = n;
  _WireContour.assign(static_cast<std::size_t>(n) + 1, 0);
  return S_OK;
}

// Null entries are dropped, so the contour can end up shorter than n: four entries with one null
// give three edges.
HRESULT VyrQelMeshTopoContour::Initialize(int n, VyrQelMeshTopoEdge* const* edges)
{
  if (n < 0 || (n > 0 && !edges))
    return E_INVALIDARG;
  _Edges.clear();
  for (int i = 0; i < n; ++i)
    if (edges[i])
      _Edges.push_back(edges[i]);
  _NbEdgesContour = static_cast<int>(_Edges.size());
  _WireContour.assign(_Edges.size() + 1, 0);
  return S_OK;
}

HRESULT VyrQelMeshTopoContour::SetEdge(int i, VyrQelMeshTopoEdge* edge)
{
  if (i < 0 || i >= static_cast<int>(_Edges.size()))
    return E_INVALIDARG;
  _Edges[static_cast<std::size_t>(i)] = edge;
  return S_OK;
}

// Walks from a start edge through shared nodes and replaces the edge list by the chain found. If
// the walk fails, the old edge list is kept, but the segment table has already been cleared.
HRESULT VyrQelMeshTopoContour::SortEdges()
{
  _WireContour.assign(_Edges.size() + 1, 0);
  VyrQelMeshTopoEdge* start = nullptr;
  for (VyrQelMeshTopoEdge* edge : _Edges)
    if (edge && edge->GetNode(0) && edge->GetNode(0)->GetDegree() >= 2)
    {
      start = edge;
      break;
    }
  if (!start)
    return E_OUTOFMEMORY;

  std::vector<VyrQelMeshTopoEdge*> chain{start};
  std::vector<int> starts{0};
  VyrQelMeshTopoNode* node = start->GetNode(1);
  VyrQelMeshTopoEdge* current = start;
  HRESULT hr = S_OK;
  while (static_cast<int>(chain.size()) < _NbEdgesContour)
  {
    VyrQelMeshTopoEdge* next = nullptr;
    // The first edge in list order that touches the current node is taken, other than the one just
    // walked.
    for (VyrQelMeshTopoEdge* edge : _Edges)
      if (edge && edge != current && edge->OtherNode(node))
      {
        next = edge;
        break;
      }
    if (!next)
    {
      hr = E_OUTOFMEMORY;
      break;
    }
    // Back at the start, the loop is closed; edges not reached by then are left out of the
    // contour.
    if (next == start)
      break;
    // A change of wire opens a new segment at the index that the next edge is about to take.
    if (next->GetWire() != current->GetWire())
      starts.push_back(static_cast<int>(chain.size()));
    chain.push_back(next);
    node = next->OtherNode(node);
    current = next;
  }
  if (FAILED(hr))
    return hr;
  _Edges = chain;
  _NbEdgesContour = static_cast<int>(chain.size());
  // One entry more than there are edges leaves room for the closing count even if each edge is its
  // own segment. Wires 1, 1, 2, 2 give starts 0 and 2, then the end 4, so segment i covers entries
  // i up to, but excluding, i + 1.
  _WireContour.assign(_Edges.size() + 1, 0);
  for (std::size_t i = 0; i < starts.size(); ++i)
    _WireContour[i] = starts[i];
  _WireContour[starts.size()] = _NbEdgesContour;
  return S_OK;
}

// Reverses the order of the edges and rebuilds the segment table; the nodes within each edge are
// not swapped.
HRESULT VyrQelMeshTopoContour::Reverse()
{
  std::vector<VyrQelMeshTopoEdge*> reversed;
  for (auto it = _Edges.rbegin(); it != _Edges.rend(); ++it)
    if (*it)
      reversed.push_back(*it);
  _Edges = reversed;
  _NbEdgesContour = static_cast<int>(_Edges.size());
  _WireContour.assign(_Edges.size() + 1, 0);
  // Entry 0 keeps the 0 just assigned, as the first segment starts there. Reversed wires 7, 5, 5
  // give 0, 1, 3.
  std::size_t k = 1;
  for (int i = 1; i < _NbEdgesContour; ++i)
    if (_Edges[static_cast<std::size_t>(i)]->GetWire() != _Edges[static_cast<std::size_t>(i - 1)]->GetWire())
      _WireContour[k++] = i;
  if (_NbEdgesContour > 0)
    _WireContour[k] = _NbEdgesContour;
  return S_OK;
}

// Tells whether the face runs along the edge from its node 0 to its node 1. The edge must be a
// side of the face for the answer to mean anything.
bool VyrQelMeshTopoContour::NodeOrientation(const VyrQelMeshTopoEdge* edge, const VyrQelMeshTopoFace* face) const
{
  if (!edge || !face)
    return false;
  const int n = face->GetNbNodes();
  for (int i = 0; i < n; ++i)
  {
    const VyrQelMeshTopoNode* node = face->GetNode(i);
    const VyrQelMeshTopoNode* next = face->GetNode((i + 1) % n);
    if (node == edge->GetNode(0))
      return next == edge->GetNode(1);
    // Meeting node 1 first, the face either goes on to node 0, against the edge, or reached node 1
    // from node 0 across the end of its list. For face 1, 2, 3 and edge 3 to 1, the node after 1
    // is 2, so the result is true.
    if (node == edge->GetNode(1))
      return next != edge->GetNode(0);
  }
  return false;
}

HRESULT VyrQelMeshTopoContour::SortNodes()
{
  if (_NbEdgesContour < 1)
    return S_OK;
  // The first edge has no predecessor, so the second decides: edges (2,1) and (2,3) share node 2,
  // and the first becomes (1,2).
  if (_NbEdgesContour > 1 && _Edges[1]->OtherNode(_Edges[0]->GetNode(0)))
    _Edges[0]->Swap();
  // Within a segment each edge follows the previous one; the first edge of a segment follows the
  // last node of the previous segment, which is the same test.
  for (int i = 1; i < _NbEdgesContour; ++i)
  {
    VyrQelMeshTopoEdge* previous = _Edges[static_cast<std::size_t>(i - 1)];
    VyrQelMeshTopoEdge* edge = _Edges[static_cast<std::size_t>(i)];
    if (edge->GetNode(0) != previous->GetNode(1))
      edge->Swap();
  }
  return S_OK;
}

bool VyrQelMeshTopoContour::FaceInContour(const VyrQelMeshTopoFace* face, VyrQelMeshTopoEdge* const* edges, int n)
{
  if (!face || !edges)
    return false;
  int found = 0;
  // The null test keeps a side without an edge from matching a null entry of the array.
  for (int s = 0; s < face->GetNbNodes(); ++s)
    if (std::find(edges, edges + n, face->GetEdge(s)) != edges + n && face->GetEdge(s))
      ++found;
  return found >= 2;
}

void VyrQelMeshTopoContour::GetEdgeFromNode(const VyrQelMeshTopoNode* node, const VyrQelMeshTopoEdge* edge,
                                            VyrQelMeshTopoEdge*& other) const
{
  other = nullptr;
  if (!node || !edge)
    return;
  for (VyrQelMeshTopoEdge* candidate : _Edges)
    if (candidate && candidate != edge && candidate->OtherNode(node))
    {
      other = candidate;
      return;
    }
}

void VyrQelMeshTopoContour::Dump() const
{
  Print("\nVyrQelMeshTopoContour %x:\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  Print("  _NbEdgesContour = %d\n", _NbEdgesContour);
  for (const VyrQelMeshTopoEdge* edge : _Edges)
    if (edge)
      Print("  %d %d\n", edge->GetNode(0) ? edge->GetNode(0)->GetNumber() : 0,
            edge->GetNode(1) ? edge->GetNode(1)->GetNumber() : 0);
  Print("------------------------------------\n");
}
