// The condensation of the nodes along a chain of edges: each edge's condensed node goes onto its
// target node, the targets forming one side of the chain.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Pair = std::pair<VyrQelStNode*, VyrQelStNode*>;  // condensed, target

// An edge without exactly two fathers yields null for either index, so callers test the node
// instead of a count; i must be 0 or 1.
VyrQelStNode* EndOf(const VyrQelStObject* edge, int i)
{
  short n = 0;
  VyrQelStObject** ends = edge->GetFathers(n);
  return n == 2 ? static_cast<VyrQelStNode*>(ends[i]) : nullptr;
}

// A null node counts as not joined, and the order of the && tests keeps Find from being called
// with one.
bool Joined(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return a && b && VyrQelStEdge::Find(2, ends, nullptr) != nullptr;
}

// The pair of an edge, oriented by the previous pair; false when it cannot be oriented.
bool Orient(VyrQelStObject* edge, const Pair* previous, Pair& pair)
{
  VyrQelStNode* first = EndOf(edge, 0);
  VyrQelStNode* second = EndOf(edge, 1);
  if (!first || !second)
    return false;
  // With no pair before it, the first edge keeps the order of its fathers, which settles the
  // target side for the edges that follow.
  if (!previous)
  {
    pair = {first, second};
    return true;
  }
  const auto [condensed, target] = *previous;
  const bool holdsCondensed = first == condensed || second == condensed;
  const bool holdsTarget = first == target || second == target;
  if (holdsCondensed && holdsTarget)
  {
    pair = {condensed, target};
    return true;
  }
  // A fan around the target: after the pair (A, T), the edge {B, T} becomes (B, T) if an edge
  // joins B and A.
  if (holdsTarget)
  {
    VyrQelStNode* other = first == target ? second : first;
    if (Joined(other, condensed))
    {
      pair = {other, target};
      return true;
    }
  }
  else if (holdsCondensed)
  {
    VyrQelStNode* other = first == condensed ? second : first;
    if (Joined(other, target))
    {
      pair = {condensed, other};
      return true;
    }
  }
  // No node in common, as across a quadrangle: after (A, T), the edge {U, B} becomes (B, U) when B
  // is joined to A and U to T. The stored order is tried first and wins if both fit.
  for (const Pair& candidate : {Pair{first, second}, Pair{second, first}})
    if (Joined(candidate.first, condensed) && Joined(candidate.second, target))
    {
      pair = candidate;
      return true;
    }
  return false;
}

void Trace(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}
}  // namespace

// The path is oriented and checked in full before the first node is condensed, so a refused path
// leaves the mesh as it was.
HRESULT VyrQelStCondensation::CondenseNodes(VyrQelStListOfObjects& edges, double ratio, int)
{
  if (edges.GetNumberOf() == 0)
    return S_FALSE;
  VyrIQelStPartition* partition = edges[0] ? edges[0]->GetPartition() : nullptr;
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the edges to condense lie in no studio");

  std::vector<Pair> pairs;
  for (VyrQelStObject* edge : edges)
  {
    Pair pair;
    if (edge && Orient(edge, pairs.empty() ? nullptr : &pairs.back(), pair))
      pairs.push_back(pair);
  }
  // An edge that could not be oriented leaves pairs shorter than edges. Past this test the two run
  // in step, which lets the last loop use edges[i] for pairs[i].
  if (static_cast<int>(pairs.size()) < edges.GetNumberOf())
    return VYR_FAIL("an edge to condense does not continue the path of the others");
  for (std::size_t i = 0; i < pairs.size(); ++i)
    for (std::size_t j = i + 1; j < pairs.size(); ++j)
    {
      // The condensed node of the earlier pair is compared with both nodes of the later one. A
      // shared target is allowed: (A, T), (B, T) passes, while (A, T), (A, U) is refused by the
      // second test.
      if (pairs[i].first == pairs[j].second)
      {
        Trace("VyrQelStCondensation::CondenseNodes : path not valid: a condensed node is also a target node\n");
        return VYR_FAIL("a node to condense is also a target of the path");
      }
      if (pairs[i].first == pairs[j].first)
      {
        Trace("VyrQelStCondensation::CondenseNodes : path not valid: a condensed node appears twice in the list\n");
        return VYR_FAIL("a node to condense appears twice in the path");
      }
    }

  // Being static, the switch is built once, on the first call that gets here; when on, it takes
  // precedence over the caller's ratio.
  static const VyrSwitch fromEnvironment("VyrQelStRatioNodePositionCondensation");
  if (fromEnvironment.IsOn())
    ratio = fromEnvironment.DoubleValue(ratio);
  // A ratio of 1.5 becomes -1, which turns off the repositioning below; 0 and 1 themselves stay
  // usable.
  if (ratio < 0.0 || ratio > 1.0)
    ratio = -1.0;

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeEdition);
  VyrQelStMoveNode move(studio);
  for (std::size_t i = 0; i < pairs.size(); ++i)
  {
    auto [condensed, target] = pairs[i];
    condensation.SetNodes(condensed, target);
    if (!condensation.PassesOrientation())
      continue;
    std::unique_ptr<VyrQelPointOnSupport> point;
    VyrIQelStPartition* own = edges[static_cast<int>(i)]->GetPartition();
    // The point between the two nodes is computed before Execute, while the condensed node still
    // has its position. If either node lies outside the edge's partition, point stays null and the
    // target is not moved.
    if (ratio >= 0.0 && condensed->GetPartition() == own && target->GetPartition() == own)
    {
      studio->ActivateSupport(own);
      point.reset(own->CreatePoint());
      if (point)
        point->PositionBetween(condensed->GetPosition(), target->GetPosition(), ratio, 0);
    }
    int count = 0;
    if (FAILED(condensation.Execute(count, nullptr)) || count == 0 || !point)
      continue;
    double to[3];
    double from[3];
    point->GetCoordinates(to);
    target->GetCoordinates(from);
    // The move wants a difference, not a place: from (1, 0, 0) to (3, 0, 0) gives (2, 0, 0).
    const double displacement[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    move.SetObject(target);
    move.SetDisplacement(displacement);
    if (move.GeometricalStatus() == VyrQelStOpValid)
      move.Execute();
  }
  return S_OK;
}

namespace
{
bool SharesANode(const VyrQelStObject* edge, const VyrQelStObject* other)
{
  for (int i = 0; i < 2; ++i)
  {
    VyrQelStNode* end = EndOf(edge, i);
    // The null test on end keeps two edges without proper ends from matching through null == null.
    if (end && (end == EndOf(other, 0) || end == EndOf(other, 1)))
      return true;
  }
  return false;
}

// The first son of `object` in `partition` other than `face`.
VyrQelStObject* SonIn(const VyrQelStObject* object, const VyrIQelStPartition* partition, const VyrQelStObject* face)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] != face && sons[i]->GetPartition() == partition)
      return sons[i];
  return nullptr;
}

// The rungs of the strip of quadrangles that starts on `start`: across each face, the edge that
// shares no node with the edge the walk came in by.
void StripRungs(VyrQelStObject* start, VyrIQelStPartition* partition, VyrQelStListOfObjects& rungs)
{
  VyrQelStObject* previous = start;
  VyrQelStObject* face = SonIn(start, partition, nullptr);
  while (face && face->GetDimension() == 2)
  {
    short n = 0;
    VyrQelStObject** edges = face->GetFathers(n);
    VyrQelStObject* opposite = nullptr;
    // In a triangle the other edges all touch the entry edge, so no opposite is found and the
    // strip stops there.
    for (int i = 0; edges && i < n && !opposite; ++i)
      if (edges[i] != previous && !SharesANode(edges[i], previous))
        opposite = edges[i];
    if (!opposite || opposite->GetPartition() != partition || rungs.IsIn(opposite))
      return;
    rungs.Add(opposite);
    previous = opposite;
    // Excluding the face just crossed makes the walk go on to the far side instead of turning
    // back.
    face = SonIn(opposite, partition, face);
  }
}
}  // namespace

// With measureOnly set, the rungs are measured and listed without changing the mesh; otherwise
// they are condensed. Selection indices count rungs from 0, and minimalLength stays DBL_MAX unless
// a used rung is measured.
HRESULT VyrQelStCondensation::CondenseLayer(VyrQelStObject* start, VyrIQelStPartition* partition,
                                            const VyrRawColl<int>* selection, int measureOnly,
                                            double* minimalLength, VyrQelStListOfObjects* edges,
                                            const VyrQelStQualityFilter*, int)
{
  if (minimalLength)
    *minimalLength = DBL_MAX;
  if (!start || !partition)
    return E_INVALIDARG;

  VyrQelStListOfObjects rungs(10);
  StripRungs(start, partition, rungs);
  const auto used = [&](int index) { return !selection || selection->Locate(index, 1) != 0; };

  if (measureOnly)
  {
    for (int i = 0; i < rungs.GetNumberOf(); ++i)
    {
      if (!used(i))
        continue;
      double direction[3];
      const double length = static_cast<VyrQelStEdge*>(rungs[i])->Direction(direction);
      if (minimalLength && length < *minimalLength)
        *minimalLength = length;
      if (edges)
        edges->Add(rungs[i]);
    }
    return S_OK;
  }

  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  // The kept nodes run along one side of the strip; the pairs end at the first rung that cannot be
  // oriented.
  std::vector<Pair> pairs;  // removed, kept
  VyrQelStNode* previousKept = nullptr;
  for (int i = 0; i < rungs.GetNumberOf(); ++i)
  {
    VyrQelStNode* first = EndOf(rungs[i], 0);
    VyrQelStNode* second = EndOf(rungs[i], 1);
    Pair pair{nullptr, nullptr};
    // On the first rung the node to remove must lie in the strip's own partition. If neither end
    // does, the pair stays empty and nothing is condensed.
    if (!previousKept)
    {
      if (first && first->GetPartition() == partition)
        pair = {first, second};
      else if (second && second->GetPartition() == partition)
        pair = {second, first};
    }
    else if (Joined(first, previousKept))
    {
      pair = {second, first};
    }
    else if (Joined(second, previousKept))
    {
      pair = {first, second};
    }
    if (!pair.first || !pair.second)
      break;
    previousKept = pair.second;
    // An unselected rung leaves a null pair but still updates previousKept, so the next rung can
    // be oriented through it.
    pairs.push_back(used(i) ? pair : Pair{nullptr, nullptr});
  }

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  for (const auto& [removed, kept] : pairs)
  {
    if (!removed)
      continue;
    condensation.SetNodes(removed, kept);
    if (!condensation.PassesOrientation())
      continue;
    int count = 0;
    condensation.Execute(count, nullptr);  // a failed pair leaves the others to go on
  }
  return S_OK;
}
