// The midpoint face: the boundary loop split at the midpoint of each loop side, a centre node, the
// radial lines from each midpoint to the centre, and one structured corner region per corner.
#include "VyrEQelStMidpoint2DSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStructuredGrid2D.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <new>

VYR_DEFINE_EXTENSION(VyrEQelStMidpoint2DSpec, VyrQelExtIStSpec, "VyrQelStudioMidpoint2DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMidpoint2DSpec);

namespace
{
// Sizes `values` to `count` entries and reads the integer attribute into them.
HRESULT ReadIntegers(VyrQelExtIStSpec& spec, const char* name, int count, std::vector<int>& values)
{
  // Callers derive the count from list sizes, so an empty corner or loop list ends here instead of
  // passing an empty buffer on.
  if (count < 1)
    return VYR_FAIL("the attribute is read into no entry");
  try
  {
    // The vector gets its full size first because GetLocalSpecification receives the raw pointer
    // and the same count.
    values.assign(static_cast<std::size_t>(count), 0);
  }
  catch (const std::bad_alloc&)
  {
    values.clear();
    return VYR_FAIL("no memory for the attribute's values");
  }
  return spec.GetLocalSpecification(name, count, values.data());
}

VyrQelStNode* FirstNodeOf(VyrIQelStPartition* vertex)
{
  return vertex ? static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode)) : nullptr;
}
}  // namespace

VyrEQelStMidpoint2DSpec::VyrEQelStMidpoint2DSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMidpoint2DSpec");
  (void)SetMeshMethod("Midpoint2D");
}

VyrEQelStMidpoint2DSpec::~VyrEQelStMidpoint2DSpec()
{
  ClearMidpointData();
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMidpoint2DSpec");
}

// Takes the first two-dimensional partition of the specification as the face, reads the corner and
// loop attributes into the members, then lets MeshFace build on them. The attributes and the time
// stamp are touched only once meshing has succeeded.
HRESULT VyrEQelStMidpoint2DSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // The face comes from the specification's partitions; the caller hands no partition over.
  if (partition)
    return VYR_FAIL("a partition was handed over to a face that comes from the specification");
  // CollectBoundaryNodes and CreateRadialNodes append to their vectors, so leftovers of an earlier
  // run would shift the stored indices and break the node count. It also nulls _Face, which the
  // search below relies on to tell that no face was found.
  ClearMidpointData();

  VyrQelStListOfPartitions partitions;
  (void)GetPartitions(partitions);
  for (VyrIQelStPartition* candidate : partitions)
    if (candidate && candidate->GetDimension() == 2)
    {
      _Face = candidate;
      break;
    }
  if (!_Face)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = _Face->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  (void)studio->ActivateSupport(_Face);

  if (FAILED(GetLocalSpecification("Corners", _Corners)) ||
      FAILED(GetLocalSpecification("LoopPartition1D", _LoopPartitions)))
    return VYR_FAIL("the corners or the loop of the face are not set");
  const int corners = _Corners.GetNumberOf();
  const int loop = _LoopPartitions.GetNumberOf();
  // One entry more than there are corners: side k owns the loop partitions from entry k up to, but
  // not including, entry k + 1. With {0, 2, 3, 4}, side 0 is made of loop partitions 0 and 1, and
  // the last entry closes side 2.
  if (FAILED(ReadIntegers(*this, "CornerEdgePosInLoop", corners + 1, _CornerEdgePositions)) ||
      FAILED(ReadIntegers(*this, "OrientEdgeInLoop", loop, _EdgeOrientations)) ||
      FAILED(ReadIntegers(*this, "SideOffsets2D", corners, _SideOffsets)))
    return VYR_FAIL("the loop positions, orientations or side offsets of the face are not set");

  VYR_TRY(MeshFace());
  _Face->ResetAttributes();
  _Face->SetSmoothable(0, 1);
  _Face->SetTopoOptimizable(0, 1);
  return UpdateTimeStamp();
}

HRESULT VyrEQelStMidpoint2DSpec::ResetComputation()
{
  ClearMidpointData();
  return VyrQelExtIStSpec::ResetComputation();
}

// The steps depend on each other: the boundary nodes give the centre, both give the radial nodes,
// and the corner regions then only look up nodes that exist. Neighbouring regions take the same
// radial nodes for their common line, which is what joins their meshes.
HRESULT VyrEQelStMidpoint2DSpec::MeshFace()
{
  VYR_TRY(CollectBoundaryNodes());
  if (!_Face)
    return E_INVALIDARG;

  double centre[3];
  VYR_TRY(ComputeFaceCentre(centre));
  VyrQelPointOnSupport* point = _Face->GetWorkPoint();
  if (!point)
    return E_UNEXPECTED;
  point->SetCoordinates(centre);
  // A weighted mean of points on a curved support need not lie on it, so the point is located
  // there before a node is made from it.
  VYR_TRY(point->LocateOnSupport(nullptr, 0));
  if (FAILED(_Face->CreateNode(point, _CentreNode)) || !_CentreNode)
    return VYR_FAIL("the face made no centre node");

  VYR_TRY(CreateRadialNodes());

  const int c = _Corners.GetNumberOf();
  for (int k = 0; k < c; ++k)
  {
    // Node counts, one more than the elements. With three corners and side offsets {2, 3, 4},
    // region 0 has 3 by 5 nodes, thus 2 * 4 = 8 quadrangles.
    const int ni = _SideOffsets[k] + 1;
    const int nj = _SideOffsets[(k + c - 1) % c] + 1;
    if (ni < 2 || nj < 2)
      return E_UNEXPECTED;
    VyrQelStStructuredGrid2D grid(_Face, ni, nj);
    if (!grid.IsValid())
      return E_UNEXPECTED;
    // The border must be in the grid before the interior nodes are made, and both before the
    // quadrangles.
    VYR_TRY(FillCornerRegion(k, grid));
    VYR_TRY(grid.CreateInteriorNodes());
    VYR_TRY(grid.CreateQuadrangles());
  }
  return S_OK;
}

// Builds the boundary as one closed ring, starting at corner 0 and not repeating it at the end,
// and records where each corner and midpoint sits in it. Offsets {2, 3, 4} need sides of 7, 6 and
// 5 elements: 18 nodes, corners at 0, 7 and 13, midpoints at 4, 9 and 16.
HRESULT VyrEQelStMidpoint2DSpec::CollectBoundaryNodes()
{
  const int c = _Corners.GetNumberOf();
  if (c < 1 || static_cast<int>(_CornerEdgePositions.size()) != c + 1 ||
      static_cast<int>(_SideOffsets.size()) != c)
    return E_UNEXPECTED;
  try
  {
    _ElementsPerSide.assign(static_cast<std::size_t>(c), 0);
    _CornerIndex.assign(static_cast<std::size_t>(c), 0);
    _MidpointIndex.assign(static_cast<std::size_t>(c), 0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  _BoundaryNodeCount = 0;
  for (int k = 0; k < c; ++k)
  {
    for (int p = _CornerEdgePositions[k]; p < _CornerEdgePositions[k + 1]; ++p)
    {
      VyrIQelStPartition* edge = _LoopPartitions[p];
      if (!edge)
        return E_UNEXPECTED;
      const int elements = edge->GetNumberOf(VyrQelStTypeEdge);
      if (elements < 1)
        return E_UNEXPECTED;
      // A logical side may consist of several loop edges, so their element counts add up.
      _ElementsPerSide[k] += elements;
      _BoundaryNodeCount += elements;
    }
    // Side k borders two corner regions. Up to its midpoint it faces the radial line of the
    // previous side, beyond it that of the next side, so its elements must equal the sum of those
    // two offsets. For offsets {2, 3, 4}, side 0 needs 4 + 3 = 7.
    if (_ElementsPerSide[k] != _SideOffsets[(k + c - 1) % c] + _SideOffsets[(k + 1) % c])
    {
      VyrQelTraceServices::_Print->TraPrint(
          "%s", "\nError: For a logical edge of midpoint volume, its 1D mesh is inconsistent with the computed "
                "radial layers.\n\n");
      return VYR_FAIL("a logical edge's 1D mesh does not match the radial layers");
    }
  }

  try
  {
    _BoundaryNodes.reserve(static_cast<std::size_t>(_BoundaryNodeCount));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int k = 0; k < c; ++k)
  {
    VyrIQelStPartition* corner = _Corners[k];
    if (!corner)
      return E_UNEXPECTED;
    VyrQelStNode* cornerNode = FirstNodeOf(corner);
    if (!cornerNode)
      return VYR_FAIL("a corner of the face has no node");
    _CornerIndex[k] = static_cast<int>(_BoundaryNodes.size());
    // The midpoint is a position in the mesh, not half the length: it lies as many elements after
    // the corner as the previous side's radial line has.
    _MidpointIndex[k] = _CornerIndex[k] + _SideOffsets[(k + c - 1) % c];
    _BoundaryNodes.push_back(cornerNode);
    VyrIQelStPartition* next = _Corners[(k + 1) % c];
    for (int p = _CornerEdgePositions[k]; p < _CornerEdgePositions[k + 1]; ++p)
    {
      VyrIQelStPartition* edge = _LoopPartitions[p];
      if (!edge || p < 0 || p >= static_cast<int>(_EdgeOrientations.size()))
        return E_UNEXPECTED;
      const bool along = _EdgeOrientations[p] > 0;
      VyrQelStListOfObjects own;
      VYR_TRY(edge->GetComposition(VyrQelStTypeNode, own));
      // The ring needs the nodes in loop direction, so an edge that runs against it is read
      // backwards; its far end is then the first of its ends instead of the second.
      if (!along)
        own.Invert();
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(own))
        _BoundaryNodes.push_back(node);
      VyrQelStListOfPartitions ends;
      (void)edge->GetFathers(ends);
      VyrIQelStPartition* end = ends[along ? 1 : 0];
      if (!end)
        return E_UNEXPECTED;
      // Corner nodes are pushed at the start of their own side, so adding one here would put it in
      // the ring twice. Only a vertex between two edges of the same side is added below.
      if (end == corner || end == next)
        continue;
      VyrQelStNode* endNode = FirstNodeOf(end);
      if (!endNode)
        return VYR_FAIL("an end of a loop edge has no node");
      _BoundaryNodes.push_back(endNode);
    }
  }
  // Each element of the loop adds one node: any other count is a boundary mesh the lists do not describe.
  return static_cast<int>(_BoundaryNodes.size()) == _BoundaryNodeCount ? S_OK : E_UNEXPECTED;
}

// Every corner gives one estimate of the centre, Q + R - P, from its own node P and the two
// midpoints next to it. On a unit square split at its side middles, corner (0, 0) gives (0.5, 0) +
// (0, 0.5) - (0, 0) = (0.5, 0.5), and the other three agree.
HRESULT VyrEQelStMidpoint2DSpec::ComputeFaceCentre(double centre[3])
{
  const int c = _Corners.GetNumberOf();
  if (c < 1)
    return E_UNEXPECTED;
  const auto at = [this](int index) -> VyrQelStNode* {
    return index >= 0 && index < static_cast<int>(_BoundaryNodes.size()) ? _BoundaryNodes[index] : nullptr;
  };
  VyrMathVector sum;
  double weights = 0.0;
  for (int k = 0; k < c; ++k)
  {
    const VyrQelStNode* P = at(_CornerIndex[k]);
    const VyrQelStNode* Q = at(_MidpointIndex[k]);
    const VyrQelStNode* R = at(_MidpointIndex[(k + c - 1) % c]);
    if (!P || !Q || !R || !P->GetCoordinates() || !Q->GetCoordinates() || !R->GetCoordinates())
      return E_UNEXPECTED;
    // Offsets {2, 3, 4} give regions of 8, 6 and 12 cells, so weights 1/8, 1/6 and 1/12. A zero
    // product has to stop here, before the division.
    const int cells = _SideOffsets[(k + c - 1) % c] * _SideOffsets[k];
    if (cells == 0)
      return E_UNEXPECTED;
    // The parallelogram completion of the corner region; small regions are the better guides.
    const double weight = 1.0 / cells;
    sum = sum + weight * (VyrMathVector(Q->GetCoordinates()) + VyrMathVector(R->GetCoordinates()) -
                          VyrMathVector(P->GetCoordinates()));
    weights += weight;
  }
  if (weights == 0.0)
    return E_UNEXPECTED;
  // Dividing by the total makes the shares add up to 1, so the result moves with the face wherever
  // it lies in space.
  const VyrMathVector result = (1.0 / weights) * sum;
  for (int x = 0; x < 3; ++x)
    centre[x] = result.Data()[x];
  return S_OK;
}

// Places the nodes strictly between each midpoint and the centre, line after line. A line with
// offset o has o - 1 of them, so offsets {2, 3, 4} give 6 nodes with the lines starting at 0, 1
// and 3.
HRESULT VyrEQelStMidpoint2DSpec::CreateRadialNodes()
{
  if (!_Face)
    return E_INVALIDARG;
  const int c = _Corners.GetNumberOf();
  int count = 0;
  for (const int offset : _SideOffsets)
  {
    if (offset < 1)
      return E_UNEXPECTED;
    count += offset - 1;
  }
  _RadialNodeCount = count;
  // With all offsets at 1 the midpoints join the centre directly. _RadialStart then stays empty,
  // which FillCornerRegion copes with because its loops over inner nodes do not run.
  if (count == 0)
    return S_OK;
  try
  {
    _RadialNodes.reserve(static_cast<std::size_t>(count));
    _RadialStart.assign(static_cast<std::size_t>(c), 0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (!_CentreNode || !_CentreNode->GetCoordinates())
    return E_UNEXPECTED;

  const int n = static_cast<int>(_BoundaryNodes.size());
  const auto position = [this](int index) -> const double* {
    const VyrQelStNode* node = index >= 0 && index < static_cast<int>(_BoundaryNodes.size())
                                   ? _BoundaryNodes[index]
                                   : nullptr;
    return node ? node->GetCoordinates() : nullptr;
  };
  const VyrMathVector Z(_CentreNode->GetCoordinates());
  for (int k = 0; k < c; ++k)
  {
    _RadialStart[k] = static_cast<int>(_RadialNodes.size());
    const int previous = (k + c - 1) % c;
    const int next = (k + 1) % c;
    const int o = _SideOffsets[k];
    // a counts the elements from corner k to the midpoint of side k, b those from there to the
    // next corner: the widths of the two regions beside this line.
    const int a = _SideOffsets[previous];
    const int b = _SideOffsets[next];
    if (a < 1 || b < 1)
      return E_UNEXPECTED;
    const double* corners[2] = {position(_CornerIndex[k]), position(_CornerIndex[next])};
    const double* middles[3] = {position(_MidpointIndex[k]), position(_MidpointIndex[previous]),
                                position(_MidpointIndex[next])};
    if (!corners[0] || !corners[1] || !middles[0] || !middles[1] || !middles[2])
      return E_UNEXPECTED;
    const VyrMathVector Pk(corners[0]), Pnext(corners[1]);
    const VyrMathVector Mk(middles[0]), Mprevious(middles[1]), Mnext(middles[2]);
    for (int t = 1; t < o; ++t)
    {
      if (t >= _ElementsPerSide[next])
        return E_UNEXPECTED;
      // The two boundary nodes at the same layer t as the new one: t steps past the next corner
      // and t steps back from corner k. The second 'add n, take the remainder' is needed because
      // C++ keeps the sign: for k = 0, t = 1, n = 18 it turns -1 into 17. An empty ring has
      // already failed at the null test above, so n is not zero.
      const double* after = position((_CornerIndex[next] + t) % n);
      const double* before = position(((_CornerIndex[k] - t) % n + n) % n);
      if (!after || !before)
        return E_UNEXPECTED;
      const VyrMathVector N1(after), N0(before);
      // One parallelogram estimate per sub-rectangle of the two regions that share the line.
      const VyrMathVector estimates[4] = {Mk + N1 - Pnext, Z + N1 - Mnext, N0 + Z - Mprevious, N0 + Mk - Pk};
      // Inverse cell counts of the four sub-rectangles, so the closest known nodes count most. For
      // o = 4, t = 1, a = 3, b = 2 the weights are 1/2, 1/6, 1/9 and 1/3: the two estimates on the
      // midpoint side dominate. Since 0 < t < o, no divisor is zero.
      const double weights[4] = {1.0 / (t * b), 1.0 / ((o - t) * b), 1.0 / ((o - t) * a), 1.0 / (t * a)};
      VyrMathVector sum;
      double total = 0.0;
      for (int e = 0; e < 4; ++e)
      {
        sum = sum + weights[e] * estimates[e];
        total += weights[e];
      }
      if (total == 0.0)
        return E_UNEXPECTED;
      VyrQelPointOnSupport* point = _Face->GetWorkPoint();
      if (!point)
        return E_UNEXPECTED;
      point->SetCoordinates(((1.0 / total) * sum).Data());
      VYR_TRY(point->LocateOnSupport(nullptr, 0));
      VyrQelStNode* node = nullptr;
      if (FAILED(_Face->CreateNode(point, node)) || !node)
        return VYR_FAIL("the face made no radial node");
      // The push order is a contract: node t of line k is found again at _RadialStart[k] + t - 1.
      _RadialNodes.push_back(node);
    }
  }
  return S_OK;
}

// Fills the four borders of region k. Its origin is corner k; i runs back along the previous side
// to that side's midpoint, j runs forward along side k to its midpoint, and (m, n) is the centre.
// The border j = n is radial line k, the border i = m is the previous one.
HRESULT VyrEQelStMidpoint2DSpec::FillCornerRegion(int k, VyrQelStStructuredGrid2D& grid)
{
  const int c = _Corners.GetNumberOf();
  if (k < 0 || k >= c || !_Face)
    return E_UNEXPECTED;
  const int previous = (k + c - 1) % c;
  const int m = _SideOffsets[k];
  const int n = _SideOffsets[previous];
  if (m < 1 || n < 1)
    return E_UNEXPECTED;
  const int count = static_cast<int>(_BoundaryNodes.size());
  const auto boundary = [&](int index) -> VyrQelStNode* {
    return index >= 0 && index < count ? _BoundaryNodes[index] : nullptr;
  };
  // Radial line `line`, node t (1 .. its offset - 1) from its midpoint.
  const auto radial = [&](int line, int t) -> VyrQelStNode* {
    // t = 0 is the midpoint and t = offset the centre; neither is stored among the radial nodes.
    if (t < 1 || t >= _SideOffsets[line] || line >= static_cast<int>(_RadialStart.size()))
      return nullptr;
    const int index = _RadialStart[line] + t - 1;
    return index < static_cast<int>(_RadialNodes.size()) ? _RadialNodes[index] : nullptr;
  };
  // Turns a failed lookup into an error, so no null node reaches the grid.
  const auto set = [&](int i, int j, VyrQelStNode* node) -> HRESULT {
    if (!node)
      return E_UNEXPECTED;
    return grid.SetNode(i, j, node);
  };
  if (count == 0)
    return E_UNEXPECTED;

  VYR_TRY(set(0, 0, boundary(_CornerIndex[k])));
  VYR_TRY(set(m, 0, boundary(_MidpointIndex[previous])));
  VYR_TRY(set(0, n, boundary(_MidpointIndex[k])));
  VYR_TRY(set(m, n, _CentreNode));
  for (int t = 1; t < m; ++t)
  {
    // Going back from corner 0 crosses the start of the ring, hence the wrap. The forward walk
    // below needs none, as it stops short of the midpoint of the same side.
    VYR_TRY(set(t, 0, boundary(((_CornerIndex[k] - t) % count + count) % count)));
    VYR_TRY(set(t, n, radial(k, t)));
  }
  for (int s = 1; s < n; ++s)
  {
    VYR_TRY(set(0, s, boundary(_CornerIndex[k] + s)));
    VYR_TRY(set(m, s, radial(previous, s)));
  }
  return S_OK;
}

// Serves the destructor, the reset and the start of UpdateMesh, so a new member that holds state
// of one run belongs in here too.
void VyrEQelStMidpoint2DSpec::ClearMidpointData()
{
  _Face = nullptr;
  _Corners.Reset();
  _LoopPartitions.Reset();
  _BoundaryNodeCount = 0;
  _RadialNodeCount = 0;
  _CentreNode = nullptr;
  _CornerEdgePositions.clear();
  _EdgeOrientations.clear();
  _SideOffsets.clear();
  _ElementsPerSide.clear();
  _CornerIndex.clear();
  _MidpointIndex.clear();
  _RadialStart.clear();
  _BoundaryNodes.clear();
  _RadialNodes.clear();
}
