// The layer angles of a revolved sweep: each guide node's share of the revolution, by its length
// along the guide from the source, and the layers as the average over guides that agree.
#include "VyrQelPHMRevolvedSweep.h"

#include "VyrIQelStPartition.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kLeastAngleGap = 0.0349;     // 2 degrees: guides this close always agree
constexpr double kLargestAngleGap = 0.5236;   // 30 degrees: guides further apart never do
constexpr double kRelativeAngleGap = 0.3;     // of the first guide's angle, between the two

VyrIQelStPartition* PartitionOf(VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// One edge of a guide as it is walked from the source: its 1D partition's own nodes and the vertex
// where the walk leaves it.
struct GuideStep
{
  VyrQelTopEdge* edge = nullptr;
  bool alongEdge = true;        // the walk follows the edge's own direction
  bool alongPartition = true;   // the walk follows the partition's node order
  VyrQelStListOfObjects nodes;
  VyrQelTopVertex* exit = nullptr;
};

// The steps of the guide from its source end; E_FAIL for any missing piece.
HRESULT WalkGuide(VyrQelTopWire* guide, VyrQelMsbSweepVol* sweep, std::vector<GuideStep>& steps)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  guide->GetVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the guide has lost an end vertex");
  const bool fromStart = sweep->IsSourceVertex(start);
  VyrQelTopVertex* current = fromStart ? start : end;
  const int n = guide->GetNbEdge();
  steps.clear();
  steps.resize(static_cast<std::size_t>(std::max(n, 0)));
  for (int s = 0; s < n; ++s)
  {
    GuideStep& step = steps[static_cast<std::size_t>(s)];
    step.edge = guide->GetEdge(fromStart ? s : n - 1 - s, nullptr);
    if (!step.edge || step.edge->GetLengthOnTess() < 0.0)
      return VYR_FAIL("the guide has lost an edge, or an edge has no length");
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    step.edge->GetVertices(first, second);
    VyrIQelStPartition* partition = PartitionOf(step.edge);
    if (!first || !second || !partition)
      return VYR_FAIL("an edge of the guide has lost a vertex or its partition");
    VyrQelStListOfPartitions fathers;
    if (FAILED(partition->GetFathers(fathers)) || fathers.GetNumberOf() != 2 || !fathers[0] || !fathers[1] ||
        fathers[0]->GetDimension() != 0 || fathers[1]->GetDimension() != 0)
      return VYR_FAIL("an edge partition of the guide does not have two vertex fathers");
    if (current != first && current != second)
      return VYR_FAIL("the walk along the guide left its edges");
    step.alongEdge = current == first;
    step.exit = step.alongEdge ? second : first;
    step.alongPartition = fathers[0] == PartitionOf(current);
    if (FAILED(partition->GetComposition(VyrQelStTypeNode, step.nodes)))
      return VYR_FAIL("the nodes of a guide edge cannot be listed");
    current = step.exit;
  }
  return S_OK;
}

int NodeCount(const std::vector<GuideStep>& steps)
{
  int count = 1;
  for (const GuideStep& step : steps)
    count += step.nodes.GetNumberOf() + 1;
  return count;
}
}  // namespace

HRESULT ComputeGuideNodeAngles(VyrQelTopWire* guide, VyrQelMsbSweepVol* sweep, int count, double* angles)
{
  if (!guide || !sweep || !angles)
    return VYR_FAIL("no guide, sweep or angles array");
  std::vector<GuideStep> steps;
  if (FAILED(WalkGuide(guide, sweep, steps)))
    return VYR_FAIL("the guide cannot be walked from the source");
  // The count is checked before anything is written: the array holds exactly that many entries.
  if (count != NodeCount(steps))
    return VYR_FAIL("the count of angles is not the count of the guide's nodes");
  const double length = guide->GetLength();
  if (!(length > 0.0))
    return VYR_FAIL("the guide has no length");
  const double revolution = sweep->GetRevolutionAngle();

  int entry = 0;
  angles[entry++] = 0.0;
  double accumulated = 0.0;
  for (const GuideStep& step : steps)
  {
    const double edgeLength = step.edge->GetLengthOnTess();
    const int n = step.nodes.GetNumberOf();
    for (int t = 0; t < n; ++t)
    {
      auto* node = static_cast<VyrQelStNode*>(step.nodes[step.alongPartition ? t : n - 1 - t]);
      const VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
      double abscissa = -1.0;
      if (!VyrQelGetAbscissaOnCurve(position, abscissa))
        return VYR_FAIL("a node of the guide does not lie on its edge's curve");
      if (abscissa < 0.0)
        return VYR_FAIL("a node of the guide has a negative abscissa");
      const double along = step.alongEdge ? abscissa : edgeLength - abscissa;
      angles[entry++] = (accumulated + along) / length * revolution;
    }
    accumulated += edgeLength;
    angles[entry++] = accumulated / length * revolution;
  }
  angles[count - 1] = revolution;
  return S_OK;
}

double* ComputeRevolvedLayerAngles(VyrQelMsbSweepVol* sweep, int& count)
{
  count = 0;
  if (!sweep)
    return nullptr;
  const VyrQelArrayOfPtr& guides = sweep->GetGuides();
  if (guides.IsEmpty())
    return nullptr;
  auto* first = static_cast<VyrQelTopWire*>(guides[1]);  // the array counts from 1
  std::vector<GuideStep> steps;
  if (!first || FAILED(WalkGuide(first, sweep, steps)))
    return nullptr;
  const int nodes = NodeCount(steps);
  if (nodes < 2)
    return nullptr;

  std::vector<double> reference(static_cast<std::size_t>(nodes));
  if (FAILED(ComputeGuideNodeAngles(first, sweep, nodes, reference.data())))
    return nullptr;
  std::vector<double> sum = reference;
  std::vector<double> other(static_cast<std::size_t>(nodes));
  for (int g = 2; g <= guides.Size(); ++g)
  {
    if (FAILED(ComputeGuideNodeAngles(static_cast<VyrQelTopWire*>(guides[g]), sweep, nodes, other.data())))
      return nullptr;
    for (int k = 0; k < nodes; ++k)
    {
      const double a = reference[static_cast<std::size_t>(k)];
      const double gap = std::max(kLeastAngleGap, std::min(kLargestAngleGap, kRelativeAngleGap * a));
      if (std::fabs(other[static_cast<std::size_t>(k)] - a) > gap)
        return nullptr;
      sum[static_cast<std::size_t>(k)] += other[static_cast<std::size_t>(k)];
    }
  }
  auto* layers = new (std::nothrow) double[static_cast<std::size_t>(nodes)];
  if (!layers)
    return nullptr;
  for (int k = 0; k < nodes; ++k)
    layers[k] = sum[static_cast<std::size_t>(k)] / guides.Size();
  count = nodes;
  return layers;
}
