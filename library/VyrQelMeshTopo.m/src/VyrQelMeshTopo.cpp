/*
 * Finds the feature lines of a triangle and quadrangle mesh and the closed patches of faces
 * between them. Init checks and stores nodes and faces; Run then derives the shared edges,
 * releases those that are nearly flat, repairs or prunes lines with free ends, and numbers what
 * remains as wires and contours. The steps talk to each other through the degrees of nodes and
 * edges, where a value below 1 means released, and through wire numbers and face marks, so their
 * order in Run matters. A contour gathers the wire edges met by a flood fill over faces that stops
 * at wires. Without the improvement switch, Run ends before any wire or contour is built.
 */
#include "VyrQelMeshTopo.h"

#include "VyrGetEnv.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <deque>
#include <new>

namespace
{
template <typename... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}
}  // namespace

bool VyrQelMeshTopo::IsImprovementOn()
{
  // Read once per process, so setting the variable after the first call changes nothing. Its
  // presence counts, not its value, and the name must be spelled exactly as here.
  static const bool on = VyrGetEnv("VyrQelMeshTopoImpprovement") != nullptr;
  return on;
}

// The topology owns its nodes, edges and faces; the pointers that these hold to one another are
// plain references.
VyrQelMeshTopo::~VyrQelMeshTopo()
{
  for (VyrQelMeshTopoNode* node : _Nodes)
    delete node;
  for (VyrQelMeshTopoEdge* edge : _Edges)
    delete edge;
  for (VyrQelMeshTopoFace* face : _Faces)
    delete face;
  delete[] _Contours;
}

// All input is checked before anything is built, so a refused mesh leaves the object as it was. A
// count below 1 for one kind of face means none of that kind, and its array may then be null.
HRESULT VyrQelMeshTopo::Init(int nbNodes, const double* coordinates, int nbTrias, const int* trias, int nbQuads,
                             const int* quads)
{
  if (nbNodes < 1 || (nbTrias < 1 && nbQuads < 1) || !coordinates || (nbTrias > 0 && !trias) ||
      (nbQuads > 0 && !quads))
    return E_INVALIDARG;
  // Every face must name nodes that exist.
  auto valid = [nbNodes](const int* numbers, int count) {
    for (int i = 0; i < count; ++i)
      if (numbers[i] < 1 || numbers[i] > nbNodes)
        return false;
    return true;
  };
  // The 0 that ImportMesh gives a missing node fails here and refuses the whole mesh.
  if (!valid(trias, nbTrias > 0 ? 3 * nbTrias : 0) || !valid(quads, nbQuads > 0 ? 4 * nbQuads : 0))
    return E_INVALIDARG;
  try
  {
    _Nodes.reserve(static_cast<std::size_t>(nbNodes));
    for (int n = 0; n < nbNodes; ++n)
      _Nodes.push_back(new VyrQelMeshTopoNode(n + 1, coordinates + 3 * n));
    // width is both the number of corners and the stride in the array: triangle 2 reads entries 6
    // to 8. Node numbers start at 1, so number 7 is _Nodes[6].
    auto addFaces = [this](const int* numbers, int count, int width) {
      for (int f = 0; f < count; ++f)
      {
        VyrQelMeshTopoNode* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int k = 0; k < width; ++k)
          nodes[k] = _Nodes[static_cast<std::size_t>(numbers[width * f + k] - 1)];
        _Faces.push_back(new VyrQelMeshTopoFace(width, nodes));
      }
    };
    addFaces(trias, nbTrias > 0 ? nbTrias : 0, 3);
    addFaces(quads, nbQuads > 0 ? nbQuads : 0, 4);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  _NbNodes = static_cast<int>(_Nodes.size());
  _NbFaces = static_cast<int>(_Faces.size());
  return S_OK;
}

// A sum does not depend on order, so an edge gets the same bucket from both of its faces: (3, 8)
// and (8, 3) both give 11 % buckets.
unsigned VyrQelMeshTopo::HKey(int count, VyrQelMeshTopoNode* const* nodes, unsigned buckets) const
{
  // Keyed on node numbers, so that the edge order does not depend on where nodes lie in memory.
  if ((count != 2 && count != 3) || buckets == 0)
    return 0;
  unsigned sum = 0;
  for (int i = 0; i < count; ++i)
    sum += static_cast<unsigned>(nodes[i]->GetNumber());
  return sum % buckets;
}

// Makes one edge per pair of neighbouring corners, using a hash table whose chains run through the
// edges' own next pointers. An edge's degree becomes the number of face sides that use it.
HRESULT VyrQelMeshTopo::ComputeEdges()
{
  _NbEdges = 0;
  if (_Nodes.empty() || _Faces.empty())
    return VYR_FAIL("the mesh has no nodes or faces");
  const unsigned buckets = 3u * static_cast<unsigned>(_NbNodes);
  std::vector<VyrQelMeshTopoEdge*> heads(buckets, nullptr);
  try
  {
    for (VyrQelMeshTopoFace* face : _Faces)
      for (int s = 0; s < face->GetNbNodes(); ++s)
      {
        // The modulo closes the outline: side 3 of a quadrangle joins corner 3 to corner 0.
        VyrQelMeshTopoNode* pair[2] = {face->GetNode(s), face->GetNode((s + 1) % face->GetNbNodes())};
        const unsigned key = HKey(2, pair, buckets);
        VyrQelMeshTopoEdge* edge = heads[key];
        while (edge && !edge->HasNodes(pair[0], pair[1]))
          edge = edge->GetNext();
        // The first face goes in slot 0 and the second in slot 1. A third empties both slots, and
        // a fourth finds them empty with a degree of 3, so it matches no branch and they stay
        // empty. The degree still counts every face.
        if (!edge)
        {
          edge = new VyrQelMeshTopoEdge();
          edge->SetNode(0, pair[0]);
          edge->SetNode(1, pair[1]);
          edge->SetFace(0, face);
          edge->SetNext(heads[key]);
          heads[key] = edge;
          ++_NbEdges;
        }
        else if (edge->GetFace(1))
        {
          edge->SetFace(0, nullptr);  // a third face: the edge is non-manifold
          edge->SetFace(1, nullptr);
        }
        else if (edge->GetFace(0) || edge->GetDegree() < 2)
          edge->SetFace(1, face);
        edge->IncDegree();
        face->SetEdge(s, edge);
      }
    _Edges.clear();
    _Edges.reserve(static_cast<std::size_t>(_NbEdges));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // Edges are listed bucket by bucket, newest first within a bucket. Later passes change degrees
  // while going through _Edges, so this order can affect their result.
  for (VyrQelMeshTopoEdge* head : heads)
    for (VyrQelMeshTopoEdge* edge = head; edge; edge = edge->GetNext())
      _Edges.push_back(edge);
  _NbEdges = static_cast<int>(_Edges.size());
  return S_OK;
}

// A node's degree starts as the number of edges that meet there. It is reset first, so a repeated
// call does not add up.
HRESULT VyrQelMeshTopo::ComputeNodesDegrees()
{
  if (_Nodes.empty() || _Edges.empty())
    return E_UNEXPECTED;
  for (VyrQelMeshTopoNode* node : _Nodes)
    node->SetDegree(0);
  for (VyrQelMeshTopoEdge* edge : _Edges)
    for (int i = 0; i < 2; ++i)
      if (edge->GetNode(i))
        edge->GetNode(i)->IncDegree();
  return S_OK;
}

// Releases edges whose dihedral angle is below the limit. Only edges with exactly two faces
// qualify, so borders (degree 1) and non-manifold edges (3 or more) stay as feature lines.
HRESULT VyrQelMeshTopo::UnconstrainEdges(double angle)
{
  if (_Edges.empty())
    return E_UNEXPECTED;
  for (VyrQelMeshTopoEdge* edge : _Edges)
  {
    if (edge->GetDegree() != 2)
      continue;
    const double a = edge->DihedralAngle();
    if (a < angle)
    {
      edge->Unconstrain();
      ++_NbUnEdges;
      // 32400 is 180 squared, so the roughness ends as the root mean square of angle / 180 over
      // the released edges: two edges at 18 give 0.1.
      _Roughness += a * a / 32400.0;
    }
  }
  if (_Roughness > 0.0 && _NbUnEdges > 0)
    _Roughness = std::sqrt(_Roughness / _NbUnEdges);
  Print("VyrQelMeshTopo::UnconstrainEdges: roughness = %lf\n", _Roughness);
  return S_OK;
}

// Records the two kept edges of each node of degree 2, then releases the nodes where these edges
// run on nearly straight. WalkWire later passes through such nodes by way of the recorded edges.
HRESULT VyrQelMeshTopo::UnconstrainNodes(double angle)
{
  if (_Nodes.empty() || _Edges.empty())
    return E_UNEXPECTED;
  for (VyrQelMeshTopoEdge* edge : _Edges)
  {
    if (edge->GetDegree() < 1)
      continue;
    for (int i = 0; i < 2; ++i)
    {
      VyrQelMeshTopoNode* node = edge->GetNode(i);
      if (!node || node->GetDegree() != 2)
        continue;
      // The comparison with slot 0 keeps an edge recorded by an earlier call from filling both
      // slots.
      if (!node->GetEdge(0))
        node->SetEdge(0, edge);
      else if (!node->GetEdge(1) && node->GetEdge(0) != edge)
        node->SetEdge(1, edge);
    }
  }
  for (VyrQelMeshTopoNode* node : _Nodes)
    if (node->GetDegree() == 2 && node->EdgesAngle() < angle)
      node->Unconstrain();
  return S_OK;
}

// Brings back a released edge that would join a free line end to another kept node, which closes
// gaps one edge long.
HRESULT VyrQelMeshTopo::ReconstrainEdges()
{
  if (_Edges.empty())
    return E_UNEXPECTED;
  int count = 0;
  for (VyrQelMeshTopoEdge* edge : _Edges)
  {
    if (edge->GetDegree() != -2 || !edge->GetNode(0) || !edge->GetNode(1))
      continue;
    const int a = edge->GetNode(0)->GetDegree();
    const int b = edge->GetNode(1)->GetDegree();
    // Both ends must be kept and at least one must have degree 1: (1, 3) and (2, 1) pass, (2, 2)
    // and (1, -2) do not.
    if ((a == 1 && b >= 1) || (a >= 2 && b == 1))
    {
      edge->Reconstrain();
      ++count;
    }
  }
  Print("VyrQelMeshTopo::ReconstrainEdges: nb Edges = %d\n", count);
  return S_OK;
}

// Releases a feature edge that stands alone, with both ends free. A border edge has degree 1 and
// is not touched.
HRESULT VyrQelMeshTopo::UnconstrainOpenEdges()
{
  if (_Edges.empty())
    return E_UNEXPECTED;
  int count = 0;
  for (VyrQelMeshTopoEdge* edge : _Edges)
    if (edge->GetDegree() == 2 && edge->GetNode(0) && edge->GetNode(1) && edge->GetNode(0)->GetDegree() == 1 &&
        edge->GetNode(1)->GetDegree() == 1)
    {
      edge->Unconstrain();
      ++count;
    }
  Print("VyrQelMeshTopo::UnconstrainOpenEdges: nb Edges = %d\n", count);
  return S_OK;
}

// Released edges are entered too, not only kept ones. Run does this before ConstrainProlongation,
// which asks nodes to select an edge.
HRESULT VyrQelMeshTopo::EdgesToNode()
{
  try
  {
    for (VyrQelMeshTopoEdge* edge : _Edges)
    {
      if (!edge)
        return VYR_FAIL("an edge of the mesh is null");
      for (int i = 0; i < 2; ++i)
        if (edge->GetNode(i))
          edge->GetNode(i)->AddTableEdge(edge);
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Stricter than ReconstrainEdges about nodes: a free end is linked to a node of degree 1 or 2, but
// not to one of 3 or more. The edge's own degree is not tested.
HRESULT VyrQelMeshTopo::LinkConstrain()
{
  for (VyrQelMeshTopoEdge* edge : _Edges)
  {
    if (!edge->GetNode(0) || !edge->GetNode(1))
      return E_FAIL;
    const int a = edge->GetNode(0)->GetDegree();
    const int b = edge->GetNode(1)->GetDegree();
    if ((a == 1 && (b == 1 || b == 2)) || (a == 2 && b == 1))
      edge->Reconstrain();
  }
  return S_OK;
}

// Counts the nodes of degree 1, 2, and 3 or more, in that order; released and unused nodes are
// left out. The caller must delete[] the array.
HRESULT VyrQelMeshTopo::NodesStatistic(int*& counts) const
{
  counts = new (std::nothrow) int[3]{0, 0, 0};
  if (!counts)
    return E_FAIL;
  for (const VyrQelMeshTopoNode* node : _Nodes)
  {
    if (node->GetDegree() == 1)
      ++counts[0];
    else if (node->GetDegree() == 2)
      ++counts[1];
    else if (node->GetDegree() >= 3)
      ++counts[2];
  }
  return S_OK;
}

// Lengthens lines from their free ends: each pass lets a node of degree 1 select an edge to go on
// with, until no free end is left.
HRESULT VyrQelMeshTopo::ConstrainProlongation(double angle)
{
  int* counts = nullptr;
  HRESULT hr = NodesStatistic(counts);
  if (FAILED(hr))
    return hr;
  // An end that finds no continuation keeps counts[0] above 0, so the limit of 200 passes is what
  // stops the loop then.
  for (int pass = 0; pass < 200 && counts[0] > 0; ++pass)
  {
    for (VyrQelMeshTopoEdge* edge : _Edges)
    {
      if (edge->GetDegree() < 1)
        continue;
      VyrQelMeshTopoNode* end = nullptr;
      if (edge->GetNode(0) && edge->GetNode(0)->GetDegree() == 1)
        end = edge->GetNode(0);
      else if (edge->GetNode(1) && edge->GetNode(1)->GetDegree() == 1)
        end = edge->GetNode(1);
      if (!end)
        continue;
      VyrQelMeshTopoEdge* selected = nullptr;
      end->EdgeSelection(angle, edge, selected);
      if (!selected)
        continue;
      // A released node on the selected edge is put back to degree 2 before the edge itself is
      // restored, since the line now runs through it.
      for (int i = 0; i < 2; ++i)
        if (selected->GetNode(i) && selected->GetNode(i)->GetDegree() == -2)
        {
          selected->GetNode(i)->SetDegree(2);
          break;
        }
      selected->Reconstrain();
    }
    delete[] counts;
    hr = NodesStatistic(counts);
    if (FAILED(hr))
      return hr;
  }
  delete[] counts;
  return S_OK;
}

// Gives the wire number to the edges reached from start through released nodes. start itself must
// already carry the number, as Edge_wire sees to.
HRESULT VyrQelMeshTopo::WalkWire(VyrQelMeshTopoEdge* start, int wire)
{
  // The first walk leaves from the edge's first node; the second from the second node of the edge
  // at which the first one stopped.
  VyrQelMeshTopoEdge* stop = start;
  for (int walk = 0; walk < 2; ++walk)
  {
    VyrQelMeshTopoEdge* edge = walk == 0 ? start : stop;
    VyrQelMeshTopoNode* node = edge->GetNode(walk == 0 ? 0 : 1);
    // The step limit ends the walk even if the links between edges form a loop that misses start.
    for (int steps = 0; steps <= _NbEdges; ++steps)
    {
      if (!node)
        return E_FAIL;
      // A node that is still kept ends the wire, as does one without two recorded edges to go on
      // by.
      if (node->GetDegree() != -2 || !node->GetEdge(0) || !node->GetEdge(1))
        break;
      VyrQelMeshTopoEdge* next = node->GetEdge(0) == edge ? node->GetEdge(1) : node->GetEdge(0);
      if (next == start || !next->GetNode(0) || !next->GetNode(1))
        break;
      next->SetWire(wire);
      node = next->OtherNode(node);
      edge = next;
    }
    if (walk == 0)
      stop = edge;
  }
  return S_OK;
}

// wire is the next free number and moves on only when it is used: an unnumbered edge met with wire
// = 4 gets 4 along with its chain, and wire becomes 5. Released or numbered edges leave it alone.
HRESULT VyrQelMeshTopo::Edge_wire(VyrQelMeshTopoEdge* edge, int& wire)
{
  if (!edge)
    return E_INVALIDARG;
  if (edge->GetDegree() < 1 || edge->GetWire() >= 0)
    return S_OK;
  edge->SetWire(wire);
  const HRESULT hr = WalkWire(edge, wire);
  ++wire;
  return hr;
}

HRESULT VyrQelMeshTopo::BuildWires()
{
  int w = 0;
  for (VyrQelMeshTopoEdge* edge : _Edges)
  {
    if (!edge->GetNode(0) || !edge->GetNode(1))
      return E_FAIL;
    if (edge->GetDegree() < 1)
      continue;
    // With both ends kept, the edge is a complete wire and needs no walk.
    if (edge->GetNode(0)->GetDegree() >= 1 && edge->GetNode(1)->GetDegree() >= 1)
    {
      edge->SetWire(w++);
      continue;
    }
    if (edge->GetWire() < 0)
    {
      const HRESULT hr = Edge_wire(edge, w);
      if (FAILED(hr))
        return hr;
    }
  }
  _NbWires = w;
  Print("  _NbWires = %d\n", _NbWires);
  return S_OK;
}

// Flood fill from one face to its neighbours, crossing only edges without a wire number; the wire
// edges it runs into form the contour. The result has _NbEdges entries, the unused ones null, and
// the caller must delete[] it. Faces already marked 1 are not entered, so marks must be reset
// before a patch is filled again.
HRESULT VyrQelMeshTopo::FaceContour(VyrQelMeshTopoFace* face, VyrQelMeshTopoEdge**& edges, int contour)
{
  edges = nullptr;
  if (!face)
    return E_INVALIDARG;
  edges = new (std::nothrow) VyrQelMeshTopoEdge*[static_cast<std::size_t>(_NbEdges > 0 ? _NbEdges : 1)]();
  if (!edges)
    return E_OUTOFMEMORY;
  int count = 0;
  std::deque<VyrQelMeshTopoFace*> queue{face};
  face->SetMark(1);
  while (!queue.empty())
  {
    VyrQelMeshTopoFace* current = queue.front();
    queue.pop_front();
    for (int s = 0; s < current->GetNbNodes(); ++s)
    {
      VyrQelMeshTopoEdge* edge = current->GetEdge(s);
      if (!edge)
        continue;
      if (edge->GetWire() >= 0)
      {
        // An edge with the patch on both sides is met from each face and listed twice; the test
        // keeps the list within its array.
        if (count < _NbEdges)
          edges[count++] = edge;
        // An edge between two patches keeps the number of the patch filled last.
        edge->SetContour(contour);
        continue;
      }
      VyrQelMeshTopoFace* other = edge->GetFace(0) == current ? edge->GetFace(1) : edge->GetFace(0);
      if (other && other->GetMark() != 1)
      {
        other->SetMark(1);
        queue.push_back(other);
      }
    }
  }
  return S_OK;
}

// Each face that no earlier fill has marked starts a new contour, so every face falls in exactly
// one patch. BuildWires must run first, as the wire numbers are what stops a fill.
HRESULT VyrQelMeshTopo::BuildContours()
{
  delete[] _Contours;
  _Contours = new (std::nothrow) VyrQelMeshTopoContour[static_cast<std::size_t>(_NbEdges > 0 ? _NbEdges : 1)];
  if (!_Contours)
    return E_OUTOFMEMORY;
  int k = 0;
  for (VyrQelMeshTopoFace* face : _Faces)
  {
    if (!face)
      return VYR_FAIL("a face of the mesh is null");
    if (face->GetMark() == 1)
      continue;
    VyrQelMeshTopoEdge** edges = nullptr;
    const HRESULT hr = FaceContour(face, edges, k);
    if (FAILED(hr))
      return hr;
    if (k < _NbEdges)
      _Contours[k].Initialize(_NbEdges, edges);
    delete[] edges;
    ++k;
  }
  _NbContours = k < _NbEdges ? k : _NbEdges;
  Print("  _NbContours = %d\n", _NbContours);
  return S_OK;
}

// Returns the first edge in list order that has both nodes on the face. Finding none is not an
// error: edge is null and the result S_OK, so callers must test edge.
HRESULT VyrQelMeshTopo::FindEdge(VyrQelMeshTopoEdge* const* edges, int n, const VyrQelMeshTopoFace* face,
                                 VyrQelMeshTopoEdge*& edge) const
{
  edge = nullptr;
  if (!face)
    return E_INVALIDARG;
  for (int i = 0; edges && i < n; ++i)
    if (edges[i] && face->HasNode(edges[i]->GetNode(0)) && face->HasNode(edges[i]->GetNode(1)))
    {
      edge = edges[i];
      break;
    }
  return S_OK;
}

// Tests in one direction: each non-null edge of a must occur in b, while extra edges in b do not
// matter. Edges are matched by their nodes, and both arrays must have _NbEdges entries.
bool VyrQelMeshTopo::IsEqualContourEdges(VyrQelMeshTopoEdge* const* a, VyrQelMeshTopoEdge* const* b) const
{
  if (!a || !b)
    return false;
  if (_NbEdges == 0)
    return true;
  for (int i = 0; i < _NbEdges; ++i)
  {
    if (!a[i])
      continue;
    bool found = false;
    for (int j = 0; j < _NbEdges && !found; ++j)
      found = b[j] && b[j]->HasNodes(a[i]->GetNode(0), a[i]->GetNode(1));
    if (!found)
      return false;
  }
  return true;
}

void VyrQelMeshTopo::ResetMarks()
{
  for (VyrQelMeshTopoFace* face : _Faces)
    face->SetMark(-1);
}

// angle serves the first passes over edges and nodes; the later ones use fixed limits of 10 and
// 60.
HRESULT VyrQelMeshTopo::Run(double angle)
{
  HRESULT hr = ComputeEdges();
  if (SUCCEEDED(hr))
    hr = ComputeNodesDegrees();
  if (SUCCEEDED(hr))
    hr = UnconstrainEdges(angle);
  if (FAILED(hr))
    return hr;
  // Traced at this point, the node counts show the state before any node is released.
  Dump();
  hr = UnconstrainNodes(angle);
  if (SUCCEEDED(hr))
    hr = ReconstrainEdges();
  if (!IsImprovementOn())
    return hr;

  // The argument is evaluated before step is entered, so step cannot prevent a call; the tests in
  // front of the later calls do that.
  auto step = [&hr](HRESULT result) {
    if (SUCCEEDED(hr))
      hr = result;
  };
  step(UnconstrainOpenEdges());
  // Releasing lone edges may leave the nodes in a new state, so the node pass is repeated.
  if (SUCCEEDED(hr))
    step(UnconstrainNodes(angle));
  if (SUCCEEDED(hr))
    step(EdgesToNode());
  if (SUCCEEDED(hr))
    step(ConstrainProlongation(10.0));
  if (SUCCEEDED(hr))
    step(LinkConstrain());
  if (SUCCEEDED(hr))
    step(UnconstrainNodes(60.0));
  if (FAILED(hr))
    return hr;

  // Pruning: dangling feature lines go edge by edge from their free end.
  int released = 1;
  // Ends when no node of degree 1 is left or when a pass released nothing. released starts at 1 so
  // that the first pass can run.
  for (;;)
  {
    int* counts = nullptr;
    if (FAILED(NodesStatistic(counts)))
      return E_FAIL;
    const bool dangling = counts[0] > 0;
    delete[] counts;
    if (!dangling || released == 0)
      break;
    released = 0;
    for (VyrQelMeshTopoEdge* edge : _Edges)
      if (edge->GetDegree() >= 1 && ((edge->GetNode(0) && edge->GetNode(0)->GetDegree() == 1) ||
                                     (edge->GetNode(1) && edge->GetNode(1)->GetDegree() == 1)))
      {
        // Only a real change of degree counts, because an edge that Unconstrain leaves as it was
        // would otherwise keep the loop going forever.
        const int before = edge->GetDegree();
        edge->Unconstrain();
        if (edge->GetDegree() != before)
          ++released;
      }
  }

  hr = LinkConstrain();
  if (SUCCEEDED(hr))
    hr = UnconstrainNodes(60.0);
  if (SUCCEEDED(hr))
    hr = BuildWires();
  if (SUCCEEDED(hr))
    hr = BuildContours();
  if (FAILED(hr))
    return hr;
  // Results of the sorting and orientation below do not reach the caller; the return value only
  // reports the steps up to BuildContours.
  const HRESULT built = hr;

  // BuildContours leaves every face marked 1, and the fills below would stop at once without this
  // reset.
  ResetMarks();
  for (int c = 0; c < _NbContours; ++c)
    if (_Contours[c].GetNbEdgesContour() > 0)
      _Contours[c].SortEdges();

  for (int c = 0; c < _NbContours; ++c)
  {
    VyrQelMeshTopoContour& contour = _Contours[c];
    if (contour.GetNbEdgesContour() < 1)
      continue;
    VyrQelMeshTopoEdge* first = contour.GetEdges()[0];
    // An edge on a contour can have a face on each side, so the side that belongs to this contour
    // has to be found. The patch of face 0 is filled again; if it does not hold all the contour's
    // edges, face 1 is taken.
    VyrQelMeshTopoFace* face = first->GetFace(0);
    if (!face)
      continue;
    VyrQelMeshTopoEdge** list = nullptr;
    const int contourNumber = first->GetContour();
    if (SUCCEEDED(FaceContour(face, list, contourNumber)))
    {
      // Padded with null to _NbEdges entries, because IsEqualContourEdges reads that many from
      // both arrays.
      std::vector<VyrQelMeshTopoEdge*> mine(static_cast<std::size_t>(_NbEdges), nullptr);
      for (int i = 0; i < contour.GetNbEdgesContour() && i < _NbEdges; ++i)
        mine[static_cast<std::size_t>(i)] = contour.GetEdges()[i];
      if (!IsEqualContourEdges(mine.data(), list) && first->GetFace(1))
        face = first->GetFace(1);
    }
    delete[] list;
    // Clears the marks of this fill so that the next contour starts from unmarked faces.
    ResetMarks();
    VyrQelMeshTopoEdge* edge = nullptr;
    FindEdge(contour.GetEdges(), contour.GetNbEdgesContour(), face, edge);
    // The edge is looked up again because the chosen face decides the direction: the contour is
    // reversed when its order does not agree with that face.
    if (edge && !contour.NodeOrientation(edge, face))
      contour.Reverse();
  }
  return built;
}

void VyrQelMeshTopo::Dump()
{
  int* counts = nullptr;
  if (FAILED(NodesStatistic(counts)))
  {
    Print("Error Statistic\n");
    return;
  }
  Print("\nVyrQelMeshTopo %x:\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  Print("  _NbNodes    = %d\n", _NbNodes);
  Print("  _NbEdges    = %d\n", _NbEdges);
  Print("  _NbFaces    = %d\n", _NbFaces);
  Print("  _NbUnEdges  = %d\n", _NbUnEdges);
  Print("  _NbContours = %d\n", _NbContours);
  Print("  _NbWires    = %d\n", _NbWires);
  Print("  Nb Vtx1     = %d\n", counts[0]);
  Print("  Nb Vtx2     = %d\n", counts[1]);
  Print("  Nb Vtx3+    = %d\n", counts[2]);
  Print("  _Roughness  = %lf\n", _Roughness);
  delete[] counts;
}

// Adds one row of statistics, or nothing when statistics are off; both cases return S_OK.
HRESULT VyrQelMeshTopo::Stat()
{
  int* counts = nullptr;
  if (FAILED(NodesStatistic(counts)))
    return E_FAIL;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
  {
    const struct
    {
      const char* name;
      int value;
    } values[] = {{"NbNodes", _NbNodes},       {"NbEdges", _NbEdges}, {"NbUnEdges", _NbUnEdges},
                  {"NbFaces", _NbFaces},       {"NbContours", _NbContours}, {"NbWires", _NbWires},
                  {"Nb Vtx1", counts[0]},      {"Nb Vtx2", counts[1]},      {"Nb Vtx3+", counts[2]}};
    // Columns count from 1: the nine counts take 1 to 9 and are summed, and the roughness takes 10
    // with its own kind of average.
    int column = 0;
    for (const auto& value : values)
      stats->AddColumnAttrValue("TOPO_MESH", ++column, value.name, value.value, "SUM", "", 1, true);
    stats->AddColumnAttrValue("TOPO_MESH", ++column, "Roughness", _Roughness, "RSQAVERAGE", "", 1, true);
  }
  delete[] counts;
  return S_OK;
}
