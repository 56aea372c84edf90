// Side tests of the volume analysis: four-sided faces of a block, the chains of a side's internal
// edges, mapped sides between two neighbours, the edges meeting a guide's edge at a vertex, edges
// without use in the region and the angles around the holes of a domain.
#include "VyrQelMsbVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbPropagation.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kQuadTurnLimit = 150.0 * kDegree;      // below: the 1D sides turn like a block's face
// 2.617 radians is about 149.94 degrees, a little below kQuadTurnLimit at 2.61799. The two limits
// serve different tests: the first is for the largest of four angles, this one for a pair of
// opposite angles.
constexpr double kQuadPairLimit = 2.617;                // radians, just under 150 degrees
constexpr double kQuadPairRatio = 1.2;                  // opposite turning angles may differ this much
constexpr double kOppositeTurnLimit = 60.0 * kDegree;   // opposite 1D sides turning more: check distances
constexpr double kDistanceRatio = 2.0;
constexpr double kLongDistanceRatio = 4.0;              // with the distance flag
constexpr int kLongWireEdges = 5;                       // wires this long may stand a larger ratio
constexpr double kChainLow = 80.0 * kDegree;
constexpr double kChainHigh = 280.0 * kDegree;
constexpr double kNoChainAngle = 2.0 * kPi;             // above every difference of angles
constexpr double kStraightCosine = 0.9848077;           // cos 10 degrees
constexpr double kLooseCosine = 0.5;                    // cos 60 degrees
constexpr double kLooseMaterialAngle = kPi * 0.833333;  // from 150 degrees the loose cosine holds
constexpr double kAlignedMeasure = 0.7071068;           // turn measure of 45 degrees
// Widens the hole limit by two percent: with a limit of 2.0 radians, an angle from 2.0 up to but
// not including 2.04 counts as near.
constexpr double kNearLimitRatio = 1.02;
constexpr int kMaxFirstTableEdges = 2;
constexpr int kMaxSecondTableEdges = 3;
constexpr int kInnerContour = 0x200000;
constexpr int kActiveContour = 0x1;

VyrQelTopVertex* StartOf(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* EndOf(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return end;
}

// The turn measure of two edges at a vertex: about 1 for a straight continuation.
HRESULT TurnMeasure(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second, const double normal[3],
                    double& measure)
{
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  VYR_TRY(first->GetTangent(vertex, t1, 1));
  VYR_TRY(second->GetTangent(vertex, t2, 1));
  // Two edges that both start or both end at the vertex run against each other through it. Turning
  // one tangent round makes a straight continuation give plus 1 however the edges are directed.
  if (StartOf(first) == StartOf(second) || EndOf(first) == EndOf(second))
    for (double& value : t2)
      value = -value;
  const auto cross = [normal](const double t[3], double out[3]) {
    out[0] = t[1] * normal[2] - t[2] * normal[1];
    out[1] = t[2] * normal[0] - t[0] * normal[2];
    out[2] = t[0] * normal[1] - t[1] * normal[0];
  };
  double c1[3];
  double c2[3];
  cross(t1, c1);
  cross(t2, c2);
  // With a unit normal this equals the dot product of the parts of the tangents that lie in the
  // tangent plane. Unit tangents in that plane give the cosine of the turn: 1 for straight on, 0
  // for a right angle and about 0.707 for 45 degrees.
  measure = c1[0] * c2[0] + c1[1] * c2[1] + c1[2] * c2[2];
  return S_OK;
}

}  // namespace

// Accepts a one-loop side whose four 1D sides turn little enough, and grades it through level. The
// distance check can lower the grade but refuses nothing by itself. When the side is null or has
// another number of loops, level is left as the caller had it.
bool VyrQelMsbVolAnalysis::IsQuadSide(VyrQelMsbSideDomain* side, unsigned char distanceFlag, int& level)
{
  if (!side || side->GetNumberOfLoops() != 1)
    return false;
  level = kBestQuality;
  if (FAILED(side->Build1DSides(1, 1, nullptr)))
    return false;
  double angles[4] = {0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < 4; ++i)
    if (FAILED(side->GetTurningAngle(i, angles[i])))
      return false;
  const double largest = *std::max_element(angles, angles + 4);
  // Below 150 degrees on all four sides the shape is accepted whatever the distances say. They
  // decide just between the best quality and level 1.
  if (largest < kQuadTurnLimit)
  {
    level = CheckOppositeSideDistances(side, angles, distanceFlag) ? kBestQuality : 1;
    return true;
  }
  // Without the preferred flag, opposite angles must match once either reaches 2.617. For 2.7 and
  // 2.3 the bound is 1.2 * 2.3 = 2.76 and the pair passes. For 2.7 and 2.2 it is 2.64 and the side
  // is refused. Two angles under the limit are not compared.
  if (!_Preferred)
    for (const auto& [a, b] : {std::pair{angles[0], angles[2]}, std::pair{angles[1], angles[3]}})
      if (!(a < kQuadPairLimit && b < kQuadPairLimit) && std::max(a, b) > kQuadPairRatio * std::min(a, b))
        return false;
  if (CheckOppositeSideDistances(side, angles, distanceFlag))
  {
    level = kBestQuality;
    return true;
  }
  // Strong turning together with uneven distances gets the lowest grade given here, and passes
  // only while the largest angle stays within the upper angle.
  level = 0;
  return largest <= _UpperAngle;
}

// Tests the first count 1D sides, with no distance check and no comparison of opposite angles. The
// grade goes to the member _QualityLevel, not to an argument.
bool VyrQelMsbVolAnalysis::IsQuadSideAt(VyrQelMsbSideDomain* side, int count)
{
  if (!side || side->GetNumberOfLoops() != 1 || FAILED(side->Build1DSides(0, 0, nullptr)))
    return false;
  for (int i = 0; i < count; ++i)
  {
    double angle = 0.0;
    if (FAILED(side->GetTurningAngle(i, angle)) || angle > kQuadTurnLimit)
      return false;
    // An angle above the sharp angle but within 150 degrees is still accepted, at quality 0. The
    // member is lowered at once, so it stays 0 even when a later 1D side makes the test fail.
    if (angle > _SharpAngle)
      _QualityLevel = 0;
  }
  return true;
}

// Tells whether opposite 1D sides keep a fairly even distance. True is also the answer when the
// question does not apply, as for a null side or one without exactly four 1D sides, so IsQuadSide
// does not mark such a side down.
bool VyrQelMsbVolAnalysis::CheckOppositeSideDistances(VyrQelMsbSideDomain* side, const double angles[4],
                                                      unsigned char distanceFlag)
{
  if (!side || !angles || side->GetNumberOfLoops() != 1 || side->GetNumberOf1DSides() != 4)
    return true;
  // Distances from 3 to 7 have a ratio of about 2.33: too uneven without the flag, accepted with
  // it.
  const double ratio = distanceFlag ? kLongDistanceRatio : kDistanceRatio;
  // The spread of distances between two opposite 1D sides, when both exist and it can be measured.
  const auto spread = [side](int first, int second, double& smallest, double& largest, bool& longWires) {
    const VyrQelTopWire* a = side->Get1DSide(first);
    const VyrQelTopWire* b = side->Get1DSide(second);
    // A missing wire or a failed measurement returns false, which the tests below take as no
    // objection to the pair.
    if (!a || !b || FAILED(VyrQelTopologyServices::GetDistance(a, b, -1, DBL_MAX, smallest, largest)))
      return false;
    longWires = a->GetNbEdge() >= kLongWireEdges && b->GetNbEdge() >= kLongWireEdges;
    return true;
  };
  double smallest = 0.0;
  double largest = 0.0;
  bool longWires = false;
  // The pair 0 and 2 is measured when at least one of the two turns more than 60 degrees. With the
  // distance flag, two wires of five or more edges excuse a large ratio here, and the pair 1 and 3
  // is still examined afterwards.
  if ((angles[0] > kOppositeTurnLimit || angles[2] > kOppositeTurnLimit) &&
      spread(0, 2, smallest, largest, longWires) && largest > ratio * smallest && (!distanceFlag || !longWires))
    return false;
  if ((angles[1] > kOppositeTurnLimit || angles[3] > kOppositeTurnLimit) &&
      spread(1, 3, smallest, largest, longWires) && largest > ratio * smallest)
    return distanceFlag && longWires;
  return true;
}

// Follows the side's internal edges in chains and refuses a mixture of sharp and reflex ones. A
// side without internal edges passes. An edge whose material angle cannot be had makes the test
// fail.
bool VyrQelMsbVolAnalysis::CheckInternalEdgeChains(VyrQelMsbSideDomain* side)
{
  if (!side)
    return false;
  VyrQelListOfTopologicalObject internal;
  if (FAILED(side->GetInternalEdges(internal)))
    return false;
  if (internal.IsEmpty())
    return true;
  // Holds the internal edges that no chain has taken yet. An edge is removed when a walk steps
  // onto it, which keeps it from starting a chain of its own and makes the walks end, also on a
  // closed chain.
  VyrQelHashPTab free(internal.Size(), 0);
  for (VyrQelTopologicalObject* edge : internal)
    free.Insert(edge);

  bool sharpSeen = false;
  bool reflexSeen = false;
  const auto classify = [this](double angle, bool& sharp, bool& reflex) {
    // An angle between the two limits sets neither flag. The result turns false as soon as both
    // kinds have been seen through the same pair of flags.
    if (angle < _SharpAngle)
      sharp = true;
    else if (angle > _UpperAngle)
      reflex = true;
    return !(sharp && reflex);
  };

  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
  {
    if (!free.Locate(edge))
      continue;
    double angle = 0.0;
    if (FAILED(GetMaterialAngle(edge, angle)) || angle < kChainLow || angle > kChainHigh)
      return false;
    // Edges in the middle range start no chain, but they can still be picked as a continuation by
    // a walk that began elsewhere.
    if (angle >= _SharpAngle && angle <= _UpperAngle)
      continue;
    if (!classify(angle, sharpSeen, reflexSeen))
      return false;

    for (VyrQelTopVertex* from : {StartOf(edge), EndOf(edge)})
    {
      // Each direction works on its own copies. It inherits the kinds of the chain starts seen so
      // far, while the kinds it meets on its way do not restrict the walk from the other end.
      bool sharp = sharpSeen;
      bool reflex = reflexSeen;
      VyrQelTopEdge* current = edge;
      VyrQelTopVertex* vertex = from;
      while (vertex)
      {
        VyrQelListOfTopologicalObject connected;
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
        VyrQelTopEdge* next = nullptr;
        double best = kNoChainAngle;
        for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(connected))
        {
          if (candidate == current || !free.Locate(candidate))
            continue;
          double value = 0.0;
          // Every free edge at the vertex is classified, not just the one the walk will follow. A
          // sharp and a reflex branch meeting here therefore refuse the side.
          if (FAILED(GetMaterialAngle(candidate, value)) || !classify(value, sharp, reflex))
            return false;
          // The continuation is the edge whose angle is closest to that of the chain's first edge,
          // not of the current one, so the walk does not drift from its starting kind. With a
          // start at 100 degrees, a branch at 105 wins over one at 120. On a tie the first edge
          // found stays.
          if (std::abs(value - angle) < best)
          {
            best = std::abs(value - angle);
            next = candidate;
          }
        }
        if (!next)
          break;
        free.Remove(next);
        current = next;
        vertex = StartOf(next) == vertex ? EndOf(next) : StartOf(next);
      }
    }
  }
  return true;
}

// Answers at once for a side of one face. Otherwise it looks for two neighbours for the side to be
// mapped between, and leaves the decision to CanMapSideBetween.
bool VyrQelMsbVolAnalysis::IsMappableSide(VyrQelMsbSideDomain* side)
{
  if (!side || side->GetNumberOfLoops() != 1)
    return false;
  // Adjacency made for another side count is stale: make it anew.
  if ((_SideAdjacency.empty() || _AdjacencySize != _Sides.Size()) && FAILED(ComputeSideAdjacency()))
    return false;
  if (side->HasIsolatedVertex() || side->GetNumberOf1DSides() != 4)
    return false;
  if (side->GetDomains() && side->GetDomains()->Size() == 1)
    return true;
  // Locate counts from 1 and gives 0 for an absent side, so self is a zero-based index, or -1 for
  // a side that is not in _Sides.
  const int self = _Sides.Locate(side) - 1;
  if (self < 0)
    return false;
  const int count = _AdjacencySize;
  for (int j = 0; j < count; ++j)
  {
    if (!Adjacent(self, j))
      continue;
    for (int k = 0; k < count; ++k)
      if (k != self && k != j && Adjacent(self, k) && !Adjacent(j, k))
        return CanMapSideBetween(side, Side(j), Side(k));
  }
  return false;
}

// Tests whether the side can carry a mapped pattern from the first neighbour to the second. A
// missing side or neighbour puts no condition on the mapping and gives true.
bool VyrQelMsbVolAnalysis::CanMapSideBetween(VyrQelMsbSideDomain* side, VyrQelMsbSideDomain* first,
                                             VyrQelMsbSideDomain* second)
{
  if (!side || !first || !second)
    return true;
  if (side->HasIsolatedVertex())
    return false;
  if (side->GetDomains() && side->GetDomains()->Size() == 1)
    return true;
  if (!_TopManager)
    return false;
  // The marks live in the work integers of the edges, which are held by the topology manager. They
  // are set to 0 before marking so that values from an earlier test cannot pass for marks, which
  // also means that work values another user still needs on edges would be lost.
  _TopManager->UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);
  if (FAILED(_TopManager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Edge, 0)))
    return false;
  if (!first->GetExteriorEdges() || !second->GetExteriorEdges())
    return false;
  MarkEdgesOf(first, 1);
  MarkEdgesOf(second, 2);
  // Mapping face by face is tried first. Grouping neighbouring faces into one mapped domain is a
  // second attempt, left out when the topology must be respected.
  if (MapSideByDomains(side))
    return true;
  return _RespectTopology ? false : IsMappableSideDomain(side);
}

namespace {

// The mapped domains built for one test, deleted when it ends.
struct OwnedMappedDomains
{
  VyrQelArrayOfPtr domains;
  ~OwnedMappedDomains()
  {
    // The array owns these domains while the face map in the callers just borrows them, so
    // pointers taken from that map must not outlive the test.
    for (auto* domain : VyrTyped<VyrQelMsbMappedDomain>(domains))
      delete domain;
  }
};

}  // namespace

// Requires every face of the side to be mappable by itself. One face that is not ends the attempt,
// and the domains built before it are released with the holder.
bool VyrQelMsbVolAnalysis::MapSideByDomains(VyrQelMsbSideDomain* side)
{
  if (!side || !side->GetDomains())
    return false;
  OwnedMappedDomains built;
  VyrQelMapPtrToPtr domainMap(side->GetDomains()->Size(), 0);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    VyrQelMsbMappedDomain* mapped = VyrQelMsbServices::BuildMappableDomain(domain, _Region, _UpperAngle);
    if (!mapped)
      return false;
    built.domains.Append(mapped);
    domainMap.Add(domain, mapped);
  }
  // With one or two mapped faces the result is true without any propagation. From three on, their
  // directions must also agree across the side.
  if (built.domains.Size() > 2)
    return OrientSideMappedDomains(side, built.domains, domainMap);
  return true;
}

// The second attempt, with neighbouring faces gathered into groups that are mapped as one. Unlike
// the attempt by single faces, it checks the directions as soon as there are two mapped domains.
bool VyrQelMsbVolAnalysis::IsMappableSideDomain(VyrQelMsbSideDomain* side)
{
  if (!side || !side->GetDomains() || side->GetDomains()->Size() < 2)
    return false;
  OwnedMappedDomains built;
  VyrQelMapPtrToPtr domainMap(side->GetDomains()->Size(), 0);
  VyrQelHashPTab grouped(side->GetDomains()->Size(), 0);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    if (grouped.Locate(domain))
      continue;
    VyrQelListOfTopologicalObject group;
    if (FAILED(VyrQelMsbServices::GetNgbrDomConsistentVol(domain, _Region, group, *side->GetDomains(), grouped)))
      return false;
    // The starting face is added by hand to the group found for it, so that it is mapped, recorded
    // and marked as grouped along with the others.
    group.Append(domain);
    VyrQelMsbMappedDomain* mapped = VyrQelMsbServices::BuildMappableDomain(group, _Region, nullptr, _UpperAngle);
    if (!mapped)
      return false;
    built.domains.Append(mapped);
    for (VyrQelTopologicalObject* member : group)
    {
      // All faces of a group lead to the same mapped domain. The propagation can therefore cross
      // an edge into any one of them and still find the whole group.
      domainMap.Add(member, mapped);
      grouped.Insert(member);
    }
  }
  if (built.domains.Size() > 1)
    return OrientSideMappedDomains(side, built.domains, domainMap);
  return true;
}

// Spreads a direction through the mapped domains, starting from those that have a side on the
// edges marked 1. Entering one by a side fixes the side it is left by, and the neighbours beyond
// are entered in turn. The test succeeds when no domain refuses and all have been reached.
bool VyrQelMsbVolAnalysis::OrientSideMappedDomains(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& mappedDomains,
                                                   VyrQelMapPtrToPtr& domainMap)
{
  const int count = mappedDomains.Size();
  VyrQelHashPTab done(count, 0);
  VyrQelArrayOfPtr stack(count, 0);  // room for one entry per domain
  int stackCount = 0;
  for (auto* start : VyrTyped<VyrQelMsbMappedDomain>(mappedDomains))
  {
    if (!start)
      continue;
    unsigned char partial = 0;
    const int first = start->GetSideOfMarkedEdges(1, partial);
    // No side on the marked edges: this domain starts nothing and has to be reached from another
    // one.
    if (first < 0)
      continue;
    if (partial)
      return false;
    start->SetCurrentSide(first);
    stackCount = 0;
    VyrQelMsbPropagation::Push(stack, stackCount, start);
    while (stackCount > 0)
    {
      // The array counts from 1, so the top entry sits at stackCount itself and is read before the
      // count goes down.
      auto* top = static_cast<VyrQelMsbMappedDomain*>(stack[stackCount]);
      --stackCount;
      if (!PropagateCurrentSideInSide(side, top, domainMap, done, stack, stackCount))
      {
        // A failed propagation gets one more chance with another choice of corners, since
        // different corners give different sides to leave by. A second failure refuses the whole
        // side.
        if (FAILED(top->ReplaceWorstCorner()) ||
            !PropagateCurrentSideInSide(side, top, domainMap, done, stack, stackCount))
          return false;
      }
      done.FindOrAdd(top);
    }
  }
  // The table holds each domain once, so equal counts mean that none was left out. A domain cut
  // off from the marked edges makes the result false.
  return done.Size() == count;
}

// Leaves a mapped domain through the side paired with its current one and enters the neighbours
// behind it. SetCurrentSide must have run on the domain before, as it sets the pair.
bool VyrQelMsbVolAnalysis::PropagateCurrentSideInSide(VyrQelMsbSideDomain* side, VyrQelMsbMappedDomain* domain,
                                                      VyrQelMapPtrToPtr& domainMap, VyrQelHashPTab& done,
                                                      VyrQelArrayOfPtr& stack, int& stackCount)
{
  if (!side || !domain || domain->GetSideWires().IsEmpty())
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
  const std::vector<VyrQelTopEdge*> edges = VyrQelMsbPropagation::WireEdges(wire);
  // When all edges of the leaving side are targets, the path has arrived and there is nothing more
  // to enter. When none is, it goes on into the neighbours.
  switch (VyrQelMsbPropagation::ClassifyTargetEdges(edges, /*barriers=*/false))
  {
  case VyrQelMsbPropagation::TargetEdges::Refused: return false;
  case VyrQelMsbPropagation::TargetEdges::All: return true;
  case VyrQelMsbPropagation::TargetEdges::None: break;
  }

  // The stack height on entry is kept for Finish, which gets it together with the outcome.
  const int startCount = stackCount;
  bool failed = false;
  for (VyrQelTopEdge* edge : edges)
  {
    VyrQelTopDomain* across = nullptr;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    for (VyrQelTopEdgeUse* use = uses.Next(); use && !across; use = uses.Next())
    {
      VyrQelTopDomain* candidate = use->GetDomain();
      // The face across must belong to the side and lie outside this mapped domain. This skips the
      // domain's own face at the edge and faces beyond the side's border.
      if (candidate && !domain->ContainsFace(candidate) && side->IsIn(candidate))
        across = candidate;
    }
    // No such face means that the edge lies on the border of the side. Nothing is entered there,
    // and it is no failure.
    if (!across)
      continue;
    void* found = nullptr;
    if (domainMap.Lookup(across, found) < 0 || !found ||
        !VyrQelMsbPropagation::EnterNeighbour(static_cast<VyrQelMsbMappedDomain*>(found), edge, done, stack,
                                              stackCount))
    {
      // The loop is left with a flag instead of a return, so that Finish still runs after a
      // failure.
      failed = true;
      break;
    }
  }
  return VyrQelMsbPropagation::Finish(failed, startCount, done, stack, stackCount);
}

// Looks at the other edges that meet the edge at the vertex and belong to one of the two tables.
// Either two edges of the first table, or one to three of the second, can make the vertex
// acceptable. A mixture of both tables, a single edge of the first or no edge at all is refused.
bool VyrQelMsbVolAnalysis::CheckEdgeAtVertex(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrQelHashPTab& first,
                                             VyrQelHashPTab& second)
{
  if (!edge || !vertex)
    return false;
  VyrQelListOfTopologicalObject connected;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  std::vector<VyrQelTopEdge*> inFirst;
  std::vector<VyrQelTopEdge*> inSecond;
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (other == edge)
      continue;
    if (first.Locate(other))
      inFirst.push_back(other);
    if (second.Locate(other))
      inSecond.push_back(other);
  }
  if (inFirst.size() > kMaxFirstTableEdges || inSecond.size() > kMaxSecondTableEdges)
    return false;
  if ((!inFirst.empty() && !inSecond.empty()) || inFirst.size() == 1)
    return false;

  double angle = 0.0;
  if (FAILED(GetMaterialAngle(edge, angle)))
    return false;
  // The limit is an upper bound on both cosines. As a cosine, 0.9848 keeps out angles under 10
  // degrees and 0.5 keeps out those under 60. The second applies when topology need not be
  // respected and the edge's material angle is about 150 degrees or more.
  const double limit = !_RespectTopology && angle >= kLooseMaterialAngle ? kLooseCosine : kStraightCosine;

  if (inFirst.size() == 2)
  {
    double c1 = 0.0;
    double c2 = 0.0;
    if (FAILED(VyrQelMsbServices::ComputeCosAngles(vertex, edge, inFirst[0], inFirst[1], c1, c2)))
      return false;
    return c1 <= limit && c2 <= limit;
  }
  if (inSecond.empty())
    return false;
  double normal[3] = {0.0, 0.0, 0.0};
  if (FAILED(VyrQelMsbServices::GetAverageDomainNormal(vertex, _Region, normal)))
    return false;
  int aligned = 0;
  int others = 0;
  for (VyrQelTopEdge* other : inSecond)
  {
    double measure = 0.0;
    if (FAILED(TurnMeasure(vertex, edge, other, normal, measure)))
      return false;
    // A measure above 0.7071, a turn of less than 45 degrees, counts as running on from the edge.
    ++(measure > kAlignedMeasure ? aligned : others);
  }
  if (aligned > 1)
    return false;
  // Measures 0.98, 0.1 and -0.05 give one aligned edge and two others, which passes. With no
  // aligned edge there must be exactly two others: 0.1 and -0.1 pass, 0.1 alone does not.
  return aligned == 1 ? others <= 2 : others == 2;
}

// Looks for a usable contour edge of the region's faces for which GetEdgeUses finds no use at all.
// One use is enough to count the edge as bounded. Without a region there is nothing to find and
// the answer is false.
bool VyrQelMsbVolAnalysis::HasUnboundedEdge() const
{
  if (!_Region)
    return false;
  const int count = _Region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(_Region->GetDomain(i, orientation)))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!VyrQelMsbWalks::IsUsable(edge))
        continue;
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      GetEdgeUses(edge, first, second);
      if (!first && !second)
        return true;
    }
  }
  return false;
}

// Examines the inner contours of the domain's faces and reports through three flags, all cleared
// on entry. A reflex edge is an error as well as a flag and stops the whole check, so after a
// failure the other two flags tell just what was found up to then.
HRESULT VyrQelMsbVolAnalysis::CheckDomainHoleAngles(VyrQelTopDomain* domain, double limit,
                                                    unsigned char& smoothHole, unsigned char& nearLimit,
                                                    unsigned char& reflex)
{
  smoothHole = 0;
  nearLimit = 0;
  reflex = 0;
  if (!domain)
    return E_INVALIDARG;
  VyrQelTopologicalObject* volume = _Region ? _Region->GetVolume() : nullptr;
  const int faceCount = domain->GetNumberOfFaces(1);
  for (int f = 0; f < faceCount; ++f)
  {
    VyrQelTopFace* face = domain->GetIemeFace(f);
    // A face shared by several domains is left out, as its holes do not belong to this domain
    // alone.
    if (!face || face->GetNumberOfDomain() != 1)
      continue;
    bool near = false;
    for (VyrQelTopologicalObject* object = face->GetFirstContour(); object; object = object->GetNext())
    {
      const auto* contour = static_cast<const VyrQelTopContour*>(object);
      const int status = contour->GetStatus();
      // Both bits are needed: the contour must be active and an inner one. Outer contours are
      // therefore never judged.
      if ((status & kActiveContour) == 0 || (status & kInnerContour) == 0)
        continue;
      bool belowLimit = true;
      const int uses = contour->GetNumberOfComponents();
      for (int i = 0; i < uses; ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        if (!edge)
          continue;
        double angle = 0.0;
        // A negative result means that the edge is not in the cache. The computed angle is stored
        // under the edge, and later tests of the analysis read it from there.
        if (_AngleCache.Lookup(edge, angle) < 0)
        {
          double minimum = 0.0;
          double maximum = 0.0;
          VYR_TRY(edge->GetMaterialAngle(1, minimum, maximum, angle, 1, volume));
          _AngleCache.Add(edge, angle);
        }
        if (angle > _UpperAngle)
        {
          reflex = 1;
          return VYR_FAIL("an edge around a hole is reflex");
        }
        if (angle >= limit)
        {
          near = near || angle < kNearLimitRatio * limit;
          belowLimit = false;
          // One edge at or above the limit settles that the hole is not smooth. The walk of this
          // contour ends here and its later edges are not read.
          break;
        }
      }
      // Reached with belowLimit still true when no edge came up to the limit, also for a contour
      // that gave no edge. One smooth hole is enough for the face, and the loop goes on with the
      // next face.
      if (belowLimit)
      {
        smoothHole = 1;
        break;
      }
    }
    if (near)
      nearLimit = 1;
  }
  return S_OK;
}
