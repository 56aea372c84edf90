// The partitioning specification base: its life, the work studio of a face, the specs it puts on the
// blocks, the meshing of small blocks, the counts of a face's mesh, and the conditions it offers the
// neighbours on its boundary edges.
#include "VyrQelStPartitioningSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelPart.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStPartitioningComputation.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Provides what specifications that cut a face into blocks have in common; UpdateMesh,
// ComputeState and UpdateMeshInWorkStudio are only stubs here for a derived class to replace.
// CreateWorkStudio copies the face with the meshes and constraints of its boundary into a
// temporary studio, where CreateSubSpec puts further specifications. To answer a neighbour,
// ComputeMeshCondition calls ComputeBoundaryNbEdges, which meshes such a copy, reads the count of
// each real edge from it and caches the result until ResetComputation. The remaining methods order
// the blocks, mesh small ones and count the elements of a face.
VYR_DEFINE_CLASS(VyrQelStPartitioningSpec, VyrQelExtIStSpec);

namespace
{
constexpr const char* kCensusName = "VyrQelStPartitioningSpec";
constexpr const char* kDistributionType = "VyrQelStudioDistributionSpecObj";
constexpr const char* kHoleType = "VyrQelStudioHoleSpecObj";
constexpr int kCountsMapSize = 32;
constexpr int kCountsMapGrowth = 100;
constexpr int kRatioMapSize = 8;
constexpr int kRatioMapGrowth = 100;
// Replaces the minimum of the source in CopyHoleSpec when the hole has an explicit number of
// elements.
constexpr int kHoleMinEdgesWithCount = 4;
// The value of GetPartitionType that SortSubPartitions looks for.
constexpr int kMappedBlock = 1;

bool FullyMeshed(VyrIQelStPartition* partition)
{
  // Compared with >=, so a state beyond meshed passes as well.
  return partition->GetMeshState() >= VyrQelStMeshMeshed;
}

VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  // Gives null both for a null partition and for an implementation of another class, so callers
  // need a single test.
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

// The late type of the host object that a specification extends, or its own class name.
std::string TypeName(VyrIQelStSpec* spec)
{
  const VyrBaseUnknown* impl = spec->GetImpl();
  const VyrBaseUnknown* host = impl ? impl->GetExtendedObject() : nullptr;
  // Falls back step by step: the host's class, then the implementation's, then an empty string, so
  // the result can be compared without a null test.
  const char* name = host ? host->IsA() : impl ? impl->IsA() : nullptr;
  return name ? name : "";
}

bool IsHoleSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return false;
  const VyrBaseUnknown* impl = spec->GetImpl();
  if (!impl)
    return false;
  // Each name is tried in two ways: as a class that the implementation derives from, and as the
  // exact type name of the host. A match on either is enough.
  for (const char* type : {"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"})
    if (impl->IsAKindOf(type) || TypeName(spec) == type)
      return true;
  return false;
}

// The real studio's partition that a work studio partition copies, or null.
VyrIQelStPartition* Exported(VyrIQelStPartition* work)
{
  return work ? static_cast<VyrIQelStPartition*>(work->GetExported()) : nullptr;
}

// Checks a spec made in the work studio and registers it when compatible; the spec is released
// unless the manager took it.
HRESULT RegisterInWork(VyrQelStSpecsManager* specs, VyrIQelStSpec* spec)
{
  int incompatible = 0;
  // An incompatible specification is not an error: it is dropped, nothing is registered and the
  // result is still a success.
  HRESULT result = specs->ComputeCompatibility(spec, incompatible);
  if (SUCCEEDED(result) && !incompatible)
    result = specs->AddSpec(spec);
  spec->Release();
  return result;
}

// A copy of a hole spec of the real studio on one work edge.
HRESULT CopyHoleSpec(VyrIQelStudio* work, VyrQelStSpecsManager* specs, VyrIQelStSpec* source,
                     VyrIQelStPartition* edge)
{
  VyrIQelStSpec* spec = nullptr;
  VYR_TRY(specs->CreateSpec(kHoleType, spec));
  if (!spec)
    return VYR_FAIL("the work studio made no hole spec");
  // Until RegisterInWork takes over, each early exit has to give up the reference obtained from
  // CreateSpec; this does so and passes the result through.
  const auto fail = [spec](HRESULT result) {
    spec->Release();
    return result;
  };
  // An attribute that cannot be read counts as 0, meaning no minimum, and does not stop the copy.
  int minEdges = 0;
  if (FAILED(source->GetLocalSpecification(VyrUnicodeString("NbMinEdges"), 1, &minEdges)))
    minEdges = 0;
  // The size comes from the work studio and not from the source, so the mesh sizes of the work
  // studio have to be set before this is called.
  double size = work->GetMeshSize();
  int count = 0;
  HRESULT result = source->GetNumberOfValues(VyrUnicodeString("SizeLayers"), count);
  if (FAILED(result))
    return fail(result);
  // Sized from the count asked for just above. A count of 0 gives an empty vector, and the
  // attribute is then neither read nor written.
  std::vector<double> layers(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count > 0)
  {
    result = source->GetLocalSpecification(VyrUnicodeString("SizeLayers"), count, layers.data());
    if (FAILED(result))
      return fail(result);
  }
  int nbElements = 0;
  if (FAILED(source->GetLocalSpecification(VyrUnicodeString("NbElements"), 1, &nbElements)))
    nbElements = 0;
  // An explicit count takes the place of the size. A source with 12 elements and a minimum of 6
  // gives a copy with 12 elements, a minimum of 4 and a size of 0.
  if (nbElements > 0)
  {
    minEdges = kHoleMinEdgesWithCount;
    size = 0.0;
  }
  // Kept in a lambda so that the early return of each failing step lands in one place, where the
  // specification is released.
  const HRESULT set = [&]() -> HRESULT {
    const VyrUnicodeString isometric("Isometric");
    VYR_TRY(spec->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric));
    VYR_TRY(spec->SetLocalSpecification(VyrUnicodeString("NbMinEdges"), 1, &minEdges));
    VYR_TRY(spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
    if (count > 0)
      VYR_TRY(spec->SetLocalSpecification(VyrUnicodeString("SizeLayers"), count, layers.data()));
    if (nbElements > 0)
      VYR_TRY(spec->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &nbElements));
    VyrQelStListOfPartitions on(1);
    on.Add(edge);
    return spec->SetPartitions(on);
  }();
  if (FAILED(set))
    return fail(set);
  // Takes over the reference in both outcomes, so there must be no release after it.
  return RegisterInWork(specs, spec);
}

// The sum of the lengths of a block's edges, and of those fully meshed.
void BoundaryLengths(VyrIQelStPartition* block, double& meshed, double& total)
{
  meshed = 0.0;
  total = 0.0;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = block->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
  {
    // An edge whose length cannot be measured is left out of both sums, so the share of meshed
    // boundary stays between 0 and 1. Edges of 2, 3, 2 and 3 with one of length 3 meshed give 3
    // and 10.
    double length = 0.0;
    if (!fathers[i] || FAILED(VyrQelStServices::ComputeLength(fathers[i], length)))
      continue;
    total += length;
    if (FullyMeshed(fathers[i]))
      meshed += length;
  }
}
}  // namespace

VyrQelStPartitioningSpec::VyrQelStPartitioningSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelStPartitioningSpec::~VyrQelStPartitioningSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  _Computed = 0;
  // The array comes from malloc in ComputeBoundaryNbEdges, hence free and not delete.
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;
}

// Spec operations -------------------------------------------------------------------------------

HRESULT VyrQelStPartitioningSpec::UpdateMesh(VyrIQelStPartition*)
{
  return E_NOTIMPL;
}

HRESULT VyrQelStPartitioningSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  return E_NOTIMPL;
}

HRESULT VyrQelStPartitioningSpec::InvalidComputation()
{
  // Marks the specification invalid, then drops the cached counts as well, so that they are
  // computed anew when next asked for.
  SetState(VyrQelStSpecInvalid);
  return ResetComputation();
}

HRESULT VyrQelStPartitioningSpec::ResetComputation()
{
  // The flag and the array have to be cleared together: with the flag still set,
  // ComputeBoundaryNbEdges would return at once and the counts would never come back.
  _Computed = 0;
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;
  return VyrQelExtIStSpec::ResetComputation();
}

HRESULT VyrQelStPartitioningSpec::CheckMeshQuality(VyrQelStQualityFilter*, bool& good, int)
{
  good = true;
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::UpdateMeshInWorkStudio(VyrIQelStPartition*, VyrIQelStudio*& workStudio)
{
  // Nulled even though nothing is made, because ComputeBoundaryNbEdges hands the pointer to
  // ReleaseWorkStudio after a failure.
  workStudio = nullptr;
  return E_NOTIMPL;
}

HRESULT VyrQelStPartitioningSpec::ReleaseWorkStudio(VyrIQelStudio*& workStudio)
{
  // Accepts a null pointer and leaves null behind, so it can be called on any path, including
  // twice. Remove has to come before Release, which may drop the last reference.
  if (workStudio)
  {
    workStudio->Remove();
    workStudio->Release();
    workStudio = nullptr;
  }
  return S_OK;
}

// Work studio -----------------------------------------------------------------------------------

HRESULT VyrQelStPartitioningSpec::CreateWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return VYR_FAIL("the face of a partitioning spec has no studio");
  // The studio is in the caller's hands from here on. A later failure returns without releasing
  // it, so the caller has to call ReleaseWorkStudio on failure too.
  VYR_TRY(VyrQelStServices::NewWorkStudio(workStudio));
  VyrIQelStudio* work = workStudio;

  work->Initialize(studio, nullptr);
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  // The copy has to mesh with the sizes and criteria of the real studio, or the counts read from
  // it would not match what the real face gets. CopyHoleSpec also reads the mesh size set here.
  studio->GetMeshSizes(size, minimum, maximum);
  work->SetMeshSizes(size, minimum, maximum);
  work->SetCriteriaSet(studio->GetCriteriaSet());
  work->SetCriteriaSetForShape(studio->GetCriteriaSetForShape());
  work->SetCriteriaSetForCondense(studio->GetCriteriaSetForCondense());

  auto* specs = new (std::nothrow) VyrQelStSpecsManager();
  if (!specs)
    return E_OUTOFMEMORY;
  specs->Initialize(work);
  // A default specification is optional. It is cloned for the work studio, since the original
  // belongs to the real one, and the local reference is given up once the manager has the clone.
  if (VyrQelStSpecsManager* mainSpecs = studio->GetSpecManager(); mainSpecs && mainSpecs->GetDefaultSpec())
  {
    VyrIQelStSpec* clone = mainSpecs->GetDefaultSpec()->Clone(work);
    if (!clone)
    {
      specs->Release();
      return E_OUTOFMEMORY;
    }
    specs->SetDefaultSpec(clone);
    clone->Release();
  }
  auto* boundary = new (std::nothrow) VyrQelStudioBoundaryMesh();
  if (!boundary)
  {
    specs->Release();
    return E_OUTOFMEMORY;
  }
  specs->SetBoundaryMesh(boundary);
  boundary->Release();
  specs->Release();  // the work studio holds it
  // The pointer is read back from the studio because the local reference has just been released;
  // this also shows whether the studio kept the manager.
  VyrQelStSpecsManager* workSpecs = work->GetSpecManager();
  if (!workSpecs)
    return VYR_FAIL("the work studio kept no specs manager");

  VyrIQelStPartition* copy = nullptr;
  // Has to precede the loop below, which finds the copies of vertices and edges by their
  // originals.
  VYR_TRY(work->Import(face, copy, 1, 0, nullptr));

  // An isometric distribution of n elements on one work edge, made as every spec of the work studio.
  const auto distribute = [this](VyrIQelStudio* in, VyrIQelStPartition* edge, int n) {
    VyrQelStListOfPartitions on(1);
    on.Add(edge);
    VyrQelStListOfPartitions noCorners(1);
    VyrIQelStSpec* spec = nullptr;
    int incompatible = 0;
    return CreateSubSpec(in, kDistributionType, on, 0.0, n, 0, 0, 0, 0, 0, 0, spec, incompatible, noCorners, 0);
  };
  // Each boundary edge is carried over in one of four ways: meshed, held by a hole specification,
  // held by another one, or free. The result is what constrains the blocks along the border of the
  // face.
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  for (unsigned int f = 0; f < nbFathers; ++f)
  {
    VyrIQelStPartition* edge = fathers ? fathers[f] : nullptr;
    if (!edge)
      return VYR_FAIL("a boundary edge of the face is missing");
    unsigned int nbVertices = 0;
    VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
    // Closed means that there is no vertex at all or the same vertex at both ends. Such an edge,
    // when free, gets no minimum distribution below.
    const bool closed = nbVertices == 0 || (nbVertices == 2 && vertices[0] == vertices[1]);
    for (unsigned int v = 0; vertices && v < nbVertices; ++v)
    {
      VyrQelExtIStPartition* vertexCopy = Ext(work->FindStPartition(vertices[v]));
      if (!vertexCopy)
        return VYR_FAIL("a vertex of the face has no copy in the work studio");
      // The nodes at the ends are brought over before the edge's own mesh, which is bounded by
      // them.
      VYR_TRY(vertexCopy->ImportFromPartition(vertices[v]));
    }
    VyrIQelStPartition* edgeCopy = work->FindStPartition(edge);
    VyrQelExtIStPartition* edgeExt = Ext(edgeCopy);
    if (!edgeExt)
      return VYR_FAIL("a boundary edge of the face has no copy in the work studio");
    VYR_TRY(edgeExt->ImportFromPartition(edge));

    VyrIQelStSpec* active = edge->GetActiveSpec();
    if (FullyMeshed(edge))
    {
      // A meshed hole edge takes its specification along as well as its mesh, and the mesh is
      // imported again once the specification is on the edge.
      if (IsHoleSpec(active))
      {
        VYR_TRY(CopyHoleSpec(work, workSpecs, active, edgeCopy));
        VYR_TRY(edgeExt->ImportFromPartition(edge));
      }
      // Freezing keeps the imported mesh: the work studio has to build its blocks on the nodes
      // that the real edge already has.
      edgeCopy->Freeze();
    }
    else if (IsHoleSpec(active))
    {
      VYR_TRY(CopyHoleSpec(work, workSpecs, active, edgeCopy));
      VYR_TRY(edgeExt->ImportFromPartition(edge));
    }
    else if (active)
    {
      // The spec that holds the edge is this one while it computes its own counts: it imposes
      // nothing on itself.
      if (active->GetImpl() == this)
        continue;
      VyrQelStSpecCondition condition;
      VYR_TRY(active->ComputeMeshCondition(edge, condition));
      // A condition with 0 elements sets no count, so the edge stays free in the work studio.
      if (condition.NbElements != 0)
        VYR_TRY(distribute(work, edgeCopy, condition.NbElements));
    }
    else if (!closed)
    {
      double length = 0.0;
      VYR_TRY(VyrQelStServices::ComputeLength(edge, length));
      int minEdges = 1;
      VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(edge, minEdges));
      // If the size alone asks for no node but the edge needs more than one mesh edge, its minimum
      // is imposed. With a minimum of 3 the copy gets a distribution of 3 elements; otherwise it
      // is left to the blocks.
      if (VyrQelMath::ComputeNumberOfNode(length, size) == 0 && minEdges > 1)
        VYR_TRY(distribute(work, edgeCopy, minEdges));
    }
  }
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::CreateSubSpec(VyrIQelStudio* workStudio, const char* lateType,
                                                VyrQelStListOfPartitions& partitions, double sizeValue,
                                                int nbElements, int splitMode, int propagationMode, int forceMapped,
                                                int nbMinLayers, int layers, int ignoreSizeMap, VyrIQelStSpec*& spec,
                                                int& incompatible, VyrQelStListOfPartitions& corners,
                                                int keepBoundaryMesh)
{
  // Both outputs are set before the first test, so they are defined on every return.
  spec = nullptr;
  incompatible = 0;
  if (!workStudio || !lateType)
    return E_INVALIDARG;
  VyrQelStSpecsManager* specs = workStudio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the work studio has no specs manager");
  VyrIQelStSpec* made = nullptr;
  VYR_TRY(specs->CreateSpec(lateType, made));
  if (!made)
    return VYR_FAIL("the work studio made no spec of the type");
  // Releases the new specification and passes the result through. It serves each exit up to the
  // point where the manager has accepted it.
  const auto fail = [made](HRESULT result) {
    made->Release();
    return result;
  };
  const auto setInt = [made](const char* name, int value) {
    return made->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
  };
  // The attributes: a distribution takes its count only; the others their size and each option
  // that is set, in this order.
  const HRESULT set = [&]() -> HRESULT {
    // The type is compared as a string, so the distribution must be asked for by exactly this
    // name; sizeValue and the options are ignored for it.
    if (std::string(lateType) == kDistributionType)
    {
      const VyrUnicodeString isometric("Isometric");
      VYR_TRY(made->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric));
      VYR_TRY(setInt("NbElements", nbElements));
    }
    else
    {
      VYR_TRY(made->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &sizeValue));
      // Options at 0 are not written at all, so the specification keeps its own default instead of
      // an explicit 0.
      if (propagationMode)
        VYR_TRY(setInt("PropagationMode", propagationMode));
      if (keepBoundaryMesh)
        VYR_TRY(setInt("KeepBoundaryMesh", keepBoundaryMesh));
      if (splitMode)
        VYR_TRY(setInt("SplitMode", splitMode));
      if (forceMapped)
        VYR_TRY(setInt("ForceMapped", forceMapped));
      if (nbMinLayers > 0)
        VYR_TRY(setInt("NbMinLayers", nbMinLayers));
      if (layers > 0)
        VYR_TRY(setInt("Layers", layers));
      if (corners.GetNumberOf() > 0)
        VYR_TRY(made->SetLocalSpecification(VyrUnicodeString("Corners"), corners));
      if (ignoreSizeMap)
        VYR_TRY(setInt("IgnoreSizeMap", ignoreSizeMap));
    }
    // The partitions are attached after the attributes, and both come before the compatibility
    // test, which thus judges the complete specification.
    return made->SetPartitions(partitions);
  }();
  if (FAILED(set))
    return fail(set);
  if (const HRESULT hr = specs->ComputeCompatibility(made, incompatible); FAILED(hr))
    return fail(hr);
  // Incompatibility is reported with S_OK, a null spec and the flag set. A caller that tests only
  // the result would take this for a made specification.
  if (incompatible)
    return fail(S_OK);
  if (const HRESULT hr = specs->AddSpec(made); FAILED(hr))
    return fail(hr);
  // The pointer returned is borrowed: the only reference left is the manager's, so the caller must
  // not release it.
  spec = made;
  made->Release();  // the specs manager holds it
  return S_OK;
}

// Boundary counts -------------------------------------------------------------------------------

VyrIQelStPartition* VyrQelStPartitioningSpec::SingleFaceAmong(VyrQelStListOfPartitions& partitions)
{
  VyrIQelStPartition* face = nullptr;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() != 2)
      continue;
    // A second face makes the choice ambiguous, so the answer is null, the same as for no face.
    if (face)
      return nullptr;
    face = partition;
  }
  return face;
}

HRESULT VyrQelStPartitioningSpec::LoadSizeValue(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  double size = 0.0;
  // An attribute that is absent and one stored as 0 are treated alike: both take the studio's mesh
  // size, so a size is always written.
  if (FAILED(localSpecification->GetAttribute("SizeValue", size)) || size == 0.0)
    size = studio->GetMeshSize();
  return SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
}

HRESULT VyrQelStPartitioningSpec::ComputeBoundaryNbEdges()
{
  // The counts stay valid until ResetComputation. A failed attempt leaves the flag at 0, so the
  // next request tries again.
  if (_Computed)
    return S_OK;
  // A neighbour asked for a condition meanwhile (through its own work studio, or by this spec's
  // questions on the boundary edges) gets a cleared one (see ComputeMeshCondition) rather than a
  // second computation of these counts.
  _ComputingBoundary = true;
  const VyrScopeExit computed([this] { _ComputingBoundary = false; });
  // The edge list and the counts are parallel arrays, so they are emptied together before being
  // rebuilt.
  _BoundaryEdges.Reset();
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;

  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a partitioning spec holds other than one face");
  VYR_TRY(face->GetFathers(_BoundaryEdges));
  const int nbEdges = _BoundaryEdges.GetNumberOf();
  if (nbEdges == 0)
  {
    // A face without boundary is a finished computation with a null array, which
    // ComputeMeshCondition tests for before it reads.
    _Computed = 1;
    return S_OK;
  }
  _BoundaryNbEdges = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(nbEdges)));
  if (!_BoundaryNbEdges)
    return E_OUTOFMEMORY;
  VyrQelMapPtrToInt counts(kCountsMapSize, kCountsMapGrowth);

  VyrIQelStudio* work = nullptr;
  // The derived class meshes a copy of the face here. Only its boundary counts are kept, and the
  // real face is not meshed by this method.
  const HRESULT updated = UpdateMeshInWorkStudio(face, work);
  if (FAILED(updated) || !work)
  {
    // Work may have been created even though the update failed, so it is released on this path
    // too. The array goes with it, as its entries have not been filled.
    ReleaseWorkStudio(work);
    std::free(_BoundaryNbEdges);
    _BoundaryNbEdges = nullptr;
    return FAILED(updated) ? updated : VYR_FAIL("the work studio of the face could not be meshed");
  }
  // An edge of the real face can be cut into several in the work studio, so counts are added up
  // per real edge: pieces of 3 and 4 give 7. Edges inside the face have no real counterpart and
  // are skipped.
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 1)
      continue;
    VyrIQelStPartition* real = Exported(p);
    if (!real || real->GetDimension() != 1)
      continue;
    int index = -1;
    // Enters the edge with 0 if it is new and leaves a known one alone, so that the lookup and the
    // update below find an entry.
    const int found = counts.FindOrAdd(real, 0, index);
    (void)found;
    int sum = 0;
    counts.Lookup(real, sum);
    counts.ModifyValue(real, sum + p->GetNumberOf(VyrQelStTypeEdge));
  }
  // The map is keyed by partitions of the real studio, so it stays usable after the work studio
  // has gone.
  ReleaseWorkStudio(work);

  for (int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = _BoundaryEdges[i];
    int count = 0;
    const int meshedEdges = edge ? edge->GetNumberOf(VyrQelStTypeEdge) : 0;
    VyrIQelStSpec* active = edge ? edge->GetActiveSpec() : nullptr;
    bool set = false;
    // The order of the tests is the order of authority: a frozen mesh first, then another
    // specification that holds the edge, then the count found in the work studio.
    if (edge && FullyMeshed(edge) && edge->IsFrozen() && meshedEdges != 0)
    {
      count = meshedEdges;
      set = true;
    }
    else if (active && active->GetImpl() != this)
    {
      VyrQelStSpecCondition condition;
      // Another holder's count is taken if its condition is exclusive, or if this specification
      // has impact mode 0. Otherwise the count from the work studio prevails over a merely shared
      // condition.
      if (SUCCEEDED(active->ComputeMeshCondition(edge, condition)) &&
          (condition.Kind == VyrQelStConditionExclusive || GetImpactMode() == 0))
      {
        count = condition.NbElements;
        set = true;
      }
    }
    // If no source has a count for the edge, it gets 1, the smallest number that still makes a
    // mesh edge.
    if (!set && !(edge && counts.Lookup(edge, count) >= 0))
      count = 1;
    _BoundaryNbEdges[i] = count;
  }
  _Computed = 1;
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                       VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // Cleared first, so that each early return below leaves an empty condition and not the caller's
  // old values.
  condition.Remove();
  const int dimension = partition->GetDimension();
  if (dimension == 2)
  {
    condition.Kind = VyrQelStConditionExclusive;
    return S_OK;
  }
  // Vertices get no condition. During the computation an edge gets none either, which stops the
  // calls from going round in circles between neighbours.
  if (dimension != 1 || _ComputingBoundary)
    return S_OK;
  if (FAILED(ComputeBoundaryNbEdges()))
    return VYR_FAIL("the numbers of edges on the boundary could not be computed");
  // An edge that does not bound the face is not found, and its condition stays cleared with S_OK.
  const int index = _BoundaryEdges.Find(partition);
  if (index >= 0 && _BoundaryNbEdges)
  {
    // Shared and not exclusive, in contrast to the face: a neighbour on the same edge may weigh
    // this count against its own, as ComputeBoundaryNbEdges does.
    condition.Kind = VyrQelStConditionShared;
    condition.NbElements = _BoundaryNbEdges[index];
  }
  return S_OK;
}

// Blocks ----------------------------------------------------------------------------------------

HRESULT VyrQelStPartitioningSpec::MeshBlockBoundary(VyrIQelStPartition* block)
{
  if (!block)
    return E_INVALIDARG;
  VyrIQelStudio* studio = block->GetStudio();
  if (!studio)
    return VYR_FAIL("a block has no studio");
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio of a block has no specs manager");
  const double size = studio->GetMeshSize();
  VyrQelStListOfPartitions edges(10);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = block->GetFathers(nbFathers);
  if (!fathers || nbFathers == 0)
    return VYR_FAIL("a block has no boundary");
  // Vertices imposed in the block are among its fathers as well; only the edges are meshed here.
  for (unsigned int i = 0; i < nbFathers; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 1)
      edges.Add(fathers[i]);
  const int nbEdges = edges.GetNumberOf();
  if (nbEdges == 0)
    return VYR_FAIL("a block has no boundary edge");
  std::vector<int> counts;
  try
  {
    counts.assign(static_cast<std::size_t>(nbEdges), 1);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // All counts are settled before the first edge is meshed, so that meshing one edge does not
  // change the number given to the next.
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    int n = 1;
    double length = 0.0;
    int minEdges = 0;
    // The final 1 asks for the size map to be ignored; the count computed here stands unless a
    // mesh or another specification gives one.
    VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, size, length, n, minEdges, 0.0, 1));
    VyrIQelStSpec* active = edge->GetActiveSpec();
    if (FullyMeshed(edge))
      n = edge->GetNumberOf(VyrQelStTypeEdge);
    else if (active && active->GetImpl() != this)
    {
      VyrQelStSpecCondition condition;
      if (SUCCEEDED(active->ComputeMeshCondition(edge, condition)) &&
          (condition.Kind == VyrQelStConditionExclusive || GetImpactMode() == 0))
        n = condition.NbElements;
    }
    counts[static_cast<std::size_t>(i)] = n;
  }
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    // Tested again and not remembered from the first loop, because a specification executed for an
    // earlier edge may have meshed this one too.
    if (FullyMeshed(edge))
      continue;
    // An edge with an active specification is meshed by it, so that its own distribution is
    // respected. The count from above is used for edges that nobody holds.
    if (VyrIQelStSpec* active = edge->GetActiveSpec())
      VYR_TRY(specs->ExecuteSpec(active));
    else
      VYR_TRY(VyrQelStServices::Mesh1D(edge, counts[static_cast<std::size_t>(i)]));
  }
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::MeshPart(VyrIQelStPartition* block, VyrQelStListOfPartitions& corners)
{
  const int nbCorners = corners.GetNumberOf();
  // The part pattern is used for blocks of two or three corners only; anything else is refused
  // before a single edge is meshed.
  if (!block || nbCorners < 2 || nbCorners > 3)
    return E_INVALIDARG;
  // The pattern fills the block from its boundary, so all edges must carry their mesh first.
  VYR_TRY(MeshBlockBoundary(block));
  VyrQelPart part;
  if (part.Mesh(block, corners) != 0)
    return VYR_FAIL("the part pattern could not mesh a block");
  // An answer of 0 is not taken as proof: the state of the block is tested too, so that a partly
  // filled block is not passed on as done.
  if (block->GetMeshState() < VyrQelStMeshMeshed)
    return VYR_FAIL("a block meshed by the part pattern is not fully meshed");
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::DefaultMesh(VyrIQelStPartition* partition)
{
  if (!partition || !partition->GetStudio())
    return E_INVALIDARG;
  // The specification is put on the partition together with its direct fathers, replacing whatever
  // partitions it was set on before.
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(partition);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    partitions.Add(fathers[i]);
  VYR_TRY(SetPartitions(partitions));
  VyrQelStSpecsManager* specs = partition->GetStudio()->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio of the partition has no specs manager");
  int incompatible = 0;
  VYR_TRY(specs->ComputeCompatibility(this, incompatible));
  // S_FALSE tells the caller that nothing was done, either because the specification does not fit
  // or because a mesh is already there. It is a success code, so a test with FAILED does not catch
  // it.
  if (incompatible || FullyMeshed(partition))
    return S_FALSE;
  // The call is given no partition: a derived class finds the face through the partitions set
  // above.
  const HRESULT result = UpdateMesh(nullptr);
  if (FAILED(result))
    VyrQelTraceServices::_Print->TraPrint("%s::DefaultMesh Partition: %d NbFathers: %d HRESULT: %d\n", IsA(),
                                          partition->GetTag(), nbFathers, result);
  return result;
}

HRESULT VyrQelStPartitioningSpec::ComputeMeshCounts(VyrIQelStPartition* face, int& nbFaces, int& nbQuads,
                                                    int& nbTriangles, int& nbEdges, int& nbNodes)
{
  nbFaces = nbQuads = nbTriangles = nbEdges = nbNodes = 0;
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  // These numbers cover what the face itself holds; the mesh of its boundary belongs to the edges
  // and vertices and is added below.
  nbFaces = face->GetNumberOf(VyrQelStTypeFace);
  nbEdges = face->GetNumberOf(VyrQelStTypeEdge);
  nbNodes = face->GetNumberOf(VyrQelStTypeNode);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    // Three nodes make a triangle, and anything else counts as a quad, including an element
    // without connectivity. The two numbers therefore add up to the elements visited.
    if (element->GetConnectivity() && element->GetConnectivity()->GetNumberOfNodes() == 3)
      ++nbTriangles;
    else
      ++nbQuads;
  }
  VyrQelStListOfPartitions fathers(10);
  VYR_TRY(face->GetAllFathers(fathers));
  // For a 2 by 2 grid on a four-sided face, the face gives 4 edges and 1 node, the four sides add
  // 8 edges and 4 nodes, and the vertices 4 nodes, in all 12 edges and 9 nodes.
  for (VyrIQelStPartition* father : fathers)
  {
    if (!father)
      continue;
    if (father->GetDimension() == 1)
    {
      nbEdges += father->GetNumberOf(VyrQelStTypeEdge);
      nbNodes += father->GetNumberOf(VyrQelStTypeNode);
    }
    else if (father->GetDimension() == 0)
      nbNodes += father->GetNumberOf(VyrQelStTypeNode);
  }
  return S_OK;
}

HRESULT VyrQelStPartitioningSpec::SortSubPartitions(VyrIQelStudio* workStudio,
                                                    VyrQelStPartitioningComputation* computation,
                                                    VyrQelStListOfPartitions& blocks)
{
  if (!workStudio || !computation)
    return E_INVALIDARG;
  // Keeps the meshed share of each mapped block from the first pass, so that the walk below need
  // not measure the edges again.
  VyrQelMapPtrToDouble ratios(kRatioMapSize, kRatioMapGrowth);
  VyrIQelStPartition* first = nullptr;
  VyrIQelStPartition* best = nullptr;
  double bestRatio = 0.0;
  for (VyrIQelStPartition* p = workStudio->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 2)
      continue;
    // The first face of any type is remembered as a fallback for when no mapped block touches a
    // meshed edge.
    if (!first)
      first = p;
    int type = 0;
    computation->GetPartitionType(p, type);
    if (type != kMappedBlock)
      continue;
    double meshed = 0.0;
    double total = 0.0;
    BoundaryLengths(p, meshed, total);
    const double ratio = total > 0.0 ? meshed / total : 0.0;
    ratios.Add(p, ratio);
    // The comparison is strict, so the earlier of two equal blocks is kept and a block with a
    // share of 0 is never the best.
    if (ratio > bestRatio && ratio > 0.0)
    {
      bestRatio = ratio;
      best = p;
    }
  }
  // Starting where most of the boundary is already fixed puts the most constrained mapped block at
  // the head of the order.
  VyrIQelStPartition* start = best ? best : first;
  if (!start)
    return S_OK;
  blocks.Add(start);
  // The list is result and queue at once: neighbours are appended while it is walked, so its
  // length has to be read on each turn. The walk begins at index 0, so the caller should pass an
  // empty list.
  for (int i = 0; i < blocks.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* block = blocks[i];
    if (!block)
      return E_UNEXPECTED;
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = block->GetFathers(nbFathers);
    for (unsigned int f = 0; fathers && f < nbFathers; ++f)
    {
      if (!fathers[f])
        continue;
      unsigned int nbSons = 0;
      // The sons of an edge are the blocks that share it, including the current one, which the
      // test on the list filters out below.
      VyrIQelStPartition** sons = fathers[f]->GetSons(nbSons);
      VyrQelStListOfPartitions mapped(4);
      std::vector<double> values;
      VyrQelStListOfPartitions others(4);
      for (unsigned int s = 0; sons && s < nbSons; ++s)
      {
        VyrIQelStPartition* son = sons[s];
        // Looks in the result and in both local lists, so that a block reached through several
        // edges is entered once. Without this test the walk would not end.
        if (!son || blocks.IsIn(son) || mapped.IsIn(son) || others.IsIn(son))
          continue;
        int type = 0;
        computation->GetPartitionType(son, type);
        if (type == kMappedBlock)
        {
          double ratio = 0.0;
          ratios.Lookup(son, ratio);
          mapped.Add(son);
          // Values and mapped blocks are filled in step, one value per block, because the sort
          // pairs them by position.
          values.push_back(ratio);
        }
        else
          others.Add(son);
      }
      if (mapped.GetNumberOf() > 1)
        VYR_TRY(mapped.SortFromValues(mapped.GetNumberOf(), values.data(), 1, 1));
      // Across each edge the mapped neighbours come before the others. Only blocks linked to the
      // start through shared edges get into the list.
      blocks.Add(mapped);
      blocks.Add(others);
    }
  }
  return S_OK;
}
