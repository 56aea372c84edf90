/*
 * Groups the domains of a region, or of the whole topology, into sides and answers questions about
 * them. Sides are grown from a seed domain and owned through _Sides; _DomainSides maps each
 * registered domain to the position of its side, and the adjacency matrix is derived from that
 * map. Sides must therefore be registered before adjacency is computed, and a change of _Sides
 * calls for a new map and a new matrix. Material angles are cached by edge and shared by the
 * growing of sides and the angle queries. Corner vertices are gathered from the sides' own
 * corners.
 */
#include "VyrQelMsbVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <numbers>
#include <set>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kAngleCacheFacesFactor = 10;            // cache room: ten edges a face, at most the edge count
constexpr double kFlatCornerLimit = kPi - kPi / 180;  // 179 degrees: the vertex is no corner
constexpr double kSideVertexLimit = kPi * 0.8888888888888888;  // 160 degrees at a three-side vertex
constexpr int kSidesAtBlockCorner = 3;

// With 6 faces and 12 edges the room is min(60, 12) = 12. A region with a volume counts that
// volume's faces, otherwise the manager's faces count; the edge count is the manager's in both
// cases.
int AngleCacheRoom(VyrQelTopManager* manager, VyrQelTopRegion* region)
{
  if (!manager)
    return 0;
  const int faces = region && region->GetVolume() ? region->GetVolume()->GetNumberOfFaces()
                                                  : manager->GetNumberOfFace();
  return std::min(kAngleCacheFacesFactor * faces, manager->GetNumberOfEdge());
}

}  // namespace

// Sets the angle limits in radians: 135 degrees lower, 210 upper, 150 middle and 120 sharp. No
// side is made here; the containers only get room for one side per domain, the largest number
// possible when no domain is shared.
VyrQelMsbVolAnalysis::VyrQelMsbVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                           unsigned char respectTopology)
  : _TopManager(topManager), _Region(region), _LowerAngle(kPi * 135.0 / 180.0), _UpperAngle(kPi * 210.0 / 180.0),
    _MidAngle(kPi * 0.8333333333333334), _SharpAngle(kPi * 0.6666666666666666), _RespectTopology(respectTopology)
{
  const int domains = GetNumberOfDomains();
  _Sides.Reserve(domains);
  _DomainSides.Initialize(domains, 0);
  _AngleCacheRoom = AngleCacheRoom(topManager, region);
}

// The sides are owned by the analysis, while the domains they list are not deleted here.
VyrQelMsbVolAnalysis::~VyrQelMsbVolAnalysis()
{
  for (VyrQelMsbSideDomain* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    delete side;
  _Sides.RemoveAll();
  _DomainSides.Reset();
}

// Takes an index from 0 and shifts it, because the array's operator counts from 1. The range is
// not checked, so callers must do it.
VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::Side(int index) const
{
  return static_cast<VyrQelMsbSideDomain*>(_Sides[index + 1]);
}

bool VyrQelMsbVolAnalysis::Adjacent(int first, int second) const
{
  if (first < 0 || second < 0 || first >= _AdjacencySize || second >= _AdjacencySize)
    return false;
  // The matrix is stored row by row: with 6 sides, the pair 2 and 3 is at 2 * 6 + 3 = 15.
  return _SideAdjacency[static_cast<std::size_t>(first * _AdjacencySize + second)] != 0;
}

// The exterior edges are dereferenced without a test, so the caller must have made sure that the
// side has them.
void VyrQelMsbVolAnalysis::MarkEdgesOf(VyrQelMsbSideDomain* side, std::int64_t mark) const
{
  for (VyrQelTopologicalObject* edge : *side->GetExteriorEdges())
    if (edge)
      edge->SetWorkAsInt(mark);
}

// ---- Virtual operations -----------------------------------------------------------------------

HRESULT VyrQelMsbVolAnalysis::BuildSideCells()
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side)
      VYR_TRY(side->BuildCells());
  return S_OK;
}

HRESULT VyrQelMsbVolAnalysis::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side)
      VYR_TRY(side->SetFacesFromVyrFaces(topManager, path));
  // The map is keyed by domain pointers, so it is made again once the sides have taken their faces
  // from the new manager.
  return RebuildDomainSideMap();
}

int VyrQelMsbVolAnalysis::GetQualityLevel()
{
  return _QualityLevel;
}

HRESULT VyrQelMsbVolAnalysis::SetMeshedDomains(const VyrQelListOfTopologicalObject& domains)
{
  // The former set is dropped first, so an empty list leaves no set at all rather than an empty
  // one.
  _MeshedDomains.reset();
  if (domains.IsEmpty())
    return S_OK;
  _MeshedDomains = std::make_unique<VyrQelHashPTab>(domains.Size(), 0);
  for (VyrQelTopologicalObject* domain : domains)
    if (domain)
      _MeshedDomains->Insert(domain);
  return S_OK;
}

// ---- Queries ----------------------------------------------------------------------------------

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideDomain(int index) const
{
  // An analysis without sides gives null silently; only a wrong index into existing sides is
  // logged.
  if (_Sides.IsEmpty())
    return nullptr;
  if (index < 0 || index >= _Sides.Size())
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid argument: side index out of range", E_INVALIDARG);
    return nullptr;
  }
  return Side(index);
}

int VyrQelMsbVolAnalysis::GetNumberOfDomains() const
{
  if (_Region)
    return _Region->GetNumberOfDomains();
  return _TopManager ? _TopManager->GetNumberOfDomain() : 0;
}

bool VyrQelMsbVolAnalysis::HasAtLeastSides(int count) const
{
  return _Sides.Size() >= count;
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideOfDomain(VyrQelTopDomain* domain) const
{
  if (!domain)
    return nullptr;
  int index = -1;
  // A negative Lookup means that the domain is not in the map. The range test rejects an index
  // left from a longer list of sides, and the scan below then asks the sides themselves.
  if (_DomainSides.Lookup(domain, index) >= 0 && index >= 0 && index < _Sides.Size())
    return Side(index);
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->IsIn(domain))
      return side;
  return nullptr;
}

// Gives the side that holds all of the domains, or null when they are spread over several sides.
VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideOfDomains(const VyrQelListOfTopologicalObject& domains) const
{
  if (domains.IsEmpty())
    return nullptr;
  const auto* first = static_cast<const VyrQelTopDomain*>(domains.GetFastAt(0));
  // The first side holding the first domain decides; if it lacks one of the others, no later side
  // is tried.
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->IsIn(first))
      return std::all_of(domains.begin(), domains.end(),
                         [side](const VyrQelTopologicalObject* domain) {
                           return side->IsIn(static_cast<const VyrQelTopDomain*>(domain));
                         })
                 ? side
                 : nullptr;
  return nullptr;
}

// Gives the side across an edge. For an edge between sides 2 and 5 whose first use lies in 2, a
// call with side 2 moves on to the second use and gives 5, while a call with side 5 stops at the
// first and gives 2. If both uses lie in the given side, that side itself comes back.
VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideIndexOfEdge(int side, VyrQelTopEdge* edge, int& index) const
{
  index = -1;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  GetEdgeUses(edge, first, second);
  if (!first || !second || !first->GetDomain() || !second->GetDomain())
    return nullptr;
  int found = -1;
  if (_DomainSides.Lookup(first->GetDomain(), found) < 0)
    return nullptr;
  // The second lookup overwrites found, and runs only when the first use lies in the given side.
  if (found == side && _DomainSides.Lookup(second->GetDomain(), found) < 0)
    return nullptr;
  if (found < 0 || found >= _Sides.Size())
    return nullptr;
  index = found;
  return Side(found);
}

// With a region, the two uses are those the service finds for that region; without one, they are
// the first two the iterator gives. Either may stay null, so callers must test both.
void VyrQelMsbVolAnalysis::GetEdgeUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second) const
{
  first = nullptr;
  second = nullptr;
  if (!edge)
    return;
  if (_Region)
  {
    VyrQelMsbServices::GetEdgeUse(edge, _Region, first, second);
    return;
  }
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  first = uses.Next();
  second = first ? uses.Next() : nullptr;
}

// Computes the angle of an edge once and then answers from the cache. A failed computation is not
// cached, so the next call tries again.
HRESULT VyrQelMsbVolAnalysis::GetMaterialAngle(VyrQelTopEdge* edge, double& angle)
{
  if (!edge)
    return E_FAIL;
  if (_AngleCache.Lookup(edge, angle) >= 0)
    return S_OK;
  double minimum = 0.0;
  double maximum = 0.0;
  VYR_TRY(edge->GetMaterialAngle(1, minimum, maximum, angle, 1, _Region));
  ReserveAngleCache();
  _AngleCache.Add(edge, angle);
  return S_OK;
}

// Takes over angles computed elsewhere. An edge already in the cache keeps its present angle.
void VyrQelMsbVolAnalysis::AddMaterialAngles(const VyrQelMapPtrToDouble& angles)
{
  for (int i = 0; i < angles.Size(); ++i)
  {
    void* edge = nullptr;
    double angle = 0.0;
    if (angles.GetElement(i, edge, angle) && edge && !_AngleCache.IsIn(edge))
    {
      ReserveAngleCache();
      _AngleCache.Add(edge, angle);
    }
  }
}

bool VyrQelMsbVolAnalysis::IsCornerVertex(const VyrQelTopVertex* vertex) const
{
  // Locate gives a position from 1, with 0 for a missing vertex. The answer is false for every
  // vertex until ComputeCornerVertices has filled the list.
  return vertex && _CornerVertices.Locate(vertex) > 0;
}

bool VyrQelMsbVolAnalysis::IsFirstExteriorEdgeOfSide(const VyrQelTopEdge* edge) const
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->IsFirstExteriorEdge(edge))
      return true;
  return false;
}

// The common edges come in the order of the first side and are added to what the list already
// holds. The table saves a walk through the second side's edges for each edge of the first.
HRESULT VyrQelMsbVolAnalysis::GetCommonExteriorEdges(VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second,
                                                     VyrQelListOfTopologicalObject& edges) const
{
  if (!first || !second)
    return E_INVALIDARG;
  if (!first->GetExteriorEdges() || !second->GetExteriorEdges())
    return VYR_FAIL("a side has no exterior edges");
  VyrQelHashPTab table(second->GetExteriorEdges()->Size(), 0);
  for (VyrQelTopologicalObject* edge : *second->GetExteriorEdges())
    table.Insert(edge);
  for (VyrQelTopologicalObject* edge : *first->GetExteriorEdges())
    if (edge && table.Locate(edge))
      edges.Append(edge);
  return S_OK;
}

bool VyrQelMsbVolAnalysis::MarkSideEdges(VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second)
{
  if (!_TopManager || !first || !second || !first->GetExteriorEdges() || !second->GetExteriorEdges())
    return false;
  // The work values of all edges are set to 0 first, so that marks from an earlier pair do not
  // remain.
  _TopManager->UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);
  if (FAILED(_TopManager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Edge, 0)))
    return false;
  MarkEdgesOf(first, 1);
  // This must follow the first side's marking: an edge common to both sides ends with 2, and 1 is
  // left on edges of the first side alone.
  MarkEdgesOf(second, 2);
  return true;
}

HRESULT VyrQelMsbVolAnalysis::GetMinMaxMaterialAngle(double& minimum, double& maximum)
{
  // Both start at 180 degrees, so the minimum never exceeds it and the maximum never falls below
  // it; without sides both stay there.
  minimum = kPi;
  maximum = kPi;
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side)
      continue;
    double low = kPi;
    double high = kPi;
    VYR_TRY(side->GetInternalMatAngleRange(low, high, _AngleCache));
    minimum = std::min(minimum, low);
    maximum = std::max(maximum, high);
  }
  return S_OK;
}

bool VyrQelMsbVolAnalysis::HasSideWithExteriorEdgeAbove(double angle)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->HasExteriorEdgeAbove(angle, _AngleCache))
      return true;
  return false;
}

bool VyrQelMsbVolAnalysis::HasDistortedSide(double ratio) const
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->IsDistorted(ratio))
      return true;
  return false;
}

bool VyrQelMsbVolAnalysis::HasSideWithInternalEdgeOutside(double lower, double upper)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side && side->HasInternalEdgeOutside(lower, upper, _AngleCache))
      return true;
  return false;
}

bool VyrQelMsbVolAnalysis::HasExteriorEdgeAbove(double angle)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side || !side->GetExteriorEdges())
      continue;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    {
      double value = 0.0;
      // An edge whose angle cannot be computed counts as above the limit.
      if (FAILED(GetMaterialAngle(edge, value)) || value > angle)
        return true;
    }
  }
  return false;
}

// ---- Side registry ----------------------------------------------------------------------------

HRESULT VyrQelMsbVolAnalysis::CreateSideDomain(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* excluded,
                                               int mode)
{
  // A mode of 1 grows the side with Init, other values with InitWithExclusion. On failure the
  // unique_ptr deletes the side and _Sides is unchanged.
  auto side = std::make_unique<VyrQelMsbSideDomain>(_LowerAngle, _UpperAngle, _Region);
  VYR_TRY(mode == 1 ? side->Init(seed, excluded, _AngleCache) : side->InitWithExclusion(seed, excluded, _AngleCache));
  // Read before the append, so it is the position from 0 that the new side is about to take.
  const int index = _Sides.Size();
  VYR_TRY(_Sides.Append(side.get()));
  // Ownership passes to _Sides only once the append has succeeded.
  VyrQelMsbSideDomain* added = side.release();
  if (added->GetDomains())
    for (VyrQelTopologicalObject* domain : *added->GetDomains())
    {
      // The caller's list really is changed, in spite of its const type: the domains just taken
      // become excluded for the next side grown with the same list.
      if (excluded)
        const_cast<VyrQelListOfTopologicalObject*>(excluded)->Append(domain);
      _DomainSides.Add(domain, index);
    }
  return S_OK;
}

// Grows a side without entering it in _Sides or in the domain map. The caller owns the result,
// which is null after a failure.
HRESULT VyrQelMsbVolAnalysis::MakeSideDomain(VyrQelTopDomain* seed, double minimumAngle, double maximumAngle,
                                             unsigned char reexamine, const VyrQelListOfTopologicalObject* excluded,
                                             VyrQelMsbSideDomain*& side, int mode)
{
  side = nullptr;
  if (!seed)
    return E_INVALIDARG;
  auto made = std::make_unique<VyrQelMsbSideDomain>(minimumAngle, maximumAngle, _Region);
  // The flag is inverted: a reexamine of 1 turns the single examination off, any other value turns
  // it on.
  made->SetExamineOnce(reexamine == 1 ? 0 : 1);
  VYR_TRY(mode == 1 ? made->Init(seed, excluded, _AngleCache) : made->InitWithExclusion(seed, excluded, _AngleCache));
  side = made.release();
  return S_OK;
}

// Like MakeSideDomain, the side is not registered and belongs to the caller. Here the area rule is
// set too, domains are examined once, and a failure to grow shows only as null.
VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::NewSideDomain(VyrQelTopDomain* seed,
                                                         const VyrQelListOfTopologicalObject* excluded,
                                                         double minimumAngle, double maximumAngle,
                                                         unsigned char areaRule, int mode)
{
  if (!seed)
    return nullptr;
  auto made = std::make_unique<VyrQelMsbSideDomain>(minimumAngle, maximumAngle, _Region);
  made->SetExamineOnce(1);
  made->SetAreaRule(areaRule);
  const HRESULT grown =
      mode == 1 ? made->Init(seed, excluded, _AngleCache) : made->InitWithExclusion(seed, excluded, _AngleCache);
  return SUCCEEDED(grown) ? made.release() : nullptr;
}

HRESULT VyrQelMsbVolAnalysis::RegisterSideDomains(VyrQelMsbSideDomain* side, int index)
{
  if (!side)
    return E_INVALIDARG;
  if (!side->GetDomains())
    return VYR_FAIL("a side to register has no domain list");
  for (VyrQelTopologicalObject* domain : *side->GetDomains())
    _DomainSides.Add(domain, index);
  return S_OK;
}

// Needed whenever positions in _Sides or the domains of the sides have changed. A failure on the
// way leaves the map with only the sides before the failing one complete.
HRESULT VyrQelMsbVolAnalysis::RebuildDomainSideMap()
{
  _DomainSides.Reset();
  for (int i = 0; i < _Sides.Size(); ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    if (!side)
      return E_INVALIDARG;
    VYR_TRY(RegisterSideDomains(side, i));
  }
  return S_OK;
}

// Deletes the other sides and takes ownership of the given one, which need not have been in
// _Sides. With null, no side is left. Only _Sides changes here; the domain map and the adjacency
// keep their contents.
HRESULT VyrQelMsbVolAnalysis::KeepOnlySide(VyrQelMsbSideDomain* side)
{
  for (auto* other : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (other != side)
      delete other;
  _Sides.RemoveAll();
  if (side)
    VYR_TRY(_Sides.Append(side));
  return S_OK;
}

// Empties all that depends on the sides' positions. The angle cache and the corner vertices are
// not touched.
void VyrQelMsbVolAnalysis::ClearSideDomains()
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    delete side;
  _Sides.RemoveAll();
  _DomainSides.Reset();
  _SideAdjacency.clear();
  _NeighbourCounts.clear();
  _AdjacencySize = 0;
}

// Saves the list of sides, the domain map and the adjacency, which must have been made before.
// Only pointers to the sides are copied, so until one list is dropped both refer to the same
// objects.
HRESULT VyrQelMsbVolAnalysis::CopySideState(SideState& saved) const
{
  if (_SideAdjacency.empty() || _NeighbourCounts.empty())
    return E_INVALIDARG;
  saved.sides.RemoveAll();
  VYR_TRY(saved.sides.Append(_Sides));
  VYR_TRY(saved.domainSides.Initialize(_DomainSides.Count() + 1, 0));
  for (int i = 0; i < _DomainSides.Size(); ++i)
  {
    void* domain = nullptr;
    int index = -1;
    if (_DomainSides.GetElement(i, domain, index))
      saved.domainSides.Add(domain, index);
  }
  // The arrays keep the side count they were made for.
  saved.adjacency = _SideAdjacency;
  saved.neighbourCounts = _NeighbourCounts;
  saved.count = _AdjacencySize;
  return S_OK;
}

// Puts a saved state back by moving it. Sides held by _Sides alone are not deleted here, so the
// caller must have dealt with them first.
void VyrQelMsbVolAnalysis::RestoreSideState(SideState& saved)
{
  _Sides = std::move(saved.sides);
  _DomainSides = std::move(saved.domainSides);
  _SideAdjacency = std::move(saved.adjacency);
  _NeighbourCounts = std::move(saved.neighbourCounts);
  _AdjacencySize = saved.count;
  // The emptied state owns nothing, so a later DiscardSideState on it deletes no side that is in
  // use again.
  saved.sides.RemoveAll();
  saved.domainSides.Reset();
  saved.adjacency.clear();
  saved.neighbourCounts.clear();
  saved.count = 0;
}

// Deletes the saved sides as well as the lists. It must not run while _Sides still holds the same
// pointers.
void VyrQelMsbVolAnalysis::DiscardSideState(SideState& saved)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(saved.sides))
    delete side;
  saved.sides.RemoveAll();
  saved.domainSides.Reset();
  saved.adjacency.clear();
  saved.neighbourCounts.clear();
  saved.count = 0;
}

// Walks the exterior edges and collects the sides across them. Where a domain belongs to no side
// yet, a new side is grown from it and stays registered, so a call may lengthen _Sides although
// the method is const.
HRESULT VyrQelMsbVolAnalysis::CollectNeighbourSides(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& neighbours,
                                                    const VyrQelArrayOfPtr* excluded) const
{
  if (!side || !side->GetExteriorEdges())
    return VYR_FAIL("a side without exterior edges has no neighbours to collect");
  auto* self = const_cast<VyrQelMsbVolAnalysis*>(this);
  // The sides grown here take the excluded domains and each other's as barriers.
  VyrQelListOfTopologicalObject barriers;
  // Copied into a local list because CreateSideDomain appends to the one it is given; the caller's
  // array stays as it was.
  if (excluded)
    for (void* domain : *excluded)
      barriers.Append(domain);
  std::set<int> collected;
  // Locate counts from 1 and gives 0 for a side not in the list, so own is then -1 and matches no
  // registered side.
  const int own = _Sides.Locate(side) - 1;
  const auto collect = [&](int index) -> HRESULT {
    // The set of positions lets each side enter the result once, however many edges it shares.
    if (collected.insert(index).second)
      return neighbours.Append(Side(index));
    return S_OK;
  };
  const auto grow = [&](VyrQelTopDomain* seed) -> HRESULT {
    VYR_TRY(self->CreateSideDomain(seed, &barriers, 1));
    return collect(_Sides.Size() - 1);
  };
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
  {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    GetEdgeUses(object, first, second);
    VyrQelTopDomain* d1 = first ? first->GetDomain() : nullptr;
    VyrQelTopDomain* d2 = second ? second->GetDomain() : nullptr;
    if (!d1 || !d2 || d1 == d2)
      continue;
    int index = -1;
    if (_DomainSides.Lookup(d1, index) < 0)
    {
      VYR_TRY(grow(d1));
      continue;
    }
    // The first domain may lie in the side itself or in one already collected; only then is the
    // second looked at. With own 0 and the edge between sides 0 and 3, the second lookup collects
    // 3.
    if (index != own && !collected.contains(index))
    {
      VYR_TRY(collect(index));
      continue;
    }
    if (_DomainSides.Lookup(d2, index) < 0)
      VYR_TRY(grow(d2));
    else if (index != own && !collected.contains(index))
      VYR_TRY(collect(index));
  }
  return S_OK;
}

// ---- Adjacency --------------------------------------------------------------------------------

HRESULT VyrQelMsbVolAnalysis::AllocateSideAdjacency()
{
  if (_Sides.IsEmpty())
    return VYR_FAIL("no sides to make an adjacency for");
  const int count = _Sides.Size();
  // Six sides give 36 entries and 6 counts, all zero. The size is kept apart from _Sides, so that
  // a later change in the number of sides can be noticed.
  _SideAdjacency.assign(static_cast<std::size_t>(count * count), 0);
  _NeighbourCounts.assign(static_cast<std::size_t>(count), 0);
  _AdjacencySize = count;
  return S_OK;
}

// Clears the arrays in place when they already fit the number of sides, and makes them anew
// otherwise.
void VyrQelMsbVolAnalysis::ResetSideAdjacency()
{
  if (_Sides.IsEmpty())
    return;
  if (_AdjacencySize == _Sides.Size() && !_SideAdjacency.empty() && !_NeighbourCounts.empty())
  {
    std::fill(_SideAdjacency.begin(), _SideAdjacency.end(), 0);
    std::fill(_NeighbourCounts.begin(), _NeighbourCounts.end(), 0);
    return;
  }
  AllocateSideAdjacency();
}

// Marks two sides as adjacent when an exterior edge has a domain of each. Every domain along the
// boundaries must be in the domain map, or the computation fails.
HRESULT VyrQelMsbVolAnalysis::ComputeSideAdjacency()
{
  VYR_TRY(AllocateSideAdjacency());
  const int count = _AdjacencySize;
  for (int i = 0; i < _Sides.Size(); ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    if (!side || !side->GetExteriorEdges())
      continue;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    {
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      GetEdgeUses(object, first, second);
      VyrQelTopDomain* d1 = first ? first->GetDomain() : nullptr;
      VyrQelTopDomain* d2 = second ? second->GetDomain() : nullptr;
      // An edge with a domain on one side only, or with the same domain twice, joins no two sides.
      if (!d1 || !d2 || d1 == d2)
        continue;
      int a = -1;
      int b = -1;
      if (_DomainSides.Lookup(d1, a) < 0 || _DomainSides.Lookup(d2, b) < 0)
        return VYR_FAIL("a domain along a side's boundary belongs to no side");
      if (a < 0 || b < 0 || a >= count || b >= count)
        return VYR_FAIL("a domain is mapped to a side outside the adjacency");
      // Both directions are written, which keeps the matrix symmetric and lets each side's row be
      // read alone.
      for (const auto& [row, column] : {std::pair{a, b}, std::pair{b, a}})
      {
        unsigned char& entry = _SideAdjacency[static_cast<std::size_t>(row * count + column)];
        // The count rises only when the entry is first set, so two sides with several common edges
        // count once. In a box each of the six sides ends with 4.
        if (!entry)
        {
          entry = 1;
          ++_NeighbourCounts[static_cast<std::size_t>(row)];
        }
      }
    }
  }
  return S_OK;
}

int VyrQelMsbVolAnalysis::GetSideNeighbourCount(int side) const
{
  // The result is -1 both for an index out of range and for an adjacency that cannot be computed,
  // so it must not be used as a count untested.
  if (side < 0 || side >= _Sides.Size())
    return -1;
  // Counts made for another side count are stale: make them anew.
  if (_NeighbourCounts.empty() || _AdjacencySize != _Sides.Size())
    if (FAILED(const_cast<VyrQelMsbVolAnalysis*>(this)->ComputeSideAdjacency()))
      return -1;
  return _NeighbourCounts[static_cast<std::size_t>(side)];
}

// Gives the first side among the first count that is not adjacent to the given one. In a box four
// of the other five are adjacent, which leaves just the opposite one; with more sides there may be
// several and the lowest index wins.
int VyrQelMsbVolAnalysis::GetOppositeSide(int count, int side) const
{
  const int n = std::min(count, _AdjacencySize);
  if (_SideAdjacency.empty() || side < 0 || side >= _AdjacencySize || n < 1)
    return -1;
  for (int i = 0; i < n; ++i)
    if (i != side && !Adjacent(side, i))
      return i;
  return -1;
}

// ---- Corners ----------------------------------------------------------------------------------

HRESULT VyrQelMsbVolAnalysis::ComputeCornerVertices()
{
  // A list of two or more corners is taken as finished, so the corners are not computed again when
  // the sides change later.
  if (_CornerVertices.Size() > 1)
    return S_OK;
  // A vertex that is flat on one side is no corner for the whole region, even if another side has
  // a sharp angle there.
  VyrQelHashPTab flat;
  VyrQelListOfTopologicalObject candidates(1);
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side)
      return VYR_FAIL("a side of the analysis is missing");
    // A side without 1D sides yet finds its corners by its own angles; its 1D sides are then made
    // from the region's corners.
    const bool provisional = side->GetNumberOf1DSides() == 0 && SUCCEEDED(side->Build1DSides(0, 0, nullptr));
    VyrQelListOfTopologicalObject corners;
    side->GetCornerVertices(corners);
    // The provisional 1D sides served only to find the corners and are removed before the next
    // side is looked at.
    if (provisional)
      side->ClearSides1D();
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(corners))
    {
      if (!vertex)
        return VYR_FAIL("a side has a null corner vertex");
      if (flat.Locate(vertex))
        continue;
      double angle = 0.0;
      // An angle that cannot be computed is treated like a flat one, so the vertex is ruled out.
      if (FAILED(side->GetCornerAngle(vertex, angle)) || angle >= kFlatCornerLimit)
        flat.Insert(vertex);
      else
        candidates.Append(vertex);
    }
  }
  // The second pass is needed because a vertex may have become a candidate on one side before a
  // later side found it flat: 90 degrees on the first and 180 on the second must still drop it.
  for (VyrQelTopologicalObject* vertex : candidates)
    if (!flat.Locate(vertex))
      _CornerVertices.Append(vertex);
  return S_OK;
}

// Collects the vertices where exactly three sides meet, each with an angle of at most 160 degrees.
// In a plain box these are the 8 corners at 90 degrees. After a failure the list may already hold
// some vertices.
HRESULT VyrQelMsbVolAnalysis::ComputeSideVertices(VyrQelListOfTopologicalObject& vertices) const
{
  int edgeCount = 0;
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side)
      edgeCount += side->NumExteriorEdges();
  VyrQelHashPTab visited(edgeCount, 0);
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side || !side->GetExteriorEdges())
      continue;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      object->GetCurrentVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
      {
        if (!vertex || visited.Locate(vertex))
          continue;
        // Marked before the tests, so each vertex is judged once, from the first side that reaches
        // it.
        visited.Insert(vertex);
        // The current side is counted from the start, as the vertex ends one of its exterior
        // edges; the loop adds only the others.
        std::vector<VyrQelMsbSideDomain*> holding{side};
        for (auto* other : VyrTyped<VyrQelMsbSideDomain>(_Sides))
          if (other && other != side && other->HasVertex(vertex))
            holding.push_back(other);
        if (holding.size() > kSidesAtBlockCorner)
          return VYR_FAIL("more than three sides meet at a vertex");
        // Two sides meet all along a common edge, so such a vertex is ordinary and is passed over
        // without an error.
        if (holding.size() < kSidesAtBlockCorner)
          continue;
        for (VyrQelMsbSideDomain* meeting : holding)
        {
          double angle = 0.0;
          // One side that is too flat, or whose angle cannot be found, fails the whole computation
          // and not just this vertex.
          if (FAILED(meeting->GetCornerAngle(vertex, angle)) || angle > kSideVertexLimit)
            return VYR_FAIL("a side is too flat at a vertex where three sides meet");
        }
        // A list that must be unique is searched first, since the caller may have passed one that
        // already holds the vertex.
        if (!vertices.IsUnique() || vertices.Locate(vertex) == 0)
          vertices.Append(vertex);
      }
    }
  }
  return S_OK;
}
