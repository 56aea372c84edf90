// The forced edge operator: what faces a long covered edge, which side goes, and the edit.

#include "VyrQelTopAreaOperForceSimplifyEdge.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Handles an edge that is almost wholly faced by nearby edges, by removing either the edge or the
// edges across from it. Candidates are listed per step, then a test on each edge measures its
// coverage and fills the two sides with facing edges and the positions across from its ends. The
// execution reads those sides, so they must describe the edge last passed to the reset. It may cut
// the facing edges at those positions and stop there, or choose what to remove by comparing mean
// face angles, then chain lengths. The edges and areas touched are gathered in two member lists.
constexpr unsigned kOperatorOff = 0x10;  // bit of step parameter 1
constexpr int kActiveExternalDouble = 0x1003;
constexpr double kCovered = 0.95;
constexpr double kHalfCovered = 0.5;
constexpr double kTiny = 1e-6;
constexpr double kSameAngle = 0.03;        // relative difference of two mean angles
constexpr double kCutClearance = 1.5;      // of the minimum size
constexpr double kEndClearance = 0.5;      // of the minimum size
constexpr double kCutTolerance = 0.001;    // of the minimum size
constexpr double kTangentFreeEdges = 5.0;  // degrees
constexpr double kSolidAngle = 100.0;      // degrees
constexpr double kShellAngle = 60.0;       // degrees
constexpr unsigned kRunLock = 0x80;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
// Null unless the topology print is set, so callers must test the result before tracing.
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

bool IsInactivable(VyrQelTopEdge* edge)
{
  return VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 1);
}

// The first two uses of an edge; the second null when it has one.
void FirstUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
{
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  first = uses.Next();
  second = first ? uses.Next() : nullptr;
}

// The piece of a cut nearest to the point, and the point's abscissa on it; null without pieces.
VyrQelTopEdge* ClosestPiece(VyrQelTopEdge* const pieces[2], const double point[3], double& abscissa)
{
  // The caller's abscissa is written only together with a piece, so it is unchanged when null is
  // returned. On equal distances the first piece wins.
  VyrQelTopEdge* closest = nullptr;
  double best = 0.0;
  for (int k = 0; k < 2; ++k)
  {
    const VyrQelTessCurve* curve = pieces[k] ? pieces[k]->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    double foot[3] = {0.0, 0.0, 0.0};
    double along = 0.0, distance = 0.0;
    curve->ClosestPoint(point, foot, along, distance);
    if (!closest || distance < best)
    {
      closest = pieces[k];
      abscissa = along;
      best = distance;
    }
  }
  return closest;
}

// A solid, or a topology without outer contour.
bool IsClosedTopology(VyrQelTopManager* topology)
{
  const VyrQelListOfTopologicalObject* contours = topology->GetExternalContours();
  return topology->GetSupportDimension() == 3 || !contours || contours->Size() == 0;
}
}  // namespace

VyrQelTopAreaOperForceSimplifyEdge::VyrQelTopAreaOperForceSimplifyEdge()
    : VyrQelTopAreaOperOnEdge(kOperatorType, kEdges)
{}

VyrQelTopAreaOperForceSimplifyEdge::~VyrQelTopAreaOperForceSimplifyEdge() = default;

HRESULT VyrQelTopAreaOperForceSimplifyEdge::Reset(void* object)
{
  if (!GetManager() || !object)
    return E_INVALIDARG;
  // The modified lists start empty for each edge, but the sides are not cleared: they must already
  // hold the result of ComputeSides for this same edge.
  _CurrentEdge = static_cast<VyrQelTopEdge*>(object);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  _ReferenceWidth = GetMinSize();
  return S_OK;
}

void VyrQelTopAreaOperForceSimplifyEdge::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                            VyrQelMapPtrToPtr& candidates)
{
  // The step is stored before the checks because IsToTreat reads its parameters later and refuses
  // every edge without it.
  _Step = step;
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!step || !topology || (step->GetParameter(1) & kOperatorOff))
    return;
  // Active external edges with the double bit are all listed here; length and coverage are judged
  // only in IsToTreat.
  for (VyrQelTopEdge* edge = topology->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if ((edge->GetStatus() & kActiveExternalDouble) == kActiveExternalDouble)
      candidates.Add(edge, this);
}

bool VyrQelTopAreaOperForceSimplifyEdge::IsToTreat(void* object, double& key, int)
{
  // The key stays at -1 unless the coverage is sufficient. The return value alone says whether to
  // treat the edge, since the key can hold the length when no facing edge is found afterwards.
  key = -1.0;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!edge || !_Step || !manager || !IsInactivable(edge))
    return false;
  const double length = edge->GetLengthOnTess();
  // Adding 1 tests for a length that is zero at double precision. The edge must also measure at
  // least twice the minimum size.
  if (1.0 + length == 1.0 || length < 2.0 * GetMinSize() || (_Step->GetParameter(1) & kOperatorOff))
    return false;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  FirstUses(edge, first, second);
  if (!first)
    return false;
  if (!second)
  {
    VYR_QEL_LOG_ERROR("\"Invalid radial edge\"", E_FAIL);
    return false;
  }
  int count = 0;
  double c1 = 0.0, c2 = 0.0;
  manager->GetEdgeUseBoundingRatio(first, count, c1);
  manager->GetEdgeUseBoundingRatio(second, count, c2);
  if (1.0 + c1 == 1.0 && 1.0 + c2 == 1.0)
    return false;
  // Each ratio is capped at 1, and the better covered side counts.
  const double m = std::max(std::min(1.0, c1), std::min(1.0, c2));
  // A half covered edge still passes when its uncovered rest is about the minimum size or less.
  // With a minimum size of 3 and a length of 10, a ratio of 0.7 leaves 3, within 3.03, and passes;
  // a ratio of 0.6 leaves 4 and is refused.
  if (m >= kCovered || (m >= kHalfCovered && 1.01 * GetMinSize() >= (1.0 - m) * length))
    key = length;
  if (key < 0.0)
    return false;
  // Comes last because it walks the areas of both uses and overwrites the stored sides.
  return SUCCEEDED(ComputeSides(edge)) && _Sides[0].facing.Size() + _Sides[1].facing.Size() >= 1;
}

// Collects, for each use of the edge, the edges that its areas put across from it, and for each
// end of the edge the position on the far side of the nearest area.
HRESULT VyrQelTopAreaOperForceSimplifyEdge::ComputeSides(VyrQelTopEdge* edge)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !edge)
    return E_INVALIDARG;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  FirstUses(edge, uses[0], uses[1]);
  if (!ends[0] || !ends[1] || !uses[0])
    return VYR_FAIL("the edge lacks a vertex or a use");
  for (int i = 0; i < 2; ++i)
  {
    // Both sides are emptied even if the second use is missing, so nothing of an earlier edge
    // remains. A distance of -1 means that no position was found.
    Side& side = _Sides[i];
    side.facing.RemoveAll();
    side.position[0] = side.position[1] = nullptr;
    side.distance[0] = side.distance[1] = -1.0;
    if (!uses[i])
      continue;
    VyrQelArrayOfPtr areas;
    manager->GetAreasOnEdgeUse(uses[i], &areas, 1);
    VyrQelListOfTopologicalObject facing;
    VyrQelTopArea* best[2] = {nullptr, nullptr};
    int bestSide[2] = {0, 0}, bestEnd[2] = {0, 0};
    double bestDistance[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      if (!area || area->IsDeleted() || !area->Is(VyrQelTopAreaIsClosed | VyrQelTopAreaIsOpen))
        continue;
      VyrQelTopEdgeUse* use1 = area->GetEdgeUse(1);
      VyrQelTopEdgeUse* use2 = area->GetEdgeUse(2);
      if (!use1 || !use2)
        continue;
      // An area joins two edge uses, so the facing edge is the one on its other use. If both uses
      // lie on the edge, the edge is added to its own list and taken out again below.
      if (use1->GetEdge() == edge)
        facing.Append(use2->GetEdge());
      else if (use2->GetEdge() == edge)
        facing.Append(use1->GetEdge());
      for (int s = 1; s <= 2; ++s)
        for (int t = 1; t <= 2; ++t)
        {
          VyrQelTopVertex* vertex = nullptr;
          // The two sides and two ends of the area give four corners. A negative distance marks a
          // corner without a usable vertex, and the closest area wins separately for each end of
          // the edge.
          const double d = area->GetDistToVertex(s, t, vertex);
          if (d < 0.0)
            continue;
          for (int k = 0; k < 2; ++k)
            if (vertex == ends[k] && d < bestDistance[k])
            {
              bestDistance[k] = d;
              best[k] = area;
              bestSide[k] = s;
              bestEnd[k] = t;
            }
        }
    }
    facing.RemoveDuplicate();
    facing.RemoveValue(edge);
    for (int k = 0; k < 2; ++k)
      if (best[k])
      {
        // Swaps side 1 and 2, since 3 - 1 is 2 and 3 - 2 is 1. The position wanted lies across the
        // area from the vertex, at the same end.
        const int across = 3 - bestSide[k];
        side.position[k] = best[k]->GetPtOnArea(across, bestEnd[k]);
        VyrQelTopVertex* vertex = nullptr;
        side.distance[k] = best[k]->GetDistToVertex(across, bestEnd[k], vertex);
      }
    for (VyrQelTopologicalObject* object : facing)
      side.facing.Append(object);
  }
  return S_OK;
}

// Mean of the area widths over the edges, never above the minimum size.
double VyrQelTopAreaOperForceSimplifyEdge::GetSideWidth(const VyrQelListOfTopologicalObject& edges)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager)
    return 0.0;
  double sum = 0.0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
  {
    double meanMaximum = 0.0, meanMinimum = 0.0, mean = 0.0, smallest = 0.0;
    int count = 0;
    unsigned char pointed = 0;
    if (FAILED(VyrQelTopAreaSimplificationCriteria::GetAverageWidthsOnEdge(
            object, manager, meanMaximum, meanMinimum, mean, count, pointed, smallest)))
      continue;
    // An edge with no measurable width adds nothing but still counts in the divisor: widths of 2
    // and none over two edges give 1.
    if (mean > kTiny)
      sum += mean;
  }
  const double width = edges.Size() > 0 ? sum / edges.Size() : 0.0;
  return std::min(width, GetMinSize());
}

// Mean angle between faces in degrees, weighted by edge length: 3 units at 10 degrees and 1 unit
// at 50 degrees give 20. Without a usable edge the result is 0, which ChooseSide takes as no
// angle.
double VyrQelTopAreaOperForceSimplifyEdge::GetSideAngle(const VyrQelListOfTopologicalObject& edges,
                                                        double width)
{
  const double minSize = GetMinSize();
  double total = 0.0, sum = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    // Free edges and edges of degree 3 or more are left out of both the sum and the total length,
    // so they do not dilute the mean.
    if (!edge || edge->IsFree() || edge->GetDegree(0) >= 3)
      continue;
    const double length = edge->GetLengthOnTess();
    total += length;
    // At least five samples, and more on long edges: with a minimum size of 2, a length of 7 gets
    // 5 samples and a length of 13 gets 6.
    const int samples = 5.0 * minSize > length ? 5 : static_cast<int>(std::floor(length / minSize));
    double minimum = 0.0, maximum = 0.0, mean = 0.0;
    const double angle =
        SUCCEEDED(edge->GetAngleBetweenFaces(samples, minimum, maximum, mean, width, 1, nullptr, nullptr, 0))
            ? Degrees(mean)
            : -1.0;
    sum += angle * length;
  }
  return total > 0.0 ? sum / total : 0.0;
}

// Returns the index of the side to remove, or -1 when there is no answer. It also fills the angles
// and the lengths that cannot be inactivated, and sets the reference width that Execute needs
// afterwards. On the early returns the angles are still -1.
int VyrQelTopAreaOperForceSimplifyEdge::ChooseSide(double angles[2], double fixed[2])
{
  angles[0] = angles[1] = -1.0;
  fixed[0] = fixed[1] = 0.0;
  VyrQelTopEdge* edge = _CurrentEdge;
  if (!GetManager() || !edge)
    return -1;
  const double length = edge->GetLengthOnTess();
  double along[2] = {0.0, 0.0};
  for (int i = 0; i < 2; ++i)
  {
    const Side& side = _Sides[i];
    for (VyrQelTopEdge* facing : VyrTyped<VyrQelTopEdge>(side.facing))
    {
      if (!facing)
        continue;
      // What lies beyond the positions across from the edge's ends is not along the edge.
      double part = facing->GetLengthOnTess();
      // For example, a facing edge of length 10 that runs 2 past one end and 3 past the other
      // counts for 5.
      for (int k = 0; k < 2; ++k)
        if (side.position[k] && side.position[k]->GetEdge() == facing)
          part -= side.distance[k];
      along[i] += part;
      if (!IsInactivable(facing))
        fixed[i] += part;
    }
    // More was taken off than the facing edges measure, so the positions do not fit together and
    // no choice is made.
    if (along[i] < 0.0)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("Longeur Negative du side %d de _Edge %u \n", i, edge->GetTag());
      return -1;
    }
    // A fixed part shorter than a third of the edge is ignored: for a length of 9, a part of 2
    // becomes 0 and a part of 4 stays.
    if (fixed[i] < length / 3.0)
      fixed[i] = 0.0;
  }
  if (_Sides[0].facing.Size() == 0 && _Sides[1].facing.Size() == 0)
    return -1;
  // The smaller measurable width is used for both sides, so that their angles are sampled at the
  // same distance and can be compared.
  const double w0 = GetSideWidth(_Sides[0].facing), w1 = GetSideWidth(_Sides[1].facing);
  if (w0 > kTiny && w1 > kTiny)
    _ReferenceWidth = std::min(w0, w1);
  else if (w0 > kTiny)
    _ReferenceWidth = w0;
  else if (w1 > kTiny)
    _ReferenceWidth = w1;
  else
    _ReferenceWidth = GetMinSize();
  for (int i = 0; i < 2; ++i)
    angles[i] = GetSideAngle(_Sides[i].facing, _ReferenceWidth);

  const double e = kTiny;
  const double* a = angles;
  const double* n = fixed;
  const double* s = along;
  if (s[0] < e && s[1] < e)
    return -1;
  if (a[0] < e && a[1] < e)
  {
    if (n[0] < e && n[1] < e)
      return -1;
    return n[0] > e ? 0 : 1;
  }
  if (a[0] < e && e < a[1])
  {
    // The side that has an angle is chosen outright when it runs along at least three quarters of
    // the edge, such as 6 of 8.
    if (s[1] / length >= 0.75)
      return 1;
    return n[0] > e ? 0 : 1;
  }
  if (a[1] < e && e < a[0])
  {
    if (s[0] / length >= 0.75)
      return 0;
    return n[1] > e ? 1 : 0;
  }
  if (s[0] < e)
    return 1;
  if (s[1] < e)
    return 0;
  // When both sides hold edges that cannot be inactivated, the side with the shorter fixed part is
  // chosen.
  if (n[0] > e && n[1] > e)
    return n[0] > n[1] ? 1 : 0;
  // Angles this close do not decide. With 40 and 41 degrees the relative difference is 0.025,
  // below 0.03, and the chains are compared instead.
  if (a[0] != 0.0 && std::fabs(1.0 - a[1] / a[0]) < kSameAngle)
    return CompareChains(_Sides[0].facing, _Sides[1].facing);
  if (a[0] <= e || a[1] <= e)
    return -1;
  // The side with the larger mean angle is chosen, and side 1 on equality.
  return a[0] <= a[1] ? 1 : 0;
}

// Returns 0 or 1 for the chain to give up, first or second, and -1 when neither can be preferred.
int VyrQelTopAreaOperForceSimplifyEdge::CompareChains(const VyrQelListOfTopologicalObject& a,
                                                      const VyrQelListOfTopologicalObject& b)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopAreaOperOnEdge* simplifyEdge = manager ? manager->GetOperEdgeSimplif() : nullptr;
  if (!simplifyEdge)
    return -1;
  // Each chain with what continues it at both ends: its length and whether it holds a run lock.
  auto measure = [simplifyEdge](const VyrQelListOfTopologicalObject& edges, double& sum, bool& locked) {
    // Works on a copy, as the search appends to the chain while the original list is being walked.
    VyrQelListOfTopologicalObject chain(edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (edge)
        edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      simplifyEdge->SearchProlongingEdge(start, edge, 0, chain, 0, 0, 0);
      simplifyEdge->SearchProlongingEdge(end, edge, 0, chain, 0, 0, 0);
    }
    // The same continuation can be reached from several edges; without this step its length would
    // be added more than once.
    chain.RemoveDuplicate();
    sum = 0.0;
    locked = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(chain))
    {
      if (!edge || (edge->GetStatus() & 3) != 3)
        continue;
      sum += edge->GetLengthOnTess();
      locked = locked || (edge->GetStatus() & kRunLock);
    }
  };
  double sumA = 0.0, sumB = 0.0;
  bool lockedA = false, lockedB = false;
  measure(a, sumA, lockedA);
  measure(b, sumB, lockedB);
  // A lock on just one chain protects it, so the other one goes whatever the lengths are.
  if (lockedA && !lockedB)
    return 1;
  if (lockedB && !lockedA)
    return 0;
  if (sumA == 0.0 || sumB == 0.0)
    return -1;
  // The shorter chain goes, and the second one on a tie: lengths of 12 and 9 give 1.
  return sumB <= sumA ? 1 : 0;
}

// Cuts the facing edges across from the two ends of the edge. Whether a vertex was made is told by
// the flag and not by the result, which is also S_OK when no cut was needed.
HRESULT VyrQelTopAreaOperForceSimplifyEdge::CutFacingEdges(int index, bool& created)
{
  created = false;
  const Side& side = _Sides[index];
  VyrQelTopEdge* edges[2] = {nullptr, nullptr};
  double abscissas[2] = {0.0, 0.0};
  // Both positions are checked before the first cut, so a failure here leaves the topology
  // unchanged.
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopPositionOnArea* position = side.position[k];
    edges[k] = position ? position->GetEdge() : nullptr;
    if (!edges[k])
      return VYR_FAIL("a side lacks a position across from an end of the edge");
    abscissas[k] = position->GetAbscissa();
    const double length = edges[k]->GetLengthOnTess();
    if (abscissas[k] < 0.0 || abscissas[k] > length || side.distance[k] < 0.0 || side.distance[k] > length)
      return VYR_FAIL("a position across from an end lies outside its edge");
  }
  const double minSize = GetMinSize();
  const double clearance = kCutClearance * minSize;
  const double tolerance = kCutTolerance * minSize;
  // Where the second cut goes, read before the first cut: under undo a wire is cut through a copy
  // of it, so the wire keeps no pieces on which its abscissa could be looked up afterwards.
  double secondPoint[3] = {0.0, 0.0, 0.0};
  const VyrQelTessCurve* secondCurve = edges[1]->GetCurveOnSupport();
  if (secondCurve)
  {
    int segment = 0;
    secondCurve->GetCoorOnTess(abscissas[1], segment, secondPoint);
  }
  VyrQelTopEdge* firstPieces[2] = {nullptr, nullptr};
  auto cut = [&](VyrQelTopEdge* edge, double abscissa, VyrQelTopEdge* pieces[2]) {
    const double length = edge->GetLengthOnTess();
    // Both pieces must be longer than half the minimum size. With a minimum size of 2, an edge of
    // length 10 is not cut at 0.8 but is cut at 3.
    if (!(abscissa > kEndClearance * minSize && length - abscissa > kEndClearance * minSize))
      return;
    VyrQelTopVertex* vertex = nullptr;
    if (SUCCEEDED(VyrQelTopAreaOperTools::CreateVertexOnEdge(GetManager(), edge, abscissa, tolerance, vertex,
                                                             pieces, &_ModifiedAreas, &_ModifiedEdges)) &&
        vertex)
    {
      created = true;
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint("-VyrQelTopAreaOperForceSimplifyEdge: Vertex %u Is Created \n", vertex->GetTag());
    }
  };
  // An end is cut only if the facing edge runs on far enough beyond it, by 3 for a minimum size of
  // 2.
  if (side.distance[0] >= clearance)
    cut(edges[0], abscissas[0], firstPieces);
  if (side.distance[1] < clearance)
    return S_OK;
  VyrQelTopEdge* current = edges[1];
  double abscissa = abscissas[1];
  if (created)
  {
    // The first cut may have replaced the edge that the second position refers to, so the position
    // is translated to the current edge and its abscissa.
    edges[1]->GetCurrentAbsc(abscissas[1], current, abscissa);
    // Both positions on one edge (always so across a closed loop): the second lies on a piece of
    // the first cut.
    if (!current && edges[1] == edges[0] && secondCurve)
      current = ClosestPiece(firstPieces, secondPoint, abscissa);
  }
  VyrQelTopEdge* secondPieces[2] = {nullptr, nullptr};
  // If no current edge is found, the second cut is dropped and the first one stands.
  if (current)
    cut(current, abscissa, secondPieces);
  return S_OK;
}

// Tries the mildest outcome first: keep a border detail, then cut closed loops, then choose a side
// and cut its edges, and only then inactivate. Each of the earlier steps returns once it has
// applied, with the changes recorded in the modified lists.
HRESULT VyrQelTopAreaOperForceSimplifyEdge::Execute()
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopEdge* edge = _CurrentEdge;
  if (!manager || !edge)
    return E_UNEXPECTED;
  const double length = edge->GetLengthOnTess();
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (1.0 + length == 1.0 || !topology)
    return VYR_FAIL("the edge has no length or no topology");
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return VYR_FAIL("the edge lacks a current vertex");
  const bool solid = topology->GetSupportDimension() == 3;

  // An edge that ends where two free edges run on tangent is a border detail to keep.
  if (!IsClosedTopology(topology))
    for (VyrQelTopVertex* vertex : ends)
    {
      if (!vertex->IsOnFreeEdge() || vertex->GetDegree(0) <= 2)
        continue;
      _WorkList.RemoveAll();
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, 3, 0);
      VyrQelTopEdge* free[2] = {nullptr, nullptr};
      int count = 0;
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(_WorkList))
      {
        if (!other || other == edge || !other->IsFree())
          continue;
        if (count < 2)
          free[count] = other;
        // Counts beyond the two edges stored, so that a vertex with three or more free edges is
        // recognised and not taken for a plain border.
        ++count;
      }
      if (count != 2)
        continue;
      const double angle = vertex->GetAngle(free[0], free[1], -1.0, 0, 0, 0);
      // An angle of -1 means that it could not be computed, and must not pass for a small one.
      if (angle != -1.0 && Degrees(angle) < kTangentFreeEdges)
      {
        if (VyrTrace* print = AlwaysPrint())
          print->TraPrint(
              "VyrQelTopAreaOperForceSimplifyEdge::ComputeHeuristic: rejet edge %u connect\351 \340 un bord "
              "libre \n",
              edge->GetTag());
        return S_OK;
      }
    }

  // Each side facing a single closed loop is cut across from the edge's ends first; a cut on
  // either side ends the treatment.
  if (!solid)
  {
    bool cut = false;
    for (int i = 0; i < 2; ++i)
    {
      const VyrQelListOfTopologicalObject& facing = _Sides[i].facing;
      auto* only = facing.Size() == 1 ? static_cast<VyrQelTopEdge*>(facing.GetAt(0)) : nullptr;
      if (!only || !only->IsLoop())
        continue;
      bool created = false;
      // A failure counts as no cut, because the flag is reset on entry. Both sides are handled
      // before the result is looked at.
      CutFacingEdges(i, created);
      cut = cut || created;
    }
    if (cut)
    {
      // The edge did not change itself, but its surroundings did, so it is recorded along with the
      // pieces.
      _ModifiedEdges.Append(edge);
      return S_OK;
    }
  }

  double angles[2] = {-1.0, -1.0}, fixed[2] = {0.0, 0.0};
  const int side = ChooseSide(angles, fixed);
  VyrQelListOfTopologicalObject alone;
  alone.Append(edge);
  VyrQelListOfTopologicalObject toInactivate;
  bool bothSides = false;
  if ((side == 0 || side == 1) && _Sides[side].facing.Size() > 0)
  {
    // Must follow ChooseSide, which sets the reference width. The edge is then measured at the
    // same width as the sides.
    const double m = GetSideAngle(alone, _ReferenceWidth);
    // On a solid, nothing is removed when the edge and both sides are all below 100 degrees.
    if (solid && m < kSolidAngle && angles[0] < kSolidAngle && angles[1] < kSolidAngle)
      return S_OK;
    // The edge goes instead of the side when its angle is clearly larger, or when the angles are
    // nearly equal and its chain is the one to give up. For a side at 50 degrees, an edge at 52
    // goes at once since 51.5 is less, while an edge at 51 goes only by the chain test.
    if ((m != 0.0 && std::fabs(1.0 - angles[side] / m) < kSameAngle &&
         CompareChains(alone, _Sides[side].facing) == 0) ||
        1.03 * angles[side] < m)
      toInactivate.Append(edge);
    else
    {
      bool created = false;
      // The facing edges may run on past the edge. They are cut at its ends first, and the
      // treatment stops there if a cut was made, so the overhanging parts are not removed with the
      // rest.
      CutFacingEdges(side, created);
      if (created)
      {
        _ModifiedEdges.Append(edge);
        return S_OK;
      }
      for (VyrQelTopologicalObject* object : _Sides[side].facing)
        toInactivate.Append(object);
      bothSides = _Sides[0].facing.Size() > 0 && _Sides[1].facing.Size() > 0;
    }
  }
  else
    toInactivate.Append(edge);

  // The angle limit depends on how much cannot be inactivated: for a length of 9, a fixed total of
  // 3 gives 0 and a total of 4 gives 60 degrees. A solid takes 100 in either case.
  double limit = fixed[0] + fixed[1] <= length / 3.0 ? 0.0 : kShellAngle;
  if (solid)
    limit = kSolidAngle;
  HRESULT last = E_FAIL;
  bool attempted = false;
  for (VyrQelTopEdge* x : VyrTyped<VyrQelTopEdge>(toInactivate))
  {
    if (!x || !IsInactivable(x))
      continue;
    double ratio = -1.0;
    manager->GetEdgeBoundingRatio(x, ratio);
    // The condition is written so that the initial -1 fails it too. With a minimum size of 2 and a
    // ratio of 0.6, an edge of length 10 leaves 4 uncovered, within 6, and is tried; one of length
    // 20 leaves 8 and is skipped.
    if (!(ratio >= 0.5) || (1.0 - ratio) * x->GetLengthOnTess() > 3.0 * GetMinSize())
      continue;
    // The run lock is lifted just before the edge is handed over, and only on edges that passed
    // the tests above.
    x->SetNotFlag(kRunLock);
    VyrQelTopDomain* merged = nullptr;
    last = VyrQelTopAreaOperTools::InactivateEdge(manager, x, merged, &_ModifiedAreas, &_ModifiedEdges, limit,
                                                  0);
    attempted = true;
  }
  // With facing edges on both sides, the edge still faces the other side after the removal, so it
  // is recorded as modified. The result tested is that of the last edge tried.
  if (bothSides && attempted && SUCCEEDED(last))
    _ModifiedEdges.Append(edge);
  return S_OK;
}
