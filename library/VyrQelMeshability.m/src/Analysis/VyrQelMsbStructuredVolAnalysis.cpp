// The structured analysis of a volume: its computation, the grouping of its domains into sides, and
// the 1D sides and their classification. The structured sides are in
// VyrQelMsbStructuredVolAnalysisSides.cpp.
#include "VyrQelMsbStructuredVolAnalysis.h"

#include "VyrFace.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Serves as the lower bound both for the domains of the region and for the sides of a grouping.
constexpr int kMinRegionDomains = 4;
constexpr int kBlockSides = 6;
constexpr int kQuadNeighbours = 4;
constexpr int kSidesAtCorner = 3;
constexpr double kSmoothGroupingMin = 150.0 * kDegree;  // a first grouping this smooth inside is kept at once
constexpr double kGroupingPreference = 10.0 * kDegree;  // the first grouping's margin over the second
constexpr double kLoopEdgeLimit = 150.0 * kDegree;      // a sharper loop edge: no block, unless preferred

using VyrQelMsbWalks::EndOf;
using VyrQelMsbWalks::StartOf;

// Refuses a closed edge too: with the same vertex at both ends it cannot tell which way a loop
// runs.
bool HasTwoEnds(const VyrQelTopEdge* edge)
{
  return edge && StartOf(edge) && EndOf(edge) && StartOf(edge) != EndOf(edge);
}

bool Touches(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  return vertex && (StartOf(edge) == vertex || EndOf(edge) == vertex);
}

}  // namespace

VyrQelMsbStructuredVolAnalysis::VyrQelMsbStructuredVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                               unsigned char respectTopology)
  : VyrQelMsbVolAnalysis(topManager, region, respectTopology)
{
}

VyrQelMsbStructuredVolAnalysis::~VyrQelMsbStructuredVolAnalysis() = default;

void VyrQelMsbStructuredVolAnalysis::Dump() const
{
  // Prints only for an active trace and a mappable or midpoint result, so a region that was not
  // recognised leaves no output here.
  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  if (!trace || !trace->IsActive() || !_Region || !_Region->GetVolume() || !_Region->GetVolume()->GetVyrVolume())
    return;
  if (_Result != Result::Mappable && _Result != Result::Midpoint)
    return;
  const auto tag = static_cast<int>(_Region->GetVolume()->GetVyrVolume()->GetTag());
  if (_Result == Result::Mappable)
    trace->TraPrint("Structured Region tag: %d, Mappable region, Number of sides: %d\n", tag, _Sides.Size());
  else
    trace->TraPrint("Structured Region tag: %d, Mid-Point meshable region, Number of sides: %d\n", tag,
                    _Sides.Size());
  for (int i = 0; i < _Sides.Size(); ++i)
  {
    const VyrQelMsbSideDomain* side = Side(i);
    if (!side || !side->GetDomains())
      continue;
    for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(*side->GetDomains()))
    {
      if (!domain || !domain->IsActive())
        continue;
      for (const VyrQelTopFace* face : VyrTyped<const VyrQelTopFace>(domain->GetFaces()))
      {
        if (face && face->IsActive() && face->GetVyrFace())
          trace->TraPrint("Side %d: Face tag: %d \n", i + 1, static_cast<int>(face->GetVyrFace()->GetTag()));
      }
    }
  }
}

// ---- Compute ----------------------------------------------------------------------------------

HRESULT VyrQelMsbStructuredVolAnalysis::Compute()
{
  if (!_TopManager || !_Region || _Region->GetNumberOfDomains() < kMinRegionDomains)
    return VYR_FAIL("a structured block needs a region of at least four domains");
  if (HasUnboundedEdge())
    return VYR_FAIL("an edge of the region has no use in it");
  // ClassifySides returns S_OK early for a shape it turns down and leaves _Result alone, so the
  // negative answer has to be in place beforehand.
  _Result = Result::NotStructured;
  VYR_TRY(BuildSides());
  VYR_TRY(ComputeSideAdjacency());
  VYR_TRY(BuildAll1DSides());
  if (_NeighbourCounts.empty())
    return VYR_FAIL("the sides have no neighbour counts");
  _Prism = false;

  const int count = _Sides.Size();
  const auto neighbours = [this](int side) { return _NeighbourCounts[static_cast<std::size_t>(side)]; };
  // Tests for the neighbour pattern of a prism. Six sides need four neighbours each. Any other
  // count needs two caps that touch all the remaining sides: with five sides, three have four
  // neighbours and two have 5 - 2 = 3.
  bool shaped = count > kMinRegionDomains;
  int quads = 0;
  for (int i = 0; i < count && shaped; ++i)
  {
    if (count == kBlockSides)
      shaped = neighbours(i) == kQuadNeighbours;
    else
      shaped = neighbours(i) == kQuadNeighbours || neighbours(i) == count - 2;
    quads += neighbours(i) == kQuadNeighbours ? 1 : 0;
  }
  // Six sides are left out because there count - 2 is also four, so caps and flanks cannot be told
  // apart by their neighbours.
  if (shaped && count != kBlockSides)
    shaped = quads == count - 2;
  if (shaped)
    for (int i = 0; i < count; ++i)
    {
      // Only a cap can qualify the prism. With six sides any side may play that part, so none is
      // skipped.
      if (count != kBlockSides && neighbours(i) != count - 2)
        continue;
      VyrQelMsbSideDomain* cap = Side(i);
      if (!cap)
        return VYR_FAIL("a cap side is missing");
      const bool single = cap->GetDomains() && cap->GetDomains()->Size() == 1;
      // One suitable cap is enough: either it is a single domain, or it has no mixed interface and
      // the topology need not be respected.
      if (single || (!cap->IsMixedInterface() && !_RespectTopology))
      {
        _Prism = true;
        break;
      }
    }

  VYR_TRY(ClassifySides());
  ComputeCornerVertices();
  Dump();
  return S_OK;
}

// ---- Groupings --------------------------------------------------------------------------------

void VyrQelMsbStructuredVolAnalysis::ClearGrouping()
{
  // The corners go together with the sides, so that a new attempt cannot pick up vertices found
  // for the previous one.
  ClearSideDomains();
  // Corners belong to one grouping: the next finds its own.
  _CornerVertices.RemoveAll();
}

// Tries a grouping into six sides, then a general one, and keeps the better. A very smooth first
// grouping is taken at once; otherwise it is set aside while the second is built, and comes back
// if the second fails or has a clearly smaller minimum angle.
HRESULT VyrQelMsbStructuredVolAnalysis::BuildSides()
{
  using Ladder = std::vector<std::pair<double, double>>;
  // However its attempts failed, a ladder that found no grouping answers E_FAIL.
  const auto tryLadder = [this](const Ladder& ladder, bool six) {
    for (const auto& [grow, attach] : ladder)
    {
      ClearGrouping();
      const HRESULT hr = six ? GroupIntoSixSides(grow, attach) : GroupIntoSides(grow, attach);
      if (SUCCEEDED(hr))
        return hr;
    }
    // The last failed rung may have left some sides behind, so they are cleared before the failure
    // is reported.
    ClearGrouping();
    return VYR_FAIL("no grouping of the region's domains makes a block");
  };

  unsigned char flag = 0;
  bool first = false;
  double firstMinimum = 0.0;
  if (_Region && SUCCEEDED(CheckBoundaryMaterialAngles(flag)))
  {
    const Ladder six{{_LowerAngle - kDegree, _SharpAngle},
                     {_LowerAngle + kDegree, _SharpAngle},
                     {150.0 * kDegree, 140.0 * kDegree},
                     {_SharpAngle, 110.0 * kDegree}};
    if (SUCCEEDED(tryLadder(six, true)))
    {
      first = true;
      double maximum = 0.0;
      VYR_TRY(GetMinMaxMaterialAngle(firstMinimum, maximum));
      if (firstMinimum > kSmoothGroupingMin && maximum < _UpperAngle)
        return S_OK;
    }
  }

  // Stays empty if there was no first grouping; the paths below that restore it are taken only
  // when first is set.
  SideState saved;
  VyrQelArrayOfPtr savedCorners;
  if (first)
  {
    VYR_TRY(CopySideState(saved));
    savedCorners = _CornerVertices;
    // The list must be emptied before ClearGrouping runs, or the clearing would reach the side
    // domains that the saved state has taken over.
    _Sides.RemoveAll();  // the saved state owns them now
  }
  ClearGrouping();
  // Clears the second attempt before putting the first one back, with its corners, so the two
  // never mix.
  const auto restoreFirst = [&]() {
    ClearGrouping();
    RestoreSideState(saved);
    _CornerVertices = std::move(savedCorners);
    return S_OK;
  };

  if (!_Region)
  {
    DiscardSideState(saved);
    return E_UNEXPECTED;
  }
  HRESULT second = CheckBoundaryMaterialAngles(flag);
  if (SUCCEEDED(second))
  {
    const Ladder general{{_LowerAngle + 2.0 * kDegree, _SharpAngle},
                         {_LowerAngle - 2.0 * kDegree, _SharpAngle},
                         {150.0 * kDegree, 140.0 * kDegree},
                         {_SharpAngle, 110.0 * kDegree}};
    second = tryLadder(general, false);
  }
  // With a first grouping in hand a failed second one is no error. Without it, the failure goes to
  // the caller.
  if (FAILED(second))
    return first ? restoreFirst() : second;
  if (!first)
    return S_OK;

  double secondMinimum = 0.0;
  double maximum = 0.0;
  if (FAILED(GetMinMaxMaterialAngle(secondMinimum, maximum)))
  {
    DiscardSideState(saved);
    return VYR_FAIL("the angles of the second grouping cannot be measured");
  }
  // The second grouping wins unless it is clearly worse. Minimum angles of 140 and 125 degrees
  // differ by 15, more than the margin of 10, and restore the first; 140 and 135 keep the second.
  if (firstMinimum - secondMinimum > kGroupingPreference)
    return restoreFirst();
  DiscardSideState(saved);
  return S_OK;
}

// Opens a new side for each domain not yet taken until there are six, then has to fit the
// remaining domains into those. The result must have exactly six sides, and each must be mappable.
HRESULT VyrQelMsbStructuredVolAnalysis::GroupIntoSixSides(double growAngle, double attachAngle)
{
  if (!_Region)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopDomain*> domains = ActiveRegionDomains();
  // The table and the list hold the same taken domains: the table answers the lookups here, while
  // the list is handed to each new side domain. Both must be kept in step.
  VyrQelHashPTab taken(_Region->GetVolume() ? _Region->GetVolume()->GetNumberOfFaces() : 0, 0);
  VyrQelListOfTopologicalObject takenList(1);

  for (std::size_t d = 0; d < domains.size(); ++d)
  {
    VyrQelTopDomain* domain = domains[d];
    if (taken.Locate(domain))
      continue;
    unsigned char attached = 0;
    // Skipped while there are fewer than six sides, so the early domains go straight to
    // CreateSideFromSeed. It repeats only after another domain has attached, and the supply of
    // untaken domains bounds that.
    while (_Sides.Size() == kBlockSides && !attached)
    {
      VYR_TRY(AttachDomainToSide(domain, attachAngle, taken, takenList, attached));
      if (attached)
        break;
      // Another domain that attaches may open the way for this one.
      bool other = false;
      for (std::size_t e = d + 1; e < domains.size() && !other; ++e)
      {
        if (taken.Locate(domains[e]))
          continue;
        unsigned char added = 0;
        VYR_TRY(AttachDomainToSide(domains[e], attachAngle, taken, takenList, added));
        other = added != 0;
      }
      if (other)
        continue;
      // Reached when no untaken domain attaches any more. Only the first side whose minimum angle
      // exceeds the sharp angle is tried for a split.
      for (int i = 0; i < _Sides.Size(); ++i)
        if (Side(i) && Side(i)->GetMinimumAngle() > _SharpAngle)
        {
          unsigned char changed = 0;
          // A side that stays whole keeps its domains.
          if (SUCCEEDED(SplitSide(i, _SharpAngle, changed)) && changed)
          {
            delete Side(i);
            // Positions in the list count from one, while Side counts from zero. Removing an entry
            // shifts the indices after it, so the map from domains to sides is rebuilt.
            _Sides.RemovePosition(i + 1);
            VYR_TRY(RebuildDomainSideMap());
          }
          break;
        }
      break;
    }
    if (!attached)
    {
      if (_Sides.Size() > kBlockSides - 1)
        return VYR_FAIL("a seventh side would be needed");
      VYR_TRY(CreateSideFromSeed(domain, growAngle, _UpperAngle, taken, takenList));
    }
    else if (_Sides.Size() > kBlockSides)
    {
      return VYR_FAIL("more than six sides");
    }
  }
  // Running out of domains early can leave fewer than six sides, which is a failure too.
  if (_Sides.Size() != kBlockSides)
    return VYR_FAIL("the grouping did not give six sides");
  VYR_TRY(BuildAll1DSides());
  for (int i = 0; i < _Sides.Size(); ++i)
    if (!IsMappableSide(Side(i)))
      return VYR_FAIL("a side of six is not mappable");
  return S_OK;
}

// Lets each domain not yet taken seed a side of its own, with no fixed number of sides but at
// least four and no more than the side limit.
HRESULT VyrQelMsbStructuredVolAnalysis::GroupIntoSides(double growAngle, double attachAngle)
{
  if (!_Region)
    return E_UNEXPECTED;
  VyrQelHashPTab taken(_Region->GetVolume() ? _Region->GetVolume()->GetNumberOfFaces() : 0, 0);
  VyrQelListOfTopologicalObject takenList(1);
  for (VyrQelTopDomain* domain : ActiveRegionDomains())
  {
    if (taken.Locate(domain))
      continue;
    if (_Sides.Size() >= _SideLimit)
    {
      unsigned char attached = 0;
      VYR_TRY(AttachDomainToSide(domain, attachAngle, taken, takenList, attached));
      return VYR_FAIL("the side limit is reached with domains left over");
    }
    VYR_TRY(CreateSideFromSeed(domain, growAngle, _UpperAngle, taken, takenList));
  }
  if (_Sides.Size() < kMinRegionDomains)
    return VYR_FAIL("fewer than four sides");
  VYR_TRY(BuildAll1DSides());
  // The adjacency has to be computed for this grouping before the loop below asks for neighbour
  // counts.
  VYR_TRY(ComputeSideAdjacency());
  for (int i = 0; i < _Sides.Size(); ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    // A side with four 1D sides must be mappable; one with another number is judged together with
    // its neighbour count.
    const bool passes = side && (side->GetNumberOf1DSides() == 4 ? IsMappableSide(side)
                                                                 : IsStructuredSide(side, GetSideNeighbourCount(i)));
    if (!passes)
      return VYR_FAIL("a side is neither mappable nor structured");
  }
  return S_OK;
}

// Keeps the order of the region, which decides which domains become seeds first. Without a region
// the list is empty.
std::vector<VyrQelTopDomain*> VyrQelMsbStructuredVolAnalysis::ActiveRegionDomains() const
{
  std::vector<VyrQelTopDomain*> domains;
  const int count = _Region ? _Region->GetNumberOfDomains() : 0;
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = _Region->GetDomain(i, orientation);
    if (domain && domain->IsActive())
      domains.push_back(domain);
  }
  return domains;
}

// Grows a side around the seed in up to three attempts, each made only if the one before gave more
// than one loop. The finished side goes into _Sides and its domains are entered as taken, so that
// they seed no further side.
HRESULT VyrQelMsbStructuredVolAnalysis::CreateSideFromSeed(VyrQelTopDomain* seed, double growAngle,
                                                           double upperAngle, VyrQelHashPTab& taken,
                                                           VyrQelListOfTopologicalObject& takenList)
{
  if (!seed)
    return E_INVALIDARG;
  // The last try, at the upper angle alone, lets tiny domains join their large neighbours.
  const auto grow = [&](double minimum, double maximum, unsigned char areaRule) {
    return std::unique_ptr<VyrQelMsbSideDomain>(
        NewSideDomain(seed, &takenList, minimum, maximum, areaRule, 2));
  };
  std::unique_ptr<VyrQelMsbSideDomain> side = grow(growAngle, upperAngle, 0);
  if (!side)
    return VYR_FAIL("no side grows from the seed");
  // A retry at the sharp angle is pointless if the first attempt already used it, as happens on
  // the last rung of both ladders.
  if (side->GetNumberOfLoops() > 1 && growAngle != _SharpAngle)
  {
    side = grow(_SharpAngle, upperAngle, 0);
    if (!side)
      return VYR_FAIL("no side grows from the seed at 120 degrees");
  }
  if (side->GetNumberOfLoops() > 1)
  {
    side = grow(upperAngle, upperAngle, 1);
    if (!side)
      return VYR_FAIL("no side grows from the seed at the upper angle");
    if (side->GetNumberOfLoops() > 1)
      return VYR_FAIL("the side grown from the seed is a ring");
  }
  // Read before the append, the size is the index the new side will have, and the domains are
  // registered under it.
  const int index = _Sides.Size();
  VyrQelMsbSideDomain* added = side.get();
  // Ownership passes to _Sides here; the plain pointer taken above serves for the rest of the
  // method.
  VYR_TRY(_Sides.Append(side.release()));
  VYR_TRY(RegisterSideDomains(added, index));
  if (added->GetDomains())
    for (VyrQelTopologicalObject* domain : *added->GetDomains())
    {
      if (taken.Insert(domain) < 0)
        return VYR_FAIL("a domain of a new side could not be entered as taken");
      takenList.Append(domain);
    }
  return S_OK;
}

// Checks each domain on the region's boundary against the sharp angle and stops at the first
// failure. The flags of the single checks are dropped; callers go by the returned code.
HRESULT VyrQelMsbStructuredVolAnalysis::CheckBoundaryMaterialAngles(unsigned char& flag)
{
  flag = 0;
  if (!_Region)
    return E_UNEXPECTED;
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(_Region->CreateTopBoundaryIterator(1));
  if (!boundary)
    return VYR_FAIL("the region's boundary cannot be walked");
  for (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr); object;
       object = boundary->Next(nullptr, nullptr))
  {
    unsigned char smooth = 0;
    unsigned char near = 0;
    unsigned char reflex = 0;
    VYR_TRY(CheckDomainHoleAngles(static_cast<VyrQelTopDomain*>(object), _SharpAngle, smooth, near, reflex));
  }
  return S_OK;
}

// ---- 1D sides and classification ------------------------------------------------------------

HRESULT VyrQelMsbStructuredVolAnalysis::BuildAll1DSides()
{
  if (_Sides.Size() < kMinRegionDomains)
    return E_UNEXPECTED;
  VYR_TRY(ComputeCornerVertices());
  VyrQelListOfTopologicalObject corners;
  for (void* vertex : _CornerVertices)
    corners.Append(vertex);
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    VYR_TRY(BuildSide1DSidesFromCorners(side, corners));
  return S_OK;
}

// Walks the exterior loop once and collects the block corners in loop order, since they are where
// Build1DSides divides the loop.
HRESULT VyrQelMsbStructuredVolAnalysis::BuildSide1DSidesFromCorners(VyrQelMsbSideDomain* side,
                                                                    const VyrQelListOfTopologicalObject& corners)
{
  if (!side || !side->GetExteriorEdges() || side->GetExteriorEdges()->Size() < 3)
    return E_UNEXPECTED;
  const VyrQelListOfTopologicalObject& loop = *side->GetExteriorEdges();
  const auto* first = static_cast<const VyrQelTopEdge*>(loop.GetFastAt(0));
  const auto* last = static_cast<const VyrQelTopEdge*>(loop.GetFastAt(loop.Size() - 1));
  if (!HasTwoEnds(first) || !HasTwoEnds(last))
    return VYR_FAIL("a loop end edge lacks two distinct ends");

  const bool startShared = Touches(last, StartOf(first));
  const bool endShared = Touches(last, EndOf(first));
  // Starts at the vertex that the first edge shares with the last. For edges AB, BC, CD, DA that
  // is A, and the walk then visits B, C, D and A, so each vertex is met once however the first
  // edge is stored.
  VyrQelTopVertex* current = startShared && !endShared ? StartOf(first) : EndOf(first);
  VyrQelListOfTopologicalObject found;
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(loop))
  {
    if (!HasTwoEnds(edge))
      return VYR_FAIL("a loop edge lacks two distinct ends");
    // Moves to the far end of the edge, whichever way it is oriented. This relies on consecutive
    // edges of the loop sharing a vertex.
    current = current == StartOf(edge) ? EndOf(edge) : StartOf(edge);
    if (corners.Locate(current) > 0)
      found.Append(current);
  }
  if (found.Size() < 3)
    return VYR_FAIL("a side has fewer than three block corners");
  return side->Build1DSides(found);
}

// Decides between mappable and midpoint meshable. A shape that does not qualify returns S_OK with
// _Result unchanged, while an error code is kept for sides that are missing or unfit and for a
// count out of range.
HRESULT VyrQelMsbStructuredVolAnalysis::ClassifySides()
{
  const int count = _Sides.Size();
  if (count < kMinRegionDomains || count > _SideLimit)
    return VYR_FAIL("the side count is outside the structured range");
  if (_SideAdjacency.empty() || _NeighbourCounts.empty())
    return E_UNEXPECTED;

  VyrQelListOfTopologicalObject corners(1);
  VYR_TRY(CollectCornerVertices(corners));
  for (const VyrQelTopVertex* vertex : VyrTyped<const VyrQelTopVertex>(corners))
  {
    int holding = 0;
    for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
      holding += side && side->IsCornerVertex(vertex) ? 1 : 0;
    // A block corner joins exactly three sides. A vertex where four meet, like the tip of a square
    // pyramid, rules the region out without an error.
    if (holding != kSidesAtCorner)
      return S_OK;
  }

  bool allFour = true;
  for (int i = 0; i < count; ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    if (!side)
      return VYR_FAIL("a side to classify is missing");
    if (side->HasIsolatedVertex() || side->HasFreeEdgeEnd())
      return VYR_FAIL("a side has an isolated vertex or a free edge end");
    const bool four = side->GetNumberOf1DSides() == 4;
    allFour = allFour && four;
    // Only a mixed interface has to pass this test, and failing it is an error rather than a plain
    // negative answer.
    if (side->IsMixedInterface() &&
        !(four ? IsMappableSide(side) : IsStructuredSide(side, GetSideNeighbourCount(i))))
      return VYR_FAIL("a mixed interface side is not structured");
  }

  // An edge at 160 degrees is too flat to separate two sides under the usual limit of 150, but
  // passes if _Preferred raises the limit to 180.
  const double loopLimit = _Preferred ? kPi : kLoopEdgeLimit;
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side->GetExteriorEdges())
      return S_OK;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    {
      double angle = 0.0;
      if (FAILED(GetMaterialAngle(edge, angle)) || angle > loopLimit)
        return S_OK;
    }
  }

  for (int i = 0; i < count; ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    const int neighbours = GetSideNeighbourCount(i);
    if (neighbours == kQuadNeighbours)
    {
      int level = kBestQuality;
      if (!IsQuadSide(side, 0, level))
        return S_OK;
      // The worst side sets the quality of the whole region, so the level can only go down here.
      _QualityLevel = std::min(_QualityLevel, level);
    }
    else if (!IsQuadSideAt(side, neighbours))
    {
      return S_OK;
    }
  }

  // Six sides with four 1D sides each give a mappable region. A triangular prism has two caps with
  // three, so it becomes midpoint meshable.
  _Result = allFour ? Result::Mappable : Result::Midpoint;
  // A midpoint region may not claim the best quality, even if its quad sides reached it.
  if (_Result == Result::Midpoint && _QualityLevel == kBestQuality)
    _QualityLevel = kBestQuality - 1;
  return S_OK;
}

// Gathers the corners of the sides into one list, passing over missing sides.
HRESULT VyrQelMsbStructuredVolAnalysis::CollectCornerVertices(VyrQelListOfTopologicalObject& corners)
{
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
    if (side)
      side->GetCornerVertices(corners);
  return S_OK;
}
