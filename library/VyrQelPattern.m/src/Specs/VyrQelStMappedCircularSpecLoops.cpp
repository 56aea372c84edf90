// The loops of a mapped-circular face: the start of each loop and the gap between them, the size
// maps it accepts, the smoothing of its side distributions, and the meshing of the face in layers.
#include "VyrQelStMappedCircularSpec.h"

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
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStNode.h"
#include "VyrQelStSizeMapCompatibility.h"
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

namespace
{
using Values = VyrQelStMappedAttributes;

// Meshes the band between the two loops of a face in layers. MeshDomain leads: it takes the layer
// count from the attributes, or from ComputeLoopGap and the aspect ratio, builds the work
// partition, gets paired start nodes from FindLoopStarts and hands the rotated loops to the
// pattern. Both loop methods read their nodes through OpenTwoLoops, which replaces the two shared
// work points, and use straight distances to sift the pairs before measuring on the support.
// AcceptsSizeMap stands apart and only answers whether the current size map can be used.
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
  // Holds both loops one after the other, as nodes or as mesh edges, depending on the type they
  // were read with.
  VyrQelStListOfObjects nodes{10};
  int start[2] = {0, 0};
  int count[2] = {0, 0};

  // The offset is not wrapped here, so callers must keep it from 0 to count - 1.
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
  // With any other number of loops the starts and counts stay 0, so callers have to check nbLoops
  // even when the read succeeded.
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

namespace
{
// Distances on the support between boundary nodes, through the specification's two work points.
class SupportDistance
{
public:
  // The points are borrowed and must outlive this object. Each measurement overwrites their
  // position.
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
    // The coordinates are set from outside the support, so both points are placed on it before the
    // distance is asked for.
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
  // The remainder of a negative number is negative in C++: -1 with a count of 5 gives -1, which
  // becomes 4. The count must be positive.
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
  // This frees the points of an earlier call, so a SupportDistance has to be made after this
  // function and not kept across calls.
  pointA.reset(face->CreatePoint());
  pointB.reset(face->CreatePoint());
  if (!pointA || !pointB)
    return E_OUTOFMEMORY;
  return S_OK;
}
}  // namespace

// Tries each node of loop 0 as the start, finds its closest partner on loop 1 and rates the
// pairing by its longest remaining link. The start whose longest link is shortest wins, which
// keeps the layers from twisting around the band.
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
    // A distance of 0 means that the measurement failed. The nearest node in a straight line then
    // stays the partner without further search.
    double best = d > 0.0 ? d : DBL_MAX;
    if (d > 0.0)
      for (int ib = 0; ib < c1; ++ib)
      {
        // A straight line is never longer than a path on the support, so a node farther than d in
        // a straight line cannot beat the first guess.
        if (ib == nearest || SquaredDistance(a, loops.Node(1, ib)) > d * d)
          continue;
        const double other = measure.Between(a, loops.Node(1, ib));
        if (other > 0.0 && other < best)
        {
          best = other;
          candidate = ib;
        }
      }
    // Node 0 and its partner are the fallback, for when no start below gets a positive score.
    if (ia == 0)
    {
      starts[0] = 0;
      starts[1] = candidate;
    }
    // When loop 1 has more nodes, only node 0 of loop 0 is tried and its pair is the result.
    if (c1 > c0)
      break;

    // The loops run in opposite directions: pair forwards on loop 0 with backwards on loop 1, never
    // past the shorter loop.
    double score = 0.0;
    const int pairs = std::min(c0, c1);
    // With 4 nodes on each loop, ia 1 and candidate 2, the pairs are 2 with 1, 3 with 0 and 0 with
    // 3. A pair that cannot be measured gives 0 and so does not change the maximum.
    for (int m = 1; m < pairs; ++m)
      score = std::max(score, measure.Between(loops.Node(0, Wrap(ia + m, c0)), loops.Node(1, Wrap(candidate - m, c1))));
    // A score of 0 says that nothing was measured, so it must not win. On a tie the later start is
    // kept.
    if (score > 0.0 && score <= bestScore)
    {
      bestScore = score;
      starts[0] = ia;
      starts[1] = candidate;
    }
  }
  return S_OK;
}

// Finds the smallest positive support distance between a node of one loop and a node of the other.
// If no pair can be measured the gap stays 0 and the call still succeeds.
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
    // Starting from the straight-line neighbour of the first node gives a small gap early, which
    // lets the test below skip most of the far pairs.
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
  // Only a volatile specification is checked against the size map; the others accept it as it is.
  if (!IsVolatile())
    return true;
  int ignoreSizeMap = 0;
  Values::ReadPresent(this, "IgnoreSizeMap", ignoreSizeMap);
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  if (ignoreSizeMap != 0 || !sizeMap)
    return true;
  // Keeps -1 if the call sets nothing, which counts as not imposed in the test below.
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
  // The longest side of an element. When quads are split it is the diagonal, so sides of 3 and 4
  // give 5; otherwise it is the side named by the flag.
  const auto longMeasure = [m, split](double h, bool across) { return split ? std::sqrt(m * m + h * h) : (across ? h : m); };
  const double h = gap / layers;
  // With a gap of 12, 2 layers and a shortest edge of 1, the height is 6 and the ratio 6, which is
  // too long for a limit of 3.
  const bool elongated = (h > m && longMeasure(h, true) / m > ratio) || (m > h && longMeasure(h, false) / h > ratio);
  if (!elongated)
    return std::max(1, layers);

  const double below = m / ratio;
  const double above = m * ratio;
  const auto closeness = [size](double t) { return std::min(size, t) / std::max(size, t); };
  // The heights that just meet the limit are m / ratio and m * ratio, and the one nearer to the
  // mesh size is taken. With m 1, ratio 3 and size 4 these are 0.33 and 3, so t is 3.
  const double t = closeness(above) > closeness(below) ? above : below;
  const int N = VyrQelMath::ComputeNumberOfNode(gap, t) + 1;
  // If no candidate stays within twice the limit, N itself is kept.
  double bestRatio = 2.0 * ratio;
  int chosen = N;
  // The neighbours are tried because rounding may favour them. For a gap of 12, m 1 and N 4,
  // without splitting, the heights 3, 4 and 2.4 give those same ratios, so 5 layers are chosen.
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

// nbBoundaryNodes must equal the nodes of both loops together, as it sizes the arrays given to the
// pattern. The boundary has to be meshed already, because the loops are read from its nodes.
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
    // With SwitchSide nonzero these attributes were used for the counts along the loops, so the
    // layers come from the gap instead.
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

  // A given layer count is taken as it is, without a look at the gap, the size or the aspect
  // ratio.
  if (!layersGiven)
  {
    double gap = 0.0;
    VYR_TRY(ComputeLoopGap(face, gap));
    double size = 0.0;
    Values::ReadPresent(this, "SizeValue", size);
    if (size <= 0.0)
      return VYR_FAIL("the layers of a mapped-circular face need a positive size");
    const int nodes = VyrQelMath::ComputeNumberOfNode(gap, size);
    // Nodes inside the gap bound one layer more than their number: 3 nodes make 4 layers. A
    // negative number falls back to one layer.
    layers = nodes < 0 ? 1 : nodes + 1;
    if (minLayersSet && layers < minLayers)
      layers = minLayers;

    double ratio = 0.0;
    if (Values::ReadPresent(this, "MaxAspectRatio", ratio) == S_OK && ratio > 0.0)
    {
      // This reads mesh edges and not nodes, because the aspect ratio needs the shortest length
      // along the loops.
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
  // Releases the work partition on every way out from here. The pattern is declared later and so
  // destroyed first, while the partition it was built on still exists.
  const VyrScopeExit release([this] { ReleaseWorkPartition(); });
  if (!_PatPartition)
    return E_UNEXPECTED;
  if (!_WorkStudio)
    return VYR_FAIL("the mapped-circular pattern has no work studio");

  // At least one entry, so that the first flag has a place even for an empty boundary.
  const auto n = static_cast<std::size_t>(std::max(nbBoundaryNodes, 1));
  std::vector<VyrQelStNode*> nodes(n, nullptr);
  std::vector<int> flags(n, 0);
  // Stays -1 when the attribute is absent, as in the case where the layers were given directly.
  double size = -1.0;
  Values::ReadPresent(this, "SizeValue", size);
  VyrIQelStudio* studio = GetStudio();
  const double maxSize = studio ? studio->GetMaxMeshSize(1) : -1.0;
  const auto pattern = std::make_unique<VyrQelPatMappedCircular>(_PatPartition, size, maxSize);
  pattern->NbLayers = layers;
  int nbAbscissas = 0;
  // The abscissas are optional, and fewer than two are ignored.
  if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("Abscissas"), nbAbscissas)) && nbAbscissas > 1)
  {
    std::vector<double> abscissas(static_cast<std::size_t>(nbAbscissas), 0.0);
    VYR_TRY(GetLocalSpecification(VyrUnicodeString("Abscissas"), nbAbscissas, abscissas.data()));
    pattern->SetAbscissas(nbAbscissas, abscissas.data());
  }

  // Zero offsets keep each loop's own first node, which is what KeepDefaultCorners asks for.
  int offsets[2] = {0, 0};
  if (keepDefaultCorners == 0)
    VYR_TRY(FindLoopStarts(face, offsets));

  TwoLoops loops;
  int nbLoops = 0;
  VYR_TRY(ReadTwoLoops(face, VyrQelStTypeNode, loops, nbLoops));
  const int c0 = loops.count[0];
  const int c1 = loops.count[1];
  // Also refuses an empty loop, since an offset of 0 is not below a count of 0.
  if (nbLoops != 2 || offsets[0] >= c0 || offsets[1] >= c1)
    return VYR_FAIL("the loops of a mapped-circular face do not hold their start nodes");
  // The loop below writes one entry for each node of both loops, so a larger total would run past
  // the end of the arrays.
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
      // Each loop is copied from its start node and wraps round: offset 2 in a loop of 4 gives 2,
      // 3, 0, 1. The pattern receives nodes of the work partition, not those of the face.
      auto* node = static_cast<VyrQelStNode*>(loops.Node(c, Wrap(offsets[c] + m, loops.count[c])));
      nodes[k++] = _PatPartition->CreateNode(node);
    }
  flags[0] = 1;
  // The nodes lie end to end, so loop 1 starts at index c0. The flags mark the two paired start
  // nodes.
  flags[static_cast<std::size_t>(c0)] = 1;
  const int loopSizes[2] = {c0, c1};
  pattern->SetBoundary(nbBoundaryNodes, nodes.data(), flags.data(), 2, loopSizes);
  if (pattern->Mesh(0) != 0)
    return VYR_FAIL("the mapped-circular pattern failed");
  // The export has to happen before the function returns, as the work partition is released on the
  // way out.
  _WorkStudio->Export(1);
  return S_OK;
}
