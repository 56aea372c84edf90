// The layer arrays against the studio: the source faces numbered by node index, the boundary of every
// layer loaded from the lateral meshes, the target layer prepared and projected on its support, and
// the target faces and volume elements created, one hexahedron or wedge a source face and layer.
#include "VyrQelBasicSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessGeometry.h"

#include <algorithm>
#include <new>

namespace
{
constexpr double kShortVector = 1e-12;
constexpr double kCloseProjection = 0.5;  // of the last squared step: always accepted
constexpr double kFarProjection = 2.0;    // of the last squared step, beyond which the ramp is not tried
constexpr double kOnwardsCosine = 0.939;  // cos 20°

// A vector no longer than 1e-12 comes back as it is, so nothing is divided by a length near zero;
// its dot product with a unit vector then stays near zero and cannot pass the cosine test in
// IsProjectionAcceptable.
VyrMathVector UnitOrSelf(const VyrMathVector& v)
{
  const double length = v.Norm();
  return length > kShortVector ? v / length : v;
}
}  // namespace

// The nodes of face f run from _FaceNodes[_FaceStarts[f]] up to, but not including,
// _FaceNodes[_FaceStarts[f + 1]], hence one start more than there are faces: a triangle followed
// by a quadrangle gives the starts 0, 3, 7. S_FALSE tells that the table was already built.
HRESULT VyrQelBasicSweepStSpec::BuildSourceFaces()
{
  if (_SourcePartitions.GetNumberOf() < 1 || !_SourceNodes)
    return E_UNEXPECTED;
  if (_NbFaces > 0 && !_FaceStarts.empty() && !_FaceNodes.empty())
    return S_FALSE;
  VYR_TRY(ComputeWeights());

  VyrQelStListOfObjects faces(100);
  for (int p = 1; p <= _SourcePartitions.GetNumberOf(); ++p)
    if (VyrIQelStPartition* partition = _SourcePartitions[p - 1])
      (void)partition->GetComposition(VyrQelStTypeFace, faces);
  const int F = faces.GetNumberOf();

  // Both arrays are emptied on failure, so that CreateTargetMesh, which tests _FaceStarts, refuses
  // to work from half a table.
  auto fail = [this](HRESULT result) {
    _FaceStarts = {};
    _FaceNodes = {};
    return result;
  };
  try
  {
    _FaceStarts.assign(static_cast<std::size_t>(F) + 1, 0);
    _FaceNodes.assign(4 * static_cast<std::size_t>(F), 0);
  }
  catch (const std::bad_alloc&)
  {
    return fail(E_OUTOFMEMORY);
  }

  int count = 0;
  int written = 0;
  VyrQelStListOfObjects nodes(4);
  for (int f = 0; f < F; ++f)
  {
    _FaceStarts[f] = count;
    nodes.Reset();
    if (!faces[f] || FAILED(faces[f]->GetComposition(nodes)))
      return fail(E_FAIL);
    // Only triangles and quadrangles are swept; the count is checked before anything is written.
    const int n = nodes.GetNumberOf();
    if (n < 3 || n > 4)
      return fail(E_FAIL);
    // The nodes are stored in the reverse of the face's own order: a quadrangle a, b, c, d is kept
    // as d, c, b, a. CreateTargetMesh and CreateVolumeMesh both read this order, so a change here
    // turns over the faces and the elements alike.
    for (int m = n - 1; m >= 0; --m)
    {
      const int index = _SourceNodes->Find(nodes[m]);
      if (index < 0)
        return fail(E_FAIL);
      _FaceNodes[count++] = index;
    }
    ++written;
  }
  _FaceStarts[F] = count;
  if (written != F || count > 4 * F)
    return fail(E_FAIL);
  _NbFaces = F;
  return S_OK;
}

// Lateral nodes are numbered with B nodes a layer, the layer arrays with N. With B = 8 and N = 20,
// node 3 of layer 2 is lateral node 19 and goes to slot 43. A missing lateral node is skipped
// without an error, and its slot and position keep what they held.
HRESULT VyrQelBasicSweepStSpec::LoadBoundaryLayers()
{
  if (_Positions.empty())
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  for (int k = 1; k <= _NbLayers; ++k)
    for (int i = 0; i < B; ++i)
    {
      auto* node = _LateralNodes ? static_cast<VyrQelStNode*>(_LateralNodes->Get(k * B + i)) : nullptr;
      if (!node)
        continue;
      _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i] = node;
      node->GetCoordinates(PositionOf(k, i));
    }
  return S_OK;
}

// The first B entries of _TargetPoints are borrowed from the lateral nodes of the last layer,
// while the entries from B on are created by InitializeTargetLayer. Here, unlike in
// LoadBoundaryLayers, a missing node or point is an error.
HRESULT VyrQelBasicSweepStSpec::LoadTargetBoundary()
{
  if (!_LateralNodes || _TargetPoints.empty())
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int L = _NbLayers;
  if (_TargetPoints.size() < static_cast<std::size_t>(B))
    return E_UNEXPECTED;
  for (int i = 0; i < B; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_LateralNodes->Get(L * B + i));
    VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
    if (!point)
      return E_UNEXPECTED;
    _TargetPoints[i] = point;
    point->LocateOnSupport(nullptr, 1);
    _LayerNodes[static_cast<std::size_t>(L) * _NbNodes + i] = node;
    node->GetCoordinates(PositionOf(L, i));
  }
  return S_OK;
}

HRESULT VyrQelBasicSweepStSpec::InitializeTargetLayer(VyrQelStListOfPartitions& targetPartitions)
{
  const int count = targetPartitions.GetNumberOf();
  if (count < 1 || !_Studio)
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  if (!_TargetGiven)
  {
    // Deletion starts at B because the points below it belong to the boundary nodes.
    for (std::size_t i = std::max(B, 0); i < _TargetPoints.size(); ++i)
      delete _TargetPoints[i];
    try
    {
      _TargetPoints.assign(static_cast<std::size_t>(N) + 1, nullptr);
    }
    catch (const std::bad_alloc&)
    {
      // The old entries have just been deleted, so the array is dropped to keep a later call from
      // deleting them again.
      _TargetPoints = {};
      return E_OUTOFMEMORY;
    }
    VyrIQelStPartition* last = targetPartitions[count - 1];
    if (!last)
      return VYR_FAIL("the last target partition is null");
    for (int i = B; i < N; ++i)
    {
      _TargetPoints[i] = last->CreatePoint();
      if (!_TargetPoints[i])
        return E_OUTOFMEMORY;
    }
    for (int p = 0; p < count; ++p)
      if (VyrIQelStPartition* partition = targetPartitions[p])
        _Studio->ActivateSupport(partition);
    return LoadTargetBoundary();
  }
  if (!_TargetNodes || _TargetNodes->Size() != N)
    return E_UNEXPECTED;
  // A given target already has its nodes, so they are only entered in the last layer; no point is
  // created and no position is loaded on this path.
  for (int i = 0; i < N; ++i)
    _LayerNodes[static_cast<std::size_t>(L) * N + i] = static_cast<VyrQelStNode*>(_TargetNodes->Get(i));
  return S_OK;
}

// Interior nodes of the last layer must already hold computed positions, and so must the layer
// before it, which gives the length and direction of the last step. On a refusal the nodes already
// treated keep their projected places and the refused one keeps its computed place.
HRESULT VyrQelBasicSweepStSpec::ProjectTargetLayer(bool& failed)
{
  if (_TargetPoints.empty() || !_Studio)
    return E_UNEXPECTED;
  if (_TargetProjected)
  {
    failed = _ProjectionFailed != 0;
    return S_OK;
  }
  failed = false;
  const int L = _NbLayers;
  for (int i = _NbBoundaryNodes; i < _NbNodes; ++i)
  {
    VyrQelPointOnSupport* point = static_cast<std::size_t>(i) < _TargetPoints.size() ? _TargetPoints[i] : nullptr;
    if (!point)
      return E_UNEXPECTED;
    double* computed = PositionOf(L, i);
    point->SetCoordinates(computed);
    point->LocateOnSupport(nullptr, point->IsLocatedOnSupport());
    double projected[3];
    point->GetCoordinates(projected);
    if (!IsProjectionAcceptable(i, PositionOf(L - 1, i), computed, projected))
    {
      _ProjectionFailed = 1;
      failed = true;
      return VYR_FAIL("a node projected on the target is too far from its computed place");
    }
    std::copy(projected, projected + 3, computed);
  }
  return S_OK;
}

// All lengths are compared squared. With a last step of 2, d1 is 4: a projection that shifts the
// node by up to about 1.41 is accepted at once, and one of up to about 2.83 under the full factor
// of 2.
bool VyrQelBasicSweepStSpec::IsProjectionAcceptable(int i, const double* previous, const double* computed,
                                                    const double* projected)
{
  const VyrMathVector A(previous);
  const VyrMathVector B(computed);
  const VyrMathVector Q(projected);
  const double d1 = (A - B).SquareNorm();
  const double d2 = (Q - B).SquareNorm();
  if (d2 <= kCloseProjection * d1)
    return true;

  // A node that hardly moves from the source to the target accepts less of a projection.
  double factor = kFarProjection;
  // The ramp can only lower the factor below 2, so it is pointless for a shift that is already
  // beyond that bound.
  if (d2 < kFarProjection * d1 && _Studio && !_Positions.empty())
  {
    const double size = _Studio->GetMeshSize();
    const double h = (size / 2.0) * (size / 2.0);
    // The factor rises from 0.5 at e = 0.01 h to 2.0 at e = h, without a jump at either end. With
    // a mesh size of 2, h is 1, and e = 0.505 gives 2.0 - 1.5 * 0.495 / 0.99 = 1.25.
    const double e = (VyrMathVector(PositionOf(0, i)) - B).SquareNorm();
    // The ramp needs a mesh size: without one it would divide zero by zero.
    if (h > 0.0 && e <= h)
      factor = e < 0.01 * h ? 0.5 : 2.0 - 1.5 * (h - e) / (0.99 * h);
  }
  if (d2 <= factor * d1)
    return true;
  // As a last resort a shift of whatever length is accepted if it carries on in the direction of
  // the last step, within about 20 degrees: the node then merely goes further the way it was
  // heading.
  const VyrMathVector u = UnitOrSelf(B - A);
  const VyrMathVector w = UnitOrSelf(Q - B);
  return u * w >= kOnwardsCosine;
}

// The boundary slots of the last layer must be filled beforehand, since only interior nodes are
// created here. The nodes come before the faces, which read the same slots of _LayerNodes.
HRESULT VyrQelBasicSweepStSpec::CreateTargetMesh(VyrIQelStPartition* target, VyrQelPointOnSupport** points)
{
  if (!points || _LayerNodes.empty() || _FaceStarts.empty() || !target)
    return E_UNEXPECTED;
  const int L = _NbLayers;
  const std::size_t layer = static_cast<std::size_t>(L) * _NbNodes;
  for (int i = _NbBoundaryNodes; i < _NbNodes; ++i)
  {
    if (!points[i])
      return E_UNEXPECTED;
    VYR_TRY(target->CreateNode(points[i], _LayerNodes[layer + i]));
  }
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int f = 0; f < _NbFaces; ++f)
  {
    VyrQelStNode* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
    // The bound of 4 is the size of the local array.
    const int n = std::min(_FaceStarts[f + 1] - _FaceStarts[f], 4);
    for (int m = 0; m < n; ++m)
      nodes[m] = _LayerNodes[layer + _FaceNodes[_FaceStarts[f] + m]];
    VyrQelStObject* face = nullptr;
    VYR_TRY(target->CreateObject(n == 3 ? triangle : quadrangle, n, nodes, face, 1));
  }
  return VyrQelExtIStPartition2D::OrientMeshFromSupport(target);
}

// Nodes are created only inside layers 1 to L - 1; the source, target and boundary slots must
// already be filled. With L = 3 this makes two layers of nodes and three of elements, and with L =
// 1 no node at all.
HRESULT VyrQelBasicSweepStSpec::CreateVolumeMesh(VyrIQelStPartition* volume)
{
  if (!volume || _NbLayers < 1)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* work = volume->GetWorkPoint();
  if (!work)
    return E_UNEXPECTED;
  const int L = _NbLayers;
  const int N = _NbNodes;
  for (int k = 1; k <= L - 1; ++k)
    for (int i = _NbBoundaryNodes; i < N; ++i)
    {
      // One work point serves all the nodes, so its coordinates must be set anew before each
      // creation.
      work->SetCoordinates(PositionOf(k, i));
      VYR_TRY(volume->CreateNode(work, _LayerNodes[static_cast<std::size_t>(k) * N + i]));
    }
  VyrIQelConnectivity* wedge = VyrQelConnectivityServices::GetConnectivity("WE6");
  VyrIQelConnectivity* hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  for (int k = 0; k <= L - 1; ++k)
  {
    const std::size_t below = static_cast<std::size_t>(k) * N;
    const std::size_t above = below + N;
    for (int f = 0; f < _NbFaces; ++f)
    {
      VyrQelStNode* nodes[8] = {};
      const int n = std::min(_FaceStarts[f + 1] - _FaceStarts[f], 4);
      for (int m = 0; m < n; ++m)
      {
        const int index = _FaceNodes[_FaceStarts[f] + m];
        // The lower ring fills the first n places and the upper ring the next n, in the same
        // order, so that place m lies under place n + m. For a triangle these are 0 to 2 and 3 to
        // 5.
        nodes[m] = _LayerNodes[below + index];
        nodes[n + m] = _LayerNodes[above + index];
      }
      VyrQelStObject* element = nullptr;
      VYR_TRY(volume->CreateObject(2 * n == 6 ? wedge : hexahedron, 2 * n, nodes, element, 1));
    }
  }
  return S_OK;
}

// Partitions without a geometry or whose estimate fails add nothing, and the result is still S_OK,
// so the area may be partial or zero.
HRESULT VyrQelBasicSweepStSpec::ComputeSourceArea(double& area)
{
  area = 0.0;
  if (_SourcePartitions.GetNumberOf() < 1)
    return E_UNEXPECTED;
  for (int p = 0; p < _SourcePartitions.GetNumberOf(); ++p)
  {
    VyrIQelStPartition* partition = _SourcePartitions[p];
    VyrQelTessGeometry* geometry = partition ? partition->GetGeometry() : nullptr;
    if (!geometry)
      continue;
    double surface = 0.0;
    if (SUCCEEDED(geometry->EstimateSurface(surface)))
      area += surface;
  }
  return S_OK;
}
