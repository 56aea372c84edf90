// The counts of the auto-map specification's four-sided loop: what each boundary edge may carry
// (its ideal count at the size, its bounds from the studio's extreme sizes, what a mesh or another
// specification already imposes), then either the mapped way, which brings opposite sides to equal
// totals edge by edge, or the mapped-free way, which hands the totals to the pattern base's
// distribution; the parity correction and the size conformity of the result come last.
#include "VyrEQelStAutoMapSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMath.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kSides = 4;
constexpr int kMeshed = 4;  // a partition's mesh state once it is fully meshed
constexpr int kBridgeFloor = 2;
constexpr double kMeanShare = 0.5;  // the mean of two opposite totals

using Values = VyrQelStPatternValues;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Size conformity of an element length q with the size: 1 at the size, lower further away.
double Conform(double q, double size) { return q > size ? size / q : q / size; }

// The counts a free edge may take: its ideal count at the size, and the bounds that keep its
// elements within the studio's extreme sizes (which parity widens to the ideal element lengths).
struct EdgeBounds
{
  int ideal = 1;
  int minimum = 1;
  int maximum = 1;
};

EdgeBounds BoundsOf(VyrIQelStPartition* edge, double length, double size, int parity, double& minSize,
                    double& maxSize)
{
  EdgeBounds bounds;
  int ideal = VyrQelMath::ComputeNumberOfNode(length, size) + 1;
  if (parity != 0)
  {
    ideal = VyrQelMath::Parity(ideal, length, size, parity);
    if (ideal > 0)
    {
      minSize = std::min(minSize, length / ideal);
      maxSize = std::max(maxSize, length / ideal);
    }
  }
  bounds.ideal = ideal;

  // At least as many elements as keep them within the largest size.
  int minimum = 1;
  VyrQelStMesher1D::ComputeMinMeshEdge(edge, minimum);
  if (minimum < ideal && maxSize > 0.0 && size < maxSize)
  {
    int k = VyrQelMath::ComputeNumberOfNode(length, maxSize) + 1;
    while (k < ideal && length / k > maxSize)
      ++k;
    minimum = k >= ideal ? ideal : std::max(minimum, k);
  }
  if (parity != 0 && minimum % 2 != 0 && minimum < ideal)
    ++minimum;
  bounds.minimum = minimum;

  // At most as many as keep them above the smallest size.
  int maximum = ideal;
  if (minSize > 0.0 && minSize < size)
  {
    int k = VyrQelMath::ComputeNumberOfNode(length, minSize) + 1;
    if (k > ideal)
    {
      while (k > ideal && length / k < minSize)
        --k;
      maximum = k;
    }
  }
  if (parity != 0 && maximum % 2 != 0 && maximum > ideal)
    --maximum;
  bounds.maximum = maximum;
  return bounds;
}
}  // namespace

// The number of mesh edges imposed on a boundary edge from outside: its own mesh where that holds,
// else the condition of another specification active on it.
int VyrEQelStAutoMapSpec::ImposedCount(VyrIQelStPartition* edge, int impact)
{
  if (edge->GetMeshState() == kMeshed && (edge->IsFrozen() || (impact == 0 && !edge->IsSonsEmpty())))
    if (const int meshEdges = edge->GetNumberOf(1); meshEdges != 0)
      return meshEdges;
  VyrIQelStSpec* active = edge->GetActiveSpec();
  if (!active || edge->IsActiveSpec(this))
    return 0;
  VyrQelStSpecCondition condition;
  active->ComputeMeshCondition(edge, condition);
  // A condition of no count imposes nothing: the edge stays free.
  if ((condition.Kind == VyrQelStConditionExclusive || impact == 0) && condition.NbElements > 0)
    return condition.NbElements;
  return 0;
}

// Counts of the loop ----------------------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::ComputeSideEdgeCounts(bool mapped, bool& balanced, double& conformity)
{
  if (_EdgesComputed)
    return S_OK;
  balanced = false;
  std::free(_NbEdges);
  _NbEdges = nullptr;
  std::free(_Propagated);
  _Propagated = nullptr;
  std::free(_NbEdgesAlt);
  _NbEdgesAlt = nullptr;
  if (!GetStudio())
    return E_UNEXPECTED;
  if (!_SideStart || _NbSides != kSides)
    return VYR_FAIL("the auto-map loop is not ordered into four sides");

  const int nbEdges = _Edges.GetNumberOf();
  const std::size_t room = At(std::max(nbEdges, 1));
  _NbEdges = static_cast<std::int32_t*>(std::calloc(room, sizeof(std::int32_t)));
  _Propagated = static_cast<std::int32_t*>(std::calloc(room, sizeof(std::int32_t)));
  if (!_NbEdges || !_Propagated)
    return E_OUTOFMEMORY;
  SideData data;
  data.lengths.assign(room, 0.0);
  data.fixedCounts.assign(room, 0);
  data.minCounts.assign(room, 1);
  data.maxCounts.assign(room, 1);
  VYR_TRY(CollectSideData(data));

  HRESULT result = S_OK;
  if (mapped)
  {
    bool balancedAlong = false;
    bool balancedAcross = false;
    const HRESULT along = BalanceOppositeSides(0, 2, data, balancedAlong);
    const HRESULT across = BalanceOppositeSides(1, 3, data, balancedAcross);
    balanced = balancedAlong && balancedAcross;
    if (FAILED(along) && FAILED(across))
      result = VYR_FAIL("neither pair of opposite sides could be given counts");
    else
      _EdgesComputed = 1;
  }
  else
  {
    // The distribution makes its own count array.
    std::free(_NbEdges);
    _NbEdges = nullptr;
    double size = 0.0;
    if (!Values::ReadDouble(this, "SizeValue", size) || size <= 0.0)
      return E_UNEXPECTED;
    result = ComputeEdgeCounts(data.totals.data(), size, data.lengths.data(), data.fixedSums.data(),
                               data.freeEdgeCounts.data(), data.fixedCounts.data(), data.minCounts.data());
    if (SUCCEEDED(result))
      _EdgesComputed = 1;
  }
  if (!_NbEdges)
    return FAILED(result) ? result : VYR_FAIL("the auto-map counts were not made");

  const double size = Values::DoubleOr(this, "SizeValue", 0.0);
  const int parity = Values::IntOr(this, "ForceParity", 0);
  if (parity != 0 && size <= 0.0)
    return VYR_FAIL("an even count is asked of the auto-map sides without a size");
  for (int i = 0; i < nbEdges; ++i)
  {
    if (data.fixedCounts[At(i)] != 0)
      continue;
    const double length = data.lengths[At(i)];
    if (parity != 0)
      _NbEdges[i] = VyrQelMath::Parity(_NbEdges[i], length, size, parity);
    // A missing edge has no length to conform.
    if (length <= 0.0 || size <= 0.0)
      continue;
    const int ideal = VyrQelMath::ComputeNumberOfNode(length, size) + 1;
    const int count = _NbEdges[i];
    if (count == ideal || count == 0)
      continue;
    const double actual = Conform(length / count, size);
    const double best = Conform(length / ideal, size);
    const double ratio = actual > best ? 1.0 : actual / best;
    conformity = std::min(conformity, ratio);
  }
  return result;
}

HRESULT VyrEQelStAutoMapSpec::CollectSideData(SideData& data)
{
  VyrQelStListOfPartitions faces(10);
  GetPartitions(faces);
  faces.FilterDimension(2);
  if (faces.GetNumberOf() == 0)
    return VYR_FAIL("the auto-map specification has no face");
  int nbSize = 0;
  const HRESULT counted = GetNumberOfValues(VyrUnicodeString("SizeValue"), nbSize);
  if (FAILED(counted) || nbSize != 1)
    return E_UNEXPECTED;
  double size = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  if (size <= 0.0)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  double minSize = studio->GetMinMeshSize(1);
  double maxSize = studio->GetMaxMeshSize(1);

  int nbPropagation = 0;
  const bool propagate =
      SUCCEEDED(GetNumberOfValues(VyrUnicodeString("PropagationMode"), nbPropagation)) && nbPropagation > 0;
  const int parity = Values::IntOr(this, "ForceParity", 0);
  const int impact = GetImpactMode();
  std::fill(data.totals.begin(), data.totals.end(), 0);
  std::fill(data.sideLengths.begin(), data.sideLengths.end(), 0.0);
  std::fill(data.fixedSums.begin(), data.fixedSums.end(), 0);
  std::fill(data.freeEdgeCounts.begin(), data.freeEdgeCounts.end(), 0);

  for (int s = 0; s < kSides; ++s)
  {
    const std::size_t k = At(s);
    int freeSum = 0;
    int floor = 0;
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
    {
      const std::size_t e = At(i);
      data.fixedCounts[e] = 0;
      data.minCounts[e] = 1;
      data.maxCounts[e] = 1;
      _NbEdges[i] = 1;
      data.lengths[e] = 0.0;
      _Propagated[i] = 0;
      VyrIQelStPartition* edge = _Edges[i];
      if (!edge)
        continue;

      double length = 0.0;
      VYR_TRY(VyrQelStServices::ComputeLength(edge, length));
      data.lengths[e] = length;
      const EdgeBounds bounds = BoundsOf(edge, length, size, parity, minSize, maxSize);
      data.minCounts[e] = bounds.minimum;
      data.maxCounts[e] = bounds.maximum;
      if (_NbBridges != 0 && !_Bridges.IsIn(edge))
        floor = std::max(floor, kBridgeFloor);
      data.sideLengths[k] += length;

      if (const int imposed = ImposedCount(edge, impact); imposed != 0)
      {
        data.fixedCounts[e] = imposed;
        data.fixedSums[k] += imposed;
        continue;
      }
      freeSum += std::max(bounds.ideal, bounds.minimum);
      ++data.freeEdgeCounts[k];
      _Propagated[i] = propagate ? 1 : 0;
    }
    if (freeSum != 0 && freeSum < floor + 1)
      freeSum = floor + 1;
    data.totals[k] = freeSum + data.fixedSums[k];
  }

  const int minLayers = Values::IntOr(this, "NbMinLayers", 0);
  if (minLayers > 1)
    for (const std::size_t k : {At(0), At(2)})
      if (data.freeEdgeCounts[k] > 0 && data.totals[k] < minLayers)
        data.totals[k] = minLayers;
  return S_OK;
}

// Distributions on a side -----------------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::DistributeOnSide(int side, int total, SideData& data, bool& cannotDecrease,
                                               bool& cannotIncrease)
{
  cannotDecrease = false;
  cannotIncrease = false;
  if (!_NbEdges || !_SideStart || side < 0 || side >= _NbSides)
    return VYR_FAIL("a side of the auto-map loop is asked a total without counts");
  const int first = _SideStart[side];
  const int end = _SideStart[side + 1];
  std::vector<double> elementLength(At(std::max(end - first, 1)), 0.0);
  std::vector<bool> open(elementLength.size(), false);
  int diff = total - data.fixedSums[At(side)];
  for (int i = first; i < end; ++i)
  {
    const std::size_t e = At(i);
    const std::size_t w = At(i - first);
    if (data.fixedCounts[e] != 0)
    {
      _NbEdges[i] = data.fixedCounts[e];
      continue;
    }
    _NbEdges[i] = data.minCounts[e];
    elementLength[w] = data.minCounts[e] > 0 ? data.lengths[e] / data.minCounts[e] : 0.0;
    open[w] = true;
    diff -= data.minCounts[e];
  }
  if (diff == 0)
    return S_OK;
  if (diff + total < 0)
  {
    cannotDecrease = true;
    return S_OK;
  }

  // One element at a time to the longest (diff > 0) or from the shortest (diff < 0) open edge.
  const int step = diff > 0 ? 1 : -1;
  while (diff != 0)
  {
    int chosen = -1;
    for (int i = first; i < end; ++i)
    {
      const std::size_t w = At(i - first);
      if (!open[w] || (step < 0 && _NbEdges[i] < 2))
        continue;
      if (chosen < 0 || (step > 0 ? elementLength[w] > elementLength[At(chosen - first)]
                                  : elementLength[w] < elementLength[At(chosen - first)]))
        chosen = i;
    }
    if (chosen < 0)
    {
      (step > 0 ? cannotIncrease : cannotDecrease) = true;
      return VYR_FAIL("no edge of the side can take the change of its total");
    }
    const std::size_t e = At(chosen);
    const std::size_t w = At(chosen - first);
    const int count = _NbEdges[chosen] + step;
    if (step > 0 ? count > data.maxCounts[e] : count < data.minCounts[e])
    {
      open[w] = false;
      continue;
    }
    _NbEdges[chosen] = count;
    elementLength[w] = data.lengths[e] / count;
    diff -= step;
  }
  return S_OK;
}

HRESULT VyrEQelStAutoMapSpec::DistributeOnSides(int sideA, int sideB, int total, SideData& data)
{
  bool cannotDecrease = false;
  bool cannotIncrease = false;
  VYR_TRY(DistributeOnSide(sideA, total, data, cannotDecrease, cannotIncrease));
  return DistributeOnSide(sideB, total, data, cannotDecrease, cannotIncrease);
}

namespace
{
int SideSum(const std::int32_t* counts, const std::int32_t* sideStart, int side)
{
  int sum = 0;
  for (int i = sideStart[side]; i < sideStart[side + 1]; ++i)
    sum += counts[i];
  return sum;
}
}  // namespace

namespace
{
// The last resort of BalanceOppositeSides: X, the side of the larger total, loses elements or Y
// gains them one at a time, the move chosen by which brings the element lengths nearer the size,
// until the totals meet or neither move is allowed. A move that leaves its side short of the total
// asked (either flag raised) is refused from then on, and the side goes back to the total it had.
class OneByOne
{
public:
  using SideData = VyrEQelStAutoMapSpec::SideData;

  OneByOne(VyrEQelStAutoMapSpec& spec, SideData& data, int x, int y, int nX, int nY)
      : _Spec(spec),
        _Data(data),
        _X(x),
        _Y(y),
        _NX(nX),
        _NY(nY)
  {}

  // met: the totals are equal.
  HRESULT Run(double size, bool& met)
  {
    met = false;
    for (;;)
    {
      if (_NX < 1 || _NY < 1)
        return VYR_FAIL("a side of the auto-map loop fell below one element");
      if (_MayRemove != _MayAdd)
      {
        // Only one move is left: once it is refused too, the sides stay as they are.
        const HRESULT result = _MayRemove ? Move(_X, _NX, -1, _MayRemove) : Move(_Y, _NY, +1, _MayAdd);
        if (FAILED(result) && (_CannotDecrease || _CannotIncrease))
          return S_OK;
        VYR_TRY(result);
      }
      else if (AddsNext(size))
        Move(_Y, _NY, +1, _MayAdd);
      else
        Move(_X, _NX, -1, _MayRemove);
      if (_NX == _NY)
      {
        met = true;
        return S_OK;
      }
      if (!_MayRemove && !_MayAdd)
        return S_OK;
    }
  }

private:
  // Adding to Y when both sides' elements are at least the size, removing from X when both are
  // below it, otherwise the move towards the side further from the size.
  bool AddsNext(double size) const
  {
    const double eX = _Data.sideLengths[At(_X)] / _NX;
    const double eY = _Data.sideLengths[At(_Y)] / _NY;
    if (eX >= size && eY >= size)
      return true;
    if (size > eX && size > eY)
      return false;
    if (eY > size)
      return eY - size > size - eX;
    return eX - size > size - eY;
  }

  HRESULT Move(int side, int& total, int step, bool& allowed)
  {
    const HRESULT result =
        _Spec.DistributeOnSide(side, total + step, _Data, _CannotDecrease, _CannotIncrease);
    if (FAILED(result) || _CannotDecrease || _CannotIncrease)
    {
      allowed = false;
      bool decrease = false;
      bool increase = false;
      _Spec.DistributeOnSide(side, total, _Data, decrease, increase);
    }
    else
      total += step;
    return result;
  }

  VyrEQelStAutoMapSpec& _Spec;
  SideData& _Data;
  const int _X;
  const int _Y;
  int _NX;
  int _NY;
  bool _MayRemove = true;
  bool _MayAdd = true;
  bool _CannotDecrease = false;
  bool _CannotIncrease = false;
};
}  // namespace

HRESULT VyrEQelStAutoMapSpec::BalanceOppositeSides(int sideA, int sideB, SideData& data, bool& balanced)
{
  balanced = false;
  if (!_NbEdges || !_SideStart)
    return VYR_FAIL("opposite sides of the auto-map loop are balanced without counts");
  // A distribution may stop at the edges' minimums short of its total: equal only when the sums are.
  const auto equalSums = [&] {
    return SideSum(_NbEdges, _SideStart, sideA) == SideSum(_NbEdges, _SideStart, sideB);
  };
  const int totalA = data.totals[At(sideA)];
  const int totalB = data.totals[At(sideB)];
  if (totalA == totalB)
  {
    const HRESULT result = DistributeOnSides(sideA, sideB, totalA, data);
    balanced = SUCCEEDED(result) && equalSums();
    return result;
  }
  const int mean = std::max(1, static_cast<int>(std::floor((totalA + totalB) * kMeanShare)));
  if (SUCCEEDED(DistributeOnSides(sideA, sideB, mean, data)) && equalSums())
  {
    balanced = true;
    return S_OK;
  }

  bool cannotDecrease = false;
  bool cannotIncrease = false;
  VYR_TRY(DistributeOnSide(sideA, totalA, data, cannotDecrease, cannotIncrease));
  VYR_TRY(DistributeOnSide(sideB, totalB, data, cannotDecrease, cannotIncrease));

  const int x = totalA >= totalB ? sideA : sideB;
  const int y = x == sideA ? sideB : sideA;
  const int nX = data.totals[At(x)];
  const int nY = data.totals[At(y)];
  if (!GetStudio())
    return E_UNEXPECTED;
  double size = 0.0;
  int nbSize = 0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SizeValue"), nbSize)) || nbSize != 1)
    return E_UNEXPECTED;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  if (size <= 0.0)
    return E_UNEXPECTED;

  OneByOne steps(*this, data, x, y, nX, nY);
  bool met = false;
  VYR_TRY(steps.Run(size, met));
  balanced = met && equalSums();
  return S_OK;
}
