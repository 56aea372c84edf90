// The side tests and measures of the sweep analysis: whether the lateral sides run cleanly from the
// source to the target (rings, one-loop laterals, corner angles) and the block-side filters. The
// split of laterals and the orientation of the ends are in VyrQelMsbSweepVolAnalysisOrientation.cpp.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

using VyrQelMsbSweep::Arc;
using VyrQelMsbSweep::Degrees;
using VyrQelMsbSweep::kRevolutionAngleTolerance;
using VyrQelMsbSweep::kRevolutionRadiusRatio;
using VyrQelMsbSweep::ReadArc;

namespace {

constexpr double kTiny = 1e-12;                 // a length, norm or distance that counts as none
constexpr double kRingCloseRatio = 0.1;         // of the mean loop length: the two loops of a ring are close
constexpr double kOppositeNormals = -0.8660254;  // cosine of 150 degrees
constexpr double kEquidistantRatio = 5.0;

VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int position)
{
  return static_cast<VyrQelTopEdge*>(edges.GetFastAt(position));
}

// The sum of the lengths of a wire's edges on the geometry.
double WireEdgeLength(const VyrQelTopWire* wire)
{
  double length = 0.0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (object)
      length += object->GetLength(1);
  return length;
}

}  // namespace

VyrQelMsbSideDomain* VyrQelMsbSweepVolAnalysis::Side(int index) const
{
  if (index < 0 || index >= _Sides.Size())
  {
    // -1 is an end not set yet; any other index outside the array is the caller's slip.
    if (index != -1)
      VYR_QEL_LOG_ERROR("Invalid argument", E_INVALIDARG);
    return nullptr;
  }
  return static_cast<VyrQelMsbSideDomain*>(_Sides[index + 1]);
}

bool VyrQelMsbSweepVolAnalysis::AreAdjacent(int first, int second) const
{
  const int n = _AdjacencySize;
  if (first < 0 || second < 0 || first >= n || second >= n ||
      static_cast<int>(_SideAdjacency.size()) < n * n)
    return false;
  return _SideAdjacency[static_cast<size_t>(first) * n + second] != 0;
}

int VyrQelMsbSweepVolAnalysis::NeighbourCount(int index) const
{
  if (index < 0 || index >= static_cast<int>(_NeighbourCounts.size()))
    return -1;
  return _NeighbourCounts[index];
}

void VyrQelMsbSweepVolAnalysis::SwapEnds()
{
  std::swap(_SourceIndex, _TargetIndex);
}

int VyrQelMsbSweepVolAnalysis::GetEndAngleFlag()
{
  ComputeEndAngleFlag();
  return _QualityLevel;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVolAnalysis::GetSourceFaces() const
{
  VyrQelMsbSideDomain* side = Side(_SourceIndex);
  return side ? side->GetDomains() : nullptr;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVolAnalysis::GetTargetFaces() const
{
  VyrQelMsbSideDomain* side = Side(_TargetIndex);
  return side ? side->GetDomains() : nullptr;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralsSimple()
{
  if (!_RespectTopology)
    return true;
  if (!BothEndsSet())
    return false;
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    if (k == _SourceIndex || k == _TargetIndex)
      continue;
    VyrQelMsbSideDomain* side = Side(k);
    if (side && (side->HasFreeEdgeEnd() || VyrQelMsbSweep::SideHasHole(side)))
      return false;
  }
  return true;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralSides()
{
  if (GetNumberOfSides() == 0)
    return true;
  if (!CheckLateralsSimple() || !BothEndsSet())
    return false;
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    if (k == _SourceIndex || k == _TargetIndex)
      continue;
    VyrQelMsbSideDomain* side = Side(k);
    if (!CheckRingLateralSide(side) || (CheckLateralSideLengths(side) & 1) == 0)
      return false;
  }
  return true;
}

bool VyrQelMsbSweepVolAnalysis::CheckRingLateralSide(VyrQelMsbSideDomain* side)
{
  if (!side)
    return false;
  if (side->GetNumberOfLoops() != 2)
    return true;
  if (FAILED(side->Build1DSidesTwoLoops()))
    return false;
  VyrQelTopWire* first = side->Get1DSide(0);
  VyrQelTopWire* second = side->Get1DSide(1);
  if (!first || !second)
    return false;
  if (!AreWiresEquidistant(first, second, kEquidistantRatio))
    return false;

  // A ring whose exterior edges close into one wire is accepted as it stands.
  VyrQelListOfTopologicalObject* exterior = side->GetExteriorEdges();
  if (exterior && exterior->Size() > 0)
  {
    std::unique_ptr<VyrQelTopWire> closed(side->CreateExteriorClosedWire(EdgeAt(*exterior, 0)));
    if (closed && closed->GetNbEdge() == exterior->Size())
      return true;
  }

  // Otherwise project the first vertex of the first loop that projects onto the second loop.
  VyrQelHashPTab met;
  VyrQelTopEdge* firstEdge = nullptr;
  double firstParameter = 0.0;
  VyrQelTopEdge* secondEdge = nullptr;
  double secondParameter = 0.0;
  double distance = 0.0;
  bool projected = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(first->GetEdges()))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    for (int end = 0; end < 2 && !projected; ++end)
    {
      if (!ends[end] || met.Locate(ends[end]))
        continue;
      met.Insert(ends[end]);
      if (SUCCEEDED(VyrQelMsbServices::GetClosestPointOnEdge(second, ends[end], secondEdge, secondParameter,
                                                             distance)))
      {
        projected = true;
        firstEdge = edge;
        firstParameter = end == 0 ? 0.0 : edge->GetLength(1);
      }
    }
    if (projected)
      break;
  }
  // No vertex projects: nothing says the loops face each other, so the ring is not accepted.
  if (!projected || !secondEdge)
    return false;

  const double meanLength = (WireEdgeLength(first) + WireEdgeLength(second)) / 2.0;
  if (kRingCloseRatio * meanLength > distance)
    return true;

  double normalA[3] = {0.0, 0.0, 0.0};
  double normalB[3] = {0.0, 0.0, 0.0};
  if (FAILED(GetEndFaceNormal(firstEdge, firstParameter, normalA)) ||
      FAILED(GetEndFaceNormal(secondEdge, secondParameter, normalB)))
    return false;
  VyrMathVector a(normalA[0], normalA[1], normalA[2]);
  VyrMathVector b(normalB[0], normalB[1], normalB[2]);
  const double normA = a.Norm();
  const double normB = b.Norm();
  if (normA < kTiny || normB < kTiny)
    return false;
  return (a * b) / (normA * normB) <= kOppositeNormals;
}

int VyrQelMsbSweepVolAnalysis::CheckLateralSideLengths(VyrQelMsbSideDomain* side)
{
  if (!side)
    return 0;
  if (side->GetNumberOfLoops() != 1 || !BothEndsSet())
    return 1;
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  struct ClearOnExit
  {
    VyrQelMsbSideDomain* side;
    ~ClearOnExit() { side->ClearSides1D(); }
  } clear{side};

  double minimum = 0.0;
  double largest = 0.0;
  if (FAILED(side->GetSideThickness(minimum, largest, source, target, -1.0, DBL_MAX)))
    return 0;
  double a = -1.0;
  double b = -1.0;
  if (FAILED(side->GetJoiningSideLengths(a, b, source, target)))
    return 0;
  if (a < 0.0 || b < 0.0)
    return 1;
  const double longer = std::max(a, b);
  if (longer > 2.0 * std::min(a, b) &&
      (side->HasSideCornerOutside(Degrees(120.0), _UpperAngle) || !side->HasValidTurningAngle()))
    return 0;
  if (largest > 3.0 * longer)
    return 0;
  if (!_Preferred)
    return CheckLateralCornerAngles(side) ? 1 : 0;
  return 1;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralCornerAngles(VyrQelMsbSideDomain* side)
{
  if (!side)
    return false;
  if (!BothEndsSet())
    return true;
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!source || !target)
    return false;
  const double low = Degrees(88.0);
  const double high = Degrees(222.0);
  for (int k = 0; k < 4 && k < side->GetNumberOf1DSides(); ++k)
  {
    VyrQelTopWire* wire = side->Get1DSide(k);
    if (!wire || wire->GetNbEdge() < 2)
      continue;
    const VyrQelListOfTopologicalObject& edges = wire->GetEdges();
    VyrQelTopEdge* firstEdge = EdgeAt(edges, 0);
    if (!firstEdge || source->IsInSide(firstEdge) || target->IsInSide(firstEdge))
      continue;
    for (int i = 0; i + 1 < edges.Size(); ++i)
    {
      VyrQelTopEdge* current = EdgeAt(edges, i);
      VyrQelTopEdge* next = EdgeAt(edges, i + 1);
      if (!current || !next)
        return false;
      VyrQelTopVertex* a[2] = {nullptr, nullptr};
      VyrQelTopVertex* b[2] = {nullptr, nullptr};
      current->GetCurrentVertices(a[0], a[1]);
      next->GetCurrentVertices(b[0], b[1]);
      VyrQelTopVertex* shared = (a[1] && (a[1] == b[0] || a[1] == b[1])) ? a[1]
                                : (a[0] && (a[0] == b[0] || a[0] == b[1])) ? a[0]
                                                                          : nullptr;
      if (!shared)
        continue;
      double angle = 0.0;
      if (FAILED(side->GetCornerAngle(shared, angle)) || angle < low || angle > high)
        return false;
    }
  }
  return true;
}

bool VyrQelMsbSweepVolAnalysis::IsMappableBlockSide(int index)
{
  // A block side: the matrix must be that of six sides for the walk over sides 0 to 5.
  VyrQelMsbSideDomain* side = index >= 0 && index <= 5 && GetNumberOfSides() == 6 ? Side(index) : nullptr;
  if (!side)
    return false;
  if (FAILED(side->Build1DSides(1, 0, nullptr)))
    return false;
  for (int k = 0; k < 4 && k < side->GetNumberOf1DSides(); ++k)
  {
    VyrQelTopWire* wire = side->Get1DSide(k);
    if (!wire || wire->GetNbEdge() <= 1)
      continue;
    int across = -2;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    {
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      GetEdgeUses(edge, first, second);
      VyrQelTopDomain* domainA = first ? first->GetDomain() : nullptr;
      VyrQelTopDomain* domainB = second ? second->GetDomain() : nullptr;
      if (!domainA || !domainB || domainA == domainB)
        return false;
      int sideA = -1;
      int sideB = -1;
      if (_DomainSides.Lookup(domainA, sideA) < 0 || _DomainSides.Lookup(domainB, sideB) < 0)
        return false;
      const int far = sideA == index ? sideB : sideA;
      if (across == -2)
        across = far;
      else if (far != across)
        return false;
    }
  }
  if (!_RespectTopology)
    return true;
  const int count = GetNumberOfSides();
  int j = -1;
  for (int s = 0; s < count && j < 0; ++s)
    if (s != index && AreAdjacent(index, s))
      j = s;
  int k = -1;
  for (int s = 0; s < count && k < 0 && j >= 0; ++s)
    if (s != j && s != index && !AreAdjacent(j, s))
      k = s;
  return CanMapSideBetween(side, Side(j), Side(k)) && CheckSideNormalsOnEdges(side);
}

void VyrQelMsbSweepVolAnalysis::FilterBlockLaterals(std::span<unsigned char> flags)
{
  const int count = std::min<int>(6, static_cast<int>(flags.size()));
  auto refusedByTopology = [this](VyrQelMsbSideDomain* side) {
    return _RespectTopology && (!side || side->HasFreeEdgeEnd() || VyrQelMsbSweep::SideHasHole(side));
  };
  for (int i = 0; i < count; ++i)
    if (flags[i] && (!IsMappableBlockSide(i) || refusedByTopology(Side(i))))
      flags[i] = 0;
  if (AreLateralsMarked(flags, GetNumberOfSides()))
    return;

  VyrQelListOfTopologicalObject vertices;
  const bool eight = SUCCEEDED(ComputeSideVertices(vertices)) && vertices.Size() == 8;
  for (int i = 0; i < count; ++i)
  {
    flags[i] = eight ? 1 : 0;
    if (!eight)
      continue;
    VyrQelMsbSideDomain* side = Side(i);
    if (!side || refusedByTopology(side))
    {
      flags[i] = 0;
      continue;
    }
    VyrQelListOfTopologicalObject onSide;
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      if (!vertex || !side->HasVertex(vertex))
        continue;
      double angle = 0.0;
      if (FAILED(side->GetCornerAngle(vertex, angle)) || angle > Degrees(150.0))
      {
        flags[i] = 0;
        break;
      }
      onSide.Append(vertex);
    }
    if (!flags[i])
      continue;
    if (onSide.Size() != 4)
    {
      flags[i] = 0;
      continue;
    }
    side->ClearSides1D();
    if (FAILED(side->Build1DSides(onSide)))
      flags[i] = 0;
  }
  for (int i = 0; i < count; ++i)
    if (flags[i] && !IsMappableBlockSide(i))
      flags[i] = 0;
}

HRESULT VyrQelMsbSweepVolAnalysis::MeasureBlockSide(int index, double& minimum, double& maximum)
{
  const int n = GetNumberOfSides();
  if (_AdjacencySize != n || static_cast<int>(_SideAdjacency.size()) < n * n || n == 0)
    return E_INVALIDARG;
  VyrQelMsbSideDomain* side = Side(index);
  if (!side)
    return VYR_FAIL("a block side to measure is missing");
  // A block has six sides; with fewer the pairs below do not exist.
  if (n != 6)
    return VYR_FAIL("a block side is measured on a region without six sides");

  auto firstAdjacent = [this, n, index](int from, int excluded) {
    for (int s = from; s < n; ++s)
      if (s != index && s != excluded && AreAdjacent(index, s))
        return s;
    return -1;
  };
  auto firstOpposite = [this, n, index](int of) {
    for (int s = of + 1; s < n; ++s)
      if (s != index && !AreAdjacent(of, s))
        return s;
    return -1;
  };
  const int p = firstAdjacent(0, -1);
  const int q = p >= 0 ? firstOpposite(p) : -1;
  if (p < 0 || q < 0)
    return VYR_FAIL("a block side has no first pair of opposite neighbours");
  double firstMin = 0.0;
  double firstMax = 0.0;
  VYR_TRY(side->GetSideThickness(firstMin, firstMax, Side(p), Side(q), DBL_MAX, DBL_MAX));
  if (firstMin < kTiny)
    return VYR_FAIL("a block side has no width between its first pair");

  const int r = firstAdjacent(p + 1, q);
  const int s = r >= 0 ? firstOpposite(r) : -1;
  if (r < 0 || s < 0)
    return VYR_FAIL("a block side has no second pair of opposite neighbours");
  side->ClearSides1D();
  double secondMin = 0.0;
  double secondMax = 0.0;
  VYR_TRY(side->GetSideThickness(secondMin, secondMax, Side(r), Side(s), DBL_MAX, DBL_MAX));
  if (secondMin < kTiny)
    return VYR_FAIL("a block side has no width between its second pair");
  const bool second = secondMin < firstMin;
  minimum = second ? secondMin : firstMin;
  maximum = second ? secondMax : firstMax;
  return S_OK;
}
