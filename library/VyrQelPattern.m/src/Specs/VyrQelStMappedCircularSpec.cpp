// The base of the mapped specifications: the variants that the host's late type decides and the edge
// counts of a face with two loops (an annulus). The loop starts, the gap between them and the meshing
// in layers are in VyrQelStMappedCircularSpecLoops.cpp.
#include "VyrQelStMappedCircularSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Decides how many mesh edges each boundary edge of a two-loop face receives. The constructor
// picks the variant from the host's type name. ComputeNumberOfEdges then sorts the edges into
// imposed and free, sets a target for each loop and has it distributed over the edges. When both
// loops end with equal totals, CheckUniformLoops reads the new counts and may switch propagation
// on, which leads to MarkFixedSides. The results stay in members behind _EdgesComputed, so a later
// call returns at once.
VYR_DEFINE_CLASS(VyrQelStMappedCircularSpec, VyrQelStPatternSpec);

namespace
{
constexpr const char* kCensusName = "VyrQelStMappedCircularSpec";
constexpr int kMinLoopEdges = 3;          // a loop takes at least a triangle's worth of mesh edges
constexpr double kUniformTolerance = 0.05;  // of the first mesh-edge length, for a uniform loop
constexpr int kMeshed = 4;                // a partition's mesh state once it is fully meshed

using Values = VyrQelStMappedAttributes;

// The entries start at zero, and a count of 0 still allocates one entry, so a null result means
// that memory ran out. The array must be released with Free, which matches calloc.
std::int32_t* HeapInts(int n)
{
  return static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
}

void Free(std::int32_t*& array)
{
  std::free(array);
  // Clearing the pointer lets the same member be freed again on the next run.
  array = nullptr;
}

// The orientation that the face gives one of its boundary edges.
int FatherOrientation(VyrIQelStPartition* face, VyrIQelStPartition* edge)
{
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  // The match is by pointer, and an edge listed twice gets the orientation of its first entry.
  for (unsigned int i = 0; fathers && i < count; ++i)
    if (fathers[i] == edge)
      return face->GetFatherOrientation(i);
  // An edge that the face does not list counts as running forwards.
  return 1;
}

}  // namespace

VyrQelStMappedCircularSpec::VyrQelStMappedCircularSpec(int nbCorners, int nbContours, int notImpacting, int param4)
    : VyrQelStPatternSpec(nbCorners, nbContours, notImpacting, param4)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  const VyrBaseUnknown* host = GetExtendedObject();
  const char* lateType = host ? host->IsA() : nullptr;
  // Without a host type both flags keep the values they had. The marks are searched for anywhere
  // in the name, and they work in opposite senses: one sets _Minimal, the other clears _Circular.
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
  // Each array has at least one entry, so its data pointer can be handed on even for an empty
  // boundary.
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
    // Every edge of the loop becomes free, so the number comes straight from its range: starts 2
    // and 5 give 3.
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
  // 0 for a free edge; the parity pass uses this to tell which edges it may change.
  std::vector<int> imposed;
  std::vector<int> computed;
  std::vector<int> minimum;
  // Kept for imposed edges as well, where computed stays 0, because Release needs a measured count
  // to fall back on.
  std::vector<int> count1D;
  int imposedSum[2] = {0, 0};
  int freeSum[2] = {0, 0};
  // Also the fewest elements that the free edges can take, at one each.
  int nbFree[2] = {0, 0};
  int target[2] = {0, 0};
};
}  // namespace

// Needs a face with exactly two contours. The counts go to _NbEdges, indexed like _Edges, with
// _SideStart marking where each loop begins and ends.
HRESULT VyrQelStMappedCircularSpec::ComputeNumberOfEdges()
{
  // The flag is set only at the very end, so a run that failed is done again from the start; the
  // resets below clear what it left.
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

  // Stays 0 in the minimal variant, which also rules out the later parity pass, as that needs a
  // positive size.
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
  // A nonzero perpetuity has the same effect as asking for the size map to be ignored.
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
    // The layer attributes shape the boundary counts only when SwitchSide is nonzero. MeshDomain
    // reads the same two attributes in the opposite case, as layers across the gap.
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
  // One entry more than there are contours, for the end of the last one.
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
        // An odd minimum moves up to the next even number only while it is below the count: 3 with
        // a count of 6 becomes 4, but 3 with a count of 3 stays.
        if (minimum % 2 == 1 && minimum < count)
          ++minimum;
      }
      counts.minimum[e] = minimum;
      // Stored after the parity step, so a loop that is released later gets the corrected count
      // back.
      counts.count1D[e] = count;

      const bool meshed = edge->GetMeshState() >= kMeshed;
      VyrIQelStSpec* active = edge->GetActiveSpec();
      const int nb1D = edge->GetNumberOf(1);
      // The existing mesh is binding when the edge is frozen or, with impact mode 0, when the face
      // is not its only user. A meshed edge without elements falls to the next tests.
      if (meshed && (edge->IsFrozen() || (impactMode == 0 && !edge->IsSonsEmpty(face))) && nb1D != 0)
      {
        counts.imposed[e] = nb1D;
        counts.imposedSum[c] += nb1D;
      }
      else if (active && !edge->IsActiveSpec(this))
      {
        int imposed = nb1D;
        // A meshed edge already shows its count; otherwise the specification that drives it has to
        // be asked.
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
  // F, S and K point into counts, so they show the new sums as soon as Release has changed a loop.
  const int* F = counts.imposedSum;
  const int* S = counts.freeSum;
  const int* K = counts.nbFree;
  const bool anyFree = K[0] > 0 || K[1] > 0;
  // Here both loops must get the same count. While loading with every edge imposed, the other
  // branch is taken and each loop keeps its own total.
  if (_Circular && (!IsLoading() || anyFree))
  {
    if (K[0] > 0 && K[1] > 0)
      T[0] = T[1] = std::max(kMinLoopEdges, std::max(F[0] + S[0], F[1] + S[1]));
    else if (anyFree)
    {
      const int a = K[0] > 0 ? 0 : 1;
      const int b = 1 - a;
      // Loop b is wholly imposed. If loop a has 5 imposed elements and 2 free edges it needs at
      // least 7: an imposed 10 on b is taken for both, while an imposed 6 is too few, so b is
      // released and both aim at 7.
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
      // Imposed totals that differ, such as 8 and 10, cannot be matched. Both loops are released
      // first, because the target below comes from the sums that Release rebuilds.
      counts.Release(0, _SideStart);
      counts.Release(1, _SideStart);
      T[0] = T[1] = std::max(kMinLoopEdges, std::max(S[0], S[1]));
    }
  }
  else
    for (int c = 0; c < 2; ++c)
    {
      T[c] = std::max(kMinLoopEdges, F[c] + S[c]);
      // The requested count gives way to what the loop cannot go below: with 2 imposed elements
      // and 1 free edge, Layers 5 gives 5 and Layers 2 gives 3.
      if (layersSet)
        T[c] = std::max(layers, F[c] + K[c]);
      if (minLayersSet)
      {
        T[c] = F[c] + S[c];
        // Only a loop with a free edge can be raised, as imposed edges take no more elements: 2 +
        // 3 with a minimum of 8 becomes 8.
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
  // From here the targets hold what was really distributed, which is what the comparison of the
  // two loops below needs.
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
        // A count that a neighbour imposes must not move, or the meshes on the two sides of the
        // edge would no longer match.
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
    // The mode is passed by reference and may come back as 1, so it is tested after this call and
    // not before.
    CheckUniformLoops(face, propagationMode);
    if (propagationMode > 0)
      VYR_TRY(MarkFixedSides(_NbSides, _SideStart, counts.lengths.data(), T, K, _Propagated));
  }
  _EdgesComputed = 1;
  return S_OK;
}

// The answer is in propagationMode and not in the result: S_OK comes back for uniform and uneven
// loops alike, S_FALSE when the face is not a cylinder. A mode that is already positive is left as
// it is.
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

  // A negative value means that no length has been seen. The first one then serves both loops, so
  // they are compared with each other as well as within themselves.
  double reference = -1.0;
  const auto uniform = [&reference](double length) {
    if (reference < 0.0)
      reference = length;
    // A first length of 2.0 accepts 1.9 to 2.1. Every length is held against that first one, so
    // small steps cannot add up to a large drift.
    return length >= (1.0 - kUniformTolerance) * reference && length <= (1.0 + kUniformTolerance) * reference;
  };
  for (int i = 0; i < _Edges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _Edges[i];
    if (!edge)
      continue;
    std::vector<double> lengths;
    // An edge with a mesh is measured as it is; for the others the mesher works out the lengths
    // that their distribution would give.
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
      // Stays a failure if the other specification gives no abscissas; the edge then adds no
      // lengths to compare.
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
        // Uses the count just distributed, so this check has to follow the distribution.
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
