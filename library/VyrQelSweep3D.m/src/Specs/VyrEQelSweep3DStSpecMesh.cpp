// The sweep 3D spec's volume meshing: the guides and lateral faces first, then the target and inner
// layers, then the hexahedra and wedges.
#include "VyrEQelSweep3DStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSweep3DGuideDistribution.h"
#include "VyrQelSweepFrozenEdges.h"
#include "VyrQelTraceServices.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const char kSpecFile[] = "VyrQelAlgorithmsServant/VyrQelSweep3D.m/src/VyrEQelSweep3DStSpec";

// Releases a spec created through the specs manager.
struct SpecRelease
{
  void operator()(VyrIQelStSpec* spec) const
  {
    if (spec)
      spec->Release();
  }
};

// Whether the least-squares path replaces the target and layer computation; read once.
bool UseLeastSquares()
{
  // Only the presence of the variable counts, not its value, and setting it after the first call
  // has no effect.
  static const bool set = std::getenv("VyrQelSweep3DLeastSqr") != nullptr;
  return set;
}
}  // namespace

// Clears the partitions whose mesh cannot be reused, meshes the sides, then the target, the inner
// layers and the volume. The argument only filters by dimension; the volume meshed is the one
// ComputeState found.
HRESULT VyrEQelSweep3DStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition && partition->GetDimension() != 3)
    return S_FALSE;
  const VyrQelStSpecState state = GetState();
  if (state < VyrQelStSpecValid)
    return VYR_FAIL("the sweep specification is not valid");
  if (state == VyrQelStSpecMeshed)
    return S_OK;
  if (_SourcePartitions.GetNumberOf() < 1 || !_TargetPartition || !_VolumePartition)
    return VyrQelTraceServices::QelLogError(kSpecFile, 161, "Undefined Sweep Topology", E_UNEXPECTED);

  _VolumePartition->SetTopoOptimizable(0, 1);
  _VolumePartition->SetSmoothable(0, 1);
  _VolumePartition->SetSmoothable(1, 0);

  if (!_Statuses)
    VYR_TRY(ComputePartitionStatuses());
  VyrQelStListOfPartitions partitions;
  VYR_TRY(GetPartitions(partitions));
  bool emptied = false;
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* part = partitions[i];
    if (!part || part == _VolumePartition)
      continue;
    // The statuses follow the order of GetPartitions, so index i must come from that same list.
    const int status = _Statuses[static_cast<std::size_t>(i)];
    if (status == VyrQelSweepStatusNotMeshed)
      continue;
    // An edge is emptied even when its mesh is reusable if its sons are empty, so that it is
    // divided anew with the layer count.
    if (status != VyrQelSweepStatusReusable || (part->GetDimension() == 1 && part->IsSonsEmpty() != 0))
    {
      part->Empty(1);
      emptied = true;
    }
  }
  // This drops the statuses, which still describe the mesh before emptying. MeshLateralSides then
  // computes them again; with the old ones it would skip edges that no longer have a mesh.
  if (emptied)
    (void)ResetComputation();

  VYR_TRY(MeshLateralSides());
  if (!UseLeastSquares())
  {
    VYR_TRY(ComputeTarget());
    // The target must have its final positions before the inner layers are blended from it, so
    // smoothing stands between the two.
    VYR_TRY(TargetSmoothing());
    VYR_TRY(ComputeInnerLayers());
  }
  else
    VYR_TRY(SetTargetMesh());
  VYR_TRY(CreateVolumeMesh(_VolumePartition));

  if (_Smoothing > 3)
  {
    VyrIQelStudio* studio = GetStudio();
    if (!_TargetPartition || !studio)
      return E_UNEXPECTED;
    _TargetPartition->SetSmoothable(0, 0);
    const int smoothed = VyrQelStSmooth::Smooth(studio, 1, VyrQelStQualityEvaluator::SmartLaplacian, 1, nullptr, 0.0,
                                                0, 0);
    // A negative result is handed back as the failure code, and the time stamp is then not
    // updated.
    if (smoothed < 0)
      return smoothed;
  }
  return UpdateTimeStamp();
}

// Divides the guides, which are the edges between source and target, adjusts their distribution
// from the two areas, then meshes each lateral face with one mapped spec that is set up again for
// each face. Reusable guides and faces keep their mesh.
HRESULT VyrEQelSweep3DStSpec::MeshLateralSides()
{
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || !_TargetPartition || !studio)
    return E_UNEXPECTED;
  if (!_Statuses)
    VYR_TRY(ComputePartitionStatuses());

  VyrQelStListOfPartitions partitions;
  VYR_TRY(GetPartitions(partitions));
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions meshedGuides;
  bool progressive = false;
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = partitions[i];
    if (!edge || edge->GetDimension() != 1 || GetSweepRole(edge) != VyrQelSweepRoleLateral)
      continue;
    // Every lateral edge goes into guides, but only those divided here go into meshedGuides, so
    // Compute can tell new divisions from reused ones.
    VYR_TRY(guides.Add(edge));
    if (_Statuses[static_cast<std::size_t>(i)] == VyrQelSweepStatusReusable)
      continue;
    // Type -1 stands for equal layers; any other type follows a progression law.
    if (_Type == -1)
    {
      VyrQelStIsoDistribution distribution;
      distribution.Size = 0.0;
      distribution.NbEdges = _NbLayersSpec;
      VYR_TRY(VyrQelStMesher1D::Mesh(edge, distribution, 0));
    }
    else
    {
      progressive = true;
      VyrQelStMesher1D::ProgressSpec progression;
      progression.FirstSize = _Size1;
      progression.LastSize = _Size2;
      progression.Ratio = _Ratio21;
      progression.Growth = _ProgressionStep;
      progression.NbEdges = _NbLayersSpec;
      progression.Symmetric = _Symmetric;
      progression.Law = _Type;
      // A guide that starts on the target grows the other way.
      unsigned int n = 0;
      VyrIQelStPartition** ends = edge->GetFathers(n);
      // A ratio of 4 becomes 0.25. A symmetric law reads the same from both ends, and a zero ratio
      // cannot be inverted, so both are left alone.
      if (_Symmetric == 0 && n > 0 && GetSweepRole(ends[0]) == VyrQelSweepRoleTarget && progression.Ratio != 0.0)
        progression.Ratio = 1.0 / progression.Ratio;
      VYR_TRY(VyrQelStMesher1D::Mesh(edge, progression));
    }
    VYR_TRY(meshedGuides.Add(edge));
  }

  double sourceArea = 0.0;
  double targetArea = 0.0;
  (void)GetLocalSpecification("SourceArea", 1, &sourceArea);
  (void)GetLocalSpecification("TargetArea", 1, &targetArea);
  // An attribute that is absent leaves zero, and the negated comparison refuses NaN as well.
  if (!(sourceArea > 0.0) || !(targetArea > 0.0))
    return VYR_FAIL("the source or target area is not set");

  // A guide has one node more than it has layers: 5 layers need 6.
  VyrQelSweep3DGuideDistribution distribution(_NbLayersSpec + 1);
  VYR_TRY(distribution.CollectTargetVertices(_TargetPartition));
  if (progressive)
    distribution.SetMode(VyrQelSweep3DGuideDistribution::FromReference);
  VYR_TRY(distribution.Compute(meshedGuides, guides, sourceArea, targetArea));

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelStSpec* created = nullptr;
  const HRESULT creation = manager->CreateSpec("VyrQelStudioMappedSpecObj", created);
  // Ownership is taken before the result is tested, so a spec returned along with a failure code
  // is still released.
  const std::unique_ptr<VyrIQelStSpec, SpecRelease> mapped(created);
  if (!mapped)
    return E_OUTOFMEMORY;
  VYR_TRY(creation);
  VYR_TRY(mapped->SetImpactMode(0));
  const int layers = _NbLayersSpec;
  const int one = 1;
  int propagation = 1;
  VYR_TRY(mapped->SetLocalSpecification("Layers", 1, &layers));
  VYR_TRY(mapped->SetLocalSpecification("PropagationMode", 1, &propagation));
  VYR_TRY(mapped->SetLocalSpecification("AllowCnstSectSweep", 1, &one));
  VYR_TRY(mapped->SetLocalSpecification("ApplyControlledSmoothing", 1, &one));
  double maxHeight = 0.0;
  (void)GetLocalSpecification("MaxHeight", 1, &maxHeight);
  if (!(maxHeight > 0.0))
    return VYR_FAIL("the maximum height is not set");
  // Tests whether the height is small against the source. A height of 2 gives 4000, so a source
  // area of 5000 switches to mode 3 and passes the height on, while an area of 3000 keeps mode 1.
  if (maxHeight * 1000.0 * maxHeight < sourceArea)
  {
    propagation = 3;
    VYR_TRY(mapped->SetLocalSpecification("PropagationMode", 1, &propagation));
    VYR_TRY(mapped->SetLocalSpecification("MaxHeight", 1, &maxHeight));
  }
  VYR_TRY(mapped->SetLocalSpecification("SizeValue", 1, &maxHeight));

  // The guides hold the volume's layers. A guide is imposed on a lateral face's mapped meshing only
  // once a face stands on it (or in a 3D studio); the first face to reach it would otherwise give it
  // its own count from "SizeValue", and the lateral faces would miss the layers of the volume.
  VyrQelSweepFrozenEdges frozen;
  // A guide whose edge count differs from the layer count is not frozen.
  for (VyrIQelStPartition* guide : guides)
    if (guide->GetMeshState() == VyrQelStMeshMeshed && guide->GetNumberOf(VyrQelStTypeEdge) == _NbLayersSpec)
      frozen.Freeze(guide);

  VyrQelStListOfPartitions targetEdges;
  VYR_TRY(_TargetPartition->GetFathers(targetEdges));
  // The lateral faces are reached through the target's edges: of the sons of an edge, the one that
  // is not the target must have the lateral role, otherwise the topology is refused.
  for (VyrIQelStPartition* edge : targetEdges)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = edge->GetSons(nbSons);
    VyrIQelStPartition* face = nbSons > 0 ? sons[0] : nullptr;
    if (face == _TargetPartition)
      face = nbSons > 1 ? sons[1] : nullptr;
    if (!face || GetSweepRole(face) != VyrQelSweepRoleLateral)
      return VyrQelTraceServices::QelLogError(kSpecFile, 892, "Invalid Sweep Topology", E_UNEXPECTED);
    int status = 0;
    VYR_TRY(GetPartitionStatus(face, status));
    if (status == VyrQelSweepStatusReusable)
    {
      // A reused face keeps its elements and is only oriented again from its support.
      VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(face));
      continue;
    }
    if (_Type != -1)
    {
      VyrQelStListOfPartitions contours;
      int* starts = nullptr;
      const int nbContours = face->GetContours(contours, starts, 0);
      const std::unique_ptr<int[]> ownedStarts(starts);
      if (nbContours == 2)
      {
        // A ring-shaped lateral face has no guide to carry the distribution: it is written out.
        const double ratio = _Ratio21;
        // ComputeLayerAbscissas reads the ratio from the member, so it is inverted for this one
        // call when the first contour lies on the target.
        if (_Symmetric == 0 && contours.GetNumberOf() > 0 && GetSweepRole(contours[0]) == VyrQelSweepRoleTarget &&
            _Ratio21 != 0.0)
          _Ratio21 = 1.0 / _Ratio21;
        double* abscissas = nullptr;
        const HRESULT computed = ComputeLayerAbscissas(abscissas);
        // Restored before the result is checked, so a failed computation does not leave the spec
        // with an inverted ratio.
        _Ratio21 = ratio;
        const std::unique_ptr<double[]> ownedAbscissas(abscissas);
        VYR_TRY(computed);
        // One abscissa for each node level, ends included, hence the layer count plus one.
        VYR_TRY(mapped->SetLocalSpecification("Abscissas", _NbLayersSpec + 1, abscissas));
      }
    }
    VyrQelStListOfPartitions corners;
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
    for (unsigned int i = 0; i < nbFathers; ++i)
    {
      if (!fathers[i] || fathers[i]->GetDimension() != 1 || GetSweepRole(fathers[i]) != VyrQelSweepRoleLateral)
        continue;
      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = fathers[i]->GetFathers(nbEnds);
      if (nbEnds < 2)
        continue;
      // The ends of each guide are added in the direction in which the face runs along it, so the
      // corners follow the face's contour.
      const bool forward = face->GetFatherOrientation(i) > 0;
      VYR_TRY(corners.Add(forward ? ends[0] : ends[1]));
      VYR_TRY(corners.Add(forward ? ends[1] : ends[0]));
    }
    // Two guides with two ends each give four corners. Any other number does not describe a
    // four-sided face, and the mapped spec then receives an empty list.
    if (corners.GetNumberOf() != 4)
      corners.Reset();
    VYR_TRY(mapped->SetLocalSpecification("Corners", corners));
    VyrQelStListOfPartitions faceAndFathers;
    VYR_TRY(faceAndFathers.Add(face));
    for (unsigned int i = 0; i < nbFathers; ++i)
      VYR_TRY(faceAndFathers.Add(fathers[i]));
    VYR_TRY(mapped->SetPartitions(faceAndFathers));
    int incompatible = 0;
    // Checked after the partitions are set and before meshing, so a conflict stops the sweep while
    // this face is still unmeshed by the mapped spec.
    VYR_TRY(manager->ComputeCompatibility(mapped.get(), incompatible));
    if (incompatible != 0)
      return VYR_FAIL("the mapped specification of a lateral side conflicts with the others");
    VYR_TRY(mapped->UpdateMesh(nullptr));
    studio->ResetExported(face);
  }
  return S_OK;
}
