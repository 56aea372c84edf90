// The move-node operator: a node is moved by a displacement in steps of at most half the shortest
// edge ahead, the mesh around it repaired after each step as the update mode asks; the contour of
// a circular hole can be turned as a whole.
#include "VyrQelStMoveNode.h"

#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStMoveNode";
constexpr double kSmallestStepShare = 0.01;  // of the displacement length
// A tangent shorter than this counts as having no direction. The test comes before the division by
// its norm.
constexpr double kTinyNorm = 2.220446049250313e-16;
constexpr int kSwapOfTwoQuads = 6;  // polygon nodes of two quadrangles

const VyrQelStQualityFilter& BadFilter()
{
  static const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
  return filter;
}

// Reloads the evaluator with the elements around the node.
HRESULT LoadAround(VyrQelStQualityEvaluator& evaluator, VyrQelStNode* node, VyrQelStListOfObjects& elements)
{
  // Starting from an empty evaluator matters because it is reused from node to node and from step
  // to step. Elements left from the last load would distort the orientation.
  VYR_TRY(evaluator.Init());
  elements.Reset();
  VYR_TRY(node->GetAllElements(elements));
  for (VyrQelStObject* element : elements)
    VYR_TRY(evaluator.AddElement(element));
  return S_OK;
}

// An edge partition that may be edited by the repair: not optimised yet and topologically optimisable.
bool IsRepairable(const VyrQelStObject* edge)
{
  const VyrIQelStPartition* partition = edge->GetPartition();
  return partition && !partition->IsOptimized() && partition->IsTopoOpimizable();
}

// The edges at each node of a layer list, without repetition, in order.
void EdgesAt(const VyrQelStListOfObjects& nodes, std::vector<VyrQelStEdge*>& edges)
{
  edges.clear();
  for (VyrQelStObject* node : nodes)
  {
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    // An edge between two listed nodes is a son of both, so it is met twice and the search keeps
    // the first. Sons that are not edges are passed over.
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetType() == VyrQelStTypeEdge &&
          std::find(edges.begin(), edges.end(), sons[i]) == edges.end() && IsRepairable(sons[i]))
        edges.push_back(static_cast<VyrQelStEdge*>(sons[i]));
  }
}

// The repair of one object's surroundings: merges, swaps and smoothing in layers, for a number of
// passes. Returns false when an operator could not be made.
class LocalRepair
{
public:
  // The mode is kept by reference and must outlive this object. UpdateMesh ensures it by passing
  // its own parameter, which lives until the repair is finished.
  LocalRepair(VyrIQelStudio* studio, const VyrQelStMoveNode::Mode& mode) : _Studio(studio), _Mode(mode) {}

  // Each pass merges, then swaps, then smooths, so that the smoothing works on the final
  // connections of that pass. A pass that changes nothing ends the loop early, since the total
  // then stays the same.
  bool Run(VyrQelStObject* object, VyrIQelStPartition* partition)
  {
    // The same repair serves several objects in turn, so the layers gathered for the last one must
    // not be used for this one.
    _Stale = true;
    for (int pass = 0; pass < _Mode._Passes; ++pass)
    {
      const int before = Total();
      // A partition restricted to simplices gets no merge, because joining two triangles would
      // bring in a quadrangle.
      if (_Mode._MergeLayers && !partition->IsSimplexOnly() && !Merge(object))
        return false;
      if (_Mode._SwapLayers && !Swap(object))
        return false;
      // The number of passes left picks the smoothing method. With three passes it is 2, 1 and 0,
      // which gives SmartLaplacian, Gradient and SmartLaplacian, so a full run ends on
      // SmartLaplacian.
      if (_Mode._SmoothingLayers && !Smooth(object, partition, _Mode._Passes - pass - 1))
        return false;
      if (Total() == before)
        break;
    }
    return true;
  }

  int Total() const { return _Merges + _Swaps + _Smoothings; }

private:
  // Gathers the node layers around the object again, but only after a merge or swap has changed
  // the connections. Smoothing moves nodes without changing who is connected to whom, so it does
  // not make the lists stale.
  void Refresh(VyrQelStObject* object)
  {
    if (!_Stale)
      return;
    _Stale = false;
    _MergeNodes.Reset();
    _SwapNodes.Reset();
    _SmoothNodes.Reset();
    if (_Mode._MergeLayers)
      object->GetLayerNodes(_Mode._MergeLayers, _MergeNodes, nullptr, 0, nullptr);
    if (_Mode._SwapLayers)
      object->GetLayerNodes(_Mode._SwapLayers, _SwapNodes, nullptr, 0, nullptr);
    // The depth is one less than the setting, so a setting of 1 asks for depth 0. Zero never gets
    // here, which keeps the depth from turning negative.
    if (_Mode._SmoothingLayers)
      object->GetLayerNodes(_Mode._SmoothingLayers - 1, _SmoothNodes, nullptr, 0, nullptr);
  }

  // Tries the edges of the merge layers one after the other. The operator is built at the first
  // use and kept for later passes and objects.
  bool Merge(VyrQelStObject* object)
  {
    if (!_Merge)
      _Merge = std::make_unique<VyrQelStMerge>(_Studio, VyrQelStOperatorModeOptimization);
    Refresh(object);
    std::vector<VyrQelStEdge*> edges;
    EdgesAt(_MergeNodes, edges);
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
      // An accepted change removes edges: each listed edge is looked up again before it is tried.
      if (!StillThere(edges[i]))
        continue;
      _Merge->SetObject(edges[i]);
      // GeometricalStatus runs the topological check itself. Regularity and smoothing are switched
      // off, so a merge here is judged on orientation and quality and moves no node.
      if (_Merge->GeometricalStatus(0, 1, 1, &BadFilter(), 0) != VyrQelStOpValid)
        continue;
      // Set before Execute, so that the layers are gathered again even if the change fails
      // halfway.
      _Stale = true;
      int count = 0;
      if (SUCCEEDED(_Merge->Execute(count, nullptr)))
        _Merges += count;
    }
    return true;
  }

  bool Swap(VyrQelStObject* object)
  {
    if (!_Swap)
      _Swap = std::make_unique<VyrQelStSwap>(_Studio, VyrQelStOperatorModeOptimization);
    Refresh(object);
    std::vector<VyrQelStEdge*> edges;
    EdgesAt(_SwapNodes, edges);
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
      if (!StillThere(edges[i]))
        continue;
      _Swap->SetObject(edges[i]);
      // The order counts: the topological check comes before the polygon's node count is read, and
      // the costlier geometry and quality checks come last. A swap between two quadrangles is left
      // out.
      if (_Swap->TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          _Swap->GetInfos()._NbPolygonNodes == kSwapOfTwoQuads || _Swap->GeometricalStatus() != VyrQelStOpValid ||
          !_Swap->QualityStatus(0))
        continue;
      _Stale = true;
      int done = 0;
      if (SUCCEEDED(_Swap->Execute(done, nullptr)))
        _Swaps += done;
    }
    return true;
  }

  bool Smooth(VyrQelStObject* object, VyrIQelStPartition* partition, int passesLeft)
  {
    if (!_Smooth)
      _Smooth = std::make_unique<VyrQelStSmooth>(_Studio);
    Refresh(object);
    const auto mode = passesLeft % 2 == 0 ? VyrQelStQualityEvaluator::SmartLaplacian : VyrQelStQualityEvaluator::Gradient;
    // The loop runs over its own copy of the list, which stays the same whatever happens to the
    // member.
    const VyrQelStListOfObjects nodes(_SmoothNodes);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      const VyrIQelStPartition* own = node->GetPartition();
      // Layers can reach into other partitions. Their nodes are moved only if that partition is
      // not yet optimised and may be smoothed, while the object's own partition passes because
      // UpdateMesh has prepared its flags.
      if (own && own != partition && (own->IsOptimized() || !own->IsSmoothable()))
        continue;
      _Smooth->SetObject(node);
      if (_Smooth->TopologicalStatus() != VyrQelStOpTopologicallyInvalid &&
          _Smooth->GeometricalStatus(mode) == VyrQelStOpValid)
        _Smoothings += _Smooth->Execute(0);
    }
    return true;
  }

  // Whether the edge is still one of its nodes' sons: the edges listed before a change may be gone.
  bool StillThere(VyrQelStEdge* edge) const
  {
    // The nodes are asked rather than the edge, since the edge may no longer exist. Merges and
    // swaps remove edges but leave the layer nodes, so the lists can still be walked.
    for (const VyrQelStListOfObjects* list : {&_MergeNodes, &_SwapNodes})
      for (VyrQelStObject* node : *list)
        if (node->IsASon(edge))
          return true;
    return false;
  }

  VyrIQelStudio* _Studio;
  const VyrQelStMoveNode::Mode& _Mode;
  std::unique_ptr<VyrQelStMerge> _Merge;
  std::unique_ptr<VyrQelStSwap> _Swap;
  std::unique_ptr<VyrQelStSmooth> _Smooth;
  VyrQelStListOfObjects _MergeNodes{10};
  VyrQelStListOfObjects _SwapNodes{10};
  VyrQelStListOfObjects _SmoothNodes{10};
  bool _Stale = true;
  int _Merges = 0;
  int _Swaps = 0;
  int _Smoothings = 0;
};
}  // namespace

VyrQelStMoveNode::VyrQelStMoveNode(VyrIQelStudio* studio)
    : _Elements(std::make_unique<VyrQelStListOfObjects>(10)), _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(studio);
}

VyrQelStMoveNode::~VyrQelStMoveNode()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  _Evaluator.reset();
  _Studio = nullptr;
}

// Starts a new move by forgetting the status and margin of the last node. The distance already
// covered is reset by SetDisplacement instead, so both calls are needed before each move.
void VyrQelStMoveNode::SetObject(VyrQelStNode* node)
{
  _Node = node;
  _Status = VyrQelStOpNotComputed;
  _MarginKnown = 0;
}

// Splits the vector into a length and a unit direction: (0, 3, 4) gives 5 and (0, 0.6, 0.8). A
// zero vector gives a zero direction, and Execute then moves nothing. The status is not reset
// here, so a displacement set after GeometricalStatus is judged only after a new SetObject.
void VyrQelStMoveNode::SetDisplacement(const double displacement[3])
{
  _Length = VyrMathVector(displacement).Norm();
  for (int k = 0; k < 3; ++k)
    _Direction[k] = _Length > 0.0 ? displacement[k] / _Length : 0.0;
  _Moved = 0.0;
}

VyrQelStMoveNode::OpStatus VyrQelStMoveNode::TopologicalStatus()
{
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  _Status = _Node && _Node->IsExternal() ? VyrQelStOpTopologicallyInvalid : VyrQelStOpTopologicallyValid;
  return _Status;
}

// Finds the shortest edge at the node that does not point backwards from the displacement. With
// edges of length 4 ahead and 3 behind, the margin is 4. _MarginKnown stays 0 when no edge
// qualifies, and _Margin must not be read then.
void VyrQelStMoveNode::ComputeMargin()
{
  _MarginKnown = 0;
  if (!_Node)
    return;
  short n = 0;
  VyrQelStObject** sons = _Node->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    if (!sons[i] || sons[i]->GetType() != VyrQelStTypeEdge)
      continue;
    const auto* edge = static_cast<const VyrQelStEdge*>(sons[i]);
    double unit[3] = {0.0, 0.0, 0.0};
    const double length = edge->Direction(unit);
    double cosine = unit[0] * _Direction[0] + unit[1] * _Direction[1] + unit[2] * _Direction[2];
    // The direction belongs to the edge and runs towards its end node. It is reversed when the
    // moving node is that end, so that the cosine is measured looking away from the node.
    if (edge->GetEndNode() == _Node)
      cosine = -cosine;
    if (cosine < 0.0)
      continue;
    // _Margin may still hold the value of an earlier step, so the first edge found replaces it
    // without comparison.
    if (!_MarginKnown || length < _Margin)
      _Margin = length;
    _MarginKnown = 1;
  }
}

// Tries the whole displacement at once on the evaluator's record of the node and compares the
// orientation of the elements before and after. The answer is kept until SetObject is called
// again.
VyrQelStMoveNode::OpStatus VyrQelStMoveNode::GeometricalStatus()
{
  if (_Status >= VyrQelStOpGeometricallyInvalid || _Status == VyrQelStOpTopologicallyInvalid)
    return _Status;
  if (_Status == VyrQelStOpNotComputed && _Node && _Node->IsExternal())
    return _Status = VyrQelStOpTopologicallyInvalid;
  _Status = VyrQelStOpGeometricallyInvalid;
  if (!_Studio || !_Node || !_Evaluator)
    return _Status;

  int oriented = 0;
  double before = 1.0;
  if (FAILED(LoadAround(*_Evaluator, _Node, *_Elements)) ||
      FAILED(_Evaluator->ComputeOrientation(oriented, before, 1)))
    return _Status;

  // A frozen node is not displaced, so its elements are compared with themselves as they stand.
  if (!_Node->IsFrozen())
  {
    const int index = _Evaluator->Find(_Node);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
    const VyrQelPointOnSupport* position = _Node->GetPosition();
    if (index < 0 || !records || !position)
      return _Status;
    VyrQelStQualityEvaluator::QENode* record = &records[index];
    if (FAILED(_Evaluator->SetPoint(record, position)) || !record->_Point)
      return _Status;
    _Studio->ActivateSupport(_Node->GetPartition());
    record->_Point->Displace(_Direction, _Length, nullptr, VyrQelPointOnSupport::Geodesic);
    // Passes the displaced point on to the evaluator, so that the second orientation is computed
    // with the node in its new place.
    if (FAILED(_Evaluator->MoveNode(record->_Point, record)))
      return _Status;
  }

  double after = 1.0;
  // Well oriented elements are accepted outright. Otherwise the worst value may grow only within
  // the tolerance: if that were 0.5, going from 0.4 to 0.7 would pass since 0.35 is at most 0.4,
  // while going to 0.9 would not.
  if (SUCCEEDED(_Evaluator->ComputeOrientation(oriented, after, 1)) &&
      (oriented || after * _OrientationTolerance <= before))
    _Status = VyrQelStOpValid;
  return _Status;
}

// Moves the node in steps and returns 1 if at least one was made. Only a topological refusal stops
// it, so a caller that wants the geometry respected must call GeometricalStatus first, as
// RotateMeshAroundHole does.
int VyrQelStMoveNode::Execute()
{
  if (_Status == VyrQelStOpNotComputed)
  {
    _Status = VyrQelStOpTopologicallyInvalid;
    if (_Node && _Node->IsExternal())
      return 0;
    _Status = VyrQelStOpTopologicallyValid;
  }
  if (_Status == VyrQelStOpTopologicallyInvalid || !_Node)
    return 0;

  double start[3] = {0.0, 0.0, 0.0};
  _Node->GetCoordinates(start);
  const int wasFrozen = _Node->IsFrozen();
  // The node is frozen while it is being moved, so that the repair between steps does not shift
  // it. It is thawed at the end only if it was free before.
  _Node->Freeze(0);

  int result = 0;
  // _Moved survives between calls, so running Execute again after a complete move adds nothing.
  if (_Length > _Moved)
  {
    double step = _Length;
    // The step can only shrink. For a length of 10 and margins of 8, 6 and 6 the steps are 4, 3
    // and 3. Once a step is down to a hundredth of the length, here 0.1, it is still made, but the
    // loop then ends and the move may stay incomplete.
    while (step > kSmallestStepShare * _Length)
    {
      if (_Evaluator)
        LoadAround(*_Evaluator, _Node, *_Elements);
      ComputeMargin();
      // Half the shortest edge ahead keeps the node from reaching its neighbour in one step, which
      // would flatten the elements between them. The margin is measured again each time because
      // the last step and its repair changed the edges.
      if (_MarginKnown)
        step = std::min(step, 0.5 * _Margin);
      // Cuts the last step to the distance that remains, so the node does not overshoot.
      if (_Moved + step > _Length)
        step = _Length - _Moved;

      if (_Studio)
        _Studio->ActivateSupport(_Node->GetPartition());
      _Node->TrackerCheck();
      const VyrQelPointOnSupport* position = _Node->GetPosition();
      // The node's position is read-only here, so the displacement is made on a clone and handed
      // back through SetPosition. Without a position the move ends with what has been achieved.
      std::unique_ptr<VyrQelPointOnSupport> clone(position ? position->Clone() : nullptr);
      if (!clone)
        break;
      _Node->ComputePosition(clone.get(), 0);
      clone->Displace(_Direction, step, nullptr, VyrQelPointOnSupport::Geodesic);
      _Node->SetPosition(clone.get());
      clone.reset();

      _Moved += step;
      result = 1;
      if (_UpdateMode._SmoothingLayers || _UpdateMode._SwapLayers || _UpdateMode._MergeLayers)
        UpdateMesh(_Studio, _Node, _UpdateMode);
      if (_Moved >= _Length)
        break;
    }
  }

  if (!wasFrozen)
    _Node->UnFreeze();
  double end[3] = {0.0, 0.0, 0.0};
  _Node->GetCoordinates(end);
  // The achieved move is the difference of the coordinates, not the sum of the steps. It differs
  // from the displacement asked for when the path follows a curved support or stops early.
  for (int k = 0; k < 3; ++k)
    _Achieved[k] = end[k] - start[k];
  return result;
}

// Asks the evaluator which way the node would best go, without moving it. The Laplacian and
// Gradient modes fill direction and value; with another mode only the characteristic length is
// given and the two others keep what the caller put there.
HRESULT VyrQelStMoveNode::GetBestDirection(double direction[3], double& value, double& caracteristicLength,
                                           VyrQelStQualityEvaluator::SmoothMode mode)
{
  if (!_Node || !_Evaluator)
    return VYR_FAIL("the node to move or its evaluator is missing");
  _Elements->Reset();
  // Gathered once ahead of LoadAround, so that a node without elements is reported with its own
  // message.
  _Node->GetAllElements(*_Elements);
  if (_Elements->GetNumberOf() == 0)
    return VYR_FAIL("the node to move bears no element");
  VYR_TRY(LoadAround(*_Evaluator, _Node, *_Elements));
  _Evaluator->GetCaracteristicLength(caracteristicLength, nullptr);
  const int index = _Evaluator->Find(_Node);
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
  if (index < 0 || !records)
    return VYR_FAIL("the evaluator holds no record of the node to move");
  VyrQelStQualityEvaluator::QENode* record = &records[index];
  VYR_TRY(_Evaluator->SetPoint(record, _Node->GetPosition()));
  if (mode == VyrQelStQualityEvaluator::Laplacian)
  {
    _Evaluator->ComputeLaplacian(record, direction, value);
    return S_OK;
  }
  if (mode == VyrQelStQualityEvaluator::Gradient)
  {
    double scratch = 0.0;
    _Evaluator->ComputeGradient(record, direction, value, scratch);
  }
  return S_OK;
}

int VyrQelStMoveNode::UpdateMesh(VyrIQelStudio* studio, VyrQelStObject* object, Mode mode)
{
  if (!studio || !object)
    return 0;
  VyrQelStListOfObjects objects(1);
  objects.Add(object);
  return UpdateMesh(studio, objects, mode);
}

// Repairs the mesh around each object in turn and returns the number of merges, swaps and
// smoothings made. Freeze states and partition flags are changed for the repair and then put back.
// Zero can mean that nothing needed changing or that the repair could not run.
int VyrQelStMoveNode::UpdateMesh(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, Mode mode)
{
  if (!studio || objects.GetNumberOf() == 0)
    return 0;

  // The given objects are shielded (or freed) for the repair, and get their state back at the end.
  std::vector<int> frozen;
  frozen.reserve(static_cast<std::size_t>(objects.GetNumberOf()));
  for (VyrQelStObject* object : objects)
  {
    frozen.push_back(object->IsFrozen());
    if (mode._Freeze)
      object->Freeze(0);
    else
      object->UnFreeze();
  }

  // One repair for all the objects lets its operators be reused and its counts add up over the
  // whole list.
  LocalRepair repair(studio, mode);
  bool made = true;
  for (VyrQelStObject* object : objects)
  {
    VyrIQelStPartition* partition = object->GetPartition();
    if (!partition)
      continue;
    // The repair skips the edges of an optimised partition, and smoothing needs a smoothable one.
    // Both flags are lifted for this object alone and restored straight after Run, before its
    // result is tested, so that a failed run restores them too.
    const int wasOptimized = partition->IsOptimized();
    const int wasSmoothable = partition->IsSmoothable();
    if (wasOptimized)
      partition->UnOptimized();
    if (mode._SmoothingLayers && !wasSmoothable)
      partition->SetSmoothable(1, 0);
    made = repair.Run(object, partition);
    if (wasOptimized)
      partition->Optimized();
    if (mode._SmoothingLayers && !wasSmoothable)
      partition->SetSmoothable(0, 0);
    if (!made)
      break;
  }

  // The states were stored in list order, so entry i belongs to object i. This holds because the
  // list is not changed in between.
  for (int i = 0; i < objects.GetNumberOf(); ++i)
  {
    if (frozen[static_cast<std::size_t>(i)])
      objects[i]->Freeze(0);
    else
      objects[i]->UnFreeze();
  }
  return made ? repair.Total() : 0;
}

// Tells whether the node lies on the contour of a circular hole. The partition must be a curve
// with exactly one son and no father before the recognition services are asked, and a failed
// service call counts as no.
unsigned char VyrQelStMoveNode::IsRotateMeshAroundHole(VyrQelStNode* node)
{
  VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
  if (!partition || partition->GetDimension() != 1 || partition->GetNumberOfSons() != 1 ||
      partition->GetNumberOfFathers() != 0)
    return 0;
  VyrIQelStudio* studio = partition->GetStudio();
  VyrIQelFeatureRecognitionServices* services = studio ? studio->GetFeatureRecognitionServices() : nullptr;
  if (!services)
    return 0;
  VyrRawCollint tags;
  tags.Append(static_cast<int>(partition->GetTag()));
  bool hole = false;
  bool circular = false;
  double perimeter = -1.0;
  double diameter = -1.0;
  // The hole test comes first, and the circular test is made only if it succeeds. The perimeter
  // and diameter are required by the call but not used.
  if (FAILED(services->IsHoleContour(tags, hole)) || !hole)
    return 0;
  if (FAILED(services->IsCircularHole(tags, circular, perimeter, diameter)) || !circular)
    return 0;
  return 1;
}

// Turns the contour by sliding each node the same distance along its own tangent. The distance is
// the part of the displacement that follows the tangent at the given node. S_FALSE means that
// there was nothing to turn, and movedNodes is emptied first in every case.
HRESULT VyrQelStMoveNode::RotateMeshAroundHole(VyrQelStNode* node, const double displacement[3],
                                               VyrQelStListOfObjects& movedNodes)
{
  movedNodes.Reset();
  if (!node)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = node->GetPartition();
  if (!partition || !IsRotateMeshAroundHole(node))
    return E_UNEXPECTED;
  VyrQelStListOfObjects nodes(10);
  partition->GetComposition(VyrQelStTypeNode, nodes);
  if (nodes.GetNumberOf() == 0)
    return S_FALSE;
  const VyrQelPointOnSupport* position = node->GetPosition();
  if (!position)
    return E_UNEXPECTED;
  double along[3] = {0.0, 0.0, 0.0};
  if (FAILED(position->EvalDirection(along)))
    return E_UNEXPECTED;
  const double norm = VyrMathVector(along).Norm();
  if (norm < kTinyNorm)
    return S_FALSE;
  double signedLength = 0.0;
  // Projects the displacement on the unit tangent. For (3, 4, 0) and a tangent (2, 0, 0) the
  // result is 3, and a contour node with tangent (0, 5, 0) then gets the move (0, 3, 0). A
  // negative result turns the contour the other way.
  for (int k = 0; k < 3; ++k)
    signedLength += displacement[k] * along[k] / norm;

  // The nodes that can slide, each with its own move along its tangent.
  std::vector<std::pair<VyrQelStNode*, std::array<double, 3>>> moves;
  for (VyrQelStNode* contourNode : VyrTyped<VyrQelStNode>(nodes))
  {
    const VyrQelPointOnSupport* point = contourNode->GetPosition();
    double tangent[3] = {0.0, 0.0, 0.0};
    // A node without a position or a usable tangent is left out and stays in place, without
    // stopping the others.
    if (!point || FAILED(point->EvalDirection(tangent)))
      continue;
    const double length = VyrMathVector(tangent).Norm();
    if (length < kTinyNorm)
      continue;
    moves.push_back({contourNode, {signedLength * tangent[0] / length, signedLength * tangent[1] / length,
                                   signedLength * tangent[2] / length}});
  }
  // All the moves are checked before the first is made, so a refusal leaves the contour as it was.
  // Each node is tested with its neighbours still in their old places.
  for (auto& [contourNode, vector] : moves)
  {
    SetObject(contourNode);
    SetDisplacement(vector.data());
    if (GeometricalStatus() != VyrQelStOpValid)
      return VYR_FAIL("moving a contour node would make the faces invalid");
  }
  for (auto& [contourNode, vector] : moves)
  {
    // The node is selected again because the checking loop left the operator on the last one. This
    // also resets the status and the distance covered, so Execute starts from zero.
    SetObject(contourNode);
    SetDisplacement(vector.data());
    Execute();
    movedNodes.Add(contourNode);
  }
  return S_OK;
}
