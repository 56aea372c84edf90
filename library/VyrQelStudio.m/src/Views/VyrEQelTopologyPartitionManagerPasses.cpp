// The passes of the topology's partition manager: the missing partitions created, the obsolete ones
// removed, the studio synchronised with the topology, and its geometric features brought up to date.
#include "VyrEQelTopologyPartitionManager.h"

#include "VyrEQelTopologyPartitionManagerLocal.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelExtITopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrRawCollint.h"

#include <cstdlib>
#include <memory>

using namespace VyrEQelTopologyPartitionManagerLocal;

namespace
{
// Removing a partition: its mesh goes with its fathers' links, then the partition itself.
void RemovePartition(VyrIQelStPartition* partition)
{
  partition->Empty(1);
  partition->Remove();
}

// The phase-2 rules of the topology, when it has a rule set.
void RunPhase2Rules(VyrIQelTopology* topology)
{
  // Does nothing without a rule set or when the implementation is not a VyrQelExtITopology;
  // neither case is reported to the caller.
  if (!topology->GetRulesSet())
    return;
  if (auto* implementation = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl()))
    implementation->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
}

VyrQelExtITopology* Implementation(VyrIQelTopology* topology)
{
  // The result is borrowed from the topology, so callers must finish with it before they release
  // the topology. Null goes in and comes out as null.
  return topology ? dynamic_cast<VyrQelExtITopology*>(topology->GetImpl()) : nullptr;
}
}  // namespace

// -- Passes -----------------------------------------------------------------------------------------

HRESULT VyrEQelTopologyPartitionManager::UpdatePartitions(VyrQelMapUIntToPtr* map)
{
  // Adds what is missing but removes nothing and leaves _State alone, unlike Synchronize.
  if (!_Studio || !_TopManager)
    return E_UNEXPECTED;
  return CreateMissingPartitions(map);
}

HRESULT VyrEQelTopologyPartitionManager::CreateMissingPartitions(VyrQelMapUIntToPtr* map)
{
  if (!_Studio || !_TopManager)
    return VYR_FAIL("the partition manager has no studio or topology manager");
  // Records an object in the map under its tag and tells whether it has one. It stands first in
  // the conditions below, so inactive objects are recorded too; Synchronize needs them to tell a
  // partition on an inactive object from one with no object at all.
  const auto enter = [&](VyrQelTopologicalObject* object) {
    if (map && object->GetTag() != 0)
      map->Add(object->GetTag(), object);
    return object->GetTag() != 0;
  };
  const auto missing = [&](VyrQelTopologicalObject* object) { return !_Studio->GetPartition(object->GetTag()); };

  // The passes go from regions down to edges. Creating a volume creates its faces, edges and
  // vertices on the way, so the later passes find work just for objects that no higher one brought
  // in, such as a face outside any region.
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstRegion(); object; object = object->GetNext())
    if (enter(object) && IsActive(object) && missing(object) &&
        !CreatePartition3D(static_cast<VyrQelTopRegion*>(object)))
      return VYR_FAIL("a missing volume partition cannot be created");
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstDomain(); object; object = object->GetNext())
    if (enter(object) && IsActive(object) && missing(object) &&
        !CreatePartition2D(static_cast<VyrQelTopDomain*>(object)))
      return VYR_FAIL("a missing face partition cannot be created");
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstEdge(); object; object = object->GetNext())
    if (enter(object) && IsActiveExternal(object) && missing(object) &&
        !CreatePartition1D(static_cast<VyrQelTopEdge*>(object)))
      return VYR_FAIL("a missing edge partition cannot be created");
  // Vertices are entered in the map but get no partition here. Theirs come from CreatePartition1D,
  // which leaves out the seam vertex of a closed edge, or from CreatePartition2D for an isolated
  // vertex.
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstVertex(); object; object = object->GetNext())
    enter(object);
  return S_OK;
}

bool VyrEQelTopologyPartitionManager::IsValid(VyrQelTopologicalObject* object, VyrIQelStPartition* partition,
                                               int filter, bool regions)
{
  // Checks that the fathers of a face or volume partition are still the partitions of its present
  // boundary. A boundary object of an unexpected dimension, or one that has no partition, makes it
  // invalid.
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary;
  if (regions)
    boundary.reset(static_cast<VyrQelTopRegion*>(object)->CreateTopBoundaryIterator(filter));
  else
    boundary.reset(static_cast<VyrQelTopDomain*>(object)->CreateTopBoundaryIterator(filter));
  if (!boundary)
    return false;
  VyrQelStListOfPartitions items(10);
  short orientation = 1;
  short newLoop = 0;
  while (VyrQelTopologicalObject* item = boundary->Next(&orientation, &newLoop))
  {
    const VyrQelTopologicalDimension dimension = item->GetDimension();
    const bool expected = regions ? dimension == VyrQelTopologicalDimension::Domain
                                  : (dimension == VyrQelTopologicalDimension::Edge ||
                                     dimension == VyrQelTopologicalDimension::Vertex);
    if (!expected || !item->GetTopManager())
      return false;
    VyrIQelStPartition* itemPartition = item->GetTopManager()->GetPartitionFromTag(item->GetTag());
    if (!itemPartition)
      return false;
    items.Add(itemPartition);
  }
  unsigned count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  // The number is compared before the membership. A face now bounded by four edges whose partition
  // has three fathers fails here, even if those three are all still on the boundary. Order and
  // orientation are not compared.
  if (static_cast<unsigned>(items.GetNumberOf()) != count)
    return false;
  for (unsigned i = 0; i < count; ++i)
    if (!fathers || !items.IsIn(fathers[i]))
      return false;
  return true;
}

HRESULT VyrEQelTopologyPartitionManager::RemoveObsoletePartitions(unsigned& visited)
{
  // Counts the objects visited, which Synchronize uses to size its map. Both _Studio and
  // _TopManager must be set before the call, as they are used without a test.
  visited = 0;
  struct Kind
  {
    VyrQelTopologicalDimension dimension;
    VyrQelTopologicalObject* first;
    const char* invalid;
  };
  // The order matters: lower dimensions come first. Once an edge partition is removed, IsValid no
  // longer finds it on the boundary of its face, so the face partition goes in the domain pass,
  // and the volume it bounds goes in the region pass.
  const Kind kinds[] = {
      {VyrQelTopologicalDimension::Vertex, _TopManager->GetFirstVertex(),
       "\"Invalid operand Number for TopVertex\""},
      {VyrQelTopologicalDimension::Edge, _TopManager->GetFirstEdge(), "\"Invalid operand Number for TopEdge\""},
      {VyrQelTopologicalDimension::Domain, _TopManager->GetFirstDomain(),
       "\"Invalid operand Number for TopDomain\""},
      {VyrQelTopologicalDimension::Region, _TopManager->GetFirstRegion(),
       "\"Invalid operand Number for TopRegion\""},
  };
  VyrQelListOfTopologicalObject objects;
  VyrQelListOfTopologicalObject connected(1);
  for (const Kind& kind : kinds)
  {
    objects.RemoveAll();
    // Objects that are no longer in the manager's chains are visited along with the chained ones,
    // since they may still have partitions. Duplicates are removed so that an object found both
    // ways is handled once.
    _TopManager->GetListOfUnChained(kind.dimension, objects);
    for (VyrQelTopologicalObject* object = kind.first; object; object = object->GetNext())
      objects.Append(object);
    objects.RemoveDuplicate();

    for (VyrQelTopologicalObject* object : objects)
    {
      if (!object)
        continue;
      ++visited;
      // An object without a tag ends the pass with the message for its kind, leaving the removals
      // made so far in place.
      if (object->GetTag() == 0)
        return Log(kind.invalid);
      VyrIQelStPartition* partition = _Studio->GetPartition(object->GetTag());
      switch (kind.dimension)
      {
      case VyrQelTopologicalDimension::Vertex:
        if (partition)
        {
          if (!IsActiveExternal(object))
            RemovePartition(partition);
        }
        else if (IsActiveExternal(object))
        {
          // An active external vertex has no partition. That is normal for the seam of a lone
          // loop, where start and end are the same vertex. Otherwise the edges around it were
          // partitioned without it: if a closed edge has been split at this vertex, both edges
          // meeting there lose their partitions, and CreateMissingPartitions rebuilds them with
          // the vertex as a father. A local list is used, so _WorkList is not disturbed.
          connected.RemoveAll();
          object->GetConnected(VyrQelTopologicalDimension::Edge, connected, kActiveExternal, 0);
          bool loopOnly = false;
          if (connected.Size() == 1)
          {
            VyrQelTopVertex* start = nullptr;
            VyrQelTopVertex* end = nullptr;
            static_cast<VyrQelTopEdge*>(connected.GetAt(0))->GetCurrentVertices(start, end);
            loopOnly = start == end;
          }
          if (!loopOnly)
            for (VyrQelTopologicalObject* edge : connected)
              if (VyrIQelStPartition* edgePartition = edge ? _Studio->GetPartition(edge->GetTag()) : nullptr)
                RemovePartition(edgePartition);
        }
        break;
      case VyrQelTopologicalDimension::Edge:
      {
        if (partition && !IsActiveExternal(object))
          RemovePartition(partition);
        // The ends are checked even when the edge keeps its partition. A vertex that has become
        // the seam of a lone loop is no longer retained, and its partition goes. When both ends
        // are that vertex, the second turn looks the partition up again instead of reusing a
        // pointer to a removed one.
        VyrQelTopVertex* ends[2] = {nullptr, nullptr};
        static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(ends[0], ends[1]);
        for (VyrQelTopVertex* vertex : ends)
          if (vertex && !IsRetained(vertex))
            if (VyrIQelStPartition* vertexPartition = _Studio->GetPartition(vertex->GetTag()))
              RemovePartition(vertexPartition);
        break;
      }
      case VyrQelTopologicalDimension::Domain:
        // A face partition survives when the domain is active and its fathers still match the
        // active external boundary. The region case below asks the same with the active boundary.
        if (partition && !(IsActive(object) && IsValid(object, partition, kActiveExternal, false)))
          RemovePartition(partition);
        break;
      default:
        if (partition && !(IsActive(object) && IsValid(object, partition, kActive, true)))
          RemovePartition(partition);
        break;
      }
    }
    objects.RemoveAll();
  }
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::Synchronize()
{
  if (_State > NotSynchronized)
    return S_FALSE;
  if (!_TopManager || !_Studio)
    return E_UNEXPECTED;
  // Without a computed topology nothing is touched and _State stays NotSynchronized, although the
  // result is S_OK.
  if (!_TopManager->IsTopologyComputed())
    return S_OK;

  unsigned visited = 0;
  // Removal has to come before creation. The Create methods return whatever partition already
  // stands under a tag, so an outdated one still in the studio would be taken for the new one.
  if (FAILED(RemoveObsoletePartitions(visited)))
    return VYR_FAIL("the obsolete partitions cannot be removed");
  VyrQelMapUIntToPtr map(static_cast<int>(visited));
  if (FAILED(CreateMissingPartitions(&map)))
    return VYR_FAIL("the missing partitions cannot be created");

  // A last sweep over the studio's own list catches partitions that the passes over the topology
  // could not reach, because no topological object leads to them.
  VyrIQelStPartition* partition = _Studio->GetFirstPartition();
  while (partition)
  {
    VyrIQelStPartition* next = partition->GetNext();
    partition->DeleteSubGeometries();
    const unsigned tag = partition->GetTag();
    void* found = nullptr;
    const char* warning = nullptr;
    // Three cases condemn a partition: it has no tag, its tag is not in the map of the present
    // topology, or the object under that tag is inactive. The tests must stay in this order, since
    // found is filled by the lookup.
    if (tag == 0)
      warning = "Warning: Partition without tag\n";
    else if (map.Lookup(tag, found) < 0)
      warning = "Warning: Partition active sans topologie Tag:%d\n";
    else if (!found || !IsActive(static_cast<VyrQelTopologicalObject*>(found)))
      warning = "Warning: Partition sur topologie inactive Tag:%d\n";
    if (!warning)
    {
      partition = next;
      continue;
    }
    Trace(warning, tag);
    partition->Dump(0);
    RemovePartition(partition);
    // The walk starts again from the first partition because a removal may take other partitions
    // out of the list, and next could be one of them. Partitions already accepted are then tested
    // a second time.
    partition = _Studio->GetFirstPartition();
  }

  // The studio is reordered through a list of tags taken from the partitions sorted by dimension.
  VyrQelStListOfPartitions all;
  _Studio->GetAllPartitions(all);
  all.SortByDimension();
  VyrRawCollint tags;
  for (int i = 0; i < all.GetNumberOf(); ++i)
    if (all[i])
      tags.Append(static_cast<int>(all[i]->GetTag()));
  _Studio->SortPartitions(tags);
  // Set at the very end, so that a failure in either pass leaves the state at NotSynchronized and
  // the next call starts over.
  _State = Synchronized;
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::Update()
{
  if (!_TopManager || !_Studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _Studio->GetSpecManager();
  VyrQelTopGlobalSpecifications* global = _TopManager->GetMeshSpecs();
  if (!specs || !global)
    return VYR_FAIL("the studio has no spec manager or the topology no global specifications");
  // True while a simplification is asked for and its result is not there yet. The strips and
  // points are held back until then.
  const bool waitForSimplification =
      global->IsSimplificationRequested() && !_TopManager->IsSimplificationComputed();

  // The phase-2 rules are run once more when the features state asks for it. Setting
  // FeaturesToRebuild afterwards clears the request and makes UpdateGeometricFeatures rebuild the
  // subsets.
  if (_State >= RulesRun && _FeaturesState == RulesToRun)
  {
    VyrIQelTopology* topology = QueryTopology(this);
    if (!topology)
      return VYR_FAIL("the partition manager's component gives no topology");
    RunPhase2Rules(topology);
    topology->Release();
    SetFeaturesState(FeaturesToRebuild);
  }
  if (_State == Complete)
    return S_FALSE;
  // The rules have run but the strips and points were postponed. Until the simplification is
  // computed the call returns S_FALSE and changes nothing more; afterwards it builds them and
  // moves to Complete without running the rules again.
  if (_State == RulesRun)
  {
    if (waitForSimplification)
      return S_FALSE;
    VyrIQelTopology* topology = QueryTopology(this);
    if (!topology)
      return VYR_FAIL("the partition manager's component gives no topology");
    if (VyrQelExtITopology* implementation = Implementation(topology))
    {
      // Strips are built before points, and just when the studio's spec manager asks for strip
      // optimization.
      if (specs->GetStripOptimization())
        implementation->BuildStrips();
      implementation->BuildPoints();
    }
    topology->Release();
    _State = Complete;
    return S_FALSE;
  }

  if (_State == NotSynchronized)
  {
    const HRESULT synchronized = Synchronize();
    if (FAILED(synchronized))
      return VYR_FAIL("the partitions could not be synchronised with the topology");
  }
  VyrIQelTopology* topology = QueryTopology(this);
  if (!topology)
    return VYR_FAIL("the partition manager's component gives no topology");
  // The state to reach is held in a local and stored at the end. With a simplification requested
  // but not computed, this call runs the rules and stops at RulesRun; a later call, once it is
  // computed, takes the branch above to Complete. With none requested, a single call goes straight
  // to Complete.
  State state = Complete;
  if (waitForSimplification)
    state = RulesRun;
  else if (VyrQelExtITopology* implementation = Implementation(topology))
  {
    if (specs->GetStripOptimization())
      implementation->BuildStrips();
    implementation->BuildPoints();
  }
  RunPhase2Rules(topology);
  topology->Release();
  SetFeaturesState(FeaturesToRebuild);
  _State = state;
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::UpdateGeometricFeatures()
{
  if (!_Studio)
    return E_UNEXPECTED;
  // The partitions must have been synchronised first, and a features state past FeaturesToRebuild
  // means there is nothing left to do.
  if (_State < Synchronized || _FeaturesState > FeaturesToRebuild)
    return S_FALSE;
  // Up to date once the rebuild has not failed, also when there was nothing to rebuild (no subset
  // manager, no rule set): the next call has nothing to do until the state is reset.
  const HRESULT result = RebuildSubsetFeatures();
  if (SUCCEEDED(result))
    _FeaturesState = SubsetUpToDate;
  return result;
}

HRESULT VyrEQelTopologyPartitionManager::RebuildSubsetFeatures()
{
  if (!_Studio || !_TopManager)
    return VYR_FAIL("the partition manager has no topology manager");
  // A studio without a subset manager of this type has no place for the features, so this counts
  // as success.
  auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(_Studio->GetSubsetManager());
  if (!subsets)
    return S_OK;
  VyrIQelTopology* topology = QueryTopology(this);
  if (!topology)
    return VYR_FAIL("the partition manager's component gives no topology");
  VyrQelRulesSet* rules = topology->GetRulesSet();
  topology->Release();
  if (!rules)
    return S_FALSE;

  // Features come from two sources, kept apart because their references are handled differently:
  // listA from the studio's fillet specifications, listB from the rule set.
  // VyrListValVyrBaseUnknown_var is indexed from 1, VyrQelList from 0.
  VyrQelList<VyrQelGeometricFeature> listA;
  if (VyrIQelLocalSpecificationAccess_var access(_Studio); access)
  {
    VyrListValVyrBaseUnknown_var locals;
    access->GetSpecifications("VyrQelStudioFilletSpec", locals);
    for (int i = 1; i <= locals.Size(); ++i)
      if (VyrIQelTopologySpecification_var specification(locals[i]); specification)
        specification->RecognizeFeatures(listA);
  }

  // Executes, in phase 2, the active topology rules of the given type. It stops at the first null
  // entry of the list.
  const auto runRules = [&](const char* type) {
    VyrQelRuleFilter filter;
    filter.Component = "Topology";
    filter.Type = type;
    filter.Active = 1;
    VyrQelList<VyrIQelRule> found;
    rules->GetRules(found, filter);
    for (int i = 0; i < found.Size(); ++i)
    {
      VyrIQelRule* rule = found[i];
      if (!rule)
        break;
      rule->Execute(this, static_cast<VyrQelRuleProcessPhase>(2));
    }
  };
  // The recognition rules run just when the rule set holds no such features yet, after which the
  // same query is made again. Features already recognised are thus reused.
  VyrQelList<VyrQelGeometricFeature> listB;
  rules->GetGeometricFeatures(listB, 15);
  if (listB.Size() == 0)
  {
    runRules("VyrQelTopRuleRecognizeFilletRib");
    rules->GetGeometricFeatures(listB, 15);
  }
  // The second query adds to the same list, so an unchanged size means it found nothing. With 2
  // features from the first query, a size still at 2 starts the fillet rules, while 5 means three
  // were already there.
  const int ribs = listB.Size();
  rules->GetGeometricFeatures(listB, 6);
  if (listB.Size() == ribs)
  {
    runRules("VyrQelTopRuleRecognizeFillet");
    rules->GetGeometricFeatures(listB, 6);
  }

  _TopManager->ActivateAllTessFace(0, nullptr);
  for (int i = 0; i < listA.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = listA[i];
    if (!feature)
      break;
    // The features recognised by the specifications came with a reference that belongs to this
    // method. It is released once the subset manager has been given the feature.
    subsets->AddGeometricFeature(feature);
    feature->Release();
  }
  for (int i = 0; i < listB.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = listB[i];
    if (!feature)
      break;
    // The features from the rule set are not owned here, so the reference taken around the call is
    // balanced by the release and the rule set's own count is unchanged.
    feature->AddRef();
    subsets->AddGeometricFeature(feature);
    feature->Release();
  }
  const HRESULT updated = subsets->Update();
  // Success codes other than S_OK are flattened to S_OK, so an S_FALSE from this method means that
  // the topology has no rule set.
  return FAILED(updated) ? updated : S_OK;
}
