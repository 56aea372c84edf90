// The fall-backs of the sweep identification: sides grown from domains bounded by sharp edges, the
// classification of every side as end or lateral by its shape and its propagation, the thinness of
// ring sides, the consistency of the end areas, and the regrouping of all end candidates into two
// end sides.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRingDistanceThreshold = 1.5;  // distance ratio of a ring near its inner vertices
constexpr int kMinExteriorEdges = 4;
constexpr double kEqualLoops = 0.02;            // ring loops within 2 percent of each other
constexpr double kLongSideRatio = 0.99;         // of the longest length: a side this long raises it
constexpr int kMaxSplitSides = 4;
constexpr double kFourthAngle = 120.0 * kPi / 180.0;

enum Mark : int { Undecided = 0, End = 1, Lateral = 2 };

bool LoopsWithin(double first, double second, double fraction)
{
  return std::fabs(first - second) <= fraction * std::max(first, second);
}

}  // namespace

HRESULT VyrQelMsbSweepVolAnalysis::CollectFlatDomainSides(const VyrQelListOfTopologicalObject& domains,
                                                          VyrQelHashPTab& placed, double angle,
                                                          double secondAngle, unsigned char growthMode,
                                                          unsigned char& rejected, unsigned char& stop)
{
  if (!_Region)
    return VYR_FAIL("flat domain sides need a region");
  rejected = 0;
  stop = 0;
  _SourceIndex = -1;
  _TargetIndex = -1;
  VyrQelListOfTopologicalObject regionDomains;
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(_Region->CreateTopBoundaryIterator(1));
  if (!boundary)
    return VYR_FAIL("the domains of the region cannot be listed");
  for (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr); object;
       object = boundary->Next(nullptr, nullptr))
    if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
      regionDomains.Append(object);
  // The growth appends what it places to the caller's domain list.
  auto& visited = const_cast<VyrQelListOfTopologicalObject&>(domains);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(regionDomains))
  {
    if (!domain || placed.IsIn(domain))
      continue;
    unsigned char flat = 0;
    unsigned char near = 0;
    unsigned char reflex = 0;
    VYR_TRY(CheckDomainHoleAngles(domain, angle, flat, near, reflex));
    if (flat)
      VYR_TRY(AddSideFromSeed(domain, angle, secondAngle, growthMode, visited, placed, rejected, stop));
    else if (near)
      stop = 1;
  }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::ClassifyEndSides(std::vector<int>& marks, double fraction, double width,
                                                    double thickness)
{
  const int n = GetNumberOfSides();
  if (static_cast<int>(marks.size()) < n)
    return VYR_FAIL("the end classification has no mark for every side");

  double limit = -1.0;
  if (thickness < 0.0)
  {
    double smallest = DBL_MAX;
    bool ring = false;
    for (int i = 0; i < n; ++i)
    {
      VyrQelMsbSideDomain* side = GetSideDomain(i);
      if (!side || side->GetNumberOfLoops() != 2)
        continue;
      double shortest = 0.0;
      double longest = 0.0;
      VYR_TRY(side->GetSideThickness(shortest, longest, nullptr, nullptr, DBL_MAX, DBL_MAX));
      smallest = std::min(smallest, shortest);
      ring = true;
    }
    limit = ring ? smallest * fraction : -1.0;
  }
  else
    limit = width * fraction;

  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if (!side)
      continue;
    const int loops = side->GetNumberOfLoops();
    const bool shaped = loops < 3 && side->NumExteriorEdges() >= kMinExteriorEdges && !side->HasNonManifoldVertex();
    if (!shaped)
    {
      marks[static_cast<std::size_t>(i)] = End;
      continue;
    }
    if (loops == 2)
    {
      const bool sharpLoops = SUCCEEDED(side->Build1DSides(0, 1, nullptr)) && side->Is1DSideConvex(_AngleCache, 0) &&
                              side->Is1DSideConvex(_AngleCache, 1);
      if (!sharpLoops)
      {
        marks[static_cast<std::size_t>(i)] = End;
        continue;
      }
      if (limit <= 0.0)
        continue;
      double shortest = 0.0;
      double longest = 0.0;
      VYR_TRY(side->GetSideThickness(shortest, longest, nullptr, nullptr, DBL_MAX, DBL_MAX));
      if (longest > limit)
      {
        marks[static_cast<std::size_t>(i)] = End;
        continue;
      }
      double ratio = 0.0;
      VYR_TRY(side->GetDistanceRatio(kRingDistanceThreshold, ratio));
      marks[static_cast<std::size_t>(i)] = ratio > kRingDistanceThreshold ? End : Lateral;
      continue;
    }
    // The four 1D sides of a side of many corners are laid out with the fraction as their ratio limit.
    double shortest = 0.0;
    double longest = 0.0;
    if (SUCCEEDED(side->GetThinSideThickness(shortest, longest, fraction, DBL_MAX)))
    {
      if (side->Is1DSideConvex(_AngleCache, 1) && side->Is1DSideConvex(_AngleCache, 3) &&
          shortest * fraction >= longest)
        continue;
      if (side->Is1DSideConvex(_AngleCache, 0) && side->Is1DSideConvex(_AngleCache, 2) &&
          SUCCEEDED(side->Flip1DSides()) && side->GetMaxThickness() <= fraction * side->GetMinThickness())
        continue;
    }
    marks[static_cast<std::size_t>(i)] = End;
  }

  // Each change turns an undecided side into an end, so the walk restarts at most n times.
  for (int i = 0; i < n; ++i)
  {
    if (marks[static_cast<std::size_t>(i)] != Undecided)
      continue;
    VYR_TRY(ReclassifyFromCorners(i, marks));
    if (marks[static_cast<std::size_t>(i)] != Undecided)
      i = -1;
  }
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::ReclassifyFromCorners(int index, std::vector<int>& marks)
{
  if (index < 0 || index >= GetNumberOfSides() || static_cast<int>(marks.size()) <= index)
    return VYR_FAIL("a side to reclassify is outside the sides");
  VyrQelMsbSideDomain* side = GetSideDomain(index);
  if (!side)
    return VYR_FAIL("a side to reclassify is missing");
  if (side->GetNumberOfLoops() != 1)
    return S_OK;
  VyrQelListOfTopologicalObject* exterior = side->GetExteriorEdges();
  if (!exterior || exterior->Size() < 2)
    return VYR_FAIL("a side to reclassify has fewer than two boundary edges");

  std::vector<VyrQelTopVertex*> between;
  auto* previous = static_cast<VyrQelTopEdge*>(exterior->GetFastAt(exterior->Size() - 1));
  bool previousOnEnd = IsEdgeOnMarkedSide(previous, index, marks);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*exterior))
  {
    const bool onEnd = IsEdgeOnMarkedSide(edge, index, marks);
    if (onEnd && previousOnEnd && edge && previous)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      VyrQelTopVertex* c = nullptr;
      VyrQelTopVertex* d = nullptr;
      previous->GetVertices(a, b);
      edge->GetVertices(c, d);
      VyrQelTopVertex* common = (a == c || a == d) ? a : (b == c || b == d) ? b : nullptr;
      if (common && std::find(between.begin(), between.end(), common) == between.end())
        between.push_back(common);
    }
    previous = edge;
    previousOnEnd = onEnd;
  }
  const bool atCorner =
    std::any_of(between.begin(), between.end(), [side](VyrQelTopVertex* v) { return side->IsCornerVertex(v); });
  if (!atCorner)
    return S_OK;
  side->ClearSides1D();
  if (FAILED(side->Build1DSides(0, 0, nullptr)) || side->GetNumberOf1DSides() != 4)
    marks[static_cast<std::size_t>(index)] = End;
  return S_OK;
}

bool VyrQelMsbSweepVolAnalysis::AreRingSidesThin(const VyrQelListOfTopologicalObject& domains, double& shortestWidth,
                                                 double& longestWidth, double fraction, double ratio,
                                                 double& longestLength)
{
  const int n = GetNumberOfSides();
  if (n == 0)
    return true;
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if (!side)
      continue;
    if (side->GetNumberOfLoops() > 2)
      longestLength = std::max(longestLength, side->GetLengthExteriorEdges());
    else if (side->GetNumberOfLoops() == 2)
    {
      double first = 0.0;
      double second = 0.0;
      if (SUCCEEDED(side->GetTwoLoopsLength(first, second)) && !LoopsWithin(first, second, kEqualLoops))
        longestLength = std::max(longestLength, std::max(first, second));
    }
  }
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if (!side || side->GetNumberOfLoops() != 2)
      continue;
    double first = 0.0;
    double second = 0.0;
    if (FAILED(side->GetTwoLoopsLength(first, second)))
      return false;
    if (LoopsWithin(first, second, kEqualLoops) &&
        CheckSideAgainstLength(side, domains, shortestWidth, longestWidth, fraction, ratio, longestLength))
      return false;
  }
  return true;
}

bool VyrQelMsbSweepVolAnalysis::CheckSideAgainstLength(VyrQelMsbSideDomain* ring,
                                                       const VyrQelListOfTopologicalObject& domains,
                                                       double& shortestWidth, double& longestWidth, double fraction,
                                                       double ratio, double& longestLength)
{
  double shortest = 0.0;
  double longest = 0.0;
  if (!ring || FAILED(ring->GetSideThickness(shortest, longest, nullptr, nullptr, DBL_MAX, DBL_MAX)))
    return true;
  shortestWidth = std::min(shortestWidth, shortest);
  longestWidth = std::max(longestWidth, longest);
  if (longestWidth > ratio * shortestWidth || (longestLength > 0.0 && longestWidth > fraction * longestLength))
    return true;

  VyrQelArrayOfPtr pieces;
  const VyrScopeExit free([&pieces] {
    for (VyrQelMsbSideDomain* piece : VyrTyped<VyrQelMsbSideDomain>(pieces))
      delete piece;
  });
  if (FAILED(CreateSideFromFaces(ring, pieces, domains)))
    return true;
  bool violation = false;
  for (VyrQelMsbSideDomain* piece : VyrTyped<VyrQelMsbSideDomain>(pieces))
  {
    const double length = piece ? piece->GetLengthExteriorEdges() : 0.0;
    if (length <= kLongSideRatio * longestLength)
      continue;
    longestLength = std::max(longestLength, length);
    violation = violation || longestWidth > fraction * longestLength;
  }
  return violation;
}

bool VyrQelMsbSweepVolAnalysis::CheckEndAreas(std::vector<int>& marks, std::vector<double> areas,
                                              std::vector<double> widths)
{
  const int n = GetNumberOfSides();
  if (marks.empty() || static_cast<int>(marks.size()) < n || areas.size() != widths.size() || areas.empty())
    return false;
  const auto largest = std::max_element(areas.begin(), areas.end());
  if (largest == areas.end())
    return false;
  const double areaMax = *largest;
  const auto positionMax = largest - areas.begin();

  const auto markOf = [this, &marks](VyrQelTopDomain* domain, int& mark) {
    int index = -1;
    if (_DomainSides.Lookup(domain, index) < 0 || index < 0 || index >= static_cast<int>(marks.size()))
      return false;
    mark = marks[static_cast<std::size_t>(index)];
    return true;
  };
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
  {
    if (marks[static_cast<std::size_t>(i)] != End)
      continue;
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    VyrQelListOfTopologicalObject* exterior = side ? side->GetExteriorEdges() : nullptr;
    if (!exterior)
      return false;
    bool found = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*exterior))
    {
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      GetEdgeUses(edge, first, second);
      VyrQelTopDomain* d1 = first ? first->GetDomain() : nullptr;
      VyrQelTopDomain* d2 = second ? second->GetDomain() : nullptr;
      if (!d1 || !d2 || d1 == d2)
        continue;
      int m1 = 0;
      int m2 = 0;
      if (!markOf(d1, m1) || !markOf(d2, m2))
        return false;
      double angle = 0.0;
      const bool creased =
        SUCCEEDED(GetMaterialAngle(edge, angle)) && angle >= kFourthAngle && angle <= _UpperAngle;
      if (creased || m1 == Lateral || m2 == Lateral)
      {
        found = true;
        break;
      }
    }
    if (!found)
      return false;
    sum += side->GetArea() / 2.0;
  }
  for (std::size_t j = 0; j < areas.size(); ++j)
  {
    if (static_cast<std::ptrdiff_t>(j) == positionMax)
      continue;
    // A band without width has no end area to compare with.
    if (widths[j] <= 0.0)
      return false;
    sum += areas[j] / (4.0 * kPi * widths[j] * widths[j]);
  }
  return areaMax / 2.0 <= sum;
}

HRESULT VyrQelMsbSweepVolAnalysis::RegroupEndSides(std::vector<int>& marks, VyrQelMsbSideDomain*& source,
                                                   VyrQelMsbSideDomain*& target)
{
  source = nullptr;
  target = nullptr;
  const int n = GetNumberOfSides();
  if (marks.empty() || static_cast<int>(marks.size()) < n || !_TopManager)
    return VYR_FAIL("the regrouping of the ends needs marks and a topology manager");
  VyrQelTopManager* manager = _TopManager;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });

  VyrQelListOfTopologicalObject keyed;
  int ends = 0;
  int endDomains = 0;
  for (int i = 0; i < n; ++i)
  {
    const int mark = marks[static_cast<std::size_t>(i)];
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if ((mark != End && mark != Lateral) || !side || !side->GetDomains())
      return VYR_FAIL("a side is neither end nor lateral");
    if (mark == Lateral)
      for (VyrQelTopologicalObject* domain : *side->GetDomains())
        if (domain)
        {
          domain->SetCurrentKey();
          keyed.Append(domain);
        }
    if (mark == End)
    {
      ++ends;
      endDomains += side->GetNumberOfDomains();
    }
  }
  if (ends < 2)
    return VYR_FAIL("fewer than two end candidates to regroup");

  // A new end grown from the first domain of an end candidate over the domains not yet taken.
  const auto grow = [&](int from) -> VyrQelMsbSideDomain* {
    for (int i = from; i < n; ++i)
    {
      if (marks[static_cast<std::size_t>(i)] != End)
        continue;
      VyrQelListOfTopologicalObject* domains = GetSideDomain(i)->GetDomains();
      auto* seed = domains->Size() > 0 ? static_cast<VyrQelTopDomain*>(domains->GetFastAt(0)) : nullptr;
      if (!seed || seed->HasCurrentKey())
        continue;
      auto* grown = new VyrQelMsbSideDomain(0.0, 2.0 * kPi, _Region);
      if (FAILED(grown->SetFaceAndExtendAll(seed, &keyed)))
      {
        delete grown;
        return nullptr;
      }
      for (VyrQelTopologicalObject* domain : *grown->GetDomains())
        if (domain)
        {
          domain->SetCurrentKey();
          keyed.Append(domain);
        }
      return grown;
    }
    return nullptr;
  };
  source = grow(0);
  if (source && SplitSideAtConcaveEdges(source))
    target = grow(0);
  if (source && target && SplitSideAtConcaveEdges(target) &&
      source->GetNumberOfDomains() + target->GetNumberOfDomains() == endDomains)
  {
    // The new ends are not in the side array yet: they are put in order here, by the same rules.
    if (EndsWantSwap(source, target))
      std::swap(source, target);
    return S_OK;
  }
  delete source;
  delete target;
  source = nullptr;
  target = nullptr;
  return VYR_FAIL("the end candidates do not regroup into two ends");
}

bool VyrQelMsbSweepVolAnalysis::CheckSideNormalsOnEdges(VyrQelMsbSideDomain* side)
{
  if (!_RespectTopology || !side)
    return true;
  VyrQelListOfTopologicalObject* edges = side->GetEdgeList();
  VyrQelHashPTab* edgeTable = side->GetEdgeTable();
  if (!edges || !edgeTable)
    return true;
  VyrQelListOfTopologicalObject* exterior = side->GetExteriorEdges();
  if (!exterior || exterior->Size() == 0)
    return false;
  VyrQelHashPTab exteriorTable;
  for (VyrQelTopologicalObject* edge : *exterior)
    exteriorTable.Insert(edge);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
  {
    if (!edge || exteriorTable.IsIn(edge))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    for (VyrQelTopVertex* vertex : {a, b})
      if (!CheckEdgeAtVertex(edge, vertex, exteriorTable, *edgeTable))
        return false;
  }
  return true;
}
