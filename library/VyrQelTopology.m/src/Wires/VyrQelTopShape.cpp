/*
 * Cuts the boundary of a set of faces into sides and answers questions about them, such as which
 * side lies opposite another. Initialize measures an angle and two radius variations at the
 * boundary vertices and stores them by the index the vertex map gives. Compute needs that map: it
 * walks each boundary wire and opens a new side where a vertex breaks the criteria. The queries
 * then read the sides left by the last Compute, and some also use the flags and the special sides
 * set by the caller. Remove drops all this state, so Initialize and Compute must run again after
 * it.
 */
#include "VyrQelTopShape.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr int kVertexMapSize = 50;
constexpr int kVertexMapGrowth = 192;
constexpr int kSideCapacity = 5;
constexpr double kAngleSampleLength = 0.001;
constexpr double kRadiusCap = 1e10;
constexpr double kShortEdgeRatio = 0.1;  // of the wire's length, for the average radius
constexpr double kOppositeLengthRatio = 3.0;
// Vertex k owns three consecutive values: the angle, the parallel variation and the perpendicular
// variation. For k = 2 they are at 6, 7 and 8.
constexpr int kValuesPerVertex = 3;

// The mean radius along an edge use, or across it on its face.
double MeanRadius(VyrQelTopEdgeUse* use, bool parallel)
{
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  unsigned char consistent = 0;
  if (parallel)
    use->GetParRadii(minimum, maximum, mean, consistent);
  else
    use->GetPerRadii(minimum, maximum, mean, consistent, 0, kRadiusCap);
  return mean;
}

// Relative difference of the magnitudes: 10 and 5 give 0.5, and -10 and 10 give 0 because signs
// are dropped. Two zero radii give 0/0, which is not a number.
double Variation(double first, double second)
{
  return std::abs(std::abs(first) - std::abs(second)) / std::max(std::abs(first), std::abs(second));
}

// The end of an edge reached first, or last, when the wire runs along it with its orientation.
VyrQelTopVertex* EndInWireOrder(const VyrQelTopEdge* edge, int orientation, bool start)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  if (start)
    return orientation >= 1 ? first : second;
  return orientation > 0 ? second : first;
}

void DeleteWires(VyrQelTopWire**& wires, int count)
{
  // A null array ends the call before count is used, so the count of -1 set by Remove does no
  // harm.
  if (!wires)
    return;
  for (int i = 0; i < count; ++i)
    delete wires[i];
  delete[] wires;
  wires = nullptr;
}
}  // namespace

VyrQelTopShape::VyrQelTopShape(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopSkin(algorithms, 1) {}

VyrQelTopShape::~VyrQelTopShape() { Remove(); }

HRESULT VyrQelTopShape::Initialize(VyrQelTopFace** faces, int count)
{
  if (!faces)
    return VYR_FAIL("no faces are given");
  for (int i = 0; i < count; ++i)
    if (faces[i])
      AddFace(faces[i]);
  _VertexMap = new VyrQelHashPTab(kVertexMapSize, kVertexMapGrowth);

  VyrQelTopWire** wires = nullptr;
  int wireCount = 0;
  GetBoundaryWires(wires, wireCount);
  if (!wires || wireCount == 0)
  {
    delete[] wires;
    return VYR_FAIL("the faces have no boundary wire");
  }
  const int edgeCount = GetNbBoundaryEdges();
  if (edgeCount < 1)
  {
    delete[] wires;
    return VYR_FAIL("the boundary has no edge");
  }
  delete[] _VertexValues;
  // One triple per boundary edge, set to zero, so a vertex whose radii cannot be compared keeps
  // variations of 0.
  _VertexValues = new double[static_cast<std::size_t>(kValuesPerVertex * edgeCount)]();

  HRESULT result = S_OK;
  for (int w = 0; w < wireCount && SUCCEEDED(result); ++w)
  {
    VyrQelTopWire* wire = wires[w];
    if (!wire)
      continue;
    const int m = wire->GetNbEdge();
    for (int i = 0; i < m; ++i)
    {
      int orientation = 0;
      VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
      if (!edge)
        continue;
      // The corner measured is the one between edge i and its follower. The last edge is paired
      // with edge 0: with m = 4, i = 3 takes edges 3 and 0.
      VyrQelTopVertex* vertex = EndInWireOrder(edge, orientation, /*start=*/false);
      VyrQelTopEdge* next = wire->GetEdge(i + 1 < m ? i + 1 : 0, nullptr);
      if (!vertex || !next)
        continue;
      _VertexMap->FindOrAdd(vertex);
      const int k = _VertexMap->Find(vertex);
      // Guards the buffer, which has room for edgeCount triples.
      if (k < 0 || k >= edgeCount)
        continue;
      const double angle = vertex->GetAngle(edge, next, kAngleSampleLength, 1, 0, 0);
      // GetAngle reports failure as -1.0. The break leaves this wire, and the failed result then
      // stops the outer loop, so the array of wires is still released below.
      if (angle == -1.0)
      {
        result = E_FAIL;
        break;
      }
      _VertexValues[kValuesPerVertex * k] = angle;
      if (GetEdgeUse(edge, 1, 1) && GetEdgeUse(next, 1, 1))
        ComputeRadiusVariation(edge, vertex, next, _VertexValues[kValuesPerVertex * k + 1],
                               _VertexValues[kValuesPerVertex * k + 2]);
    }
  }
  // Frees the array alone; the wires in it are not deleted here.
  delete[] wires;
  return result;
}

HRESULT VyrQelTopShape::Update(VyrQelTopFace** faces, int count)
{
  if (!faces)
    return E_FAIL;
  // Must come before Initialize, which assigns a new vertex map without deleting the old one. A
  // null array is refused earlier, so the shape then keeps its state.
  Remove();
  return Initialize(faces, count);
}

void VyrQelTopShape::Remove()
{
  // Flags go too, so SideInclusion and FourSpecialSides have to be set again after an Update.
  _ShapeFlags = 0;
  DeleteWires(_Sides, _NumberOfSides);
  _NumberOfSides = -1;
  DeleteWires(_SpecialSides, _NumberOfSpecialSides);
  _NumberOfSpecialSides = -1;
  delete[] _Criteria;
  _Criteria = nullptr;
  _CriteriaMask = 0;
  delete _VertexMap;
  _VertexMap = nullptr;
  delete[] _VertexValues;
  _VertexValues = nullptr;
}

HRESULT VyrQelTopShape::Compute(int mask, double* criteria)
{
  // GetSides and GetLongestSides hand out these same wire objects, so pointers obtained from them
  // are no longer valid after this.
  DeleteWires(_Sides, _NumberOfSides);
  _NumberOfSides = 0;
  if (!_VertexMap)
    return VYR_FAIL("the shape has no vertex map");
  _CriteriaMask = mask;
  delete[] _Criteria;
  // Null criteria are stored as three zeros, but the walk below tests the argument itself: without
  // criteria no vertex breaks a wire.
  _Criteria = new double[3]();
  if (criteria)
    std::copy(criteria, criteria + 3, _Criteria);

  const int edgeCount = GetNbBoundaryEdges();
  if (edgeCount == 0)
    return S_OK;
  _Sides = new VyrQelTopWire*[static_cast<std::size_t>(edgeCount)]();
  VyrQelTopWire** wires = nullptr;
  int wireCount = 0;
  GetBoundaryWires(wires, wireCount);
  if (!wires)
    return VYR_FAIL("the shape gives no boundary wires");

  const auto breaks = [&](const VyrQelTopVertex* vertex) {
    // CriteriaIsValid gives -1 for a vertex with no stored values, so the result is compared with
    // 1 and not just tested for nonzero.
    return criteria && CriteriaIsValid(mask, criteria, vertex) == 1;
  };
  for (int w = 0; w < wireCount; ++w)
  {
    VyrQelTopWire* wire = wires[w];
    if (!wire)
      continue;
    const int m = wire->GetNbEdge();
    int firstBreak = -1;
    bool wrapped = false;
    // Edges before the first break are passed over, then picked up after wrapping round, so a side
    // may run across the end of the wire. With m = 4 and breaks at the start of edges 1 and 3,
    // edge 0 is skipped, edges 1 and 2 form a side, edge 3 opens the next, and edge 0 joins it
    // after the wrap. The walk ends on reaching edge 1 again.
    for (int i = 0; m > 0;)
    {
      if (wrapped && i == firstBreak)
        break;
      int orientation = 0;
      VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
      // A missing edge abandons the wire while no break has been found; after a break it is merely
      // skipped.
      if (!edge && firstBreak < 0)
        break;
      if (edge)
      {
        if (breaks(EndInWireOrder(edge, orientation, /*start=*/true)))
        {
          if (firstBreak < 0)
            firstBreak = i;
          // _Sides has edgeCount slots. Once they are full this wire is left, and the sides
          // already made are kept.
          if (_NumberOfSides + 1 > edgeCount)
          {
            if (VyrQelTraceServices::_Print)
              VyrQelTraceServices::_Print->TraPrint("Too many sides in shape computation \n");
            break;
          }
          _Sides[_NumberOfSides++] = new VyrQelTopWire(edge, kSideCapacity, 1);
        }
        else if (firstBreak >= 0)
          _Sides[_NumberOfSides - 1]->AddEdge(edge, 0);
      }
      if (i < m - 1)
      {
        ++i;
        continue;
      }
      if (firstBreak >= 0)
      {
        i = 0;
        wrapped = true;
        continue;
      }
      // No vertex breaks this wire: one side of all its edges but the last.
      VyrQelTopEdge* first = wire->GetEdge(0, nullptr);
      if (first && _NumberOfSides < edgeCount)
      {
        auto* side = new VyrQelTopWire(first, kSideCapacity, 1);
        for (int j = 1; j <= m - 2; ++j)
          if (VyrQelTopEdge* added = wire->GetEdge(j, nullptr))
            side->AddEdge(added, 0);
        _Sides[_NumberOfSides++] = side;
      }
      break;
    }
  }
  delete[] wires;
  return S_OK;
}

// The caller receives a new array to release with delete[], but the wires in it still belong to
// the shape. With no sides the array is null and the count is -1.
void VyrQelTopShape::GetSides(VyrQelTopWire**& sides, int& count, int mode) const
{
  sides = nullptr;
  count = -1;
  if (!_Sides || _NumberOfSides < 1)
    return;
  count = _NumberOfSides;
  sides = new VyrQelTopWire*[static_cast<std::size_t>(count)];
  std::copy(_Sides, _Sides + count, sides);
  if (mode != 1)
    return;
  // Ascending absolute average radius; a missing side goes last, equal radii keep their order.
  auto* self = const_cast<VyrQelTopShape*>(this);
  // Each radius is worked out once here, because GetAverageRadius goes through all the edge uses
  // of a wire and would be costly inside the comparison. A side for which it finds no usable edge
  // has radius 0 and sorts to the front.
  std::vector<std::pair<double, VyrQelTopWire*>> keyed;
  keyed.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    keyed.emplace_back(sides[i] ? std::abs(self->GetAverageRadius(sides[i], 1, 1)) : HUGE_VAL, sides[i]);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  for (int i = 0; i < count; ++i)
    sides[i] = keyed[static_cast<std::size_t>(i)].second;
}

HRESULT VyrQelTopShape::GetLongestSides(VyrQelTopWire*& first, VyrQelTopWire*& second) const
{
  first = nullptr;
  second = nullptr;
  if (!_Sides || _NumberOfSides < 1)
    return E_FAIL;
  if (_NumberOfSides == 1)
  {
    first = _Sides[0];
    return S_OK;
  }
  // The strict comparison gives ties to the lower index and never picks a side of zero length.
  // Lengths 4, 9 and 9 give index 1, then index 2 once 1 is skipped.
  const auto longest = [this](int skipped) {
    int best = -1;
    double length = 0.0;
    for (int i = 0; i < _NumberOfSides; ++i)
      if (i != skipped && _Sides[i] && _Sides[i]->GetLength() > length)
      {
        length = _Sides[i]->GetLength();
        best = i;
      }
    return best;
  };
  const int firstIndex = longest(-1);
  // Success is returned with both outputs null, so a caller has to test first as well as the
  // result.
  if (firstIndex < 0)
    return S_OK;
  first = _Sides[firstIndex];
  const int secondIndex = longest(firstIndex);
  if (secondIndex >= 0)
    second = _Sides[secondIndex];
  return S_OK;
}

// The rule depends on the number of sides. Two sides face each other; with three, a special or
// much longer side is taken, or else a vertex; with four, a special side or the one two places on;
// with more, the side of smallest average radius. At most one of the two outputs is set, and both
// stay null when the given side matches none of the stored ones.
void VyrQelTopShape::GetOppositeSide(VyrQelTopWire* side, unsigned char useSpecialSides, VyrQelTopWire*& opposite,
                                     VyrQelTopVertex*& oppositeVertex) const
{
  opposite = nullptr;
  oppositeVertex = nullptr;
  if (!side || !_Sides || _NumberOfSides < 2)
    return;
  const int n = _NumberOfSides;
  int k = -1;
  // The first match wins. With SideInclusion set, a wire that is just a part of a stored side also
  // matches it.
  for (int i = 0; i < n && k < 0; ++i)
    if (VyrQelTopWire* candidate = _Sides[i])
      if (candidate->IsEqual(side, 1) || ((_ShapeFlags & SideInclusion) && side->IsIncluded(candidate, nullptr)))
        k = i;
  if (k < 0)
    return;
  VyrQelTopWire* found = _Sides[k];

  // Two special sides face each other.
  const auto bySpecialSides = [&]() -> VyrQelTopWire* {
    // Applies just when there are exactly two special sides. The wire returned belongs to
    // _SpecialSides, not _Sides, so it lasts until SetSpecialSides or Remove.
    if (_NumberOfSpecialSides != 2 || !_SpecialSides)
      return nullptr;
    if (_SpecialSides[0] && found->IsEqual(_SpecialSides[0], 1))
      return _SpecialSides[1];
    if (_SpecialSides[1] && found->IsEqual(_SpecialSides[1], 1))
      return _SpecialSides[0];
    return nullptr;
  };

  if (n == 2)
  {
    opposite = _Sides[k == 0 ? 1 : 0];
    return;
  }
  if (n == 3)
  {
    VyrQelTopWire* a = nullptr;
    VyrQelTopWire* b = nullptr;
    if (_Sides[0] && side->IsEqual(_Sides[0], 1))
    {
      a = _Sides[1];
      b = _Sides[2];
    }
    else
    {
      a = _Sides[0];
      b = (_Sides[1] && side->IsEqual(_Sides[1], 1)) ? _Sides[2] : _Sides[1];
    }
    if (a && b)
    {
      if (useSpecialSides)
        if (VyrQelTopWire* special = bySpecialSides())
        {
          opposite = special;
          return;
        }
      // One side must be over three times as long as the other. Lengths 10 and 3 pass, as 10 > 9;
      // lengths 10 and 4 do not, and the search falls through to the vertex.
      if (a->GetLength() > kOppositeLengthRatio * b->GetLength())
        opposite = a;
      else if (b->GetLength() > kOppositeLengthRatio * a->GetLength())
        opposite = b;
    }
    if (opposite)
      return;
    // No side stands out: the corner of the neighbouring side that is not on this one.
    VyrQelTopWire* neighbour = _Sides[k == 0 ? 1 : 0];
    if (!neighbour)
      return;
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* t = nullptr;
    VyrQelTopVertex* p = nullptr;
    VyrQelTopVertex* q = nullptr;
    side->GetCurrentVertices(s, t);
    neighbour->GetCurrentVertices(p, q);
    if (!s || !t || !p || !q)
      return;
    // If this side runs from A to B and the neighbour from B to C, p is on this side, so q, which
    // is C, is returned. When both ends are shared nothing is set.
    if (p != s && p != t)
      oppositeVertex = p;
    else if (q != s && q != t)
      oppositeVertex = q;
    return;
  }
  if (n == 4)
  {
    if (_ShapeFlags & FourSpecialSides)
      opposite = bySpecialSides();
    // Steps two places round the four sides, also when the special sides gave no answer: 0 pairs
    // with 2, and 1 with 3.
    if (!opposite)
      opposite = _Sides[k + 2 <= 3 ? k + 2 : k - 2];
    return;
  }
  VyrQelTopWire** sorted = nullptr;
  int count = 0;
  GetSides(sorted, count, 1);
  if (sorted && count > 0 && sorted[0])
  {
    // The flattest-valued entry cannot be its own opposite, so the side with the smallest radius
    // gets the next one in the sorted list.
    if (side->IsEqual(sorted[0], 1))
      opposite = count > 1 ? sorted[1] : nullptr;
    else
      opposite = sorted[0];
  }
  delete[] sorted;
}

double VyrQelTopShape::GetAverageRadius(VyrQelTopWire* wire, int parallel, int inside)
{
  if (!wire)
    return 0.0;
  VyrQelArrayOfPtr uses(0, 0);
  GetEdgeUse(wire, inside, uses);
  const double wireLength = wire->GetLength();
  double sum = 0.0;
  int taken = 0;
  for (int i = 1; i <= uses.Size(); ++i)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(uses[i]);
    // A missing use or edge ends the loop, and the average covers what was taken before it.
    if (!use || !use->GetEdge())
      break;
    // Short edges would distort the mean, since each edge counts equally whatever its length. On a
    // wire of length 50, edges shorter than 5 are left out.
    if ((_ShapeFlags & SideInclusion) && use->GetEdge()->GetLengthOnTess() < kShortEdgeRatio * wireLength)
      continue;
    sum += MeanRadius(use, parallel != 0);
    ++taken;
  }
  // Signed radii are averaged, so opposite signs can cancel. The result is 0 when no edge was
  // taken.
  return taken > 0 ? sum / taken : 0.0;
}

double VyrQelTopShape::GetAngle(const VyrQelTopVertex* vertex) const
{
  if (!vertex || !_VertexMap || !_VertexValues)
    return kNoAngle;
  const int k = _VertexMap->Find(vertex);
  return k < 0 ? kNoAngle : _VertexValues[kValuesPerVertex * k];
}

void VyrQelTopShape::GetSpecialSides(VyrQelTopWire**& sides, int& count) const
{
  sides = nullptr;
  count = -1;
  if (!_SpecialSides || _NumberOfSpecialSides < 1)
    return;
  count = _NumberOfSpecialSides;
  sides = new VyrQelTopWire*[static_cast<std::size_t>(count)];
  std::copy(_SpecialSides, _SpecialSides + count, sides);
}

void VyrQelTopShape::SetSpecialSides(VyrQelTopWire** wires, int count)
{
  // The old copies are deleted before the new wires are read, so the argument must not hold wires
  // obtained from GetSpecialSides.
  DeleteWires(_SpecialSides, _NumberOfSpecialSides);
  _NumberOfSpecialSides = 0;
  if (!wires || count < 1)
    return;
  _NumberOfSpecialSides = count;
  _SpecialSides = new VyrQelTopWire*[static_cast<std::size_t>(count)]();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopWire* wire = wires[i];
    const int m = wire ? wire->GetNbEdge() : 0;
    VyrQelTopEdge* first = m > 0 ? wire->GetEdge(0, nullptr) : nullptr;
    // The slot stays null but is still counted, so readers of _SpecialSides test each entry.
    if (!first)
      continue;
    auto* copy = new VyrQelTopWire(first, m, 1);
    for (int j = 1; j < m; ++j)
      if (VyrQelTopEdge* edge = wire->GetEdge(j, nullptr))
        copy->AddEdge(edge, 0);
    _SpecialSides[i] = copy;
  }
}

// Returns the matching bits, not 0 or 1: flags 6 with mask 3 give 2. A negative mask gives -1,
// which is also nonzero.
int VyrQelTopShape::IsFlagged(int mask) const { return mask < 0 ? -1 : (_ShapeFlags & mask); }

void VyrQelTopShape::SetFlag(int mask)
{
  if (mask >= 0)
    _ShapeFlags |= mask;
}

void VyrQelTopShape::SetNotFlag(int mask)
{
  if (mask >= 0)
    _ShapeFlags &= ~mask;
}

// Despite the name, 1 means that the vertex breaks the boundary, 0 that it does not, and -1 that
// nothing can be said about it. Compute opens a side on 1.
short VyrQelTopShape::CriteriaIsValid(int mask, const double* criteria, const VyrQelTopVertex* vertex) const
{
  if (!_VertexMap || !criteria || !vertex || !_VertexValues)
    return -1;
  const int k = _VertexMap->Find(vertex);
  if (k < 0)
    return -1;
  const double* values = _VertexValues + kValuesPerVertex * k;
  // A variation that is not a number compares false with every limit: it breaks nothing.
  const bool sharp = (mask & AngleCriterion) && criteria[0] > values[0];
  // The angle breaks when it is below its limit, but a variation breaks when it is above. With a
  // limit of 0.3, radii 10 and 5 vary by 0.5 and break, while 10 and 8 vary by 0.2 and do not.
  const bool parallel = (mask & ParallelRadiusCriterion) && values[1] > criteria[1];
  const bool perpendicular = (mask & PerpendicularRadiusCriterion) && values[2] > criteria[2];
  return sharp || parallel || perpendicular ? 1 : 0;
}

void VyrQelTopShape::ComputeRadiusVariation(VyrQelTopEdge* first, VyrQelTopVertex* vertex, VyrQelTopEdge* second,
                                            double& parallelVariation, double& perpendicularVariation)
{
  // Leaving early does not touch the two outputs, so they keep the values the caller had in them.
  if (!first || !vertex || !second)
    return;
  VyrQelTopEdgeUse* firstUse = GetEdgeUse(first, 1, 1);
  VyrQelTopEdgeUse* secondUse = GetEdgeUse(second, 1, 1);
  if (!firstUse || !secondUse)
    return;
  parallelVariation = Variation(MeanRadius(firstUse, true), MeanRadius(secondUse, true));
  perpendicularVariation = Variation(MeanRadius(firstUse, false), MeanRadius(secondUse, false));
}
