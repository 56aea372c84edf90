// The 1D sides of a sweep side: a one-loop side cut into four wires at its convex corners or at the
// edges it shares with two neighbouring sides, a two-loop side seen as one closed wire a loop, and
// the wires made from runs of the exterior edge list.
#include "VyrMathConstants.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrTolerance.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int kWireCapacity = 5;
constexpr double kCornerAngle = 150.0 * VyrDegreeToRadian;  // below it a vertex of the loop is a corner
constexpr double kLengthTolerance = 1e-6;                   // of the scale: the window's lower bound
constexpr double kLargestRatio = 1e12;                      // caps the opposite-side length ratio
constexpr double kWindowLow = 0.429;  // of the length left: where the opposite chain may start
constexpr double kWindowHigh = 0.57;  // and how far its start may lie

// The cast is unchecked, so the list must hold edges only.
VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int index)
{
  return static_cast<VyrQelTopEdge*>(edges.GetAt(index));
}
}  // namespace

// Falls back to 1.0 when the object, its manager or the tessellation support is missing, which
// leaves tolerances unscaled.
double VyrQelTopSideSweep3D::TopologyScale(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  return support ? VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) : 1.0;
}

HRESULT VyrQelTopSideSweep3D::Build1DSides()
{
  if (_NumLoops == 2)
    return Build1DSidesTwoLoops();
  // The largest double means no limit on the opposite side's length; it is cut to kLargestRatio
  // before use.
  if (_NumLoops == 1)
    return Build1DSidesOneLoop(std::numeric_limits<double>::max());
  return VYR_FAIL("a sweep side has neither one nor two exterior loops");
}

// Returns the lowest matching index, or -1. Slots without a wire are skipped, so it also works for
// two loops, where only 0 and 1 are filled.
int VyrQelTopSideSweep3D::Get1DSideIndex(VyrQelTopEdge* edge) const
{
  for (int i = 0; i < 4; ++i)
    if (_Sides1D[i] && _Sides1D[i]->IsIn(edge) >= 0)
      return i;
  return -1;
}

HRESULT VyrQelTopSideSweep3D::Flip1DSides()
{
  std::swap(_Sides1D[0], _Sides1D[1]);
  std::swap(_Sides1D[2], _Sides1D[3]);
  // The thickness is measured between sides 1 and 3, which were 0 and 2 before the swap, so the
  // old range no longer applies and is emptied before measuring.
  _MinThickness = std::numeric_limits<double>::max();
  _MaxThickness = 0.0;
  return VyrQelTopologyServices::GetDistance(
      _Sides1D[1].get(), _Sides1D[3].get(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::max(), _MinThickness, _MaxThickness);
}

void VyrQelTopSideSweep3D::ReorderSide0As1()
{
  // With two loops only slots 0 and 1 hold wires, and a rotation would move one into a slot the
  // two-loop code does not read.
  if (_NumLoops != 1)
    return;
  // Old 0 becomes 1, 1 becomes 2, 2 becomes 3 and 3 becomes 0.
  std::rotate(std::begin(_Sides1D), std::begin(_Sides1D) + 3, std::end(_Sides1D));
}

// Side 0 is the shortest corner-to-corner chain, side 2 a chain roughly opposite it, and sides 1
// and 3 the stretches between them. The ratio limits side 2 to less than that many times the
// length of side 0.
HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop(double ratio)
{
  // Sides already built are kept whatever ratio is passed, so they must be cleared before another
  // ratio can take effect.
  if (_Sides1D[0] && _Sides1D[1] && _Sides1D[2] && _Sides1D[3])
    return S_OK;
  const int n = NumExteriorEdges();
  if (n < 4 || _NumLoops != 1)
    return VYR_FAIL("four 1D sides need one loop of at least four exterior edges");
  ClearSides1D();

  int count = 0;
  // One flag for each exterior edge, nonzero where the edge starts at a corner. The array belongs
  // to this method.
  const std::unique_ptr<unsigned char[]> corners(GetConvexCornersOneLoop(kCornerAngle, count));
  if (!corners)
    return VYR_FAIL("the convex corners of a sweep side could not be measured");
  if (count < 4)
    return VYR_FAIL("a sweep side has fewer than four convex corners");
  // Four corners leave no choice of where to cut, so neither lengths nor ratio are needed.
  if (count == 4)
    return Build1DSidesOneLoop4Corners(corners.get(), count);

  double total = 0.0;
  const std::unique_ptr<double[]> lengths(GetExteriorEdgeLength(total));
  if (!lengths)
    return VYR_FAIL("the exterior edges of a sweep side could not be measured");
  int start = -1;
  int end = -1;
  double shortest = 0.0;
  if (FAILED(GetShortest1DSideOneLoop(corners.get(), lengths.get(), start, end, shortest)))
    return VYR_FAIL("a sweep side has no corner-to-corner chain");

  // The rest of the loop, from the end of the shortest chain around to its start.
  std::vector<int> rest;
  // With ten edges and the shortest chain from 2 up to but not including 4, the rest is 4 to 9,
  // then 0 and 1. If that chain runs from 8 over the end of the list to 0, the rest is simply 0 to
  // 7.
  if (start < end)
  {
    for (int i = end; i < n; ++i)
      rest.push_back(i);
    for (int i = 0; i < start; ++i)
      rest.push_back(i);
  }
  else
    for (int i = end; i < start; ++i)
      rest.push_back(i);
  const int size = static_cast<int>(rest.size());
  // The position just past the rest does not count as a corner, so a chain running to the very end
  // is no candidate and side 3 keeps at least one edge.
  const auto startsAtCorner = [&](int position) { return position < size && corners[rest[position]] != 0; };

  // Where the opposite chain may start: between two bounds of the length walked along the rest.
  const double tolerance = kLengthTolerance * TopologyScale(EdgeAt(*_ExteriorEdges, 0));
  const double capped = std::min(kLargestRatio, ratio);
  // For a total of 100, a shortest chain of 10 and a ratio of 2, the window runs from 0.429 * 70 =
  // 30.03 to 0.57 * 80 = 45.6. A very large ratio makes the lower bound negative; it then becomes
  // the shortest length less the tolerance.
  double lower = kWindowLow * (total - shortest - shortest * capped);
  if (lower < 0.0)
    lower = shortest - tolerance;
  const double upper = kWindowHigh * (total - 2.0 * shortest);
  int first = -1;
  int last = -1;
  double walked = 0.0;
  int k = 0;
  for (; k < size; ++k)
  {
    // After this line walked is the distance from the start of the rest to the start of position k
    // + 1, which is why the corner test looks one ahead.
    walked += lengths[rest[k]];
    if (walked > upper)
      return VYR_FAIL("no corner lies in the window opposite the shortest 1D side");
    if (walked > lower && startsAtCorner(k + 1))
    {
      first = k + 1;
      break;
    }
  }
  if (first < 0)
    return VYR_FAIL("no corner lies in the window opposite the shortest 1D side");
  // One past first is only a starting value; the search below skips positions that are not
  // corners.
  last = first + 1;
  for (k = first; k < size; ++k)
  {
    walked += lengths[rest[k]];
    if (walked > upper)
      break;
    if (startsAtCorner(k + 1))
      last = k + 1;
  }

  // The shortest corner-to-corner chain that starts in the window, shorter than ratio times the
  // shortest side.
  int split1 = -1;
  int split2 = -1;
  // Starting from the limit rather than the largest double makes the comparison below enforce the
  // ratio as well.
  double best = shortest * capped;
  for (int s = first; s <= last && s < size;)
  {
    if (!startsAtCorner(s))
    {
      ++s;
      continue;
    }
    double length = lengths[rest[s]];
    int t = s + 1;
    while (t < size && !startsAtCorner(t))
      length += lengths[rest[t++]];
    if (t >= size)
      break;
    if (length < best)
    {
      best = length;
      split1 = s;
      split2 = t;
    }
    // The next candidate starts at the corner where this chain ended.
    s = t;
  }
  if (split1 < 0 || split2 < 1)
    return VYR_FAIL("no chain of the loop stands opposite the shortest 1D side");

  // The rest is copied into its own list so that sides 1 to 3 become plain runs without a wrap: 0
  // to split1, split1 to split2 and split2 to the end.
  VyrQelListOfTopologicalObject reordered;
  reordered.Reserve(size);
  for (const int index : rest)
    reordered.Append(_ExteriorEdges->GetAt(index));
  _Sides1D[0].reset(CreateWire(*_ExteriorEdges, start, end));
  _Sides1D[1].reset(CreateWire(reordered, 0, split1));
  _Sides1D[2].reset(CreateWire(reordered, split1, split2));
  _Sides1D[3].reset(CreateWire(reordered, split2, size));
  int edges = 0;
  for (const auto& side : _Sides1D)
    edges += side ? side->GetNbEdge() : 0;
  // The edge counts must add up to n, which shows that no exterior edge was dropped or used twice.
  // On failure all four slots are cleared, so no partial result passes for built sides.
  if (!_Sides1D[0] || !_Sides1D[1] || !_Sides1D[2] || !_Sides1D[3] || edges != n)
  {
    ClearSides1D();
    return VYR_FAIL("the four 1D sides of a sweep side do not cover its loop");
  }
  return S_OK;
}

HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop4Corners(const unsigned char* corners, int /*count*/)
{
  if (!corners)
    return E_INVALIDARG;
  if (!_ExteriorEdges)
    return E_UNEXPECTED;
  const int n = _ExteriorEdges->Size();
  int flagged[4] = {-1, -1, -1, -1};
  int found = 0;
  for (int i = 0; i < n && found < 4; ++i)
    if (corners[i])
      flagged[found++] = i;
  if (found == 4)
  {
    // The last wire runs from the fourth corner back to the first and so wraps. Corners at 1, 3, 6
    // and 8 of ten edges give wires of 2, 3, 2 and 3 edges, the last being 8, 9 and 0.
    for (int i = 0; i < 4; ++i)
      _Sides1D[i].reset(CreateWire(*_ExteriorEdges, flagged[i], flagged[(i + 1) % 4]));
  }
  int edges = 0;
  for (const auto& side : _Sides1D)
    edges += side ? side->GetNbEdge() : 0;
  if (!_Sides1D[0] || !_Sides1D[1] || !_Sides1D[2] || !_Sides1D[3] || edges != n)
  {
    ClearSides1D();
    return VYR_FAIL("the four 1D sides between four corners do not cover the loop");
  }

  // The shortest side goes into the pair 0-2.
  int shortest = 0;
  double length = GetSide1DLength(_Sides1D[0].get());
  for (int i = 1; i < 4; ++i)
  {
    const double value = GetSide1DLength(_Sides1D[i].get());
    if (value < length)
    {
      length = value;
      shortest = i;
    }
  }
  // Rotating by one moves side 1 to 0 and side 3 to 2 while the order around the loop stays the
  // same. A shortest side already at 0 or 2 needs no move.
  if (shortest == 1 || shortest == 3)
    std::rotate(std::begin(_Sides1D), std::begin(_Sides1D) + 1, std::end(_Sides1D));
  return S_OK;
}

// The runs shared with the two neighbours become sides 1 and 3, and the gaps between them sides 0
// and 2. If the first shares edges 2 to 4 of ten and the second 7 and 8, then a, b, c, d are 2, 5,
// 7, 9, and side 0 is 9, 0, 1 while side 2 is 5, 6.
HRESULT VyrQelTopSideSweep3D::Build1DSidesOneLoop(VyrQelTopSideSweep3D* first, VyrQelTopSideSweep3D* second)
{
  if (!first || !second || NumExteriorEdges() < 4 || _NumLoops != 1)
    return VYR_FAIL("1D sides from two neighbours need both and one loop of four exterior edges");
  if (_Sides1D[0] && _Sides1D[1] && _Sides1D[2] && _Sides1D[3])
    return S_OK;
  ClearSides1D();
  int a = -1;
  int b = -1;
  int c = -1;
  int d = -1;
  GetExteriorEdgesOnSide(first, a, b);
  GetExteriorEdgesOnSide(second, c, d);
  if (a < 0 || b < 0 || c < 0 || d < 0)
    return VYR_FAIL("a neighbouring side shares no run of exterior edges");
  _Sides1D[0].reset(CreateWire(*_ExteriorEdges, d, a));
  _Sides1D[1].reset(CreateWire(*_ExteriorEdges, a, b));
  _Sides1D[2].reset(CreateWire(*_ExteriorEdges, b, c));
  _Sides1D[3].reset(CreateWire(*_ExteriorEdges, c, d));
  int edges = 0;
  for (const auto& side : _Sides1D)
    edges += side ? side->GetNbEdge() : 0;
  // This also rejects neighbours whose runs touch: with b equal to c, CreateWire takes the whole
  // loop for side 2 and the count exceeds the total.
  if (!_Sides1D[0] || !_Sides1D[1] || !_Sides1D[2] || !_Sides1D[3] || edges != NumExteriorEdges())
  {
    ClearSides1D();
    return VYR_FAIL("the 1D sides between two neighbours do not cover the loop");
  }
  return S_OK;
}

HRESULT VyrQelTopSideSweep3D::Build1DSidesTwoLoops()
{
  if (_Sides1D[0] && _Sides1D[1])
    return S_OK;
  const int n = NumExteriorEdges();
  if (n < 2)
    return VYR_FAIL("two loops need at least two exterior edges");
  ClearSides1D();
  _Sides1D[0].reset(CreateExteriorClosedWire(EdgeAt(*_ExteriorEdges, 0)));
  if (!_Sides1D[0])
    return VYR_FAIL("the first exterior loop does not close");
  // The second loop starts from the first listed edge that the first wire does not contain.
  VyrQelTopEdge* seed = nullptr;
  if (_Sides1D[0]->GetNbEdge() == 0)
    seed = EdgeAt(*_ExteriorEdges, 1);
  else
    for (int i = 1; i < n && !seed; ++i)
      if (VyrQelTopEdge* edge = EdgeAt(*_ExteriorEdges, i); _Sides1D[0]->IsIn(edge) < 0)
        seed = edge;
  if (seed)
    _Sides1D[1].reset(CreateExteriorClosedWire(seed));
  if (!_Sides1D[1] || _Sides1D[0]->GetNbEdge() + _Sides1D[1]->GetNbEdge() != n)
  {
    ClearSides1D();
    return VYR_FAIL("the two exterior loops do not cover the exterior edges");
  }
  return S_OK;
}

// Finds the shortest run of edges from one corner to the next, with last exclusive; on a tie the
// earlier one stays. For six edges with corners at 0, 2 and 5 and lengths 3, 3, 1, 1, 1, 2 the
// chains measure 6, 3 and 2, so first is 5, last is 0 and length is 2.
HRESULT VyrQelTopSideSweep3D::GetShortest1DSideOneLoop(const unsigned char* corners, const double* lengths,
                                                       int& first, int& last, double& length)
{
  first = last = -1;
  length = std::numeric_limits<double>::max();
  const int n = NumExteriorEdges();
  if (!corners || !lengths || n == 0)
    return E_FAIL;
  for (int i = 0; i < n; ++i)
  {
    if (!corners[i])
      continue;
    double chain = lengths[i];
    int j = i + 1;
    while (j < n && !corners[j])
      chain += lengths[j++];
    if (j == n)
    {
      // The chain of the last corner wraps to edge 0, which must start at a corner too.
      if (!corners[0] || i == 0)
        continue;
      j = 0;
    }
    if (chain < length)
    {
      length = chain;
      first = i;
      last = j;
    }
  }
  return first < 0 ? E_FAIL : S_OK;
}

// Gives the shared run as first inclusive, last exclusive. S_OK with both at -1 means nothing is
// shared, so callers must test the indices. With edges 8, 9, 0 and 1 of ten shared, the scan first
// finds 0 to 2, then meets 8 after the gap and moves first there, giving 8 and 2.
HRESULT VyrQelTopSideSweep3D::GetExteriorEdgesOnSide(VyrQelTopSideSweep3D* other, int& first, int& last)
{
  first = last = -1;
  if (!other || NumExteriorEdges() == 0)
    return S_OK;
  bool gap = false;
  const int n = _ExteriorEdges->Size();
  for (int i = 0; i < n; ++i)
  {
    const bool shared = other->IsInSide(EdgeAt(*_ExteriorEdges, i));
    if (shared)
    {
      if (first == -1)
        first = i;
      else if (gap && first == 0)
      {
        // The run wraps over the end of the list.
        first = i;
        break;
      }
    }
    else if (first != -1 && last == -1)
    {
      last = i;
      gap = true;
    }
  }
  // The run reached the end of the list, so its exclusive end is edge 0.
  if (first != -1 && last == -1)
    last = 0;
  return S_OK;
}

// Takes the edges from first up to but not including last, wrapping when last is not greater than
// first: of six edges, 4 and 1 give 4, 5, 0, and equal indices give the whole loop. The caller
// owns the wire; null means a bad start index or an edge the wire did not accept.
VyrQelTopWire* VyrQelTopSideSweep3D::CreateWire(VyrQelListOfTopologicalObject& edges, int first, int last)
{
  const int n = edges.Size();
  if (first < 0 || first >= n)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(EdgeAt(edges, first), kWireCapacity, 1);
  const auto append = [&](int index) {
    return wire->AddEdge(EdgeAt(edges, index), 0) == VyrQelTopWire::Added;
  };
  if (last > first)
  {
    for (int i = first + 1; i < last; ++i)
      if (!append(i))
        return nullptr;
  }
  else
  {
    for (int i = first + 1; i < n; ++i)
      if (!append(i))
        return nullptr;
    for (int i = 0; i < last; ++i)
      if (!append(i))
        return nullptr;
  }
  return wire.release();
}

VyrQelTopWire* VyrQelTopSideSweep3D::CreateExteriorClosedWire(VyrQelTopEdge* edge)
{
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(edge, kWireCapacity, 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // An edge that closes on itself, or lacks a vertex, is returned as a wire of its own.
  if (!start || !end || start == end)
    return wire.release();

  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  edge->SetCurrentKey();
  VyrQelTopVertex* vertex = start;
  // The walk leaves through the start vertex and ends when no unmarked exterior edge remains at
  // the vertex reached.
  while (VyrQelTopEdge* next = GetNextExteriorEdge(vertex))
  {
    if (wire->AddEdge(next, 0) != VyrQelTopWire::Added)
    {
      manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
      return nullptr;
    }
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    next->GetCurrentVertices(a, b);
    vertex = a == vertex ? b : a;
    // Marked before the next search, which would otherwise find the same edge again from its far
    // vertex.
    next->SetCurrentKey();
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  return wire.release();
}
