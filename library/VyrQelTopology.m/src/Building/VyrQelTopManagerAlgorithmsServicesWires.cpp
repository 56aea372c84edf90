// Chains of edges: grouping a list of edges into wires and ordering a chain in walking order.

#include "VyrMathConstants.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <vector>

namespace
{
// A cosine: -0.95 lies near 162 degrees, so a turn sharper than that stops the chain.
constexpr double kFoldBack = -0.95;  // tangents of two edges that fold back onto each other
constexpr double kStraight = 170.0;  // degrees: a continuation taken as straight
constexpr double kSharp = 60.0;      // degrees between faces: a sharp edge

void Print(const char* text)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPut(text);
}

bool Negligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * VyrRadianToDegree; }

// The work of one call: the filtered edges and the degree of each of their end vertices.
struct EdgeSet
{
  // A vertex's index in the vertices table is also its index in degrees, so the two must grow
  // together.
  VyrQelHashPTab edges{100};
  VyrQelHashPTab vertices{100};
  std::vector<int> degrees;

  bool Holds(const VyrQelTopEdge* edge) const { return edge && edges.Find(edge) >= 0; }
  // Gives 0 for a vertex that no filtered edge touches.
  int DegreeOf(const VyrQelTopVertex* vertex) const
  {
    const int index = vertices.Find(vertex);
    return index >= 0 ? degrees[static_cast<std::size_t>(index)] : 0;
  }
  // Called once for each end, so a closed edge adds 2 to its vertex.
  void Count(VyrQelTopVertex* vertex)
  {
    if (!vertex)
      return;
    vertices.FindOrAdd(vertex);  // answers whether it added, not where
    const int index = vertices.Find(vertex);
    if (index >= static_cast<int>(degrees.size()))
      degrees.resize(static_cast<std::size_t>(index) + 1, 0);
    ++degrees[static_cast<std::size_t>(index)];
  }
};

bool IsClosed(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start && start == end;
}

// An inactive edge that an active domain still uses: it stays out of every chain.
bool IsHiddenInDomain(VyrQelTopEdge* edge, short activeOnly)
{
  if (!activeOnly || edge->IsActive())
    return false;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  return uses.Next() != nullptr;
}

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}

bool StartsAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex;
}

// Tells whether the grouping has already taken the edge. The answer has meaning only while
// GroupEdgesInWire holds the edge key.
bool Marked(const VyrQelTopEdge* edge) { return edge->GetTopManager() && edge->HasCurrentKey(); }

// The next edge of a chain at vertex, or null when the chain stops there.
VyrQelTopEdge* ChooseNext(const EdgeSet& set, VyrQelTopEdge* current, VyrQelTopVertex* vertex, short mode,
                          double angleTolerance)
{
  // This degree counts only the filtered edges, so other edges at the vertex do not make it a
  // branch.
  const int degree = set.DegreeOf(vertex);
  bool sharp = false;
  bool straight = false;
  // Only mode 3 looks at sharpness and straightness, and only for an edge that is not free; a free
  // edge goes on through a branch without them.
  if (mode == 3 && !current->IsFree())
  {
    sharp = current->GetAngleBetweenFaces() * VyrRadianToDegree > kSharp;
    for (int i = 0; degree > 1 && i < vertex->GetNumberOfChildren() && !straight; ++i)
    {
      VyrQelTopEdge* other = vertex->GetChildrenAt(i);
      if (other && other != current && set.Holds(other) && !Marked(other))
        straight = Degrees(vertex->GetAngle(current, other, angleTolerance, 1, 0, 0)) > kStraight;
    }
  }
  if (degree < 2)
    return nullptr;
  // More than two edges meet here. Mode 1 passes only along a free edge, mode 3 also along a sharp
  // edge or when some continuation exceeds 170 degrees, and other modes stop.
  if (degree > 2)
  {
    const bool goesOn =
        (mode == 1 && current->IsFree()) || (mode == 3 && (current->IsFree() || sharp || straight));
    if (!goesOn)
      return nullptr;
  }

  VyrQelTopEdge* choice = nullptr;
  double bestAngle = kStraight;
  for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
  {
    VyrQelTopEdge* candidate = vertex->GetChildrenAt(i);
    if (!candidate || candidate == current || !set.Holds(candidate) || Marked(candidate))
      continue;
    if (degree == 2)
    {
      // Mode 2 joins two edges whatever their angle.
      if (mode == 2)
        return candidate;
      if (Negligible(current->GetLengthOnTess()) || Negligible(candidate->GetLengthOnTess()))
        continue;
      double a[3] = {0.0, 0.0, 0.0};
      double b[3] = {0.0, 0.0, 0.0};
      current->GetTangentOnTess(vertex, a, -1.0, 0);
      candidate->GetTangentOnTess(vertex, b, -1.0, 0);
      double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      // Tangents follow each edge's own direction. When both edges start or both end at the
      // vertex, one points against the walk, so the sign is turned. Two edges leaving in opposite
      // directions give -1, which becomes 1 and passes; two leaving in the same direction give 1,
      // which becomes -1 and is refused as a fold.
      if (StartsAt(current, vertex) == StartsAt(candidate, vertex))
        dot = -dot;
      if (dot > kFoldBack)
        return candidate;
      continue;
    }
    if (candidate->IsFree())
    {
      if (choice)
        return nullptr;  // two ways out
      choice = candidate;
    }
    if ((sharp && mode == 3 && candidate->GetAngleBetweenFaces() * VyrRadianToDegree > kSharp) || straight)
    {
      const double angle = Degrees(vertex->GetAngle(current, candidate, angleTolerance, 1, 0, 0));
      // The best angle begins at 170 degrees, so weaker continuations are never taken. With 172
      // and 176 the edge at 176 wins, and it can also replace a free edge chosen before it.
      if (angle > bestAngle)
      {
        bestAngle = angle;
        choice = candidate;
      }
    }
  }
  return choice;
}
}  // namespace

// Takes each unmarked edge as a seed, grows a chain from both of its ends, orders it and builds
// one wire from it. The mode sets how ChooseNext passes a vertex. The wires are allocated here and
// left to the caller through the array, which is emptied first.
HRESULT VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(const VyrQelListOfTopologicalObject& edges,
                                                             VyrQelArrayOfPtr& wires, short mode,
                                                             short activeOnly)
{
  wires.RemoveAll();
  if (edges.Size() < 1)
    return S_OK;
  auto* first = dynamic_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  const double angleTolerance = specifications->GetScaleFactor() * 0.001;

  EdgeSet set;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge || (activeOnly && !edge->IsActive()))
      continue;
    set.edges.FindOrAdd(edge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    set.Count(start);
    set.Count(end);
  }

  // The key stays reserved until the release at the end. A return added between the two would
  // leave it reserved.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  // Seeds come from the whole list, including inactive edges that were filtered out above. Marked
  // ones already belong to an earlier chain.
  for (VyrQelTopEdge* seed : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!seed || Marked(seed))
      continue;
    VyrQelListOfTopologicalObject chain;
    chain.Append(seed);
    seed->SetCurrentKey();
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    seed->GetCurrentVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      continue;
    VyrQelHashPTab chainVertices(100);
    chainVertices.FindOrAdd(ends[0]);
    chainVertices.FindOrAdd(ends[1]);
    const bool hidden = IsHiddenInDomain(seed, activeOnly);
    // A closed seed has no free end to grow from, and a hidden one must not pull in its
    // neighbours.
    bool loop = IsClosed(seed) || hidden;
    // Growth runs first from the seed's start, then from its end. Both append to the same list, so
    // the chain is not in walking order until OrderEdges has run.
    for (int direction = 0; direction < 2 && !loop; ++direction)
    {
      VyrQelTopEdge* current = seed;
      VyrQelTopVertex* vertex = ends[direction];
      while (!loop)
      {
        VyrQelTopEdge* next = ChooseNext(set, current, vertex, mode, angleTolerance);
        if (!next)
          break;
        VyrQelTopVertex* far = OtherEnd(next, vertex);
        // Reaching an inner vertex of the chain would make a branch there. Reaching one of its two
        // ends is allowed, because that is how a ring closes.
        if (chainVertices.Find(far) >= 0 && far != ends[0] && far != ends[1])
        {
          Print("GroupEdgesInWire : edge non valide \n");
          break;
        }
        if (IsClosed(next) || IsHiddenInDomain(next, activeOnly))
          break;
        chain.Append(next);
        next->SetCurrentKey();
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        next->GetCurrentVertices(start, end);
        chainVertices.FindOrAdd(start);
        chainVertices.FindOrAdd(end);
        ends[direction] = far;
        current = next;
        vertex = far;
        // With the seed A-B and the edges C-A and B-C, the ends go from A, B to C, B and then to
        // B, B. The chain is closed and the second direction is not tried.
        if (ends[0] == ends[1])
          loop = true;
      }
    }

    if (chain.Size() == 0 || !chain.GetFastAt(0) || (chain.Size() == 1 && hidden))
      continue;
    int* orientations = nullptr;
    short closed = 0;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // Only the order is wanted, so the orientations are freed at once. If the ordering fails the
    // list is unchanged, and the wire takes the edges in the order they were added.
    OrderEdges(nullptr, nullptr, chain, orientations, closed, start, end);
    delete[] orientations;
    auto* wire = new VyrQelTopWire(static_cast<VyrQelTopEdge*>(chain.GetFastAt(0)), chain.Size(), 0);
    for (int i = 1; i < chain.Size(); ++i)
      wire->AddEdge(static_cast<VyrQelTopEdge*>(chain.GetFastAt(i)), 0);
    if (!wires.IsUnique() || !wires.Contains(wire))
      wires.Append(wire);
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  return S_OK;
}

