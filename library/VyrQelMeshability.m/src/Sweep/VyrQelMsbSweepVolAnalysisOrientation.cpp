// The orientation of the sweep analysis: the split of laterals, the end-angle flag, the orientation
// of the two ends, the three-side identification, the end measures (guide face ratio, end normals,
// lateral lengths), revolution wires alike and the pair of ends chosen by area.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

using VyrQelMsbSweep::Arc;
using VyrQelMsbSweep::Degrees;
using VyrQelMsbSweep::kRevolutionAngleTolerance;
using VyrQelMsbSweep::kRevolutionRadiusRatio;
using VyrQelMsbSweep::ReadArc;

namespace
{
// Decides which end of a sweep serves as source and measures the sides around the ends.
// OrientSourceTarget works on ends already named and swaps them by mixed state, domain count, area
// and edge count, while IdentifyThreeSides and ChooseEndPairByArea name the ends themselves. The
// results go into _SourceIndex and _TargetIndex, which the angle flag and the end normal read
// back. SplitLateralSides changes the list of sides, so indexes and adjacency taken before it no
// longer hold. The remaining methods return measures and yes-or-no answers without touching the
// ends.
constexpr double kTiny = 1e-12;                 // a length, norm or distance that counts as none
constexpr double kAreaClearly = 1.333;  // one end is clearly larger than the other
// Between this ratio and kAreaClearly the area decides, unless the edge counts speak clearly
// against it.
constexpr double kAreaSomewhat = 1.15;
constexpr double kDetailClearly = 1.333;  // one end has clearly more edges
// Mismatch is 1 minus the smaller area over the larger: areas of 96 and 100 give 0.04 and come
// under this start, while 90 and 100 give 0.10 and do not.
constexpr double kStartingMismatch = 0.05;  // of area: the pairs by area start against this
// Two mismatches closer than this count as equal, which hands the choice to the lateral heights.
constexpr double kMismatchStep = 0.01;
}  // namespace

// Replaces one-loop sides of fewer than four neighbours by their pieces. It needs neighbour counts
// for the present sides and leaves the adjacency reset, so ComputeSideAdjacency must run before
// the counts are used again. A side whose split fails is kept whole; the method fails if no side
// was split.
HRESULT VyrQelMsbSweepVolAnalysis::SplitLateralSides(double angle)
{
  const int n = GetNumberOfSides();
  if (n < 1 || static_cast<int>(_NeighbourCounts.size()) < n)
    return VYR_FAIL("the sides to split have no neighbour counts");
  // Only the sides present now are split; the pieces are appended after them.
  bool split = false;
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    if (!side)
      return VYR_FAIL("a side to split is missing");
    if (side->GetNumberOfLoops() != 1 || _NeighbourCounts[i] >= 4)
      continue;
    unsigned char changed = 0;
    if (SUCCEEDED(SplitSide(i, angle, changed)) && changed)
    {
      // No real count is -1, so it marks the side for removal. Removing the side at once would
      // shift the indexes this loop has still to visit.
      _NeighbourCounts[i] = -1;
      split = true;
    }
  }
  if (!split)
    return VYR_FAIL("no lateral side could be split");
  // Going downwards keeps the lower indexes valid: with sides 2 and 4 of six split, position 5 is
  // removed first, then position 3, since RemovePosition counts from 1. The new pieces start at
  // index n and are not looked at.
  for (int i = n - 1; i >= 0; --i)
  {
    if (_NeighbourCounts[i] != -1)
      continue;
    delete Side(i);
    _Sides.RemovePosition(i + 1);
  }
  ResetSideAdjacency();
  return RebuildDomainSideMap();
}

// The level becomes 0 when an end is missing, when an internal edge lies outside 134 degrees to
// _UpperAngle, or when an exterior angle exceeds 151 degrees. It becomes 1 when the larger
// exterior angle lies above 134: angles of 140 and 120 give 1, 155 and 120 give 0. If both are at
// most 134, the level set earlier stays.
void VyrQelMsbSweepVolAnalysis::ComputeEndAngleFlag()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!BothEndsSet() || !source || !target)
  {
    _QualityLevel = 0;
    return;
  }
  const double low = Degrees(134.0);
  if (source->HasInternalEdgeOutside(low, _UpperAngle, _AngleCache) ||
      target->HasInternalEdgeOutside(low, _UpperAngle, _AngleCache))
  {
    _QualityLevel = 0;
    return;
  }
  const double sourceAngle = source->GetMaxExteriorMatAngle(_AngleCache);
  const double targetAngle = target->GetMaxExteriorMatAngle(_AngleCache);
  if (sourceAngle > Degrees(151.0) || targetAngle > Degrees(151.0))
  {
    _QualityLevel = 0;
    return;
  }
  if (sourceAngle > low || targetAngle > low)
    _QualityLevel = 1;
}

void VyrQelMsbSweepVolAnalysis::OrientSourceTarget()
{
  if (EndsWantSwap(Side(_SourceIndex), Side(_TargetIndex)))
    SwapEnds();
}

// The tests run from firm rules to preferences, and the first that applies decides. A mixed side
// goes to the source, as does a target of several domains facing a source of one. After that the
// larger end tends to be the target and the end with more edges the source. A missing side means
// no swap.
bool VyrQelMsbSweepVolAnalysis::EndsWantSwap(VyrQelMsbSideDomain* source, VyrQelMsbSideDomain* target)
{
  if (!source || !target)
    return false;
  if (source->IsMixedInterface())
    return false;
  if (target->IsMixedInterface())
    return true;
  if (target->GetNumberOfDomains() > 1 && source->GetNumberOfDomains() == 1)
    return true;
  const double areaS = source->GetArea();
  const double areaT = target->GetArea();
  const int edgesS = source->GetNumberEdges();
  const int edgesT = target->GetNumberEdges();
  if (areaT > kAreaClearly * areaS)
    return false;
  // A clearly larger source moves to the target place, except where all its domains are shared and
  // the target's are not.
  if (areaS > kAreaClearly * areaT)
    return !(source->AllDomainsShared() && !target->AllDomainsShared());
  // With areas 12 and 10 the larger source is swapped, but it stays if it has, say, 12 edges
  // against 8, since 12 exceeds 1.333 times 8.
  if (areaS > kAreaSomewhat * areaT)
    return !(edgesS > kDetailClearly * edgesT);
  if (areaT > kAreaSomewhat * areaS)
    return edgesT > kDetailClearly * edgesS;
  // The areas are too close to matter here, so the end with more edges becomes the source. Equal
  // counts leave the order alone.
  return edgesS < edgesT;
}

// Expects the shape of a cylinder: a ring with two loops and two neighbours, and two caps with one
// loop and one neighbour. Ends from an earlier attempt are cleared first, so a failure to find the
// caps leaves both indexes at -1.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyThreeSides()
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  if (GetNumberOfSides() == 3)
  {
    auto isCap = [this](int k) {
      VyrQelMsbSideDomain* side = Side(k);
      return side && NeighbourCount(k) == 1 && side->GetNumberOfLoops() == 1;
    };
    for (int ring = 0; ring < 3; ++ring)
    {
      if (NeighbourCount(ring) != 2)
        continue;
      VyrQelMsbSideDomain* side = Side(ring);
      // The two sides other than the ring, in ascending order: ring 0 gives 1 and 2, ring 1 gives
      // 0 and 2, ring 2 gives 0 and 1.
      const int a = ring == 0 ? 1 : 0;
      const int b = ring == 2 ? 1 : 2;
      if (!side || side->GetNumberOfLoops() != 2 || !isCap(a) || !isCap(b))
        return VYR_FAIL("a side of two neighbours is not the ring between two caps");
      _SourceIndex = a;
      _TargetIndex = b;
      break;
    }
  }
  if (!BothEndsSet())
    return VYR_FAIL("three sides without a ring between two caps");
  return OrderSourceTarget() ? S_OK : VYR_FAIL("both ends of the three sides are mixed");
}

// A missing list of meshed domains and a side with none meshed both give 0. One meshed domain out
// of four gives 0.25. OrderAcceptedEnds compares these values to pick the source.
double VyrQelMsbSweepVolAnalysis::GetGuideFaceRatio(VyrQelMsbSideDomain* side)
{
  if (!side || !_MeshedDomains || _MeshedDomains->IsEmpty())
    return 0.0;
  const VyrQelListOfTopologicalObject* domains = side->GetDomains();
  if (!domains || domains->IsEmpty())
    return 0.0;
  // The fraction of the side's domains that are meshed: a domain counts once, however many faces it
  // holds, so that an end meshed all over scores 1.
  const int count = side->GetNumberOfDomains();
  if (count <= 0)
    return 0.0;
  int meshed = 0;
  for (VyrQelTopologicalObject* domain : *domains)
    if (domain && _MeshedDomains->Locate(domain))
      ++meshed;
  return static_cast<double>(meshed) / count;
}

// The first of the edge's two uses whose domain lies in an end supplies the normal, so if both
// domains belong to ends, the order given by GetEdgeUses decides. If neither does, the call fails
// and normal is left unwritten.
HRESULT VyrQelMsbSweepVolAnalysis::GetEndFaceNormal(VyrQelTopEdge* edge, double parameter, double normal[3])
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!edge || !_Region || !source || !target)
    return E_UNEXPECTED;
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  GetEdgeUses(edge, uses[0], uses[1]);
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
    if (!domain || (!source->IsIn(domain) && !target->IsIn(domain)))
      continue;
    // The use's normal is asked at an abscissa from the edge's start whatever the use's
    // orientation, so the parameter along the edge is passed as it stands.
    return use->GetNormalOnTess(parameter, normal, nullptr);
  }
  return E_UNEXPECTED;
}

// Finds the shortest and longest way from one end to the other along the laterals. Both outputs
// start at -1, and the result is true even when no lateral gave a length, so a caller must check
// for a negative minimum. Laterals with neither one nor two loops are passed over.
bool VyrQelMsbSweepVolAnalysis::GetLateralLengthRange(int first, int second, double& minimum, double& maximum)
{
  minimum = -1.0;
  maximum = -1.0;
  VyrQelMsbSideDomain* sideI = Side(first);
  VyrQelMsbSideDomain* sideJ = Side(second);
  if (!sideI || !sideJ || !sideI->GetExteriorEdges())
    return false;
  VyrQelHashPTab vertices;
  sideI->CollectExteriorVertices(vertices);
  auto keep = [&minimum, &maximum](double low, double high) {
    minimum = minimum < 0.0 ? low : std::min(minimum, low);
    maximum = std::max(maximum, high);
  };
  // The lateral sides are all but the two ends.
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (k == first || k == second || !side)
      continue;
    if (side->GetNumberOfLoops() == 1)
    {
      if (FAILED(side->Build1DSides(1, 0, nullptr)))
        continue;
      for (int s = 0; s < 4 && s < side->GetNumberOf1DSides(); ++s)
      {
        VyrQelTopWire* wire = side->Get1DSide(s);
        if (!wire)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        wire->GetCurrentVertices(start, end);
        const bool onStart = vertices.Locate(start);
        const bool onEnd = vertices.Locate(end);
        // A wire with both vertices on the boundary of the first end runs along that end, and one
        // with neither does not reach it. On a four-sided lateral this leaves the two wires that
        // lead from one end to the other.
        if (onStart == onEnd)
          continue;
        const double length = wire->GetLengthUseGeom();
        if (length < kTiny)
          return false;
        keep(length, length);
      }
    }
    else if (side->GetNumberOfLoops() == 2)
    {
      // A ring has no wire leading across it, so the distance between its two loops is used, as a
      // smallest and a largest thickness. A failure here voids the whole range, whereas a one-loop
      // side whose 1D sides cannot be built is skipped.
      double low = 0.0;
      double high = 0.0;
      if (FAILED(side->GetThinSideThickness(low, high, DBL_MAX, DBL_MAX)))
        return false;
      keep(low, high);
    }
  }
  return true;
}

// A mark counts only if it equals 1, and side itself is left out, so the answer tells whether
// another marked side has the edge. Sides beyond the length of marks count as unmarked.
bool VyrQelMsbSweepVolAnalysis::IsEdgeOnMarkedSide(VyrQelTopEdge* edge, int side, std::span<const int> marks)
{
  for (int k = 0; k < GetNumberOfSides() && k < static_cast<int>(marks.size()); ++k)
  {
    VyrQelMsbSideDomain* other = Side(k);
    if (k != side && marks[k] == 1 && other && other->IsEdgeOfSide(edge))
      return true;
  }
  return false;
}

// Compares in two stages. Within a wire, the arcs must match the first one in radius, axis and
// centre; then each wire's axis, centre and angular span must match the mean over the wires. The
// radii of different wires are not compared with one another. An empty list passes, while a null
// wire or one without edges fails.
bool VyrQelMsbSweepVolAnalysis::AreSimilarRevolutionWires(const VyrQelArrayOfPtr& wires)
{
  struct WireRevolution
  {
    Arc first;
    double span = 0.0;
  };
  std::vector<WireRevolution> revolutions;
  double reference[3] = {0.0, 0.0, 0.0};
  bool haveReference = false;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
  {
    if (!wire || wire->GetNbEdge() == 0)
      return false;
    WireRevolution revolution;
    double tolerance = 0.0;
    bool firstArc = true;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    {
      Arc arc;
      if (!ReadArc(object, arc))
        return false;
      if (!haveReference)
      {
        std::copy(arc.axis, arc.axis + 3, reference);
        haveReference = true;
      }
      // Axes are aligned with the first one read, because axes of opposite direction would cancel
      // out in the mean taken below.
      VyrQelMsbSweep::AlignAxis(arc, reference);
      // Arc length over radius is the angle in radians: a length of 3 on a radius of 2 adds 1.5.
      revolution.span += arc.length / arc.radius;
      if (firstArc)
      {
        revolution.first = arc;
        tolerance = kRevolutionRadiusRatio * arc.radius;
        firstArc = false;
        continue;
      }
      if (std::fabs(arc.radius - revolution.first.radius) > tolerance ||
          !VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, arc.axis,
                                                    arc.centre, kRevolutionAngleTolerance, tolerance))
        return false;
    }
    revolutions.push_back(revolution);
  }
  if (revolutions.empty())
    return true;

  Arc mean;
  double meanSpan = 0.0;
  for (const WireRevolution& revolution : revolutions)
  {
    for (int c = 0; c < 3; ++c)
    {
      mean.axis[c] += revolution.first.axis[c];
      mean.centre[c] += revolution.first.centre[c];
    }
    mean.radius += revolution.first.radius;
    meanSpan += revolution.span;
  }
  const double count = static_cast<double>(revolutions.size());
  for (int c = 0; c < 3; ++c)
  {
    mean.axis[c] /= count;
    mean.centre[c] /= count;
  }
  mean.radius /= count;
  meanSpan /= count;
  const double meanTolerance = kRevolutionRadiusRatio * mean.radius;
  for (const WireRevolution& revolution : revolutions)
    if (!VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, mean.axis,
                                                  mean.centre, kRevolutionAngleTolerance, meanTolerance) ||
        std::fabs(revolution.span - meanSpan) > kRevolutionRadiusRatio * meanSpan)
      return false;
  return true;
}

// Pairs each candidate with its opposite side, keeps the pairs whose other sides are laterals of
// fitting height or revolved guides, and picks the pair with the most equal areas. If no pair
// qualifies, the ends stay as they were.
void VyrQelMsbSweepVolAnalysis::ChooseEndPairByArea(std::span<unsigned char> candidates,
                                                    std::span<unsigned char> laterals, int count)
{
  struct Pair
  {
    int source;
    int target;
    double mismatch;
    double height;
    bool hasHeight;
  };
  const int n = std::min<int>({count, static_cast<int>(candidates.size()), static_cast<int>(laterals.size())});
  std::vector<Pair> pairs;
  for (int i = 0; i < n; ++i)
  {
    if (!candidates[i])
      continue;
    const int j = GetOppositeSide(n, i);
    // When both sides of a pair are candidates it would turn up twice, so it is taken from the
    // lower index only.
    if (j < 0 || j >= n || (j < i && candidates[j]))
      continue;
    bool allLateral = true;
    for (int k = 0; k < n && allLateral; ++k)
      if (k != i && k != j && !laterals[k])
        allLateral = false;
    if (!allLateral)
      continue;
    double height = 0.0;
    const bool heights = CheckLateralHeights(i, j, n, height);
    // Revolved guides are consulted only if the height test fails; such a pair is stored with
    // hasHeight false, so its height must not be compared.
    if (!heights && !CheckRevolvedGuides(i, j, n))
      continue;
    VyrQelMsbSideDomain* a = Side(i);
    VyrQelMsbSideDomain* b = Side(j);
    const double areaA = a ? a->GetArea() : 0.0;
    const double areaB = b ? b->GetArea() : 0.0;
    const double larger = std::max(areaA, areaB);
    // An area of zero or less gives the worst mismatch, 1, and keeps the division from being
    // reached with a larger area of 0.
    const double mismatch = areaA <= 0.0 || areaB <= 0.0 ? 1.0 : 1.0 - std::min(areaA, areaB) / larger;
    // The candidate i becomes the target and its opposite j the source.
    pairs.push_back({j, i, mismatch, height, heights});
  }
  if (pairs.empty())
    return;

  int chosen = -1;
  // A single pair is taken whatever its mismatch; the limit of kStartingMismatch applies only when
  // there is a choice.
  if (pairs.size() == 1)
    chosen = 0;
  else
  {
    double best = kStartingMismatch;
    bool ambiguous = false;
    for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
    {
      const double mismatch = pairs[p].mismatch;
      if (chosen < 0 && !ambiguous)
      {
        if (mismatch < best)
        {
          chosen = p;
          best = mismatch;
        }
        continue;
      }
      // With mismatches 0.04, 0.035 and 0.02, the first is chosen, the second makes the choice
      // ambiguous, and the third is better by more than the step, so it wins and clears the doubt.
      // Without the third, the heights would decide.
      if (std::fabs(mismatch - best) < kMismatchStep)
        ambiguous = true;
      else if (mismatch <= best - kMismatchStep)
      {
        chosen = p;
        best = mismatch;
        ambiguous = false;
      }
    }
    if (ambiguous || chosen < 0)
    {
      // The smallest height decides; a pair known only by its revolved guides has no height and
      // takes part only when no pair has one.
      chosen = -1;
      for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
        if (pairs[p].hasHeight && (chosen < 0 || pairs[p].height < pairs[chosen].height))
          chosen = p;
      // No pair has a height, so the first one found is taken.
      if (chosen < 0)
        chosen = 0;
    }
  }
  _SourceIndex = pairs[chosen].source;
  _TargetIndex = pairs[chosen].target;
}
