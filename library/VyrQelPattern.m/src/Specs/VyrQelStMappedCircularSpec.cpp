// The base of the mapped specifications: the variants that the host's late type decides, the edge
// counts of a face with two loops (an annulus), the start of each loop and the gap between them, and
// the meshing of such a face in layers by the mapped-circular pattern.
#include "VyrQelStMappedCircularSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPatMappedCircular.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSizeMapCompatibility.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

VYR_DEFINE_CLASS(VyrQelStMappedCircularSpec, VyrQelStPatternSpec);

namespace
{
constexpr const char* kCensusName = "VyrQelStMappedCircularSpec";
constexpr int kMinLoopEdges = 3;          // a loop takes at least a triangle's worth of mesh edges
constexpr double kUniformTolerance = 0.05;  // of the first mesh-edge length, for a uniform loop
constexpr int kMeshed = 4;                // a partition's mesh state once it is fully meshed

using Values = VyrQelStMappedAttributes;

std::int32_t* HeapInts(int n)
{
  return static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
}

void Free(std::int32_t*& array)
{
  std::free(array);
  array = nullptr;
}

// The orientation that the face gives one of its boundary edges.
int FatherOrientation(VyrIQelStPartition* face, VyrIQelStPartition* edge)
{
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  for (unsigned int i = 0; fathers && i < count; ++i)
    if (fathers[i] == edge)
      return face->GetFatherOrientation(i);
  return 1;
}

double SquaredDistance(VyrQelStObject* a, VyrQelStObject* b)
{
  double p[3];
  double q[3];
  static_cast<VyrQelStNode*>(a)->GetCoordinates(p);
  static_cast<VyrQelStNode*>(b)->GetCoordinates(q);
  return (VyrMathVector(p[0], p[1], p[2]) - VyrMathVector(q[0], q[1], q[2])).SquareNorm();
}

// The two loops of boundary nodes of a face.
struct TwoLoops
{
  VyrQelStListOfObjects nodes{10};
  int start[2] = {0, 0};
  int count[2] = {0, 0};

  VyrQelStObject* Node(int loop, int offset) const { return nodes[start[loop] + offset]; }
};

HRESULT ReadTwoLoops(VyrIQelStPartition* face, VyrQelStTypeOfObject type, TwoLoops& loops, int& nbLoops)
{
  auto* face2D = dynamic_cast<VyrQelExtIStPartition2D*>(face);
  if (!face2D)
    return VYR_FAIL("the partition of a mapped specification is not a face");
  int* loopStart = nullptr;
  nbLoops = 0;
  const HRESULT read = face2D->ComputeBoundaryComposition(type, loops.nodes, nbLoops, loopStart);
  if (SUCCEEDED(read) && nbLoops == 2 && loopStart)
    for (int c = 0; c < 2; ++c)
    {
      loops.start[c] = loopStart[c];
      loops.count[c] = loopStart[c + 1] - loopStart[c];
    }
  delete[] loopStart;
  return read;
}

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}
}  // namespace

VyrQelStMappedCircularSpec::VyrQelStMappedCircularSpec(int nbCorners, int nbContours, int notImpacting, int param4)
    : VyrQelStPatternSpec(nbCorners, nbContours, notImpacting, param4)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  const VyrBaseUnknown* host = GetExtendedObject();
  const char* lateType = host ? host->IsA() : nullptr;
  if (lateType)
  {
    _Minimal = std::strstr(lateType, kMinimalMark) ? 1 : 0;
    _Circular = std::strstr(lateType, kFreeMark) ? 0 : 1;
  }
}

VyrQelStMappedCircularSpec::~VyrQelStMappedCircularSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

// Two-loop counts --------------------------------------------------------------------------------

namespace
{
// The per-edge data of the two-loop counts, and the sums of each loop.
struct LoopCounts
{
  explicit LoopCounts(int n)
      : lengths(static_cast<std::size_t>(std::max(n, 1)), 0.0),
        imposed(static_cast<std::size_t>(std::max(n, 1)), 0),
        computed(static_cast<std::size_t>(std::max(n, 1)), 0),
        minimum(static_cast<std::size_t>(std::max(n, 1)), 0),
        count1D(static_cast<std::size_t>(std::max(n, 1)), 0)
  {
  }

  // The loop's edges all become free, with the counts the 1D mesher gave them.
  void Release(int loop, const int* sideStart)
  {
    imposedSum[loop] = 0;
    freeSum[loop] = 0;
    nbFree[loop] = sideStart[loop + 1] - sideStart[loop];
    for (int i = sideStart[loop]; i < sideStart[loop + 1]; ++i)
    {
      const auto e = static_cast<std::size_t>(i);
      imposed[e] = 0;
      computed[e] = count1D[e];
      freeSum[loop] += count1D[e];
    }
  }

  std::vector<double> lengths;
  std::vector<int> imposed;
  std::vector<int> computed;
  std::vector<int> minimum;
  std::vector<int> count1D;
  int imposedSum[2] = {0, 0};
  int freeSum[2] = {0, 0};
  int nbFree[2] = {0, 0};
  int target[2] = {0, 0};
};
}  // namespace

HRESULT VyrQelStMappedCircularSpec::ComputeNumberOfEdges()
{
  if (_EdgesComputed)
    return S_OK;
  _Edges.Reset();
  Free(_NbEdges);
  Free(_Marked);
  Free(_Propagated);

  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  partitions.FilterDimension(2);
  VyrIQelStPartition* face = partitions[0];
  if (!face)
    return VYR_FAIL("a mapped specification has no face");

  double size = 0.0;
  if (!_Minimal)
    VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  const int impactMode = GetImpactMode();
  int forceMapped = 0;
  VYR_TRY(Values::ReadPresent(this, "ForceMapped", forceMapped));
  int propagationMode = 0;
  Values::ReadPresent(this, "PropagationMode", propagationMode);
  int ignoreSizeMap = 0;
  Values::ReadPresent(this, "IgnoreSizeMap", ignoreSizeMap);
  if (ignoreSizeMap == 0 && GetPerpetuity() != 0)
    ignoreSizeMap = 1;
  int forceParity = 0;
  int nbParity = 0;
  if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("ForceParity"), nbParity)) && nbParity >= 1)
    GetLocalSpecification(VyrUnicodeString("ForceParity"), 1, &forceParity);
  int switchSide = 0;
  int layers = 0;
  int minLayers = 0;
  bool layersSet = false;
  bool minLayersSet = false;
  if (!_Minimal)
  {
    VYR_TRY(Values::ReadPresent(this, "SwitchSide", switchSide));
    if (switchSide != 0)
    {
      layersSet = Values::ReadPresent(this, "Layers", layers) == S_OK && layers >= 1;
      minLayersSet = Values::ReadPresent(this, "NbMinLayers", minLayers) == S_OK && minLayers >= 1;
    }
  }

  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const double minSize = studio->GetMinMeshSize(1);

  int* starts = nullptr;
  const int nbContours = face->GetContours(_Edges, starts, 0);
  Free(_SideStart);
  _SideStart = HeapInts(nbContours + 1);
  for (int c = 0; _SideStart && starts && c <= nbContours; ++c)
    _SideStart[c] = starts[c];
  delete[] starts;
  if (!_SideStart)
    return E_OUTOFMEMORY;
  _NbSides = nbContours;
  if (_NbSides != _NbContours || _NbSides != 2)
    return VYR_FAIL("the face of a two-loop count has not two contours");

  const int n = _Edges.GetNumberOf();
  LoopCounts counts(n);
  Free(_Orientation);
  _Orientation = HeapInts(n);
  _Propagated = HeapInts(n);
  if (!_Orientation || !_Propagated)
    return E_OUTOFMEMORY;

  for (int c = 0; c < 2; ++c)
    for (int i = _SideStart[c]; i < _SideStart[c + 1]; ++i)
    {
      const auto e = static_cast<std::size_t>(i);
      VyrIQelStPartition* edge = _Edges[i];
      if (!edge)
        return VYR_FAIL("a boundary edge of the two-loop face is missing");
      _Orientation[i] = FatherOrientation(face, edge);
      _Propagated[i] = 0;
      int count = 0;
      int minimum = 0;
      VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, size, counts.lengths[e], count, minimum, 0.0, ignoreSizeMap));
      if (forceParity > 0)
      {
        count = VyrQelMath::Parity(count, counts.lengths[e], size, forceParity);
        if (minimum % 2 == 1 && minimum < count)
          ++minimum;
      }
      counts.minimum[e] = minimum;
      counts.count1D[e] = count;

      const bool meshed = edge->GetMeshState() >= kMeshed;
      VyrIQelStSpec* active = edge->GetActiveSpec();
      const int nb1D = edge->GetNumberOf(1);
      if (meshed && (edge->IsFrozen() || (impactMode == 0 && !edge->IsSonsEmpty(face))) && nb1D != 0)
      {
        counts.imposed[e] = nb1D;
        counts.imposedSum[c] += nb1D;
      }
      else if (active && !edge->IsActiveSpec(this))
      {
        int imposed = nb1D;
        if (!meshed)
        {
          VyrQelStSpecCondition condition;
          active->ComputeMeshCondition(edge, condition);
          imposed = condition.NbElements;
        }
        counts.imposed[e] = imposed;
        counts.imposedSum[c] += imposed;
      }
      else
      {
        counts.computed[e] = count;
        counts.freeSum[c] += count;
        ++counts.nbFree[c];
      }
    }

  int* T = counts.target;
  const int* F = counts.imposedSum;
  const int* S = counts.freeSum;
  const int* K = counts.nbFree;
  const bool anyFree = K[0] > 0 || K[1] > 0;
  if (_Circular && (!IsLoading() || anyFree))
  {
    if (K[0] > 0 && K[1] > 0)
      T[0] = T[1] = std::max(kMinLoopEdges, std::max(F[0] + S[0], F[1] + S[1]));
    else if (anyFree)
    {
      const int a = K[0] > 0 ? 0 : 1;
      const int b = 1 - a;
      if (F[b] >= K[a] + F[a])
        T[0] = T[1] = std::max(kMinLoopEdges, F[b]);
      else
      {
        counts.Release(b, _SideStart);
        T[0] = T[1] = std::max(kMinLoopEdges, K[a] + F[a]);
      }
    }
    else if (F[0] == F[1])
      T[0] = T[1] = std::max(kMinLoopEdges, F[0]);
    else
    {
      counts.Release(0, _SideStart);
      counts.Release(1, _SideStart);
      T[0] = T[1] = std::max(kMinLoopEdges, std::max(S[0], S[1]));
    }
  }
  else
    for (int c = 0; c < 2; ++c)
    {
      T[c] = std::max(kMinLoopEdges, F[c] + S[c]);
      if (layersSet)
        T[c] = std::max(layers, F[c] + K[c]);
      if (minLayersSet)
      {
        T[c] = F[c] + S[c];
        if (K[c] > 0 && T[c] < minLayers)
          T[c] = minLayers;
      }
    }

  static constexpr int kOppositeLoop[2] = {1, 0};
  int* distributed = nullptr;
  VYR_TRY(DistributeEdgeCountsWithSizes(counts.lengths.data(), _SideStart, _NbSides, T, F, K, counts.imposed.data(),
                                        counts.minimum.data(), distributed, kOppositeLoop, size, minSize, 0.0, 0.0));
  _NbEdges = distributed;
  const auto loopTotal = [this](int c) {
    int total = 0;
    for (int i = _SideStart[c]; i < _SideStart[c + 1]; ++i)
      total += _NbEdges[i];
    return total;
  };
  T[0] = loopTotal(0);
  T[1] = loopTotal(1);

  // An odd loop that its neighbours impose whole cannot take a parity correction.
  const bool oddImposedLoop = (F[0] == _NbEdges[0] && _NbEdges[0] % 2 == 1) ||
                              (n > 1 && F[1] == _NbEdges[1] && _NbEdges[1] % 2 == 1);
  if (forceParity > 0 && size > 0.0 && !oddImposedLoop)
    for (int c = 0; c < 2; ++c)
      for (int i = _SideStart[c]; i < _SideStart[c + 1]; ++i)
      {
        const auto e = static_cast<std::size_t>(i);
        if (counts.imposed[e] != 0)
          continue;
        const int corrected = VyrQelMath::Parity(_NbEdges[i], counts.lengths[e], size, forceParity);
        if (corrected != _NbEdges[i])
        {
          _NbEdges[i] = corrected;
          T[c] = loopTotal(c);
        }
      }

  if (T[0] == T[1])
  {
    CheckUniformLoops(face, propagationMode);
    if (propagationMode > 0)
      VYR_TRY(MarkFixedSides(_NbSides, _SideStart, counts.lengths.data(), T, K, _Propagated));
  }
  _EdgesComputed = 1;
  return S_OK;
}

HRESULT VyrQelStMappedCircularSpec::CheckUniformLoops(VyrIQelStPartition* face, int& propagationMode)
{
  if (!face)
    return E_INVALIDARG;
  if (propagationMode > 0)
    return S_OK;
  VyrQelTessGeometry* geometry = face->GetGeometry();
  if (!geometry || !geometry->IsACylinder())
    return S_FALSE;
  if (!_NbEdges)
    return VYR_FAIL("the loops are checked before their counts");

  double reference = -1.0;
  const auto uniform = [&reference](double length) {
    if (reference < 0.0)
      reference = length;
    return length >= (1.0 - kUniformTolerance) * reference && length <= (1.0 + kUniformTolerance) * reference;
  };
  for (int i = 0; i < _Edges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _Edges[i];
    if (!edge)
      continue;
    std::vector<double> lengths;
    if (edge->GetMeshState() >= kMeshed)
    {
      VyrQelStListOfObjects meshEdges(10);
      edge->GetComposition(VyrQelStTypeEdge, meshEdges);
      for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(meshEdges))
      {
        double direction[3];
        lengths.push_back(object->Direction(direction));
      }
    }
    else
    {
      VyrQelStMesher1D mesher;
      mesher.SetSupport(edge);
      VyrIQelStSpec* active = edge->GetActiveSpec();
      HRESULT computed = E_FAIL;
      if (active && !edge->IsActiveSpec(this))
      {
        int count = 0;
        double* abscissas = nullptr;
        if (SUCCEEDED(active->ComputeAbscissa(edge, count, abscissas)))
          computed = mesher.Compute(count, abscissas);
        delete[] abscissas;
      }
      else
      {
        VyrQelStIsoDistribution distribution;
        distribution.Reset();
        distribution.NbEdges = _NbEdges[i];
        computed = mesher.Compute(distribution);
      }
      int count = 0;
      double* computedLengths = nullptr;
      if (SUCCEEDED(computed) && SUCCEEDED(mesher.GetEdgesLength(count, computedLengths)))
        lengths.assign(computedLengths, computedLengths + std::max(count, 0));
      delete[] computedLengths;
    }
    for (double length : lengths)
      if (!uniform(length))
        return S_OK;
  }
  propagationMode = 1;
  return S_OK;
}

// Loop starts and gap ----------------------------------------------------------------------------

namespace
{
// Distances on the support between boundary nodes, through the specification's two work points.
class SupportDistance
{
public:
  SupportDistance(VyrQelPointOnSupport* a, VyrQelPointOnSupport* b, int option) : _A(a), _B(b), _Option(option) {}

  // 0 when the distance cannot be measured, as the callers skip such a pair.
  double Between(VyrQelStObject* first, VyrQelStObject* second) const
  {
    double p[3];
    double q[3];
    static_cast<VyrQelStNode*>(first)->GetCoordinates(p);
    static_cast<VyrQelStNode*>(second)->GetCoordinates(q);
    _A->SetCoordinates(p);
    _B->SetCoordinates(q);
    _A->LocateOnSupport(nullptr, _Option);
    _B->LocateOnSupport(nullptr, _Option);
    double distance = 0.0;
    if (FAILED(_A->ComputeDistance(_B, distance, nullptr)))
      return 0.0;
    return distance;
  }

private:
  VyrQelPointOnSupport* _A;
  VyrQelPointOnSupport* _B;
  int _Option;
};

int Wrap(int index, int count)
{
  const int r = index % count;
  return r < 0 ? r + count : r;
}

// The two node loops of a mapped-circular face, read with its support active and two scratch points
// made on it for the distances between the loops.
HRESULT OpenTwoLoops(VyrIQelStPartition* face, VyrIQelStudio* studio, TwoLoops& loops,
                     std::unique_ptr<VyrQelPointOnSupport>& pointA, std::unique_ptr<VyrQelPointOnSupport>& pointB)
{
  int nbLoops = 0;
  VYR_TRY(ReadTwoLoops(face, VyrQelStTypeNode, loops, nbLoops));
  if (nbLoops != 2 || loops.count[0] < 1 || loops.count[1] < 1)
    return VYR_FAIL("the boundary of a mapped-circular face has not two loops");
  if (studio)
    studio->ActivateSupport(face);
  pointA.reset(face->CreatePoint());
  pointB.reset(face->CreatePoint());
  if (!pointA || !pointB)
    return E_OUTOFMEMORY;
  return S_OK;
}
}  // namespace

HRESULT VyrQelStMappedCircularSpec::FindLoopStarts(VyrIQelStPartition* face, int starts[2])
{
  starts[0] = 0;
  starts[1] = 0;
  if (!face)
    return E_INVALIDARG;
  TwoLoops loops;
  VYR_TRY(OpenTwoLoops(face, GetStudio(), loops, _WorkPointA, _WorkPointB));
  const SupportDistance measure(_WorkPointA.get(), _WorkPointB.get(), 1);

  const int c0 = loops.count[0];
  const int c1 = loops.count[1];
  double bestScore = DBL_MAX;
  for (int ia = 0; ia < c0; ++ia)
  {
    VyrQelStObject* a = loops.Node(0, ia);
    int nearest = 0;
    double nearestSq = DBL_MAX;
    for (int ib = 0; ib < c1; ++ib)
    {
      const double sq = SquaredDistance(a, loops.Node(1, ib));
      if (sq < nearestSq)
      {
        nearestSq = sq;
        nearest = ib;
      }
    }
    int candidate = nearest;
    const double d = measure.Between(a, loops.Node(1, nearest));
    double best = d > 0.0 ? d : DBL_MAX;
    if (d > 0.0)
      for (int ib = 0; ib < c1; ++ib)
      {
        if (ib == nearest || SquaredDistance(a, loops.Node(1, ib)) > d * d)
          continue;
        const double other = measure.Between(a, loops.Node(1, ib));
        if (other > 0.0 && other < best)
        {
          best = other;
          candidate = ib;
        }
      }
    if (ia == 0)
    {
      starts[0] = 0;
      starts[1] = candidate;
    }
    if (c1 > c0)
      break;

    // The loops run in opposite directions: pair forwards on loop 0 with backwards on loop 1, never
    // past the shorter loop.
    double score = 0.0;
    const int pairs = std::min(c0, c1);
    for (int m = 1; m < pairs; ++m)
      score = std::max(score, measure.Between(loops.Node(0, Wrap(ia + m, c0)), loops.Node(1, Wrap(candidate - m, c1))));
    if (score > 0.0 && score <= bestScore)
    {
      bestScore = score;
      starts[0] = ia;
      starts[1] = candidate;
    }
  }
  return S_OK;
}

HRESULT VyrQelStMappedCircularSpec::ComputeLoopGap(VyrIQelStPartition* face, double& gap)
{
  gap = 0.0;
  if (!face)
    return E_INVALIDARG;
  TwoLoops loops;
  VYR_TRY(OpenTwoLoops(face, GetStudio(), loops, _WorkPointA, _WorkPointB));
  const SupportDistance measure(_WorkPointA.get(), _WorkPointB.get(), 0);

  bool found = false;
  const auto offer = [&gap, &found](double d) {
    if (d > 0.0 && (!found || d < gap))
    {
      gap = d;
      found = true;
    }
  };
  for (int ia = 0; ia < loops.count[0]; ++ia)
  {
    VyrQelStObject* a = loops.Node(0, ia);
    if (ia == 0)
    {
      int nearest = 0;
      double nearestSq = DBL_MAX;
      for (int ib = 0; ib < loops.count[1]; ++ib)
      {
        const double sq = SquaredDistance(a, loops.Node(1, ib));
        if (sq < nearestSq)
        {
          nearestSq = sq;
          nearest = ib;
        }
      }
      offer(measure.Between(a, loops.Node(1, nearest)));
    }
    for (int ib = 0; ib < loops.count[1]; ++ib)
      if (!found || SquaredDistance(a, loops.Node(1, ib)) <= gap * gap)
        offer(measure.Between(a, loops.Node(1, ib)));
  }
  return S_OK;
}

// Size map and smoothing -------------------------------------------------------------------------

bool VyrQelStMappedCircularSpec::AcceptsSizeMap()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return false;
  if (!IsVolatile())
    return true;
  int ignoreSizeMap = 0;
  Values::ReadPresent(this, "IgnoreSizeMap", ignoreSizeMap);
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  if (ignoreSizeMap != 0 || !sizeMap)
    return true;
  int imposed = -1;
  sizeMap->IsSizeImposed(imposed);
  if (imposed != 1 && imposed != 3 && studio->IsSimplexOnly())
    return true;
  return IsSizeMapCompatible(this);
}

HRESULT VyrQelStMappedCircularSpec::SmoothSideDistributions(VyrIQelStPartition* face)
{
  return face ? S_FALSE : E_INVALIDARG;
}

// Meshing ----------------------------------------------------------------------------------------

namespace
{
// The layer count across the gap that keeps the elements within the aspect ratio; `layers` as it
// stands otherwise. Nothing changes unless the gap and the shortest boundary edge are positive.
int LayersWithinAspectRatio(double gap, double shortest, double ratio, double size, bool split, int layers,
                            int minLayers)
{
  if (gap <= 0.0 || shortest <= 0.0 || layers < 1)
    return std::max(1, layers);
  const double m = shortest;
  const auto longMeasure = [m, split](double h, bool across) { return split ? std::sqrt(m * m + h * h) : (across ? h : m); };
  const double h = gap / layers;
  const bool elongated = (h > m && longMeasure(h, true) / m > ratio) || (m > h && longMeasure(h, false) / h > ratio);
  if (!elongated)
    return std::max(1, layers);

  const double below = m / ratio;
  const double above = m * ratio;
  const auto closeness = [size](double t) { return std::min(size, t) / std::max(size, t); };
  const double t = closeness(above) > closeness(below) ? above : below;
  const int N = VyrQelMath::ComputeNumberOfNode(gap, t) + 1;
  double bestRatio = 2.0 * ratio;
  int chosen = N;
  for (const int candidate : {N, N - 1, N + 1})
  {
    if (candidate <= 0)
      continue;
    const double height = gap / candidate;
    const double value = height > m ? longMeasure(height, true) / m : longMeasure(height, false) / height;
    if (value <= bestRatio)
    {
      bestRatio = value;
      chosen = candidate;
    }
  }
  if (minLayers >= 2 && chosen < 2)
    return 2;
  return std::max(1, chosen);
}
}  // namespace

HRESULT VyrQelStMappedCircularSpec::MeshDomain(VyrIQelStPartition* face, int nbBoundaryNodes)
{
  if (!face)
    return E_INVALIDARG;
  int layers = 1;
  int minLayers = 1;
  bool minLayersSet = false;
  bool layersGiven = false;
  int switchSide = 0;
  if (!_Minimal)
  {
    VYR_TRY(Values::ReadPresent(this, "SwitchSide", switchSide));
    if (switchSide == 0)
    {
      int given = 0;
      if (Values::ReadPresent(this, "Layers", given) == S_OK && given >= 1)
      {
        layers = given;
        layersGiven = true;
      }
      int min = 0;
      if (Values::ReadPresent(this, "NbMinLayers", min) == S_OK && min > 0)
      {
        minLayers = min;
        minLayersSet = true;
      }
    }
  }

  if (!layersGiven)
  {
    double gap = 0.0;
    VYR_TRY(ComputeLoopGap(face, gap));
    double size = 0.0;
    Values::ReadPresent(this, "SizeValue", size);
    if (size <= 0.0)
      return VYR_FAIL("the layers of a mapped-circular face need a positive size");
    const int nodes = VyrQelMath::ComputeNumberOfNode(gap, size);
    layers = nodes < 0 ? 1 : nodes + 1;
    if (minLayersSet && layers < minLayers)
      layers = minLayers;

    double ratio = 0.0;
    if (Values::ReadPresent(this, "MaxAspectRatio", ratio) == S_OK && ratio > 0.0)
    {
      TwoLoops loops;
      int nbLoops = 0;
      const HRESULT read = ReadTwoLoops(face, VyrQelStTypeEdge, loops, nbLoops);
      if (FAILED(read) || nbLoops != 2)
        return FAILED(read) ? read : VYR_FAIL("the boundary edges of a mapped-circular face are not two loops");
      double shortest = DBL_MAX;
      for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(loops.nodes))
      {
        double direction[3];
        shortest = std::min(shortest, object->Direction(direction));
      }
      int splitMode = 0;
      Values::ReadPresent(this, "SplitMode", splitMode);
      layers = LayersWithinAspectRatio(gap, shortest, ratio, size, splitMode != 0, layers,
                                       minLayersSet ? minLayers : 0);
    }
    else
      layers = std::max(1, layers);
  }

  int keepDefaultCorners = 0;
  VYR_TRY(Values::ReadPresent(this, "KeepDefaultCorners", keepDefaultCorners));
  VYR_TRY(BuildWorkPartition(face));
  const VyrScopeExit release([this] { ReleaseWorkPartition(); });
  if (!_PatPartition)
    return E_UNEXPECTED;
  if (!_WorkStudio)
    return VYR_FAIL("the mapped-circular pattern has no work studio");

  const auto n = static_cast<std::size_t>(std::max(nbBoundaryNodes, 1));
  std::vector<VyrQelStNode*> nodes(n, nullptr);
  std::vector<int> flags(n, 0);
  double size = -1.0;
  Values::ReadPresent(this, "SizeValue", size);
  VyrIQelStudio* studio = GetStudio();
  const double maxSize = studio ? studio->GetMaxMeshSize(1) : -1.0;
  const auto pattern = std::make_unique<VyrQelPatMappedCircular>(_PatPartition, size, maxSize);
  pattern->NbLayers = layers;
  int nbAbscissas = 0;
  if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("Abscissas"), nbAbscissas)) && nbAbscissas > 1)
  {
    std::vector<double> abscissas(static_cast<std::size_t>(nbAbscissas), 0.0);
    VYR_TRY(GetLocalSpecification(VyrUnicodeString("Abscissas"), nbAbscissas, abscissas.data()));
    pattern->SetAbscissas(nbAbscissas, abscissas.data());
  }

  int offsets[2] = {0, 0};
  if (keepDefaultCorners == 0)
    VYR_TRY(FindLoopStarts(face, offsets));

  TwoLoops loops;
  int nbLoops = 0;
  VYR_TRY(ReadTwoLoops(face, VyrQelStTypeNode, loops, nbLoops));
  const int c0 = loops.count[0];
  const int c1 = loops.count[1];
  if (nbLoops != 2 || offsets[0] >= c0 || offsets[1] >= c1)
    return VYR_FAIL("the loops of a mapped-circular face do not hold their start nodes");
  if (c0 + c1 != nbBoundaryNodes)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelStMappedCircularSpec::MeshDomain: Inconsistent number of edges for partition=%d, "
                      "NbEdges=%d, nbcomped[0] + nbcomped[1]=%d \n",
                      static_cast<int>(face->GetTag()), nbBoundaryNodes, c0 + c1);
    return VYR_FAIL("the two loops of the mapped-circular face do not hold all its boundary nodes");
  }

  std::size_t k = 0;
  for (int c = 0; c < 2; ++c)
    for (int m = 0; m < loops.count[c]; ++m)
    {
      auto* node = static_cast<VyrQelStNode*>(loops.Node(c, Wrap(offsets[c] + m, loops.count[c])));
      nodes[k++] = _PatPartition->CreateNode(node);
    }
  flags[0] = 1;
  flags[static_cast<std::size_t>(c0)] = 1;
  const int loopSizes[2] = {c0, c1};
  pattern->SetBoundary(nbBoundaryNodes, nodes.data(), flags.data(), 2, loopSizes);
  if (pattern->Mesh(0) != 0)
    return VYR_FAIL("the mapped-circular pattern failed");
  _WorkStudio->Export(1);
  return S_OK;
}
