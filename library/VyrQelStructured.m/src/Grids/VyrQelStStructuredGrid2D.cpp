/*
 * Fills and meshes one quadrangular patch through a grid of node pointers it does not own. The
 * boundary nodes are set first through SetNode; CreateInteriorNodes then blends each inner
 * position from four corners and four side nodes and has the partition create the node, and
 * CreateQuadrangles turns the cells into elements. The order matters, because both steps stop with
 * an error when a node they read is missing. Nodes or elements made before such an error are not
 * removed here.
 */
#include "VyrQelStStructuredGrid2D.h"

#include "VyrIQelStPartition.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStructuredInterpolation.h"

#include <new>

namespace
{
VyrIQelConnectivity* Quadrangle()
{
  static VyrIQelConnectivity* const quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  return quadrangle;
}
}  // namespace

VyrQelStStructuredGrid2D::VyrQelStStructuredGrid2D(VyrIQelStPartition* partition, int ni, int nj)
    : _Partition(partition), _Ni(ni), _Nj(nj), _Valid(1)
{
  // One cell needs two nodes each way. Bad input or a failed allocation leaves _Valid at 0, after
  // which GetNode gives null and SetNode refuses.
  if (!partition || ni < 2 || nj < 2)
  {
    _Valid = 0;
    return;
  }
  try
  {
    _Columns.assign(static_cast<std::size_t>(ni), std::vector<VyrQelStNode*>(static_cast<std::size_t>(nj)));
  }
  catch (const std::bad_alloc&)
  {
    _Columns.clear();
    _Valid = 0;
  }
}

VyrQelStStructuredGrid2D::~VyrQelStStructuredGrid2D() = default;

VyrQelStNode* VyrQelStStructuredGrid2D::GetNode(int i, int j) const
{
  if (!_Valid || i < 0 || i >= _Ni || j < 0 || j >= _Nj)
    return nullptr;
  return _Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

HRESULT VyrQelStStructuredGrid2D::SetNode(int i, int j, VyrQelStNode* node)
{
  if (!node || !_Valid || i < 0 || i >= _Ni || j < 0 || j >= _Nj)
    return E_INVALIDARG;
  _Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = node;
  return S_OK;
}

HRESULT VyrQelStStructuredGrid2D::CreateInteriorNodes()
{
  if (!_Partition)
    return E_UNEXPECTED;
  const int I = _Ni - 1;
  const int J = _Nj - 1;
  if (J < 2)
    return S_OK;
  for (int j = 1; j < J; ++j)
    for (int i = 1; i < I; ++i)
    {
      // The blend reads boundary nodes alone, so the order in which inner nodes are made does not
      // affect them. A 4 x 3 grid has I = 3 and J = 2 and gets nodes (1, 1) and (2, 1).
      const VyrQelStNode* boundary[8] = {GetNode(0, 0), GetNode(I, 0), GetNode(I, J), GetNode(0, J),
                                         GetNode(i, 0), GetNode(I, j), GetNode(i, J), GetNode(0, j)};
      const double* points[8] = {};
      for (int p = 0; p < 8; ++p)
      {
        if (!boundary[p])
          return E_INVALIDARG;
        points[p] = boundary[p]->GetCoordinates();
      }
      double position[3];
      VYR_TRY(Interpolate2D(I, J, i, j, points, position));
      VyrQelPointOnSupport* point = _Partition->GetWorkPoint();
      if (!point)
        return E_UNEXPECTED;
      point->SetCoordinates(position);
      // A blend of points on a curved support can lie off it, so the point is located before the
      // node is made.
      VYR_TRY(point->LocateOnSupport(nullptr, 0));
      VyrQelStNode* node = nullptr;
      if (FAILED(_Partition->CreateNode(point, node)) || !node)
        return VYR_FAIL("the partition made no interior node");
      _Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = node;
    }
  return S_OK;
}

HRESULT VyrQelStStructuredGrid2D::CreateQuadrangles()
{
  if (!_Partition)
    return E_UNEXPECTED;
  const int I = _Ni - 1;
  const int J = _Nj - 1;
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i)
    {
      // The corners go round each cell in the same sense, so the patch has one orientation.
      VyrQelStNode* nodes[4] = {GetNode(i, j), GetNode(i + 1, j), GetNode(i + 1, j + 1), GetNode(i, j + 1)};
      for (VyrQelStNode* node : nodes)
        if (!node)
          return E_UNEXPECTED;
      VyrQelStObject* quadrangle = nullptr;
      if (FAILED(_Partition->CreateObject(Quadrangle(), 4, nodes, quadrangle, 1)) || !quadrangle)
        return VYR_FAIL("the partition made no quadrangle");
    }
  return S_OK;
}
