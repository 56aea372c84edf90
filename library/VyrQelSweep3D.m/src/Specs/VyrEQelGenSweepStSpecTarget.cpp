// The generalised sweep spec's volume meshing: the lateral sides and node columns, the target over
// one or several target faces by the layer sweep or by revolution, then the hexahedra and wedges.
#include "VyrEQelGenSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace
{
const char kSpecFile[] = "VyrQelAlgorithmsServant/VyrQelSweep3D.m/src/VyrEQelGenSweepStSpec";
constexpr double kThird = 0.33333333;  // the centroid weight of a triangle's nodes, as always written
constexpr double kQuarter = 0.25;
// The target is smoothed when its largest corner angle exceeds the source's by a tenth.
constexpr double kTargetAngleSlack = 1.1;

// Asks the point for its kind before the static cast, so null and points that are not 2D both come
// back as null and callers need a single test.
VyrQel2DPointOnSupport* As2D(VyrQelPointOnSupport* point)
{
  return point && point->Is2DPointOnSupport() ? static_cast<VyrQel2DPointOnSupport*>(point) : nullptr;
}

// The target partition that owns the tessellation face a point lies on, or null.
VyrIQelStPartition* OwnerOf(VyrQel2DPointOnSupport* point, VyrQelMapPtrToPtr& owners)
{
  void* owner = nullptr;
  // A negative lookup means that no target registered this face. SetTargetSupportFaces stores the
  // values as VyrIQelStPartition pointers, and the cast back from void holds only for that same
  // type.
  if (!point || owners.Lookup(point->GetTessFace(), owner) < 0)
    return nullptr;
  return static_cast<VyrIQelStPartition*>(owner);
}
}  // namespace

// Runs the whole sweep for one volume. A partition of another dimension is declined with S_FALSE,
// a spec already in the meshed state returns S_OK before any meshing, and a null partition keeps
// the volume set earlier.
HRESULT VyrEQelGenSweepStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition && partition->GetDimension() != 3)
    return S_FALSE;
  if (partition)
  {
    // The given volume replaces the spec's partition list before GetState is called, so the state
    // is judged for this volume and not for an earlier list.
    VyrQelStListOfPartitions alone;
    VYR_TRY(alone.Add(partition));
    VYR_TRY(SetPartitions(alone));
    _VolumePartition = partition;
  }
  const VyrQelStSpecState state = GetState();
  if (state < VyrQelStSpecValid)
    return E_FAIL;
  if (state == VyrQelStSpecMeshed)
    return S_OK;
  if (_SourcePartitions.GetNumberOf() < 1 || _TargetList.GetNumberOf() < 1 || !_VolumePartition)
    return VyrQelTraceServices::QelLogError(kSpecFile, 187, "Undefined Sweep Topology", E_UNEXPECTED);

  _VolumePartition->SetTopoOptimizable(0, 1);
  _VolumePartition->SetSmoothable(0, 1);
  _VolumePartition->SetSmoothable(1, 0);

  VYR_TRY(ComputeSourceLayerNodes());
  VYR_TRY(MeshLateralSides());
  VYR_TRY(BuildLateralNodeColumns());
  VYR_TRY(LoadBoundaryLayers());
  VYR_TRY(BuildSourceFaces());
  VYR_TRY(LoadTargetMesh());

  VYR_TRY(ReadRevolutionAttributes());
  // A revolution that its checks refuse falls back to the layer sweep.
  if (IsRevolution() && SUCCEEDED(SweepByRevolution()))
    VYR_TRY(SetTargetMeshByRevolution());
  else
    VYR_TRY(SetTargetMesh());

  _VolumePartition->SetSmoothable(0, 0);
  VYR_TRY(CreateVolumeMesh(_VolumePartition));

  if (_VolumePartitions.GetNumberOf() < 2)
    VYR_TRY(CollectVolumePartitions());
  for (VyrIQelStPartition* member : _VolumePartitions)
    if (member)
      member->Optimized();
  // Reached only when the steps checked above succeeded, so a failed sweep returns before the
  // volume is marked as meshed.
  _VolumePartition->SetMeshState(VyrQelStMeshMeshed);
  return UpdateTimeStamp();
}

// Sweeps the layers first, then places the target from the result, then blends the layers with it.
// The quality object must be initialised before SweepLayers, because the sweep and the target
// placement both use it.
HRESULT VyrEQelGenSweepStSpec::SetTargetMesh()
{
  VYR_TRY(InitializeTargetLayer(_TargetList));
  const int N = _NbNodes;
  const int B = _NbBoundaryNodes;
  try
  {
    // Three floats for each node of one layer, so 200 nodes take 600 zeros.
    _Displacements.assign(3 * static_cast<std::size_t>(N), 0.0F);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // Both helpers live for this computation only and go on every path.
  VyrQelSweep3DLeastSqr leastSquares(N, B);
  VyrQelSweep3DLayerQuality quality(_SourceNodes.get(), _LateralNodes.get(), N, B);
  VYR_TRY(quality.Initialize(_Positions.data()));
  _QualityMode = 1;
  bool relaxed = false;
  VYR_TRY(SweepLayers(leastSquares, quality, relaxed));
  // A target that was given keeps its mesh and is not placed again; the blend with the target runs
  // in both cases.
  if (!_TargetGiven)
    VYR_TRY(PlaceSweptTarget(quality, relaxed));
  return BlendWithTarget(leastSquares, quality);
}

// Decides how the swept last layer becomes the target mesh. Without relaxation it goes through the
// thin test to smoothing; a projection that succeeds and clears the request is judged by its
// angles; one that fails goes straight to smoothing.
HRESULT VyrEQelGenSweepStSpec::PlaceSweptTarget(VyrQelSweep3DLayerQuality& quality, bool relaxed)
{
  VyrIQelStudio* studio = GetStudio();
  if (_TargetList.GetNumberOf() < 1 || _TargetPoints.empty() || !studio)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  VyrQelMapPtrToPtr owners;
  // This comes before any projection because it makes the target faces the support's current ones.
  // It also fills the owners that CreateTargetMeshOnFaces looks up at the end.
  VYR_TRY(SetTargetSupportFaces(owners));

  // The swept target is projected on the target faces when the layers were relaxed; a refused
  // projection, an unprojected target or one whose corners open too wide is smoothed.
  enum class Next { ThinTest, Smooth, Judge };
  Next next = Next::ThinTest;
  bool request = true;
  if (relaxed)
  {
    if (FAILED(ProjectTargetLayer(request)))
    {
      (void)PlaceThinTarget();  // the smoothing that follows starts from what it placed
      next = Next::Smooth;
    }
    else if (!request)
      next = Next::Judge;
  }
  if (next == Next::ThinTest)
  {
    if (IsThinSweep())
      (void)PlaceThinTarget();
    next = request ? Next::Smooth : Next::Judge;
  }
  bool smooth = next == Next::Smooth;
  if (next == Next::Judge)
  {
    (void)quality.ComputeLayerQuality(PositionOf(_NbLayers, 0));
    // With a reference angle of 100 degrees, a target whose largest angle is 108 stays as
    // projected, while one at 112 is smoothed.
    smooth = quality.GetLargestAngle() > kTargetAngleSlack * quality.GetReferenceLargestAngle();
  }
  if (smooth)
    VYR_TRY(SmoothTargetWeightedDistance(quality));
  VyrQelTraceServices::_Perfo->TraPrint("VyrEQelSweep3DStSpec::SetTargetMesh Cpu: %f \n",
                                        VyrQelTimer(0) - start);
  // A single target owns all the nodes and faces, so no lookup by tessellation face is needed.
  if (_TargetList.GetNumberOf() == 1)
  {
    VyrIQelStPartition* target = _TargetList[0];
    if (!target)
      return E_UNEXPECTED;
    return CreateTargetMesh(target, _TargetPoints.data());
  }
  return CreateTargetMeshOnFaces(_TargetPoints.data(), owners);
}

// Puts the interior nodes of the last layer on the target support and creates the mesh there.
// Boundary nodes come first in a layer and are skipped, as they already belong to the lateral
// columns. A given target is left as it is.
HRESULT VyrEQelGenSweepStSpec::SetTargetMeshByRevolution()
{
  VYR_TRY(InitializeTargetLayer(_TargetList));
  if (_TargetGiven)
    return S_OK;
  const int L = _NbLayers;
  for (int i = _NbBoundaryNodes; i < _NbNodes; ++i)
  {
    VyrQelPointOnSupport* point = static_cast<std::size_t>(i) < _TargetPoints.size() ? _TargetPoints[i] : nullptr;
    if (!point)
      return E_UNEXPECTED;
    // Read before the coordinates change, so that the search below receives the state the point
    // had on entry.
    const int wasLocated = point->IsLocatedOnSupport();
    point->SetCoordinates(PositionOf(L, i));
    point->LocateOnSupport(nullptr, wasLocated);
    // The located position is written back, so the layer array agrees with the nodes created on
    // the support.
    point->GetCoordinates(PositionOf(L, i));
  }
  if (_TargetList.GetNumberOf() == 1)
    return CreateTargetMesh(_TargetList[0], _TargetPoints.data());
  VyrQelMapPtrToPtr owners;
  VYR_TRY(SetTargetSupportFaces(owners));
  return CreateTargetMeshOnFaces(_TargetPoints.data(), owners);
}

// Gathers the tessellation faces of the targets twice over: in the map, to find which target owns
// a face, and as one joint list of current faces on the support, so that a point can be located
// across several targets. The map is added to and not emptied first.
HRESULT VyrEQelGenSweepStSpec::SetTargetSupportFaces(VyrQelMapPtrToPtr& faceOwners)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  if (_TargetList.GetNumberOf() < 1)
    return VYR_FAIL("the generalised sweep has no target face");
  std::vector<VyrQelTessFace*> current;
  for (VyrIQelStPartition* target : _TargetList)
  {
    auto* surface = target ? dynamic_cast<VyrQelTessSurface*>(target->GetGeometry()) : nullptr;
    if (!surface || surface->GetDimension() != 2)
      return VYR_FAIL("a target of the generalised sweep has no surface");
    int count = 0;
    VyrQelTessFace** faces = nullptr;
    VYR_TRY(surface->GetTessFaces(count, faces));
    for (int f = 0; f < count && faces; ++f)
    {
      if (!faces[f])
        continue;
      try
      {
        current.push_back(faces[f]);
        faceOwners.Add(faces[f], target);
      }
      catch (const std::bad_alloc&)
      {
        return E_OUTOFMEMORY;
      }
    }
  }
  // Null faces are skipped and one target may contribute none; it is an error only when no target
  // gives a face.
  if (current.empty())
    return VYR_FAIL("the target faces of the generalised sweep have no tessellation");
  support->SetCurrentFaces(static_cast<int>(current.size()), current.data());
  return S_OK;
}

// Works in two passes. Each interior node is created in the target whose tessellation face holds
// its point, then each mesh face is created in the target that holds its centroid. The faces need
// the nodes of the first pass, so the order matters.
HRESULT VyrEQelGenSweepStSpec::CreateTargetMeshOnFaces(VyrQelPointOnSupport** points, VyrQelMapPtrToPtr& faceOwners)
{
  if (!points)
    return E_INVALIDARG;
  if (_LayerNodes.empty() || _FaceStarts.empty() || _FaceNodes.empty() || _TargetList.GetNumberOf() < 1)
    return E_UNEXPECTED;
  // Index of the last layer's first node: 5 layers of 200 nodes give 1000. The widening comes
  // before the product, so a large mesh does not overflow int.
  const std::size_t layer = static_cast<std::size_t>(_NbLayers) * _NbNodes;
  for (int i = _NbBoundaryNodes; i < _NbNodes; ++i)
  {
    VyrQel2DPointOnSupport* point = As2D(points[i]);
    if (!point)
      return E_UNEXPECTED;
    VyrIQelStPartition* owner = OwnerOf(point, faceOwners);
    if (!owner)
      return VYR_FAIL("a target node lies on no target face");
    VYR_TRY(owner->CreateNode(point, _LayerNodes[layer + i]));
  }

  VyrIQelStPartition* first = _TargetList[0];
  // One scratch point serves the centroid of each face in turn; the unique pointer deletes it on
  // each return path.
  const std::unique_ptr<VyrQelPointOnSupport> created(first ? first->CreatePoint() : nullptr);
  VyrQel2DPointOnSupport* probe = As2D(created.get());
  if (!probe)
    return E_UNEXPECTED;
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrQelHashPTab received;
  for (int f = 0; f < _NbFaces; ++f)
  {
    VyrQelStNode* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
    // The starts are offsets into _FaceNodes. With starts 0, 4, 7, face 0 is a quadrangle on
    // entries 0 to 3 and face 1 a triangle on entries 4 to 6.
    const int n = std::min(_FaceStarts[f + 1] - _FaceStarts[f], 4);
    VyrMathVector sum;
    VyrQelTessFace* startFace = nullptr;
    for (int m = 0; m < n; ++m)
    {
      nodes[m] = _LayerNodes[layer + _FaceNodes[_FaceStarts[f] + m]];
      if (!nodes[m])
        return E_UNEXPECTED;
      sum += VyrMathVector(nodes[m]->GetCoordinates());
      VyrQel2DPointOnSupport* position = As2D(nodes[m]->GetPosition());
      // The first node that has a 2D position supplies the face from which the centroid search
      // starts; if none has, the start stays null.
      if (!startFace && position)
        startFace = position->GetTessFace();
    }
    const VyrMathVector centre = sum * (n == 3 ? kThird : kQuarter);
    // The probe still holds the location of the previous face's centroid, which has to go before
    // the new search.
    probe->ResetLocation();
    probe->SetCoordinates(centre.Data());
    (void)probe->LocateOnSupport(startFace, 1, 1, nullptr);
    // The nodes of a mesh face can lie on different targets or on their common edge, so the
    // centroid decides the owner.
    VyrIQelStPartition* owner = OwnerOf(probe, faceOwners);
    if (!owner)
      return VYR_FAIL("a target face lies on no target face of the sweep");
    VyrQelStObject* face = nullptr;
    VYR_TRY(owner->CreateObject(n == 3 ? triangle : quadrangle, n, nodes, face, 1));
    if (face && !face->GetPartition())
      face->SetPartition(dynamic_cast<VyrQelExtIStPartition*>(owner));
    if (received.Insert(owner) < 0)
      return E_OUTOFMEMORY;
  }
  // Every target partition that received faces is oriented from its own support.
  for (const void* owner : received)
    VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(static_cast<VyrIQelStPartition*>(const_cast<void*>(owner))));
  return S_OK;
}
