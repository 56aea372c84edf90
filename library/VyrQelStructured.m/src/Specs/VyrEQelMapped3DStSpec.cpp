// The mapped block: six mapped sides, a node grid filled from the corners, edges and sides inwards,
// and one hexahedron per grid cell.
#include "VyrEQelMapped3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

VYR_DEFINE_EXTENSION(VyrEQelMapped3DStSpec, VyrQelStructured3DStSpec, "VyrQelMapped3DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelMapped3DStSpec);

namespace
{
using Index = VyrQelStStructuredGrid3D::Index;

constexpr int kSides = 6;
constexpr int kLogicalEdges = 12;
constexpr int kCorners = 8;
constexpr int kCornersPerDomain = 4;
// All three edges start at corner 0 of the grid, so together they give the node counts of the
// block.
constexpr int kEdgeOfDirection[3] = {0, 3, 8};  // the logical edge that counts the nodes along i, j, k
// The corner where the edge's running index is 0, which fixes the sense in which its nodes are
// collected. Edge 2 runs along i at j = J, k = 0 and so starts at corner 3, which is (0, J, 0).
constexpr int kEdgeStartCorner[kLogicalEdges] = {0, 1, 3, 0, 4, 5, 7, 4, 0, 1, 2, 3};
constexpr double kNoAverage = 1e20;  // above any edge length: no direction chosen yet
constexpr double kThinRatio = 10.0;  // a block this many times longer across than through is thin

// The six sides of the block in attribute order: the fixed direction (at 0 or at its largest index),
// the row direction grown from row 0, and the column direction.
struct SideLayout
{
  int fixed;
  bool atMax;
  int row;
  int column;
};
// The position in this table is the s of the side mark 10000 + s, so the order must agree with the
// logical sides. Side 3 is the face i = I, with rows along k and columns along j.
constexpr SideLayout kSideLayouts[kSides] = {{2, false, 1, 0}, {2, true, 1, 0}, {1, false, 2, 0},
                                             {0, true, 2, 1},  {1, true, 2, 0}, {0, false, 2, 1}};

// The specification is given back through Release and not deleted; as the deleter of a unique_ptr
// this also covers the early returns of MeshSides.
struct SpecRelease
{
  void operator()(VyrIQelStSpec* spec) const
  {
    if (spec)
      spec->Release();
  }
};

// Unfreezes the frozen side edges on every way out.
class FrozenEdges
{
public:
  explicit FrozenEdges(std::function<void(VyrQelStListOfPartitions&)> unfreeze) : _Unfreeze(std::move(unfreeze)) {}
  // The list is still alive while the destructor body runs. The callback may use the specification
  // it came from, so this object must not outlive it.
  ~FrozenEdges() { _Unfreeze(List); }
  VyrQelStListOfPartitions List;

private:
  std::function<void(VyrQelStListOfPartitions&)> _Unfreeze;
};

VyrQelStNode* FirstNodeOf(VyrIQelStPartition* vertex)
{
  return vertex ? static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode)) : nullptr;
}

// The vertex father of an edge partition (exactly two fathers) whose first node is `corner`; null
// when there is none.
VyrIQelStPartition* FatherAt(VyrIQelStPartition* edge, const VyrQelStNode* corner)
{
  // An edge closed on itself, or one with further fathers, has no clear start and end, so the
  // chain walk cannot use it.
  VyrQelStListOfPartitions fathers;
  if (!edge || FAILED(edge->GetFathers(fathers)) || fathers.GetNumberOf() != 2)
    return nullptr;
  for (VyrIQelStPartition* father : fathers)
    if (FirstNodeOf(father) == corner)
      return father;
  return nullptr;
}

double Distance(const double* a, const double* b)
{
  // A real length is never negative, so -1 marks a missing point.
  if (!a || !b)
    return -1.0;
  return (VyrMathVector(b) - VyrMathVector(a)).Norm();
}

// The triple product of the trilinear map's derivatives at the centre of cell (0, 0, 0): its sign is
// the handedness of the whole structured grid.
double FirstCellOrientation(const VyrQelStStructuredGrid3D& grid)
{
  VyrMathVector corner[2][2][2];
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
      {
        const double* xyz = grid.GetCoordinates(i, j, k);
        if (!xyz)
          return 0.0;
        corner[i][j][k] = VyrMathVector(xyz);
      }
  VyrMathVector du, dv, dw;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
    {
      // Each sum adds four parallel cell edges and is four times the derivative at the centre; the
      // factor does not change the sign. A unit cell gives 4 * 4 * 4 = 64, its mirror image -64.
      du = du + (corner[1][a][b] - corner[0][a][b]);
      dv = dv + (corner[a][1][b] - corner[a][0][b]);
      dw = dw + (corner[a][b][1] - corner[a][b][0]);
    }
  return (du ^ dv) * dw;
}

// Turns the grid over along k, so that a left-handed corner order still yields hexahedra whose
// corner order is right-handed.
HRESULT MirrorAlongK(VyrQelStStructuredGrid3D& grid)
{
  const int K = grid.GetNk() - 1;
  // Stopping at the middle keeps the swap from being undone. With K = 4 the layers 0 and 4, then 1
  // and 3 change places and layer 2 stays; with K = 3 it is 0 and 3, then 1 and 2. Afterwards
  // corner 0 of the grid holds the node of logical vertex 4, so the placing steps, which rely on
  // the logical order, must be finished before.
  for (int k = 0; k < K - k; ++k)
    for (int j = 0; j < grid.GetNj(); ++j)
      for (int i = 0; i < grid.GetNi(); ++i)
      {
        VyrQelStNode* low = nullptr;
        VyrQelStNode* high = nullptr;
        VYR_TRY(grid.GetNode(Index{i, j, k}, low));
        VYR_TRY(grid.GetNode(Index{i, j, K - k}, high));
        VYR_TRY(grid.SetNode(Index{i, j, k}, high));
        VYR_TRY(grid.SetNode(Index{i, j, K - k}, low));
      }
  return S_OK;
}
}  // namespace

VyrEQelMapped3DStSpec::VyrEQelMapped3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelMapped3DStSpec");
}

VyrEQelMapped3DStSpec::~VyrEQelMapped3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelMapped3DStSpec");
}

HRESULT VyrEQelMapped3DStSpec::ResetComputation()
{
  const HRESULT result = VyrQelStructured3DStSpec::ResetComputation();
  // The grid is dropped even when the base class reports a failure, so no pointers to nodes of an
  // earlier mesh are kept. The nodes themselves are not deleted by it.
  _Grid.reset();
  return result;
}

// Meshes the six sides one by one with a single mapped face specification that is given new
// corners and partitions for each side. Sides already meshed are left as they are. The fixed
// tables of this file hold for 6 sides, 12 edges and 8 vertices, so other counts are refused
// first.
HRESULT VyrEQelMapped3DStSpec::MeshSides()
{
  if (_NumLogicalSides != kSides || _NumLogicalEdges != kLogicalEdges || _NumLogicalVertices != kCorners)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec("VyrQelStudioMappedSpecObj", created);
  if (!created)
    return E_OUTOFMEMORY;
  const std::unique_ptr<VyrIQelStSpec, SpecRelease> face(created);
  if (!face)
    return VYR_FAIL("the side's face specification was not taken over");
  VYR_TRY(face->SetImpactMode(0));
  VYR_TRY(face->SetLocalSpecification("SizeValue", 1, &_MeshSize));

  // Neighbouring sides share the nodes of their common edge, so the edges are held while side
  // after side is meshed. Declared after the face specification, this guard is destroyed before
  // it, and the edges are released first.
  FrozenEdges frozen([this](VyrQelStListOfPartitions& edges) { UnfreezePartitions(edges); });
  FreezeSideEdges(frozen.List);

  HRESULT result = S_OK;
  VyrQelStListOfPartitions corners(kCornersPerDomain);
  for (int p = 0; p < _SidePartitions.GetNumberOf(); ++p)
  {
    VyrIQelStPartition* side = _SidePartitions[p];
    if (!side || side->GetDimension() != 2)
      return E_UNEXPECTED;
    if (side->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    corners.Reset();
    for (int c = 0; c < kCornersPerDomain; ++c)
    {
      // The corners lie domain after domain, four each, so domain 2 takes entries 8 to 11.
      VyrIQelStPartition* corner = _DomainCorners[kCornersPerDomain * p + c];
      if (!corner || corner->GetDimension() != 0)
        return E_UNEXPECTED;
      VYR_TRY(corners.Add(corner));
    }
    // The specification still carries the previous side's corners, so they must be replaced before
    // UpdateMesh runs.
    VYR_TRY(result = face->SetLocalSpecification("Corners", corners));
    VyrQelStListOfPartitions partitions;
    (void)partitions.Add(side);
    VyrQelStListOfPartitions fathers;
    (void)side->GetFathers(fathers);
    // The side itself comes first in the list, followed by its fathers.
    partitions.Add(fathers);
    VYR_TRY(result = face->SetPartitions(partitions));
    (void)face->GetState();
    VYR_TRY(result = face->UpdateMesh(nullptr));
    studio->ResetExported(side);
  }
  return result;
}

// Fills the grid from the boundary inwards: corners, edges, sides, then the inner nodes. Each
// stage reads what the one before it placed. The side marks must be set first, since placing a
// corner or edge node overwrites its mark and so takes it out of the search for side nodes, and
// they are cleared once the sides are done.
HRESULT VyrEQelMapped3DStSpec::BuildVolumeNodes()
{
  VYR_TRY(MarkSideNodes());
  if (_EdgeStart.size() != static_cast<std::size_t>(kLogicalEdges) ||
      _VertexPartitions.GetNumberOf() < kCorners)
    return E_UNEXPECTED;

  int counts[3] = {};
  for (int d = 0; d < 3; ++d)
  {
    const int edge = kEdgeOfDirection[d];
    counts[d] = 1;
    for (int e = _EdgeStart[edge]; e < _EdgeStart[edge] + _EdgesPerLogicalEdge[edge]; ++e)
    {
      VyrIQelStPartition* partition = _EdgePartitions[e];
      if (!partition || partition->GetDimension() != 1)
        return E_UNEXPECTED;
      VyrQelStListOfObjects nodes;
      VYR_TRY(partition->GetComposition(VyrQelStTypeNode, nodes));
      // Each partition brings its own nodes and one end vertex; the initial 1 is the start vertex.
      // Two partitions with 3 and 4 nodes give 1 + 4 + 5 = 10 nodes along the direction.
      counts[d] += nodes.GetNumberOf() + 1;
    }
  }

  _Grid.reset(new (std::nothrow) VyrQelStStructuredGrid3D(counts[0], counts[1], counts[2]));
  // The grid object and its slot array can each run out of memory, so both are tested. A grid
  // without slots is not kept.
  if (!_Grid || FAILED(_Grid->IsValid()))
  {
    _Grid.reset();
    return E_OUTOFMEMORY;
  }
  for (int c = 0; c < kCorners; ++c)
  {
    VyrQelStNode* node = FirstNodeOf(_VertexPartitions[c]);
    if (!node)
      return E_UNEXPECTED;
    // The logical vertices are taken to follow the grid's corner numbering.
    // CollectLogicalEdgeNodes later looks up the start corner in the grid, so the corners go in
    // before the edges.
    VYR_TRY(_Grid->SetNode(_Grid->GetCorner(c), node));
    node->SetWorkAsInt(kPlacedNodeMark);
  }
  VYR_TRY(PlaceEdgeNodes());
  VYR_TRY(PlaceSideNodes());
  VYR_TRY(ClearSideNodeMarks());
  return PlaceInteriorNodes();
}

// Appends the inner nodes of a logical edge in the order of its running index. The edge may
// consist of several partitions, stored in either sense and each with its own direction, so the
// chain is walked vertex by vertex from the start corner. The nodes of the two end corners are
// left out, being placed already.
HRESULT VyrEQelMapped3DStSpec::CollectLogicalEdgeNodes(int edge, VyrQelArrayOfPtr& nodes)
{
  if (!_Grid)
    return E_UNEXPECTED;
  if (edge < 0 || edge >= kLogicalEdges || static_cast<std::size_t>(edge) >= _EdgeStart.size())
    return E_UNEXPECTED;
  VyrQelStNode* corner = nullptr;
  VYR_TRY(_Grid->GetNode(_Grid->GetCorner(kEdgeStartCorner[edge]), corner));

  const int first = _EdgeStart[edge];
  const int last = first + _EdgesPerLogicalEdge[edge] - 1;
  if (!_EdgePartitions[first])
    return E_UNEXPECTED;
  // The chain runs from the start corner: first to last, or last to first.
  VyrIQelStPartition* end = FatherAt(_EdgePartitions[first], corner);
  // With three partitions whose last one touches the start corner, the walk visits the third, the
  // second and the first.
  bool fromFirst = end != nullptr;
  if (!fromFirst)
  {
    end = FatherAt(_EdgePartitions[last], corner);
    if (!end)
      return VYR_FAIL("neither end of the logical edge's chain touches its start corner");
  }

  for (int step = 0; step <= last - first; ++step)
  {
    VyrIQelStPartition* partition = _EdgePartitions[fromFirst ? first + step : last - step];
    VyrQelStListOfPartitions fathers;
    // The variable end is the vertex reached so far. A partition that does not touch it breaks the
    // chain, and its nodes could not be put in order.
    if (!partition || FAILED(partition->GetFathers(fathers)) || fathers.GetNumberOf() != 2 ||
        (fathers[0] != end && fathers[1] != end))
      return E_UNEXPECTED;
    const bool forward = fathers[0] == end;
    end = forward ? fathers[1] : fathers[0];
    VyrQelStListOfObjects own;
    VYR_TRY(partition->GetComposition(VyrQelStTypeNode, own));
    const int n = own.GetNumberOf();
    // A partition entered at its second father is read backwards: with n = 3 the nodes come as 2,
    // 1, 0.
    for (int t = 0; t < n; ++t)
      VYR_TRY(nodes.Append(own[forward ? t : n - 1 - t]));
    // The vertex between two partitions is an inner node of the logical edge, but the vertex after
    // the last partition is the end corner.
    if (step < last - first)
    {
      VyrQelStNode* joint = FirstNodeOf(end);
      if (!joint)
        return E_UNEXPECTED;
      VYR_TRY(nodes.Append(joint));
    }
  }
  return S_OK;
}

HRESULT VyrEQelMapped3DStSpec::PlaceEdgeNodes()
{
  const int counts[3] = {_Grid->GetNi(), _Grid->GetNj(), _Grid->GetNk()};
  for (int e = 0; e < kLogicalEdges; ++e)
  {
    const Index& triple = _Grid->GetEdge(e);
    const auto running = std::find(triple.begin(), triple.end(), -1);
    if (running == triple.end())
      return E_UNEXPECTED;
    const int d = static_cast<int>(running - triple.begin());
    VyrQelArrayOfPtr nodes;
    VYR_TRY(CollectLogicalEdgeNodes(e, nodes));
    // The grid was sized from edges 0, 3 and 8 alone. This makes the other three edges of each
    // direction agree: with 5 nodes along i, edges 0, 2, 4 and 6 must each supply 3 inner nodes.
    if (nodes.Size() != counts[d] - 2)
      return E_UNEXPECTED;
    for (int t = 1; t <= counts[d] - 2; ++t)
    {
      auto* node = static_cast<VyrQelStNode*>(nodes[t]);  // the array counts from 1
      if (!node)
        return E_UNEXPECTED;
      Index index = triple;
      index[d] = t;
      VYR_TRY(_Grid->SetNode(index, node));
      node->SetWorkAsInt(kPlacedNodeMark);
    }
  }
  return S_OK;
}

// Finds the grid place of each side node through the mesh links, since the side meshes carry no
// grid indices that are read here. Row 0 of a side is an edge already placed, and each placed row
// leads to the next one. The edge nodes must therefore be in the grid and marked as placed before
// this runs.
HRESULT VyrEQelMapped3DStSpec::PlaceSideNodes()
{
  const int counts[3] = {_Grid->GetNi(), _Grid->GetNj(), _Grid->GetNk()};
  std::int64_t placed = 0;
  for (int s = 0; s < kSides; ++s)
  {
    const SideLayout& side = kSideLayouts[s];
    Index index{};
    index[side.fixed] = side.atMax ? counts[side.fixed] - 1 : 0;
    // With 5 nodes along the row direction, t runs from 0 to 2 and fills rows 1 to 3; rows 0 and 4
    // are edges.
    for (int t = 0; t <= counts[side.row] - 3; ++t)
      for (int q = 1; q <= counts[side.column] - 2; ++q)
      {
        index[side.row] = t;
        index[side.column] = q;
        VyrQelStNode* node = nullptr;
        if (FAILED(_Grid->GetNode(index, node)) || !node || node->GetWorkAsInt() != kPlacedNodeMark)
          return E_UNEXPECTED;
        VyrQelStListOfObjects linked;
        node->GetLinkedNodes(linked);
        Index next = index;
        next[side.row] = t + 1;
        for (VyrQelStNode* neighbour : VyrTyped<VyrQelStNode>(linked))
          if (neighbour && neighbour->GetWorkAsInt() == kSideNodeMark + s)
          {
            VYR_TRY(_Grid->SetNode(next, neighbour));
            // The new mark lets this node start the search for the next row and keeps it from
            // being taken again.
            neighbour->SetWorkAsInt(kPlacedNodeMark);
            ++placed;
          }
      }
  }
  const std::int64_t ni = counts[0] - 2, nj = counts[1] - 2, nk = counts[2] - 2;
  // A 5 x 4 x 3 grid must have 2 * (3 * 2 + 2 * 1 + 3 * 1) = 22 inner side nodes. The count also
  // catches a gap in the last row, from which no further search starts.
  return placed == 2 * (ni * nj + nj * nk + ni * nk) ? S_OK : E_UNEXPECTED;
}

HRESULT VyrEQelMapped3DStSpec::DetectThinVolume(bool& thin, int& direction)
{
  thin = false;
  if (!_Grid)
    return E_UNEXPECTED;
  const double* C[kCorners];
  for (int c = 0; c < kCorners; ++c)
    C[c] = _Grid->GetCoordinates(_Grid->GetCorner(c));
  // Each entry averages the four straight corner distances along i, j or k; the course of the
  // edges between the corners does not count.
  const double averages[3] = {
      (Distance(C[0], C[1]) + Distance(C[2], C[3]) + Distance(C[4], C[5]) + Distance(C[6], C[7])) / 4,
      (Distance(C[0], C[3]) + Distance(C[1], C[2]) + Distance(C[4], C[7]) + Distance(C[5], C[6])) / 4,
      (Distance(C[0], C[4]) + Distance(C[1], C[5]) + Distance(C[3], C[7]) + Distance(C[2], C[6])) / 4};

  direction = -1;
  double smallest = kNoAverage;
  for (int d = 0; d < 3; ++d)
    if (averages[d] < smallest)
    {
      smallest = averages[d];
      direction = d;
    }
  // A block with no extent in some direction is refused here, before its average becomes the
  // divisor below.
  if (direction < 0 || smallest <= 0.0)
    return E_UNEXPECTED;
  double ratio = kNoAverage;
  for (int d = 0; d < 3; ++d)
    if (d != direction)
      ratio = std::min(ratio, averages[d] / smallest);
  // The smaller of the two ratios decides, so the block must be thin against both other
  // directions. Averages of 100, 50 and 2 give ratios 50 and 25 and count as thin; 100, 5 and 2
  // give 50 and 2.5 and do not. A ratio of exactly 10 is not thin.
  thin = ratio > kThinRatio;
  return S_OK;
}

// Creates the inner nodes by one of two ways: the transfinite blend of the grid, or, for a thin
// block, straight segments through the thickness. Both need the side nodes in place, because those
// are the points they start from.
HRESULT VyrEQelMapped3DStSpec::PlaceInteriorNodes()
{
  bool thin = false;
  int d = -1;
  VYR_TRY(DetectThinVolume(thin, d));
  if (!thin)
  {
    if (!_Grid || !_VolumePartition)
      return E_UNEXPECTED;
    return _Grid->CreateInteriorNodes(_VolumePartition);
  }

  VyrQelTraceServices::_Print->TraPrint("%s", "A thin mapped volume is detected.\n");
  if (d < 0 || d > 2 || !_Grid || !_VolumePartition)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* point = _VolumePartition->GetWorkPoint();
  if (!point)
    return E_UNEXPECTED;
  const int counts[3] = {_Grid->GetNi(), _Grid->GetNj(), _Grid->GetNk()};
  // The two directions across the thickness follow cyclically: for d = 1 they are 2 and 0.
  const int d1 = (d + 1) % 3;
  const int d2 = (d + 2) % 3;
  const int M = counts[d] - 1;
  const int M1 = counts[d1] - 1;
  const int M2 = counts[d2] - 1;
  const std::int64_t expected = std::int64_t{counts[0] - 2} * (counts[1] - 2) * (counts[2] - 2);
  if (M1 < 2)
    return expected == 0 ? S_OK : E_FAIL;

  std::int64_t created = 0;
  for (int a = 1; a < M1; ++a)
    for (int b = 1; b < M2; ++b)
    {
      Index index{};
      index[d1] = a;
      index[d2] = b;
      index[d] = 0;
      const double* low = _Grid->GetCoordinates(index);
      // The segment joins the two side nodes with the same indices a and b on the opposite faces;
      // both are read before index[d] starts to run.
      index[d] = M;
      const double* high = _Grid->GetCoordinates(index);
      if (!low || !high)
        return E_UNEXPECTED;
      const VyrMathVector P0(low);
      const VyrMathVector P1(high);
      for (int t = 1; t < M; ++t)
      {
        // With M = 4 the nodes lie at 1/4, 1/2 and 3/4 of the segment. The cast keeps t / M from
        // being an integer division, which would give 0 for each t.
        const VyrMathVector position = P0 + (static_cast<double>(t) / M) * (P1 - P0);
        point->SetCoordinates(position.Data());
        VyrQelStNode* node = nullptr;
        VYR_TRY(_VolumePartition->CreateNode(point, node));
        if (!node)
          return VYR_FAIL("the volume partition made no interior node");
        index[d] = t;
        VYR_TRY(_Grid->SetNode(index, node));
        ++created;
      }
    }
  return created == expected ? S_OK : E_FAIL;
}

HRESULT VyrEQelMapped3DStSpec::CreateVolumeElements()
{
  // The grid exists only between a BuildVolumeNodes that got as far as creating it and the next
  // ResetComputation.
  if (!_VolumePartition || !_Grid)
    return E_UNEXPECTED;
  // The corner order of the attributes may be mirrored; the hexahedra must not be inside out.
  if (FirstCellOrientation(*_Grid) < 0.0)
    VYR_TRY(MirrorAlongK(*_Grid));
  // By now the grid may have been turned over, which exchanges node pointers between layers but
  // leaves the nodes and their coordinates as they are. A repeated call would find the orientation
  // positive and not turn it again.
  return _Grid->CreateHexahedra(_VolumePartition);
}
