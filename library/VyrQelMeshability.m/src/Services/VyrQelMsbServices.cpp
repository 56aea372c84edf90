/*
 * Turns the boundary of a region's domains into a mapped or midpoint domain, or answers null when
 * the shape does not fit. Several builders walk the boundary edge by edge, put the vertex between
 * neighbouring edges on a forced or a smooth list, and give up on too many corners or too few
 * edges once the smooth vertices are discounted. Others take the ends of the 1D sides as corners.
 * The new domain then computes its own sides, and its failure also gives null. A result that is
 * not null belongs to the caller.
 */
#include "VyrQelMsbServices.h"

#include "VyrCell.h"
#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbMidpointDomain.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTyped.h"

#include <cstdint>
#include <memory>
#include <numbers>

namespace {

constexpr int kMaxMappedCorners = 5;       // a fifth forced corner: no mapped domain
constexpr int kMaxStructuredCorners = 9;   // a ninth forced corner: no structured domain
constexpr int kMaxTrialSides = 8;          // the trial domain that decides the kind
constexpr int kMappedTrialSides = 5;       // fewer side wires than this (and not three): mapped

using VyrQelMsbWalks::EndOf;
using VyrQelMsbWalks::StartOf;
using VyrQelMsbWalks::Touches;

// A closed edge has no second end to compare with a neighbour, so the walks test for it before
// they look for a shared vertex. They either take its one vertex as a corner or reject the
// boundary.
bool IsClosed(const VyrQelTopEdge* edge)
{
  return StartOf(edge) == EndOf(edge);
}

// The end of the current edge that is also an end of the previous one; both shared is told apart.
struct Shared
{
  VyrQelTopVertex* vertex = nullptr;
  bool both = false;
};

// Works on topology alone, without coordinates. With previous A-B and current B-C the result is B;
// with previous B-A and current B-A both ends match, and the flag tells the caller that the joint
// is ambiguous. A null vertex means the two edges do not touch.
Shared SharedVertex(const VyrQelTopEdge* previous, const VyrQelTopEdge* current)
{
  VyrQelTopVertex* start = StartOf(current);
  VyrQelTopVertex* end = EndOf(current);
  const bool startShared = Touches(previous, start);
  const bool endShared = Touches(previous, end);
  if (startShared && endShared)
    return {end, true};
  return {endShared ? end : startShared ? start : nullptr, false};
}

// The shared vertex as the domain builder takes it: the second end when shared, else the first.
VyrQelTopVertex* SharedVertexSecondFirst(const VyrQelTopEdge* previous, const VyrQelTopEdge* current)
{
  // Unlike SharedVertex, this gives no sign that both ends are shared: the end of the current edge
  // simply wins. With previous A-B and current A-B the answer is B.
  if (Touches(previous, EndOf(current)))
    return EndOf(current);
  return Touches(previous, StartOf(current)) ? StartOf(current) : nullptr;
}

void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopVertex* vertex)
{
  // Locate answers 0 for a vertex that is not in the list, so positions count from 1. A null
  // vertex is dropped here, which lets callers pass one on without a test.
  if (vertex && list.Locate(vertex) == 0)
    list.Append(vertex);
}

VyrQelListOfTopologicalObject VertexList(int room)
{
  VyrQelListOfTopologicalObject list(1);
  list.Reserve(room);
  return list;
}

// How a vertex between two marked edges is taken: equal side marks make it smooth, a change from a
// side mark a forced corner.
enum class VertexRole { Neither, Smooth, Forced };

// The marks must already be on the edges, since they are read from the work value and not set
// here. Marks 1 and 1 give Smooth, 1 and 2 give Forced, 1 and 3 give Forced, and 3 and 3 give
// Neither.
VertexRole RoleByMarks(const VyrQelTopEdge* previous, const VyrQelTopEdge* current, bool barrierMarks)
{
  const std::int64_t a = previous->GetWorkAsInt();
  const std::int64_t b = current->GetWorkAsInt();
  // Mark 5 counts as a side mark only on request. Marks 5 and 5 are therefore Smooth with
  // barrierMarks and Neither without, while 5 and 1 are Forced in both cases because of the 1.
  const auto isSideMark = [barrierMarks](std::int64_t mark) {
    return mark == 1 || mark == 2 || (barrierMarks && mark == 5);
  };
  if (a == b && isSideMark(a))
    return VertexRole::Smooth;
  return isSideMark(a) || isSideMark(b) ? VertexRole::Forced : VertexRole::Neither;
}

// A vertex with the role Neither lands on no list. It then still counts in the callers' edge
// total, because that total is reduced by the smooth vertices alone.
void Classify(VertexRole role, VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& forced,
              VyrQelListOfTopologicalObject& smooth)
{
  if (role == VertexRole::Smooth)
    AppendOnce(smooth, vertex);
  else if (role == VertexRole::Forced)
    AppendOnce(forced, vertex);
}

// The ends of the 1D side wires of a side, once each; false when a wire is missing.
bool CollectSideEnds(const VyrQelMsbSideDomain& side, VyrQelListOfTopologicalObject& ends, int& closedSides)
{
  // The count restarts here, but the list of ends is only added to, so callers pass an empty one.
  // After a false result both hold what was gathered before the missing wire.
  closedSides = 0;
  for (int i = 0; i < side.GetNumberOf1DSides(); ++i)
  {
    const VyrQelTopWire* wire = side.Get1DSide(i);
    if (!wire)
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if (start == end)
      ++closedSides;
    // A vertex shared by two sides is entered once. Four sides A-B, B-C, C-D and D-A leave four
    // ends, which is why callers can compare the number of ends with the number of sides to see
    // whether the sides form a simple ring.
    AppendOnce(ends, start);
    AppendOnce(ends, end);
  }
  return true;
}

// Up to four sides make a mapped domain, except three of which not exactly two are closed.
std::unique_ptr<VyrQelMsbStructuredDomain> NewDomainForSides(int sideCount, int closedSides,
                                                             const VyrQelListOfTopologicalObject& domains,
                                                             VyrQelTopRegion* region)
{
  // Three sides are the special case: with none closed they go to the midpoint domain, with two
  // closed to the mapped one. Any other count is decided by kMaxSides alone.
  const bool mapped = sideCount <= VyrQelMsbMappedDomain::kMaxSides && (sideCount != 3 || closedSides == 2);
  if (mapped)
    return std::make_unique<VyrQelMsbMappedDomain>(domains, region);
  return std::make_unique<VyrQelMsbMidpointDomain>(domains, region);
}

// The ends of the 1D sides as forced corners, no smooth vertex, exact count.
VyrQelMsbStructuredDomain* ComputeWithEnds(std::unique_ptr<VyrQelMsbStructuredDomain> domain,
                                           const VyrQelListOfTopologicalObject& ends, int sideCount)
{
  const VyrQelListOfTopologicalObject noSmooth;
  // Both callers have checked that the number of ends equals sideCount before they come here, as
  // the exact count requires one corner for each side.
  if (FAILED(domain->ComputeSides(ends, noSmooth, sideCount, /*allowFour=*/1, /*exact=*/1)))
    return nullptr;
  // Ownership leaves the smart pointer only after success; on the failure path above, the domain
  // is destroyed with it.
  return domain.release();
}

int WireIndexOf(const VyrQelArrayOfPtr& wires, const VyrQelTopEdge* edge)
{
  // The array is read from position 1 while the returned index counts from 0. Null entries are
  // passed over, and an edge found in two wires belongs to the first. The result -1 means that the
  // edge lies on no side wire.
  for (int i = 0; i < wires.Size(); ++i)
    if (const auto* wire = static_cast<const VyrQelTopWire*>(wires[i + 1]); wire && wire->IsIn(edge) >= 0)
      return i;
  return -1;
}

}  // namespace

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(const VyrQelListOfTopologicalObject& domains,
                                                              VyrQelTopRegion* region, VyrQelTopWire* wire,
                                                              double angle)
{
  if (!region)
    return nullptr;
  // The side domain lives on this stack frame and is lent to the loop builders, which read its
  // loops and do not keep or delete it.
  VyrQelMsbSideDomain side(region);
  if (FAILED(side.SetFaces(domains)))
    return nullptr;
  // The number of boundary loops picks the method: one loop is treated as an outline with corners,
  // two as a ring. No loop, or more than two, gives null.
  if (side.GetNumberOfLoops() == 1)
    return BuildMappableDomainOneLoop(&side, domains, region, angle);
  if (side.GetNumberOfLoops() == 2)
    return BuildMappableDomainTwoLoops(&side, domains, region, wire);
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                                              double angle)
{
  if (!domain)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  const int contourCount = contours.Size();
  // No contour at all passes this test, but the walk then leaves the edge total at 0 and the
  // acceptance test below rejects the domain.
  if (contourCount > 2)
    return nullptr;

  VyrQelListOfTopologicalObject forced = VertexList(kMaxMappedCorners);
  VyrQelListOfTopologicalObject smooth = VertexList(8);
  int edgeTotal = 0;
  for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
  {
    const int count = contour ? contour->GetNumberOfComponents() : 0;
    VyrQelTopEdgeUse* last = count > 0 ? contour->GetComponentAt(count - 1) : nullptr;
    // With two contours the marks are not consulted. A contour made of one closed edge gives its
    // vertex as a corner, and a contour of several edges adds only to the edge total, so the
    // smooth list stays empty.
    if (contourCount == 2)
    {
      if (!last || !last->GetEdge())
        continue;
      edgeTotal += count;
      if (count == 1)
      {
        // A contour with a single component must close on itself; an open edge cannot bound a loop
        // alone.
        if (!IsClosed(last->GetEdge()))
          return nullptr;
        AppendOnce(forced, StartOf(last->GetEdge()));
      }
      continue;
    }
    if (count == 1 || !last || !last->GetEdge())
      continue;
    // The walk starts with the last edge as the predecessor, so the joint between the last and the
    // first edge is judged like the others.
    const VyrQelTopEdge* previous = last->GetEdge();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge)
        return nullptr;
      // The vertex of a closed edge is a corner whatever the marks say, so this test comes before
      // the marks are read.
      if (IsClosed(edge))
      {
        AppendOnce(forced, StartOf(edge));
      }
      else
      {
        const Shared shared = SharedVertex(previous, edge);
        if (!shared.vertex)
          return nullptr;
        // The joint cannot be attributed to one vertex, so it gives no corner. The predecessor
        // also stays as it was, and the next edge is compared with that same one.
        if (shared.both)
          continue;
        Classify(RoleByMarks(previous, edge, /*barrierMarks=*/true), shared.vertex, forced, smooth);
      }
      previous = edge;
      // Leaving as soon as the limit is reached saves the rest of the walk, since the forced list
      // never shrinks.
      if (forced.Size() >= kMaxMappedCorners)
        return nullptr;
    }
    edgeTotal += count;
  }

  // Smooth vertices merge edges, so the difference is the number of edges that remain as separate
  // pieces. Six edges with two smooth vertices leave 4 and pass for one contour; with three they
  // leave 3 and fail. Two contours of one closed edge each give a total of 2 with two corners, and
  // pass.
  const bool accepted = contourCount == 2 ? forced.Size() < 3 && edgeTotal - smooth.Size() > 1
                                          : forced.Size() < kMaxMappedCorners && edgeTotal - smooth.Size() > 3;
  if (!accepted)
    return nullptr;
  auto mapped = std::make_unique<VyrQelMsbMappedDomain>(domain, region);
  // The limit goes in before the sides are computed, so that it is in place when
  // ComputeMappedSides runs.
  mapped->SetReflexLimit(angle);
  if (FAILED(mapped->ComputeMappedSides(forced, smooth)))
    return nullptr;
  return mapped.release();
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelMsbSideDomain* side)
{
  if (!side || side->GetNumberOfLoops() != 1)
    return nullptr;
  // The 1D sides have to be built before they can be counted or read, so the order within this
  // condition matters.
  if (FAILED(side->Build1DSides(0, 0, nullptr)) || side->GetNumberOf1DSides() < 3)
    return nullptr;
  const int sideCount = side->GetNumberOf1DSides();
  VyrQelListOfTopologicalObject ends(1);
  int closedSides = 0;
  // Fewer ends than sides means that some sides share both ends or are closed; more means that
  // they do not join into one ring. In both cases there would not be one corner for each side.
  if (!CollectSideEnds(*side, ends, closedSides) || ends.Size() != sideCount)
    return nullptr;
  if (!side->GetDomains() || !side->GetRegion())
    return nullptr;
  return ComputeWithEnds(NewDomainForSides(sideCount, closedSides, *side->GetDomains(), side->GetRegion()), ends,
                         sideCount);
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                                                    const VyrQelListOfTopologicalObject& imposedCorners,
                                                                    const VyrQelArrayOfPtr& sideWires, double,
                                                                    int sideCount, unsigned char allowFour)
{
  if (!domain)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (contours.Size() > 1)
    return nullptr;

  VyrQelListOfTopologicalObject forced = VertexList(12);
  VyrQelListOfTopologicalObject smooth = VertexList(16);
  int edgeTotal = 0;
  for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
  {
    const int count = contour ? contour->GetNumberOfComponents() : 0;
    // Fewer than three edges cannot give three sides. A null contour counts as 0 edges and is
    // refused here too.
    if (count < 3)
      return nullptr;
    VyrQelTopEdgeUse* last = contour->GetComponentAt(count - 1);
    if (!last || !last->GetEdge())
      continue;
    const VyrQelTopEdge* previous = last->GetEdge();
    // The wire of the predecessor is kept beside the edge, so each joint compares two indices and
    // the wires are searched once for each edge.
    int previousWire = WireIndexOf(sideWires, previous);
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || IsClosed(edge))
        return nullptr;
      VyrQelTopVertex* vertex = SharedVertexSecondFirst(previous, edge);
      if (!vertex)
        return nullptr;
      const int wire = WireIndexOf(sideWires, edge);
      // An imposed corner comes first, and it needs a side wire on both sides of it. Otherwise the
      // wires decide: indices 0 and 0 make the vertex smooth, 0 and 1 or 0 and -1 make it a
      // corner, and -1 with -1 leaves it on no list.
      if (imposedCorners.Locate(vertex) > 0)
      {
        if (wire == -1 || previousWire == -1)
          return nullptr;
        AppendOnce(forced, vertex);
      }
      else if (wire == -1 && previousWire == -1)
      {
      }
      else if (wire == -1 || previousWire == -1 || wire != previousWire)
      {
        AppendOnce(forced, vertex);
      }
      else
      {
        AppendOnce(smooth, vertex);
      }
      previous = edge;
      previousWire = wire;
    }
    edgeTotal += count;
  }
  // At least three pieces must remain. Five edges with two smooth vertices leave 3 and go on; with
  // three they leave 2 and stop here. An empty contour list also ends here, with a total of 0.
  if (forced.Size() >= kMaxStructuredCorners || edgeTotal - smooth.Size() <= 2)
    return nullptr;

  // A trial of up to eight sides decides the kind.
  int trialSides = 0;
  {
    // The trial gets the same corners and options as the final domain but is used only for its
    // number of side wires. It is destroyed at the end of this block, and the sides are computed
    // again on the chosen type.
    VyrQelMsbStructuredDomain trial(domain, region, kMaxTrialSides);
    if (FAILED(trial.ComputeSides(forced, smooth, sideCount, allowFour, /*exact=*/0)))
      return nullptr;
    trialSides = trial.GetNumberOfSideWires();
  }
  std::unique_ptr<VyrQelMsbStructuredDomain> structured;
  // Four trial sides lead to the mapped domain; three, or five and more, lead to the midpoint
  // domain.
  if (trialSides < kMappedTrialSides && trialSides != 3)
    structured = std::make_unique<VyrQelMsbMappedDomain>(domain, region);
  else
    structured = std::make_unique<VyrQelMsbMidpointDomain>(domain, region);
  if (FAILED(structured->ComputeSides(forced, smooth, sideCount, allowFour, /*exact=*/0)))
    return nullptr;
  return structured.release();
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion* region,
                                                                    const VyrQelListOfTopologicalObject& domains,
                                                                    const VyrQelListOfTopologicalObject& corners,
                                                                    int sideCount)
{
  constexpr double kDegree = std::numbers::pi / 180.0;
  // The wider tolerance is a second attempt: when 135 and 210 degrees give no domain, the first
  // angle rises to 150 and everything is built anew. The order matters, because the first success
  // is returned.
  if (VyrQelMsbStructuredDomain* built =
          BuildStructuredDomain(region, domains, corners, 135.0 * kDegree, 210.0 * kDegree, sideCount))
    return built;
  return BuildStructuredDomain(region, domains, corners, 150.0 * kDegree, 210.0 * kDegree, sideCount);
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion* region,
                                                                    const VyrQelListOfTopologicalObject& domains,
                                                                    const VyrQelListOfTopologicalObject&,
                                                                    double firstAngle, double secondAngle,
                                                                    int sideCount)
{
  if (sideCount < 3 || domains.IsEmpty())
    return nullptr;
  int closedSides = 0;
  VyrQelListOfTopologicalObject ends(1);
  int builtSides = 0;
  {
    VyrQelMsbSideDomain side(firstAngle, secondAngle, region);
    if (FAILED(side.SetFaces(domains)))
      return nullptr;
    // More sides than asked for are let through at this point; the number of ends in the next test
    // must still match sideCount exactly.
    if (FAILED(side.Build1DSides(0, 0, nullptr)) || side.GetNumberOf1DSides() < sideCount)
      return nullptr;
    if (!CollectSideEnds(side, ends, closedSides) || ends.Size() != sideCount)
      return nullptr;
    // The count is copied out because the side domain is gone after this block, while the choice
    // between mapped and midpoint still needs it.
    builtSides = side.GetNumberOf1DSides();
  }
  return ComputeWithEnds(NewDomainForSides(builtSides, closedSides, domains, region), ends, sideCount);
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainOneLoop(VyrQelMsbSideDomain* side,
                                                                     const VyrQelListOfTopologicalObject& domains,
                                                                     VyrQelTopRegion* region, double)
{
  if (!side || side->GetNumberOfLoops() != 1 || !side->GetExteriorEdges())
    return nullptr;
  // The list is a reference into the side domain, which must therefore outlive its use in
  // SetSidesFromWire below.
  const VyrQelListOfTopologicalObject& loop = *side->GetExteriorEdges();
  const int count = loop.Size();
  if (count < 4 || !loop.GetFastAt(count - 1))
    return nullptr;

  VyrQelListOfTopologicalObject forced = VertexList(kMaxMappedCorners);
  VyrQelListOfTopologicalObject smooth = VertexList(8);
  const auto* previous = static_cast<const VyrQelTopEdge*>(loop.GetFastAt(count - 1));
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(loop))
  {
    if (!edge)
      continue;
    if (IsClosed(edge))
    {
      AppendOnce(forced, StartOf(edge));
    }
    else
    {
      const Shared shared = SharedVertex(previous, edge);
      if (!shared.vertex)
        return nullptr;
      if (shared.both)
        continue;
      // Here mark 5 is not a side mark, unlike in the walk over a domain's contours, so a vertex
      // between two edges marked 5 is left on no list.
      Classify(RoleByMarks(previous, edge, /*barrierMarks=*/false), shared.vertex, forced, smooth);
    }
    previous = edge;
    if (forced.Size() >= kMaxMappedCorners)
      return nullptr;
  }
  // At least four pieces must remain, one for each side of a mapped domain. Four edges without a
  // smooth vertex pass; five with two smooth vertices leave 3 and fail.
  if (count - smooth.Size() <= 3)
    return nullptr;
  auto mapped = std::make_unique<VyrQelMsbMappedDomain>(domains, region);
  if (FAILED(mapped->SetSidesFromWire(forced, smooth, loop)))
    return nullptr;
  return mapped.release();
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainTwoLoops(VyrQelMsbSideDomain* side,
                                                                      const VyrQelListOfTopologicalObject& domains,
                                                                      VyrQelTopRegion* region, VyrQelTopWire* wire)
{
  if (!side || side->GetNumberOfLoops() != 2)
    return nullptr;
  auto mapped = std::make_unique<VyrQelMsbMappedDomain>(domains, region);
  const VyrQelListOfTopologicalObject none;
  // A given wire serves as the seam that opens the ring. Without one the domain gets two empty
  // lists and has to find its sides with no corners imposed.
  const HRESULT built = wire ? mapped->SetSidesFromSeamWire(wire) : mapped->ComputeMappedSides(none, none);
  return SUCCEEDED(built) ? mapped.release() : nullptr;
}
