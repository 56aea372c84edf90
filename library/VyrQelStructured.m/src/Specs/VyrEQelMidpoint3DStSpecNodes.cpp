// The nodes of a midpoint volume: the logical topology tables, one block per logical vertex filled
// with the existing nodes of its edges and sides, the volume's centre, the lines from each side's
// centre to it, the internal faces at the edges' midpoints, and the blocks' interior nodes.
#include "VyrEQelMidpoint3DStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelStructuredInterpolation.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <new>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch withoutIntpro("VyrQelPHMMidpointWithoutIntpro");

using Index = VyrQelStStructuredGrid3D::Index;

constexpr int kFirstCorners = 3;   // the fewest corners of a logical side
constexpr int kLastCorners = 10;   // the most

VyrQelStNode* FirstNodeOf(VyrIQelStPartition* vertex)
{
  return vertex ? static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode)) : nullptr;
}

// The partition's position in the list, from the work integer that MeshSides gave it; -1 for a
// partition that is not in the list.
int OwnIndex(const VyrQelStListOfPartitions& list, VyrIQelStPartition* partition)
{
  if (!partition)
    return -1;
  const int index = partition->GetWorkInt();
  // A number left by another volume can fall into the range, so the entry itself must be this
  // partition.
  return index >= 0 && index < list.GetNumberOf() && list[index] == partition ? index : -1;
}

// The prism-shaped volumes: two caps of `capCorners` and `sides - 2` quadrangles.
struct PrismShape
{
  int sides;
  int capCorners;
};
// A volume of 7 sides counts as a prism when 2 of them have 5 corners and the other 5 have 4. Six
// sides are not listed: there the caps would be quadrangles too and could not be told from the
// rest.
constexpr PrismShape kPrismShapes[] = {{5, 3}, {7, 5}, {8, 6}};

VyrMathVector At(const VyrQelStNode* node)
{
  return VyrMathVector(node->GetCoordinates());
}

// The largest index of the block along each axis.
std::array<int, 3> Largest(const VyrQelStStructuredGrid3D& block)
{
  return {block.GetNi() - 1, block.GetNj() - 1, block.GetNk() - 1};
}
}  // namespace

// The order of the steps is fixed by what each one reads. Edge nodes give the directions for
// orienting the triples, the triples give the block axes and sizes, and the blocks then fill from
// the outside in: edges, sides, centre, side centre lines, edge midplanes, interior. Each stage
// interpolates from nodes placed by the ones before it.
HRESULT VyrEQelMidpoint3DStSpec::BuildVolumeNodes()
{
  VYR_TRY(BuildTopologyTables());
  // The switch that makes MeshSides use uniform default offsets also allows this correction. It
  // must come after the topology tables, which GetOppositeSide reads, and before the offsets are
  // used to count edge nodes and size blocks.
  if (withoutIntpro.IsOn())
    VYR_TRY(AdjustPrismOffsets());
  VYR_TRY(CollectEdgeNodes());
  VYR_TRY(OrientVertexTriples());
  // PlaceBlockSideNodes recognises the nodes of a side by their work integer, so the marks must be
  // set before it runs and are cleared once it is done.
  VYR_TRY(MarkSideNodes());
  VYR_TRY(CreateBlocks());
  VYR_TRY(PlaceBlockEdgeNodes());
  VYR_TRY(PlaceBlockSideNodes());
  VYR_TRY(ClearSideNodeMarks());
  VYR_TRY(CreateCentreNode());
  VYR_TRY(CreateSideCentreLines());
  VYR_TRY(CreateEdgeMidplanes());

  if (!_VolumePartition)
    return E_UNEXPECTED;
  // By now all six faces of each block hold nodes: three lie on the volume's sides and three on
  // edge midplanes. Only nodes belonging to a single block are still to be made.
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    if (static_cast<std::size_t>(v) >= _Blocks.size() || !_Blocks[v])
      return E_UNEXPECTED;
    VYR_TRY(_Blocks[v]->CreateInteriorNodes(_VolumePartition));
  }
  return S_OK;
}

// Maps each edge partition to its logical edge, then derives the vertex and side tables from it.
// The partitions of a logical edge are consecutive in the list, and the work integers from
// MeshSides must still be in place.
HRESULT VyrEQelMidpoint3DStSpec::BuildTopologyTables()
{
  const int partitions = _EdgePartitions.GetNumberOf();
  if (partitions < 1 || !_EdgeOfEdgePartition.empty() || _EdgeStart.size() != _EdgesPerLogicalEdge.size())
    return E_UNEXPECTED;
  _EdgeOfEdgePartition.assign(static_cast<std::size_t>(partitions), -1);
  for (int e = 0; e < static_cast<int>(_EdgeStart.size()); ++e)
    for (int p = _EdgeStart[e]; p < _EdgeStart[e] + _EdgesPerLogicalEdge[e]; ++p)
    {
      if (p < 0 || p >= partitions)
        return E_UNEXPECTED;
      _EdgeOfEdgePartition[p] = e;
    }
  VYR_TRY(FindEdgeVertices());
  VYR_TRY(FindSideVertices());
  return FindEdgeSidesAndVertexTriples();
}

// Finds the two logical vertices at the ends of each logical edge. Their order fixes the direction
// in which CollectEdgeNodes lists the edge's nodes, and later methods compare against it to tell
// whether an edge leaves or enters a vertex.
HRESULT VyrEQelMidpoint3DStSpec::FindEdgeVertices()
{
  if (!_EdgeVertices.empty() || static_cast<int>(_EdgeStart.size()) != _NumLogicalEdges)
    return E_UNEXPECTED;
  _EdgeVertices.assign(2 * static_cast<std::size_t>(_NumLogicalEdges), -1);
  // The two vertex fathers of an edge partition and their positions among the logical vertices.
  const auto ends = [this](VyrIQelStPartition* edge, int index[2]) -> HRESULT {
    VyrQelStListOfPartitions fathers;
    if (!edge || FAILED(edge->GetFathers(fathers)) || fathers.GetNumberOf() != 2 || !fathers[0] || !fathers[1])
      return E_UNEXPECTED;
    index[0] = OwnIndex(_VertexPartitions, fathers[0]);
    index[1] = OwnIndex(_VertexPartitions, fathers[1]);
    return S_OK;
  };
  for (int e = 0; e < _NumLogicalEdges; ++e)
  {
    const int first = _EdgeStart[e];
    const int count = _EdgesPerLogicalEdge[e];
    int at[2] = {-1, -1};
    VYR_TRY(ends(_EdgePartitions[first], at));
    if (count == 1)
    {
      // An edge of one partition must have a logical vertex at both ends; their order is that of
      // the fathers.
      if (at[0] < 0 || at[1] < 0)
        return E_UNEXPECTED;
      _EdgeVertices[2 * e] = at[0];
      _EdgeVertices[2 * e + 1] = at[1];
      continue;
    }
    // The first partition of a split edge has one logical vertex and one inner joint, which has no
    // index. Two of a kind would mean that the partitions are not in order along the edge.
    if ((at[0] >= 0) == (at[1] >= 0))
      return E_UNEXPECTED;
    // The joint has index -1, so the larger value is the vertex: -1 and 6 give 6.
    _EdgeVertices[2 * e] = std::max(at[0], at[1]);
    VYR_TRY(ends(_EdgePartitions[first + count - 1], at));
    if ((at[0] >= 0) == (at[1] >= 0))
      return E_UNEXPECTED;
    _EdgeVertices[2 * e + 1] = std::max(at[0], at[1]);
  }
  return S_OK;
}

// Works out how many corners each logical side has and which logical vertices they are. The
// vertices are listed in the order in which they are met, which need not be the order around the
// side.
HRESULT VyrEQelMidpoint3DStSpec::FindSideVertices()
{
  if (_NumLogicalSides < 1 || !_CornersPerSide.empty() || !_SideVertices.empty() ||
      static_cast<int>(_SideStart.size()) != _NumLogicalSides)
    return E_UNEXPECTED;
  _CornersPerSide.assign(static_cast<std::size_t>(_NumLogicalSides), 0);
  _SideVertices.assign(static_cast<std::size_t>(_NumLogicalSides), {});
  for (int s = 0; s < _NumLogicalSides; ++s)
  {
    if (_DomainsPerSide[s] < 1)
      return E_UNEXPECTED;
    // A side made up of quadrangles alone has 4 corners; otherwise its single polygonal domain
    // gives the number. A pentagon with two quadrangles beside it makes a side of 5 corners.
    int corners = 4;
    bool polygonal = false;
    for (int d = _SideStart[s]; d < _SideStart[s] + _DomainsPerSide[s]; ++d)
    {
      if (d < 0 || d >= static_cast<int>(_CornersPerDomain.size()))
        return E_UNEXPECTED;
      if (_CornersPerDomain[d] == 4)
        continue;
      // A second polygonal domain would give the side a second centre, while the blocks can meet
      // in one only.
      if (polygonal)
        return E_UNEXPECTED;
      polygonal = true;
      corners = _CornersPerDomain[d];
    }
    if (corners < kFirstCorners)
      return E_UNEXPECTED;
    _CornersPerSide[s] = corners;
    // A logical vertex shared by two domains of the side is one vertex of the side.
    std::vector<int>& vertices = _SideVertices[s];
    for (int d = _SideStart[s]; d < _SideStart[s] + _DomainsPerSide[s]; ++d)
      for (int c = 0; c < _CornersPerDomain[d]; ++c)
      {
        const int vertex = OwnIndex(_VertexPartitions, _DomainCorners[_DomainCornerStart[d] + c]);
        // Domain corners that are not logical vertices have index -1 and are skipped. Two
        // quadrangles side by side have 8 corner entries and 6 different points; without the 2
        // points on the side's boundary where they join, 4 vertices remain.
        if (vertex >= 0 && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
          vertices.push_back(vertex);
      }
    if (static_cast<int>(vertices.size()) != corners)
      return E_UNEXPECTED;
  }
  return S_OK;
}

// Records the two side domains of each edge partition, and for each logical vertex its three edge
// partitions and the three side domains between them. The entries are partition indices, so a
// logical edge or side is reached through _EdgeOfEdgePartition or _DomainSide.
HRESULT VyrEQelMidpoint3DStSpec::FindEdgeSidesAndVertexTriples()
{
  const int edges = _EdgePartitions.GetNumberOf();
  const int domains = _SidePartitions.GetNumberOf();
  if (_NumLogicalVertices < 1 || edges < 1 || domains < 1 || !_EdgePartitionSides.empty() ||
      !_VertexEdges.empty() || !_VertexSides.empty())
    return E_UNEXPECTED;

  _EdgePartitionSides.assign(2 * static_cast<std::size_t>(edges), -1);
  for (int p = 0; p < edges; ++p)
  {
    VyrIQelStPartition* edge = _EdgePartitions[p];
    unsigned int count = 0;
    VyrIQelStPartition** sons = edge ? edge->GetSons(count) : nullptr;
    if (!sons || count == 0)
      return E_UNEXPECTED;
    int found = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
      if (!sons[i] || sons[i]->GetDimension() != 2)
        return E_UNEXPECTED;
      // Faces that are not on this volume's boundary may share the edge; they have no index here
      // and are passed over.
      const int domain = OwnIndex(_SidePartitions, sons[i]);
      if (domain < 0)
        continue;
      // On a closed boundary an edge lies between exactly two side domains, so a third one is
      // refused here and a missing one after the loop.
      if (found == 2)
        return E_UNEXPECTED;
      _EdgePartitionSides[2 * p + found++] = domain;
    }
    if (found != 2)
      return E_UNEXPECTED;
  }

  _VertexEdges.assign(3 * static_cast<std::size_t>(_NumLogicalVertices), -1);
  _VertexSides.assign(3 * static_cast<std::size_t>(_NumLogicalVertices), -1);
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    VyrIQelStPartition* vertex = _VertexPartitions[v];
    unsigned int count = 0;
    VyrIQelStPartition** sons = vertex ? vertex->GetSons(count) : nullptr;
    if (!sons || count == 0)
      return E_UNEXPECTED;
    int found = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
      if (!sons[i] || sons[i]->GetDimension() != 1)
        return E_UNEXPECTED;
      const int edge = OwnIndex(_EdgePartitions, sons[i]);
      if (edge < 0)
        continue;
      // Exactly three edges must meet at a vertex, because they become the three axes of its
      // hexahedral block. A pyramid's apex with four edges is refused.
      if (found == 3)
        return E_UNEXPECTED;
      _VertexEdges[3 * v + found++] = edge;
    }
    if (found != 3)
      return E_UNEXPECTED;
    for (int j = 0; j < 3; ++j)
    {
      // The side between two successive edges is the domain that both of them bound. Edges with
      // the domain pairs (0,1), (1,2) and (2,0) give the sides 1, 2, 0.
      const int* a = &_EdgePartitionSides[2 * _VertexEdges[3 * v + j]];
      const int* b = &_EdgePartitionSides[2 * _VertexEdges[3 * v + (j + 1) % 3]];
      if (a[0] == b[0] || a[0] == b[1])
        _VertexSides[3 * v + j] = a[0];
      else if (a[1] == b[0] || a[1] == b[1])
        _VertexSides[3 * v + j] = a[1];
      else
        return E_UNEXPECTED;
    }
  }
  return S_OK;
}

// Fits the offsets of a prism to the real element count of an edge that contradicts them. The
// edges from cap to cap all end on the same two sides, so correcting the pair once serves every
// one of them with that count. Volumes of another shape are left alone.
HRESULT VyrEQelMidpoint3DStSpec::AdjustPrismOffsets()
{
  bool prism = false;
  for (const PrismShape& shape : kPrismShapes)
  {
    if (_NumLogicalSides != shape.sides || static_cast<int>(_CornersPerSide.size()) != shape.sides)
      continue;
    const auto caps = std::count(_CornersPerSide.begin(), _CornersPerSide.end(), shape.capCorners);
    const auto quadrangles = std::count(_CornersPerSide.begin(), _CornersPerSide.end(), 4);
    prism = prism || (caps == 2 && quadrangles == shape.sides - 2);
  }
  if (!prism)
    return S_OK;

  for (int e = 0; e < _NumLogicalEdges; ++e)
  {
    // Only edges of a single partition are compared, since the count is read from one partition.
    if (_EdgesPerLogicalEdge[e] != 1)
      continue;
    const int first = GetOppositeSide(e, 0);
    const int last = GetOppositeSide(e, 1);
    if (first < 0 || last < 0)
      return E_UNEXPECTED;
    VyrIQelStPartition* edge = _EdgePartitions[_EdgeStart[e]];
    if (!edge)
      return E_UNEXPECTED;
    const int n = edge->GetNumberOf(VyrQelStTypeEdge);
    // Each half of the edge needs at least one element.
    if (n < 2)
      return VYR_FAIL("a prism edge has fewer than two elements");
    if (n != _SideOffsets[first] + _SideOffsets[last])
    {
      // An odd count leaves the extra element to the last end: 7 elements become offsets of 3 and
      // 4. The method stops after this edge, and CollectEdgeNodes still checks every edge against
      // the resulting offsets.
      _SideOffsets[first] = n / 2;
      _SideOffsets[last] = n - n / 2;
      return S_OK;
    }
  }
  return S_OK;
}

// Lists the nodes of every logical edge from its first vertex to its last, both included, joining
// the partitions of a split edge. Nothing is created: the nodes are those of the existing 1D mesh.
// Entry i is i elements away from the first vertex.
HRESULT VyrEQelMidpoint3DStSpec::CollectEdgeNodes()
{
  if (!_EdgeNodes.empty())
    return E_UNEXPECTED;
  _EdgeNodes.assign(static_cast<std::size_t>(_NumLogicalEdges), {});
  // Every edge's count is checked before any list is filled. For n elements the list needs n + 1
  // entries.
  for (int e = 0; e < _NumLogicalEdges; ++e)
  {
    const int n = GetEdgeElementCount(e);
    if (n < 1)
      return E_UNEXPECTED;
    _EdgeNodes[e].reserve(static_cast<std::size_t>(n) + 1);
  }
  for (int e = 0; e < _NumLogicalEdges; ++e)
  {
    const int n = GetEdgeElementCount(e);
    std::vector<VyrQelStNode*>& nodes = _EdgeNodes[e];
    VyrIQelStPartition* first = _VertexPartitions[_EdgeVertices[2 * e]];
    VyrIQelStPartition* last = _VertexPartitions[_EdgeVertices[2 * e + 1]];
    if (!first || !last)
      return E_UNEXPECTED;
    VyrQelStNode* start = FirstNodeOf(first);
    if (!start)
      return VYR_FAIL("the first vertex of a logical edge has no node");
    nodes.push_back(start);
    VyrIQelStPartition* end = first;
    for (int p = _EdgeStart[e]; p < _EdgeStart[e] + _EdgesPerLogicalEdge[e]; ++p)
    {
      VyrIQelStPartition* edge = _EdgePartitions[p];
      VyrQelStListOfPartitions fathers;
      if (!edge || FAILED(edge->GetFathers(fathers)) || fathers.GetNumberOf() != 2 || !fathers[0] ||
          !fathers[1] || (fathers[0] != end && fathers[1] != end))
        return E_UNEXPECTED;
      // The partition has to start where the last one ended. Whether that is its first or its
      // second father decides the direction in which its own nodes are read.
      const bool forward = fathers[0] == end;
      end = forward ? fathers[1] : fathers[0];
      const int k = edge->GetNumberOf(VyrQelStTypeEdge);
      VyrQelStListOfObjects own;
      VYR_TRY(edge->GetComposition(VyrQelStTypeNode, own));
      if (!forward)
        own.Invert();
      // A partition of k elements owns k - 1 inner nodes, its end nodes belonging to the vertices.
      // The bound leaves one place for the joint that follows. With n = 5 and partitions of 2 and
      // 3 elements, the list grows from 1 to 3 and then to 6 nodes.
      if (k < 1 || own.GetNumberOf() != k - 1 || static_cast<int>(nodes.size()) + k - 1 > n)
        return E_UNEXPECTED;
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(own))
        nodes.push_back(node);
      VyrQelStNode* joint = FirstNodeOf(end);
      if (!joint)
        return VYR_FAIL("a joint vertex of a logical edge has no node");
      nodes.push_back(joint);
    }
    // The edge's 1D mesh must have as many elements as its two end faces' offsets add up to.
    if (end != last || static_cast<int>(nodes.size()) != n + 1)
      return E_UNEXPECTED;
  }
  return S_OK;
}

// Gives the vector from the vertex to the next node on the edge. Using the first element and not
// the far end of the edge keeps the direction right at the corner when the edge is curved. A
// vertex that is not an end of the edge is refused.
HRESULT VyrEQelMidpoint3DStSpec::GetEdgeDirection(int edge, int vertex, VyrMathVector& direction)
{
  if (edge < 0 || edge >= static_cast<int>(_EdgeNodes.size()))
    return E_UNEXPECTED;
  const bool first = _EdgeVertices[2 * edge] == vertex;
  if (!first && _EdgeVertices[2 * edge + 1] != vertex)
    return E_UNEXPECTED;
  const std::vector<VyrQelStNode*>& nodes = _EdgeNodes[edge];
  const int n = static_cast<int>(nodes.size()) - 1;
  VyrQelStNode* at = FirstNodeOf(_VertexPartitions[vertex]);
  if (!at || n < 1 || nodes[first ? 0 : n] != at)
    return E_UNEXPECTED;
  const VyrQelStNode* next = nodes[first ? 1 : n - 1];
  if (!next || !next->GetCoordinates() || !at->GetCoordinates())
    return E_UNEXPECTED;
  direction = At(next) - At(at);
  return S_OK;
}

// Puts the three edges of each vertex in right-handed order, judged by the triple product of their
// directions. CreateEdgeMidplanes relies on it: as both blocks of an edge turn the same way, their
// transverse axes correspond in a fixed pattern.
HRESULT VyrEQelMidpoint3DStSpec::OrientVertexTriples()
{
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    VyrMathVector d[3];
    for (int j = 0; j < 3; ++j)
      VYR_TRY(GetEdgeDirection(_EdgeOfEdgePartition[_VertexEdges[3 * v + j]], v, d[j]));
    if (((d[0] ^ d[1]) * d[2]) >= 0.0)
      continue;
    // A nearly flat corner can give the two evaluations opposite signs: no orientation to trust.
    if (d[0] * (d[1] ^ d[2]) >= 0.0)
      return E_UNEXPECTED;
    // Swapping edges 1 and 2 changes which pairs are neighbours. The side between edges 0 and 1
    // becomes the one between 2 and 0, and the other way round, while the side between 1 and 2
    // stays in the middle. Hence sides 0 and 2 are swapped, not 1 and 2.
    std::swap(_VertexEdges[3 * v + 1], _VertexEdges[3 * v + 2]);
    std::swap(_VertexSides[3 * v], _VertexSides[3 * v + 2]);
  }
  return S_OK;
}

// Makes an empty grid for each logical vertex. The triples must already be oriented, since a later
// swap would exchange two axes and leave the sizes wrong.
HRESULT VyrEQelMidpoint3DStSpec::CreateBlocks()
{
  if (!_Blocks.empty())
    return E_UNEXPECTED;
  _Blocks.resize(static_cast<std::size_t>(_NumLogicalVertices));
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    int sizes[3];
    // Axis j runs along edge j towards the midpoint and away from the side that edge meets, so
    // that side's offset gives the layers. An offset of 3 needs 4 nodes, with indices 0 to 3.
    for (int j = 0; j < 3; ++j)
      sizes[j] = _SideOffsets[_DomainSide[_VertexSides[3 * v + (j + 1) % 3]]] + 1;
    // The nothrow form turns a failed allocation into a null pointer, which is reported below as a
    // result instead of an exception.
    _Blocks[v].reset(new (std::nothrow) VyrQelStStructuredGrid3D(sizes[0], sizes[1], sizes[2]));
    if (!_Blocks[v] || FAILED(_Blocks[v]->IsValid()))
      return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Puts the vertex's node at the block's origin and the nearer part of each edge along the matching
// axis. The marks set here are the starting points from which PlaceBlockSideNodes works inwards.
HRESULT VyrEQelMidpoint3DStSpec::PlaceBlockEdgeNodes()
{
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    VyrQelStStructuredGrid3D* block = static_cast<std::size_t>(v) < _Blocks.size() ? _Blocks[v].get() : nullptr;
    VyrQelStNode* corner = FirstNodeOf(_VertexPartitions[v]);
    if (!block || !corner)
      return E_UNEXPECTED;
    VYR_TRY(block->SetNode(Index{0, 0, 0}, corner));
    corner->SetWorkAsInt(kPlacedNodeMark);
    for (int j = 0; j < 3; ++j)
    {
      const int e = _EdgeOfEdgePartition[_VertexEdges[3 * v + j]];
      const bool forward = _EdgeVertices[2 * e] == v;
      if (!forward && _EdgeVertices[2 * e + 1] != v)
        return E_UNEXPECTED;
      const int opposite = GetOppositeSide(e, forward ? 0 : 1);
      if (opposite < 0)
        return E_UNEXPECTED;
      const int m = _SideOffsets[opposite];
      const std::vector<VyrQelStNode*>& nodes = _EdgeNodes[e];
      const int n = static_cast<int>(nodes.size()) - 1;
      if (nodes[forward ? 0 : n] != corner)
        return E_UNEXPECTED;
      for (int t = 1; t <= m; ++t)
      {
        // An edge of 5 elements with offsets 2 and 3 gives entries 1 and 2 to the block at its
        // first vertex, and entries 4, 3 and 2 to the block at its last. Entry 2, the midpoint, is
        // in both.
        const int entry = forward ? t : n - t;
        if (entry < 0 || entry > n || !nodes[entry])
          return E_UNEXPECTED;
        Index index{0, 0, 0};
        index[j] = t;
        VYR_TRY(block->SetNode(index, nodes[entry]));
        nodes[entry]->SetWorkAsInt(kPlacedNodeMark);
      }
    }
  }
  return S_OK;
}

// Fills the three block faces that lie on the volume's sides with the nodes of the side meshes.
// Face j is spanned by axes j and j + 1; from the edge nodes in row 0, each next row is found
// through the links between nodes, taking only those that still carry the side's mark.
HRESULT VyrEQelMidpoint3DStSpec::PlaceBlockSideNodes()
{
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    VyrQelStStructuredGrid3D& block = *_Blocks[v];
    const std::array<int, 3> largest = Largest(block);
    for (int j = 0; j < 3; ++j)
    {
      const int s = _DomainSide[_VertexSides[3 * v + j]];
      // The mark differs from side to side, because a node on an edge is linked to nodes of both
      // sides next to it.
      const std::int64_t mark = kSideNodeMark + s;
      const int row = (j + 1) % 3;
      const int columns = largest[j];
      const int rows = largest[row];
      const auto at = [&](int t, int q) {
        Index index{0, 0, 0};
        index[j] = q;
        index[row] = t;
        return index;
      };
      // Returns the grid's node only if it carries the placed mark, so a position that was never
      // filled stops the search.
      const auto placed = [&](int t, int q) -> VyrQelStNode* {
        VyrQelStNode* node = nullptr;
        (void)block.GetNode(at(t, q), node);
        return node && node->GetWorkAsInt() == kPlacedNodeMark ? node : nullptr;
      };

      std::int64_t count = 0;
      // Inside the region, the neighbours in the same row and in the row before are already
      // placed, which leaves the node of the next row as the one linked node with the mark. Column
      // 0 holds edge nodes and needs no search.
      for (int t = 0; t < rows; ++t)
        for (int q = 1; q <= columns; ++q)
        {
          VyrQelStNode* node = placed(t, q);
          if (!node)
            return E_UNEXPECTED;
          // In the last column the next corner region of the side continues too: take the node that
          // also follows the row placed just before.
          VyrQelStNode* along = nullptr;
          if (q == columns && t >= 1)
          {
            along = placed(t + 1, q - 1);
            if (!along)
              return E_UNEXPECTED;
          }
          VyrQelStListOfObjects linked;
          node->GetLinkedNodes(linked);
          VyrQelStNode* taken = nullptr;
          for (VyrQelStNode* next : VyrTyped<VyrQelStNode>(linked))
          {
            if (!next || next->GetWorkAsInt() != mark)
              continue;
            if (along)
            {
              VyrQelStListOfObjects around;
              next->GetLinkedNodes(around);
              bool joined = false;
              for (VyrQelStObject* neighbour : around)
                joined = joined || neighbour == along;
              if (!joined)
                continue;
            }
            taken = next;
            break;
          }
          // A position left empty here is not skipped silently: the next row finds no placed node,
          // or the count below falls short.
          if (!taken)
            continue;
          VYR_TRY(block.SetNode(at(t + 1, q), taken));
          taken->SetWorkAsInt(kPlacedNodeMark);
          ++count;
        }
      if (count != std::int64_t{rows} * columns)
        return E_UNEXPECTED;

      // The far boundary of the region is the near boundary of the side's next regions.
      for (int q = 1; q <= columns; ++q)
      {
        VyrQelStNode* node = placed(rows, q);
        if (!node)
          return E_UNEXPECTED;
        // These nodes get the side's mark back so that the blocks of the neighbouring corners can
        // find them too. The nodes on the edges stay marked as placed, being the starting points
        // there.
        node->SetWorkAsInt(mark);
      }
      for (int t = 1; t < rows; ++t)
      {
        VyrQelStNode* node = placed(t, columns);
        if (!node)
          return E_UNEXPECTED;
        node->SetWorkAsInt(mark);
      }
    }
  }
  return S_OK;
}

// Each block predicts where its far corner would be if it were a parallelepiped, and the centre is
// the weighted mean of the predictions. The one node made there goes into the far corner of every
// block, which is where all blocks meet.
HRESULT VyrEQelMidpoint3DStSpec::CreateCentreNode()
{
  VyrQelPointOnSupport* point = _VolumePartition ? _VolumePartition->GetWorkPoint() : nullptr;
  if (!point || _NumLogicalVertices < 1)
    return E_UNEXPECTED;
  VyrMathVector sum;
  double weights = 0.0;
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    if (static_cast<std::size_t>(v) >= _Blocks.size() || !_Blocks[v])
      return E_UNEXPECTED;
    const VyrQelStStructuredGrid3D& block = *_Blocks[v];
    const int I = block.GetNi() - 1, J = block.GetNj() - 1, K = block.GetNk() - 1;
    // Three opposite face corners and the origin are added, the three axis ends subtracted. For a
    // unit cube this gives (2,2,2) - (1,1,1) = (1,1,1), the far corner. The face corners are side
    // centres, so the side nodes must be in place.
    const double* p[7] = {block.GetCoordinates(I, J, 0), block.GetCoordinates(0, J, K), block.GetCoordinates(I, 0, K),
                          block.GetCoordinates(0, 0, 0), block.GetCoordinates(I, 0, 0), block.GetCoordinates(0, J, 0),
                          block.GetCoordinates(0, 0, K)};
    for (const double* xyz : p)
      if (!xyz)
        return E_UNEXPECTED;
    const int cells = I * J * K;
    if (cells == 0)
      return E_UNEXPECTED;
    // The far corner of the block's parallelepiped; smaller blocks weigh more.
    const VyrMathVector estimate = VyrMathVector(p[0]) + VyrMathVector(p[1]) + VyrMathVector(p[2]) +
                                   VyrMathVector(p[3]) - VyrMathVector(p[4]) - VyrMathVector(p[5]) -
                                   VyrMathVector(p[6]);
    // A block of 2 x 2 x 2 cells weighs 1/8 and one of 2 x 2 x 4 cells 1/16, so the first pulls
    // twice as hard.
    const double weight = 1.0 / cells;
    sum = sum + weight * estimate;
    weights += weight;
  }
  if (weights == 0.0)
    return E_UNEXPECTED;
  point->SetCoordinates(((1.0 / weights) * sum).Data());
  VyrQelStNode* centre = nullptr;
  VYR_TRY(_VolumePartition->CreateNode(point, centre));
  if (!centre)
    return VYR_FAIL("the volume partition made no centre node");
  for (const auto& block : _Blocks)
  {
    if (!block)
      return E_UNEXPECTED;
    VYR_TRY(block->SetNode(Largest(*block), centre));
  }
  return S_OK;
}

// Creates the nodes between each side's centre and the volume's centre, a line shared by all
// corner blocks of that side. Both end nodes must exist already, since positions are estimated
// from either end.
HRESULT VyrEQelMidpoint3DStSpec::CreateSideCentreLines()
{
  VyrQelPointOnSupport* point = _VolumePartition ? _VolumePartition->GetWorkPoint() : nullptr;
  if (!point)
    return E_UNEXPECTED;
  for (int s = 0; s < _NumLogicalSides; ++s)
  {
    const int corners = _CornersPerSide[s];
    if (corners < kFirstCorners || corners > kLastCorners)
      return VYR_FAIL("a logical side has a corner count outside the midpoint range");
    // The line has m elements and so m - 1 new nodes; an offset of 1 creates none.
    const int m = _SideOffsets[s];
    // The corner blocks of the side, each with the face that lies on it.
    struct Corner
    {
      VyrQelStStructuredGrid3D* block;
      int face;
    };
    std::vector<Corner> around;
    for (const int v : _SideVertices[s])
    {
      int face = -1;
      // The block's face on this side may be any of its three, depending on how the vertex's
      // triple is ordered.
      for (int j = 0; j < 3 && face < 0; ++j)
        if (_DomainSide[_VertexSides[3 * v + j]] == s)
          face = j;
      if (face < 0 || !_Blocks[v])
        return E_UNEXPECTED;
      // The face is spanned by axes face and face + 1, so the remaining axis leads from the side
      // towards the centre. Its length must be the side's own offset, or the blocks around the
      // line would not match layer by layer.
      const int a = (face + 2) % 3;
      if (Largest(*_Blocks[v])[a] != m)
        return E_UNEXPECTED;
      around.push_back({_Blocks[v].get(), face});
    }

    for (int t = 1; t < m; ++t)
    {
      VyrMathVector sum;
      double weights = 0.0;
      for (const Corner& corner : around)
      {
        const VyrQelStStructuredGrid3D& block = *corner.block;
        const int j = corner.face;
        const int a = (j + 2) % 3;
        const int b = (j + 1) % 3;
        const std::array<int, 3> largest = Largest(block);
        const int Ma = largest[a], Mb = largest[b], Mj = largest[j];
        // The node of the block at (along a, along b, along j).
        const auto N = [&](int ia, int ib, int ij) -> const double* {
          Index index{};
          index[a] = ia;
          index[b] = ib;
          index[j] = ij;
          return block.GetCoordinates(index);
        };
        // Level t cuts the block into two boxes: one reaching down to the side, one up to the
        // centre's level. Each predicts the same point, the corner (t, Mb, Mj), by the
        // parallelepiped rule of CreateCentreNode.
        const double* low[7] = {N(0, Mb, Mj), N(t, 0, Mj), N(t, Mb, 0), N(0, 0, 0), N(0, 0, Mj), N(0, Mb, 0), N(t, 0, 0)};
        const double* high[7] = {N(Ma, Mb, Mj), N(t, 0, Mj), N(t, Mb, 0), N(Ma, 0, 0),
                                 N(Ma, 0, Mj),  N(Ma, Mb, 0), N(t, 0, 0)};
        // The weights favour the nearer end. With m = 4, t = 1 and two cells each way across, the
        // lower box has 4 cells and the upper one 12, so the lower estimate counts three times as
        // much.
        const std::int64_t lowCells = std::int64_t{Mj} * Mb * t;
        const std::int64_t highCells = std::int64_t{Mj} * Mb * (m - t);
        if (lowCells == 0 || highCells == 0)
          return E_UNEXPECTED;
        for (int box = 0; box < 2; ++box)
        {
          const double* const* p = box == 0 ? low : high;
          for (int i = 0; i < 7; ++i)
            if (!p[i])
              return E_UNEXPECTED;
          const VyrMathVector estimate = VyrMathVector(p[0]) + VyrMathVector(p[1]) + VyrMathVector(p[2]) +
                                         VyrMathVector(p[3]) - VyrMathVector(p[4]) - VyrMathVector(p[5]) -
                                         VyrMathVector(p[6]);
          const double weight = 1.0 / static_cast<double>(box == 0 ? lowCells : highCells);
          sum = sum + weight * estimate;
          weights += weight;
        }
      }
      if (weights == 0.0)
        return E_UNEXPECTED;
      point->SetCoordinates(((1.0 / weights) * sum).Data());
      VyrQelStNode* node = nullptr;
      VYR_TRY(_VolumePartition->CreateNode(point, node));
      if (!node)
        return VYR_FAIL("the volume partition made no side centre line node");
      // One node serves all the blocks around the line; in each it sits at level t and at the
      // largest index of the two other axes.
      for (const Corner& corner : around)
      {
        const int j = corner.face;
        Index index = Largest(*corner.block);
        index[(j + 2) % 3] = t;
        VYR_TRY(corner.block->SetNode(index, node));
      }
    }
  }
  return S_OK;
}

// Fills the inside of the face that separates the two blocks of each logical edge, and enters each
// new node in both. The face's border must be complete: it consists of side nodes and of the lines
// made by CreateSideCentreLines.
HRESULT VyrEQelMidpoint3DStSpec::CreateEdgeMidplanes()
{
  VyrQelPointOnSupport* point = _VolumePartition ? _VolumePartition->GetWorkPoint() : nullptr;
  if (!point)
    return E_UNEXPECTED;
  const auto axisOf = [this](int vertex, int edge) {
    for (int j = 0; j < 3; ++j)
      if (_EdgeOfEdgePartition[_VertexEdges[3 * vertex + j]] == edge)
        return j;
    return -1;
  };
  for (int e = 0; e < _NumLogicalEdges; ++e)
  {
    const int v = _EdgeVertices[2 * e];
    const int w = _EdgeVertices[2 * e + 1];
    if (v < 0 || w < 0 || !_Blocks[v] || !_Blocks[w])
      return E_UNEXPECTED;
    VyrQelStStructuredGrid3D& B = *_Blocks[v];
    VyrQelStStructuredGrid3D& other = *_Blocks[w];
    const int j = axisOf(v, e);
    const int k = axisOf(w, e);
    if (j < 0 || k < 0)
      return E_UNEXPECTED;
    const std::array<int, 3> size = Largest(B);
    const std::array<int, 3> otherSize = Largest(other);
    // The two blocks must meet at the same midpoint node, so their lengths along the edge have to
    // add up to its element count.
    if (size[j] + otherSize[k] != GetEdgeElementCount(e))
      return E_UNEXPECTED;
    const int a1 = (j + 1) % 3;
    const int a2 = (j + 2) % 3;
    const int I = size[a1];
    const int J = size[a2];
    // Node (x, y) of B's face at the edge's midpoint.
    const auto N = [&](int x, int y) -> const double* {
      Index index{};
      index[j] = size[j];
      index[a1] = x;
      index[a2] = y;
      return B.GetCoordinates(index);
    };
    for (int q = 1; q < J; ++q)
      for (int p = 1; p < I; ++p)
      {
        // First come the four corners (edge midpoint, side centre, volume centre, other side
        // centre), then the border nodes on the same column and row as (p, q). Interpolate2D gets
        // them in this order.
        const double* points[8] = {N(0, 0), N(I, 0), N(I, J), N(0, J), N(p, 0), N(I, q), N(p, J), N(0, q)};
        for (const double* xyz : points)
          if (!xyz)
            return E_UNEXPECTED;
        double position[3];
        VYR_TRY(Interpolate2D(I, J, p, q, points, position));
        point->SetCoordinates(position);
        VyrQelStNode* node = nullptr;
        VYR_TRY(_VolumePartition->CreateNode(point, node));
        if (!node)
          return VYR_FAIL("the volume partition made no edge midplane node");
        Index mine{};
        mine[j] = size[j];
        mine[a1] = p;
        mine[a2] = q;
        VYR_TRY(B.SetNode(mine, node));
        // The two blocks look along the edge from opposite ends, and both triples are
        // right-handed, so their transverse axes are exchanged. Node (p, q) of one face is (q, p)
        // of the other: p = 1, q = 2 goes to index 2 on axis k + 1 and index 1 on axis k + 2.
        Index theirs{};
        theirs[k] = otherSize[k];
        theirs[(k + 1) % 3] = q;
        theirs[(k + 2) % 3] = p;
        VYR_TRY(other.SetNode(theirs, node));
      }
  }
  return S_OK;
}
