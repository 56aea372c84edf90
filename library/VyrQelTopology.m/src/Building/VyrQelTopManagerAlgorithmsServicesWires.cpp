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

#include <cmath>
#include <vector>

namespace
{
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
  VyrQelHashPTab edges{100};
  VyrQelHashPTab vertices{100};
  std::vector<int> degrees;

  bool Holds(const VyrQelTopEdge* edge) const { return edge && edges.Find(edge) >= 0; }
  int DegreeOf(const VyrQelTopVertex* vertex) const
  {
    const int index = vertices.Find(vertex);
    return index >= 0 ? degrees[static_cast<std::size_t>(index)] : 0;
  }
  void Count(VyrQelTopVertex* vertex)
  {
    if (!vertex)
      return;
    const int index = vertices.FindOrAdd(vertex);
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

bool Marked(const VyrQelTopEdge* edge) { return edge->GetTopManager() && edge->HasCurrentKey(); }

// The next edge of a chain at vertex, or null when the chain stops there.
VyrQelTopEdge* ChooseNext(const EdgeSet& set, VyrQelTopEdge* current, VyrQelTopVertex* vertex, short mode,
                          double angleTolerance)
{
  const int degree = set.DegreeOf(vertex);
  bool sharp = false;
  bool straight = false;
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
      if (mode == 2)
        return candidate;
      if (Negligible(current->GetLengthOnTess()) || Negligible(candidate->GetLengthOnTess()))
        continue;
      double a[3] = {0.0, 0.0, 0.0};
      double b[3] = {0.0, 0.0, 0.0};
      current->GetTangentOnTess(vertex, a, -1.0, 0);
      candidate->GetTangentOnTess(vertex, b, -1.0, 0);
      double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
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
  for (VyrQelTopologicalObject* object : edges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge || (activeOnly && !edge->IsActive()))
      continue;
    set.edges.FindOrAdd(edge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    set.Count(start);
    set.Count(end);
  }

  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* object : edges)
  {
    auto* seed = static_cast<VyrQelTopEdge*>(object);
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
    bool loop = IsClosed(seed) || hidden;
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

HRESULT VyrQelTopManagerAlgorithmsServices::OrderEdges(VyrQelTopEdge* firstEdge, VyrQelTopVertex* firstVertex,
                                                       VyrQelListOfTopologicalObject& edges,
                                                       int*& orientations, short& closed,
                                                       VyrQelTopVertex*& startVertex,
                                                       VyrQelTopVertex*& endVertex)
{
  startVertex = endVertex = nullptr;
  orientations = nullptr;
  closed = 0;
  const int n = edges.Size();
  if (n == 0)
    return S_FALSE;
  orientations = new int[static_cast<std::size_t>(n)];
  if (n == 1)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
    if (!edge)
      return E_FAIL;
    orientations[0] = 1;
    edge->GetCurrentVertices(startVertex, endVertex);
    closed = startVertex && startVertex == endVertex ? 1 : 0;
    return S_OK;
  }

  const auto fail = [&](const char* text) {
    Print(text);
    delete[] orientations;
    orientations = nullptr;
    return E_FAIL;
  };
  if (firstVertex)
    firstVertex = firstVertex->GetCurrentVertex();

  struct Entry
  {
    VyrQelTopEdge* edge;
    VyrQelTopVertex* first;
    VyrQelTopVertex* second;
  };
  std::vector<Entry> copy;
  copy.reserve(static_cast<std::size_t>(n));
  bool firstEdgeListed = false;
  bool firstVertexTouched = false;
  for (VyrQelTopologicalObject* object : edges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    Entry entry{edge, nullptr, nullptr};
    if (edge)
      edge->GetCurrentVertices(entry.first, entry.second);
    copy.push_back(entry);
    if (!edge || !entry.first || !entry.second)
      continue;
    const bool touches = firstVertex && (entry.first == firstVertex || entry.second == firstVertex);
    firstVertexTouched = firstVertexTouched || touches;
    if (!firstEdge && touches)
      firstEdge = edge;
    if (edge == firstEdge)
    {
      firstEdgeListed = true;
      if (firstVertex && !touches)
        return fail(" OrderEdges  FirstVertex et FirstEdge incoherent \n");
    }
    entry.first->SetWorkAsInt(0);
    entry.second->SetWorkAsInt(0);
  }
  if (firstVertex && !firstVertexTouched)
    return fail(" OrderEdges FirstVertex incoherent \n");
  if (firstEdge && !firstEdgeListed)
    return fail(" OrderEdges FirstEdge incoherent \n");
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      for (VyrQelTopVertex* vertex : {entry.first, entry.second})
      {
        vertex->SetWorkAsInt(vertex->GetWorkAsInt() + 1);
        if (vertex->GetWorkAsInt() == 3)
          return fail(" OrderEdges  Chainage non manifold \n");
      }
  int freeEnds = 0;
  VyrQelHashPTab counted(100);
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      for (VyrQelTopVertex* vertex : {entry.first, entry.second})
        if (counted.Find(vertex) < 0)
        {
          counted.FindOrAdd(vertex);
          if (vertex->GetWorkAsInt() == 1)
            ++freeEnds;
        }
  if (freeEnds != 0 && freeEnds != 2)
  {
    if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    {
      VyrQelTraceServices::_Print->TraPrint(" OrderEdges  : Chainage de %d edges non continu \n", n);
      for (int i = 0; i < n; ++i)
      {
        const Entry& entry = copy[static_cast<std::size_t>(i)];
        VyrQelTraceServices::_Print->TraPrint(
            " edge : %d Tag : %u (%u, %u) \n", i, entry.edge ? entry.edge->GetTag() : 0u,
            entry.first ? entry.first->GetTag() : 0u, entry.second ? entry.second->GetTag() : 0u);
      }
    }
    delete[] orientations;
    orientations = nullptr;
    return E_FAIL;
  }

  // Where the walk starts.
  VyrQelTopVertex* start = firstVertex;
  if (!start)
  {
    if (!firstEdge)
    {
      for (const Entry& entry : copy)
        if (entry.edge && entry.first && entry.second &&
            (entry.first->GetWorkAsInt() == 1 || entry.second->GetWorkAsInt() == 1))
        {
          firstEdge = entry.edge;
          start = entry.first->GetWorkAsInt() == 1 ? entry.first : entry.second;
          break;
        }
      if (!firstEdge)
      {
        closed = 1;
        for (const Entry& entry : copy)
          if (entry.edge && entry.first && entry.second)
          {
            firstEdge = entry.edge;
            start = entry.first;
            break;
          }
      }
    }
    else
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      firstEdge->GetCurrentVertices(a, b);
      start = (a && (a->GetWorkAsInt() == 1 || !b || b->GetWorkAsInt() != 1)) ? a : b;
    }
  }
  if (!firstEdge || !start)
    return fail(" firstEdge non trouve \n");
  if (freeEnds == 0)
    closed = 1;

  edges.RemoveAll();
  int count = 0;
  VyrQelTopEdge* current = firstEdge;
  int orientation = StartsAt(current, start) ? 1 : -1;
  VyrQelTopVertex* next = OtherEnd(current, start);
  std::vector<bool> used(copy.size(), false);
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (copy[i].edge == firstEdge)
    {
      used[i] = true;
      break;
    }
  while (current)
  {
    edges.VyrQelArrayOfPtr::Append(current);
    orientations[count++] = orientation;
    VyrQelTopEdge* found = nullptr;
    for (std::size_t i = 0; i < copy.size() && !found; ++i)
    {
      const Entry& entry = copy[i];
      if (used[i] || !entry.edge || !entry.first || !entry.second)
        continue;
      if (entry.first == next || entry.second == next)
      {
        found = entry.edge;
        used[i] = true;
        orientation = entry.first == next ? 1 : -1;
        next = entry.first == next ? entry.second : entry.first;
      }
    }
    if (!found)
      break;
    if (next == start)
    {
      edges.VyrQelArrayOfPtr::Append(found);
      orientations[count++] = orientation;
      break;
    }
    current = found;
  }
  auto* head = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  auto* tail = static_cast<VyrQelTopEdge*>(edges.GetFastAt(edges.Size() - 1));
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  head->GetCurrentVertices(a, b);
  startVertex = orientations[0] == 1 ? a : b;
  int usable = 0;
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      ++usable;
  // A list of several pieces is walked on the first one only; its end is then not known.
  if (count == usable)
  {
    tail->GetCurrentVertices(a, b);
    endVertex = orientations[count - 1] == 1 ? b : a;
  }
  return S_OK;
}
