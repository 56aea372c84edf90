// The side tests and measures of the sweep analysis: whether the lateral sides run cleanly from the
// source to the target (rings, one-loop laterals, corner angles), the block-side filters, the split of
// laterals, the end-angle flag, the orientation of the two ends and the pair chosen by area.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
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
constexpr double kAreaClearly = 1.333;  // one end is clearly larger than the other
constexpr double kAreaSomewhat = 1.15;
constexpr double kDetailClearly = 1.333;  // one end has clearly more edges
constexpr double kStartingMismatch = 0.05;  // of area: the pairs by area start against this
constexpr double kMismatchStep = 0.01;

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
    return nullptr;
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

HRESULT VyrQelMsbSweepVolAnalysis::SplitLateralSides(double angle)
{
  const int n = GetNumberOfSides();
  if (n < 1 || static_cast<int>(_NeighbourCounts.size()) < n)
    return VYR_FAIL("the sides to split have no neighbour counts");
  // Only the sides present now are split; the pieces are appended after them.
  bool split = false;
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = Side(i);
    if (!side)
      return VYR_FAIL("a side to split is missing");
    if (side->GetNumberOfLoops() != 1 || _NeighbourCounts[i] >= 4)
      continue;
    unsigned char changed = 0;
    if (SUCCEEDED(SplitSide(i, angle, changed)) && changed)
    {
      _NeighbourCounts[i] = -1;
      split = true;
    }
  }
  if (!split)
    return VYR_FAIL("no lateral side could be split");
  for (int i = n - 1; i >= 0; --i)
  {
    if (_NeighbourCounts[i] != -1)
      continue;
    delete Side(i);
    _Sides.RemovePosition(i + 1);
  }
  ResetSideAdjacency();
  return RebuildDomainSideMap();
}

void VyrQelMsbSweepVolAnalysis::ComputeEndAngleFlag()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!BothEndsSet() || !source || !target)
  {
    _QualityLevel = 0;
    return;
  }
  const double low = Degrees(134.0);
  if (source->HasInternalEdgeOutside(low, _UpperAngle, _AngleCache) ||
      target->HasInternalEdgeOutside(low, _UpperAngle, _AngleCache))
  {
    _QualityLevel = 0;
    return;
  }
  const double sourceAngle = source->GetMaxExteriorMatAngle(_AngleCache);
  const double targetAngle = target->GetMaxExteriorMatAngle(_AngleCache);
  if (sourceAngle > Degrees(151.0) || targetAngle > Degrees(151.0))
  {
    _QualityLevel = 0;
    return;
  }
  if (sourceAngle > low || targetAngle > low)
    _QualityLevel = 1;
}

void VyrQelMsbSweepVolAnalysis::OrientSourceTarget()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!source || !target)
    return;
  if (source->IsMixedInterface())
    return;
  if (target->IsMixedInterface())
  {
    SwapEnds();
    return;
  }
  if (target->GetNumberOfDomains() > 1 && source->GetNumberOfDomains() == 1)
  {
    SwapEnds();
    return;
  }
  const double areaS = source->GetArea();
  const double areaT = target->GetArea();
  const int edgesS = source->GetNumberEdges();
  const int edgesT = target->GetNumberEdges();
  bool swap = false;
  if (areaT > kAreaClearly * areaS)
    swap = false;
  else if (areaS > kAreaClearly * areaT)
    swap = !(source->AllDomainsShared() && !target->AllDomainsShared());
  else if (areaS > kAreaSomewhat * areaT)
    swap = !(edgesS > kDetailClearly * edgesT);
  else if (areaT > kAreaSomewhat * areaS)
    swap = edgesT > kDetailClearly * edgesS;
  else
    swap = edgesS < edgesT;
  if (swap)
    SwapEnds();
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyThreeSides()
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  if (GetNumberOfSides() == 3)
  {
    auto isCap = [this](int k) {
      VyrQelMsbSideDomain* side = Side(k);
      return side && NeighbourCount(k) == 1 && side->GetNumberOfLoops() == 1;
    };
    for (int ring = 0; ring < 3; ++ring)
    {
      if (NeighbourCount(ring) != 2)
        continue;
      VyrQelMsbSideDomain* side = Side(ring);
      const int a = ring == 0 ? 1 : 0;
      const int b = ring == 2 ? 1 : 2;
      if (!side || side->GetNumberOfLoops() != 2 || !isCap(a) || !isCap(b))
        return VYR_FAIL("a side of two neighbours is not the ring between two caps");
      _SourceIndex = a;
      _TargetIndex = b;
      break;
    }
  }
  if (!BothEndsSet())
    return VYR_FAIL("three sides without a ring between two caps");
  return OrderSourceTarget() ? S_OK : VYR_FAIL("both ends of the three sides are mixed");
}

double VyrQelMsbSweepVolAnalysis::GetGuideFaceRatio(VyrQelMsbSideDomain* side)
{
  if (!side || !_MeshedDomains || _MeshedDomains->IsEmpty())
    return 0.0;
  const VyrQelListOfTopologicalObject* domains = side->GetDomains();
  if (!domains || domains->IsEmpty())
    return 0.0;
  const int faces = side->GetNumberOfFaces();
  if (faces <= 0)
    return 0.0;
  int meshed = 0;
  for (VyrQelTopologicalObject* domain : *domains)
    if (domain && _MeshedDomains->Locate(domain))
      ++meshed;
  return static_cast<double>(meshed) / faces;
}

HRESULT VyrQelMsbSweepVolAnalysis::GetEndFaceNormal(VyrQelTopEdge* edge, double parameter, double normal[3])
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!edge || !_Region || !source || !target)
    return E_UNEXPECTED;
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  GetEdgeUses(edge, uses[0], uses[1]);
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
    if (!domain || (!source->IsIn(domain) && !target->IsIn(domain)))
      continue;
    // The use's normal is asked at an abscissa from the edge's start whatever the use's
    // orientation, so the parameter along the edge is passed as it stands.
    return use->GetNormalOnTess(parameter, normal, nullptr);
  }
  return E_UNEXPECTED;
}

bool VyrQelMsbSweepVolAnalysis::GetLateralLengthRange(int first, int second, double& minimum, double& maximum)
{
  minimum = -1.0;
  maximum = -1.0;
  VyrQelMsbSideDomain* sideI = Side(first);
  VyrQelMsbSideDomain* sideJ = Side(second);
  if (!sideI || !sideJ || !sideI->GetExteriorEdges())
    return false;
  VyrQelHashPTab vertices;
  sideI->CollectExteriorVertices(vertices);
  auto keep = [&minimum, &maximum](double low, double high) {
    minimum = minimum < 0.0 ? low : std::min(minimum, low);
    maximum = std::max(maximum, high);
  };
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (k == first || !side)
      continue;
    if (side->GetNumberOfLoops() == 1)
    {
      if (FAILED(side->Build1DSides(1, 0, nullptr)))
        continue;
      for (int s = 0; s < 4 && s < side->GetNumberOf1DSides(); ++s)
      {
        VyrQelTopWire* wire = side->Get1DSide(s);
        if (!wire)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        wire->GetCurrentVertices(start, end);
        const bool onStart = vertices.Locate(start);
        const bool onEnd = vertices.Locate(end);
        if (onStart == onEnd)
          continue;
        const double length = wire->GetLengthUseGeom();
        if (length < kTiny)
          return false;
        keep(length, length);
      }
    }
    else if (side->GetNumberOfLoops() == 2)
    {
      double low = 0.0;
      double high = 0.0;
      if (FAILED(side->GetThinSideThickness(low, high, DBL_MAX, DBL_MAX)))
        return false;
      keep(low, high);
    }
  }
  return true;
}

bool VyrQelMsbSweepVolAnalysis::IsEdgeOnMarkedSide(VyrQelTopEdge* edge, int side, std::span<const int> marks)
{
  for (int k = 0; k < GetNumberOfSides() && k < static_cast<int>(marks.size()); ++k)
  {
    VyrQelMsbSideDomain* other = Side(k);
    if (k != side && marks[k] == 1 && other && other->IsEdgeOfSide(edge))
      return true;
  }
  return false;
}

bool VyrQelMsbSweepVolAnalysis::AreSimilarRevolutionWires(const VyrQelArrayOfPtr& wires)
{
  struct WireRevolution
  {
    Arc first;
    double span = 0.0;
  };
  std::vector<WireRevolution> revolutions;
  double reference[3] = {0.0, 0.0, 0.0};
  bool haveReference = false;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
  {
    if (!wire || wire->GetNbEdge() == 0)
      return false;
    WireRevolution revolution;
    double tolerance = 0.0;
    bool firstArc = true;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    {
      Arc arc;
      if (!ReadArc(object, arc))
        return false;
      if (!haveReference)
      {
        std::copy(arc.axis, arc.axis + 3, reference);
        haveReference = true;
      }
      VyrQelMsbSweep::AlignAxis(arc, reference);
      revolution.span += arc.length / arc.radius;
      if (firstArc)
      {
        revolution.first = arc;
        tolerance = kRevolutionRadiusRatio * arc.radius;
        firstArc = false;
        continue;
      }
      if (std::fabs(arc.radius - revolution.first.radius) > tolerance ||
          !VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, arc.axis,
                                                    arc.centre, kRevolutionAngleTolerance, tolerance))
        return false;
    }
    revolutions.push_back(revolution);
  }
  if (revolutions.empty())
    return true;

  Arc mean;
  double meanSpan = 0.0;
  for (const WireRevolution& revolution : revolutions)
  {
    for (int c = 0; c < 3; ++c)
    {
      mean.axis[c] += revolution.first.axis[c];
      mean.centre[c] += revolution.first.centre[c];
    }
    mean.radius += revolution.first.radius;
    meanSpan += revolution.span;
  }
  const double count = static_cast<double>(revolutions.size());
  for (int c = 0; c < 3; ++c)
  {
    mean.axis[c] /= count;
    mean.centre[c] /= count;
  }
  mean.radius /= count;
  meanSpan /= count;
  const double meanTolerance = kRevolutionRadiusRatio * mean.radius;
  for (const WireRevolution& revolution : revolutions)
    if (!VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, mean.axis,
                                                  mean.centre, kRevolutionAngleTolerance, meanTolerance) ||
        std::fabs(revolution.span - meanSpan) > kRevolutionRadiusRatio * meanSpan)
      return false;
  return true;
}

void VyrQelMsbSweepVolAnalysis::ChooseEndPairByArea(std::span<unsigned char> candidates,
                                                    std::span<unsigned char> laterals, int count)
{
  struct Pair
  {
    int source;
    int target;
    double mismatch;
    double height;
    bool hasHeight;
  };
  const int n = std::min<int>({count, static_cast<int>(candidates.size()), static_cast<int>(laterals.size())});
  std::vector<Pair> pairs;
  for (int i = 0; i < n; ++i)
  {
    if (!candidates[i])
      continue;
    const int j = GetOppositeSide(n, i);
    if (j < 0 || j >= n || (j < i && candidates[j]))
      continue;
    bool allLateral = true;
    for (int k = 0; k < n && allLateral; ++k)
      if (k != i && k != j && !laterals[k])
        allLateral = false;
    if (!allLateral)
      continue;
    double height = 0.0;
    const bool heights = CheckLateralHeights(i, j, n, height);
    if (!heights && !CheckRevolvedGuides(i, j, n))
      continue;
    VyrQelMsbSideDomain* a = Side(i);
    VyrQelMsbSideDomain* b = Side(j);
    const double areaA = a ? a->GetArea() : 0.0;
    const double areaB = b ? b->GetArea() : 0.0;
    const double larger = std::max(areaA, areaB);
    const double mismatch = areaA <= 0.0 || areaB <= 0.0 ? 1.0 : 1.0 - std::min(areaA, areaB) / larger;
    pairs.push_back({j, i, mismatch, height, heights});
  }
  if (pairs.empty())
    return;

  int chosen = -1;
  if (pairs.size() == 1)
    chosen = 0;
  else
  {
    double best = kStartingMismatch;
    bool ambiguous = false;
    for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
    {
      const double mismatch = pairs[p].mismatch;
      if (chosen < 0 && !ambiguous)
      {
        if (mismatch < best)
        {
          chosen = p;
          best = mismatch;
        }
        continue;
      }
      if (std::fabs(mismatch - best) < kMismatchStep)
        ambiguous = true;
      else if (mismatch <= best - kMismatchStep)
      {
        chosen = p;
        best = mismatch;
        ambiguous = false;
      }
    }
    if (ambiguous || chosen < 0)
    {
      // The smallest height decides; a pair known only by its revolved guides has no height and
      // takes part only when no pair has one.
      chosen = -1;
      for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
        if (pairs[p].hasHeight && (chosen < 0 || pairs[p].height < pairs[chosen].height))
          chosen = p;
      if (chosen < 0)
        chosen = 0;
    }
  }
  _SourceIndex = pairs[chosen].source;
  _TargetIndex = pairs[chosen].target;
}
