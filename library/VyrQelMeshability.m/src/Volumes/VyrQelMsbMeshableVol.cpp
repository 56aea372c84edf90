/*
 * Supplies the shared behaviour of the volume meshing techniques for one region: recording its
 * geometric volume, finding the region again after the topology is rebuilt, marking topology, and
 * orienting lateral mapped domains. SetVyrEntFromTopEnt has to record the volume before
 * SetTopEntFromVyrEnt can search for it. The Mark methods communicate through a single integer
 * work value per object, so a later mark replaces an earlier one and the order of marking matters.
 * OrientLateralDomains reads the Source marks to choose its starting domains, then spreads the
 * current side from neighbour to neighbour through PropagateCurrentSide.
 */
#include "VyrQelMsbMeshableVol.h"

#include "VyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbPropagation.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbVolAnalysis.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <cstdint>
#include <vector>

namespace {

using VyrQelMsbPropagation::ClassifyTargetEdges;
using VyrQelMsbPropagation::TargetEdges;
using VyrQelMsbPropagation::WireEdges;

// Neighbouring edges share end vertices, so when two edges get different marks the shared vertex
// keeps the one written last.
void MarkEdgeAndEnds(VyrQelTopEdge* edge, std::int64_t mark)
{
  if (!edge)
    return;
  edge->SetWorkAsInt(mark);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->SetWorkAsInt(mark);
}

}  // namespace

VyrQelMsbMeshableVol::VyrQelMsbMeshableVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                           unsigned char respectTopology, unsigned char userRequest,
                                           unsigned char fastCalculation, double meshSize)
  : _TopManager(topManager), _Region(region), _RespectTopology(respectTopology), _FastCalculation(fastCalculation),
    _UserRequest(userRequest), _MeshSize(meshSize)
{
}

// Only the table of incompatible domains is owned and deleted here. The manager, region and volume
// cell are borrowed, so their pointers are merely cleared.
VyrQelMsbMeshableVol::~VyrQelMsbMeshableVol()
{
  _TopManager = nullptr;
  _Region = nullptr;
  delete _IncompatibleDomains;
  _IncompatibleDomains = nullptr;
  _VolumeCell = nullptr;
}

HRESULT VyrQelMsbMeshableVol::InitFromTags(const VyrRawCollint&, int&)
{
  return E_NOTIMPL;  // only the concrete techniques read their blocks
}

int VyrQelMsbMeshableVol::GetNumberOfLateralDomains() const
{
  return 0;
}

// Leaves the list untouched, in agreement with the lateral domain count of 0 above.
void VyrQelMsbMeshableVol::GetLateralDomainFaces(int, VyrQelListOfTopologicalObject&) const {}

// Takes the first active region whose volume is the topological counterpart of the recorded cell.
// The members are assigned only once a match is found, so after a failure the object still holds
// its previous region and manager.
HRESULT VyrQelMsbMeshableVol::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  if (!_VolumeCell)
    return E_UNEXPECTED;
  // A cell that is not a VyrVolume casts to null and ends in the same failure as a volume the
  // manager cannot find.
  auto* cadVolume = dynamic_cast<VyrVolume*>(_VolumeCell);
  VyrQelTopVolume* volume = cadVolume ? topManager->GetTopVolume(cadVolume, path) : nullptr;
  if (!volume)
    return VYR_FAIL("the recorded volume has no topological volume in the rebuilt topology");
  for (VyrQelTopRegion* region = topManager->GetFirstRegion(); region; region = region->GetNext())
    if (region->IsActive() && region->GetVolume() == volume)
    {
      _Region = region;
      _TopManager = topManager;
      return S_OK;
    }
  return VYR_FAIL("no active region of the rebuilt topology lies on the recorded volume");
}

HRESULT VyrQelMsbMeshableVol::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&,
                                                 VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return S_OK;
}

HRESULT VyrQelMsbMeshableVol::AppendTags(VyrRawCollint&) const
{
  return E_NOTIMPL;  // only the concrete techniques write their blocks
}

void VyrQelMsbMeshableVol::RegisterWireEnds(VyrQelHashPTab&) const {}

void VyrQelMsbMeshableVol::SetValueCache(VyrQelMapPtrToDouble&) {}

void VyrQelMsbMeshableVol::GetValueCache(VyrQelMapPtrToDouble&) const {}

void VyrQelMsbMeshableVol::GetShortEdges(double, VyrQelHashPTab&) const {}

// Refuses the collapse by default, and clears the output so that the caller does not read a stale
// vertex.
bool VyrQelMsbMeshableVol::CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge*, VyrQelTopVertex*& kept) const
{
  kept = nullptr;
  return false;
}

void VyrQelMsbMeshableVol::SetPreferred(unsigned char preferred)
{
  _Preferred = preferred;
}

int VyrQelMsbMeshableVol::GetStatus()
{
  return _Status;
}

// Records the geometric volume, the link that SetTopEntFromVyrEnt later follows back to a region.
// If the volume has no geometry, the member becomes null and that later call answers E_UNEXPECTED.
HRESULT VyrQelMsbMeshableVol::SetVyrEntFromTopEnt()
{
  if (!_Region || !_Region->GetVolume())
    return E_UNEXPECTED;
  _VolumeCell = _Region->GetVolume()->GetVyrVolume();
  return _VolumeCell ? S_OK : VYR_FAIL("the region's volume has no geometric volume");
}

// Floods outward from the domains that touch Source edges, using an explicit stack, and succeeds
// only if the number of domains done equals the size of the array. A single domain has no
// neighbour to agree with, so it is accepted at once without its current side being set.
bool VyrQelMsbMeshableVol::OrientLateralDomains(VyrQelArrayOfPtr& mappedDomains)
{
  const int count = mappedDomains.Size();
  if (count == 1)
    return true;

  VyrQelMapPtrToPtr faceMap(count, 0);
  // Maps each face to the mapped domain that owns it, because propagation finds a neighbouring
  // face first and then needs the domain to enter.
  for (auto* domain : VyrTyped<VyrQelMsbMappedDomain>(mappedDomains))
    if (domain)
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        faceMap.Add(face, domain);
  VyrQelHashPTab done(count, 0);
  VyrQelArrayOfPtr stack(count, 0);  // room for one entry per domain
  int stackCount = 0;

  for (auto* start : VyrTyped<VyrQelMsbMappedDomain>(mappedDomains))
  {
    if (!start)
      continue;
    unsigned char partial = 0;
    const int side = start->GetSideOfMarkedEdges(static_cast<long long>(VyrQelMsbWorkMark::Source), partial);
    // A domain without a marked side cannot start a flood. It is not an error here, since a
    // neighbour may still reach it.
    if (side < 0)
      continue;
    // A side that is only partly marked gives no clear start, so the whole orientation is refused.
    if (partial)
      return false;
    start->SetCurrentSide(side);
    stackCount = 0;
    VyrQelMsbPropagation::Push(stack, stackCount, start);
    while (stackCount > 0)
    {
      // Stack entries are counted from 1: with stackCount at 3 the top is entry 3, so it is read
      // before the count drops.
      auto* top = static_cast<VyrQelMsbMappedDomain*>(stack[stackCount]);
      --stackCount;
      if (!PropagateCurrentSide(top, faceMap, done, stack, stackCount))
      {
        // A domain that cannot pass its side on gets one second chance with its worst corner
        // replaced. A second failure ends the orientation for all domains.
        if (FAILED(top->ReplaceWorstCorner()))
          return false;
        if (!PropagateCurrentSide(top, faceMap, done, stack, stackCount))
          return false;
      }
      done.FindOrAdd(top);
    }
  }
  return done.Size() == count;
}

bool VyrQelMsbMeshableVol::IsIncompatibleDomain(const VyrQelTopDomain* domain) const
{
  if (!_IncompatibleDomains || _IncompatibleDomains->IsEmpty() || !domain)
    return false;
  return _IncompatibleDomains->Locate(domain) > 0;
}

HRESULT VyrQelMsbMeshableVol::GetMeshedDomains(VyrQelListOfTopologicalObject& domains) const
{
  if (!_Region)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _Region->GetTopManager();
  // Without a partition for the region's tag the list stays as received, and the domains with face
  // capture specifications are not added either.
  if (!manager || !manager->GetPartitionFromTag(_Region->GetTag()))
    return S_OK;  // nothing of the region is meshed yet
  const int count = _Region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = _Region->GetDomain(i, orientation);
    if (domain && VyrQelMsbServices::IsMeshed2D(domain))
      domains.Append(domain);
  }
  VyrQelListOfTopologicalObject captured;
  VYR_TRY(VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(_Region, captured));
  for (VyrQelTopologicalObject* domain : captured)
    domains.Append(domain);
  return S_OK;
}

// Clears the marks of vertices, edges and domains through the manager. Each kind is unlocked
// before it is initialised, and a failure part way leaves the kinds already handled at 0.
HRESULT VyrQelMsbMeshableVol::ResetWorkMarks()
{
  if (!_TopManager)
    return E_UNEXPECTED;
  for (const VyrQelTopologicalDimension dimension :
       {VyrQelTopologicalDimension::Vertex, VyrQelTopologicalDimension::Edge, VyrQelTopologicalDimension::Domain})
  {
    _TopManager->UnlockTopObjectWork(dimension);
    VYR_TRY(_TopManager->InitTopObjectWorkAsInt(dimension, 0));
  }
  return S_OK;
}

// Marks the side's domains, then its exterior edges with their end vertices. Without an exterior
// edge list the domains are still marked, and edges interior to the side are not touched here.
void VyrQelMsbMeshableVol::MarkSide(VyrQelMsbSideDomain* side, VyrQelMsbWorkMark value)
{
  if (!side || !side->GetDomains())
    return;
  const auto mark = static_cast<std::int64_t>(value);
  for (VyrQelTopologicalObject* domain : *side->GetDomains())
    if (domain)
      domain->SetWorkAsInt(mark);
  if (!side->GetExteriorEdges())
    return;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    if (object)
      MarkEdgeAndEnds(object, mark);
}

// Works in two passes, first the side wires and then the edges inside the domain. The second pass
// ignores the keep rule and runs last, so an edge that meets both conditions ends as LateralInner,
// whatever mark it had.
void VyrQelMsbMeshableVol::MarkLateralDomain(VyrQelMsbMappedDomain* domain, unsigned char force)
{
  if (!domain)
    return;
  const auto boundary = static_cast<std::int64_t>(VyrQelMsbWorkMark::LateralBoundary);
  // Source and Target marks survive unless force is set. The test is made per object: an edge
  // rising from a Source vertex becomes LateralBoundary while that vertex stays Source.
  const auto keep = [force](const VyrQelTopologicalObject* object) {
    const std::int64_t work = object->GetWorkAsInt();
    return !force && (work == static_cast<std::int64_t>(VyrQelMsbWorkMark::Source) ||
                      work == static_cast<std::int64_t>(VyrQelMsbWorkMark::Target));
  };
  for (const auto* wire : VyrTyped<VyrQelTopWire>(domain->GetSideWires()))
    for (VyrQelTopEdge* edge : WireEdges(wire))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      for (VyrQelTopologicalObject* object : {static_cast<VyrQelTopologicalObject*>(edge),
                                              static_cast<VyrQelTopologicalObject*>(start),
                                              static_cast<VyrQelTopologicalObject*>(end)})
        if (object && !keep(object))
          object->SetWorkAsInt(boundary);
    }

  // An edge whose two uses in the region both lie on the domain's faces is inside it.
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(domain->GetFaces()))
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(face))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge)
        continue;
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      VyrQelMsbServices::GetEdgeUse(edge, _Region, first, second);
      // Both uses must exist and lie on this domain's faces. An edge with one use in the region,
      // or shared with another domain, keeps its mark, and vertices are not changed in this pass.
      if (first && second && domain->ContainsFace(first->GetDomain()) && domain->ContainsFace(second->GetDomain()))
        edge->SetWorkAsInt(static_cast<std::int64_t>(VyrQelMsbWorkMark::LateralInner));
    }
}

void VyrQelMsbMeshableVol::MarkWire(const VyrQelTopWire* wire, VyrQelMsbWorkMark value)
{
  if (!wire)
    return;
  for (VyrQelTopEdge* edge : WireEdges(wire))
    MarkEdgeAndEnds(edge, static_cast<std::int64_t>(value));
}

// Marks only the two end vertices of the wire. Its edges and intermediate vertices keep their
// marks, unlike with MarkWire.
void VyrQelMsbMeshableVol::MarkWireEnds(const VyrQelTopWire* wire, VyrQelMsbWorkMark value)
{
  if (!wire)
    return;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->SetWorkAsInt(static_cast<std::int64_t>(value));
}

void VyrQelMsbMeshableVol::MarkDomainsOf(const VyrQelArrayOfPtr& structuredDomains, VyrQelMsbWorkMark value)
{
  for (const auto* structured : VyrTyped<VyrQelMsbStructuredDomain>(structuredDomains))
    if (structured)
      for (VyrQelTopologicalObject* face : structured->GetFaces())
        if (face)
          face->SetWorkAsInt(static_cast<std::int64_t>(value));
}

// Leaves the domain by its paired side and tries to enter the neighbour across each edge of that
// wire. Returning true means either that the neighbours were entered or that the wire already lies
// wholly on the target; false lets OrientLateralDomains retry with another corner.
bool VyrQelMsbMeshableVol::PropagateCurrentSide(VyrQelMsbMappedDomain* domain, VyrQelMapPtrToPtr& faceMap,
                                                VyrQelHashPTab& done, VyrQelArrayOfPtr& stack, int& stackCount)
{
  if (!domain || domain->GetSideWires().IsEmpty())
    return false;
  const int paired = domain->GetPairedSide();
  if (paired < 0 || paired >= domain->GetNumberOfSideWires())
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid argument: no paired side to leave by", E_INVALIDARG);
    return false;
  }
  const VyrQelTopWire* wire = domain->GetSideWire(paired);
  if (!wire)
    return false;

  const std::vector<VyrQelTopEdge*> edges = WireEdges(wire);
  switch (ClassifyTargetEdges(edges, /*barriers=*/true))
  {
  case TargetEdges::Refused: return false;
  // The whole wire is on the target, so this branch of the flood has arrived and nothing more is
  // pushed.
  case TargetEdges::All: return true;
  case TargetEdges::None: break;
  }

  // Remembers the stack height before this call pushes anything, so that Finish can tell this
  // call's entries from earlier ones.
  const int startCount = stackCount;
  bool failed = false;
  for (VyrQelTopEdge* edge : edges)
  {
    VyrQelTopDomain* face = edge ? domain->GetNeighbourFace(edge) : nullptr;
    if (!face)
      continue;
    void* found = nullptr;
    // A neighbouring face that belongs to none of the given mapped domains cannot carry the side
    // further, so the propagation fails.
    if (faceMap.Lookup(face, found) < 0 || !found)
    {
      failed = true;
      break;
    }
    if (!VyrQelMsbPropagation::EnterNeighbour(static_cast<VyrQelMsbMappedDomain*>(found), edge, done, stack, stackCount))
    {
      failed = true;
      break;
    }
  }
  return VyrQelMsbPropagation::Finish(failed, startCount, done, stack, stackCount);
}
