#include "VyrQelMsbRegionMeshability.h"

#include "VyrIQelStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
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

#include <memory>
#include <vector>

namespace {

int buildCounter = 0;  // numbers the accepted techniques; each full computation starts again at 0

constexpr int kVolumeElement = 3;  // the dimension of the studio objects that are volume elements
constexpr int kNeighbourCornerFactor = 5;  // room for the imposed corners, per domain of the region

VyrQelMsbMeshableVol* TechniqueAt(const VyrQelArrayOfPtr& candidates, int index)
{
  if (index < 0 || index >= candidates.Size())
    return nullptr;
  return static_cast<VyrQelMsbMeshableVol*>(candidates[index + 1]);
}

// The position (0-based) of the technique among the candidates, -1 when absent.
int PositionOf(const VyrQelArrayOfPtr& candidates, const VyrQelMsbMeshableVol* technique)
{
  return candidates.Locate(technique) - 1;
}

VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

VyrQelMsbSweepVol* AsSweep(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsSweep() ? static_cast<VyrQelMsbSweepVol*>(technique) : nullptr;
}

VyrQelMsbStructuredVol* AsStructured(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsStructured() ? static_cast<VyrQelMsbStructuredVol*>(technique) : nullptr;
}

// Whether the record depends on the other region of the interface: it takes the shared domain's mesh.
bool DependsThrough(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* interface)
{
  return (interface->_StartRecord == record && interface->_State == VyrQelMsbInterfaceState::StartDependent) ||
         (interface->_EndRecord == record && interface->_State == VyrQelMsbInterfaceState::EndDependent);
}

bool SameSideFaces(const VyrQelMsbSideDomain* side, const VyrQelListOfTopologicalObject& faces)
{
  return side && side->SameFaces(faces);
}

bool HoldsVolumeElements(const VyrQelTopRegion* region)
{
  const VyrQelTopManager* manager = region ? region->GetTopManager() : nullptr;
  const VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(region->GetTag()) : nullptr;
  return partition && partition->GetFirst(kVolumeElement);
}

void DeleteTechniques(VyrQelArrayOfPtr& techniques, const VyrQelMsbMeshableVol* kept = nullptr)
{
  for (void* technique : techniques)
    if (technique != kept)
      delete static_cast<VyrQelMsbMeshableVol*>(technique);
  techniques.RemoveAll();
}

std::unique_ptr<VyrQelMsbStructuredVol> MakeStructured(VyrQelMsbStructuredVolAnalysis::Result result,
                                                       VyrQelTopManager* manager, VyrQelTopRegion* region,
                                                       unsigned char respectTopology, unsigned char userRequest,
                                                       unsigned char fast, double meshSize)
{
  if (result == VyrQelMsbStructuredVolAnalysis::Result::Mappable)
    return std::make_unique<VyrQelMsbMappedVol>(manager, region, respectTopology, userRequest, fast, meshSize);
  if (result == VyrQelMsbStructuredVolAnalysis::Result::Midpoint)
    return std::make_unique<VyrQelMsbMidpointVol>(manager, region, respectTopology, userRequest, fast, meshSize);
  return nullptr;
}

}  // namespace

VyrQelMsbRegionMeshability::VyrQelMsbRegionMeshability(VyrQelTopRegion* region, unsigned char fastComputation,
                                                       double meshSize, unsigned char respectTopology)
  : _Region(region), _FastComputation(fastComputation), _MeshSize(meshSize), _Interfaces(8),
    _RespectTopology(respectTopology)
{
}

VyrQelMsbRegionMeshability::~VyrQelMsbRegionMeshability()
{
  _Region = nullptr;
  Reset();
}

void VyrQelMsbRegionMeshability::ResetBuildCounter()
{
  buildCounter = 0;
}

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
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
  _UserTechnique = nullptr;
  _OwnsUserTechnique = 0;
}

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

HRESULT VyrQelMsbRegionMeshability::SetActiveTechnique(VyrQelMsbMeshableVol* technique, VyrQelHashPTab& vertexSet)
{
  if (!technique)
    return E_INVALIDARG;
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
  if (index < -1 || index >= _Candidates.Size())
    return E_INVALIDARG;
  _ActiveIndex = index;
  if (VyrQelMsbMeshableVol* technique = GetActiveTechnique())
    technique->RegisterWireEnds(vertexSet);
  return S_OK;
}

void VyrQelMsbRegionMeshability::KeepOnlyActive()
{
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active)
    return;
  DeleteTechniques(_Candidates, active);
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
  for (const void* technique : _Candidates)
    static_cast<const VyrQelMsbMeshableVol*>(technique)->RegisterWireEnds(vertexSet);
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::TryTechnique(VyrQelMsbTechKind kind, VyrQelHashPTab& vertexSet,
                                                                VyrQelMapPtrToDouble& cache, unsigned char preferred,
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
    _StructuredTried = 1;
    auto analysis = std::make_unique<VyrQelMsbStructuredVolAnalysis>(manager, _Region, _RespectTopology);
    if (FAILED(analysis->Compute()))
      return nullptr;
    std::unique_ptr<VyrQelMsbStructuredVol> structured = MakeStructured(
      analysis->GetResult(), manager, _Region, _RespectTopology, 0, _FastComputation, _MeshSize);
    if (!structured)
      return nullptr;
    structured->SetAnalysis(analysis.release());
    technique = std::move(structured);
  }
  else
    return nullptr;

  technique->SetValueCache(cache);
  technique->SetPreferred(preferred);
  if (FAILED(technique->Compute(&vertexSet)) || !technique->IsMeshable())
  {
    technique->GetValueCache(cache);
    return nullptr;
  }
  technique->SetIdentifier(++buildCounter);
  if (registerEnds)
    technique->RegisterWireEnds(vertexSet);
  _Candidates.Append(technique.get());
  return technique.release();
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::ComputeActiveTechnique(VyrQelHashPTab& vertexSet,
                                                                          unsigned char preferSweep,
                                                                          unsigned char preferStructured)
{
  if (!_Region)
    return nullptr;
  if (_UserApplied)
    return _UserKind != 0 && _Candidates.Size() == 1 ? TechniqueAt(_Candidates, 0) : nullptr;
  if (VyrQelMsbServices::IsMeshed(_Region) && _ActiveIndex >= 0)
    return GetActiveTechnique();
  if (!_Candidates.IsEmpty())
    return TechniqueAt(_Candidates, 0);
  if (_Exhausted)
    return nullptr;

  VyrQelTopManager* manager = _Region->GetTopManager();
  VyrQelMapPtrToDouble cache(manager ? manager->GetNumberOfEdge() + 1 : 1);
  static const VyrSwitch disallowMap("VyrQelPHMDisallowMap");
  VyrQelMsbMeshableVol* result = nullptr;
  if (disallowMap.IsOn())
    result = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, preferSweep, 0);
  else if (preferSweep && !preferStructured)
  {
    result = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, 1, 0);
    if (!result)
      result = TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, 0, 0);
  }
  else
  {
    VyrQelMsbMeshableVol* structured = TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, preferStructured, 0);
    if (structured && (structured->GetStatus() == VyrQelMsbMeshableVol::kFreshStatus || preferStructured))
      result = structured;
    else
    {
      VyrQelMsbMeshableVol* sweep = TryTechnique(VyrQelMsbTechKind::Sweep, vertexSet, cache, preferSweep, 0);
      if (structured && !sweep)
        _Exhausted = 1;
      _Candidates.RemoveAll();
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
  if (!result)
    return nullptr;
  result->RegisterWireEnds(vertexSet);
  _ActiveIndex = 0;
  _Computed = 1;
  return result;
}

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
  sweep->SetIdentifier(++buildCounter);
  sweep->RegisterWireEnds(vertexSet);
  _Candidates.Append(sweep.get());
  return sweep.release();
}

namespace {

// The steps of VyrQelMsbRegionMeshability::GetNextTechnique that try the other source sides of a
// sweep that beat the structured candidate.
class AlternativeSweeps
{
public:
  AlternativeSweeps(VyrQelMsbRegionMeshability& record, VyrQelHashPTab& vertexSet)
    : _Record(record), _VertexSet(vertexSet)
  {
  }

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
    _Record._AlternativeSources.RemovePosition(_Record._AlternativeSources.Size());
    return built;
  }

  // Every alternative is built; one that beats the structured candidate moves in front of it. False
  // when a null alternative ends the search.
  bool TryAllAgainst(VyrQelMsbMeshableVol* structured)
  {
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
  // The candidates stronger than the structured one keep their lead, the new sweep follows them, then
  // the structured candidate and the weaker ones; the active and trial techniques keep their objects.
  void PlaceBefore(VyrQelMsbMeshableVol* built, VyrQelMsbMeshableVol* structured)
  {
    const VyrQelMsbMeshableVol* active = _Record.GetActiveTechnique();
    const VyrQelMsbMeshableVol* saved = _Record.GetSavedTechnique();
    const int bar = structured->GetStatus();
    std::vector<void*> leading;
    std::vector<void*> rest;
    for (void* candidate : _Record._Candidates)
    {
      if (candidate == built || candidate == structured)
        continue;
      auto* technique = static_cast<VyrQelMsbMeshableVol*>(candidate);
      if (rest.empty() && technique->GetStatus() > bar)
        leading.push_back(candidate);
      else
        rest.push_back(candidate);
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
  }

  VyrQelMsbRegionMeshability& _Record;
  VyrQelHashPTab& _VertexSet;
};

}  // namespace

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetNextTechnique(VyrQelMsbMeshableVol* current,
                                                                    VyrQelHashPTab& vertexSet)
{
  if (!_Region || !current || _UserApplied || VyrQelMsbServices::IsMeshed(_Region) || !current->IsMeshable() ||
      _Candidates.IsEmpty())
    return nullptr;

  if (_Candidates.Size() == 1)
  {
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
      TryTechnique(VyrQelMsbTechKind::Mapped, vertexSet, cache, 1, 1);
    }
  }

  AlternativeSweeps alternatives(*this, vertexSet);
  VyrQelMsbMeshableVol* first = TechniqueAt(_Candidates, 0);
  VyrQelMsbMeshableVol* second = TechniqueAt(_Candidates, 1);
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
    _Exhausted = 1;
  }

  const int position = PositionOf(_Candidates, current);
  if (position >= 0 && position < _Candidates.Size() - 1)
    return TechniqueAt(_Candidates, position + 1);
  if (_Exhausted)
    return nullptr;

  VyrQelMsbMeshableVol* sweep = nullptr;
  for (void* candidate : _Candidates)
    if (static_cast<VyrQelMsbMeshableVol*>(candidate)->IsSweep())
    {
      sweep = static_cast<VyrQelMsbMeshableVol*>(candidate);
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
    const bool noneLeft = _AlternativeSources.IsEmpty();
    if (noneLeft)
      _Exhausted = 1;
    if (built)
      return built;
    if (noneLeft)
      return nullptr;
  }
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::BuildTechniqueFromTags(const VyrRawCollint& tags, int& cursor,
                                                                          VyrQelMsbTechKind kind,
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
    technique = std::make_unique<VyrQelMsbMidpointVol>(manager, _Region, _RespectTopology, 0, _FastComputation,
                                                        _MeshSize);
  else
    return nullptr;
  (void)vertexSet;  // the blocks name their own vertices; the set is not consulted while reading
  if (FAILED(technique->InitFromTags(tags, cursor)) || !technique->IsMeshable())
    return nullptr;
  technique->SetIdentifier(++buildCounter);
  _Candidates.Append(technique.get());
  _ActiveIndex = 0;
  _Exhausted = 0;
  _Computed = 1;
  return technique.release();
}

HRESULT VyrQelMsbRegionMeshability::RestoreFromTags(VyrQelMsbTechKind kind, const VyrRawCollint& tags, int& cursor,
                                                    VyrQelHashPTab& vertexSet, unsigned char userFlag)
{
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

HRESULT VyrQelMsbRegionMeshability::AppendTags(VyrRawCollint& tags) const
{
  if (!_Region)
    return E_UNEXPECTED;
  tags.Append(static_cast<int>(_Region->GetTag()));
  tags.Append(_UserApplied ? 1 : 0);
  const VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active || !(active->IsSweep() || active->IsStructured()))
  {
    tags.Append(static_cast<int>(VyrQelMsbTechKind::None));
    return S_OK;
  }
  tags.Append(static_cast<int>(active->GetKind()));
  return active->AppendTags(tags);
}

namespace {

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
    if (!other || recordMap.Lookup(other, found) < 0 || !found)
      continue;
    VyrQelMsbMeshableVol* active = static_cast<VyrQelMsbRegionMeshability*>(found)->GetActiveTechnique();
    VyrQelListOfTopologicalObject vertices;
    if (VyrQelMsbSweepVol* sweep = AsSweep(active))
      sweep->GetLateralCorners(domain, vertices, 1);
    else if (VyrQelMsbStructuredVol* structured = AsStructured(active))
      structured->GetFaceDomainCorners(domain, &vertices);
    for (void* vertex : vertices)
      corners.FindOrAdd(vertex);
  }
}

}  // namespace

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
  for (void* candidate : _Candidates)
  {
    auto* technique = static_cast<VyrQelMsbMeshableVol*>(candidate);
    if (technique->IsStructured())
    {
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
  std::unique_ptr<VyrQelMsbStructuredVol> technique =
    MakeStructured(analysis->GetResult(), manager, _Region, 1, 1, 0, _MeshSize);
  if (!technique)
    return VYR_FAIL("the region is not a structured block");
  technique->SetAnalysis(analysis.release());

  VyrQelHashPTab imposed(kNeighbourCornerFactor * _Region->GetNumberOfDomains() + 1);
  CollectImposedCorners(_Region, recordMap, imposed);
  technique->SetPreferred(1);
  if (FAILED(technique->Compute(&imposed)) || !technique->IsMeshable())
    return VYR_FAIL("the structured user technique cannot be computed");
  technique->SetIdentifier(++buildCounter);
  _UserCode = static_cast<std::uint32_t>(technique->IsMapped() ? VyrQelMsbTechKind::Mapped : VyrQelMsbTechKind::Midpoint);
  _UserTechnique = technique.release();
  _OwnsUserTechnique = 1;
  return S_OK;
}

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
    if (targets.Size() >= 2 && SameSideFaces(user->GetSourceSide(), targets) &&
        SameSideFaces(user->GetTargetSide(), sources))
    {
      _UserCode = kSweepCode;
      reversed = 1;
      return S_OK;
    }
  }
  DropOwnedUserTechnique(*this);
  for (void* candidate : _Candidates)
  {
    VyrQelMsbSweepVol* sweep = AsSweep(static_cast<VyrQelMsbMeshableVol*>(candidate));
    if (sweep && SameSideFaces(sweep->GetSourceSide(), sources) && SameSideFaces(sweep->GetTargetSide(), targets))
    {
      _UserTechnique = sweep;
      _UserCode = kSweepCode;
      return S_OK;
    }
  }
  auto sweep = std::make_unique<VyrQelMsbSweepVol>(_Region->GetTopManager(), _Region, 1, 1, 0, _MeshSize);
  sweep->SetPreferred(1);
  prepared = 0;
  if (FAILED(sweep->ComputeWithSourceTarget(sources, targets, nullptr, reversed)) || !sweep->IsMeshable())
    return VYR_FAIL("the requested sweep cannot be computed");
  prepared = 1;
  sweep->SetIdentifier(++buildCounter);
  _UserTechnique = sweep.release();
  _OwnsUserTechnique = 1;
  _UserCode = kSweepCode;
  return S_OK;
}

HRESULT VyrQelMsbRegionMeshability::BuildSweepUserTechnique(const VyrQelListOfTopologicalObject& sources,
                                                            unsigned char& preparedFirst,
                                                            unsigned char& preparedSecond)
{
  if (!_Region)
    return E_UNEXPECTED;
  constexpr std::uint32_t kSweepCode = static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep);
  if (VyrQelMsbSweepVol* user = AsSweep(_UserTechnique); user && SameSideFaces(user->GetSourceSide(), sources))
  {
    _UserCode = kSweepCode;
    return S_OK;
  }
  DropOwnedUserTechnique(*this);
  for (void* candidate : _Candidates)
  {
    VyrQelMsbSweepVol* sweep = AsSweep(static_cast<VyrQelMsbMeshableVol*>(candidate));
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
  sweep->SetIdentifier(++buildCounter);
  _UserTechnique = sweep.release();
  _OwnsUserTechnique = 1;
  _UserCode = kSweepCode;
  return S_OK;
}

HRESULT VyrQelMsbRegionMeshability::ApplyUserTechnique(VyrQelHashPTab& vertexSet)
{
  if (const VyrQelMsbMeshableVol* active = GetActiveTechnique())
    _PreviousKind = static_cast<std::uint32_t>(active->GetKind());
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
  DeleteTechniques(_Candidates, _OwnsUserTechnique ? nullptr : _UserTechnique);
  _Candidates.Append(_UserTechnique);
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
  if (!_UserApplied)
    return S_OK;
  DeleteTechniques(_Candidates);
  if (_OwnsUserTechnique)
    delete _UserTechnique;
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

HRESULT VyrQelMsbRegionMeshability::AddInterface(VyrQelMsbInterface* interface)
{
  if (!interface)
    return E_INVALIDARG;
  return _Interfaces.Append(interface);
}

VyrQelMsbInterface* VyrQelMsbRegionMeshability::FindInterface(const VyrQelMsbRegionMeshability* other,
                                                              const VyrQelTopDomain* domain) const
{
  if (!other || !domain)
    return nullptr;
  for (void* entry : _Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    if (interface && interface->GetOtherRecord(this) == other && interface->_Domain == domain)
      return interface;
  }
  return nullptr;
}

void VyrQelMsbRegionMeshability::RestoreInterfaceStates()
{
  for (void* entry : _Interfaces)
    if (auto* interface = static_cast<VyrQelMsbInterface*>(entry))
      interface->_State = interface->_PreviousState;
}

int VyrQelMsbRegionMeshability::CountConflictInterfaces() const
{
  int count = 0;
  for (void* entry : _Interfaces)
    if (auto* interface = static_cast<VyrQelMsbInterface*>(entry))
      count += interface->_State == VyrQelMsbInterfaceState::Conflict;
  return count;
}

int VyrQelMsbRegionMeshability::CountPreviousConflictInterfaces() const
{
  int count = 0;
  for (void* entry : _Interfaces)
    if (auto* interface = static_cast<VyrQelMsbInterface*>(entry))
      count += interface->_PreviousState == VyrQelMsbInterfaceState::Conflict;
  return count;
}

bool VyrQelMsbRegionMeshability::HasNoBlockingDependency() const
{
  for (void* entry : _Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    if (!interface || !DependsThrough(this, interface))
      continue;
    const VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(this);
    if (other && (other->_Constraining || HoldsVolumeElements(other->_Region)))
      return false;
  }
  return true;
}

namespace {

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
  for (void* entry : record->_Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    if (!interface || interface == through || !DependsThrough(record, interface))
      continue;
    const VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (other && !other->_Visited)
      return true;
  }
  return false;
}

bool AllIndependent(const VyrQelMsbRegionMeshability* record)
{
  for (void* entry : record->_Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    if (interface && interface->_State != VyrQelMsbInterfaceState::Independent &&
        interface->_State != VyrQelMsbInterfaceState::IndependentNgbrMap)
      return false;
  }
  return true;
}

}  // namespace

HRESULT VyrQelMsbRegionMeshability::AppendDependents(VyrQelArrayOfPtr& techniques)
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
    if (!other || other->_Visited || !DependsThrough(other, interface) || DependsOnUnvisited(other, interface))
      continue;
    VyrQelMsbMeshableVol* active = other->GetActiveTechnique();
    if (!active)
      continue;
    other->_Visited = 1;
    VYR_TRY(techniques.Append(active));
    stack.push_back({other, 0});
  }
  return S_OK;
}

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

namespace {

// Whether the interface's domain lies on a lateral side of the active sweep of the record it leaves.
bool LeavesFromLateral(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* interface)
{
  const VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
  const VyrQelTopDomain* domain = interface->_Domain;
  return sweep && domain && !sweep->IsSourceFace(domain) && !sweep->IsTargetFace(domain) &&
         VyrQelMsbWalks::HasRegion(domain, record->_Region);
}

}  // namespace

VyrQelMsbInterface* VyrQelMsbRegionMeshability::FindSourceCycle(unsigned char& fromLateral) const
{
  fromLateral = 0;
  const VyrQelMsbSweepVol* sweep = AsSweep(GetActiveTechnique());
  if (!sweep)
    return nullptr;
  for (void* entry : _Interfaces)
  {
    auto* start = static_cast<VyrQelMsbInterface*>(entry);
    VyrQelMsbRegionMeshability* first = start ? start->GetOtherRecord(this) : nullptr;
    if (!first || !DependsThrough(first, start) || !start->_Domain || !sweep->IsTargetFace(start->_Domain))
      continue;

    // Depth first along the dependency chains; the path holds the interfaces taken from this record.
    VyrQelHashPTab visited(64);
    visited.FindOrAdd(first);
    std::vector<WalkFrame> stack{{first, 0}};
    std::vector<const VyrQelMsbInterface*> path{start};
    std::vector<const VyrQelMsbRegionMeshability*> leaving{this};
    while (!stack.empty())
    {
      WalkFrame& frame = stack.back();
      if (frame.next >= frame.record->_Interfaces.Size())
      {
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
      leaving.push_back(frame.record);
      stack.push_back({other, 0});
    }
  }
  return nullptr;
}

bool VyrQelMsbRegionMeshability::CheckSurfaceMeshSide(VyrQelTopDomain* domain, unsigned char tolerateFree,
                                                      unsigned char& lateral, unsigned char& target,
                                                      unsigned char& mapped) const
{
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!domain || !active)
    return true;
  lateral = target = mapped = 0;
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
  if (active->IsMapped() && !tolerateFree)
  {
    mapped = 1;
    return false;
  }
  return true;
}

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
  // The state over an interface with the technique under trial on the other side, in the interface's
  // start and end order.
  const auto stateWith = [&](const VyrQelMsbInterface* interface, VyrQelMsbMeshableVol* technique) {
    const VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(this);
    VyrQelMsbMeshableVol* theirs = other ? other->GetSavedTechnique() : nullptr;
    const bool thisStarts = interface->_StartRecord == this;
    return engine.ComputeInterfaceState(thisStarts ? technique : theirs, thisStarts ? theirs : technique,
                                        interface->_Domain);
  };

  VyrQelMsbMeshableVol* trial = entry.nextCandidate;
  VyrQelHashPTab tried;  // a candidate offered again ends the search rather than looping
  while (trial && !tried.Locate(trial))
  {
    tried.FindOrAdd(trial);
    VyrQelMsbInterfaceState last = stateWith(shared, trial);
    bool accepted = last != VyrQelMsbInterfaceState::Conflict;
    for (int i = 0; accepted && i < _Interfaces.Size(); ++i)
    {
      const VyrQelMsbInterface* interface = InterfaceAt(_Interfaces, i);
      const VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(this) : nullptr;
      if (!interface || interface == shared || !other || !other->_OnPath)
        continue;
      last = stateWith(interface, trial);
      accepted = last != VyrQelMsbInterfaceState::Conflict;
    }
    state = static_cast<int>(last);
    if (accepted)
    {
      entry.nextCandidate = GetNextTechnique(trial, vertexSet);
      return trial;
    }
    trial = GetNextTechnique(trial, vertexSet);
  }
  if (VyrQelMsbMeshableVol* former = GetActiveTechnique(); former && former->IsSweep())
    former->RegisterWireEnds(vertexSet);
  entry.nextCandidate = nullptr;
  return nullptr;
}
