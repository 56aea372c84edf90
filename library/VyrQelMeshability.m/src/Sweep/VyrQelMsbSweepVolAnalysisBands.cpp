// The lateral bands of a sweep region: rings of four-sided sides around the sweep direction, walked
// through their 1D sides 0 and 2 and measured across their 1D sides 1 and 3; the marking of laterals
// by the bands' thickness; and one step of a walk over a lateral side's domains from an end loop.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

constexpr double kTinyChord = 1e-12;  // a squared chord this small: the edge closes on itself

// Looks at the first count entries alone: behind them lie filler and sides that the walk has
// stepped back from.
bool Contains(const std::vector<int>& chain, int count, int side)
{
  return std::find(chain.begin(), chain.begin() + count, side) != chain.begin() + count;
}

double SquaredChord(VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0.0;
  const VyrMathPoint a(start->GetPointOnSupport()->GetCoordinates());
  const VyrMathPoint b(end->GetPointOnSupport()->GetCoordinates());
  const double distance = a.DistanceTo(b);
  return distance * distance;
}

}  // namespace

// Finds, for each edge of 1D side k, the side across it and the 1D side it belongs to there. Among
// the edges whose 1D side has convex neighbours, the straightest decides. An edge that leads
// nowhere fails the whole crossing instead of being skipped. Without a result both indices are -1.
VyrQelMsbSideDomain* VyrQelMsbSweepVolAnalysis::FindSideAcross1DSide(VyrQelMsbSideDomain* side, int index, int k,
                                                                    int& sideIndex, int& oneDSideIndex)
{
  sideIndex = -1;
  oneDSideIndex = -1;
  VyrQelTopWire* wire = side ? side->Get1DSide(k) : nullptr;
  if (!wire || wire->GetNbEdge() < 1)
    return nullptr;

  VyrQelMsbSideDomain* best = nullptr;
  double bestMeasure = DBL_MAX;
  int bestIndex = -1;
  int bestOneD = -1;
  bool sameEverywhere = true;
  VyrQelMsbSideDomain* common = nullptr;
  int commonIndex = -1;
  int commonOneD = -1;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      return nullptr;
    int across = -1;
    VyrQelMsbSideDomain* other = GetSideIndexOfEdge(index, edge, across);
    if (!other)
      return nullptr;
    const int j = other->Get1DSideIndex(edge);
    if (j < 0)
      return nullptr;
    int previous = -1;
    int next = -1;
    other->GetNgbrSidesIndex(j, previous, next);
    if (previous < 0 || next < 0)
      return nullptr;
    // Recorded before the convexity test, so that edges refused by that test still count for the
    // fallback after the loop.
    if (!common)
    {
      common = other;
      commonIndex = across;
      commonOneD = j;
    }
    else if (other != common || j != commonOneD)
      sameEverywhere = false;
    if (!other->Is1DSideConvex(_AngleCache, previous) || !other->Is1DSideConvex(_AngleCache, next))
      continue;
    const double chord = SquaredChord(edge);
    // A closed edge has no chord to divide by, and it ends the search even when an earlier edge
    // already qualified.
    if (chord < kTinyChord)
      return nullptr;
    // Squared length over squared chord is 1 for a straight edge and grows with its bend: a half
    // circle of diameter 2 has length 3.14 and gives 9.87 / 4, about 2.47. The smallest value
    // wins, and the first edge wins a tie.
    const double length = edge->GetLength(1);
    const double measure = length * length / chord;
    if (measure < bestMeasure)
    {
      bestMeasure = measure;
      best = other;
      bestIndex = across;
      bestOneD = j;
    }
  }
  if (best)
  {
    sideIndex = bestIndex;
    oneDSideIndex = bestOneD;
    return best;
  }
  // No edge ends between two sharp 1D sides: the crossing still holds when every edge leads to one
  // 1D side of one side and the 1D side opposite it is bounded by sharp ones.
  if (!sameEverywhere || !common)
    return nullptr;
  const int opposite = common->GetOppSideIndex(commonOneD);
  int previous = -1;
  int next = -1;
  if (opposite >= 0)
    common->GetNgbrSidesIndex(opposite, previous, next);
  if (previous < 0 || next < 0 || !common->Is1DSideConvex(_AngleCache, previous) ||
      !common->Is1DSideConvex(_AngleCache, next))
    return nullptr;
  sideIndex = commonIndex;
  oneDSideIndex = commonOneD;
  return common;
}

// Leaves each side through the 1D side opposite its entry until the walk is back at the start. On
// success the first count entries of chain are the band, area is its total, and lower and upper
// bound its height. The marks are only read; the caller sets them. The walk may flip, re-corner or
// clear the 1D sides of the sides it visits, and a failure does not undo that.
HRESULT VyrQelMsbSweepVolAnalysis::ComputeSideThickness(VyrQelMsbSideDomain* side, int index, std::vector<int>& marks,
                                                        double ratio, std::vector<int>& chain, int& count,
                                                        double& area, double& lower, double& upper)
{
  if (!side || marks.empty())
    return VYR_FAIL("a band walk without side or marks");
  count = 0;
  area = 0.0;
  const int n = GetNumberOfSides();
  if (n == 0 || static_cast<int>(marks.size()) < n)
    return VYR_FAIL("a band walk without sides");
  // The 1D sides next to the way out. A walk that returns through one of them has turned off its
  // direction and forms no ring.
  int p = -1;
  int q = -1;
  side->GetNgbrSidesIndex(0, p, q);
  lower = side->GetMinThickness();
  upper = side->GetMaxThickness();
  if (upper > ratio * lower)
    return VYR_FAIL("the starting side of a band is too uneven");

  chain.assign(static_cast<size_t>(n) + 1, -1);
  std::vector<int> exits(static_cast<size_t>(n) + 1, -1);
  int length = 1;
  chain[0] = index;
  exits[0] = 0;

  // Takes the side found across an exit: false when it closes the band, an error when it cannot.
  auto enter = [&](VyrQelMsbSideDomain* found, int foundIndex, int entry, bool& closed) -> HRESULT {
    closed = false;
    if (foundIndex == index)
    {
      if (entry == p || entry == q)
        return VYR_FAIL("the band comes back into its first side beside its way out");
      closed = true;
      return S_OK;
    }
    if (entry == 1 || entry == 3)
    {
      // Thickness is measured across 1D sides 1 and 3, so a side entered through one of those is
      // turned first; entry 1 then counts as 0 and 3 as 2.
      VYR_TRY(found->Flip1DSides());
      entry = entry == 1 ? 0 : 2;
    }
    chain[length] = foundIndex;
    exits[length] = found->GetOppSideIndex(entry);
    ++length;
    return S_OK;
  };
  // The starting side is let through whatever its mark, since reaching it again closes the band.
  // Any other side must be unmarked and not yet in the chain.
  auto usable = [&](int foundIndex) {
    return foundIndex == index ||
           (foundIndex >= 0 && foundIndex < n && marks[foundIndex] == 0 && !Contains(chain, length, foundIndex));
  };

  bool closed = false;
  for (int step = 1; !closed; ++step)
  {
    // A band may hold at most n - 2 sides, which leaves two for the ends. In a region of six, four
    // sides close on the fourth step with length 4; a fifth side would bring length to 5 and fail
    // here. The step limit ends walks that keep stepping back and forth.
    if (length >= n - 1 || step > 2 * n)
      return VYR_FAIL("a band walk does not close");
    const int current = chain[length - 1];
    const int exit = exits[length - 1];
    VyrQelMsbSideDomain* c = Side(current);
    if (!c)
      return VYR_FAIL("a side of the band walk is missing");
    int foundIndex = -1;
    int entry = -1;
    VyrQelMsbSideDomain* found = FindSideAcross1DSide(c, current, exit, foundIndex, entry);
    if (found && usable(foundIndex))
    {
      VYR_TRY(enter(found, foundIndex, entry, closed));
      continue;
    }
    if (step == 1)
      return VYR_FAIL("nothing lies across the first side of a band");

    // Other corner sets of the side may open another way out.
    VyrQelTopWire* former = c->Get1DSide(exit);
    bool taken = false;
    if (former && c->BuildFiveCornerCandidates() == S_OK)
      while (!taken && c->SelectNextCandidate() == S_OK)
      {
        std::vector<int> exitsToTry;
        // The way out is looked up by its wire, since its former index need not mean the same 1D
        // side under the new corners.
        c->Get1DSideIndices(former, 1, exitsToTry);
        for (int candidate : exitsToTry)
        {
          found = FindSideAcross1DSide(c, current, candidate, foundIndex, entry);
          if (found && usable(foundIndex))
          {
            exits[length - 1] = candidate;
            VYR_TRY(enter(found, foundIndex, entry, closed));
            taken = true;
            break;
          }
        }
      }
    if (taken)
      continue;
    // No corner set helps: the side leaves the chain without its 1D sides, and the walk resumes
    // from the side before it. Stepping back to the first side is a failure, so a chain of two
    // ends here while a chain of three goes on from its second side.
    c->ClearSides1D();
    --length;
    if (length <= 1)
      return VYR_FAIL("a band walk came back to its first side without closing");
  }

  count = length;
  for (int position = 0; position < length; ++position)
  {
    VyrQelMsbSideDomain* member = Side(chain[position]);
    if (!member)
      return VYR_FAIL("a side of a closed band is missing");
    lower = std::min(lower, member->GetMinThickness());
    upper = std::max(upper, member->GetMaxThickness());
    area += member->GetArea();
  }
  // Sides that are even by themselves can still fail together: with a ratio of 3, thicknesses of 1
  // to 2 and of 3 to 5 give 5 against a limit of 3.
  if (upper > ratio * lower)
    return VYR_FAIL("a band is too uneven in height");
  return S_OK;
}

// Works in one of two ways. Given a previous source and target, it looks for one band through
// both, which turns the old ends into laterals and the undecided rest into ends. Otherwise it
// tries each undecided side as the start of a band. An accepted band adds one entry to areas and
// one to thicknesses, at the same position.
HRESULT VyrQelMsbSweepVolAnalysis::MarkLateralsByThickness(std::vector<int>& marks, int source, int target,
                                                           double ratio, std::vector<double>& areas,
                                                           std::vector<double>& thicknesses)
{
  const int n = GetNumberOfSides();
  if (marks.empty() || static_cast<int>(marks.size()) < n)
    return VYR_FAIL("no marks for the lateral bands");
  constexpr int kUndecided = static_cast<int>(SideMark::Undecided);
  constexpr int kEnd = static_cast<int>(SideMark::End);
  constexpr int kLateral = static_cast<int>(SideMark::Lateral);

  struct Band
  {
    std::vector<int> chain;
    int count = 0;
    double area = 0.0;
    double lower = 0.0;
    double upper = 0.0;
  };
  // A failed walk gets one more try with the 1D sides flipped, which sends the band the other way
  // across the same side. 1D sides 0 and 2 must be convex for this, because the height is then
  // measured across them.
  auto walkWithRetry = [&](int k, Band& band) -> HRESULT {
    VyrQelMsbSideDomain* side = Side(k);
    HRESULT walked =
      ComputeSideThickness(side, k, marks, ratio, band.chain, band.count, band.area, band.lower, band.upper);
    if (FAILED(walked) && side && side->Is1DSideConvex(_AngleCache, 0) && side->Is1DSideConvex(_AngleCache, 2) &&
        SUCCEEDED(side->Flip1DSides()))
      walked =
        ComputeSideThickness(side, k, marks, ratio, band.chain, band.count, band.area, band.lower, band.upper);
    return walked;
  };
  auto acceptBand = [&](const Band& band, double lower, double upper) {
    for (int position = 0; position < band.count; ++position)
      marks[band.chain[position]] = kLateral;
    areas.push_back(band.area);
    thicknesses.push_back((lower + upper) / 2.0);
  };

  if (source != -1 && target != -1)
  {
    VyrQelMsbSideDomain* sourceSide = Side(source);
    // Only the target's mark is read, but its index must still name a side.
    const bool targetInRange = target >= 0 && target < n;
    if (!targetInRange)
      VYR_QEL_LOG_ERROR("Invalid argument", E_INVALIDARG);
    if (!sourceSide || !targetInRange || marks[source] == kEnd || marks[target] == kEnd)
      return VYR_FAIL("the previous ends cannot seed the lateral bands");
    if (sourceSide->GetNumberOfLoops() == 2)
    {
      // No band is walked from a source of two loops: all sides but the given two become ends, and
      // areas and thicknesses get nothing.
      for (int k = 0; k < n; ++k)
        if (k != source && k != target)
          marks[k] = kEnd;
      return S_OK;
    }
    Band band;
    VYR_TRY(walkWithRetry(source, band));
    for (int position = 0; position < band.count; ++position)
      marks[band.chain[position]] = kLateral;
    // In a box with previous ends 0 and 1, the band could be 0, 2, 1, 3; sides 4 and 5 then become
    // the new ends. The band is already marked when this test fails.
    if (marks[target] != kLateral)
      return VYR_FAIL("the band through the previous source misses the previous target");
    for (int& mark : marks)
      if (mark == kUndecided)
        mark = kEnd;
    areas.push_back(band.area);
    thicknesses.push_back((band.lower + band.upper) / 2.0);
    return S_OK;
  }

  bool haveRange = false;
  double runningLower = 0.0;
  double runningUpper = 0.0;
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (!side || marks[k] != kUndecided)
      continue;
    Band band;
    bool walked = SUCCEEDED(walkWithRetry(k, band));
    if (!walked && side->BuildFiveCornerCandidates() == S_OK)
    {
      while (!walked && side->SelectNextCandidate() == S_OK)
        walked = SUCCEEDED(walkWithRetry(k, band));
      if (!walked)
        side->ClearSides1D();
    }
    if (!walked)
    {
      marks[k] = kEnd;
      continue;
    }
    // A band within the running range widens it as any other would: every band is judged on the
    // range of all accepted bands together, so that each side ends marked.
    const double lower = haveRange ? std::min(runningLower, band.lower) : band.lower;
    // With a ratio of 3, an accepted range of 2 to 4 and a new band of 1 to 3 join to 1 to 4; as 4
    // exceeds 3, the new band is refused though it is even enough by itself.
    const double upper = haveRange ? std::max(runningUpper, band.upper) : band.upper;
    if (upper > ratio * lower)
    {
      // Only the side the walk began at becomes an end here. The other members stay undecided and
      // are tried in their own turn, now without this side to pass through.
      marks[k] = kEnd;
      continue;
    }
    haveRange = true;
    runningLower = lower;
    runningUpper = upper;
    acceptBand(band, band.lower, band.upper);
  }
  return S_OK;
}

// Takes one step from an end loop along the lateral side first. It keys the domains of first that
// touch the loop, then either sets reached, when one of them borders second, or appends to
// nextEdges the edges that lead on to domains not keyed yet. Keys are not reset here, so a domain
// keyed before the call is passed over.
HRESULT VyrQelMsbSweepVolAnalysis::WalkLateralFaces(const VyrQelListOfTopologicalObject& loopEdges,
                                                    VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second,
                                                    VyrQelListOfTopologicalObject& nextEdges, unsigned char& reached)
{
  if (!first || !second)
    return E_INVALIDARG;
  reached = 0;
  VyrQelListOfTopologicalObject domains;
  VyrQelListOfTopologicalObject vertices;
  auto usesOf = [this](VyrQelTopEdge* edge, VyrQelTopDomain* ends[2]) {
    VyrQelTopEdgeUse* a = nullptr;
    VyrQelTopEdgeUse* b = nullptr;
    GetEdgeUses(edge, a, b);
    ends[0] = a ? a->GetDomain() : nullptr;
    ends[1] = b ? b->GetDomain() : nullptr;
    return a && b;
  };
  // Fails for an edge without two uses in the region, even one that does not border first.
  // Vertices are gathered for the loop's own edges alone; gathering them for the edges found in
  // turn would spread the step beyond one row of domains.
  auto collect = [&](VyrQelTopEdge* edge, bool withVertices) -> HRESULT {
    VyrQelTopDomain* ends[2] = {nullptr, nullptr};
    if (!edge || !usesOf(edge, ends))
      return VYR_FAIL("an edge of the lateral walk has no two uses in the region");
    if (withVertices)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && !vertices.Contains(vertex))
          vertices.Append(vertex);
    }
    for (VyrQelTopDomain* domain : ends)
      if (domain && first->IsIn(domain) && !domain->HasCurrentKey())
      {
        domain->SetCurrentKey();
        domains.Append(domain);
      }
    return S_OK;
  };

  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(loopEdges))
    VYR_TRY(collect(object, true));
  // This second pass keys the domains that touch the loop at a vertex only, with no edge on it.
  for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(vertices))
  {
    VyrQelListOfTopologicalObject edges;
    if (FAILED(VyrQelMsbServices::GetConnectedEdges(object, _Region, edges)))
      continue;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      VYR_TRY(collect(edge, false));
  }

  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(object))
    {
      VyrQelTopDomain* ends[2] = {nullptr, nullptr};
      if (!usesOf(use->GetEdge(), ends))
        return VYR_FAIL("an edge of the lateral walk has no two uses in the region");
      if ((ends[0] && second->IsIn(ends[0])) || (ends[1] && second->IsIn(ends[1])))
      {
        reached = 1;
        return S_OK;
      }
    }

  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
  {
    VyrQelListOfTopologicalObject contours;
    if (FAILED(object->GetActiveContours(contours)))
      continue;
    for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
    {
      if (!contour)
        continue;
      std::vector<VyrQelTopEdge*> edges;
      bool holdsGiven = false;
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
        if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
        {
          edges.push_back(use->GetEdge());
          holdsGiven = holdsGiven || loopEdges.Contains(use->GetEdge());
        }
      if (!holdsGiven)
        continue;
      for (VyrQelTopEdge* edge : edges)
      {
        if (!edge || loopEdges.Contains(edge) || nextEdges.Contains(edge))
          continue;
        VyrQelTopDomain* ends[2] = {nullptr, nullptr};
        if (!usesOf(edge, ends))
          return VYR_FAIL("an edge of the lateral walk has no two uses in the region");
        // An edge between two domains keyed in this step leads nowhere new and is left out. When
        // nothing is appended and reached is 0, this step found no way on.
        for (VyrQelTopDomain* domain : ends)
          if (domain && first->IsIn(domain) && !domain->HasCurrentKey())
          {
            nextEdges.Append(edge);
            break;
          }
      }
    }
  }
  return S_OK;
}
