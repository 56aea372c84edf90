// The search that removes conflicts: a record's other candidates first, then a depth-first
// propagation that changes the candidates of the neighbours, keeping the configuration with fewest
// conflicts.
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace VyrQelMsbEngineHelpers;

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kFirstPendingCapacity = 8;  // the pending stack's room when it starts again

}  // namespace

namespace
{

// The state of an interface with the techniques under trial on both sides.
State TrialState(VyrQelMsbMeshabilityEngine& engine, const VyrQelMsbInterface* interface)
{
  // A side without record cannot be judged, and undecided keeps it out of the conflict counts.
  if (!interface->_StartRecord || !interface->_EndRecord)
    return State::Undecided;
  return engine.ComputeInterfaceState(interface->_StartRecord->GetSavedTechnique(),
                                      interface->_EndRecord->GetSavedTechnique(), interface->_Domain);
}

State ActiveState(VyrQelMsbMeshabilityEngine& engine, const VyrQelMsbInterface* interface)
{
  if (!interface->_StartRecord || !interface->_EndRecord)
    return State::Undecided;
  return engine.ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                      interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
}

}  // namespace

// Computes the states with the record's first candidate, then tries its other candidates against
// the unchanged neighbours, and finally, if asked, lets the neighbours change as well.
HRESULT VyrQelMsbMeshabilityEngine::EvaluateInterfaces(VyrQelMsbRegionMeshability* record,
                                                       unsigned char resolveNeighbours)
{
  if (!record)
    return E_INVALIDARG;
  VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(_VertexSet, 0, 0);
  if (!technique || !technique->IsMeshable())
    return S_OK;
  // Has to precede the loop, because ActiveState reads the active technique of both records.
  VYR_TRY(record->SetActiveIndex(0, _VertexSet));

  int conflicts = 0;
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
    if (!other)
      return VYR_FAIL("an interface of the region has lost its other record");
    // A neighbour without active technique keeps its interface state as it was and adds no
    // conflict.
    if (!other->GetActiveTechnique())
      continue;
    interface->_State = ActiveState(*this, interface);
    conflicts += interface->_State == State::Conflict;
  }
  if (conflicts == 0)
    return S_OK;

  // The record's other candidates, each judged with the neighbours' active techniques.
  HRESULT result = S_OK;
  // The candidates are asked for one after another and may come round again; the set of those
  // tried ends the loop.
  VyrQelHashPTab tried;
  tried.FindOrAdd(technique);
  for (VyrQelMsbMeshableVol* next = record->GetNextTechnique(technique, _VertexSet);
       next && !tried.Locate(next); next = record->GetNextTechnique(next, _VertexSet))
  {
    tried.FindOrAdd(next);
    result = S_OK;
    int trialConflicts = 0;
    for (int i = 0; i < record->_Interfaces.Size() && SUCCEEDED(result); ++i)
    {
      VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
      if (!other)
      {
        result = VYR_FAIL("an interface met during a trial has lost its other record");
        break;
      }
      // The state function takes the start side's technique first, so the candidate must be passed
      // on whichever side this record stands.
      const bool starts = interface->_StartRecord == record;
      VyrQelMsbMeshableVol* theirs = other->GetActiveTechnique();
      // Trial states go into the previous state, leaving the accepted state intact for candidates
      // that are rejected.
      interface->_PreviousState =
          ComputeInterfaceState(starts ? next : theirs, starts ? theirs : next, interface->_Domain);
      trialConflicts += interface->_PreviousState == State::Conflict;
    }
    // A candidate must have strictly fewer conflicts than the best so far. Starting from 3,
    // candidates with 3, 1 and 2 conflicts lead to one change, to the second; the third is then
    // measured against 1.
    if (FAILED(result) || trialConflicts >= conflicts)
      continue;
    conflicts = trialConflicts;
    VYR_TRY(record->SetActiveTechnique(next, _VertexSet));
    record->RestoreInterfaceStates();
    if (conflicts == 0)
      return S_OK;
  }
  if (resolveNeighbours)
    return ResolveConflicts(record);
  // Holds the outcome of the last trial, as it is set back to S_OK for each candidate; an S_OK may
  // therefore come with conflicts still present.
  return result;
}

// Three indices per record carry the search: the active index is the current configuration, the
// saved index the one under trial, and the previous index the best one found, to which a failed
// attempt returns. Interfaces likewise hold the current state and the trial state.
HRESULT VyrQelMsbMeshabilityEngine::ResolveConflicts(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  int bestAll = CountConflicts();
  int bestOwn = record->CountConflictInterfaces();
  SaveActiveTechniques();
  VyrQelMsbMeshableVol* candidate = record->ComputeActiveTechnique(_VertexSet, 0, 0);
  if (!candidate)
    return S_OK;

  // A candidate whose propagation fails is given up and the next one tried; none is tried twice.
  VyrQelHashPTab tried;
  for (; candidate && !tried.Locate(candidate); candidate = record->GetNextTechnique(candidate, _VertexSet))
  {
    tried.FindOrAdd(candidate);
    for (VyrQelMsbRegionMeshability* each : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    {
      // Each candidate starts with an empty path and with every trial index equal to the active
      // one, so nothing is left over from the attempt before.
      each->_OnPath = 0;
      each->_SavedIndex = each->_ActiveIndex;
    }
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    {
      interface->_PreviousState = interface->_State;
    }
    if (FAILED(record->SetSavedTechnique(candidate)))
      continue;

    // The record's own conflicts must drop below the best count before the trial states are taken
    // over.
    if (SUCCEEDED(PropagateTechnique(record, candidate)) &&
        record->CountPreviousConflictInterfaces() < bestOwn)
    {
      for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
      {
        interface->_State = interface->_PreviousState;
      }
      VYR_TRY(record->SetActiveTechnique(candidate, _VertexSet));
      const int own = record->CountConflictInterfaces();
      const int all = CountConflicts();
      if (own == 0 && all <= bestAll)
        return S_OK;
      // An improvement that still leaves own conflicts becomes the new best and the search goes
      // on. With 2 own and 5 in all as the best, a result of 1 and 5 is kept, while 0 and 6 is
      // undone because it only moves conflicts elsewhere.
      if (own > 0 && all <= bestAll)
      {
        SaveActiveTechniques();
        bestOwn = own;
        bestAll = all;
      }
    }

    // Back to the best configuration found so far.
    for (VyrQelMsbRegionMeshability* each : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    {
      // Propagation may have changed the active technique of other records, so every record is set
      // back, not just this one.
      each->SetActiveIndex(each->_PreviousIndex, _VertexSet);
    }
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    {
      const bool bothMeshed = interface->_StartRecord && interface->_EndRecord &&
                              VyrQelMsbServices::IsMeshed(interface->_StartRecord->_Region) &&
                              VyrQelMsbServices::IsMeshed(interface->_EndRecord->_Region);
      // An interface between two meshed regions keeps its state unless that is undecided; all
      // others are computed again from the restored techniques.
      if (!bothMeshed || interface->_State == State::Undecided)
        interface->_State = ActiveState(*this, interface);
    }
  }
  return S_OK;
}

namespace
{

bool IsPending(const std::vector<VyrQelMsbPendingEntry>& pending, const VyrQelMsbInterface* interface)
{
  return std::any_of(pending.begin(), pending.end(), [interface](const VyrQelMsbPendingEntry& entry) {
    return entry.interface == interface;
  });
}

}  // namespace

// Expects the candidate to be set already as the record's saved technique, since the trial states
// are read from there. Each conflict it causes is put on a stack, and the neighbour across must
// find a candidate that removes it, which may push further conflicts.
HRESULT VyrQelMsbMeshabilityEngine::PropagateTechnique(VyrQelMsbRegionMeshability* record,
                                                       VyrQelMsbMeshableVol* technique)
{
  if (!record || !technique)
    return E_INVALIDARG;
  _Pending.clear();
  // Marks the record as being on the path, so the search does not come back and change the
  // candidate it started from.
  record->_OnPath = 1;
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    if (!interface)
      return VYR_FAIL("a null interface is registered with the region");
    VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (!interface->_StartRecord || !interface->_EndRecord || !other)
    {
      interface->_PreviousState = State::Undecided;
      continue;
    }
    interface->_PreviousState = TrialState(*this, interface);
    if (interface->_PreviousState == State::Conflict && !IsPending(_Pending, interface))
      PushPending(record, other, interface, other->CountPreviousConflictInterfaces());
  }

  // The scan of a record's interfaces from the entry's next index: the first one that turns into a
  // conflict with the trial is pushed, and the entry moves past it so that it is not pushed again.
  const auto pushNextConflict = [this](std::size_t top, bool writeTrial) {
    // This reference points into the vector, and a push may move its elements. The next index is
    // therefore written before PushPending, and the entry is not touched after it.
    VyrQelMsbPendingEntry& entry = _Pending[top];
    VyrQelMsbRegionMeshability* changed = entry.to;
    for (int j = entry.nextInterface; j < changed->_Interfaces.Size(); ++j)
    {
      VyrQelMsbInterface* interface = InterfaceAt(changed->_Interfaces, j);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(changed) : nullptr;
      if (!interface || interface == entry.interface || !other || other->_OnPath)
        continue;
      const State trial = TrialState(*this, interface);
      if (writeTrial)
        interface->_PreviousState = trial;
      // Conflicts that existed before the trial are tolerated; pushing is for those the trial has
      // brought about and that are not waiting already.
      if (trial == State::Conflict && interface->_State != State::Conflict && !IsPending(_Pending, interface))
      {
        entry.nextInterface = j + 1;
        const int conflicts = changed->CountPreviousConflictInterfaces();
        PushPending(changed, other, interface, conflicts);
        return true;
      }
    }
    entry.nextInterface = changed->_Interfaces.Size();
    return false;
  };

  // Turns false when the step above found no candidate, which makes the step beneath look for
  // another one even if its own interface is no longer in conflict.
  bool ok = true;
  while (!_Pending.empty())
  {
    const std::size_t top = _Pending.size() - 1;
    VyrQelMsbPendingEntry& entry = _Pending[top];
    if (!entry.from || !entry.to || !entry.interface)
      return VYR_FAIL("a pending step of the propagation has lost its records");
    VyrQelMsbRegionMeshability* changed = entry.to;
    if (entry.interface->_PreviousState == State::Conflict || !ok)
    {
      int state = 0;
      VyrQelMsbMeshableVol* compatible = changed->FindCompatibleCandidate(*this, entry, state);
      changed->_OnPath = 1;
      ok = true;
      if (!compatible)
      {
        // A dead end: the record goes back to its active technique and leaves the path, so that
        // another branch may try it again.
        changed->_SavedIndex = changed->_ActiveIndex;
        changed->_OnPath = 0;
        EvaluateTrialStates(changed);  // a record without trial candidate has nothing to write
        ok = false;
        _Pending.pop_back();
        continue;
      }
      VYR_TRY(changed->SetSavedTechnique(compatible));
      // A new candidate can upset any interface, so the scan starts from the first one again.
      _Pending[top].nextInterface = 0;
      VYR_TRY(EvaluateTrialStates(changed));
      // The step stays on the stack beneath the conflict just pushed. Say B, changed for A, now
      // conflicts with C: once C has found a candidate, B is on top again and goes on with the
      // interface after C's; if C finds none, B has to choose anew.
      if (pushNextConflict(top, true))
        continue;
      // With no further conflict to pass on, the candidate becomes active and the step is
      // finished.
      VYR_TRY(changed->SetActiveTechnique(compatible, _VertexSet));
      changed->_OnPath = 0;
      _Pending.pop_back();
      continue;
    }
    // Reached when the steps above have succeeded and the own conflict is gone: the saved
    // candidate can become active, and the rest of the interfaces are scanned.
    VYR_TRY(changed->SetActiveIndex(changed->_SavedIndex, _VertexSet));
    if (!pushNextConflict(top, false))
      _Pending.pop_back();
  }
  // Also returned when the last step found no candidate; the caller judges the outcome by counting
  // the trial conflicts.
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::EvaluateTrialStates(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  if (!record->GetSavedTechnique())
    return VYR_FAIL("the region has no technique under trial");
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
    if (!other)
      return VYR_FAIL("an interface of the region under trial has lost its other record");
    // An interface whose other record has no technique under trial keeps its earlier trial state.
    if (other->GetSavedTechnique())
      interface->_PreviousState = TrialState(*this, interface);
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::PushPending(VyrQelMsbRegionMeshability* from,
                                                VyrQelMsbRegionMeshability* to, VyrQelMsbInterface* interface,
                                                int conflicts)
{
  VyrQelMsbPendingEntry entry;
  entry.from = from;
  entry.to = to;
  entry.interface = interface;
  // Each new step begins with the neighbour's active technique as the candidate to examine.
  entry.nextCandidate = to ? to->ComputeActiveTechnique(_VertexSet, 0, 0) : nullptr;
  entry.nextInterface = 0;
  entry.conflicts = conflicts;
  try
  {
    // The capacity is zero after Reset has released the stack.
    if (_Pending.capacity() == 0)
      _Pending.reserve(kFirstPendingCapacity);
    _Pending.push_back(entry);
  }
  catch (const std::bad_alloc&)
  {
    // S_FALSE passes as success in the usual HRESULT tests, so a caller that must know of the
    // dropped step has to compare for it.
    return S_FALSE;  // the step is dropped: the search goes on without it
  }
  return S_OK;
}

int VyrQelMsbMeshabilityEngine::CountConflicts() const
{
  int count = 0;
  for (VyrQelMsbInterface* entry : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    count += entry->_State == State::Conflict;
  return count;
}

// There is one such snapshot per record, and a new call overwrites it; ResolveConflicts therefore
// calls it at the start and again just for an improvement it wants to return to.
void VyrQelMsbMeshabilityEngine::SaveActiveTechniques()
{
  for (VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
  {
    record->_PreviousIndex = record->_ActiveIndex;
  }
}
