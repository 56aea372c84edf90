// The acceptance of a walked recombination: the regularity, the rotating quadrangles and the quality
// of the work studio before and after, the status that follows from them, and the path smoothing.
#include "VyrQelStRecombineTrias.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStRecombinationPath.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStTools.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double kLambdaFloor = 0.07;
// Same rule for omicron: a value of 0.20 before the walk allows 0.205 after it, and 0.10 allows
// 0.15.
constexpr double kOmicronFloor = 0.15;
constexpr double kGrowth = 1.025;
constexpr int kSmoothingLayers = 3;
constexpr int kMaxSmoothingsOfANode = 20;

// Path positions from both ends towards the middle: 0, last, 1, last - 1, ...
std::vector<int> FromBothEnds(int count)
{
  std::vector<int> order;
  // Five positions give 0, 4, 1, 3, 2, with the middle one entered once. A count of zero gives an
  // empty order.
  for (int low = 0, high = count - 1; low <= high; ++low, --high)
  {
    order.push_back(low);
    if (high != low)
      order.push_back(high);
  }
  return order;
}

// Whether the one element of an evaluation is a quadrangle with a corner past a straight angle.
bool IsReflexQuadrangle(const VyrQelStQEInfo* infos)
{
  if (infos->_NbElements != 1 || !infos->_Elements)
    return false;
  const VyrQelStQEElement& element = infos->_Elements[0];
  if (element._NbNodes != 4 || !element._Engine)
    return false;
  int count = 0;
  const double* angles = nullptr;
  // Angles are in degrees. When the engine cannot deliver them, the element counts as not reflex.
  if (element._Engine->GetNodesInteriorAngles(0, count, angles) != S_OK || !angles)
    return false;
  return std::any_of(angles, angles + count, [](double angle) { return angle > 180.0; });
}
}  // namespace

// ---- Acceptance --------------------------------------------------------------------------------

int VyrQelStRecombineTrias::Regularity(bool work) const
{
  // Sums the squared irregularity of the path nodes, so that opposite signs do not cancel: -1 and
  // 2 give 5. With the studio's regularity option at 1 or more, each square is multiplied by the
  // node's weight; weights 1 and 3 turn the same values into 13.
  const bool weighted = _Studio->GetOptimizeRegularity() >= 1;
  int sum = 0;
  for (VyrQelStNode* node : _PathNodes)
  {
    // The path holds studio nodes, which are mapped to their copies for the measure after the
    // walk. A node without a copy adds nothing to the sum.
    VyrQelStNode* measured = work && node ? _WorkStudio->FindStNode(static_cast<void*>(node)) : node;
    if (!measured)
      continue;
    int value = 0;
    int weight = 1;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(measured, value, nullptr, weighted ? &weight : nullptr);
    if (!weighted && value != 0)
      sum += value * value;
    else if (weighted && value != 0 && weight != 0)
      sum += weight * value * value;
  }
  return sum;
}

int VyrQelStRecombineTrias::RotatingQuads(bool work) const
{
  int count = 0;
  VyrQelStListOfObjects scratch(10);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*_SpecialNodes))
  {
    VyrQelStNode* measured = work ? _WorkStudio->FindStNode(static_cast<void*>(node)) : node;
    if (!measured)
      continue;
    int first = 0;
    int second = 0;
    int third = 0;
    int fourth = 0;
    scratch.Reset();
    VyrQelStComputeRotatingQuad(measured, scratch, first, second, third, fourth, 0);
    // A special node counts once, however many of the results are set, and the third and fourth do
    // not matter.
    count += first || second ? 1 : 0;
  }
  return count;
}

double VyrQelStRecombineTrias::WorkLambda() const
{
  VyrQelStListOfObjects edges(static_cast<int>(std::max(10u, _WorkStudio->GetNumberOf(VyrQelStTypeEdge))));
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
  {
    VyrQelStListOfObjects own(10);
    part->GetComposition(VyrQelStTypeEdge, own);
    edges.Add(own);
  }
  int nbEdges = 0;
  int below = 0;
  int above = 0;
  double mean = 0.0;
  double lambda = 0.0;
  VyrQelStAnalyzeMesh::ComputeMeshLambda(edges, _WorkStudio->GetMeshSize(), _WorkStudio->GetMinMeshSize(1),
                                         _WorkStudio->GetMaxMeshSize(1), nbEdges, below, above, mean, lambda,
                                         _WorkStudio->GetSizeMap());
  return lambda;
}

double VyrQelStRecombineTrias::WorkOmicron() const
{
  double omicron = 0.0;
  VyrQelStAnalyzeMesh::ComputeOmicron(_WorkStudio, nullptr, omicron);
  return omicron;
}

int VyrQelStRecombineTrias::WorkFacesInError(int* reflex) const
{
  VyrQelStQualityEvaluator evaluator(_WorkStudio);
  int count = 0;
  if (reflex)
    *reflex = 0;
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
    for (VyrQelStObject* face = part->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      // Starting afresh for each face keeps one element in the evaluation, which
      // IsReflexQuadrangle requires.
      evaluator.Init();
      // A face that cannot be evaluated enters neither the error count nor the reflex count.
      if (FAILED(evaluator.AddElement(face)) || FAILED(evaluator.Evaluate()))
        continue;
      const VyrQelStQEInfo* infos = evaluator.GetInfos();
      if (!infos)
        continue;
      count += infos->_NbBad;
      if (reflex && IsReflexQuadrangle(infos))
        ++*reflex;
    }
  return count;
}

void VyrQelStRecombineTrias::MeasureBefore()
{
  _OmicronBefore = WorkOmicron();
  _ErrorsBefore = WorkFacesInError(&_ReflexBefore);
  _LambdaBefore = WorkLambda();
  // Regularity is read from the studio, which the walk leaves alone, while the three measures
  // above come from the still unwalked copy.
  _RegularityBefore = Regularity(false);
  if (_Studio->GetOptimizeRegularity() >= 1)
    _RotatingBefore = RotatingQuads(false);
}

bool VyrQelStRecombineTrias::QualityTestPasses()
{
  _LambdaAfter = WorkLambda();
  // Written as a negated acceptance, so a lambda that is not a number fails both comparisons and
  // is refused.
  if (!(_LambdaAfter <= kLambdaFloor || _LambdaAfter <= kGrowth * _LambdaBefore))
    return false;
  _OmicronAfter = WorkOmicron();
  if (!(_OmicronAfter <= kOmicronFloor || _OmicronAfter <= kGrowth * _OmicronBefore))
    return false;
  _ErrorsAfter = WorkFacesInError(&_ReflexAfter);
  // A quadrangle that turns back at a corner is no element at all: the count in error must not
  // trade a poor triangle for one.
  return _ErrorsAfter <= _ErrorsBefore && _ReflexAfter <= _ReflexBefore;
}

// Judges the walked copy, running the walk first if that has not happened. Regularity is tested
// before quality, and smoothing is a second chance for a path that fails on quality.
VyrQelStOpStatus VyrQelStRecombineTrias::GeometricalStatus(int regularity, int, int quality)
{
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status < VyrQelStOpTopologicallyValid)
    return _Status;
  _Status = VyrQelStOpGeometricallyInvalid;
  if (!_Studio || !_WorkStudio || !_Path)
    return _Status;

  if (regularity)
  {
    _RegularityAfter = Regularity(true);
    if (_Studio->GetOptimizeRegularity() < 1)
    {
      // Without the regularity option an equal sum passes and just an increase is refused.
      if (_RegularityAfter > _RegularityBefore)
        return _Status;
    }
    else
    {
      _RotatingAfter = RotatingQuads(true);
      // With the option the balance must strictly improve, and a rotating quadrangle weighs two.
      // One fewer with a sum higher by 1 gives -1 and passes; higher by 2 gives 0 and is refused.
      if (2 * (_RotatingAfter - _RotatingBefore) + (_RegularityAfter - _RegularityBefore) >= 0)
        return _Status;
    }
  }
  if (!quality)
    return _Status = VyrQelStOpValid;

  if (_Mode == VyrQelStOperatorModeOptimization)
  {
    if (QualityTestPasses())
      return _Status = VyrQelStOpValid;
    // In optimization mode a path that may not be smoothed has no further chance, so the failed
    // quality test is final.
    if (!_Path->_SmoothPath)
      return _Status;
  }
  else if (!_Path->_SmoothPath)
    return _Status = VyrQelStOpValid;

  SmoothingCounters counters;
  // Outside optimization mode smoothing is applied because it was asked for: two passes over the
  // path nodes, with no quality test afterwards.
  if (_Mode != VyrQelStOperatorModeOptimization)
  {
    for (int pass = 0; pass < 2; ++pass)
      if (FAILED(SmoothPath(0, 5, 3, nullptr, counters)))
        return _Status;
    return _Status = VyrQelStOpValid;
  }

  // The layers around every work path node, position by position.
  std::vector<LayerTable> tables;
  for (VyrQelStNode* node : _PathNodes)
  {
    LayerTable table;
    VyrQelStNode* work = node ? _WorkStudio->FindStNode(static_cast<void*>(node)) : nullptr;
    VyrQelStListOfObjects layers(10);
    if (work && SUCCEEDED(work->GetLayerNodes(kSmoothingLayers, layers, nullptr, 0, table._Starts)))
    {
      // The layer search fills the first four starts, and this fifth entry closes the last layer.
      // Layer k then covers the positions from _Starts[k] up to, not including, _Starts[k + 1]:
      // starts of 7 and 19 mean positions 7 to 18.
      table._Starts[4] = layers.GetNumberOf();
      for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(layers))
        table._Nodes.push_back(object);
    }
    // An empty table is stored for a node without a copy as well, which keeps table indices equal
    // to path positions.
    tables.push_back(std::move(table));
  }
  // Both attempts share the counters, so the second one goes on from the moves and failures of the
  // first. Quality is tested after each attempt, and the first pass that satisfies it ends the
  // smoothing.
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    if (FAILED(SmoothPath(1, 4, 0, &tables, counters)))
      return _Status;
    if (QualityTestPasses())
      return _Status = VyrQelStOpValid;
  }
  return _Status;
}

// The counts change meaning with the mode. In mode 0 they are the smoothing layers and passes
// given to the mesh update around each path node; otherwise `countA` limits the layers taken from
// the tables and `countB` is not read.
HRESULT VyrQelStRecombineTrias::SmoothPath(int mode, int countA, int countB, const std::vector<LayerTable>* tables,
                                           SmoothingCounters& counters)
{
  if (!_WorkStudio || !_Path)
    return E_INVALIDARG;
  const std::vector<int> order = FromBothEnds(static_cast<int>(_PathNodes.size()));
  if (mode == 0)
  {
    VyrQelStMoveNode::Mode update;
    update._Passes = countB;
    update._SmoothingLayers = countA;
    for (int position : order)
    {
      VyrQelStNode* node = _PathNodes[static_cast<std::size_t>(position)];
      // Both the studio node and its copy must be free, as the copy can be frozen for the walk
      // alone.
      if (!node || node->IsFrozen())
        continue;
      VyrQelStNode* work = _WorkStudio->FindStNode(static_cast<void*>(node));
      if (work && !work->IsFrozen())
        VyrQelStMoveNode::UpdateMesh(_WorkStudio, work, update);
    }
    return S_OK;
  }
  if (!tables)
    return S_OK;
  if (!_Smooth)
    _Smooth = std::make_unique<VyrQelStSmooth>(_WorkStudio);
  // The layers of neighbouring path positions overlap, so most nodes are tried several times
  // with few of their elements moved in between: the ratings of unchanged elements are kept.
  // Only nodes move during the pass, so the partitions' smoothing verdicts are kept too.
  _Smooth->KeepRatings();
  // The layer is the outer loop: one layer is smoothed around the whole path, from both ends
  // towards the middle, before the next one out is touched.
  for (int layer = 0; layer < countA && layer < 4; ++layer)
    for (int position : order)
    {
      if (position >= static_cast<int>(tables->size()))
        continue;
      const LayerTable& table = (*tables)[static_cast<std::size_t>(position)];
      if (table._Nodes.empty())
        continue;
      for (int i = table._Starts[layer]; i < table._Starts[layer + 1] && i < static_cast<int>(table._Nodes.size()); ++i)
      {
        VyrQelStNode* node = table._Nodes[static_cast<std::size_t>(i)];
        const VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
        if (!node || node->IsFrozen() || !partition || partition->IsFrozen() || !partition->IsSmoothable())
          continue;
        const auto counter = counters._Counts.find(node);
        // A negative count marks a node that failed the topological test and is left out from then
        // on. A positive one must exceed 20 to stop the node, so its twenty-first move is the
        // last.
        if (counter != counters._Counts.end() && (counter->second < 0 || counter->second > kMaxSmoothingsOfANode))
          continue;
        // A node that could not be improved is not tried again until a move nearby takes it out of
        // this set.
        if (counters._Unmoved.count(node))
          continue;
        _Smooth->SetObject(node);
        if (_Smooth->TopologicalStatus() != VyrQelStOpTopologicallyValid)
        {
          counters._Counts[node] = -1;
          continue;
        }
        if (_Smooth->GeometricalStatus(VyrQelStQualityEvaluator::SmartLaplacian) != VyrQelStOpValid)
        {
          counters._Unmoved.insert(node);
          continue;
        }
        _Smooth->Execute(0);
        ++counters._Counts[node];
        // The node's move changes the elements of every node it shares one with.
        int count = 0;
        const VyrQelStQualityEvaluator::QENode* around = _Smooth->GetQualityEvaluator()->GetQENodes(count);
        for (int k = 0; around && k < count; ++k)
          counters._Unmoved.erase(around[k]._Node);
      }
    }
  return S_OK;
}
