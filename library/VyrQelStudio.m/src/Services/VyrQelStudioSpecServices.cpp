/*
 * Handles the specifications of a studio, from checking and creating to running and removing them,
 * and works out how segments, nodes and sizes fall on its partitions. Specifications arrive as
 * plain VyrBaseUnknown objects and are held as VyrIQelStSpec while a method works on them. The
 * methods keep no state of their own: it lies in the studio, its partitions and its spec manager.
 * A new specification is put on standby at creation, and an update registers the standby ones
 * before it runs those it was given. Whether a specification's internal tag is zero decides how
 * checking, modifying and updating treat it.
 */
#include "VyrQelStudioSpecServices.h"

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelList.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"

#include <vector>

namespace
{
// The object as a studio specification, held for the call; null when it is none.
VyrIQelStSpec_var AsSpec(VyrBaseUnknown* object) { return object ? VyrIQelStSpec_var(object) : VyrIQelStSpec_var(); }

// Appends the object with a reference of the list's own.
void AppendTo(VyrListValVyrBaseUnknown_var& list, VyrBaseUnknown* object) { list.Append(VyrBaseUnknown_var(object)); }

// The mesh part's new local specification of the type in its component: the component's
// local-specification access creates it (one reference for the caller). Null when the component
// has no such access or the creation fails.
VyrBaseUnknown* NewLocalSpecification(VyrIQelMeshPart* part, const char* component, const char* type, const char*)
{
  VyrBaseUnknown* owner = part->GetComponent(component);
  if (!owner)
    return nullptr;
  // Queries the component for the access interface; the variable holds it until the function
  // returns.
  const VyrIQelLocalSpecificationAccess_var access(owner);
  if (!access)
    return nullptr;
  VyrIQelLocalSpecification* created = nullptr;
  if (FAILED(access->CreateSpecification(owner, type, nullptr, created)))
    return nullptr;
  return created;
}

// The x, y and z of every node of the partition, in the partition's order.
void AppendNodeCoordinates(VyrIQelStPartition* partition, VyrRawColldouble& coordinates)
{
  VyrQelStListOfObjects nodes(10);
  partition->GetComposition(VyrQelStTypeNode, nodes);
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    // The cast relies on the composition having been asked for nodes only.
    static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(xyz);
    for (const double value : xyz)
      coordinates.Append(value);
  }
}
}  // namespace

// Tells which specifications already in force on the spec's partitions conflict with it and which
// do not, and which frozen partitions stand in its way. The three output lists are appended to,
// not emptied first.
HRESULT VyrQelStudioSpecServices::CheckSpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification,
                                                     VyrListValVyrBaseUnknown_var& conflicting,
                                                     VyrListValVyrBaseUnknown_var& others, VyrRawCollint& frozenTags)
{
  if (!studio)
    return E_INVALIDARG;
  const VyrIQelStSpec_var held = AsSpec(specification);
  VyrIQelStSpec* spec = held.Get();
  if (!spec)
    return E_INVALIDARG;
  // Only a spec with internal tag 0 is checked; for any other, S_FALSE comes back with the lists
  // untouched.
  if (spec->GetInternalTag() != 0)
    return S_FALSE;
  spec->Load();
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  int conflicts = 0;
  // The codes read below are fetched after this computation. The number of conflicts is not used,
  // since each partition's own code decides.
  VYR_TRY(manager->ComputeCompatibility(spec, conflicts));
  const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
  if (!codes)
    return VYR_FAIL("the spec has no compatibility codes");
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (!partition)
      continue;
    // Codes and partitions run in parallel, so the index must be that of the unfiltered list; a
    // null partition is skipped but still uses up its index.
    const bool conflict = codes[i] == VyrQelStSpecConflict;
    unsigned int sonCount = 0;
    VyrIQelStPartition** sons = partition->GetSons(sonCount);
    if (conflict && partition->IsFrozen())
    {
      // A frozen surface is reported by its own tag. For another dimension the tags of its frozen
      // sons are reported instead, so a frozen edge partition with two sons, one of them frozen,
      // gives one tag.
      if (partition->GetDimension() == 2)
        frozenTags.Append(static_cast<int>(partition->GetTag()));
      else
        for (unsigned int s = 0; s < sonCount; ++s)
          if (sons[s] && sons[s]->IsFrozen())
            frozenTags.Append(static_cast<int>(sons[s]->GetTag()));
    }
    VyrIQelStSpec* inForce = partition->GetCurrentSpec(nullptr);
    // Without a current spec on the partition itself, the first one found on a son is used. Sons
    // that are in the spec's own list are passed over, as they get their own turn in the outer
    // loop.
    for (unsigned int s = 0; !inForce && s < sonCount; ++s)
      if (sons[s] && !partitions.IsIn(sons[s]))
        inForce = sons[s]->GetCurrentSpec(nullptr);
    if (inForce)
      AppendTo(conflict ? conflicting : others, inForce);
  }
  return S_OK;
}

// Shares the wanted number of segments among the tagged partitions by length, returning one count
// per tag in the order of the tags. Each partition gets at least one segment, so a wanted number
// below the number of tags is raised to it.
HRESULT VyrQelStudioSpecServices::ComputeDistribution(VyrIQelStudio* studio, VyrRawCollint& tags, int wanted,
                                                      VyrRawCollint& counts)
{
  counts.RemoveAll();
  if (!studio)
    return E_INVALIDARG;
  const int n = tags.Size();
  std::vector<double> lengths(static_cast<std::size_t>(n), 0.0);
  std::vector<double> segments(static_cast<std::size_t>(n), 0.0);
  std::vector<int> shares(static_cast<std::size_t>(n), 1);
  for (int i = 0; i < n; ++i)
  {
    // The tag collection counts from 1 while the vectors count from 0.
    VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[i + 1]));
    if (!partition)
      return VYR_FAIL("a tag names no partition of the studio");
    double length = 0.0;
    // A length that cannot be computed counts as 0: the partition keeps its single segment and the
    // call goes on.
    if (FAILED(VyrQelStServices::ComputeLength(partition, length)))
      length = 0.0;
    lengths[static_cast<std::size_t>(i)] = length;
    segments[static_cast<std::size_t>(i)] = length;
  }
  const int target = wanted > n ? wanted : n;
  // Each pass gives one more segment to the partition whose segments are longest at that moment.
  // Lengths 6 and 3 with 5 wanted go from 1,1 to 2,1 (segments 3 and 3), then 3,1 (2 and 3), then
  // 3,2. The strict comparison gives a tie to the earlier tag.
  for (int total = n; total < target; ++total)
  {
    int longest = -1;
    for (int i = 0; i < n; ++i)
      if (segments[static_cast<std::size_t>(i)] > 0.0 &&
          (longest < 0 || segments[static_cast<std::size_t>(i)] > segments[static_cast<std::size_t>(longest)]))
        longest = i;
    // With no positive length there is nothing to split, and the counts then add up to less than
    // was wanted.
    if (longest < 0)
      break;
    const auto at = static_cast<std::size_t>(longest);
    ++shares[at];
    // Divides the full length again instead of the current segment, which is what makes the
    // segments of a partition equal.
    segments[at] = lengths[at] / shares[at];
  }
  for (const int share : shares)
    counts.Append(share);
  return S_OK;
}

// Appends the coordinates of the nodes a partition has or would get. An unmeshed partition is
// meshed just long enough to read its nodes, then emptied again.
HRESULT VyrQelStudioSpecServices::ComputeNodesDistribution(VyrIQelStudio* studio, unsigned int tag,
                                                           VyrRawColldouble& coordinates)
{
  if (!studio || tag == 0)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = studio->GetPartition(tag);
  if (!partition)
    return VYR_FAIL("the tag names no partition of the studio");
  if (partition->GetMeshState() == VyrQelStMeshMeshed)
  {
    AppendNodeCoordinates(partition, coordinates);
    return S_OK;
  }
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  VyrIQelStSpec* active = partition->GetActiveSpec();
  // The active spec is run only if it reports the partition as exclusive; otherwise the default
  // spec meshes this partition alone.
  if (active && active->IsExclusivePartition(partition) == 1)
  {
    VyrQelStListOfPartitions partitions(10);
    // The partitions are listed before the run because executing the spec may mesh more than the
    // one asked for, and all those listed are emptied afterwards.
    active->GetPartitions(partitions);
    manager->ExecuteSpec(active);
    AppendNodeCoordinates(partition, coordinates);
    for (VyrIQelStPartition* meshed : partitions)
      if (meshed)
        meshed->EmptyWithSpec(1, 0, 0);
    return S_OK;
  }
  VyrIQelStSpec* fallback = manager->GetDefaultSpec();
  if (!fallback)
    return VYR_FAIL("the studio has no default spec");
  fallback->UpdateMesh(partition);
  // The nodes must be read before the partition is emptied, here as in the branch above.
  AppendNodeCoordinates(partition, coordinates);
  partition->Empty(1);
  return S_OK;
}

// Gives the size computed from the meshed partitions among the tags, or the studio's mesh size
// when none is meshed or the computation fails. Tags that name no partition are ignored.
HRESULT VyrQelStudioSpecServices::ComputeSize(VyrIQelStudio* studio, VyrRawCollint& tags, double& size)
{
  if (!studio)
    return E_INVALIDARG;
  size = studio->GetMeshSize();
  VyrQelStListOfPartitions complete(10);
  for (int i = 1; i <= tags.Size(); ++i)
    if (VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[i]));
        partition && partition->GetMeshState() == VyrQelStMeshMeshed)
      complete.Add(partition);
  // A tag given twice must not make its partition count twice.
  complete.RemoveDuplicates();
  if (complete.GetNumberOf() > 0)
  {
    // A separate variable, so that a failed computation cannot disturb the studio size already in
    // place.
    double mean = size;
    if (SUCCEEDED(VyrQelStudioOfMeshServices::ComputeSizes(complete, mean)))
      size = mean;
  }
  return S_OK;
}

// Returns a specification of the given type. If the partition is given and its active spec is
// already of that type, that one is returned with S_FALSE; otherwise a new one is created, with
// S_OK.
HRESULT VyrQelStudioSpecServices::CreateSpecification(VyrIQelStudio* studio, const VyrUnicodeString& type,
                                                      VyrBaseUnknown*& specification, VyrIQelStPartition* partition)
{
  specification = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (partition)
    if (VyrIQelStSpec* active = partition->GetActiveSpec())
    {
      void* found = nullptr;
      if (SUCCEEDED(active->QueryInterface(IID_VyrIQelLocalSpecification, &found)) && found)
      {
        auto* local = static_cast<VyrIQelLocalSpecification*>(found);
        VyrBaseUnknown* implementation = local->GetImpl();
        // The type is tested on the implementation behind the interface, by class name, and
        // IsAKindOf also accepts classes derived from it.
        if (implementation && implementation->IsAKindOf(type.ConvertToChar()))
        {
          specification = local;  // the reference of the query
          return S_FALSE;
        }
        // The active spec is of another type, so the reference from the query is given back before
        // a new one is created.
        local->Release();
      }
    }
  VyrBaseUnknown* base = studio->GetBase();
  void* found = nullptr;
  if (!base || FAILED(base->QueryInterface(IID_VyrIQelMeshPart, &found)) || !found)
    return VYR_FAIL("the studio's base is not a mesh part");
  auto* part = static_cast<VyrIQelMeshPart*>(found);
  specification = NewLocalSpecification(part, "Mesh", type.ConvertToChar(), "");
  part->Release();
  if (!specification)
    return VYR_FAIL("the local specification cannot be created");
  const VyrIQelStSpec_var held = AsSpec(specification);
  VyrIQelStSpec* spec = held.Get();
  if (!spec)
    return VYR_FAIL("the new local specification is not a spec");
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  // The new spec only waits on standby here; no partition is meshed by this method.
  manager->AddStandbySpec(spec);
  spec->SetStudio(studio);
  return S_OK;
}

// Appends the manager's specs that are also local specifications; the others are left out without
// an error.
HRESULT VyrQelStudioSpecServices::GetSpecifications(VyrIQelStudio* studio, const VyrUnicodeString& type,
                                                    VyrListValVyrBaseUnknown_var& specifications)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  // No type name asks for the specifications of every type.
  VyrQelList<VyrIQelStSpec> specs;
  VYR_TRY(manager->GetSpecs(specs, type.IsEmpty() ? nullptr : type.ConvertToChar()));
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    if (!spec)
      break;
    const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(spec));
    if (local)
      AppendTo(specifications, local.Get());
  }
  return S_OK;
}

// Makes a changed specification ready to be computed again. It does not mesh; that is left to an
// update.
HRESULT VyrQelStudioSpecServices::ModifySpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification,
                                                      unsigned char flag)
{
  if (!studio)
    return E_INVALIDARG;
  const VyrIQelStSpec_var held = AsSpec(specification);
  VyrIQelStSpec* spec = held.Get();
  if (!spec)
    return E_INVALIDARG;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  // A spec with a nonzero internal tag is first taken out of the manager and the studio exported.
  // The studio is set again after Remove, since the steps below go on using the spec.
  if (spec->GetInternalTag() != 0)
  {
    manager->UnRegisterSpec(spec, flag ? 1 : 0, 1);
    studio->Export(1);
    spec->Remove();
    spec->SetStudio(studio);
  }
  // The old computation is invalidated before the spec is loaded again and its display refreshed.
  spec->InvalidComputation();
  spec->Load();
  manager->UpdateVisuSpec(spec);
  return S_OK;
}

HRESULT VyrQelStudioSpecServices::RemoveSpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification)
{
  if (!studio)
    return E_INVALIDARG;
  // The local variable holds the spec until the method returns, while the manager deletes it.
  const VyrIQelStSpec_var held = AsSpec(specification);
  VyrIQelStSpec* spec = held.Get();
  if (!spec)
    return E_INVALIDARG;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  manager->DeleteSpec(spec, 1, 1);
  return S_OK;
}

// Runs the given specifications on the studio, then does the common finishing work once for all of
// them. An empty list returns S_FALSE before anything is touched.
HRESULT VyrQelStudioSpecServices::UpdateSpecifications(VyrIQelStudio* studio,
                                                       VyrListValVyrBaseUnknown_var& specifications,
                                                       unsigned char remesh)
{
  if (!studio)
    return E_INVALIDARG;
  if (specifications.IsEmpty())
    return S_FALSE;
  // Partitions are synchronized before any spec is registered or run; a studio without a partition
  // manager skips this step.
  if (VyrIQelStPartitionManager* partitions = studio->GetPartitionManager())
    partitions->SynchronizePartitions();
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  // Must come before the loop, which passes over specs whose internal tag is still 0.
  manager->RegisterStandbySpec(nullptr, 0);
  const int dimension = studio->GetDimension();
  for (int i = 1; i <= specifications.Size(); ++i)
  {
    const VyrIQelStSpec_var held = AsSpec(specifications[i].Get());
    VyrIQelStSpec* spec = held.Get();
    if (!spec || spec->GetInternalTag() == 0)
      continue;
    const int support = spec->GetSupportDimension();
    // In a studio of dimension 2 or more, specs supported by points or curves are not executed one
    // by one in this loop.
    if ((support == 0 || support == 1) && dimension >= 2)
      continue;
    VyrQelStListOfPartitions own(10);
    spec->GetPartitions(own);
    VyrQelStListOfPartitions fathers(10);
    own.GetAllFathers(fathers);
    fathers.RemoveDuplicates();
    // Unmeshed fathers are handled before the spec itself, by running their active spec. Those
    // already meshed are left alone, and those where this spec is active are covered by its own
    // run below.
    for (VyrIQelStPartition* father : fathers)
    {
      if (!father || father->GetMeshState() == VyrQelStMeshMeshed || father->IsActiveSpec(spec))
        continue;
      if (VyrIQelStSpec* active = father->GetActiveSpec())
        manager->ExecuteSpec(active);
    }
    manager->ExecuteSpec(spec);
  }
  // Optimizing and the after-update rules come once, when every spec has run, and before the
  // optional remesh; the export comes last so that it takes in the results of all these steps.
  studio->Optimize(0, nullptr, 1);
  manager->ExecuteRules(VyrQelRulePhaseAfterMeshUpdate);
  if (remesh)
    manager->ReMesh();
  manager->AfterUpdate();
  studio->Export(1);
  return S_OK;
}
