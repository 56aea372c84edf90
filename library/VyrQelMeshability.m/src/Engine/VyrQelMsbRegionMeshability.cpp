// The region record: its life cycle and indices, the search for its technique and the next one to try,
// and its block of the tags.
#include "VyrQelMsbRegionMeshability.h"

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

// Keeps the techniques found meshable for one region, and answers which is active and which to try
// next. ComputeActiveTechnique fills the candidate list and activates entry 0; GetNextTechnique
// walks on from the technique its caller holds and builds more candidates when the list runs out.
// A technique is computed and tested before it is numbered and appended, and from then on the list
// owns it. Active, saved and previous techniques are positions in that list, so code that reorders
// or empties it must also correct the indices. A record can also be filled from tags after a
// Reset.
int buildCounter = 0;  // numbers the accepted techniques; each full computation starts again at 0

}  // namespace

VyrQelMsbRegionMeshability::VyrQelMsbRegionMeshability(VyrQelTopRegion* region, unsigned char fastComputation,
                                                       double meshSize, unsigned char respectTopology)
    : _Region(region),
      _FastComputation(fastComputation),
      _MeshSize(meshSize),
      _Interfaces(8),
      _RespectTopology(respectTopology)
{}

VyrQelMsbRegionMeshability::~VyrQelMsbRegionMeshability()
{
  _Region = nullptr;
  Reset();
}

void VyrQelMsbRegionMeshability::ResetBuildCounter() { buildCounter = 0; }

int VyrQelMsbRegionMeshability::NextIdentifier() { return ++buildCounter; }

// Brings the record back to a state without techniques or request. The user technique is deleted
// separately just when the record owns it; otherwise the candidate list has already deleted it,
// and a second delete would hit the same object.
void VyrQelMsbRegionMeshability::Reset()
{
  DeleteTechniques(_Candidates);  // a user technique that is not owned is one of them
  if (_OwnsUserTechnique)
    delete _UserTechnique;
  _ActiveIndex = -1;
  _SavedIndex = -1;
  _Exhausted = 0;
  _Computed = 0;
  _UserApplied = 0;
  _UserKind = 0;
  _PreviousKind = 0;
  _UserCode = 0;
  _StructuredTried = 0;
  // The base may be one of the candidates just deleted, so it is forgotten together with the
  // sources read from it.
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
  _UserTechnique = nullptr;
  _OwnsUserTechnique = 0;
}

// Leaves the region without a technique and closes the search, so that ComputeActiveTechnique
// returns null: with the user flag because the list is empty, without it because the record is
// exhausted. Reset comes first since it would wipe the flags set below.
void VyrQelMsbRegionMeshability::SetFree(unsigned char userFlag)
{
  Reset();
  if (userFlag)
  {
    _UserApplied = 1;
    _UserKind = static_cast<std::uint32_t>(VyrQelMsbTechKind::Free);
  }
  _Exhausted = 1;
  _Computed = 0;
  _ActiveIndex = _SavedIndex = -1;
}

// Unlike SetFree, this keeps the candidates and any user request; it drops the two indices and
// marks the search as finished.
void VyrQelMsbRegionMeshability::MarkFailed()
{
  _Exhausted = 1;
  _ActiveIndex = _SavedIndex = -1;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetActiveTechnique() const
{
  return TechniqueAt(_Candidates, _ActiveIndex);
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetSavedTechnique() const
{
  return TechniqueAt(_Candidates, _SavedIndex);
}

// Stores a position and not the pointer, so the technique must already be in the list. No wire
// ends are registered here, in contrast to SetActiveTechnique.
HRESULT VyrQelMsbRegionMeshability::SetSavedTechnique(VyrQelMsbMeshableVol* technique)
{
  if (!technique)
    return E_INVALIDARG;
  const int position = PositionOf(_Candidates, technique);
  if (position < 0)
    return VYR_FAIL("the technique under trial is not a candidate of the region");
  _SavedIndex = position;
  return S_OK;
}

HRESULT VyrQelMsbRegionMeshability::SetActiveTechnique(VyrQelMsbMeshableVol* technique,
                                                       VyrQelHashPTab& vertexSet)
{
  if (!technique)
    return E_INVALIDARG;
  // A technique that is already active has had its turn, so its wire ends are not registered a
  // second time.
  if (technique == GetActiveTechnique())
    return S_OK;
  const int position = PositionOf(_Candidates, technique);
  if (position < 0)
    return VYR_FAIL("the technique to activate is not a candidate of the region");
  technique->RegisterWireEnds(vertexSet);
  _ActiveIndex = position;
  return S_OK;
}

// The index comes from the engine's bookkeeping; one that no candidate has is refused rather than
// kept, since every later read of the active technique would go past the candidates.
HRESULT VyrQelMsbRegionMeshability::SetActiveIndex(int index, VyrQelHashPTab& vertexSet)
{
  if (index == _ActiveIndex)
    return S_OK;
  // With three candidates the accepted values are -1 to 2, where -1 means that no technique is
  // active.
  if (index < -1 || index >= _Candidates.Size())
    return E_INVALIDARG;
  _ActiveIndex = index;
  if (VyrQelMsbMeshableVol* technique = GetActiveTechnique())
    technique->RegisterWireEnds(vertexSet);
  return S_OK;
}

// Shrinks the list to the active technique and reopens the search, so that GetNextTechnique may
// build other candidates later. Without an active technique nothing changes.
void VyrQelMsbRegionMeshability::KeepOnlyActive()
{
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active)
    return;
  // A request not applied yet that names another candidate keeps its technique: the record owns it
  // from now on, so that applying the request later does not reach a deleted object.
  if (_UserTechnique && _UserTechnique != active && PositionOf(_Candidates, _UserTechnique) >= 0)
  {
    // It must leave the list before the deletion below, and the ownership flag must be raised with
    // it, or nobody would delete it later.
    _Candidates.RemoveValue(_UserTechnique);
    _OwnsUserTechnique = 1;
  }
  DeleteTechniques(_Candidates, active);
  // The kept technique is put back as the single entry, which is what makes index 0 right on the
  // next line.
  _Candidates.Append(active);
  _ActiveIndex = 0;
  _SavedIndex = -1;
  _Exhausted = 0;
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
}

bool VyrQelMsbRegionMeshability::IsFree() const
{
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  // A region without an active technique counts as free too, whereas the three tests below answer
  // false in that case.
  return !active || active->GetKind() == VyrQelMsbTechKind::Free;
}

bool VyrQelMsbRegionMeshability::IsSweep() const
{
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  return active && active->IsSweep();
}

bool VyrQelMsbRegionMeshability::IsMapped() const
{
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  return active && active->IsMapped();
}

bool VyrQelMsbRegionMeshability::IsMidpoint() const
{
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  return active && active->IsMidpoint();
}

void VyrQelMsbRegionMeshability::RegisterWireEnds(VyrQelHashPTab& vertexSet, unsigned char activeOnly) const
{
  if (activeOnly)
  {
    if (const VyrQelMsbMeshableVol* active = GetActiveTechnique())
      active->RegisterWireEnds(vertexSet);
    return;
  }
  for (const VyrQelMsbMeshableVol* technique : VyrTyped<const VyrQelMsbMeshableVol>(_Candidates))
    technique->RegisterWireEnds(vertexSet);
}

// Builds one technique, computes it and appends it to the candidates if it is meshable; otherwise
// returns null and the list is unchanged. The list owns the result, so callers must not delete the
// returned pointer. The active index is left to the caller.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::TryTechnique(VyrQelMsbTechKind kind,
                                                               VyrQelHashPTab& vertexSet,
                                                               VyrQelMapPtrToDouble& cache,
                                                               unsigned char preferred,
                                                               unsigned char registerEnds)
{
  if (!_Region)
    return nullptr;
  VyrQelTopManager* manager = _Region->GetTopManager();
  std::unique_ptr<VyrQelMsbMeshableVol> technique;
  if (kind == VyrQelMsbTechKind::Sweep)
    technique = std::make_unique<VyrQelMsbSweepVol>(manager, _Region, _RespectTopology, 0, _FastComputation,
                                                    _MeshSize);
  else if (kind == VyrQelMsbTechKind::Mapped || kind == VyrQelMsbTechKind::Midpoint)
  {
    // Set before the analysis runs, so a failed attempt counts as well and GetNextTechnique does
    // not repeat it. Mapped and Midpoint share this branch: the analysis result decides which
    // structured technique is made, so a request for Mapped may yield the other one.
    _StructuredTried = 1;
    auto analysis = std::make_unique<VyrQelMsbStructuredVolAnalysis>(manager, _Region, _RespectTopology);
    if (FAILED(analysis->Compute()))
      return nullptr;
    std::unique_ptr<VyrQelMsbStructuredVol> structured = MakeStructured(
        analysis->GetResult(), manager, _Region, _RespectTopology, 0, _FastComputation, _MeshSize);
    if (!structured)
      return nullptr;
    // The analysis is released only once there is a structured technique to take it; on the
    // returns above the unique_ptr still frees it.
    structured->SetAnalysis(analysis.release());
    technique = std::move(structured);
  }
  else
    return nullptr;

  technique->SetValueCache(cache);
  technique->SetPreferred(preferred);
  if (FAILED(technique->Compute(&vertexSet)) || !technique->IsMeshable())
  {
    // Hands the cache back from the rejected technique, because ComputeActiveTechnique passes the
    // same cache on to its next attempt.
    technique->GetValueCache(cache);
    return nullptr;
  }
  // Numbered after the tests, so rejected attempts use up no number: if a structured attempt fails
  // and the sweep after it succeeds, the sweep gets the next number with no gap.
  technique->SetIdentifier(NextIdentifier());
  if (registerEnds)
    technique->RegisterWireEnds(vertexSet);
  _Candidates.Append(technique.get());
  return technique.release();
}

// Returns the technique to start with, searching only when no earlier answer exists. The order of
// the first tests matters: a user request outranks everything, a meshed region keeps its active
// technique, and existing candidates are returned even when the record is exhausted.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::ComputeActiveTechnique(VyrQelHashPTab& vertexSet,
                                                                         unsigned char preferSweep,
                                                                         unsigned char preferStructured)
{
  if (!_Region)
    return nullptr;
  // An applied request is answered by the record's single candidate. A region the user set free
  // has an empty list and so gets null.
  if (_UserApplied)
    return _UserKind != 0 && _Candidates.Size() == 1 ? TechniqueAt(_Candidates, 0) : nullptr;
  if (VyrQelMsbServices::IsMeshed(_Region) && _ActiveIndex >= 0)
    return GetActiveTechnique();
  if (!_Candidates.IsEmpty())
    return TechniqueAt(_Candidates, 0);
  if (_Exhausted)
    return nullptr;

  VyrQelTopManager* manager = _Region->GetTopManager();
  // One slot per edge plus one, so the size stays positive for a region without a manager. Both
  // attempts below share this cache.
  VyrQelMapPtrToDouble cache(manager ? manager->GetNumberOfEdge() + 1 : 1);
  static const VyrSwitch disallowMap("VyrQelPHMDisallowMap");
  VyrQelMsbMeshableVol* result = nullptr;
  if (disallowMap.IsOn())
    result = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, preferSweep, 0);
  else if (preferSweep && !preferStructured)
  {
    // When the sweep succeeds, the structured technique is not tried here; _StructuredTried then
    // lets GetNextTechnique try it later.
    result = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, 1, 0);
    if (!result)
      result = TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, 0, 0);
  }
  else
  {
    VyrQelMsbMeshableVol* structured =
        TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, preferStructured, 0);
    // A structured technique with the fresh status, or one the caller prefers, wins without a
    // sweep being computed. Otherwise a sweep is built too and the two are compared by status.
    if (structured && (structured->GetStatus() == VyrQelMsbMeshableVol::kFreshStatus || preferStructured))
      result = structured;
    else
    {
      VyrQelMsbMeshableVol* sweep = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, preferSweep, 0);
      if (structured && !sweep)
        _Exhausted = 1;
      // Takes the pointers out without deleting the techniques, which the two locals still hold,
      // so that they can go back in order of preference.
      _Candidates.RemoveAll();
      // The higher status goes first and a tie favours the structured technique. With status 1 for
      // the structured one and 2 for the sweep the list becomes sweep, structured; with 2 and 2 it
      // becomes structured, sweep.
      if (structured && sweep && structured->GetStatus() < sweep->GetStatus())
      {
        _Candidates.Append(sweep);
        _Candidates.Append(structured);
        result = sweep;
      }
      else
      {
        if (structured)
          _Candidates.Append(structured);
        if (sweep)
          _Candidates.Append(sweep);
        result = structured ? structured : sweep;
      }
    }
  }
  // A search that found nothing does not mark the record, so a later call searches again unless
  // MarkFailed or SetFree was called in between.
  if (!result)
    return nullptr;
  // Wire ends are registered for the chosen technique alone, which is why the attempts above pass
  // 0 for registerEnds. The result is at position 0 on each path that gets here.
  result->RegisterWireEnds(vertexSet);
  _ActiveIndex = 0;
  _Computed = 1;
  return result;
}

// Computes a new sweep from an existing one, started from another source side, and appends it at
// the end of the candidates. The preference of the base carries over, and null means that nothing
// was appended.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::BuildSweepFromSource(VyrQelMsbMeshableVol* base,
                                                                       VyrQelMsbSideDomain* sourceSide,
                                                                       VyrQelHashPTab& vertexSet)
{
  VyrQelMsbSweepVol* baseSweep = AsSweep(base);
  if (!_Region || !baseSweep || !sourceSide)
    return nullptr;
  auto sweep = std::make_unique<VyrQelMsbSweepVol>(_Region->GetTopManager(), _Region, _RespectTopology, 0,
                                                   _FastComputation, _MeshSize);
  sweep->SetPreferred(base->IsPreferred());
  if (FAILED(sweep->ComputeFromSweepVol(baseSweep, sourceSide, &vertexSet)) || !sweep->IsMeshable())
    return nullptr;
  sweep->SetIdentifier(NextIdentifier());
  sweep->RegisterWireEnds(vertexSet);
  _Candidates.Append(sweep.get());
  return sweep.release();
}

namespace
{

// The steps of VyrQelMsbRegionMeshability::GetNextTechnique that try the other source sides of a
// sweep that beat the structured candidate.
class AlternativeSweeps
{
public:
  AlternativeSweeps(VyrQelMsbRegionMeshability& record, VyrQelHashPTab& vertexSet)
      : _Record(record),
        _VertexSet(vertexSet)
  {}

  // Reads the alternative sources once per base. The remembered base stops a later call from
  // refilling an emptied list with sources that were already tried.
  void FillFrom(VyrQelMsbMeshableVol* sweep)
  {
    if (_Record._AlternativeBase)
      return;
    if (VyrQelMsbSweepVol* base = AsSweep(sweep))
      base->GetAlternativeSources(_Record._AlternativeSources);
    _Record._AlternativeBase = sweep;
  }

  // Takes the last alternative source; false (and the record exhausted) for a null entry.
  bool TakeLast(VyrQelMsbSideDomain*& side)
  {
    // The entry is only read here and stays in the list until Build removes it, so the two calls
    // must come in pairs.
    side = static_cast<VyrQelMsbSideDomain*>(_Record._AlternativeSources.GetLast());
    if (!side)
    {
      _Record._Exhausted = 1;
      return false;
    }
    return true;
  }

  VyrQelMsbMeshableVol* Build(VyrQelMsbSideDomain* side)
  {
    VyrQelMsbMeshableVol* built = _Record.BuildSweepFromSource(_Record._AlternativeBase, side, _VertexSet);
    // Removed whether or not the sweep could be built; otherwise the loops that wait for an empty
    // list would not end. Positions count from 1, so the size is the last one.
    _Record._AlternativeSources.RemovePosition(_Record._AlternativeSources.Size());
    return built;
  }

  // Every alternative is built; one that beats the structured candidate moves in front of it. False
  // when a null alternative ends the search.
  bool TryAllAgainst(VyrQelMsbMeshableVol* structured)
  {
    // Sources are taken from the end. Suppose the list is S, M with statuses 3 and 1, and two
    // sources give A with 2 and then B with 1: A moves in front of M, B does not beat it and stays
    // last, giving S, A, M, B.
    while (!_Record._AlternativeSources.IsEmpty())
    {
      VyrQelMsbSideDomain* side = nullptr;
      if (!TakeLast(side))
        return false;
      VyrQelMsbMeshableVol* built = Build(side);
      if (built && built->GetStatus() > structured->GetStatus())
        PlaceBefore(built, structured);
    }
    return true;
  }

private:
  // The candidates stronger than the structured one keep their lead, the new sweep follows them,
  // then the structured candidate and the weaker ones; the active, trial and saved techniques keep
  // their objects.
  void PlaceBefore(VyrQelMsbMeshableVol* built, VyrQelMsbMeshableVol* structured)
  {
    // The techniques are read as pointers before the list changes, because the indices are
    // meaningless once the entries have moved.
    const VyrQelMsbMeshableVol* active = _Record.GetActiveTechnique();
    const VyrQelMsbMeshableVol* saved = _Record.GetSavedTechnique();
    const VyrQelMsbMeshableVol* previous = TechniqueAt(_Record._Candidates, _Record._PreviousIndex);
    const int bar = structured->GetStatus();
    std::vector<void*> leading;
    std::vector<void*> rest;
    for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(_Record._Candidates))
    {
      if (technique == built || technique == structured)
        continue;
      // Once one entry has gone to the rest, those after it follow even if stronger, so the old
      // relative order is kept. From S3, A2, M1, B1 and a new C2 at the end, the result is S3, A2,
      // C2, M1, B1.
      if (rest.empty() && technique->GetStatus() > bar)
        leading.push_back(technique);
      else
        rest.push_back(technique);
    }
    _Record._Candidates.RemoveAll();
    for (void* candidate : leading)
      _Record._Candidates.Append(candidate);
    _Record._Candidates.Append(built);
    _Record._Candidates.Append(structured);
    for (void* candidate : rest)
      _Record._Candidates.Append(candidate);
    _Record._ActiveIndex = active ? PositionOf(_Record._Candidates, active) : -1;
    _Record._SavedIndex = saved ? PositionOf(_Record._Candidates, saved) : -1;
    if (previous)
      _Record._PreviousIndex = PositionOf(_Record._Candidates, previous);
  }

  VyrQelMsbRegionMeshability& _Record;
  VyrQelHashPTab& _VertexSet;
};

}  // namespace

// Returns the technique to try after the current one, or null when there is none. It first
// completes a list of one, then lets alternative sweeps compete with a weaker structured
// candidate, then steps through the list, and finally builds sweeps from the remaining sources one
// at a time. The active index is not moved to the returned technique.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetNextTechnique(VyrQelMsbMeshableVol* current,
                                                                   VyrQelHashPTab& vertexSet)
{
  if (!_Region || !current || _UserApplied || VyrQelMsbServices::IsMeshed(_Region) ||
      !current->IsMeshable() || _Candidates.IsEmpty())
    return nullptr;

  if (_Candidates.Size() == 1)
  {
    // The guards above have ruled out a user request and a meshed region, so this call just
    // returns the one candidate.
    VyrQelMsbMeshableVol* only = ComputeActiveTechnique(vertexSet, 0, 0);
    if (!only)
      return nullptr;
    if (only->IsStructured())
    {
      VyrQelTopManager* manager = _Region->GetTopManager();
      VyrQelMapPtrToDouble cache(manager ? manager->GetNumberOfEdge() + 1 : 1);
      if (VyrQelMsbMeshableVol* sweep = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, 0, 1))
        return sweep;
      _Exhausted = 1;
      return nullptr;
    }
    if (only->IsSweep() && !_StructuredTried)
    {
      VyrQelTopManager* manager = _Region->GetTopManager();
      VyrQelMapPtrToDouble cache(manager ? manager->GetNumberOfEdge() + 1 : 1);
      // The result can be ignored: if it is meshable it is now the second candidate, and the code
      // below reads it from the list.
      TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, 1, 1);
    }
  }

  AlternativeSweeps alternatives(*this, vertexSet);
  VyrQelMsbMeshableVol* first = TechniqueAt(_Candidates, 0);
  VyrQelMsbMeshableVol* second = TechniqueAt(_Candidates, 1);
  // The size is tested first because second may be null. Equal statuses do not enter this branch.
  if (_Candidates.Size() == 2 && first->IsSweep() && second->IsStructured() &&
      second->GetStatus() < first->GetStatus())
  {
    alternatives.FillFrom(first);
    if (_Exhausted || _AlternativeSources.IsEmpty())
    {
      _Exhausted = 1;
      return current == first ? second : nullptr;
    }
    if (!alternatives.TryAllAgainst(second))
      return nullptr;
    // Every source has been consumed, so after the sorted list has been walked through there is
    // nothing left to build.
    _Exhausted = 1;
  }

  // Looked up after the reordering above, which may have moved the current technique or put a new
  // sweep right behind it.
  const int position = PositionOf(_Candidates, current);
  if (position >= 0 && position < _Candidates.Size() - 1)
    return TechniqueAt(_Candidates, position + 1);
  if (_Exhausted)
    return nullptr;

  // The list has been walked to its end. The first sweep serves as base, unless FillFrom already
  // holds one from an earlier call.
  VyrQelMsbMeshableVol* sweep = nullptr;
  for (VyrQelMsbMeshableVol* candidate : VyrTyped<VyrQelMsbMeshableVol>(_Candidates))
    if (candidate->IsSweep())
    {
      sweep = candidate;
      break;
    }
  if (!sweep)
  {
    _Exhausted = 1;
    return nullptr;
  }
  alternatives.FillFrom(sweep);
  if (_AlternativeSources.IsEmpty())
  {
    _Exhausted = 1;
    return nullptr;
  }
  while (true)
  {
    VyrQelMsbSideDomain* side = nullptr;
    if (!alternatives.TakeLast(side))
      return nullptr;
    VyrQelMsbMeshableVol* built = alternatives.Build(side);
    // Read after Build has removed its source, so the record is already exhausted when the last
    // sweep is returned. Failed builds go on to the next source.
    const bool noneLeft = _AlternativeSources.IsEmpty();
    if (noneLeft)
      _Exhausted = 1;
    if (built)
      return built;
    if (noneLeft)
      return nullptr;
  }
}

// Works on an empty record only, since it makes its technique candidate 0 and the active one. The
// kind selects the exact class, with no structured analysis to choose between Mapped and Midpoint
// as in TryTechnique.
VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::BuildTechniqueFromTags(const VyrRawCollint& tags,
                                                                         int& cursor, VyrQelMsbTechKind kind,
                                                                         VyrQelHashPTab& vertexSet)
{
  if (!_Region || !_Candidates.IsEmpty())
    return nullptr;
  VyrQelTopManager* manager = _Region->GetTopManager();
  std::unique_ptr<VyrQelMsbMeshableVol> technique;
  if (kind == VyrQelMsbTechKind::Sweep)
    technique = std::make_unique<VyrQelMsbSweepVol>(manager, _Region, _RespectTopology, 0, _FastComputation,
                                                    _MeshSize);
  else if (kind == VyrQelMsbTechKind::Mapped)
    technique = std::make_unique<VyrQelMsbMappedVol>(manager, _Region, _RespectTopology, 0, _FastComputation,
                                                     _MeshSize);
  else if (kind == VyrQelMsbTechKind::Midpoint)
    technique = std::make_unique<VyrQelMsbMidpointVol>(manager, _Region, _RespectTopology, 0,
                                                       _FastComputation, _MeshSize);
  else
    return nullptr;
  (void)vertexSet;  // the blocks name their own vertices; the set is not consulted while reading
  if (FAILED(technique->InitFromTags(tags, cursor)) || !technique->IsMeshable())
    return nullptr;
  technique->SetIdentifier(NextIdentifier());
  _Candidates.Append(technique.get());
  _ActiveIndex = 0;
  _Exhausted = 0;
  _Computed = 1;
  return technique.release();
}

HRESULT VyrQelMsbRegionMeshability::RestoreFromTags(VyrQelMsbTechKind kind, const VyrRawCollint& tags,
                                                    int& cursor, VyrQelHashPTab& vertexSet,
                                                    unsigned char userFlag)
{
  // Must precede the reading, because BuildTechniqueFromTags refuses a record that still has
  // candidates. The user mark is set after it for the same reason as in SetFree.
  Reset();
  if (userFlag)
  {
    _UserApplied = 1;
    _UserKind = static_cast<std::uint32_t>(kind);
  }
  VyrQelMsbMeshableVol* technique = BuildTechniqueFromTags(tags, cursor, kind, vertexSet);
  if (!technique || !technique->IsMeshable())
    return VYR_FAIL("the region's technique cannot be read from its tags");
  return S_OK;
}

// Writes the region's tag, the user flag and the kind, followed by the technique's own block.
// RestoreFromTags receives the kind and the flag as arguments, so its cursor must already stand
// past these three values.
HRESULT VyrQelMsbRegionMeshability::AppendTags(VyrRawCollint& tags) const
{
  if (!_Region)
    return E_UNEXPECTED;
  tags.Append(static_cast<int>(_Region->GetTag()));
  tags.Append(_UserApplied ? 1 : 0);
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active || !(active->IsSweep() || active->IsStructured()))
  {
    // A free region ends here: one with tag 42 and an applied user request gives 42, 1 and the
    // None kind, with no block behind them.
    tags.Append(static_cast<int>(VyrQelMsbTechKind::None));
    return S_OK;
  }
  tags.Append(static_cast<int>(active->GetKind()));
  return active->AppendTags(tags);
}
