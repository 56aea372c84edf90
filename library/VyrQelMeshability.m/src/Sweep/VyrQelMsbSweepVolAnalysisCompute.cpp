// The ways in to a sweep's source and target: the automatic computation with its angle retries and
// fall-backs, with the grouping of the region's domains into sides. The computations from given
// domains or from another technique are in VyrQelMsbSweepVolAnalysisGiven.cpp.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <memory>
#include <vector>

using VyrQelMsbSweep::Degrees;
using VyrQelMsbSweep::EndAreasTooFar;
using VyrQelMsbSweep::IsPlainEnd;
using VyrQelMsbSweep::RegionDomains;
using VyrQelMsbSweep::SideHasHole;

namespace {

constexpr double kRetryStepDegrees = 2.0;    // the tolerance of side growth around its limit
constexpr double kSecondFallbackDegrees = 160.0;
constexpr double kIdentifiedAreaRatio = 1.33;
constexpr double kThicknessTolerance = 0.02;  // of the target's thickness
constexpr double kThicknessRatio = 3.0;
constexpr double kThinRingFraction = 0.03;
constexpr double kLoopLengthsRatio = 1.02;
constexpr int kFewSides = 7;

// Copies of a grouping's sides, so that one can be put back after fall-backs rebuilt the array.
struct SavedGrouping
{
  std::vector<std::unique_ptr<VyrQelMsbSideDomain>> sides;
  int source = -1;
  int target = -1;
};

}  // namespace

HRESULT VyrQelMsbSweepVolAnalysis::Compute()
{
  if (!_TopManager)
    return VYR_FAIL("a sweep analysis without topology manager");
  _MeshedEnd = 0;
  _Identified = 0;
  _SourceIndex = -1;
  _TargetIndex = -1;
  _Grouped = 0;
  if (HasUnboundedEdge())
    return VYR_FAIL("an edge of the region has no usable pair of uses in it");

  unsigned char grouped = 0;
  const HRESULT first = ComputeWithAngleRetries(grouped);
  _Grouped = grouped;
  bool fallback = FAILED(first) || !BothEndsSet();
  int previousSource = -1;
  int previousTarget = -1;
  if (!fallback)
  {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    if (GetNumberOfSides() < kFewSides || !target || target->GetNumberOfLoops() > 1)
    {
      Dump();
      return S_OK;
    }
    // Many sides: the laterals must be about as high as the ends are thin, else the fall-backs judge.
    const double tolerance = kThicknessTolerance * target->GetMaxThickness();
    double lateralMin = 0.0;
    double lateralMax = 0.0;
    bool measured = false;
    for (int k = 0; k < GetNumberOfSides() && !measured; ++k)
    {
      VyrQelMsbSideDomain* side = Side(k);
      if (k == _SourceIndex || k == _TargetIndex || !side)
        continue;
      measured = SUCCEEDED(side->GetSideThickness(lateralMin, lateralMax, source, target, kThicknessRatio, tolerance));
    }
    if (measured && lateralMax < tolerance && kThicknessRatio * lateralMin > lateralMax)
    {
      Dump();
      return S_OK;
    }
    if (measured)
    {
      double sourceMin = 0.0;
      double sourceMax = 0.0;
      if (!source || FAILED(source->GetThinSideThickness(sourceMin, sourceMax, kThicknessRatio, DBL_MAX)) ||
          sourceMax > tolerance || sourceMax > kThicknessRatio * sourceMin ||
          (lateralMax > tolerance && sourceMax > lateralMax))
      {
        Dump();
        return S_OK;
      }
    }
    fallback = true;
    previousSource = _SourceIndex;
    previousTarget = _TargetIndex;
  }

  // The first grouping is kept aside: the fall-backs regroup, and a pair of indices means nothing
  // without the sides it was found on.
  SavedGrouping saved;
  if (previousSource != -1 && previousTarget != -1)
  {
    saved.source = previousSource;
    saved.target = previousTarget;
    for (int k = 0; k < GetNumberOfSides(); ++k)
      if (VyrQelMsbSideDomain* side = Side(k))
        saved.sides.push_back(std::make_unique<VyrQelMsbSideDomain>(*side));
  }

  _Identified = 1;
  HRESULT identified = IdentifyByEndClassification(_Grouped, previousSource, previousTarget);
  if (FAILED(identified))
    identified = IdentifyByTopology();
  if (SUCCEEDED(identified) && BothEndsSet())
  {
    Dump();
    return S_OK;
  }
  if (previousSource == -1 || previousTarget == -1)
  {
    if (VyrQelTraceServices::_MshRef)
      VyrQelTraceServices::_MshRef->TraPrint("Failed to identify source and target sides\n");
    return VYR_FAIL("no identification found a source and a target");
  }
  ClearSideDomains();
  for (std::unique_ptr<VyrQelMsbSideDomain>& side : saved.sides)
    _Sides.Append(side.release());
  _SourceIndex = saved.source;
  _TargetIndex = saved.target;
  VYR_TRY(RebuildDomainSideMap());
  VYR_TRY(ComputeSideAdjacency());
  Dump();
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithAngleRetries(unsigned char& grouped)
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  _RetryLower = 0;
  _RetryUpper = 0;
  VYR_TRY(GroupFacesIntoSides(grouped, _LowerAngle));
  const unsigned char retryLower = _RetryLower;
  const unsigned char retryUpper = _RetryUpper;
  HRESULT result = IdentifyFromSides();
  bool found = SUCCEEDED(result) && BothEndsSet();
  if (!found && retryLower)
  {
    ClearSideDomains();
    VYR_TRY(GroupFacesIntoSides(grouped, _LowerAngle - Degrees(kRetryStepDegrees)));
    result = IdentifyFromSides();
    found = SUCCEEDED(result) && BothEndsSet();
  }
  if (!found)
  {
    if (!retryUpper)
      return result;
    ClearSideDomains();
    VYR_TRY(GroupFacesIntoSides(grouped, _LowerAngle + Degrees(kRetryStepDegrees)));
    result = IdentifyFromSides();
    if (FAILED(result) || !BothEndsSet())
      return result;
  }
  if (EndAreasTooFar(Side(_SourceIndex), Side(_TargetIndex)))
    return VYR_FAIL("one sweep end is more than four times the other");
  return result;
}

HRESULT VyrQelMsbSweepVolAnalysis::GroupFacesIntoSides(unsigned char& grouped, double angle)
{
  if (!_Region)
    return E_UNEXPECTED;
  _SourceIndex = -1;
  _TargetIndex = -1;
  grouped = 0;
  const std::vector<VyrQelTopDomain*> domains = RegionDomains(_Region);
  VyrQelListOfTopologicalObject visited;
  VyrQelHashPTab visitedTable(static_cast<int>(domains.size()));

  const double limits[3] = {angle, _MidAngle, Degrees(kSecondFallbackDegrees)};
  double growth = angle;
  bool done = false;
  for (int attempt = 0; attempt < 3 && !done; ++attempt)
  {
    ClearSideDomains();
    visited.RemoveAll();
    visitedTable.Reset();
    _SourceIndex = -1;
    _TargetIndex = -1;
    unsigned char rejected = 0;
    unsigned char stop = 0;
    const HRESULT collected =
      CollectFlatDomainSides(visited, visitedTable, limits[attempt], _UpperAngle, 0, rejected, stop);
    const bool ends = BothEndsSet();
    bool touching = false;
    if (ends)
    {
      VyrQelMsbSideDomain* source = Side(_SourceIndex);
      VyrQelMsbSideDomain* target = Side(_TargetIndex);
      touching = source && target && source->CommonEdge(target);
    }
    if (SUCCEEDED(collected) && ((!ends && !stop) || (ends && !touching)))
    {
      growth = attempt == 0 ? angle : _SharpAngle;
      done = true;
      break;
    }
    const HRESULT failure = FAILED(collected) ? collected : E_FAIL;
    if (attempt == 2)
      return failure;
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    const bool singleEnds = ends && source && target && source->GetNumberOfDomains() == 1 &&
                            target->GetNumberOfDomains() == 1;
    if (rejected || (singleEnds && (touching || (FAILED(collected) && stop))))
      return failure;
  }

  for (VyrQelTopDomain* domain : domains)
    if (!visitedTable.Locate(domain))
      VYR_TRY(AddSideFromDomain(domain, growth, _UpperAngle, 0, visited, visitedTable));
  grouped = 1;
  if (BothEndsSet())
  {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    if (source && target && source->CommonEdge(target))
      return VYR_FAIL("the two ends of the grouping touch");
  }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::AddSideFromDomain(VyrQelTopDomain* domain, double firstAngle, double secondAngle,
                                                     int growthMode, VyrQelListOfTopologicalObject& visited,
                                                     VyrQelHashPTab& visitedTable)
{
  if (!domain)
    return E_INVALIDARG;
  auto grow = [&](double lower, VyrQelMsbSideDomain*& side) -> HRESULT {
    side = nullptr;
    VYR_TRY(MakeSideDomain(domain, lower, secondAngle, growthMode == 0 ? 1 : 0, &visited, side, 1));
    if (!side)
      return VYR_FAIL("a side grown from a domain is missing");
    if (side->RejectedNearMinimum())
      _RetryLower = 1;
    if (side->AcceptedNearMinimum())
      _RetryUpper = 1;
    return S_OK;
  };
  auto removeLast = [this](VyrQelMsbSideDomain* side) {
    _Sides.RemovePosition(_Sides.Size());
    delete side;
  };
  auto touchesEnds = [this](VyrQelMsbSideDomain* side) {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    return source && target && side->CommonEdge(source) && side->CommonEdge(target);
  };

  VyrQelMsbSideDomain* side = nullptr;
  VYR_TRY(grow(firstAngle, side));
  _Sides.Append(side);
  if (side->GetNumberOfLoops() < 3)
  {
    if (BothEndsSet() && !touchesEnds(side))
    {
      removeLast(side);
      if (firstAngle <= _SharpAngle)
        return VYR_FAIL("a lateral candidate does not run from source to target");
      VYR_TRY(grow(_SharpAngle, side));
      _Sides.Append(side);
      if (side->GetNumberOfLoops() > 2 || !touchesEnds(side))
      {
        removeLast(side);
        return VYR_FAIL("a lateral regrown at the fourth angle does not run from source to target");
      }
    }
  }
  else
  {
    const int index = _Sides.Size() - 1;
    if (_SourceIndex == -1)
      _SourceIndex = index;
    else if (_TargetIndex == -1)
    {
      _TargetIndex = index;
      VyrQelMsbSideDomain* source = Side(_SourceIndex);
      if (source && side->CommonEdge(source) && firstAngle < _MidAngle)
      {
        removeLast(side);
        VYR_TRY(grow(_MidAngle, side));
        _Sides.Append(side);
        if (side->GetNumberOfLoops() < 3)
          _TargetIndex = -1;
        else if (side->CommonEdge(source))
        {
          removeLast(side);
          _TargetIndex = -1;
          return VYR_FAIL("a target regrown at the third angle still touches the source");
        }
      }
    }
    else
      return VYR_FAIL("a third end side among the grouped sides");
  }
  const VyrQelListOfTopologicalObject* domains = side->GetDomains();
  if (domains)
    for (VyrQelTopologicalObject* member : *domains)
    {
      if (visitedTable.Insert(member) < 0)
        return VYR_FAIL("a grown domain could not be marked visited");
      visited.Append(member);
    }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::AddSideFromSeed(VyrQelTopDomain* seed, double firstAngle, double secondAngle,
                                                   int growthMode, VyrQelListOfTopologicalObject& visited,
                                                   VyrQelHashPTab& visitedTable, unsigned char& rejected,
                                                   unsigned char& stop)
{
  if (!seed)
    return E_INVALIDARG;
  VyrQelMsbSideDomain* side = nullptr;
  const HRESULT grown = MakeSideDomain(seed, firstAngle, secondAngle, growthMode == 0 ? 1 : 0, &visited, side, 1);
  // A side that cannot start from its seed is deleted by the growth; it reports no stop of its own.
  (void)stop;
  if (FAILED(grown) || !side)
    return FAILED(grown) ? grown : E_OUTOFMEMORY;
  if (side->RejectedNearMinimum())
    _RetryLower = 1;
  if (side->AcceptedNearMinimum())
    _RetryUpper = 1;
  _Sides.Append(side);
  const int index = _Sides.Size() - 1;
  if (side->GetNumberOfLoops() < 3)
  {
    if (side->GetNumberOfLoops() == 1 && BothEndsSet() && !TouchesSourceAndTarget(side))
    {
      rejected = 1;
      return VYR_FAIL("a flat lateral does not touch both ends");
    }
  }
  else if (_SourceIndex == -1)
    _SourceIndex = index;
  else if (_TargetIndex == -1)
    _TargetIndex = index;
  else
  {
    rejected = 1;
    return VYR_FAIL("a third flat end side");
  }
  if (const VyrQelListOfTopologicalObject* domains = side->GetDomains())
    for (VyrQelTopologicalObject* member : *domains)
    {
      if (visitedTable.Insert(member) < 0)
        return VYR_FAIL("a grown domain could not be marked visited");
      visited.Append(member);
    }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::CheckIdentifiedEnds(HRESULT identified)
{
  if (FAILED(identified))
    return identified;
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!BothEndsSet() || !source || !target)
    return VYR_FAIL("the identification left an end unset");
  if (source->BoundedByConcaveEdge(_UpperAngle, _AngleCache) || target->BoundedByConcaveEdge(_UpperAngle, _AngleCache))
    return VYR_FAIL("an end has a concave boundary edge");
  if (_RespectTopology)
    for (int k = 0; k < GetNumberOfSides(); ++k)
    {
      VyrQelMsbSideDomain* side = Side(k);
      if (k != _SourceIndex && k != _TargetIndex && side && (side->HasFreeEdgeEnd() || SideHasHole(side)))
        return VYR_FAIL("a lateral has a dangling edge or a hole");
    }
  return S_OK;
}

void VyrQelMsbSweepVolAnalysis::OrientIdentifiedEnds()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!source || !target)
    return;
  if (!source->IsMixedInterface() && !target->IsMixedInterface() && (!_RespectTopology || IsPlainEnd(source)))
  {
    const double sourceMeshed = GetGuideFaceRatio(source);
    const double targetMeshed = GetGuideFaceRatio(target);
    if (sourceMeshed > 0.0 || targetMeshed > 0.0)
      _MeshedEnd = 1;
    if (sourceMeshed != targetMeshed)
    {
      if (targetMeshed > sourceMeshed)
        SwapEnds();
      return;
    }
  }
  OrientSourceTarget();
  const double a = source->GetArea();
  const double b = target->GetArea();
  if (a > kIdentifiedAreaRatio * b || b > kIdentifiedAreaRatio * a)
    _QualityLevel = 0;
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyByTopology()
{
  if (!_Region)
    return E_UNEXPECTED;
  ClearSideDomains();
  _SourceIndex = -1;
  _TargetIndex = -1;
  const std::vector<VyrQelTopDomain*> domains = RegionDomains(_Region);
  VyrQelListOfTopologicalObject visited;
  VyrQelHashPTab visitedTable(static_cast<int>(domains.size()));
  unsigned char rejected = 0;
  unsigned char stop = 0;
  VYR_TRY(CollectFlatDomainSides(visited, visitedTable, _MidAngle, _UpperAngle, 1, rejected, stop));
  if (!BothEndsSet() && stop)
    return VYR_FAIL("the flat sides stopped before both ends were found");
  if (BothEndsSet())
  {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    if (source && target && source->CommonEdge(target))
      return VYR_FAIL("the flat ends touch");
  }
  for (VyrQelTopDomain* domain : domains)
    if (!visitedTable.Locate(domain))
      VYR_TRY(AddSideFromDomain(domain, _MidAngle, _UpperAngle, 1, visited, visitedTable));
  VYR_TRY(RebuildDomainSideMap());
  VYR_TRY(ComputeSideAdjacency());

  // The rules by side count; with respect of topology they also swap a composite target away.
  const HRESULT identified = IdentifyBySideCount();
  VYR_TRY(CheckIdentifiedEnds(identified));
  OrientIdentifiedEnds();
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyByEndClassification(unsigned char grouped, int previousSource,
                                                               int previousTarget)
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  VYR_TRY(RebuildDomainSideMap());
  VyrQelListOfTopologicalObject domains;
  for (int k = 0; k < GetNumberOfSides(); ++k)
    if (VyrQelMsbSideDomain* side = Side(k))
      if (const VyrQelListOfTopologicalObject* members = side->GetDomains())
        domains.Append(*members);

  double shortestWidth = DBL_MAX;
  double longestWidth = -1.0;
  double longestLength = 0.0;
  if (AreRingSidesThin(domains, shortestWidth, longestWidth, kThinRingFraction, kThicknessRatio, longestLength) &&
      !grouped)
  {
    VyrQelHashPTab placed(domains.Size());
    for (VyrQelTopologicalObject* domain : domains)
      placed.Insert(domain);
    VYR_TRY(CreateUnplacedSideDomains(domains, placed, longestLength));
  }

  const int n = GetNumberOfSides();
  std::vector<int> marks(static_cast<size_t>(n), 0);
  VYR_TRY(ClassifyEndSides(marks, kThicknessRatio, shortestWidth, longestWidth));
  std::vector<double> areas;
  std::vector<double> thicknesses;
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (side && marks[k] == static_cast<int>(SideMark::Lateral))
    {
      areas.push_back(side->GetArea());
      thicknesses.push_back((side->GetMinThickness() + side->GetMaxThickness()) / 2.0);
    }
  }
  if (FAILED(MarkLateralsByThickness(marks, previousSource, previousTarget, kThicknessRatio, areas, thicknesses)))
    return VYR_FAIL("the lateral bands could not be marked");
  if (!CheckEndAreas(marks, areas, thicknesses))
    return VYR_FAIL("the end areas do not fit the lateral bands");

  VyrQelMsbSideDomain* first = nullptr;
  VyrQelMsbSideDomain* second = nullptr;
  VYR_TRY(RegroupEndSides(marks, first, second));
  if (!first || !second)
  {
    delete first;
    delete second;
    return VYR_FAIL("the end sides could not be regrouped");
  }
  std::unique_ptr<VyrQelMsbSideDomain> endA(first);
  std::unique_ptr<VyrQelMsbSideDomain> endB(second);
  if (_MeshedEnd)
  {
    const double previous = GetGuideFaceRatio(Side(previousSource));
    const double meshedA = GetGuideFaceRatio(endA.get());
    const double meshedB = GetGuideFaceRatio(endB.get());
    if (meshedA <= previous && meshedB <= previous)
      return VYR_FAIL("the regrouped ends hold fewer meshed domains than the first source");
    if (meshedB > meshedA)
      std::swap(endA, endB);
  }

  // The array becomes the laterals in their order, then the two new ends.
  VyrQelArrayOfPtr rebuilt;
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (k < static_cast<int>(marks.size()) && marks[k] == static_cast<int>(SideMark::Lateral))
      rebuilt.Append(side);
    else
      delete side;
  }
  _Sides.RemoveAll();
  _Sides.Append(rebuilt);
  ResetSideAdjacency();
  const VyrQelMsbSideDomain* firstEnd = endA.get();
  _Sides.Append(endA.release());
  _Sides.Append(endB.release());
  // From here the new ends belong to the array; a failure below removes them again.
  auto dropNewEnds = [this](HRESULT failure) {
    for (int k = 0; k < 2 && _Sides.Size() > 0; ++k)
    {
      delete static_cast<VyrQelMsbSideDomain*>(_Sides.GetLast());
      _Sides.RemovePosition(_Sides.Size());
    }
    _SourceIndex = -1;
    _TargetIndex = -1;
    ResetSideAdjacency();
    return failure;
  };
  HRESULT step = RebuildDomainSideMap();
  if (SUCCEEDED(step))
    step = ComputeSideAdjacency();
  if (FAILED(step))
    return dropNewEnds(step);
  const HRESULT identified = IdentifyBySideCount();
  step = CheckIdentifiedEnds(identified);
  if (FAILED(step))
    return dropNewEnds(step);

  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (source && target)
  {
    const double a = source->GetArea();
    const double b = target->GetArea();
    if (a > kIdentifiedAreaRatio * b || b > kIdentifiedAreaRatio * a)
      return dropNewEnds(VYR_FAIL("the regrouped ends differ too much in area"));
  }
  const double sourceMeshed = GetGuideFaceRatio(source);
  const double targetMeshed = GetGuideFaceRatio(target);
  // The more meshed end is the source; ends meshed alike leave it to the first of the two new ends,
  // whichever of them the identification by side count took.
  if (sourceMeshed > 0.0 || targetMeshed > 0.0)
  {
    if (targetMeshed > sourceMeshed || (targetMeshed == sourceMeshed && target == firstEnd))
      SwapEnds();
  }
  else
    OrientSourceTarget();
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::CreateUnplacedSideDomains(const VyrQelListOfTopologicalObject& domains,
                                                             VyrQelHashPTab& placed, double& longestLength)
{
  if (!_Region)
    return E_UNEXPECTED;
  // The domains already in sides bound every new side; each new side adds its own.
  VyrQelListOfTopologicalObject excluded(domains);
  for (VyrQelTopDomain* domain : RegionDomains(_Region))
  {
    if (placed.Locate(domain))
      continue;
    if (FAILED(CreateSideDomain(domain, &excluded, 1)))
      return VYR_FAIL("a side could not be made on an unplaced domain");
    auto* side = static_cast<VyrQelMsbSideDomain*>(_Sides.GetLast());
    if (!side)
      continue;
    if (const VyrQelListOfTopologicalObject* members = side->GetDomains())
      for (VyrQelTopologicalObject* member : *members)
      {
        placed.Insert(member);
        if (!excluded.Contains(member))
          excluded.Append(member);
      }
    if (side->GetNumberOfLoops() > 2)
    {
      longestLength = std::max(longestLength, side->GetLengthExteriorEdges());
      continue;
    }
    if (side->GetNumberOfLoops() != 2 || side->IsFlatRingCached())
      continue;
    double first = 0.0;
    double second = 0.0;
    if (FAILED(side->GetTwoLoopsLength(first, second)))
      continue;
    if (first > kLoopLengthsRatio * second || second > kLoopLengthsRatio * first)
      continue;
    VyrQelListOfTopologicalObject regionDomains;
    for (VyrQelTopDomain* member : RegionDomains(_Region))
      regionDomains.Append(member);
    double shortestWidth = DBL_MAX;
    double longestWidth = -1.0;
    if (CheckSideAgainstLength(side, regionDomains, shortestWidth, longestWidth, kThinRingFraction,
                               kThicknessRatio, longestLength))
      return VYR_FAIL("an unplaced ring is too thin for its length");
  }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyBySideCount()
{
  const int n = GetNumberOfSides();
  HRESULT identified = S_OK;
  switch (n)
  {
  case 3:
    identified = IdentifyThreeSides();
    break;
  case 4:
    identified = IdentifyFourSides();
    break;
  case 5:
    identified = IdentifyFiveSides();
    break;
  case 6:
    identified = IdentifySixSides();
    break;
  default:
    identified = IdentifyManySides();
    break;
  }
  if (!_RespectTopology || FAILED(identified))
    return identified;
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!target)
    return identified;
  if (target->GetNumberOfDomains() >= 2 || target->HasInternalEdges() || SideHasHole(target))
  {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    if (!source || source->GetNumberOfDomains() != 1 || source->HasInternalEdges())
      return VYR_FAIL("with respect of topology neither end is a plain single domain");
    SwapEnds();
  }
  return identified;
}
