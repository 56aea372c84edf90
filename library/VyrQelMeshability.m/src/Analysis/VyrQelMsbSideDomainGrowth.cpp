// A side domain grows from its seed across the edges whose material angle inside the region lies in
// [minimum, maximum], then across nearly flat edges; or it is given its domains. Also its stores,
// its edge tables and the material-angle queries over its edges.
#include "VyrQelMsbSideDomain.h"

#include "VyrFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxGrowthCapacity = 64;    // the first allocation of a growth, at most
constexpr int kInnerContour = 0x200000;   // status bit of a contour that is a hole of its domain
constexpr double kRecheckMargin = 0.0872664;  // 5 degrees beyond a limit: look at the edges one by one
constexpr double kTinyGrowthFactor = 5.0;     // a tiny domain takes neighbours up to five times its area
constexpr double kFlatLow = 3.054326;         // 175 degrees
constexpr double kFlatHigh = 3.228859;        // 185 degrees
constexpr int kDefaultEdgeTableSize = 32;

VyrQelTopManager* ManagerOf(const VyrQelTopologicalObject* object)
{
  return object ? object->GetTopManager() : nullptr;
}

// The active domain contours of a domain.
std::vector<VyrQelTopDomainContour*> ActiveContours(const VyrQelTopDomain* domain)
{
  // A null domain or a failed query gives an empty list, so the walks below simply pass over such
  // a domain instead of stopping.
  std::vector<VyrQelTopDomainContour*> contours;
  VyrQelListOfTopologicalObject list;
  if (!domain || FAILED(domain->GetActiveContours(list)))
    return contours;
  // The dimension is tested before the cast, because the list holds plain topological objects and
  // the static_cast itself checks nothing.
  for (VyrQelTopologicalObject* object : list)
    if (object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour && object->IsActive())
      contours.push_back(static_cast<VyrQelTopDomainContour*>(object));
  return contours;
}

}  // namespace

VyrQelMsbSideDomain::VyrQelMsbSideDomain(double minimumAngle, double maximumAngle, VyrQelTopRegion* region)
  : _Region(region), _MinimumAngle(minimumAngle), _MaximumAngle(maximumAngle)
{
}

// The default range is 135 to 210 degrees, held in radians (about 2.356 to 3.665) like the angles
// compared with it.
VyrQelMsbSideDomain::VyrQelMsbSideDomain(VyrQelTopRegion* region)
  : VyrQelMsbSideDomain(std::numbers::pi * 135.0 / 180.0, std::numbers::pi * 210.0 / 180.0, region)
{
}

VyrQelMsbSideDomain::VyrQelMsbSideDomain(const VyrQelMsbSideDomain& other)
  : _Region(other._Region), _MinimumAngle(other._MinimumAngle), _MaximumAngle(other._MaximumAngle),
    _NumberOfLoops(other._NumberOfLoops), _BoundedByConcaveEdge(other._BoundedByConcaveEdge),
    _HasNonManifoldVertex(other._HasNonManifoldVertex), _ExamineOnce(other._ExamineOnce), _AreaRule(0),
    _AreaRatio(kAreaRatio), _RingState(other._RingState), _DomainOrientations(other._DomainOrientations),
    _MinThickness(other._MinThickness), _MaxThickness(other._MaxThickness), _AngleTolerance(other._AngleTolerance),
    _RejectedNearMinimum(other._RejectedNearMinimum), _AcceptedNearMinimum(other._AcceptedNearMinimum)
{
  // A store that the source never allocated stays null here too; the methods below read a null
  // store as "not set up yet", which differs from an empty one.
  if (other._Domains)
    _Domains = std::make_unique<VyrQelListOfTopologicalObject>(*other._Domains);
  if (other._DomainTable)
    _DomainTable = std::make_unique<VyrQelHashPTab>(*other._DomainTable);
  if (other._TinyDomains)
    _TinyDomains = std::make_unique<VyrQelHashPTab>(*other._TinyDomains);
  if (other._Edges)
    _Edges = std::make_unique<VyrQelListOfTopologicalObject>(*other._Edges);
  if (other._EdgeTable)
    _EdgeTable = std::make_unique<VyrQelHashPTab>(*other._EdgeTable);
  if (other._ExteriorEdges)
    _ExteriorEdges = std::make_unique<VyrQelListOfTopologicalObject>(*other._ExteriorEdges);
  // The wires are cloned, not shared, so each side has wire objects of its own and clearing the 1D
  // sides of one leaves those of the other alone.
  for (const VyrQelTopWire* wire : VyrTyped<const VyrQelTopWire>(other._Sides1D))
    _Sides1D.Append(wire->Clone(0, 0));
  _AreaRule = other._AreaRule;
  _AreaRatio = other._AreaRatio;
}

VyrQelMsbSideDomain::~VyrQelMsbSideDomain()
{
  ClearSides1D();
}

// ---- Stores -----------------------------------------------------------------------------------

HRESULT VyrQelMsbSideDomain::AllocateData(int capacity)
{
  // Stores that exist are emptied and reused, so a growth starts from nothing. The capacity counts
  // only when the table is first made and is ignored afterwards.
  if (_Domains)
    _Domains->RemoveAll();
  else
    _Domains = std::make_unique<VyrQelListOfTopologicalObject>();
  if (_DomainTable)
    _DomainTable->Reset();
  else
    _DomainTable = std::make_unique<VyrQelHashPTab>(capacity, 0);
  if (_ExteriorEdges)
    _ExteriorEdges->RemoveAll();
  else
    _ExteriorEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  if (_ExteriorVertexTable)
    _ExteriorVertexTable->Reset();
  return S_OK;
}

int VyrQelMsbSideDomain::GrowthCapacity(const VyrQelTopDomain* seed) const
{
  // Counts the domains of the region or, without a region, walks the domains of the seed's
  // manager. A region of 12 domains gives 12 and one of 500 gives 64; with neither region nor
  // manager the result is 0.
  int count = 0;
  if (_Region)
    count = _Region->GetNumberOfDomains();
  else if (VyrQelTopManager* manager = ManagerOf(seed))
    for (VyrQelTopologicalObject* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
      ++count;
  return std::min(count, kMaxGrowthCapacity);
}

HRESULT VyrQelMsbSideDomain::AddDomain(VyrQelTopDomain* domain)
{
  // AllocateData has to run first, since this method never creates the stores.
  if (!_Domains || !_DomainTable)
    return E_UNEXPECTED;
  if (!domain)
    return VYR_FAIL("a null domain cannot join a side");
  // The list keeps the order of arrival and the table answers membership. Both must receive the
  // same domains, so a duplicate stops here with success and neither store changes.
  if (_DomainTable->IsIn(domain))
    return S_OK;
  _DomainTable->Insert(domain);
  _Domains->Append(domain);
  return S_OK;
}

double VyrQelMsbSideDomain::MaterialAngle(VyrQelTopEdge* edge, VyrQelMapPtrToDouble& cache,
                                          unsigned char volumeFallback) const
{
  // An angle that cannot be measured joins nothing and flags nothing.
  double angle = 0.0;
  if (FAILED(VyrQelMsbServices::GetMaterialAngle(edge, _Region, angle, cache, volumeFallback)))
    return 0.0;
  return angle;
}

double VyrQelMsbSideDomain::Deviation(double angle) const
{
  if (angle < _MinimumAngle)
    return _MinimumAngle - angle;
  if (angle > _MaximumAngle)
    return angle - _MaximumAngle;
  return std::abs(angle - (_MinimumAngle + _MaximumAngle) / 2.0);
}

// ---- Growth -----------------------------------------------------------------------------------

HRESULT VyrQelMsbSideDomain::Init(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers,
                                  VyrQelMapPtrToDouble& cache)
{
  // A null seed counts as success and leaves the side as it was, whereas SetFaceAndExtendAll
  // answers E_INVALIDARG for it.
  if (!seed)
    return S_OK;
  VyrQelTopManager* manager = ManagerOf(seed);
  if (!manager)
    return VYR_FAIL("the seed of a side has no topology manager");
  // The current key serves as the "already seen" mark on domains. It has to be reserved before the
  // barriers are marked, and the scope exit releases it on every return path, including a failed
  // growth.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });
  // Barriers get the same mark as visited domains. Both extension passes skip a marked neighbour,
  // so the growth stops at a barrier without needing a separate test.
  if (barriers)
    for (VyrQelTopologicalObject* barrier : *barriers)
      if (barrier)
        barrier->SetCurrentKey();
  return SetFaceAndExtend(seed, cache);
}

HRESULT VyrQelMsbSideDomain::SetFaceAndExtend(VyrQelTopDomain* seed, VyrQelMapPtrToDouble& cache)
{
  // Marks domains with the current key without reserving it, so the caller must hold the
  // reservation for the Domain dimension, as Init does.
  VYR_TRY(AllocateData(GrowthCapacity(seed)));
  ClearSides1D();
  if (_AreaRule && !_TinyDomains)
    _TinyDomains = std::make_unique<VyrQelHashPTab>();
  VYR_TRY(AddDomain(seed));

  // Depth first from the seed across the edges whose angle is admitted.
  std::vector<VyrQelTopDomain*> stack;
  // The stores were emptied just above, so this loop finds the seed alone. Marking it keeps the
  // growth from entering it again through a neighbour.
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    object->SetCurrentKey();
    stack.push_back(object);
  }
  VyrQelListOfTopologicalObject accepted;
  bool failed = false;
  while (!stack.empty() && !failed)
  {
    VyrQelTopDomain* domain = stack.back();
    stack.pop_back();
    for (VyrQelTopDomainContour* contour : ActiveContours(domain))
      if (FAILED(ExtendToFaceNgbrs(contour, domain, accepted, cache, stack)))
      {
        failed = true;  // ends this pass; the flat pass and the loops still follow
        break;
      }
  }

  // Then across nearly flat edges from the domains accepted by angle.
  stack.clear();
  // Only domains let in by their angle start this pass; the seed and those let in by the area rule
  // or the recheck do not. For a range of 90 to 170 degrees, an edge of 180 is refused by the
  // first pass, being 10 degrees over and so beyond the recheck margin, yet it is crossed here.
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(accepted))
    stack.push_back(object);
  failed = false;
  while (!stack.empty() && !failed)
  {
    VyrQelTopDomain* domain = stack.back();
    stack.pop_back();
    for (VyrQelTopDomainContour* contour : ActiveContours(domain))
      if (FAILED(ExtendToFlatNgbrs(contour, domain, cache, stack)))
      {
        failed = true;
        break;
      }
  }

  // The loops come first because CheckForConcaveEdge reads the exterior edges, which ResetLoops
  // empties before it calls BuildLoops. An edge left over from an earlier growth could otherwise
  // set the flag.
  VYR_TRY(ResetLoops());
  if (!_BoundedByConcaveEdge)
    CheckForConcaveEdge(cache);
  return S_OK;
}

VyrQelTopDomain* VyrQelMsbSideDomain::DomainAcross(VyrQelTopEdgeUse* use, const VyrQelTopDomain* domain) const
{
  VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
  // An edge without a second use, a use without a domain, and a seam with the same domain on both
  // sides lead nowhere. A non-null result therefore also promises that the use and its edge are
  // not null, and ExtendToFaceNgbrs relies on that.
  if (!other || !use->GetEdge() || !use->GetDomain() || !other->GetDomain() || use->GetDomain() == other->GetDomain())
    return nullptr;
  // Either use may be the one on the far side, so the domain that differs from the given one is
  // returned.
  return use->GetDomain() != domain ? use->GetDomain() : other->GetDomain();
}

bool VyrQelMsbSideDomain::IsTiny(const VyrQelTopDomain* domain) const
{
  return _TinyDomains && domain && _TinyDomains->IsIn(domain);
}

HRESULT VyrQelMsbSideDomain::JudgedAngle(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                         VyrQelTopDomain* neighbour, VyrQelTopEdgeUse* use, VyrQelMapPtrToDouble& cache,
                                         double& angle)
{
  if (!_ExamineOnce)
  {
    // In this mode each edge is judged by itself, so a neighbour refused across one edge can still
    // be accepted across another.
    angle = MaterialAngle(use->GetEdge(), cache);
    return S_OK;
  }
  // Judged once, by the common edge that lies furthest from the admitted range.
  VyrQelListOfTopologicalObject common;
  GetCommonEdges(domain, neighbour, contour, use, common);
  // There is no angle to judge without a common edge. The error goes back through
  // ExtendToFaceNgbrs and ends the pass by angle.
  if (common.IsEmpty())
    return E_UNEXPECTED;
  return GetWorstMatAngle(common, angle, cache);
}

// Called only with an angle outside the admitted range. A failure ends the whole pass by angle,
// while success merely leaves the neighbour to the area rule and the recheck.
HRESULT VyrQelMsbSideDomain::RefuseOutside(VyrQelTopDomainContour* contour, double& angle, bool& innerScanned,
                                           VyrQelMapPtrToDouble& cache)
{
  const bool inner = (contour->GetStatus() & kInnerContour) != 0;
  if (angle > _MaximumAngle)
  {
    if (_ExamineOnce && (_RingState == 0 || inner))
      return VYR_FAIL("a concave edge cuts a ring side or a hole of its domain");
    return S_OK;
  }
  // Reached only by angles below the minimum, as larger ones returned above. With a minimum of 135
  // degrees and a tolerance of 1, an angle of 134.5 sets the flag and 133 does not.
  if (angle > _MinimumAngle - _AngleTolerance)
    _RejectedNearMinimum = 1;
  // The flag belongs to the caller and lasts for one walk of the contour, so a hole with many
  // refused edges is scanned once instead of once per edge.
  if (inner && !innerScanned)
  {
    // A hole whose every edge is sharp makes the side a flat ring; the last angle read is kept.
    innerScanned = true;
    bool aboveMinimum = false;
    // A single edge above the minimum proves that the hole is not sharp all round, so the scan
    // stops there.
    for (int k = 0; k < contour->GetNumberOfComponents() && !aboveMinimum; ++k)
      if (VyrQelTopEdgeUse* holeUse = contour->GetComponentAt(k); holeUse && holeUse->GetEdge())
      {
        angle = MaterialAngle(holeUse->GetEdge(), cache);
        aboveMinimum = angle > _MinimumAngle;
      }
    if (!aboveMinimum)
      _RingState = 0;
  }
  return S_OK;
}

bool VyrQelMsbSideDomain::AreaRuleAccepts(VyrQelTopDomain* domain, VyrQelTopDomain* neighbour)
{
  if (!_AreaRule || !_TinyDomains)
    return false;
  const double area = domain->GetArea();
  const double neighbourArea = neighbour->GetArea();
  // A domain already known as tiny takes a neighbour of less than five times its own area: an area
  // of 2 takes 9 but refuses 10. The neighbour then becomes tiny as well, so the next step
  // compares with the neighbour's area and not with that of the first domain.
  if (_TinyDomains->IsIn(domain))
  {
    if (kTinyGrowthFactor * area <= neighbourArea)
      return false;
    _TinyDomains->Insert(neighbour);
    return true;
  }
  // The domain is tiny beside its neighbour. With a ratio of 0.01, areas of 1 and 200 give 2 > 1,
  // so the neighbour joins. Only the domain is recorded as tiny, so the large neighbour does not
  // pass on the five times rule.
  if (_AreaRatio * neighbourArea > area)
  {
    _TinyDomains->Insert(domain);
    return true;
  }
  // The opposite case: the neighbour is tiny beside the domain. It is recorded, so when its own
  // turn comes it is held to the five times rule above.
  if (_AreaRatio * area > neighbourArea)
  {
    _TinyDomains->Insert(neighbour);
    return true;
  }
  return false;
}

bool VyrQelMsbSideDomain::RecheckAccepts(VyrQelTopDomainContour* contour, VyrQelTopDomain* neighbour,
                                         VyrQelTopEdge* edge, double angle, VyrQelMapPtrToDouble& cache)
{
  // The margin is measured from the limit that was exceeded. With a maximum of 210 degrees, 214 is
  // looked at again and 216 is not.
  const bool nearRange = angle > _MaximumAngle ? angle - _MaximumAngle < kRecheckMargin
                                                : _MinimumAngle - angle < kRecheckMargin;
  // A neighbour of one face across an edge of one component has nothing finer to measure, so the
  // first judgement stands.
  if (!nearRange || (neighbour->GetNumberOfFaces(1) <= 1 && edge->GetNumberOfComponents() <= 1))
    return false;
  // One edge at a time: a composite edge or a many-faced neighbour may hide an admitted angle.
  VyrQelListOfTopologicalObject bordering;
  GetEdgesWithNgbr(contour, neighbour, bordering);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(bordering))
  {
    // One edge inside the range is enough to accept the neighbour, and here both limits themselves
    // are admitted.
    const double single = MaterialAngle(object, cache, 1);
    if (single >= _MinimumAngle && single <= _MaximumAngle)
      return true;
  }
  return false;
}

HRESULT VyrQelMsbSideDomain::ExtendToFaceNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                               VyrQelListOfTopologicalObject& accepted, VyrQelMapPtrToDouble& cache,
                                               std::vector<VyrQelTopDomain*>& stack)
{
  if (!_Domains || !_DomainTable)
    return VYR_FAIL("a side without stores cannot grow");
  bool innerScanned = false;
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopDomain* neighbour = DomainAcross(use, domain);
    // Skips barriers, domains already in the side and, when neighbours are examined once, those
    // refused earlier.
    if (!neighbour || neighbour->HasCurrentKey())
      continue;
    // Marked before it is judged, so a refusal holds for the rest of the growth and the neighbour
    // is not measured again from another edge or domain.
    if (_ExamineOnce)
      neighbour->SetCurrentKey();
    double angle = 0.0;
    VYR_TRY(JudgedAngle(contour, domain, neighbour, use, cache, angle));

    bool byAngle = false;
    // This must come before the acceptance test, because it may fail the pass, update the ring
    // state and replace the angle that RecheckAccepts is given.
    if (angle > _MaximumAngle || angle < _MinimumAngle)
      VYR_TRY(RefuseOutside(contour, angle, innerScanned, cache));
    else
    {
      byAngle = true;
      if (angle < _MinimumAngle + _AngleTolerance)
        _AcceptedNearMinimum = 1;
    }
    // The order matters: AreaRuleAccepts records tiny domains as it decides, and the short circuit
    // keeps it from running for a neighbour already accepted by angle. The recheck, which measures
    // more edges, comes last.
    const bool accept = byAngle || AreaRuleAccepts(domain, neighbour) ||
                        RecheckAccepts(contour, neighbour, use->GetEdge(), angle, cache);
    if (!accept)
      continue;
    // Marked only once accepted, so a refused neighbour stays open to a later edge with a better
    // angle.
    if (!_ExamineOnce)
      neighbour->SetCurrentKey();
    VYR_TRY(AddDomain(neighbour));
    stack.push_back(neighbour);
    // Only these become starting points of the flat pass.
    if (byAngle)
      accepted.Append(neighbour);
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::ExtendToFlatNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                               VyrQelMapPtrToDouble& cache, std::vector<VyrQelTopDomain*>& stack)
{
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
    if (!other || !use->GetEdge())
      continue;
    VyrQelTopDomain* neighbour = use->GetDomain() != domain ? use->GetDomain() : other->GetDomain();
    // The key is still reserved from the first pass, so barriers stay closed here, and so do
    // neighbours that were examined once and refused.
    if (!neighbour || neighbour == domain || IsIn(neighbour) || neighbour->HasCurrentKey())
      continue;
    const double angle = MaterialAngle(use->GetEdge(), cache);
    // Both limits are exclusive and do not depend on the range of the side. An angle that could
    // not be measured reads as 0 and is never crossed.
    if (angle > kFlatLow && angle < kFlatHigh)
    {
      VYR_TRY(AddDomain(neighbour));
      stack.push_back(neighbour);
      neighbour->SetCurrentKey();
    }
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::SetFaceAndExtendAll(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers)
{
  if (!seed)
    return E_INVALIDARG;
  VyrQelTopManager* manager = ManagerOf(seed);
  if (!manager)
    return E_UNEXPECTED;
  // No angle is measured in this growth: it takes every domain that can be reached from the seed
  // without passing through a barrier.
  VYR_TRY(AllocateData(GrowthCapacity(seed)));
  ClearSides1D();
  VYR_TRY(AddDomain(seed));
  if (_AreaRule && !_TinyDomains)
    _TinyDomains = std::make_unique<VyrQelHashPTab>();
  {
    // The reservation is confined to this block, so the key is released before the loops are
    // rebuilt below.
    manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
    const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });
    if (barriers)
      for (VyrQelTopologicalObject* barrier : *barriers)
        if (barrier)
          barrier->SetCurrentKey();
    std::vector<VyrQelTopDomain*> stack;
    for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*_Domains))
    {
      object->SetCurrentKey();
      stack.push_back(object);
    }
    while (!stack.empty())
    {
      VyrQelTopDomain* domain = stack.back();
      stack.pop_back();
      for (VyrQelTopDomainContour* contour : ActiveContours(domain))
        for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
        {
          VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
          VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
          if (!other)
            continue;
          // On a seam both uses lie in the same domain, so this yields the domain itself; it
          // already carries the key and is skipped by the next test.
          VyrQelTopDomain* neighbour = use->GetDomain() != domain ? use->GetDomain() : other->GetDomain();
          if (!neighbour || neighbour->HasCurrentKey() || IsIn(neighbour))
            continue;
          neighbour->SetCurrentKey();
          VYR_TRY(AddDomain(neighbour));
          stack.push_back(neighbour);
        }
    }
  }
  return ResetLoops();
}

// ---- Explicit sets ----------------------------------------------------------------------------

bool VyrQelMsbSideDomain::IsConnected() const
{
  // Floods from the first domain and compares the number reached with the number held. With A
  // beside B and C apart, two of three are reached and the answer is false. An empty side is not
  // connected, a single domain is.
  const int count = GetNumberOfDomains();
  if (count == 1)
    return true;
  if (count == 0)
    return false;
  VyrQelTopManager* manager = ManagerOf(_Domains->GetAt(0));
  if (!manager)
    return false;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });
  std::vector<VyrQelTopDomain*> stack{static_cast<VyrQelTopDomain*>(_Domains->GetAt(0))};
  stack.back()->SetCurrentKey();
  // The first domain is marked and counted before the walk, since the loop counts only the
  // neighbours it enters.
  int reached = 1;
  while (!stack.empty())
  {
    VyrQelTopDomain* domain = stack.back();
    stack.pop_back();
    for (VyrQelTopDomainContour* contour : ActiveContours(domain))
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
        if (!other)
          continue;
        VyrQelTopDomain* neighbour = use->GetDomain() != domain ? use->GetDomain() : other->GetDomain();
        // The walk stays inside the side: two members that touch only through a domain outside it
        // do not count as connected.
        if (!neighbour || !IsIn(neighbour) || neighbour->HasCurrentKey())
          continue;
        neighbour->SetCurrentKey();
        ++reached;
        stack.push_back(neighbour);
      }
  }
  return reached == count;
}

HRESULT VyrQelMsbSideDomain::SetFaces(const VyrQelListOfTopologicalObject& domains)
{
  if (domains.IsEmpty())
    return E_INVALIDARG;
  // Stores that already exist are not emptied, so the given domains join those the side holds, and
  // the connectivity test below covers them all.
  if (!_Domains || !_DomainTable || !_ExteriorEdges)
    AllocateData(domains.Size());
  if (!_Domains || !_DomainTable)
    return E_UNEXPECTED;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
    VYR_TRY(AddDomain(object));
  // On this failure the domains stay in the stores and the loops are not rebuilt.
  if (!IsConnected())
    return VYR_FAIL("the domains of a side are not connected");
  return ResetLoops();
}

HRESULT VyrQelMsbSideDomain::SetFacesFromVyrFaces(VyrQelTopManager* topManager, VyrQelPath* path)
{
  // The stores must have been allocated before this call; unlike SetFaces, it does not create
  // them.
  if (!_Domains || !_DomainTable)
    return E_UNEXPECTED;
  _Domains->RemoveAll();
  _DomainTable->Reset();
  VYR_TRY(VyrQelMsbServices::GetTopDomainsFromVyrFaces(topManager, path, _Cells, *_Domains));
  // The service fills the list directly and bypasses AddDomain, so the table has to be brought
  // into step here or membership tests would miss these domains.
  for (VyrQelTopologicalObject* domain : *_Domains)
    if (domain)
      _DomainTable->Insert(domain);
  BuildEdgeTables();
  ResetLoops();
  // The vertex table is collected from the exterior edges, so it has to follow ResetLoops, which
  // renews them.
  BuildVertexTable();
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::AddFace(VyrQelTopDomain* domain)
{
  if (!_Domains || !_DomainTable)
    VYR_TRY(AllocateData(1));
  // Only records the domain. Loops and exterior edges are left as they are, while the overload
  // with a cache rebuilds them and updates the concave flag.
  return AddDomain(domain);
}

HRESULT VyrQelMsbSideDomain::AddFace(VyrQelTopDomain* domain, VyrQelMapPtrToDouble& cache)
{
  if (!_Domains || !_DomainTable || !_ExteriorEdges)
    VYR_TRY(AllocateData(1));
  ClearSides1D();
  if (IsIn(domain))
    return S_OK;
  // Fails for a null domain, which the call to GetEdges further down relies on.
  VYR_TRY(AddDomain(domain));
  if (_BoundedByConcaveEdge && _RingState == 0)
    return VYR_FAIL("a domain cannot join a flat ring bounded by a concave edge");
  VYR_TRY(ResetLoops());
  // The flag only ever goes from unset to set here, so once it is set no angle needs measuring.
  // Otherwise the edges of the new domain alone are tried, and the first one above the maximum
  // settles it.
  if (!_BoundedByConcaveEdge)
  {
    VyrQelListOfTopologicalObject edges;
    domain->GetEdges(edges, 1, 2);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      if (MaterialAngle(edge, cache) > _MaximumAngle)
      {
        _BoundedByConcaveEdge = 1;
        break;
      }
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::ResetLoops()
{
  // The 1D sides are made from exterior edges, so they are dropped along with them. The count and
  // the edges are cleared before BuildLoops runs, and its result is the result of this method.
  ClearSides1D();
  _NumberOfLoops = 0;
  if (_ExteriorEdges)
    _ExteriorEdges->RemoveAll();
  return BuildLoops();
}

// ---- Edge and vertex tables -------------------------------------------------------------------

void VyrQelMsbSideDomain::BuildEdgeTables()
{
  if (!_Domains || (_ExteriorEdges && _ExteriorEdges->IsEmpty()))
    return;
  // Used only when the table is first made: 10 exterior edges ask for 20 places, and 32 are asked
  // for when there is no list of exterior edges.
  const int size = _ExteriorEdges ? 2 * _ExteriorEdges->Size() : kDefaultEdgeTableSize;
  if (_Edges)
    _Edges->RemoveAll();
  else
    _Edges = std::make_unique<VyrQelListOfTopologicalObject>();
  if (_EdgeTable)
    _EdgeTable->Reset();
  else
    _EdgeTable = std::make_unique<VyrQelHashPTab>(size, 0);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    VyrQelListOfTopologicalObject edges;
    domain->GetEdges(edges, 1, 2);
    // An edge between two domains of the side is met once from each; the table keeps it from
    // entering the list twice.
    for (VyrQelTopologicalObject* edge : edges)
      if (edge && !_EdgeTable->IsIn(edge))
      {
        _EdgeTable->Insert(edge);
        _Edges->Append(edge);
      }
  }
}

void VyrQelMsbSideDomain::BuildVertexTable()
{
  // Emptied before the early return, so a side that has lost its exterior edges ends with an empty
  // table and not with old vertices.
  if (_ExteriorVertexTable)
    _ExteriorVertexTable->Reset();
  if (!_ExteriorEdges || _ExteriorEdges->IsEmpty())
    return;
  if (!_ExteriorVertexTable)
    _ExteriorVertexTable = std::make_unique<VyrQelHashPTab>(_ExteriorEdges->Size(), 0);
  CollectExteriorVertices(*_ExteriorVertexTable);
}

HRESULT VyrQelMsbSideDomain::BuildCells()
{
  // S_FALSE is a success code, so a caller testing with FAILED sees no error for a side without
  // domains.
  if (!_Domains)
    return S_FALSE;
  VyrQelHashPTab seen;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
    {
      // A face met more than once gives a single cell.
      if (!face || seen.IsIn(face))
        continue;
      seen.Insert(face);
      VyrFace* cell = face->GetVyrFace();
      if (!cell)
        return VYR_FAIL("a face of a side has no geometric face");
      _Cells.Append(cell);
    }
  return S_OK;
}

// ---- Material angles --------------------------------------------------------------------------

void VyrQelMsbSideDomain::CheckForConcaveEdge(VyrQelMapPtrToDouble& cache)
{
  if (_BoundedByConcaveEdge || !_ExteriorEdges)
    return;
  // Reads the exterior edges as they stand, so the loops must be up to date. The flag is only set
  // here, never cleared, and an angle equal to the maximum does not count as concave.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
    if (MaterialAngle(edge, cache) > _MaximumAngle)
    {
      _BoundedByConcaveEdge = 1;
      return;
    }
}

bool VyrQelMsbSideDomain::BoundedByConcaveEdge(double limit, VyrQelMapPtrToDouble& cache)
{
  if (!_ExteriorEdges)
    return false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
    if (MaterialAngle(edge, cache) > limit)
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasExteriorEdgeAbove(double limit, VyrQelMapPtrToDouble& cache)
{
  // Differs from BoundedByConcaveEdge only when there is no list of exterior edges: that method
  // answers false, this one true.
  return !_ExteriorEdges || BoundedByConcaveEdge(limit, cache);
}

double VyrQelMsbSideDomain::GetMaxExteriorMatAngle(VyrQelMapPtrToDouble& cache)
{
  // The result is 0 for a side without exterior edges, and an edge that cannot be measured adds
  // nothing, as it reads as 0 as well.
  double largest = 0.0;
  if (_ExteriorEdges)
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
      largest = std::max(largest, MaterialAngle(edge, cache));
  return largest;
}

HRESULT VyrQelMsbSideDomain::GetInternalMatAngleRange(double& minimum, double& maximum, VyrQelMapPtrToDouble& cache)
{
  // Both ends start at 180 degrees, so the range always contains it: internal angles of 150 and
  // 170 give 150 to 180. A single domain gives 180 for both. An edge that cannot be measured reads
  // as 0 and pulls the minimum down to 0.
  minimum = std::numbers::pi;
  maximum = std::numbers::pi;
  if (GetNumberOfDomains() == 1)
    return S_OK;
  VyrQelListOfTopologicalObject internal;
  VYR_TRY(GetInternalEdges(internal));
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
  {
    const double angle = MaterialAngle(edge, cache);
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
  }
  return S_OK;
}

bool VyrQelMsbSideDomain::HasInternalEdgeBelow(double limit, VyrQelMapPtrToDouble& cache)
{
  VyrQelListOfTopologicalObject internal;
  if (FAILED(GetInternalEdges(internal)))
    return false;
  // An edge that cannot be measured reads as 0 and therefore counts as below any positive limit.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
    if (MaterialAngle(edge, cache) < limit)
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasInternalEdgeOutside(double low, double high, VyrQelMapPtrToDouble& cache)
{
  if (GetNumberOfDomains() <= 1)
    return false;
  VyrQelListOfTopologicalObject internal;
  if (FAILED(GetInternalEdges(internal)))
    return false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
  {
    double angle = 0.0;
    // The service is called directly so that a failed measurement can be told from a real angle.
    // Through MaterialAngle it would read as 0 and pass for an angle below the low limit; here it
    // ends the search with false.
    if (FAILED(VyrQelMsbServices::GetMaterialAngle(edge, _Region, angle, cache, 0)))
      return false;
    if (angle < low || angle > high)
      return true;
  }
  return false;
}

HRESULT VyrQelMsbSideDomain::GetWorstMatAngle(const VyrQelListOfTopologicalObject& edges, double& angle,
                                              VyrQelMapPtrToDouble& cache)
{
  if (edges.IsEmpty())
    return E_UNEXPECTED;
  // A deviation is never negative, so -1 marks "none yet" and the first edge always sets the
  // angle. On a tie the earlier edge is kept.
  double worst = -1.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    const double value = MaterialAngle(edge, cache);
    const double deviation = Deviation(value);
    if (worst < 0.0 || deviation > worst)
    {
      worst = deviation;
      angle = value;
    }
  }
  return S_OK;
}
