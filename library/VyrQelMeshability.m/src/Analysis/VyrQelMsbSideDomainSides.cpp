// The corners of a side domain's loop, measured with the material of the side's domains, and the 1D
// sides between them: from a corner mask, from given corners, from two neighbouring sides, or one per
// loop of a ring; with the queries over the sides.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <cfloat>
#include <memory>
#include <numbers>

namespace {

constexpr int kExteriorStatus = 0x3;                          // active and external
// The three limits grow stricter. A vertex counts as a corner below 150 degrees, and when more
// than four corners remain and four sides are not asked for, 135 and then 120 degrees thin them
// out.
constexpr double kConvexLimit = 150.0 * std::numbers::pi / 180.0;  // a corner of a one-loop side
constexpr double kSharpLimit = 135.0 * std::numbers::pi / 180.0;
constexpr double kSharperLimit = 120.0 * std::numbers::pi / 180.0;
constexpr double kExcludedAngle = 6.28;                       // an excluded vertex: never a corner

bool HasExteriorStatus(const VyrQelTopologicalObject* edge)
{
  return edge && (edge->GetStatus() & kExteriorStatus) == kExteriorStatus;
}

void Ends(const VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  // Unlike the vertices of an existing edge, those of a null edge are simply both null, so the
  // helpers below accept a missing previous edge.
  start = nullptr;
  end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
}

bool HasEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  Ends(edge, start, end);
  // The check on the vertex keeps a null vertex from matching an edge whose own ends are null.
  return vertex && (start == vertex || end == vertex);
}

// The vertex where the previous exterior edge meets this one: this edge's first end when it is an
// end of the previous edge, else its second; null when they do not meet.
VyrQelTopVertex* CommonVertex(const VyrQelTopEdge* previous, const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  Ends(edge, start, end);
  if (HasEnd(previous, start))
    return start;
  return HasEnd(previous, end) ? end : nullptr;
}

VyrQelListOfTopologicalObject EdgesAt(const VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  if (vertex)
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  return edges;
}

using VyrQelMsbWalks::UsesOf;

int EdgeCount(const VyrQelArrayOfPtr& wires)
{
  // Compared with the number of exterior edges, this sum shows whether the built sides cover the
  // loop.
  int count = 0;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    count += wire ? wire->GetNbEdge() : 0;
  return count;
}

}  // namespace

// ---- Corner angles ----------------------------------------------------------------------------

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetNextEdgeUseOnDomain(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use) const
{
  if (!vertex || !use)
    return nullptr;
  // Finds the other edge by which the domain leaves the vertex and returns its use on that domain.
  // Edges between two domains of the side must be found too, so ExteriorEdge is not asked here.
  const VyrQelTopDomain* domain = use->GetDomain();
  const auto edgesAt = EdgesAt(vertex);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesAt))
  {
    if (!HasExteriorStatus(edge) || edge == use->GetEdge())
      continue;
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    UsesOf(edge, _Region, first, second);
    if (first && first->GetDomain() == domain)
      return first;
    if (second && second->GetDomain() == domain)
      return second;
  }
  return nullptr;
}

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetNextEdgeUse(VyrQelTopVertex*, VyrQelTopEdgeUse* use) const
{
  if (!use)
    return nullptr;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(use->GetEdge(), _Region, first, second);
  // Crosses the edge to the domain on its far side. Null means that this domain is outside the
  // side, which is how the walk in GetCornerAngle ends.
  for (VyrQelTopEdgeUse* candidate : {first, second})
    if (candidate && candidate != use && IsIn(candidate->GetDomain()))
      return candidate;
  return nullptr;
}

HRESULT VyrQelMsbSideDomain::GetCornerAngle(VyrQelTopVertex* vertex, double& angle)
{
  if (!vertex || !_ExteriorEdges)
    return VYR_FAIL("a corner angle needs a vertex and the exterior loops");
  VyrQelTopEdge* start = nullptr;
  const VyrQelListOfTopologicalObject edges = EdgesAt(vertex);
  // The walk must begin on an edge that bounds the side; starting from an internal edge would
  // leave out the domains behind it.
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
    if (!start && _ExteriorEdges->Locate(object) > 0)
      start = object;
  if (!start)
    return VYR_FAIL("the vertex has no exterior edge");
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(start, _Region, first, second);
  // A use on each of two different domains is required, since the walk needs to tell the inner
  // domain from the outer one.
  if (!first || !second || first->GetDomain() == second->GetDomain())
    return VYR_FAIL("an exterior edge does not lie between two domains");
  VyrQelTopEdgeUse* current = IsIn(first->GetDomain()) ? first : IsIn(second->GetDomain()) ? second : nullptr;
  if (!current)
    return VYR_FAIL("no use of the exterior edge lies in the side");
  // Around the vertex through the side's domains, one domain a step; a walk of more steps than the
  // vertex has edges does not close.
  double sum = 0.0;
  for (int steps = 0; current; ++steps)
  {
    if (steps >= edges.Size())
      return VYR_FAIL("the walk around a corner does not close");
    double part = 0.0;
    VYR_TRY(VyrQelMsbServices::GetDomainCornerAngle(vertex, current->GetDomain(), _Region, part));
    // Adds the angle of one domain, then turns to that domain's other edge at the vertex and
    // crosses it. Two domains of 45 degrees each at the vertex make a corner of 90 degrees.
    sum += part;
    VyrQelTopEdgeUse* onDomain = GetNextEdgeUseOnDomain(vertex, current);
    current = onDomain ? GetNextEdgeUse(vertex, onDomain) : nullptr;
  }
  angle = sum;
  return S_OK;
}

std::vector<unsigned char>* VyrQelMsbSideDomain::GetConvexCornersOneLoop(double limit, int& count,
                                                                         std::vector<double>& angles,
                                                                         VyrQelListOfTopologicalObject& vertices)
{
  count = 0;
  const int edgeCount = NumExteriorEdges();
  // Needs exactly one loop. Mask, angles and vertices share their index, so the vertex list must
  // come in empty. The caller owns the returned mask, and a single angle that cannot be measured
  // gives null.
  if (_NumberOfLoops != 1 || edgeCount < 2)
    return nullptr;
  angles.assign(static_cast<std::size_t>(edgeCount), 0.0);
  auto mask = std::make_unique<std::vector<unsigned char>>(static_cast<std::size_t>(edgeCount), 0);
  for (int i = 0; i < edgeCount; ++i)
  {
    // Entry i describes the vertex between edge i - 1 and edge i, that is, where edge i begins in
    // walking order. For i = 0 the previous edge is the last one in the list.
    auto* previous = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt((i + edgeCount - 1) % edgeCount));
    VyrQelTopVertex* vertex = CommonVertex(previous, static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i)));
    double angle = 0.0;
    if (!vertex || FAILED(GetCornerAngle(vertex, angle)))
      return nullptr;
    angles[static_cast<std::size_t>(i)] = angle;
    vertices.Append(vertex);
    if (angle < limit)
    {
      (*mask)[static_cast<std::size_t>(i)] = 1;
      ++count;
    }
  }
  return mask.release();
}

// ---- 1D sides ---------------------------------------------------------------------------------

HRESULT VyrQelMsbSideDomain::Build1DSides(const VyrQelListOfTopologicalObject& corners)
{
  // Without given corners the number of loops decides: a ring gets one side per loop, a single
  // loop gets four sides from its own corner angles. Given corners make sense for a single loop
  // only.
  if (corners.IsEmpty())
  {
    if (_NumberOfLoops == 2)
      return Build1DSidesTwoLoops();
    if (_NumberOfLoops == 1)
      return Build1DSidesOneLoop(1, DBL_MAX, nullptr);
    return VYR_FAIL("a side of other than one or two loops has no 1D sides");
  }
  if (_NumberOfLoops == 2)
    return E_UNEXPECTED;
  if (_NumberOfLoops != 1)
    return VYR_FAIL("given corners need a side of one loop");
  return Build1DSidesOneLoop(corners);
}

HRESULT VyrQelMsbSideDomain::Build1DSides(unsigned char fourSides, unsigned char allowTwoLoops,
                                          const VyrQelHashPTab* excluded)
{
  // A ring is accepted only if the caller allows it; excluded vertices play a part only for a
  // single loop.
  if (_NumberOfLoops == 2 && allowTwoLoops)
    return Build1DSidesTwoLoops();
  if (_NumberOfLoops == 1)
    return Build1DSidesOneLoop(fourSides, DBL_MAX, excluded);
  return VYR_FAIL("this side cannot have 1D sides");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(unsigned char fourSides, double ratioLimit,
                                                 const VyrQelHashPTab* excluded)
{
  // Sides already built are kept.
  const int existing = _Sides1D.Size();
  // With four sides asked for, exactly four must exist; otherwise the first three are enough.
  // Anything else is rebuilt from the start.
  if (fourSides ? existing == 4 && Get1DSide(0) && Get1DSide(1) && Get1DSide(2) && Get1DSide(3)
                : existing >= 3 && Get1DSide(0) && Get1DSide(1) && Get1DSide(2))
    return S_OK;
  if (!_ExteriorEdges || _NumberOfLoops != 1 || NumExteriorEdges() < (fourSides ? 4 : 3))
    return VYR_FAIL("1D sides of one loop need enough exterior edges");

  ClearSides1D();
  std::vector<double> angles;
  VyrQelListOfTopologicalObject vertices;
  int count = 0;
  std::unique_ptr<std::vector<unsigned char>> mask(GetConvexCornersOneLoop(kConvexLimit, count, angles, vertices));
  if (!mask)
    return VYR_FAIL("the corners of the loop cannot be measured");
  if (excluded)
    for (std::size_t i = 0; i < mask->size(); ++i)
      if ((*mask)[i] && excluded->IsIn(vertices.GetAt(static_cast<int>(i))))
      {
        (*mask)[i] = 0;
        // The angle is raised together with clearing the mask because the later selections go by
        // angle: 6.28 is above each limit, so the vertex cannot come back through the stricter
        // masks.
        angles[i] = kExcludedAngle;
        --count;
      }
  if (count < 3 || (fourSides && count == 3))
    return VYR_FAIL("too few corners on the loop");
  // Three or four corners, or exactly four when four sides are asked for, need no further choice.
  if (count <= 4)
    return Build1DSidesFromCorners(*mask);

  const auto below = [&angles](double limit, int& found) {
    std::vector<unsigned char> result(angles.size(), 0);
    found = 0;
    for (std::size_t i = 0; i < angles.size(); ++i)
      if (angles[i] < limit)
      {
        result[i] = 1;
        ++found;
      }
    return result;
  };
  if (!fourSides)
  {
    int sharp = 0;
    const std::vector<unsigned char> mask135 = below(kSharpLimit, sharp);
    // The stricter mask is used only if it still leaves three corners. With 6 corners of which 2
    // are below 135 degrees, the full mask is kept.
    if (sharp < 3)
      return Build1DSidesFromCorners(*mask);
    // More than four sharp corners are thinned once more at 120 degrees, and if fewer than three
    // remain there, the 135 degree mask is used.
    if (sharp > 4)
    {
      int sharper = 0;
      const std::vector<unsigned char> mask120 = below(kSharperLimit, sharper);
      if (sharper >= 3)
        return Build1DSidesFromCorners(mask120);
    }
    return Build1DSidesFromCorners(mask135);
  }
  // Four sides from five corners or more: the layouts that weigh the side lengths.
  double perimeter = 0.0;
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(perimeter));
  if (!lengths)
    return VYR_FAIL("the exterior edge lengths are missing");
  // Tried only when each of the five edges begins at a corner; a failure here is not final, and
  // the general layouts follow.
  if (NumExteriorEdges() == 5 && count == 5 && SUCCEEDED(Build1DSidesFiveEdges(ratioLimit, *lengths)))
    return S_OK;
  // Holds the four smallest corner angles in increasing order. A smaller angle is inserted at its
  // place and pushes the larger ones back, the last one falling out.
  double slots[4] = {std::numbers::pi, std::numbers::pi, std::numbers::pi, std::numbers::pi};
  for (std::size_t i = 0; i < angles.size(); ++i)
    if ((*mask)[i])
      for (int k = 0; k < 4; ++k)
        if (angles[i] < slots[k])
        {
          for (int m = 3; m > k; --m)
            slots[m] = slots[m - 1];
          slots[k] = angles[i];
          break;
        }
  for (std::size_t i = 0; i < angles.size(); ++i)
    if (angles[i] > 1.2 * slots[3])
      (*mask)[i] = 0;
  bool fallback = false;
  const HRESULT shortest = Build1DSidesFromShortestSide(ratioLimit, *lengths, perimeter, *mask, fallback);
  // The layout from the longest side is tried only if the first one failed and asked for it
  // through fallback; any other failure is returned as it is.
  if (SUCCEEDED(shortest) || !fallback)
    return shortest;
  return Build1DSidesFromLongestSide(ratioLimit, *lengths, *mask);
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(const VyrQelListOfTopologicalObject& corners)
{
  // Three or more existing sides are kept, whatever corners are given now.
  if (_Sides1D.Size() >= 3)
    return S_OK;
  if (corners.Size() < 3)
    return E_UNEXPECTED;
  const int edgeCount = NumExteriorEdges();
  if (_NumberOfLoops != 1 || edgeCount < 3)
    return VYR_FAIL("given corners need one loop of three edges or more");
  ClearSides1D();
  std::vector<unsigned char> mask(static_cast<std::size_t>(edgeCount), 0);
  for (int i = 0; i < edgeCount; ++i)
  {
    VyrQelTopVertex* vertex =
      CommonVertex(static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt((i + edgeCount - 1) % edgeCount)),
                   static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i)));
    if (!vertex)
      return VYR_FAIL("two consecutive exterior edges do not meet");
    // Marks edge i when the vertex it begins at is one of the given corners. A given vertex that
    // is not on the loop sets no mark, and too few marks make Build1DSidesFromCorners fail.
    mask[static_cast<std::size_t>(i)] = corners.Locate(vertex) > 0 ? 1 : 0;
  }
  return Build1DSidesFromCorners(mask);
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromCorners(const std::vector<unsigned char>& cornerMask)
{
  // Turns a mask with one entry per exterior edge into sides. Each marked edge begins a side that
  // runs up to the next marked edge.
  if (!_ExteriorEdges || _ExteriorEdges->IsEmpty())
    return E_UNEXPECTED;
  const int count = _ExteriorEdges->Size();
  if (static_cast<int>(cornerMask.size()) != count)
    return E_INVALIDARG;
  std::vector<int> corners;
  for (int i = 0; i < count; ++i)
    if (cornerMask[static_cast<std::size_t>(i)])
      corners.push_back(i);
  for (std::size_t k = 0; k < corners.size(); ++k)
  {
    // The last side ends at the first corner and so wraps around the list. With 8 edges and
    // corners at 1, 4 and 6, the sides are 1 to 3, 4 to 5, and 6, 7, 0.
    const int next = corners[(k + 1) % corners.size()];
    VyrQelTopWire* wire = CreateWire(*_ExteriorEdges, corners[k], next);
    if (!wire)
      return VYR_FAIL("a 1D side between two corners cannot be built");
    // Sides1D takes ownership of a new wire; one equal to a side already there is deleted instead.
    if (HasWire(wire))
      delete wire;
    else
      _Sides1D.Append(wire);
  }
  // Fewer than three sides, or edge counts that do not add up to the loop, undo the whole build,
  // so this failure leaves no sides behind.
  if (_Sides1D.Size() < 3 || EdgeCount(_Sides1D) != count)
  {
    ClearSides1D();
    return VYR_FAIL("the 1D sides do not cover the loop");
  }
  if (_Sides1D.Size() == 4)
  {
    int shortest = 0;
    double shortestLength = DBL_MAX;
    for (int i = 0; i < 4; ++i)
    {
      const double length = GetSide1DLength(Get1DSide(i));
      if (length < shortestLength)
      {
        shortestLength = length;
        shortest = i;
      }
    }
    // The shortest side becomes side 0 or 2.
    if (shortest == 1 || shortest == 3)
    {
      // Shifts the sides one place down, in an array counted from 1. For sides A, B, C, D with B
      // the shortest the result is B, C, D, A; with D the shortest, D lands at index 2.
      void* first = _Sides1D[1];
      for (int i = 1; i < 4; ++i)
        _Sides1D[i] = _Sides1D[i + 1];
      _Sides1D[4] = first;
    }
  }
  return S_OK;
}

void VyrQelMsbSideDomain::GetExteriorEdgesOnSide(const VyrQelMsbSideDomain* other, int& first, int& end) const
{
  // Finds the run of exterior edges that touch the other side, as a first index and an end index
  // one past the last. Both stay -1 when no edge touches it.
  first = -1;
  end = -1;
  if (!other || !_ExteriorEdges)
    return;
  const int count = _ExteriorEdges->Size();
  for (int i = 0; i < count; ++i)
  {
    const bool on = other->TouchesEdge(static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i)));
    if (on && first < 0)
      first = i;
    else if (on && end >= 0 && first == 0)
    {
      // The run wraps around the end of the list.
      first = i;
      return;
    }
    else if (!on && first >= 0 && end < 0)
      end = i;
  }
  if (first >= 0 && end < 0)
    end = 0;
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(const VyrQelMsbSideDomain* sideA, const VyrQelMsbSideDomain* sideB)
{
  if (_Sides1D.Size() == 4)
    return S_OK;
  if (!sideA || !sideB || _NumberOfLoops != 1 || NumExteriorEdges() < 4)
    return VYR_FAIL("sides between two neighbours need one loop of four edges or more");
  ClearSides1D();
  int a1 = -1;
  int b1 = -1;
  int a2 = -1;
  int b2 = -1;
  GetExteriorEdgesOnSide(sideA, a1, b1);
  GetExteriorEdgesOnSide(sideB, a2, b2);
  if (a1 < 0 || a2 < 0)
    return VYR_FAIL("a neighbouring side touches no exterior edge");
  // The sides along sideA and sideB are sides 1 and 3, opposite each other.
  const int ranges[4][2] = {{b2, a1}, {a1, b1}, {b1, a2}, {a2, b2}};
  for (const auto& range : ranges)
  {
    VyrQelTopWire* wire = CreateWire(*_ExteriorEdges, range[0], range[1]);
    if (!wire)
      break;
    if (HasWire(wire))
      delete wire;
    else
      _Sides1D.Append(wire);
  }
  // Neighbours whose runs follow each other directly give a range with equal ends, which
  // CreateWire turns into the whole loop. The edge count then exceeds that of the loop and the
  // sides are cleared.
  if (_Sides1D.Size() != 4 || EdgeCount(_Sides1D) != NumExteriorEdges())
  {
    ClearSides1D();
    return VYR_FAIL("the sides between two neighbours do not cover the loop");
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::Build1DSidesTwoLoops()
{
  // Sides already built are kept; clearing them would also throw away the stored thickness.
  if (_Sides1D.Size() == 2)
    return S_OK;
  if (NumExteriorEdges() < 2)
    return VYR_FAIL("a ring side needs two exterior edges or more");
  ClearSides1D();
  VyrQelTopWire* first = CreateExteriorClosedWire(static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(0)));
  if (!first)
    return VYR_FAIL("the first loop of a ring cannot be closed");
  _Sides1D.Append(first);
  VyrQelTopEdge* start = nullptr;
  for (int i = 1; i < _ExteriorEdges->Size() && !start; ++i)
    if (first->IsIn(static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i))) < 0)
      start = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i));
  VyrQelTopWire* second = start ? CreateExteriorClosedWire(start) : nullptr;
  if (second)
    _Sides1D.Append(second);
  // Together the two wires must hold as many edges as the side has exterior ones; a third loop or
  // a walk cut short shows up here.
  if (!second || EdgeCount(_Sides1D) != _ExteriorEdges->Size())
  {
    ClearSides1D();
    return VYR_FAIL("the loops of a ring do not give two closed sides");
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::ReorderSide0As1()
{
  // Moves side 0 to index 1: sides A, B, C, D become D, A, B, C, which keeps their cyclic order.
  // The two sides of a ring are swapped, and any other number of sides is left alone with a
  // success.
  if (_NumberOfLoops == 1 && _Sides1D.Size() == 4)
  {
    void* last = _Sides1D[4];
    for (int i = 4; i > 1; --i)
      _Sides1D[i] = _Sides1D[i - 1];
    _Sides1D[1] = last;
  }
  else if (_NumberOfLoops != 1 && _Sides1D.Size() == 2)
    _Sides1D.Swap(1, 2);
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::RestoreSides()
{
  // Saved sides exist while a candidate is installed in their place. Only pointers move here;
  // deleting wires is left to ClearSides1D, which calls this first.
  if (_CurrentCandidate >= 0 && !_SavedSides.IsEmpty())
  {
    _Sides1D.RemoveAll();
    _Sides1D.Append(_SavedSides);
    _SavedSides.RemoveAll();
  }
  _CurrentCandidate = -1;
  return S_OK;
}

// ---- Queries over the 1D sides ----------------------------------------------------------------

VyrQelTopWire* VyrQelMsbSideDomain::Get1DSide(int index) const
{
  // Callers count sides from 0 while the array counts from 1, hence the shift. An index out of
  // range gives null.
  return index >= 0 && index < _Sides1D.Size() ? static_cast<VyrQelTopWire*>(_Sides1D[index + 1]) : nullptr;
}

int VyrQelMsbSideDomain::Get1DSideIndex(const VyrQelTopEdge* edge) const
{
  for (int i = 0; i < _Sides1D.Size(); ++i)
    if (const VyrQelTopWire* side = Get1DSide(i); side && side->IsIn(edge) >= 0)
      return i;
  return -1;
}

void VyrQelMsbSideDomain::Get1DSideIndices(const VyrQelTopWire* wire, unsigned char byEdges,
                                           std::vector<int>& indices) const
{
  if (!wire)
    return;
  for (int i = 0; i < _Sides1D.Size(); ++i)
  {
    const VyrQelTopWire* side = Get1DSide(i);
    if (!side)
      continue;
    // Without byEdges, at most one index is added, that of the first side that is the same wire.
    // With byEdges, each side sharing at least one edge with the wire is added once.
    if (!byEdges)
    {
      if (VyrQelMsbServices::SameWire(side, wire))
      {
        indices.push_back(i);
        return;
      }
      continue;
    }
    for (int k = 0; k < wire->GetNbEdge(); ++k)
      if (side->IsIn(wire->GetEdge(k, nullptr)) >= 0)
      {
        indices.push_back(i);
        break;
      }
  }
}

HRESULT VyrQelMsbSideDomain::Get1DSideLength(int index, double& length) const
{
  const VyrQelTopWire* side = Get1DSide(index);
  if (!side)
    return VYR_FAIL("no 1D side of that index");
  length = side->GetLengthUseGeom();
  return S_OK;
}

double VyrQelMsbSideDomain::GetSide1DLength(const VyrQelTopWire* wire) const
{
  // Sums the lengths of the edges, unlike Get1DSideLength, which asks the wire itself. A null wire
  // or a missing edge gives -1.0.
  if (!wire)
    return -1.0;
  double length = 0.0;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      return -1.0;
    length += edge->GetLength(1);
  }
  return length;
}

HRESULT VyrQelMsbSideDomain::GetTurningAngle(int index, double& angle) const
{
  const VyrQelTopWire* side = Get1DSide(index);
  if (!side)
    return VYR_FAIL("no 1D side of that index");
  return VyrQelMsbServices::GetTurningAngle(side, angle);
}

int VyrQelMsbSideDomain::GetOppSideIndex(int index) const
{
  // Opposite sides exist only among four: 0 faces 2 and 1 faces 3. Any other case gives -1.
  return _Sides1D.Size() == 4 && index >= 0 && index < 4 ? (index + 2) % 4 : -1;
}

void VyrQelMsbSideDomain::GetNgbrSidesIndex(int index, int& previous, int& next) const
{
  // Both outputs stay -1 for an index out of range.
  previous = -1;
  next = -1;
  const int count = _Sides1D.Size();
  if (index < 0 || index >= count)
    return;
  // The last side's neighbours are the one before it and the first, never the side itself.
  if (index == 0)
  {
    previous = 1;
    next = count - 1;
  }
  else if (index == count - 1)
  {
    previous = count - 2;
    next = 0;
  }
  else
  {
    previous = index - 1;
    next = index + 1;
  }
}

void VyrQelMsbSideDomain::GetCornerVertices(VyrQelListOfTopologicalObject& corners) const
{
  for (const VyrQelTopWire* object : VyrTyped<const VyrQelTopWire>(_Sides1D))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    object->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && corners.Locate(vertex) == 0)
        corners.Append(vertex);
  }
}

bool VyrQelMsbSideDomain::IsCornerVertex(const VyrQelTopVertex* vertex) const
{
  for (const VyrQelTopWire* object : VyrTyped<const VyrQelTopWire>(_Sides1D))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    object->GetCurrentVertices(start, end);
    if (vertex && (vertex == start || vertex == end))
      return true;
  }
  return false;
}

bool VyrQelMsbSideDomain::HasWire(const VyrQelTopWire* wire) const
{
  // Compares wires with SameWire and not by pointer, so a newly built wire can be recognised as a
  // side already stored.
  for (const VyrQelTopWire* object : VyrTyped<const VyrQelTopWire>(_Sides1D))
    if (VyrQelMsbServices::SameWire(object, wire))
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasWireEdges(const VyrQelTopWire* wire) const
{
  // Asks whether all edges of the wire are exterior edges. A wire without edges, or a side whose
  // exterior list does not exist, is answered with true; an existing but empty list gives false.
  if (!wire || wire->GetNbEdge() == 0 || !_ExteriorEdges)
    return true;
  if (_ExteriorEdges->IsEmpty())
    return false;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
    if (_ExteriorEdges->Locate(wire->GetEdge(i, nullptr)) == 0)
      return false;
  return true;
}

std::vector<double>* VyrQelMsbSideDomain::GetExteriorEdgeLength(double& total) const
{
  total = 0.0;
  if (!_ExteriorEdges)
    return nullptr;
  // One length per exterior edge, in list order, so the index matches the corner mask. The caller
  // owns the vector; null means that there is no exterior list.
  auto lengths = std::make_unique<std::vector<double>>();
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    const double length = object ? object->GetLength(1) : -1.0;
    lengths->push_back(length);
    total += length;
  }
  return lengths.release();
}

double VyrQelMsbSideDomain::GetLengthExteriorEdges() const
{
  double total = 0.0;
  // Only the total is wanted; the unique_ptr takes the returned vector so that it is freed here.
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(total));
  return total;
}

double VyrQelMsbSideDomain::GetLongestExteriorLoop()
{
  // With one loop the total is already the length of that loop, so no walk and no key are needed.
  if (_NumberOfLoops == 1 || !_ExteriorEdges || _ExteriorEdges->IsEmpty())
    return GetLengthExteriorEdges();
  VyrQelTopManager* manager = _ExteriorEdges->GetAt(0)->GetTopManager();
  if (!manager)
    return GetLengthExteriorEdges();
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Edge); });
  double longest = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    if (edge->HasCurrentKey())
      continue;
    edge->SetCurrentKey();
    double length = edge->GetLength(1);
    // Walks each loop like BuildLoops does, marking its edges so that they are not summed again
    // from another start. Loops of length 10 and 4 give 10.
    for (VyrQelTopEdge* next = GetNextExteriorEdge(edge); next; next = GetNextExteriorEdge(next))
    {
      next->SetCurrentKey();
      length += next->GetLength(1);
    }
    longest = std::max(longest, length);
  }
  return longest;
}

// ---- A mapped domain on one domain of the side --------------------------------------------------

VyrQelMsbMappedDomain* VyrQelMsbSideDomain::BuildMappedDomain(VyrQelTopDomain* domain)
{
  constexpr int kMaxCorners = 4;
  if (!domain)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (contours.Size() > 2)
    return nullptr;
  // Where the edges of the domain pass from one 1D side to another lies a corner; within one side,
  // a smooth vertex.
  VyrQelListOfTopologicalObject corners;
  VyrQelListOfTopologicalObject smooth;
  int uses = 0;
  for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
  {
    const int count = contour->GetNumberOfComponents();
    uses += count;
    // The contour is cyclic, so the first edge is compared with the last one. A contour of a
    // single edge has no previous edge and passes only if that edge is closed.
    VyrQelTopEdge* previous = count > 1 ? contour->GetComponentAt(count - 1)->GetEdge() : nullptr;
    int previousSide = Get1DSideIndex(previous);
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = contour->GetComponentAt(i)->GetEdge();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      Ends(edge, start, end);
      if (start == end)
      {
        // The next edge meets the closed edge at its vertex and is compared with its side.
        corners.Append(start);
        previousSide = Get1DSideIndex(edge);
      }
      else
      {
        const bool startShared = HasEnd(previous, start);
        const bool endShared = HasEnd(previous, end);
        if (!startShared && !endShared)
          return nullptr;
        // Two edges that share both ends give no single vertex to classify.
        if (startShared && endShared)
          continue;  // the previous edge is kept
        VyrQelTopVertex* common = startShared ? start : end;
        const int side = Get1DSideIndex(edge);
        // Index -1 means that the edge is on no 1D side. Two such edges in a row give neither a
        // corner nor a smooth vertex, while passing between such an edge and a side gives a
        // corner.
        if (side == previousSide && side != -1)
          smooth.Append(common);
        else if (side != previousSide)
          corners.Append(common);
        previousSide = side;
      }
      if (corners.Size() > kMaxCorners)
        return nullptr;
      previous = edge;
    }
  }
  // Smooth vertices join edges into one side, so this is the number of separate pieces left: 6
  // uses with 2 smooth vertices leave 4.
  const int rough = uses - smooth.Size();
  // One contour needs at least four pieces and at most four corners; two contours need at least
  // two pieces and at most two corners.
  if (contours.Size() == 1 ? corners.Size() > 4 || rough < 4 : corners.Size() > 2 || rough < 2)
    return nullptr;
  auto mapped = std::make_unique<VyrQelMsbMappedDomain>(domain, _Region);
  if (FAILED(mapped->ComputeMappedSides(corners, smooth)))
    return nullptr;
  // The caller owns the mapped domain; when its sides cannot be computed, it is deleted here and
  // null is returned.
  return mapped.release();
}
