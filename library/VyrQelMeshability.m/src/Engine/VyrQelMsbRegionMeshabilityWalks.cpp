// The interfaces of a region record and the walks along them: dependencies, independent neighbours,
// cycles of sweeps, the surface-mesh test of one side and the compatible candidate of a conflict.
#include "VyrIQelStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

using namespace VyrQelMsbEngineHelpers;

namespace
{

constexpr int kVolumeElement = 3;  // the dimension of the studio objects that are volume elements

// A region without a partition counts as holding none; one volume element is enough for a yes,
// nothing is counted.
bool HoldsVolumeElements(const VyrQelTopRegion* region)
{
  const VyrIQelStPartition* partition = PartitionOf(region);
  return partition && partition->GetFirst(kVolumeElement);
}

}  // namespace

HRESULT VyrQelMsbRegionMeshability::AddInterface(VyrQelMsbInterface* interface)
{
  if (!interface)
    return E_INVALIDARG;
  return _Interfaces.Append(interface);
}

// Both the record and the domain have to match, since two regions can meet on more than one
// domain. The first match wins, and a null argument finds nothing.
VyrQelMsbInterface* VyrQelMsbRegionMeshability::FindInterface(const VyrQelMsbRegionMeshability* other,
                                                              const VyrQelTopDomain* domain) const
{
  if (!other || !domain)
    return nullptr;
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (interface && interface->GetOtherRecord(this) == other && interface->_Domain == domain)
      return interface;
  }
  return nullptr;
}

// The previous states are copied back and left as they are, so a second call changes nothing more.
void VyrQelMsbRegionMeshability::RestoreInterfaceStates()
{
  for (VyrQelMsbInterface* entry : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    if (auto* interface = entry)
      interface->_State = interface->_PreviousState;
}

// The comparison adds 1 or 0: states Conflict, Independent, Conflict give 2. Null entries add
// nothing.
int VyrQelMsbRegionMeshability::CountConflictInterfaces() const
{
  int count = 0;
  for (VyrQelMsbInterface* entry : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    if (auto* interface = entry)
      count += interface->_State == VyrQelMsbInterfaceState::Conflict;
  return count;
}

int VyrQelMsbRegionMeshability::CountPreviousConflictInterfaces() const
{
  int count = 0;
  for (VyrQelMsbInterface* entry : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    if (auto* interface = entry)
      count += interface->_PreviousState == VyrQelMsbInterfaceState::Conflict;
  return count;
}

// Only interfaces through which this record itself depends are looked at. The neighbour behind one
// of them blocks when it is constraining or when its region already holds volume elements, and one
// such neighbour settles the answer. A record that depends on nobody is not blocked.
bool VyrQelMsbRegionMeshability::HasNoBlockingDependency() const
{
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (!interface || !DependsThrough(this, interface))
      continue;
    const VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(this);
    if (other && (other->_Constraining || HoldsVolumeElements(other->_Region)))
      return false;
  }
  return true;
}

namespace
{

// One level of a depth-first walk over the interfaces of a record, kept on an explicit stack so that
// a long chain of dependent regions cannot exhaust the call stack.
struct WalkFrame
{
  VyrQelMsbRegionMeshability* record;
  int next;  // the index of the next interface to look at
};

// Whether the record depends, through an interface other than `through`, on a region not yet visited.
bool DependsOnUnvisited(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* through)
{
  // The interface named by `through` is left out because the walk has just arrived by it, from a
  // record that may be the start of the walk and need not carry the _Visited mark.
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
  {
    if (!interface || interface == through || !DependsThrough(record, interface))
      continue;
    const VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (other && !other->_Visited)
      return true;
  }
  return false;
}

// Both independent states pass, and so does a record without interfaces; one interface in another
// state is enough to refuse.
bool AllIndependent(const VyrQelMsbRegionMeshability* record)
{
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
  {
    if (interface && interface->_State != VyrQelMsbInterfaceState::Independent &&
        interface->_State != VyrQelMsbInterfaceState::IndependentNgbrMap)
      return false;
  }
  return true;
}

}  // namespace

// Appends the active techniques in an order where a dependent comes after what it depends on. A
// neighbour is taken only once its other dependencies are visited: if D depends on A and B, the
// walk from A passes D over while B is unvisited, and D is picked up when it is reached from B.
// The _Visited marks outlive the call, so walks from several records share them and append a
// record once. The start record is neither marked nor appended here.
HRESULT VyrQelMsbRegionMeshability::AppendDependents(VyrQelArrayOfPtr& techniques)
{
  std::vector<WalkFrame> stack{{this, 0}};
  while (!stack.empty())
  {
    // This reference dies when the stack grows, so the index is advanced through it first and
    // push_back stays the last step of the turn.
    WalkFrame& frame = stack.back();
    if (frame.next >= frame.record->_Interfaces.Size())
    {
      stack.pop_back();
      continue;
    }
    auto* interface = InterfaceAt(frame.record->_Interfaces, frame.next++);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(frame.record) : nullptr;
    if (!other || other->_Visited || !DependsThrough(other, interface) ||
        DependsOnUnvisited(other, interface))
      continue;
    // A neighbour without active technique is passed over unmarked, and the walk does not go on
    // through it.
    VyrQelMsbMeshableVol* active = other->GetActiveTechnique();
    if (!active)
      continue;
    other->_Visited = 1;
    VYR_TRY(techniques.Append(active));
    stack.push_back({other, 0});
  }
  return S_OK;
}

// The same walk as AppendDependents, but over neighbours whose interfaces are all independent, so
// no order among them has to be kept. The marks are shared in the same way: a region already
// visited is not listed again.
HRESULT VyrQelMsbRegionMeshability::AppendIndependentNeighbours(VyrQelArrayOfPtr& techniques,
                                                                VyrQelArrayOfPtr& freeRegions)
{
  std::vector<WalkFrame> stack{{this, 0}};
  while (!stack.empty())
  {
    WalkFrame& frame = stack.back();
    if (frame.next >= frame.record->_Interfaces.Size())
    {
      stack.pop_back();
      continue;
    }
    auto* interface = InterfaceAt(frame.record->_Interfaces, frame.next++);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(frame.record) : nullptr;
    if (!other || other->_Visited || !AllIndependent(other))
      continue;
    other->_Visited = 1;
    // A region with a technique is listed and walked on from. One without goes to the free regions
    // and ends its branch, though it stays marked so that it is listed once.
    if (VyrQelMsbMeshableVol* active = other->GetActiveTechnique())
    {
      VYR_TRY(techniques.Append(active));
      stack.push_back({other, 0});
    }
    else
      VYR_TRY(freeRegions.Append(other->_Region));
  }
  return S_OK;
}

namespace
{

// Whether the interface's domain lies on a lateral side of the active sweep of the record it leaves.
bool LeavesFromLateral(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* interface)
{
  // A domain counts as lateral only if it is neither source nor target and also bounds the
  // record's own region; without the last test a foreign domain would pass for lateral.
  const VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
  const VyrQelTopDomain* domain = interface->_Domain;
  return sweep && domain && !sweep->IsSourceFace(domain) && !sweep->IsTargetFace(domain) &&
         VyrQelMsbWalks::HasRegion(domain, record->_Region);
}

}  // namespace

// Looks for a chain of dependents that starts at a target face of this record's sweep and comes
// back to this record. Returns null if there is none. Otherwise it returns the last interface on
// the chain that is left from a lateral side, with fromLateral set to 1, or the starting interface
// with fromLateral 0 when no step is lateral.
VyrQelMsbInterface* VyrQelMsbRegionMeshability::FindSourceCycle(unsigned char& fromLateral) const
{
  fromLateral = 0;
  const VyrQelMsbSweepVol* sweep = AsSweep(GetActiveTechnique());
  if (!sweep)
    return nullptr;
  for (VyrQelMsbInterface* start : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    VyrQelMsbRegionMeshability* first = start ? start->GetOtherRecord(this) : nullptr;
    if (!first || !DependsThrough(first, start) || !start->_Domain || !sweep->IsTargetFace(start->_Domain))
      continue;

    // Depth first along the dependency chains; the path holds the interfaces taken from this record.
    VyrQelHashPTab visited(64);
    // The table is local to one start, so the _Visited marks of the records stay untouched and a
    // record seen from one start can be walked again from the next.
    visited.FindOrAdd(first);
    std::vector<WalkFrame> stack{{first, 0}};
    std::vector<const VyrQelMsbInterface*> path{start};
    std::vector<const VyrQelMsbRegionMeshability*> leaving{this};
    while (!stack.empty())
    {
      WalkFrame& frame = stack.back();
      if (frame.next >= frame.record->_Interfaces.Size())
      {
        // The three vectors grow and shrink together: path[i] is the interface by which leaving[i]
        // was left to reach stack[i].record. Popping just one of them would pair interfaces with
        // the wrong records.
        stack.pop_back();
        path.pop_back();
        leaving.pop_back();
        continue;
      }
      auto* interface = InterfaceAt(frame.record->_Interfaces, frame.next++);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(frame.record) : nullptr;
      if (!other || !DependsThrough(other, interface))
        continue;
      if (other == this)
      {
        // The closing interface joins the path before the search. For a cycle A, B, C, A the path
        // is AB, BC, CA and leaving is A, B, C, so the scan asks C first, then B, then A.
        path.push_back(interface);
        leaving.push_back(frame.record);
        for (std::size_t i = path.size(); i-- > 0;)
          if (LeavesFromLateral(leaving[i], path[i]))
          {
            fromLateral = 1;
            return const_cast<VyrQelMsbInterface*>(path[i]);
          }
        return start;
      }
      if (visited.Locate(other))
        continue;
      visited.FindOrAdd(other);
      path.push_back(interface);
      // The record is read through `frame` before stack.push_back, which may move the frames.
      leaving.push_back(frame.record);
      stack.push_back({other, 0});
    }
  }
  return nullptr;
}

// Tells whether this side accepts the surface mesh of the domain, with at most one flag giving the
// reason. A missing domain or technique objects to nothing, and a source face is accepted. A
// target face is refused whatever tolerateFree says, while a lateral side is flagged in both cases
// but refused only when tolerateFree is 0.
bool VyrQelMsbRegionMeshability::CheckSurfaceMeshSide(VyrQelTopDomain* domain, unsigned char tolerateFree,
                                                      unsigned char& lateral, unsigned char& target,
                                                      unsigned char& mapped) const
{
  lateral = target = mapped = 0;
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!domain || !active)
    return true;
  if (const VyrQelMsbSweepVol* sweep = AsSweep(active))
  {
    if (sweep->IsSourceFace(domain))
      return true;
    if (sweep->IsTargetFace(domain))
    {
      target = 1;
      return false;
    }
    lateral = 1;
    return tolerateFree != 0;
  }
  // Sweeps have returned above, so `mapped` is raised only for mapped techniques that are not
  // sweeps.
  if (active->IsMapped() && !tolerateFree)
  {
    mapped = 1;
    return false;
  }
  return true;
}

// Tries this record's techniques in turn, from entry.nextCandidate on, until one has no conflict
// over the shared interface nor with the other records on the path. The entry then remembers the
// follower of the accepted one, so a later call with the same entry resumes there instead of
// starting again.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::FindCompatibleCandidate(VyrQelMsbMeshabilityEngine& engine,
                                                                          VyrQelMsbPendingEntry& entry,
                                                                          int& state)
{
  state = static_cast<int>(VyrQelMsbInterfaceState::Undecided);
  VyrQelMsbRegionMeshability* neighbour = entry.from;
  VyrQelMsbInterface* shared = entry.interface;
  if (!entry.nextCandidate || !neighbour || !shared)
    return nullptr;
  VyrQelHashPTab& vertexSet = engine.GetVertexSet();
  // The state over the shared interface is judged in its start and end order; over the interfaces
  // with the other records on the path, that record's technique under trial comes first.
  const auto sharedState = [&](VyrQelMsbMeshableVol* technique) {
    VyrQelMsbMeshableVol* theirs = neighbour->GetSavedTechnique();
    const bool thisStarts = shared->_StartRecord == this;
    return engine.ComputeInterfaceState(thisStarts ? technique : theirs, thisStarts ? theirs : technique,
                                        shared->_Domain);
  };

  VyrQelMsbMeshableVol* trial = entry.nextCandidate;
  VyrQelHashPTab tried;  // a candidate offered again ends the search rather than looping
  while (trial && !tried.Locate(trial))
  {
    tried.FindOrAdd(trial);
    VyrQelMsbInterfaceState last = sharedState(trial);
    bool accepted = last != VyrQelMsbInterfaceState::Conflict;
    for (int i = 0; accepted && i < _Interfaces.Size(); ++i)
    {
      const VyrQelMsbInterface* interface = InterfaceAt(_Interfaces, i);
      const VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(this) : nullptr;
      // Only records on the current path hold a technique to agree with; the shared interface was
      // judged just above.
      if (!interface || interface == shared || !other || !other->_OnPath)
        continue;
      last = engine.ComputeInterfaceState(other->GetSavedTechnique(), trial, interface->_Domain);
      accepted = last != VyrQelMsbInterfaceState::Conflict;
    }
    if (accepted)
    {
      state = static_cast<int>(last);
      entry.nextCandidate = GetNextTechnique(trial, vertexSet);
      return trial;
    }
    trial = GetNextTechnique(trial, vertexSet);
  }
  // All candidates failed. A former active sweep registers its wire ends in the engine's vertex
  // set, and clearing nextCandidate makes a later call on this entry return at the first check.
  if (VyrQelMsbMeshableVol* former = GetActiveTechnique(); former && former->IsSweep())
    former->RegisterWireEnds(vertexSet);
  entry.nextCandidate = nullptr;
  return nullptr;
}
