// The manager's queries: forwards to the engine with their neutral answers before any computation,
// the meshing order with the demotion of conflicts, the studio faces of domains and the cache of the
// edges of active sweep sources.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"

#include <memory>

using VyrQelMsbEngineHelpers::PartitionOf;

// Null stands both for a region without active technique and for a manager that has not computed
// yet.
VyrQelMsbMeshableVol* VyrQelMsbMeshabilityMgr::GetActiveMeshTech(VyrQelTopRegion* region) const
{
  return _Engine ? _Engine->GetActiveMeshTech(region) : nullptr;
}

int VyrQelMsbMeshabilityMgr::GetNumberOfVolumes() const
{
  return _Engine ? _Engine->GetNumberOfVolumes() : 0;
}

// Zero is also the answer before a computation, so it does not prove that no volume can be meshed
// with hexahedra.
int VyrQelMsbMeshabilityMgr::NumActiveHexMeshable() const
{
  return _Engine ? _Engine->NumActiveHexMeshable() : 0;
}

// A 0 before any computation means that nothing is known yet, not that all regions can be meshed.
unsigned char VyrQelMsbMeshabilityMgr::HasUnmeshableRegion() const
{
  return _Engine && _Engine->HasUnmeshableRegion() ? 1 : 0;
}

// Without an engine the lists are left as they were passed, not emptied. The other list queries
// that return nothing behave the same way, so a caller that reuses a list has to empty it.
void VyrQelMsbMeshabilityMgr::GetRegionByActiveTech(VyrQelListOfTopologicalObject& sweepRegions,
                                                    VyrQelListOfTopologicalObject& structuredRegions) const
{
  if (_Engine)
    _Engine->GetRegionByActiveTech(sweepRegions, structuredRegions);
}

void VyrQelMsbMeshabilityMgr::GetSweepableVolumes(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetSweepableVolumes(cells);
}

void VyrQelMsbMeshabilityMgr::GetMappedVolumes(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetMappedVolumes(cells);
}

void VyrQelMsbMeshabilityMgr::GetMidpointVolumes(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetMidpointVolumes(cells);
}

void VyrQelMsbMeshabilityMgr::GetStructuredVolumes(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetStructuredVolumes(cells);
}

void VyrQelMsbMeshabilityMgr::GetUnMeshableVolumes(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetUnMeshableVolumes(cells);
}

void VyrQelMsbMeshabilityMgr::GetActiveSourceDomains(VyrQelListOfTopologicalObject& domains) const
{
  if (_Engine)
    _Engine->GetActiveSourceDomains(domains);
}

// Asks the engine afresh on every call and does not use the cached table behind
// IsActiveSourceEdge.
void VyrQelMsbMeshabilityMgr::GetActiveSourceEdges(VyrQelListOfTopologicalObject& edges,
                                                   unsigned char holesOnly) const
{
  if (_Engine)
    _Engine->GetActiveSourceEdges(edges, holesOnly);
}

// Unlike the queries without a return value, this one reports a missing engine, so a caller can
// tell it from an empty answer.
HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceDomainsAndDepndRgns(
    VyrQelTopRegion* region, VyrQelListOfTopologicalObject& domains,
    VyrQelListOfTopologicalObject& dependentRegions) const
{
  return _Engine ? _Engine->GetActiveSourceDomainsAndDepndRgns(region, domains, dependentRegions)
                 : E_UNEXPECTED;
}

// A list that names every volume stands for all of them; a shorter one restricts the query.
void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions,
                                                     VyrQelListOfTopologicalObject& sources,
                                                     VyrQelListOfTopologicalObject& targets) const
{
  if (!_Engine || !_TopManager)
    return;
  // Only the sizes are compared, which relies on the list naming a region once. With four volumes,
  // a list of four takes the unrestricted query and a list of three the restricted one; an empty
  // list is also a restriction.
  if (regions.Size() != _TopManager->GetNumberOfVolume())
    _Engine->GetSourceTargetDomains(regions, sources, targets);
  else
    _Engine->GetSourceTargetDomains(sources, targets);
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject& sources,
                                                     VyrQelListOfTopologicalObject& targets) const
{
  if (_Engine && _TopManager)
    _Engine->GetSourceTargetDomains(sources, targets);
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions,
                                                     VyrListPtrVyrCell& sources,
                                                     VyrListPtrVyrCell& targets) const
{
  if (!_Engine || !_TopManager)
    return;
  // The same choice by size as in the overload that fills lists of topological objects; the two
  // have to stay alike, or the same regions would give different faces.
  if (regions.Size() != _TopManager->GetNumberOfVolume())
    _Engine->GetSourceTargetDomains(regions, sources, targets);
  else
    _Engine->GetSourceTargetDomains(sources, targets);
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrListPtrVyrCell& sources,
                                                     VyrListPtrVyrCell& targets) const
{
  if (_Engine && _TopManager)
    _Engine->GetSourceTargetDomains(sources, targets);
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject& sources,
                                                     VyrQelListOfTopologicalObject& targets) const
{
  return _Engine ? _Engine->GetSwpSrcTgtDomains(sources, targets) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcTgtDomains(VyrQelTopRegion* region,
                                                     VyrQelListOfTopologicalObject& sources,
                                                     VyrQelListOfTopologicalObject& targets) const
{
  return _Engine ? _Engine->GetSwpSrcTgtDomains(region, sources, targets) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject& domains) const
{
  return _Engine ? _Engine->GetSwpSrcDomainsForMesh2D(domains) : E_UNEXPECTED;
}

void VyrQelMsbMeshabilityMgr::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& domains) const
{
  if (_Engine)
    _Engine->GetIncompatibleInterfaces(domains);
}

void VyrQelMsbMeshabilityMgr::GetIncompatibleInterfaces(VyrListPtrVyrCell& cells) const
{
  if (_Engine)
    _Engine->GetIncompatibleInterfaces(cells);
}

void VyrQelMsbMeshabilityMgr::GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges) const
{
  if (_Engine)
    _Engine->GetEdgesBoundIncompatibleInterfaces(edges);
}

unsigned char VyrQelMsbMeshabilityMgr::BoundsIncompatibleInterface(const VyrQelTopEdge* edge) const
{
  return _Engine && _Engine->BoundsIncompatibleInterface(edge) ? 1 : 0;
}

HRESULT VyrQelMsbMeshabilityMgr::GetNonHexDomains(VyrQelListOfTopologicalObject& domains) const
{
  return _Engine ? _Engine->GetNonHexDomains(domains) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject& domains,
                                                        VyrQelListOfTopologicalObject& regions,
                                                        VyrQelListOfTopologicalObject& keepRegions,
                                                        VyrQelListOfTopologicalObject& otherRegions) const
{
  return _Engine ? _Engine->GetRegionsToKeep2DMesh(domains, regions, keepRegions, otherRegions)
                 : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::GetTopEntToControl(VyrQelListOfTopologicalObject& first,
                                                    VyrQelListOfTopologicalObject& second,
                                                    VyrQelListOfTopologicalObject& third,
                                                    VyrQelListOfTopologicalObject& fourth) const
{
  return _Engine ? _Engine->GetTopEntToControl(first, second, third, fourth) : E_UNEXPECTED;
}

// The corners are emptied in any case, but `sweep` is written by the engine alone. Without a
// domain or an engine it keeps its former value, so the caller has to initialize it.
void VyrQelMsbMeshabilityMgr::GetLateralCorners(VyrQelTopDomain* domain,
                                                VyrQelListOfTopologicalObject& corners,
                                                VyrQelMsbSweepVol*& sweep) const
{
  corners.RemoveAll();
  if (domain && _Engine)
    _Engine->GetLateralCorners(domain, corners, sweep);
}

// S_FALSE means that the question was not put to the engine and the output arguments were not
// touched. As it is a success code, testing with FAILED does not catch it.
HRESULT VyrQelMsbMeshabilityMgr::GetMeshPattern(VyrQelTopDomain* domain, unsigned char& sweepSourceTarget,
                                                unsigned char& free, unsigned char& mapped,
                                                unsigned char& midpoint, int& sides) const
{
  if (!_Engine || !domain)
    return S_FALSE;
  return _Engine->GetMeshPattern(domain, sweepSourceTarget, free, mapped, midpoint, sides);
}

// With nothing computed there is nothing to contradict, so the mesh counts as consistent. The
// three flags are not written in that case.
unsigned char VyrQelMsbMeshabilityMgr::ConsistentSurfaceMesh(VyrQelTopDomain* domain,
                                                             unsigned char tolerateFree,
                                                             unsigned char& lateral, unsigned char& target,
                                                             unsigned char& mapped) const
{
  if (!_Engine || !domain)
    return 1;
  return _Engine->ConsistentSurfaceMesh(domain, tolerateFree, lateral, target, mapped) ? 1 : 0;
}

void VyrQelMsbMeshabilityMgr::GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const
{
  if (_Engine)
    _Engine->GetCollapsableShortEdges(edges);
}

void VyrQelMsbMeshabilityMgr::GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const
{
  if (_Engine)
    _Engine->GetHexVolsShortMergableEdges(edges);
}

VyrQelListOfTopologicalObject* VyrQelMsbMeshabilityMgr::GetCycLateralSrcDomains() const
{
  return _Engine ? _Engine->GetCycLateralSrcDomains() : nullptr;
}

// A 3D hole feature may be treated only where every volume it touches is left without technique.
unsigned char VyrQelMsbMeshabilityMgr::Apply3DHoleFeature(VyrQelTopSkin& skin) const
{
  // Without records no volume has a technique that a hole treatment could spoil.
  if (!_Engine || _Engine->GetRecords().IsEmpty())
    return 1;
  // The table is sized for the case that all the records are free, plus one so that the size is
  // never zero.
  VyrQelHashPTab freeVolumes(_Engine->GetRecords().Size() + 1);
  for (const VyrQelMsbRegionMeshability* record :
       VyrTyped<const VyrQelMsbRegionMeshability>(_Engine->GetRecords()))
  {
    // The volume is stored, not the region, because the skin below names the volumes it touches.
    if (record->_Region && !record->GetActiveTechnique())
      freeVolumes.FindOrAdd(record->_Region->GetVolume());
  }
  VyrQelListOfTopologicalObject volumes;
  skin.GetVolumes(volumes);
  // One volume outside the table refuses the feature: a skin between a free V1 and a swept V2
  // gives 0. A volume without a record is not in the table either and also refuses, while a skin
  // that touches no volume passes.
  for (const VyrQelTopologicalObject* volume : volumes)
    if (!freeVolumes.Locate(volume))
      return 0;
  return 1;
}

void VyrQelMsbMeshabilityMgr::PrintData() const
{
  if (_Engine)
    _Engine->PrintData();
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject& regions,
                                                               VyrQelArrayOfPtr& techniques,
                                                               VyrQelArrayOfPtr& freeRegions) const
{
  return _Engine ? _Engine->GetMeshableVolSortedByMeshing(regions, techniques, freeRegions) : E_UNEXPECTED;
}

// Sorts the techniques in meshing order and, on request, moves one region of each conflict to free
// meshing. Only the two output lists change; the techniques held by the engine stay as they are.
// The incompatible interfaces are returned in both cases, and demotions do not shorten that list.
HRESULT VyrQelMsbMeshabilityMgr::GetMeshableVolSortedByMeshing(
    VyrQelArrayOfPtr& techniques, VyrQelArrayOfPtr& freeRegions,
    VyrQelListOfTopologicalObject& incompatibleInterfaces, unsigned char demoteConflicts, int& demoted)
{
  if (!_Engine)
    return E_UNEXPECTED;
  demoted = 0;
  VYR_TRY(_Engine->GetMeshableVolSortedByMeshing(techniques, freeRegions));
  _Engine->GetIncompatibleInterfaces(incompatibleInterfaces);
  if (!demoteConflicts)
    return S_OK;

  // Of the two regions of each incompatible domain the smaller one goes to free meshing; a region is
  // taken once, and a domain one of whose regions was taken already demotes nothing.
  VyrQelHashPTab seen;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(incompatibleInterfaces))
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    // A domain needs two regions to be in conflict. Skipping it when one of them is already taken
    // keeps a chain of conflicts from demoting both sides: once the conflict of A and B has taken
    // B, the conflict of B and C leaves C alone.
    if (!domain || domain->GetRegions(regions) != 2 || !regions[0] || !regions[1] ||
        seen.Locate(regions[0]) || seen.Locate(regions[1]))
      continue;
    // The size is measured by surface area, not by volume. Areas 4 and 9 take regions[0]; equal
    // areas take regions[1], because the comparison is strict.
    const double first = VyrQelTopologyServices::GetSurfaceArea(regions[0]);
    const double second = VyrQelTopologyServices::GetSurfaceArea(regions[1]);
    VyrQelTopRegion* smaller = first < second ? regions[0] : regions[1];
    // Marked before the technique is looked up, so a region without active technique also settles
    // its other conflicts, though it is not counted as demoted.
    seen.FindOrAdd(smaller);
    VyrQelMsbMeshableVol* active = _Engine->GetActiveMeshTech(smaller);
    if (!active)
      continue;
    // The technique has to leave the sorted list when its region joins the free ones, or the
    // region would be listed for both kinds of meshing.
    techniques.RemoveValue(active);
    VYR_TRY(freeRegions.Append(smaller));
    ++demoted;
  }
  return S_OK;
}

// Collects the objects of dimension 2 from the partition of each domain. A domain without a
// partition adds nothing, and faces already in the list are kept.
HRESULT VyrQelMsbMeshabilityMgr::GetStFaces(VyrQelListOfTopologicalObject& domains,
                                            VyrQelStListOfObjects& faces) const
{
  for (const VyrQelTopologicalObject* domain : domains)
  {
    VyrIQelStPartition* partition = PartitionOf(domain);
    if (!partition)
      continue;
    for (VyrQelStObject* face = partition->GetFirst(2); face; face = face->GetNext())
      VYR_TRY(faces.Add(face));
  }
  return S_OK;
}

// The studio is needed for the conversion at the end, so it is checked before faces are gathered.
HRESULT VyrQelMsbMeshabilityMgr::GetFEFaces(VyrQelListOfTopologicalObject& domains,
                                            VyrQelListOfFEEntities& entities) const
{
  VyrIQelStudio* studio = _TopManager ? _TopManager->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStListOfObjects faces;
  VYR_TRY(GetStFaces(domains, faces));
  return VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, faces, entities, 1);
}

// The faces come from the source domains the engine names for the region; the dependent regions
// are filled by the same engine call and passed through unchanged.
HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceStFacesAndDepndVols(
    VyrQelTopRegion* region, VyrQelStListOfObjects& faces,
    VyrQelListOfTopologicalObject& dependentRegions) const
{
  if (!region)
    return E_INVALIDARG;
  if (!_Engine)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject domains;
  VYR_TRY(_Engine->GetActiveSourceDomainsAndDepndRgns(region, domains, dependentRegions));
  return GetStFaces(domains, faces);
}

HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceFEFacesAndDepndVols(
    VyrQelTopRegion* region, VyrQelListOfFEEntities& entities,
    VyrQelListOfTopologicalObject& dependentRegions) const
{
  // The studio is checked first, so a null region is reported as E_INVALIDARG only when there is a
  // studio; that check is made in the call below.
  VyrIQelStudio* studio = _TopManager ? _TopManager->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStListOfObjects faces;
  VYR_TRY(GetActiveSourceStFacesAndDepndVols(region, faces, dependentRegions));
  return VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, faces, entities, 1);
}

unsigned char VyrQelMsbMeshabilityMgr::IsActiveSourceEdge(const VyrQelTopEdge* edge,
                                                          unsigned char holeOnly) const
{
  if (!edge || !_Engine)
    return 0;
  // The hole test runs before the table is needed, so an edge that bounds no hole never causes the
  // table to be built. `free` and `circular` are there only because the call fills them; their
  // values are not used.
  if (holeOnly)
  {
    VyrIQelStPartition* partition = PartitionOf(edge);
    bool free = false;
    bool circular = false;
    if (!partition || partition->GetDimension() != 1 ||
        !VyrQelExtIStPartition1D::IsHoleContour(partition, free, circular, nullptr, nullptr, nullptr))
      return 0;
  }
  // An existing table gives S_FALSE, which FAILED does not count as a failure. After this test the
  // table is there, so the lookup below can use it without a null check.
  if (FAILED(SetActiveSourceEdges()))
    return 0;
  return _ActiveSourceEdges->Locate(edge) ? 1 : 0;
}

unsigned char VyrQelMsbMeshabilityMgr::IsActiveSourceEdge(VyrQelTopEdge* edge, VyrListPtrVyrCell& cells,
                                                          unsigned char useCache) const
{
  if (!edge || !_Engine)
    return 0;
  // Only a non-empty list of cells together with useCache 0 goes to the engine. In the other cases
  // the cells are ignored and the cached table answers for the whole model.
  if (!cells.IsEmpty() && !useCache)
    return _Engine->IsActiveSourceEdge(edge, cells, 0) ? 1 : 0;
  return IsActiveSourceEdge(edge, 0);
}

// Builds the table on first use and keeps it until ClearActiveSourceEdges drops it. It holds the
// edges of all active sources, not just those around holes, because IsActiveSourceEdge makes the
// hole test itself.
HRESULT VyrQelMsbMeshabilityMgr::SetActiveSourceEdges() const
{
  if (_ActiveSourceEdges)
    return S_FALSE;
  if (!_Engine || !_TopManager)
    return E_UNEXPECTED;
  // Filled as a local first: when an insertion fails the member stays empty, and the next query
  // builds the table anew instead of trusting half of it.
  auto edges = std::make_unique<VyrQelHashPTab>(_TopManager->GetNumberOfEdge() + 1);
  VyrQelListOfTopologicalObject sourceEdges;
  _Engine->GetActiveSourceEdges(sourceEdges, 0);
  for (const VyrQelTopologicalObject* edge : sourceEdges)
    if (edges->FindOrAdd(edge) < 0)
      return E_OUTOFMEMORY;
  _ActiveSourceEdges = std::move(edges);
  return S_OK;
}

// Has to be called wherever the active sources or the topological edges may change, since the
// table does not notice this itself; the next query then builds it again.
void VyrQelMsbMeshabilityMgr::ClearActiveSourceEdges() const { _ActiveSourceEdges.reset(); }
