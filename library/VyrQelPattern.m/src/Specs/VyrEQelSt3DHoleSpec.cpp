// The 3D-hole specification: the wall of a 3D hole copied into a work studio, cut into blocks by
// the 3D-hole computation, a mapped or mapped-free spec on every block, the work studio meshed, the
// free blocks smoothed and the result exported back into the face.
#include "VyrEQelSt3DHoleSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStBlockSteps.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStSizeMapCompatibility.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrString.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrEQelSt3DHoleSpec, VyrQelStPartitioningSpec, VyrEQelSt3DHoleSpec::kLateType,
                     VyrEQelSt3DHoleSpec::kObjLateType, VyrEQelSt3DHoleSpec::kMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelSt3DHoleSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelSt3DHoleSpec";
constexpr const char* kMappedType = "VyrQelStudioMappedSpecObj";
constexpr const char* kMappedFreeType = "VyrQelStudioMappedFreeSpecObj";

// A missing manager, default spec or implementation counts as no triangles.
bool MakesTriangles(VyrQelStSpecsManager* manager)
{
  VyrIQelStSpec* defaultSpec = manager ? manager->GetDefaultSpec() : nullptr;
  VyrBaseUnknown* impl = defaultSpec ? defaultSpec->GetImpl() : nullptr;
  return impl &&
         (impl->IsAKindOf("VyrQelStudioFrontTriaSpecObj") || impl->IsAKindOf("VyrQelStBestMeshSpecTriaObj"));
}

// One pass of smoothing of the block in the mode.
HRESULT SmoothOnce(VyrIQelStPartition* block, int mode)
{
  int attempted = 0;
  int executed = 0;
  return VyrQelStSmooth::Smooth(block, attempted, executed, 1, static_cast<VyrQelStSmooth::SmoothMode>(mode),
                                1, nullptr, static_cast<VyrQelStSmooth::SupportMode>(0));
}
}  // namespace

// The call with 1 here and the one with 2 in the destructor form a pair for the census under the
// same name.
VyrEQelSt3DHoleSpec::VyrEQelSt3DHoleSpec() { VyrQelTraceServices::RegisterObject(1, this, kCensusName); }

VyrEQelSt3DHoleSpec::~VyrEQelSt3DHoleSpec() { VyrQelTraceServices::RegisterObject(2, this, kCensusName); }

HRESULT VyrEQelSt3DHoleSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  return LoadSizeValue(localSpecification);
}

// The state is set to invalid first, so each early return with S_OK means an invalid spec. It
// rises to valid once the geometry has passed, and to meshed once the mesh has too.
HRESULT VyrEQelSt3DHoleSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  // The whole list is checked now because the last loop uses the partitions without a test.
  for (VyrIQelStPartition* partition : partitions)
    if (!partition)
      return S_OK;
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return S_OK;
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(4);
  VyrQelStListOfPartitions bridges(4);
  VyrQelStListOfPartitions touching(4);
  // A face with a bridge, a crack or a touching partition is refused, and so is one for which they
  // cannot be computed.
  if (FAILED(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, touching)) ||
      nbBridges > 0 || cracks.GetNumberOf() > 0 || touching.GetNumberOf() > 0)
    return S_OK;
  VyrQelSt3DHoleComputation computation;
  int type = 0;
  // Only the ability to read the surface type matters here; its value is compared in
  // UpdateMeshInWorkStudio.
  if (FAILED(computation.GetSurfaceType(face, type)))
    return S_OK;
  state = VyrQelStSpecValid;
  // One partition below the meshed state is enough to leave the spec at valid.
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// With a partition given, only that one gets the default mesh. With null, the hole wall is meshed
// in a work studio and exported. The size map is checked first in both cases.
HRESULT VyrEQelSt3DHoleSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a 3D-hole spec has no studio");

  // The uniform pattern refuses a size map that imposes other sizes, unless the rule said otherwise.
  int ignoreSizeMap = 0;
  int count = 0;
  // The parameter is read only from a volatile spec that holds exactly one value; in other cases
  // the size map is respected.
  if (IsVolatile() && SUCCEEDED(GetNumberOfValues(VyrUnicodeString("IgnoreSizeMap"), count)) && count == 1)
    GetLocalSpecification(VyrUnicodeString("IgnoreSizeMap"), 1, &ignoreSizeMap);
  if (ignoreSizeMap == 0)
    if (VyrIQelSizeMap* sizeMap = studio->GetSizeMap())
    {
      // Starting at -1 makes a size map that gives no answer count as imposing sizes, so
      // compatibility is then checked.
      int imposed = -1;
      sizeMap->IsSizeImposed(imposed);
      if (imposed != 0 && !IsSizeMapCompatible(this))
        return VYR_FAIL("the size map imposes sizes that a 3D-hole pattern cannot follow");
    }

  if (partition)
    return DefaultMesh(partition);
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a 3D-hole spec holds other than one face");

  VyrIQelStudio* work = nullptr;
  // Success alone is not enough: a face of another surface type gives S_OK with no work studio.
  if (SUCCEEDED(UpdateMeshInWorkStudio(face, work)) && work)
  {
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    {
      // Only curves of the work studio that have a counterpart of dimension 1 in the real studio
      // get their edges marked. This must come before the export, which follows the loop.
      auto* real = static_cast<VyrIQelStPartition*>(p->GetExported());
      if (!real || real->GetDimension() != 1)
        continue;
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Exportable(1);
    }
    work->Export(1);
  }
  // The work studio belongs to this method once it has been handed over, even with a failing
  // result, so it is released outside the test above.
  if (work)
    ReleaseWorkStudio(work);
  return UpdateTimeStamp();
}

// Meshes a copy of the wall and hands the work studio to the caller, who must release it.
// `workStudio` stays null when the face is no hole wall and on the failures that release the
// studio here.
HRESULT VyrEQelSt3DHoleSpec::UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  if (!face)
    return E_INVALIDARG;
  if (!GetStudio())
    return VYR_FAIL("a 3D-hole spec has no studio");
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const double h = studio->GetMeshSize();

  VyrQelSt3DHoleComputation computation;
  int type = 0;
  // Another kind of surface is no error: there is just nothing to mesh.
  if (FAILED(computation.GetSurfaceType(face, type)) || type != kHoleWallSurfaceType)
    return S_OK;

  VyrIQelStudio* work = nullptr;
  // Captures `work` by reference, so it releases the studio created further down and passes the
  // result through. Exits after this point must use it or hand the studio over.
  const auto failure = [&](HRESULT result) {
    ReleaseWorkStudio(work);
    return result;
  };
  if (FAILED(CreateWorkStudio(face, work)) || !work)
    return failure(VYR_FAIL("no work studio for the 3D-hole wall"));
  VyrQelStSpecsManager* workSpecs = work->GetSpecManager();
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!workSpecs || !specs)
    return failure(VYR_FAIL("a 3D-hole wall needs both specs managers"));
  const int triangles = MakesTriangles(specs) ? 1 : 0;
  if (studio->IsSimplexOnly())
    work->SetSimplexOnly(1);

  // The computation cuts this copy, not the real face, which stays whole in its own studio.
  VyrIQelStPartition* copy = work->FindStPartition(face);
  if (!copy)
    return failure(VYR_FAIL("the work studio holds no copy of the 3D-hole wall"));
  if (FAILED(computation.Init(studio, copy, h)))
    return failure(VYR_FAIL("the 3D-hole computation could not start"));
  if (const HRESULT computed = computation.Compute(); FAILED(computed))
    return failure(computed);

  VyrQelStListOfPartitions blocks(10);
  const HRESULT sorted = SortSubPartitions(work, &computation, blocks);
  // When the sorted blocks do not cover all faces of the work studio, no sub-spec is made and
  // nothing is meshed here. A successful sort hands the studio to the caller as it stands; a
  // failed one releases it.
  if (blocks.GetNumberOf() != VyrQelStBlockSteps::CountFaces(work))
  {
    if (FAILED(sorted))
      ReleaseWorkStudio(work);
    else
      workStudio = work;
    return sorted;
  }

  VyrQelStListOfPartitions noCorners(1);
  for (VyrIQelStPartition* block : blocks)
  {
    int blockType = 0;
    computation.GetPartitionType(block, blockType);
    // A free block gets no sub-spec, but it is smoothed after the mesh like the mapped-free ones.
    if (blockType == VyrQelSt3DHoleComputation::FreeBlock)
    {
      VyrQelTraceServices::_Print->TraPrint("Status : %s\n", "NoSpec");
      continue;
    }
    VyrQelStListOfPartitions on(1);
    on.Add(block);
    const char* lateType = blockType == VyrQelSt3DHoleComputation::MappedBand ? kMappedType : kMappedFreeType;
    VyrIQelStSpec* spec = nullptr;
    int incompatible = 0;
    HRESULT made =
        CreateSubSpec(work, lateType, on, h, 0, triangles, 0, 0, 0, 0, 1, spec, incompatible, noCorners, 0);
    // A block can be reported as incompatible although the call succeeded. It is then given the
    // mapped-free type, and `lateType` changes with it so that the trace names what was really
    // made.
    if (SUCCEEDED(made) && incompatible == 1)
    {
      lateType = kMappedFreeType;
      made =
          CreateSubSpec(work, lateType, on, h, 0, triangles, 0, 0, 0, 0, 1, spec, incompatible, noCorners, 0);
    }
    if (FAILED(made))
      return failure(made);
    VyrQelTraceServices::_Print->TraPrint("Status : %s\n", spec ? lateType : "NoSpec");
  }

  // These settings go to the real face that receives the export; the blocks of the copy get their
  // own after the mesh.
  face->ResetAttributes();
  face->SetSmoothable(0, 0);
  face->SetTopoOptimizable(0, 0);

  // The boundary edges already meshed stay as they are while the work studio meshes.
  VyrQelStListOfPartitions frozen(10);
  // The frozen curves are remembered because their edges are checked and released again after the
  // mesh.
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 1 || !p->IsFrozen())
      continue;
    frozen.Add(p);
    VyrQelStListOfObjects edges(10);
    if (const HRESULT listed = p->GetComposition(VyrQelStTypeEdge, edges); FAILED(listed))
      return failure(listed);
    for (VyrQelStObject* edge : edges)
      edge->Freeze(0);
  }

  // All blocks are meshed in one call, after the specs are in place and the boundary edges are
  // frozen.
  HRESULT result = workSpecs->UpdateMesh(nullptr, 1);
  if (FAILED(result))
    return failure(result);

  for (VyrIQelStPartition* block : blocks)
  {
    int blockType = 0;
    computation.GetPartitionType(block, blockType);
    block->SetSimplexOnly(1);
    // A mapped band keeps its structured grid; only the other blocks are smoothed.
    if (blockType == VyrQelSt3DHoleComputation::MappedBand)
      continue;
    block->SetSmoothable(1, 0);
    block->SetTopoOptimizable(0, 0);
    // One pass in mode 1 is followed by up to two in mode 2, and the passes for this block stop at
    // the first failure.
    result = SmoothOnce(block, 1);
    for (int pass = 0; pass < 2 && SUCCEEDED(result); ++pass)
      result = SmoothOnce(block, 2);
  }

  for (VyrIQelStPartition* p : frozen)
  {
    VyrQelStListOfObjects edges(10);
    // The edges are listed again rather than reused, so an edge replaced during meshing shows up
    // as one that is not frozen.
    p->GetComposition(VyrQelStTypeEdge, edges);
    for (VyrQelStObject* edge : edges)
      if (!edge->IsFrozen())
        return failure(VYR_FAIL("a frozen boundary edge was changed by the work studio's mesh"));
    // Edges are released only after all edges of the curve have been checked, since releasing them
    // removes the mark that the check reads.
    for (VyrQelStObject* edge : edges)
      edge->UnFreeze();
    p->UnFreeze();
  }
  // The studio is handed over even if `result` is a failure at this point, so the caller must
  // release it in both cases.
  workStudio = work;
  // Other success codes are reduced to S_OK.
  return SUCCEEDED(result) ? S_OK : result;
}
