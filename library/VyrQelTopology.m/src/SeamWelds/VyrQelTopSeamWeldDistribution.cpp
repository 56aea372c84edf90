// The nodes of a seam weld's wire: from a seed (a size or a number of elements, shared out between the
// segments that the wire's sharp corners separate) or from normalised abscissas imposed on one of its
// CAD edges.
#include "VyrQelTopSeamWeld.h"

#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSeamWeldLocal.h"
#include "VyrQelWdnServices.h"
#include "VyrVertex.h"
#include "VyrWdnMassProperties1D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace VyrQelTopSeamWeldLocal;

namespace
{
// A null cell gives false, so this test alone guards the casts to VyrEdge* made after it.
bool IsEdgeCell(const VyrCell* cell) { return cell && cell->GetDimension() == 1; }

// The (size, number) pair a seed gives, and whether exactly one of them is usable.
struct SeedPair
{
  // Negative means "not given" for both fields. Zero cannot serve for that, since IsValid treats a
  // number of 0 as given when a size is also present.
  double size = -1.0;
  int number = -1;

  SeedPair(const VyrQelStSeedData& seed, double topologySize)
  {
    switch (seed.SeedMode)
    {
    case VyrQelStSeedData::Default:
      size = topologySize;
      break;
    case VyrQelStSeedData::ImposedSize:
      size = seed.Size;
      break;
    case VyrQelStSeedData::ImposedNumber:
      number = seed.NbElements;
      break;
    // An unhandled mode leaves both values at -1, which IsValid then rejects, so the callers
    // answer E_INVALIDARG.
    default:
      break;
    }
  }
  // The first test rejects a pair with nothing usable, the second a pair where both are given.
  // ImposedNumber with 4 elements gives (-1, 4) and passes; ImposedSize with 0 gives (0, -1) and
  // fails the first test. Code after this check may therefore take "size > 0" as the opposite of
  // "number >= 1".
  bool IsValid() const
  {
    if (size <= 0.0 && number < 1)
      return false;
    if (size >= 0.0 && number >= 0)
      return false;
    return true;
  }
};

// The imposed values (1-based run) of the seed's distribution i (1-based).
void ImposedValues(const VyrQelStSeedData& seed, int i, std::vector<double>& values)
{
  // The offsets hold the index just before each run, so distribution i needs entry i + 1 as well.
  // With offsets 0, 3, 5, distribution 2 reads abscissas 4 and 5. An index out of range leaves the
  // list empty, which is how callers see that there is nothing to impose.
  values.clear();
  if (i < 1 || i + 1 > seed.DistributionOffsets.Size())
    return;
  for (int v = seed.DistributionOffsets[i] + 1; v <= seed.DistributionOffsets[i + 1] && v <= seed.Abscissas.Size(); ++v)
    if (v >= 1)
      values.push_back(seed.Abscissas[v]);
}

void Midpoint(const double a[3], const double b[3], double m[3])
{
  for (int i = 0; i < 3; ++i)
    m[i] = 0.5 * (a[i] + b[i]);
}
}  // namespace

// Walks the wire's cells in order and compares each one with the last usable cell before it. The
// table receives the two extremities of an open wire and the vertices at every junction found
// sharp. The optional abscissas are measured from the wire's start; they are appended without
// clearing the collection first, so the caller passes an empty one.
HRESULT VyrQelTopSeamWeld::GetMainVertices(int wire, double tolerance, double cosMax, double,
                                           VyrQelHashPTab& mainVertices, unsigned char& closed,
                                           unsigned char& sharp, VyrRawColldouble* abscissas)
{
  mainVertices.Reset();
  closed = 0;
  sharp = 0;
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  if (!_Manager)
    return E_UNEXPECTED;
  const VyrQelTessSupport* support = _Manager->GetTessSupport();
  if (!support || support->GetBuildState() < VyrQelTessBuildState::Built)
    return VYR_FAIL("the tessellated support is missing or not built");
  VyrVertex* start = nullptr;
  VyrVertex* end = nullptr;
  unsigned char isClosed = 0;
  VYR_TRY(GetExtremities(wire, tolerance, start, end, isClosed));
  // Openness is judged by the distance between the extremities, so a wire whose two end vertices
  // are different objects at the same place gets no end vertices in the table.
  const bool open = !CloseVertices(start, end, tolerance);
  if (open)
  {
    mainVertices.FindOrAdd(start);
    mainVertices.FindOrAdd(end);
    if (abscissas)
      abscissas->Append(0.0);
  }
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  // On a closed wire the last cell precedes the first, so the junction where the wire closes is
  // tested like the others. On an open wire 0 means "no predecessor", and the first cell is not
  // tested.
  int previous = isClosed ? last : 0;
  // The closing cell's length is not yet known at the first junction; DBL_MAX lets that junction
  // pass the length test.
  double previousLength = DBL_MAX;
  double running = 0.0;
  VyrSoftwareConfiguration* configuration = _Manager->GetSoftwareConfig();
  for (int i = first; i <= last; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!HasBothVertices(cell))
      continue;
    VyrVertex* junction = WireStartVertex(cell, _Orientations[i]);
    const double length = VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), configuration);
    bool evaluated = true;
    // A junction is tested only when both cells reach the tolerance, since the direction of a tiny
    // edge says little about the wire's shape. A tiny cell still becomes the predecessor, so
    // neither of its two junctions can be reported as a corner.
    if (previous > 0 && previousLength >= tolerance && length >= tolerance)
    {
      if (IsSharpJunction(_Cells[previous], _Orientations[previous], cell, _Orientations[i], cosMax, evaluated))
      {
        sharp = 1;
        mainVertices.FindOrAdd(junction);
        auto* previousEdge = static_cast<VyrEdge*>(_Cells[previous]);
        // Neighbouring edges may meet with distinct vertex objects at one position. The previous
        // edge's coincident vertex is stored too, so that later lookups succeed both by the end
        // vertex of one cell and by the start vertex of the next.
        for (int e = 0; e < 2; ++e)
          if (VyrVertex* v = previousEdge->GetVertex(e))
            if (CloseVertices(v, junction, tolerance))
              mainVertices.FindOrAdd(v);
        if (abscissas)
          abscissas->Append(running);
      }
    }
    else
    {
      double t[3];
      evaluated = UnitTangent(cell, 0, t);
    }
    // A cell whose tangent cannot be evaluated is passed over: the predecessor stays the same, and
    // the next cell is compared with it across the gap.
    if (!evaluated)
      continue;
    previous = i;
    previousLength = length;
    running += length;
  }
  closed = isClosed;
  if (open && abscissas)
    abscissas->Append(running);
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::GetInitialPosition(int wire, VyrQelHashPTab& mainVertices, unsigned char& closed,
                                              int& position)
{
  // The position is 0-based within the wire. An open wire, or one without main vertices, starts at
  // its first cell. On a closed wire it is the first cell that starts at a main vertex; if none
  // does, the position stays -1 although the result is S_OK, so the caller has to test it.
  position = -1;
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  if (!closed || mainVertices.IsEmpty())
  {
    position = 0;
    return S_OK;
  }
  for (int i = _WireStarts[wire] + 1; i <= _WireStarts[wire + 1]; ++i)
    if (HasBothVertices(_Cells[i]) && mainVertices.Locate(WireStartVertex(_Cells[i], _Orientations[i])))
    {
      position = i - 1 - _WireStarts[wire];
      break;
    }
  return S_OK;
}

// Accumulates cell lengths and emits a total each time a cell ends at a main vertex. What is still
// accumulating when the loop stops is not emitted. For a closed wire with cells 2, 3, 4, 1 and
// corners after the first and third, the result is 2 and 7, and the final 1 is left out;
// ComputeDistribution measures again in such a case.
HRESULT VyrQelTopSeamWeld::GetListOfWiresLength(int wire, VyrQelHashPTab& mainVertices, VyrRawColldouble& lengths)
{
  lengths.RemoveAll();
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  if (!_Manager)
    return E_UNEXPECTED;
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  double accumulated = 0.0;
  for (int i = first; i <= last; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!HasBothVertices(cell))
      continue;
    accumulated += VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), _Manager->GetSoftwareConfig());
    // Without main vertices the whole wire is one segment, which ends at its last cell.
    const bool ends = mainVertices.IsEmpty() ? i == last : mainVertices.Locate(WireEndVertex(cell, _Orientations[i]));
    if (ends)
    {
      lengths.Append(accumulated);
      accumulated = 0.0;
    }
  }
  return S_OK;
}

// Shares target elements between the segments greedily: each starts with one, and each further
// element goes to the segment whose elements are currently the longest. Lengths 10 and 4 with a
// target of 5 go from (1, 1) to (2, 1), (3, 1) and (3, 2). A target below the number of segments
// still gives one element to each, so the total can exceed the target.
HRESULT VyrQelTopSeamWeld::ComputeNumberOfEdges(VyrRawColldouble& lengths, int target, VyrRawCollint& counts)
{
  counts.RemoveAll();
  const int segments = lengths.Size();
  std::vector<int> count(static_cast<std::size_t>(segments), 1);
  std::vector<double> element(static_cast<std::size_t>(segments));
  for (int s = 0; s < segments; ++s)
    element[static_cast<std::size_t>(s)] = lengths[s + 1];
  int total = segments;
  while (total < std::max(target, segments))
  {
    int chosen = -1;
    double largest = 0.0;
    // The strict comparison gives a tie to the earlier segment, which keeps the result repeatable.
    for (int s = 0; s < segments; ++s)
      if (element[static_cast<std::size_t>(s)] > largest)
      {
        largest = element[static_cast<std::size_t>(s)];
        chosen = s;
      }
    // When no segment has a positive length there is nothing to divide; leaving here also prevents
    // indexing with -1.
    if (chosen < 0)
      break;
    const auto c = static_cast<std::size_t>(chosen);
    ++count[c];
    // Divides the original length by the new count rather than the previous element length, as the
    // elements of a segment are all equal.
    element[c] = lengths[chosen + 1] / count[c];
    ++total;
  }
  for (int c : count)
    counts.Append(c);
  return S_OK;
}

// Finds a node count common to both sides of a connector and, for a closed wire without corners, a
// curve midway between the two sides. S_FALSE means that this does not apply in full, yet count
// may already be set by then. ComputeDistribution ignores the result code and reads only count and
// curve, so both must hold meaningful values on every return.
HRESULT VyrQelTopSeamWeld::ComputeSpecificNumberOfPoints(VyrListPtrVyrCell& cells, VyrQelStSeedData& seed,
                                                         unsigned char closedWithoutCorner, int& count,
                                                         VyrQelTessCurve*& curve)
{
  count = 0;
  curve = nullptr;
  const VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double closeTolerance = specs->GetScaleFactor() * 1e-6;
  const SeedPair pair(seed, specs->GetMaxSize());
  if (!pair.IsValid())
    return E_INVALIDARG;
  if (cells.IsEmpty())
    return E_UNEXPECTED;

  VyrSoftwareConfiguration* configuration = _Manager->GetSoftwareConfig();
  double length = 0.0;
  int connector = -1, side = -1;
  for (int i = 1; i <= cells.Size(); ++i)
  {
    VyrCell* cell = cells[i];
    if (IsEdgeCell(cell))
      length += VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), configuration);
    // All the cells found in the connector maps must belong to one connector and to one side of
    // it. A cell present on both sides also ends the search, because the second hit differs from
    // the recorded side.
    for (int s = 0; s < 2; ++s)
    {
      int k = -1;
      if (_ConnectorOfCell[s].Lookup(cell, k) < 0)
        continue;
      if (connector < 0)
      {
        connector = k;
        side = s;
      }
      else if (k != connector || s != side)
        return S_FALSE;
    }
  }
  if (connector < 0)
    return S_FALSE;
  void* ownList = nullptr;
  void* otherList = nullptr;
  const int other = 1 - side;
  // The wire has to hold as many cells as its side of the connector; a wire covering just part of
  // that side keeps its own distribution.
  if (_ConnectorCells[side].Lookup(static_cast<unsigned int>(connector), ownList) < 0 || !ownList ||
      static_cast<VyrListPtrVyrCell*>(ownList)->Size() != cells.Size() ||
      _ConnectorCells[other].Lookup(static_cast<unsigned int>(connector), otherList) < 0 || !otherList)
    return S_FALSE;
  const auto& otherCells = *static_cast<VyrListPtrVyrCell*>(otherList);
  for (int i = 1; i <= otherCells.Size(); ++i)
    if (IsEdgeCell(otherCells[i]))
      length += VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(otherCells[i]), configuration);

  // The length sums both sides, so half of it is their mean: sides of 10 and 12 are divided as 11.
  // As the mean does not depend on which side is asked for, both sides get the same number of
  // points. The count includes the two ends, hence number + 1 for an imposed number of elements.
  count = pair.size > 0.0 ? VyrQelMath::ComputeNumberOfNode(length * 0.5, pair.size) + 2 : pair.number + 1;
  if (!closedWithoutCorner)
    return S_OK;

  void* ownCurve = nullptr;
  void* otherCurve = nullptr;
  if (_ConnectorCurves[side].Lookup(static_cast<unsigned int>(connector), ownCurve) < 0 || !ownCurve ||
      _ConnectorCurves[other].Lookup(static_cast<unsigned int>(connector), otherCurve) < 0 || !otherCurve)
    return S_FALSE;
  // A curve counts as closed by its own flag or, failing that, when its first and last points lie
  // closer than the tolerance, which scales with the model.
  auto isClosed = [closeTolerance](const VyrQelTessCurve* c) {
    if (c->IsClose())
      return true;
    double a[3], b[3];
    int segment = 0;
    c->GetCoorOnTess(0.0, segment, a);
    c->GetCoorOnTess(CurveLength(c), segment, b);
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    return d < closeTolerance;
  };
  auto* own = static_cast<VyrQelTessCurve*>(ownCurve);
  auto* theOther = static_cast<VyrQelTessCurve*>(otherCurve);
  if (!isClosed(own) || !isClosed(theOther))
    return S_FALSE;
  // The points of the shorter curve are projected on the longer one, and each is averaged with its
  // projection. At equal lengths the other side's curve plays the shorter one.
  VyrQelTessCurve* shorter = CurveLength(own) < CurveLength(theOther) ? own : theOther;
  VyrQelTessCurve* longer = shorter == own ? theOther : own;

  const int points = shorter->GetNumberOfPoints();
  if (points < 2)
    return S_FALSE;
  std::vector<double> middle(static_cast<std::size_t>(3 * points));
  for (int i = 0; i < points; ++i)
  {
    double p[3], closest[3], s = 0.0, d = 0.0;
    shorter->GetCoordinatesAt(i, p);
    longer->ClosestPoint(p, closest, s, d);
    Midpoint(p, closest, &middle[static_cast<std::size_t>(3 * i)]);
  }
  int m = points;
  // Averaging can fold the line back on itself, so interior points that form a spike are removed.
  // A removal gives earlier points new neighbours, so the scan restarts at 1. It ends because m
  // drops at every restart, and the two end points are never candidates.
  for (int i = 1; i <= m - 2;)
  {
    const double* at = &middle[static_cast<std::size_t>(3 * i)];
    if (!IsSpike(at - 3, at, at + 3))
    {
      ++i;
      continue;
    }
    middle.erase(middle.begin() + 3 * i, middle.begin() + 3 * i + 3);
    --m;
    i = 1;
  }
  // The caller owns this curve and must release it, as ComputeDistribution does after sampling it.
  if (m >= 2)
    curve = new VyrQelTessCurve(m, middle.data(), 1, nullptr);
  if (curve)
    curve->SetClose();
  return S_OK;
}

// Turns a length along the edge into a point: the length is converted to a curve parameter, the
// parameter is evaluated, and the point is moved by the path's transformation. Until that
// succeeds, the output holds DBL_MAX in each coordinate.
HRESULT VyrQelTopSeamWeld::ComputeCoordinates(VyrEdge* edge, VyrQelPath* path, VyrSoftwareConfiguration* configuration,
                                              double abscissa, double length, double point[3])
{
  point[0] = point[1] = point[2] = DBL_MAX;
  if (!edge || !path)
    return E_INVALIDARG;
  short sense = 1;
  VyrCurve* curve = edge->GetCurve(&sense);
  if (!curve)
    return VYR_FAIL("the edge has no curve");
  // The length is measured from the curve's low limit. When the curve runs against the edge it has
  // to be counted from the other end: abscissa 3 on an edge of length 10 becomes 7.
  double local = sense < 0 ? length - abscissa : abscissa;
  // Summed lengths can pass the end of the edge by a rounding error. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp requires.
  local = std::clamp(local, 0.0, std::max(length, 0.0));
  VyrCrvLimits limits;
  edge->GetLimits(limits);
  VyrCrvParam from = limits.GetLow();
  if (!from.GetCurve())
    from.SetCurve(curve);
  VyrWdnMassProperties1D* properties = VyrWdnDynCreateMassProperties1D(curve, configuration);
  if (!properties)
    return VYR_FAIL("the curve's mass properties could not be created");
  VyrCrvParam parameter;
  properties->GetParamAtLength(from, local, parameter);
  properties->Release();
  if (!parameter.GetCurve())
    parameter.SetCurve(curve);
  VyrMathPoint onCurve;
  curve->EvalPoint(parameter, onCurve);
  const VyrMathPoint moved = path->GetTransformation() * onCurve;
  for (int i = 0; i < 3; ++i)
    point[i] = moved[i];
  return S_OK;
}

// Places evenly spaced nodes on each segment between main vertices, or along the middle curve when
// there is one. On success the array belongs to the caller, who frees it with delete[]; tags
// receives the 0-based indices of the nodes at segment ends.
HRESULT VyrQelTopSeamWeld::ComputeDistribution(int wire, VyrQelStSeedData& seed, int extra, int& count,
                                               double*& points, VyrRawCollint* tags)
{
  count = 0;
  points = nullptr;
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  const VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double tolerance = specs->GetMaxSize() * kDistributionRatio;
  const SeedPair pair(seed, specs->GetMaxSize());
  if (!pair.IsValid())
    return E_INVALIDARG;
  const double cosMax = std::cos(specs->GetMaxVertexTangencyAngle());
  VyrQelHashPTab mainVertices(100, 8);
  unsigned char closed = 0, sharp = 0;
  const HRESULT mainResult = GetMainVertices(wire, tolerance, cosMax, 0.1, mainVertices, closed, sharp, nullptr);
  if (FAILED(mainResult))
    return mainResult;

  VyrSoftwareConfiguration* configuration = _Manager->GetSoftwareConfig();
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  VyrListPtrVyrCell cells;
  std::vector<double> lengthOf(static_cast<std::size_t>(last + 1), 0.0);
  // An estimate used to reserve memory and to detect a wire without edges; the actual number of
  // points is settled further down.
  int bound = 0;
  for (int i = first; i <= last; ++i)
  {
    if (!IsEdgeCell(_Cells[i]))
      continue;
    cells.Append(_Cells[i]);
    const double length = VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(_Cells[i]), configuration);
    lengthOf[static_cast<std::size_t>(i)] = length;
    if (pair.size > 0.0)
      bound += VyrQelMath::ComputeNumberOfNode(length, pair.size) + 2;
    else if (pair.number >= 1)
      bound += pair.number + 1;
  }
  if (bound == 0)
    return VYR_FAIL("the distribution gives no point");

  // A closed wire is walked from a corner. Starting elsewhere would cut the segment that passes
  // over the wire's first cell into two.
  int startCell = first;
  if (closed && !mainVertices.IsEmpty())
  {
    startCell = -1;
    for (int i = first; i <= last && startCell < 0; ++i)
      if (HasBothVertices(_Cells[i]) && mainVertices.Locate(WireStartVertex(_Cells[i], _Orientations[i])))
        startCell = i;
    if (startCell < 0)
      return VYR_FAIL("no cell of the closed wire starts at a main vertex");
  }

  int specific = 0;
  VyrQelTessCurve* middle = nullptr;
  ComputeSpecificNumberOfPoints(cells, seed, closed && !sharp ? 1 : 0, specific, middle);
  // An imposed number of elements comes first, then the count shared with the connector's other
  // side; otherwise each segment is divided by size. The shared count is in points, so it is one
  // more than the number of elements.
  const bool byCount = pair.number >= 1 || specific >= 1;
  const int target = pair.number >= 1 ? pair.number : specific - 1;

  // The segments between main vertices, walked from the start cell once around the wire.
  struct Segment
  {
    std::vector<int> cells;
    double length = 0.0;
  };
  std::vector<Segment> segments(1);
  const int cellCount = last - first + 1;
  for (int step = 0; step < cellCount; ++step)
  {
    // Wraps around the wire: with cells 5 to 8 and a start at 7, the order is 7, 8, 5, 6.
    const int i = first + (startCell - first + step) % cellCount;
    if (!HasBothVertices(_Cells[i]))
      continue;
    segments.back().cells.push_back(i);
    segments.back().length += lengthOf[static_cast<std::size_t>(i)];
    const bool ends = mainVertices.IsEmpty() ? i == last : mainVertices.Locate(WireEndVertex(_Cells[i], _Orientations[i]));
    // No segment is opened after the last step. One may still remain empty if the cells that
    // follow lack vertices, and it is dropped after the loop, since the point loop reads the first
    // cell of every segment.
    if (ends && step + 1 < cellCount)
      segments.emplace_back();
  }
  if (segments.back().cells.empty())
    segments.pop_back();

  std::vector<int> counts;
  if (byCount)
  {
    if (sharp)
    {
      VyrRawColldouble lengths;
      GetListOfWiresLength(wire, mainVertices, lengths);
      // Counts go with the segments in the order they are walked; when the walk does not start at the
      // wire's first cell, the walked segments are measured again.
      if (lengths.Size() != static_cast<int>(segments.size()) || startCell != first)
      {
        lengths.RemoveAll();
        for (const Segment& s : segments)
          lengths.Append(s.length);
      }
      VyrRawCollint raw;
      ComputeNumberOfEdges(lengths, target, raw);
      for (int c = 1; c <= raw.Size(); ++c)
        counts.push_back(raw[c]);
    }
    else
      counts.push_back(std::max(target, 1));
  }

  std::vector<double> xyz;
  xyz.reserve(static_cast<std::size_t>(3 * (bound + specific + extra)));
  // A closed wire without corners has no node that must stay on a vertex, so nothing is tagged.
  // The middle curve is requested only for such wires, which is why its branch leaves tags alone.
  const bool tagged = tags && (!closed || sharp);
  if (middle)
  {
    const int k = counts.empty() ? std::max(specific - 1, 1) : counts.front();
    const double length = CurveLength(middle);
    for (int i = 0; i <= k; ++i)
    {
      double p[3];
      int segment = 0;
      middle->GetCoorOnTess(i * (length / k), segment, p);
      xyz.insert(xyz.end(), p, p + 3);
    }
    middle->Release();
  }
  else
  {
    for (std::size_t g = 0; g < segments.size(); ++g)
    {
      const Segment& segment = segments[g];
      const int m = byCount ? (g < counts.size() ? counts[g] : counts.back()) + 1
                            : VyrQelMath::ComputeNumberOfNode(segment.length, pair.size) + 2;
      if (m < 2)
        continue;
      const double step = segment.length / (m - 1);
      // The first point of a later segment is the last point of the one before, so it is skipped.
      // Two segments of 3 and 2 elements give 4 + 2 = 6 points, and the shared corner is tagged
      // once.
      for (int p = g == 0 ? 0 : 1; p < m; ++p)
      {
        const double a = p * step;
        std::size_t c = 0;
        double sum = lengthOf[static_cast<std::size_t>(segment.cells[0])];
        // Stops at the last cell even when rounding leaves the abscissa slightly beyond the total;
        // ComputeCoordinates then clamps it.
        while (sum < a && c + 1 < segment.cells.size())
          sum += lengthOf[static_cast<std::size_t>(segment.cells[++c])];
        const int cell = segment.cells[c];
        const double length = lengthOf[static_cast<std::size_t>(cell)];
        // Here sum includes the current cell. For cells of 4 and 6 and a = 5, sum is 10: a forward
        // cell gives 5 - 10 + 6 = 1 from its start, and a reversed one gives 10 - 5 = 5, the same
        // place measured from the edge's own start.
        const double t = _Orientations[cell] > 0 ? a - sum + length : sum - a;
        double point[3];
        if (!_Cells[cell] || !_Paths[cell] ||
            FAILED(ComputeCoordinates(static_cast<VyrEdge*>(_Cells[cell]), _Paths[cell], configuration, t, length, point)))
          return VYR_FAIL("a point on a cell could not be computed");
        if (tagged && (p == 0 || p == m - 1))
          tags->Append(static_cast<int>(xyz.size() / 3));
        xyz.insert(xyz.end(), point, point + 3);
      }
    }
  }
  // Leaves room for extra more points after the computed ones; count does not include them.
  points = new (std::nothrow) double[std::max<std::size_t>(xyz.size(), 3) + static_cast<std::size_t>(3 * std::max(extra, 0))];
  if (!points)
    return E_OUTOFMEMORY;
  std::copy(xyz.begin(), xyz.end(), points);
  count = static_cast<int>(xyz.size() / 3);
  return mainResult;
}

// Places one node per imposed abscissa, scaled to the length of the whole wire and not just to the
// edge that carries the values. Nodes next to a corner may be moved onto it. The array is the
// caller's to free with delete[].
HRESULT VyrQelTopSeamWeld::ComputeImposedDistribution(int wire, VyrQelStSeedData& seed, int& count, double*& points,
                                                      VyrRawCollint* tags)
{
  count = 0;
  points = nullptr;
  const VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double tolerance = specs->GetMaxSize() * kCoincidenceRatio;
  const double cosMax = std::cos(specs->GetMaxVertexTangencyAngle());
  VyrQelHashPTab mainVertices(100, 8);
  unsigned char closed = 0, sharp = 0;
  VyrRawColldouble mainAbscissas;
  const HRESULT mainResult =
      GetMainVertices(wire, tolerance, cosMax, 0.1, mainVertices, closed, sharp, &mainAbscissas);
  if (FAILED(mainResult))
    return mainResult;
  if (wire < 0 || wire >= _WireCount || seed.DistributionKeys.IsEmpty())
    return E_UNEXPECTED;

  // The absolute value of a key designates an edge and its sign the direction in which the values
  // run along it. The first key that falls on this wire wins.
  int idx = -1, sign = 1, distribution = 0;
  for (int i = 1; i <= seed.DistributionKeys.Size() && idx < 0; ++i)
  {
    int w = -1, position = -1;
    GetGroupOfEdgesFromTag(std::abs(seed.DistributionKeys[i]), w, position);
    if (w == wire)
    {
      idx = position;
      sign = seed.DistributionKeys[i] > 0 ? 1 : -1;
      distribution = i;
    }
  }
  if (idx < 0)
    return E_UNEXPECTED;
  std::vector<double> values;
  ImposedValues(seed, distribution, values);
  if (values.empty())
    return E_UNEXPECTED;

  const int first = _WireStarts[wire] + 1;
  const int n = _WireStarts[wire + 1] - _WireStarts[wire];
  bool reversed = false;
  // On an open wire the edge must be the first or the last, with its direction pointing into the
  // wire. From the last edge the values run against the wire and are reversed. A closed wire
  // accepts any of its edges, and only the direction counts.
  if (!closed)
  {
    const bool atStart = idx == 0 && _Orientations[first] == sign;
    const bool atEnd = n > 1 && idx == n - 1 && _Orientations[first + n - 1] != sign;
    if (!atStart && !atEnd)
      return E_UNEXPECTED;
    reversed = n > 1 && idx == n - 1;
  }
  else
    reversed = _Orientations[first + idx] != sign;

  VyrSoftwareConfiguration* configuration = _Manager->GetSoftwareConfig();
  std::vector<double> lengthOf(static_cast<std::size_t>(n), 0.0);
  double total = 0.0;
  for (int c = 0; c < n; ++c)
    if (IsEdgeCell(_Cells[first + c]))
    {
      lengthOf[static_cast<std::size_t>(c)] =
          VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(_Cells[first + c]), configuration);
      total += lengthOf[static_cast<std::size_t>(c)];
    }
  const int m = static_cast<int>(values.size());
  std::vector<double> target(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j)
  {
    // Reversing mirrors each value and also reads the list backwards, so an ascending list stays
    // ascending: 0, 0.2, 1 becomes 0, 0.8, 1, which on a wire of length 10 gives 0, 8 and 10.
    const double v = reversed ? 1.0 - values[static_cast<std::size_t>(m - 1 - j)] : values[static_cast<std::size_t>(j)];
    target[static_cast<std::size_t>(j)] = std::clamp(v * total, 0.0, total);
  }

  // Interior main abscissas (corners) take the nearer of the two targets around them.
  std::vector<bool> onCorner(static_cast<std::size_t>(m), false);
  // On an open wire, two main abscissas are just its ends, so there is no corner to reach.
  if (closed || mainAbscissas.Size() != 2)
    for (int j = 0; j + 1 < m - 1; ++j)
      for (int c = 1; c <= mainAbscissas.Size() - 1; ++c)
      {
        const double corner = mainAbscissas[c];
        double& a = target[static_cast<std::size_t>(j)];
        double& b = target[static_cast<std::size_t>(j + 1)];
        if (a <= corner && corner <= b)
        {
          // With targets 0, 4, 6, 10 on an open wire and a corner at 5.5, the pair (4, 6) encloses
          // it and 6 moves to 5.5. At equal distance the later target moves. The loop stops before
          // the last target, which thus keeps its place.
          if (b - corner <= corner - a)
          {
            b = corner;
            onCorner[static_cast<std::size_t>(j + 1)] = true;
          }
          else
          {
            a = corner;
            onCorner[static_cast<std::size_t>(j)] = true;
          }
          break;
        }
      }

  points = new (std::nothrow) double[static_cast<std::size_t>(3 * m)];
  if (!points)
    return E_OUTOFMEMORY;
  const bool tagged = tags && (!closed || sharp);
  for (int j = 0; j < m; ++j)
  {
    const double a = target[static_cast<std::size_t>(j)];
    int c = 0;
    double sum = lengthOf[0];
    while (sum < a && c + 1 < n)
      sum += lengthOf[static_cast<std::size_t>(++c)];
    const int cell = first + c;
    const double length = lengthOf[static_cast<std::size_t>(c)];
    const double t = _Orientations[cell] > 0 ? a - sum + length : sum - a;
    if (!_Cells[cell] || !_Paths[cell] ||
        FAILED(ComputeCoordinates(static_cast<VyrEdge*>(_Cells[cell]), _Paths[cell], configuration, t, length,
                                  points + 3 * j)))
    {
      delete[] points;
      points = nullptr;
      count = 0;
      return VYR_FAIL("a point on a cell could not be computed");
    }
    // count is read before it is incremented, so the tag is the 0-based index of the node just
    // placed.
    if (tagged && onCorner[static_cast<std::size_t>(j)])
      tags->Append(count);
    ++count;
  }
  return mainResult;
}

// Identifies the wire from the objects, then lets imposed abscissas take precedence over the
// seed's size or number.
HRESULT VyrQelTopSeamWeld::ComputeProjectionPoints(VyrQelArrayOfPtr& objects, int mode, VyrQelStSeedData& seed,
                                                   int extra, int& count, double*& points, VyrRawCollint* tags)
{
  count = 0;
  points = nullptr;
  int wire = -1;
  VYR_TRY(GetNumWire(objects, mode, wire));
  if (wire < 0)
    return E_FAIL;
  if (IsImposedDistribution(wire, seed, nullptr, nullptr))
    return ComputeImposedDistribution(wire, seed, count, points, tags);
  return ComputeDistribution(wire, seed, extra, count, points, tags);
}

// The return value tells whether the wire has an imposed distribution; position alone cannot,
// since -1 is both its initial value and the result for a negative key on the first edge.
unsigned char VyrQelTopSeamWeld::IsImposedDistribution(int wire, VyrQelStSeedData& seed, int* position,
                                                       VyrRawColldouble* values)
{
  if (position)
    *position = -1;
  if (values)
    values->RemoveAll();
  if (wire < 0 || wire >= _WireCount)
    return 0;
  for (int i = 1; i <= seed.DistributionKeys.Size(); ++i)
  {
    int w = -1, index = -1;
    GetGroupOfEdgesFromTag(std::abs(seed.DistributionKeys[i]), w, index);
    if (w != wire)
      continue;
    // The index is shifted to start at 1 so that the sign can carry the direction: index 0 could
    // not be negated, while index 2 with a negative key gives -3.
    if (position)
      *position = seed.DistributionKeys[i] > 0 ? index + 1 : -(index + 1);
    if (values)
    {
      std::vector<double> imposed;
      ImposedValues(seed, i, imposed);
      for (double v : imposed)
        values->Append(v);
    }
    return 1;
  }
  return 0;
}

unsigned char VyrQelTopSeamWeld::IsImposedDistribution(VyrQelArrayOfPtr& objects, int mode, VyrQelStSeedData& seed,
                                                       VyrRawColldouble* values)
{
  int wire = -1;
  // Objects that lead to no wire count as having no imposed distribution; the failure is not
  // passed on, and values is left as it was.
  if (FAILED(GetNumWire(objects, mode, wire)) || wire < 0)
    return 0;
  return IsImposedDistribution(wire, seed, nullptr, values);
}
