/*
 * Holds the nodes of a hexahedral block in one flat array and turns them into inner nodes and
 * elements. The constructor sizes the array and lays down the numbering of corners and edges that
 * the callers use to place boundary nodes. Once the six faces are filled, CreateInteriorNodes
 * blends the inner positions, and CreateHexahedra then needs each slot of the grid filled.
 * Allocation trouble is not thrown but shows in IsValid, which is to be asked before the grid is
 * used.
 */
#include "VyrQelStStructuredGrid3D.h"

#include "VyrIQelStPartition.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStructuredInterpolation.h"

#include <algorithm>
#include <limits>
#include <new>

namespace
{
constexpr int kRunning = -1;  // the running index of an edge triple

VyrIQelConnectivity* Hexahedron()
{
  static VyrIQelConnectivity* const hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  return hexahedron;
}
}  // namespace

VyrQelStStructuredGrid3D::VyrQelStStructuredGrid3D(int ni, int nj, int nk) : _Ni(ni), _Nj(nj), _Nk(nk)
{
  const int I = ni - 1;
  const int J = nj - 1;
  const int K = nk - 1;
  // The corners go round layer k = 0 and then round layer k = K in the same sense.
  // ComputeInteriorPosition passes its corners in this order, and the cell corners in
  // CreateHexahedra repeat it.
  _Corners = {{{0, 0, 0}, {I, 0, 0}, {I, J, 0}, {0, J, 0}, {0, 0, K}, {I, 0, K}, {I, J, K}, {0, J, K}}};
  // Each triple fixes two indices and leaves one running. Edges 0 to 3 lie in layer 0, edges 4 to
  // 7 in layer K, and edges 8 to 11 join the two layers.
  _Edges = {{{kRunning, 0, 0},
             {I, kRunning, 0},
             {kRunning, J, 0},
             {0, kRunning, 0},
             {kRunning, 0, K},
             {I, kRunning, K},
             {kRunning, J, K},
             {0, kRunning, K},
             {0, 0, kRunning},
             {I, 0, kRunning},
             {I, J, kRunning},
             {0, J, kRunning}}};

  // The product is taken in 64 bits: three counts of a few thousand each already pass 2^31.
  if (ni <= 0 || nj <= 0 || nk <= 0)
    return;
  std::int64_t planes = 0;
  if (__builtin_mul_overflow(std::int64_t{ni}, std::int64_t{nj}, &planes) ||
      __builtin_mul_overflow(planes, std::int64_t{nk}, &_SlotCount))
  {
    _SlotCount = std::numeric_limits<std::int64_t>::max();  // more slots than any array holds
    return;
  }
  if (static_cast<std::uint64_t>(_SlotCount) > _Slots.max_size())
    return;
  try
  {
    _Slots.assign(static_cast<std::size_t>(_SlotCount), nullptr);
  }
  catch (const std::bad_alloc&)
  {
    _Slots.clear();
  }
}

VyrQelStStructuredGrid3D::~VyrQelStStructuredGrid3D() = default;

HRESULT VyrQelStStructuredGrid3D::IsValid() const
{
  // After an overflow, an oversized count or a failed allocation the array is empty while
  // _SlotCount is positive, and that mismatch is the error reported here.
  return static_cast<std::int64_t>(_Slots.size()) == _SlotCount ? S_OK : E_OUTOFMEMORY;
}

// The slot of (i, j, k) once each index was checked against its count; -1 outside the array.
namespace
{
std::int64_t SlotOf(const VyrQelStStructuredGrid3D::Index& index, int ni, int nj, std::size_t size)
{
  // The index i runs fastest, then j, then k: in a 4 x 3 x 2 grid, (1, 2, 1) gives (1 * 3 + 2) * 4
  // + 1 = 21 of 24 slots. An unchecked i = 4 would land on the slot of (0, 1, 0), which is why
  // callers test each index first.
  const std::int64_t slot = (std::int64_t{index[2]} * nj + index[1]) * ni + index[0];
  return slot >= 0 && static_cast<std::uint64_t>(slot) < size ? slot : -1;
}
}  // namespace

HRESULT VyrQelStStructuredGrid3D::GetNode(const Index& index, VyrQelStNode*& node) const
{
  // The output is cleared first, so it is null on each failure: E_INVALIDARG for an index out of
  // range, E_FAIL for a slot still empty.
  node = nullptr;
  const int counts[3] = {_Ni, _Nj, _Nk};
  for (int d = 0; d < 3; ++d)
    if (index[d] < 0 || index[d] >= counts[d])
      return E_INVALIDARG;
  const std::int64_t slot = SlotOf(index, _Ni, _Nj, _Slots.size());
  if (slot < 0)
    return VYR_FAIL("the index lies outside the grid's slots");
  node = _Slots[static_cast<std::size_t>(slot)];
  return node ? S_OK : E_FAIL;
}

HRESULT VyrQelStStructuredGrid3D::SetNode(const Index& index, VyrQelStNode* node)
{
  if (!node)
    return E_INVALIDARG;
  const int counts[3] = {_Ni, _Nj, _Nk};
  for (int d = 0; d < 3; ++d)
    if (index[d] < 0 || index[d] >= counts[d])
      return E_INVALIDARG;
  const std::int64_t slot = SlotOf(index, _Ni, _Nj, _Slots.size());
  if (slot < 0)
    return VYR_FAIL("the index lies outside the grid's slots");
  _Slots[static_cast<std::size_t>(slot)] = node;
  return S_OK;
}

const double* VyrQelStStructuredGrid3D::GetCoordinates(int i, int j, int k) const
{
  return GetCoordinates(Index{i, j, k});
}

const double* VyrQelStStructuredGrid3D::GetCoordinates(const Index& index) const
{
  VyrQelStNode* node = nullptr;
  if (FAILED(GetNode(index, node)) || !node)
    return nullptr;
  return node->GetCoordinates();
}

int VyrQelStStructuredGrid3D::GetMaxDimension() const
{
  return std::max({_Ni < 1 ? 0 : _Ni, _Nj, _Nk});
}

HRESULT VyrQelStStructuredGrid3D::ComputeInteriorPosition(const Index& index, double position[3]) const
{
  const int I = _Ni - 1;
  const int J = _Nj - 1;
  const int K = _Nk - 1;
  const int max[3] = {I, J, K};
  for (int d = 0; d < 3; ++d)
    if (index[d] < 1 || index[d] >= max[d])
      return E_INVALIDARG;
  const auto [i, j, k] = index;
  // The order is fixed by Interpolate3D: eight corners, then the faces k = 0, k = K, j = 0, i = I,
  // j = J and i = 0. A boundary node not yet placed gives a null pointer here, which Interpolate3D
  // refuses.
  const double* points[14] = {
      GetCoordinates(0, 0, 0), GetCoordinates(I, 0, 0), GetCoordinates(I, J, 0), GetCoordinates(0, J, 0),
      GetCoordinates(0, 0, K), GetCoordinates(I, 0, K), GetCoordinates(I, J, K), GetCoordinates(0, J, K),
      GetCoordinates(i, j, 0), GetCoordinates(i, j, K), GetCoordinates(i, 0, k), GetCoordinates(I, j, k),
      GetCoordinates(i, J, k), GetCoordinates(0, j, k)};
  return Interpolate3D(I, J, K, index, points, position);
}

HRESULT VyrQelStStructuredGrid3D::CreateInteriorNodes(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  VyrQelPointOnSupport* point = partition->GetWorkPoint();
  if (!point)
    return E_UNEXPECTED;
  const int I = _Ni - 1;
  const int J = _Nj - 1;
  const int K = _Nk - 1;
  // A 4 x 4 x 3 grid expects 2 * 2 * 1 = 4 inner nodes. For K = 1 the product is 0 and the early
  // return below is a success.
  const std::int64_t expected = std::int64_t{I - 1} * (J - 1) * (K - 1);
  if (K < 2)
    return expected == 0 ? S_OK : E_FAIL;

  std::int64_t created = 0;
  for (int k = 1; k < K; ++k)
    for (int j = 1; j < J; ++j)
      for (int i = 1; i < I; ++i)
      {
        const Index index{i, j, k};
        VyrQelStNode* present = nullptr;
        // A filled inner slot means the block was already populated; going on would leave a second
        // node at the same place in the partition.
        if (SUCCEEDED(GetNode(index, present)) && present)
          return E_UNEXPECTED;
        double position[3];
        VYR_TRY(ComputeInteriorPosition(index, position));
        point->SetCoordinates(position);
        VyrQelStNode* node = nullptr;
        VYR_TRY(partition->CreateNode(point, node));
        if (!node)
          return E_INVALIDARG;
        VYR_TRY(SetNode(index, node));
        ++created;
      }
  return created == expected ? S_OK : E_FAIL;
}

HRESULT VyrQelStStructuredGrid3D::CreateHexahedra(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  const int I = _Ni - 1;
  const int J = _Nj - 1;
  const int K = _Nk - 1;
  const std::int64_t expected = std::int64_t{I} * J * K;
  if (K < 1)
    return expected == 0 ? S_OK : E_FAIL;

  static constexpr int kCellCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::int64_t created = 0;
  for (int k = 0; k < K; ++k)
    for (int j = 0; j < J; ++j)
      for (int i = 0; i < I; ++i)
      {
        VyrQelStNode* nodes[8] = {};
        // An empty slot makes GetNode fail, so a cell with a missing node stops the loop before
        // its element is created.
        for (int c = 0; c < 8; ++c)
          VYR_TRY(GetNode(Index{i + kCellCorners[c][0], j + kCellCorners[c][1], k + kCellCorners[c][2]},
                          nodes[c]));
        VyrQelStObject* hexahedron = nullptr;
        VYR_TRY(partition->CreateObject(Hexahedron(), 8, nodes, hexahedron, 1));
        ++created;
      }
  return created == expected ? S_OK : E_FAIL;
}
