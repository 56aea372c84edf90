// The techniques that the user asks for on a region: prepared from the request, then put in place
// of the computed candidates, and taken back.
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

// Handles a user's request in two stages. The Build methods prepare a technique in _UserTechnique
// and its kind in _UserCode while leaving the candidates alone; ApplyUserTechnique then makes it
// the single candidate and ends the automatic search. A request may borrow a matching candidate or
// own a newly computed object, and _OwnsUserTechnique tells which, so that exactly one side
// deletes it. RemoveUserTechnique turns the request into one for a free region, to be applied like
// the others, while ClearUserTechnique takes an applied request back and reopens the search.
constexpr int kNeighbourCornerFactor = 5;  // room for the imposed corners, per domain of the region

bool SameSideFaces(const VyrQelMsbSideDomain* side, const VyrQelListOfTopologicalObject& faces)
{
  // A missing side matches no face list, so callers need not test for it.
  return side && side->SameFaces(faces);
}

}  // namespace

namespace
{

// A borrowed technique is merely forgotten, since the candidate list still owns it. _UserCode is
// left as it was.
void DropOwnedUserTechnique(VyrQelMsbRegionMeshability& record)
{
  if (record._OwnsUserTechnique)
    delete record._UserTechnique;
  record._UserTechnique = nullptr;
  record._OwnsUserTechnique = 0;
}

// The corner vertices that the neighbours' active techniques impose on the region's domains.
void CollectImposedCorners(VyrQelTopRegion* region, VyrQelMapPtrToPtr& recordMap, VyrQelHashPTab& corners)
{
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    VyrQelTopRegion* other = domain ? VyrQelMsbServices::GetOtherRegion(domain, region) : nullptr;
    void* found = nullptr;
    // Skips a domain with no region on its other side, and a neighbour that has no record in the
    // map.
    if (!other || recordMap.Lookup(other, found) < 0 || !found)
      continue;
    VyrQelMsbMeshableVol* active = static_cast<VyrQelMsbRegionMeshability*>(found)->GetActiveTechnique();
    VyrQelListOfTopologicalObject vertices;
    if (VyrQelMsbSweepVol* sweep = AsSweep(active))
      sweep->GetLateralCorners(domain, vertices, 1);
    else if (VyrQelMsbStructuredVol* structured = AsStructured(active))
      structured->GetFaceDomainCorners(domain, &vertices);
    // Neighbouring domains can share a corner, which FindOrAdd keeps from being entered twice. A
    // neighbour whose active technique is neither sweep nor structured adds nothing.
    for (void* vertex : vertices)
      corners.FindOrAdd(vertex);
  }
}

}  // namespace

// Looks for a structured technique in order of cost: the one already prepared, then a candidate,
// then a new computation. If the last one fails, _UserTechnique is null, because the former
// request was dropped before.
HRESULT VyrQelMsbRegionMeshability::BuildStructuredUserTechnique(VyrQelMapPtrToPtr& recordMap)
{
  if (!_Region)
    return E_UNEXPECTED;
  if (_UserTechnique && _UserTechnique->IsStructured())
  {
    _UserCode = static_cast<std::uint32_t>(_UserTechnique->GetKind());
    return S_OK;
  }
  DropOwnedUserTechnique(*this);
  for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(_Candidates))
  {
    if (technique->IsStructured())
    {
      // Borrowed from the list: the ownership flag is already 0 after the drop above and must stay
      // so.
      _UserTechnique = technique;
      _UserCode = static_cast<std::uint32_t>(technique->GetKind());
      return S_OK;
    }
  }

  VyrQelTopManager* manager = _Region->GetTopManager();
  auto analysis = std::make_unique<VyrQelMsbStructuredVolAnalysis>(manager, _Region, 1);
  analysis->SetPreferred(1);
  if (FAILED(analysis->Compute()))
    return VYR_FAIL("the structured analysis of the region failed");
  // Unlike TryTechnique, which passes the record's own settings, this asks for the topology to be
  // respected and for no fast computation.
  std::unique_ptr<VyrQelMsbStructuredVol> technique =
      MakeStructured(analysis->GetResult(), manager, _Region, 1, 1, 0, _MeshSize);
  if (!technique)
    return VYR_FAIL("the region is not a structured block");
  technique->SetAnalysis(analysis.release());

  // A region with six domains gives a table size of 5 * 6 + 1 = 31.
  VyrQelHashPTab imposed(kNeighbourCornerFactor * _Region->GetNumberOfDomains() + 1);
  CollectImposedCorners(_Region, recordMap, imposed);
  technique->SetPreferred(1);
  if (FAILED(technique->Compute(&imposed)) || !technique->IsMeshable())
    return VYR_FAIL("the structured user technique cannot be computed");
  technique->SetIdentifier(NextIdentifier());
  _UserCode = static_cast<std::uint32_t>(technique->IsMapped() ? VyrQelMsbTechKind::Mapped
                                                               : VyrQelMsbTechKind::Midpoint);
  _UserTechnique = technique.release();
  _OwnsUserTechnique = 1;
  return S_OK;
}

// Reuses a sweep whose source and target faces match the request, or computes a new one. The reuse
// paths do not write prepared, and just the swapped match sets reversed, so the caller must
// initialise both.
HRESULT VyrQelMsbRegionMeshability::BuildSweepUserTechnique(const VyrQelListOfTopologicalObject& sources,
                                                            const VyrQelListOfTopologicalObject& targets,
                                                            unsigned char& prepared, unsigned char& reversed)
{
  if (!_Region)
    return E_UNEXPECTED;
  constexpr std::uint32_t kSweepCode = static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep);
  if (VyrQelMsbSweepVol* user = AsSweep(_UserTechnique))
  {
    if (SameSideFaces(user->GetSourceSide(), sources) && SameSideFaces(user->GetTargetSide(), targets))
    {
      _UserCode = kSweepCode;
      return S_OK;
    }
    // A prepared sweep that runs the other way also serves when the request has at least two
    // target faces; reversed tells the caller that source and target are swapped.
    if (targets.Size() >= 2 && SameSideFaces(user->GetSourceSide(), targets) &&
        SameSideFaces(user->GetTargetSide(), sources))
    {
      _UserCode = kSweepCode;
      reversed = 1;
      return S_OK;
    }
  }
  DropOwnedUserTechnique(*this);
  for (VyrQelMsbMeshableVol* candidate : VyrTyped<VyrQelMsbMeshableVol>(_Candidates))
  {
    VyrQelMsbSweepVol* sweep = AsSweep(candidate);
    // Candidates are matched in the requested direction alone, without the swapped test used for
    // the prepared sweep.
    if (sweep && SameSideFaces(sweep->GetSourceSide(), sources) &&
        SameSideFaces(sweep->GetTargetSide(), targets))
    {
      _UserTechnique = sweep;
      _UserCode = kSweepCode;
      return S_OK;
    }
  }
  auto sweep = std::make_unique<VyrQelMsbSweepVol>(_Region->GetTopManager(), _Region, 1, 1, 0, _MeshSize);
  sweep->SetPreferred(1);
  // Stays 0 if the computation or the meshability test fails, and becomes 1 after both have
  // passed.
  prepared = 0;
  if (FAILED(sweep->ComputeWithSourceTarget(sources, targets, nullptr, reversed)) || !sweep->IsMeshable())
    return VYR_FAIL("the requested sweep cannot be computed");
  prepared = 1;
  sweep->SetIdentifier(NextIdentifier());
  _UserTechnique = sweep.release();
  _OwnsUserTechnique = 1;
  _UserCode = kSweepCode;
  return S_OK;
}

// The same search with the source faces alone: a reused sweep may have any target. Neither
// prepared flag is written when a sweep is reused.
HRESULT VyrQelMsbRegionMeshability::BuildSweepUserTechnique(const VyrQelListOfTopologicalObject& sources,
                                                            unsigned char& preparedFirst,
                                                            unsigned char& preparedSecond)
{
  if (!_Region)
    return E_UNEXPECTED;
  constexpr std::uint32_t kSweepCode = static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep);
  if (VyrQelMsbSweepVol* user = AsSweep(_UserTechnique);
      user && SameSideFaces(user->GetSourceSide(), sources))
  {
    _UserCode = kSweepCode;
    return S_OK;
  }
  DropOwnedUserTechnique(*this);
  for (VyrQelMsbMeshableVol* candidate : VyrTyped<VyrQelMsbMeshableVol>(_Candidates))
  {
    VyrQelMsbSweepVol* sweep = AsSweep(candidate);
    if (sweep && SameSideFaces(sweep->GetSourceSide(), sources))
    {
      _UserTechnique = sweep;
      _UserCode = kSweepCode;
      return S_OK;
    }
  }
  auto sweep = std::make_unique<VyrQelMsbSweepVol>(_Region->GetTopManager(), _Region, 1, 1, 0, _MeshSize);
  sweep->SetPreferred(1);
  preparedSecond = 0;
  if (FAILED(sweep->ComputeWithSource(sources, nullptr, preparedFirst)) || !sweep->IsMeshable())
    return VYR_FAIL("the requested sweep cannot be computed from its source");
  sweep->SetIdentifier(NextIdentifier());
  _UserTechnique = sweep.release();
  _OwnsUserTechnique = 1;
  _UserCode = kSweepCode;
  return S_OK;
}

// Puts the prepared request in force. The kind active until now is noted first, as the candidates
// and indices it is read from are about to change.
HRESULT VyrQelMsbRegionMeshability::ApplyUserTechnique(VyrQelHashPTab& vertexSet)
{
  if (const VyrQelMsbMeshableVol* active = GetActiveTechnique())
    _PreviousKind = static_cast<std::uint32_t>(active->GetKind());
  // A request for a free region needs no prepared object: the candidates go and no index stays
  // set.
  if (_UserCode == static_cast<std::uint32_t>(VyrQelMsbTechKind::Free))
  {
    _Exhausted = 1;
    _Computed = 0;
    _ActiveIndex = _SavedIndex = -1;
    _UserApplied = 1;
    DeleteTechniques(_Candidates);
    return S_OK;
  }
  if (!_UserTechnique)
    return VYR_FAIL("no user technique was prepared for the region");
  // An owned technique is not in the list, so the whole list can go; a borrowed one is among the
  // candidates and must be spared.
  DeleteTechniques(_Candidates, _OwnsUserTechnique ? nullptr : _UserTechnique);
  _Candidates.Append(_UserTechnique);
  // The list owns the technique from here on while _UserTechnique keeps pointing at it. Applying
  // again therefore takes the borrowed path and spares it.
  _OwnsUserTechnique = 0;
  _UserTechnique->RegisterWireEnds(vertexSet);
  _Exhausted = 1;
  _Computed = 1;
  _ActiveIndex = 0;
  _SavedIndex = -1;
  _UserApplied = 1;
  _UserKind = static_cast<std::uint32_t>(_UserTechnique->GetKind());
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
  return S_OK;
}

// Only records the wish for a free region: the candidates stay in place until ApplyUserTechnique
// runs and finds the Free code.
void VyrQelMsbRegionMeshability::RemoveUserTechnique()
{
  if (const VyrQelMsbMeshableVol* active = GetActiveTechnique())
    _PreviousKind = static_cast<std::uint32_t>(active->GetKind());
  _ActiveIndex = _SavedIndex = -1;
  DropOwnedUserTechnique(*this);
  _UserCode = static_cast<std::uint32_t>(VyrQelMsbTechKind::Free);
}

HRESULT VyrQelMsbRegionMeshability::ClearUserTechnique()
{
  // A request that is prepared but not yet applied is left untouched.
  if (!_UserApplied)
    return S_OK;
  DeleteTechniques(_Candidates);
  if (_OwnsUserTechnique)
    delete _UserTechnique;
  // With no candidates, no applied request and the exhausted mark gone, the next
  // ComputeActiveTechnique searches afresh.
  _Exhausted = 0;
  _Computed = 0;
  _UserApplied = 0;
  _UserKind = 0;
  _OwnsUserTechnique = 0;
  _Visited = 0;
  _OnPath = 0;
  _UserTechnique = nullptr;
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
  _ActiveIndex = _SavedIndex = -1;
  return S_OK;
}

// Declares the active technique to be the user's choice without computing anything. An owned
// request for another technique is deleted first; the flag then drops to 0 because the active
// technique belongs to the candidate list.
void VyrQelMsbRegionMeshability::SetActiveAsUserTechnique()
{
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active)
    return;
  if (_OwnsUserTechnique && _UserTechnique != active)
    delete _UserTechnique;
  _UserKind = static_cast<std::uint32_t>(active->GetKind());
  _UserApplied = 1;
  _UserTechnique = active;
  _OwnsUserTechnique = 0;
}

// Tells whether a request has been prepared, not whether it was applied. Free counts without an
// object, the other kinds need one.
bool VyrQelMsbRegionMeshability::HasUserTechnique() const
{
  if (_UserCode == 0)
    return false;
  if (_UserCode == static_cast<std::uint32_t>(VyrQelMsbTechKind::Free))
    return true;
  return _UserTechnique != nullptr;
}

bool VyrQelMsbRegionMeshability::IsSameActiveSweep(const VyrQelListOfTopologicalObject& first,
                                                   const VyrQelListOfTopologicalObject& second,
                                                   unsigned char& reversed) const
{
  // Cleared first, so it is also defined when the answer is false. The direct match is tested
  // before the swapped one, and the swapped one has no minimum number of faces here, unlike in
  // BuildSweepUserTechnique.
  reversed = 0;
  const VyrQelMsbSweepVol* sweep = AsSweep(GetActiveTechnique());
  if (!sweep)
    return false;
  if (SameSideFaces(sweep->GetSourceSide(), first) && SameSideFaces(sweep->GetTargetSide(), second))
    return true;
  if (SameSideFaces(sweep->GetSourceSide(), second) && SameSideFaces(sweep->GetTargetSide(), first))
  {
    reversed = 1;
    return true;
  }
  return false;
}
