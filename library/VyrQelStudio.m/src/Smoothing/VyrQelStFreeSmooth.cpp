// Free smoothing: nodes move in a work studio (a studio of studios over the given one) where the
// constraints to relax are gone, within the deviations allowed from constraint curves, from the
// surface and along the free contours; the accepted positions are written back.
#include "VyrQelStFreeSmooth.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStEdge.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStStack.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
// Limits on the calls to SmoothStepByStep in one phase. Propagation can put nodes back on the
// stack, so an empty stack alone is no sure end. A contour of 40 nodes gets at most 600 calls, and
// a surface or constraint phase over 1000 nodes at most 3000.
constexpr int kBoundaryCallsPerNode = 15;
constexpr int kCallsPerNode = 3;
constexpr double kProjectionToleranceRatio = 5.0;  // of the geometric tolerance
constexpr double kNoProgressiveRatio = 0.57;       // of the mesh size
constexpr int kProgressiveSteps = 5;

// The answers travel as an HRESULT, where Stop equals S_OK and Skipped equals S_FALSE. None is
// negative, so FAILED does not notice them and the caller must compare with these names.
enum StepAnswer : int
{
  Stop = 0,
  Skipped = 1,
  Smoothed = 2,
};

using SmoothMode = VyrQelStQualityEvaluator::SmoothMode;

// Filters are passed around as raw pointers, so these live as long as the program. A null filter
// is replaced by a default that depends on the place: kBadFilter when nodes are stacked,
// kBadOrWarningFilter before a node moves and kBadFilter after it has moved.
const VyrQelStQualityFilter kBadFilter{VyrQelStQualityFilter::Bad, 1.0};
const VyrQelStQualityFilter kBadOrWarningFilter{VyrQelStQualityFilter::BadOrWarning, 1.0};
const VyrQelStQualityFilter kAllFilter{VyrQelStQualityFilter::All, 1.0};

// The node of the given studio that a work-studio node stands for.
VyrQelStNode* BaseNode(const VyrQelStObject* node) { return static_cast<VyrQelStNode*>(node->GetExported()); }

// A null set counts as having no warp angle, so callers need not test the pointer first.
bool HasWarpAngle(VyrIQelCriteriaSet* set) { return set && set->HasCriterion("WarpAngle"); }

// Counts the bad elements touching one node, with the criteria of the studio it is given. Export
// calls it for the work node and for its base node and compares the two counts. The scratch list
// is emptied first, so one list can serve many calls. Zero also stands for a node without elements
// or a failed evaluation.
int BadElementsAround(VyrIQelStudio* studio, VyrQelStObject* node, VyrQelStListOfObjects& scratch)
{
  VyrQelStQualityEvaluator evaluator(studio);
  scratch.Reset();
  node->GetAllElements(scratch);
  evaluator.Init();
  for (VyrQelStObject* element : scratch)
    evaluator.AddElement(element);
  if (evaluator.GetInfos()->_NbElements == 0 || FAILED(evaluator.Evaluate()))
    return 0;
  return evaluator.GetInfos()->_NbBad;
}

// Frozen partitions of another dimension answer false here, so nodes on a frozen edge partition
// are not held back by this test.
bool IsFrozenFace(const VyrIQelStPartition* partition)
{
  return partition->GetDimension() == 2 && partition->IsFrozen();
}

// The phase's node tests on the base node: selection, must-be-in and fixed lists.
bool MayMove(const VyrQelStObject* base, VyrQelStListOfObjects& selected, VyrQelStListOfObjects& mustBeIn,
             VyrQelStListOfObjects& fixed)
{
  // An empty selection or must-be-in list means no restriction, whereas the fixed list applies
  // whenever it holds the node. With nothing selected, a contour slice as mustBeIn and an external
  // node in fixed, a slice node may move unless it is that external node.
  if (selected.GetNumberOf() > 0 && !selected.IsInFast(base))
    return false;
  if (mustBeIn.GetNumberOf() > 0 && !mustBeIn.IsInFast(base))
    return false;
  return !fixed.IsInFast(base);
}
}  // namespace

// The lists exist from the start, so SetNodes can be called before or after Initialize. The order
// that matters is Initialize first, then the deviations, _Propagate and _Mode, then one or more
// calls of Execute, and Export last.
VyrQelStFreeSmooth::VyrQelStFreeSmooth()
    : _ExternalNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _NonManifoldNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _ContourNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _SelectedNodes(std::make_unique<VyrQelStListOfObjects>(10))
{
}

VyrQelStFreeSmooth::~VyrQelStFreeSmooth()
{
  for (VyrQelTessCurve* curve : _Curves)
    if (curve)
      curve->Release();
  if (_WorkStudio)
  {
    // The work studio is removed before the reference obtained in Initialize is given up, because
    // the pointer may not be used after Release.
    _WorkStudio->Remove();
    _WorkStudio->Release();
  }
}

// Replaces the earlier selection. The nodes must belong to the given studio and not to the work
// studio, since MayMove looks up the base node. An empty list lifts the restriction.
void VyrQelStFreeSmooth::SetNodes(VyrQelStListOfObjects& nodes)
{
  _SelectedNodes->Reset();
  _SelectedNodes->Add(nodes);
}

// Finds the free contours and builds one closed curve for each. The caller owns both arrays and a
// reference on each curve, also after a failure. On success, edges holds the partitions of contour
// s from starts[s] up to but not including starts[s + 1]. S_FALSE reports that there is no
// contour, with count at zero.
HRESULT VyrQelStFreeSmooth::BuildFreeContours(int& count, VyrQelTessCurve**& curves, int*& starts,
                                              VyrQelStListOfPartitions& edges)
{
  count = 0;
  curves = nullptr;
  starts = nullptr;
  if (!_Studio)
    return E_FAIL;
  edges.Reset();
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() == 1 && partition->GetNumberOfSons() == 1)
      edges.FindOrAdd(partition);
  if (edges.GetNumberOf() == 0)
    return S_FALSE;  // no free contour
  int nbSets = 0;
  int* setStarts = nullptr;
  VYR_TRY(VyrQelExtIStPartition::ComputeSetOfPartition(edges, nbSets, setStarts));
  if (nbSets == 0 || !setStarts)
  {
    delete[] setStarts;
    return S_FALSE;
  }
  // Handed out before the loop, so the caller can free the offsets even when building a curve
  // fails halfway.
  starts = setStarts;
  // The empty parentheses set the pointers to null, so a partly filled array can still be released
  // entry by entry.
  curves = new VyrQelTessCurve*[static_cast<std::size_t>(nbSets)]();
  for (int set = 0; set < nbSets; ++set)
  {
    VyrQelStListOfPartitions ordered(10);
    for (int i = setStarts[set]; i < setStarts[set + 1]; ++i)
      ordered.Add(edges[i]);
    VyrIQelStPartition* ends[2] = {nullptr, nullptr};
    VyrQelExtIStPartition1D::OrderByContinuity(ordered, ends);
    // Each partition runs from the current vertex.
    VyrIQelStPartition* current = ends[0];
    // An orientation tells whether a partition is run from its first vertex (1) or its second
    // (-1). Starting at A, an edge with vertices A, B gets 1 and moves on to B. A next edge with
    // vertices C, B gets -1 and moves on to C.
    std::vector<int> orientations;
    for (VyrIQelStPartition* partition : ordered)
    {
      unsigned int n = 0;
      VyrIQelStPartition** fathers = partition->GetFathers(n);
      int orientation = 0;
      // An edge partition without vertices closes on itself, so there is no vertex to match and
      // its own direction is taken.
      if (n == 0)
        orientation = 1;
      else if (fathers[0] == current)
      {
        orientation = 1;
        current = n > 1 ? fathers[1] : current;
      }
      else if (n > 1 && fathers[1] == current)
      {
        orientation = -1;
        current = fathers[0];
      }
      orientations.push_back(orientation);
    }
    VyrQelTessCurve* curve = nullptr;
    const HRESULT built = VyrQelExtIStPartition1D::BuildGeometry(ordered.GetNumberOf(), ordered.begin(),
                                                                orientations.data(), curve);
    if (FAILED(built) || !curve)
    {
      // The count is cut to the curves already built, so the caller releases those and no more. A
      // failure on set 2 reports a count of 2, for curves 0 and 1.
      count = set;
      return FAILED(built) ? built : E_FAIL;
    }
    curve->SetClose();
    curves[set] = curve;
    // The set's partitions in contour order, for the contour nodes and partitions.
    for (int i = 0; i < ordered.GetNumberOf(); ++i)
      edges.Replace(setStarts[set] + i, ordered[i]);
  }
  count = nbSets;
  return S_OK;
}

// Builds the work studio that Execute smooths and Export writes back. The studio must be of
// dimension 2, and working in space excludes contour partitions. Afterwards the lists of contour,
// non-manifold and external nodes are ready for the phases of Execute.
HRESULT VyrQelStFreeSmooth::Initialize(VyrIQelStudio* studio, unsigned char inSpace, unsigned char contourPartitions)
{
  if (!studio || studio->GetDimension() != 2 || (inSpace && contourPartitions))
    return E_INVALIDARG;
  // The deviations are cleared here, so a caller has to set them after Initialize. Values given
  // earlier would be lost and the matching phases of Execute skipped.
  _ConstraintDeviation = _SurfaceDeviation = _BoundaryDeviation = 0.0;
  _Studio = studio;

  VYR_TRY(VyrQelStServices::NewWorkStudio(_WorkStudio));
  _WorkStudio->Initialize(studio, nullptr);

  int nbContours = 0;
  VyrQelTessCurve** curves = nullptr;
  int* setStarts = nullptr;
  VyrQelStListOfPartitions freeEdges(10);
  const HRESULT built = BuildFreeContours(nbContours, curves, setStarts, freeEdges);
  // The arrays get their owners before the result is tested, so they are freed on each way out.
  // The curves inside are counted references and need their own Release.
  const std::unique_ptr<int[]> releaseStarts(setStarts);
  const std::unique_ptr<VyrQelTessCurve*[]> releaseCurves(curves);
  if (FAILED(built))
  {
    for (int i = 0; curves && i < nbContours; ++i)
      if (curves[i])
        curves[i]->Release();
    return built;
  }
  _NbContours = nbContours;
  for (int i = 0; i < nbContours; ++i)
    _Curves.push_back(curves[i]);

  // Contours by decreasing length, their nodes slice after slice.
  std::vector<double> lengths(static_cast<std::size_t>(nbContours));
  for (int i = 0; i < nbContours; ++i)
    lengths[i] = curves[i]->GetLength(curves[i]->GetNumberOfPoints() - 1);
  std::vector<int> order(static_cast<std::size_t>(nbContours));
  // The sort yields indices and leaves the curves in place. Lengths 4, 9 and 6 give the order 1,
  // 2, 0, so Execute smooths the longest contour first.
  if (nbContours > 0)
    VyrQelSort::SortTab(nbContours, lengths.data(), order.data(), VyrQelSort::Descending);
  // Holds one entry more than there are contours, so a slice is the difference of two neighbours.
  // Slices of 12 and 7 nodes give 0, 12, 19, and the second one covers positions 12 to 18.
  _ContourStarts.assign(1, 0);
  VyrQelStListOfObjects nodes(10);
  for (int rank = 0; rank < nbContours; ++rank)
  {
    const int contour = order[rank];
    const int sliceStart = _ContourNodes->GetNumberOf();
    VyrQelStListOfObjects slice(10);
    for (int i = setStarts[contour]; i < setStarts[contour + 1]; ++i)
    {
      VyrIQelStPartition* edge = freeEdges[i];
      nodes.Reset();
      edge->GetComposition(VyrQelStTypeNode, nodes);
      if (edge->GetNumberOfFathers() == 2)
      {
        unsigned int n = 0;
        edge->GetFathers(n)[1]->GetComposition(VyrQelStTypeNode, nodes);
      }
      for (VyrQelStObject* node : nodes)
        if (!slice.IsInFast(node))
          slice.Add(node);
    }
    _ContourNodes->Add(slice);
    _ContourStarts.push_back(sliceStart + slice.GetNumberOf());
  }

  // With contour partitions, each free contour becomes one edge partition sliding along its curve.
  VyrQelStListOfPartitions contourPartitionsMade(10);
  VyrQelStListOfPartitions imported(10);
  if (contourPartitions)
    for (int contour = 0; contour < nbContours; ++contour)
    {
      auto* partition = new VyrQelExtIStPartition1D();
      partition->SetGeometry(curves[contour]);
      partition->Initialize(_WorkStudio, 0, nullptr, nullptr);
      contourPartitionsMade.Add(partition);
      for (int i = setStarts[contour]; i < setStarts[contour + 1]; ++i)
      {
        VyrIQelStPartition* edge = freeEdges[i];
        // A vertex shared by two edges would otherwise be imported twice. The list is used again
        // further down, to keep these partitions out of the working face.
        if (!imported.IsIn(edge))
        {
          imported.Add(edge);
          partition->ImportFromPartition(edge);
        }
        unsigned int n = 0;
        VyrIQelStPartition** vertices = edge->GetFathers(n);
        for (unsigned int k = 0; k < n; ++k)
          if (!imported.IsIn(vertices[k]))
          {
            imported.Add(vertices[k]);
            partition->ImportFromPartition(vertices[k]);
          }
      }
      partition->Release();
    }
  // From here on the object keeps the contours as node slices and no longer as curves. Emptying
  // the vector keeps the destructor from releasing them a second time.
  for (VyrQelTessCurve* curve : _Curves)
    curve->Release();
  _Curves.clear();

  // One partition takes in what has no counterpart of its own in the work studio: a volume when
  // nodes may leave the surface, otherwise a face bounded by the contour partitions. Since many
  // faces and inner edges end up in the same partition, the borders between them no longer hold
  // their nodes.
  VyrQelExtIStPartition* working = nullptr;
  if (inSpace)
  {
    auto* volume = new VyrQelExtIStPartition3D();
    volume->Initialize(_WorkStudio, 0, nullptr, nullptr);
    working = volume;
  }
  else
  {
    auto* face = new VyrQelExtIStPartition2D();
    std::vector<int> orientations(static_cast<std::size_t>(contourPartitionsMade.GetNumberOf()), 1);
    face->Initialize(_WorkStudio, static_cast<unsigned int>(contourPartitionsMade.GetNumberOf()),
                     contourPartitionsMade.begin(), orientations.data());
    working = face;
  }
  // The creating reference is dropped on each return below, including a failed import.
  const std::unique_ptr<VyrQelExtIStPartition, void (*)(VyrQelExtIStPartition*)> holdWorking(
      working, [](VyrQelExtIStPartition* p) { p->Release(); });

  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    HRESULT result = S_OK;
    // A partition with a counterpart in the work studio is imported into that one. The others go
    // into the working partition, except the free edges and vertices that a contour partition has
    // already taken.
    if (auto* standing = static_cast<VyrQelExtIStPartition*>(_WorkStudio->FindStPartition(partition)))
      result = standing->ImportFromPartition(partition);
    else if (!imported.IsIn(partition))
      result = working->ImportFromPartition(partition);
    if (FAILED(result))
      return result;
  }

  VyrQelStStack* created = nullptr;
  if (FAILED(_Studio->CreateStack(created)) || !created)
    return E_OUTOFMEMORY;
  const std::unique_ptr<VyrQelStStack> stack(created);
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // More than two faces meet along such an edge. Its nodes enter the fixed list of each phase,
    // as do the nodes of partitions with an external specification collected below.
    if (partition->GetDimension() == 1 && partition->GetNumberOfSons() > 2)
    {
      stack->Reset();
      partition->GetAllComposition(VyrQelStTypeNode, *stack);
      _NonManifoldNodes->Add(*stack);
    }
    VyrIQelStSpec* spec = partition->GetActiveSpec();
    if (spec && spec->GetExternal())
    {
      VyrQelStListOfObjects own(10);
      partition->GetComposition(VyrQelStTypeNode, own);
      _ExternalNodes->Add(own);
    }
  }
  return S_OK;
}

// Fills the stack with the nodes of one phase that may move and whose elements pass the filter, so
// that the highest key is popped first. The evaluator computes a trial move without carrying it
// out, so _Mode must be set beforehand. S_FALSE means that there is no node to consider.
HRESULT VyrQelStFreeSmooth::SmoothSortedInit(VyrQelStStack* stack, VyrQelStListOfObjects& mustBeIn,
                                             VyrQelStListOfObjects& fixed, unsigned char byValue,
                                             VyrIQelCriteriaSet* criteriaSet, const VyrQelStQualityFilter* filter)
{
  if (!_WorkStudio || !stack)
    return VYR_FAIL("there is no work studio or stack");
  const int n = static_cast<int>(_WorkStudio->GetNumberOf(VyrQelStTypeNode));
  const int capacity = mustBeIn.GetNumberOf() > 0 ? mustBeIn.GetNumberOf() : n;
  if (capacity == 0)
    return S_FALSE;
  if (!filter)
    filter = &kBadFilter;
  VyrQelStQualityEvaluator evaluator(_WorkStudio);
  if (criteriaSet)
    evaluator.SetCriteriaSet(criteriaSet);

  std::vector<VyrQelStObject*> nodes;
  std::vector<double> keys;
  VyrQelStListOfObjects elements(10);
  for (VyrIQelStPartition* partition = _WorkStudio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // Vertices are left out while constraints are relaxed, so the corners of the constraint curves
    // keep their place.
    if (partition->IsOptimized() || !partition->IsSmoothable() ||
        (_ConstraintDeviation > 0.0 && partition->GetDimension() == 0))
      continue;
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      VyrQelStNode* base = BaseNode(object);
      VyrIQelStPartition* support = _WorkStudio->GetSupport(object);
      if (!support || IsFrozenFace(support))
        continue;
      if (support->IsPostProcessed())
      {
        if (support->GetDimension() == 2)
          continue;
        unsigned int m = 0;
        VyrIQelStPartition** sons = support->GetSons(m);
        bool allDone = m > 0;
        // An edge or vertex node is passed over when all sons of its support are already
        // post-processed. One son still open, or no sons at all, keeps the node in play.
        for (unsigned int k = 0; k < m; ++k)
          allDone = allDone && sons[k]->IsPostProcessed();
        if (allDone)
          continue;
      }
      if (!base || !MayMove(base, *_SelectedNodes, mustBeIn, fixed))
        continue;
      // With a constraint deviation, nodes inside faces and on free edges are left out of the
      // first stack. What stays are mainly nodes on edges between faces, which are the constraints
      // to relax.
      if (_ConstraintDeviation > 0.0 &&
          (support->GetDimension() == 2 || (support->GetDimension() == 1 && support->GetNumberOfSons() == 1)))
        continue;
      elements.Reset();
      object->GetAllElements(elements);
      if (elements.GetNumberOf() == 0)
        continue;
      evaluator.Init();
      for (VyrQelStObject* element : elements)
        evaluator.AddElement(element);
      evaluator.Evaluate();
      if (!VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), filter))
        continue;
      const int index = evaluator.Find(static_cast<VyrQelStNode*>(object));
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
      if (index < 0)
        continue;
      // The record points into the evaluator's own table, so it may be used until the evaluator is
      // set up for the next node.
      VyrQelStQualityEvaluator::QENode* record = &records[index];
      evaluator.SetPoint(record, static_cast<VyrQelStNode*>(object)->GetPosition());
      double direction[3] = {0.0, 0.0, 0.0};
      double value = 0.0;
      double slope = 0.0;
      HRESULT computed = E_FAIL;
      switch (_Mode)
      {
      case VyrQelStQualityEvaluator::Laplacian:
      case VyrQelStQualityEvaluator::SmartLaplacian:
        computed = evaluator.ComputeLaplacian(record, direction, value);
        break;
      case VyrQelStQualityEvaluator::Gradient:
        computed = evaluator.ComputeGradient(record, direction, slope, value);
        break;
      case VyrQelStQualityEvaluator::Offset:
        computed = evaluator.ComputeOffset(record, direction, slope, value);
        break;
      case VyrQelStQualityEvaluator::Gradient3D:
        computed = evaluator.ComputeGradient3D(record, direction, slope, value);
        break;
      default:
        return VYR_FAIL("the smoothing mode is none of the known ones");
      }
      if (FAILED(computed))
        continue;
      const VyrQelStQEInfo* infos = evaluator.GetInfos();
      nodes.push_back(object);
      // The key is either the value of the trial move or a mark for poor quality. Two bad elements
      // with an average of 0.7 give 2.3, and one with 0.2 gives 1.8. As long as averages lie
      // between 0 and 1, the number of bad elements decides first.
      keys.push_back(byValue ? value : infos->_NbBad + (1.0 - infos->_Average));
    }
  }
  std::vector<int> order(keys.size());
  if (!keys.empty())
    VyrQelSort::SortTab(static_cast<int>(keys.size()), keys.data(), order.data(), VyrQelSort::Ascending);
  // Keys 0.2, 1.5 and 0.7 sort to the indices 0, 2, 1 and are pushed as 1, 2, 0. The node with 1.5
  // thus lies at the bottom, where SmoothStepByStep takes its next node. Changing the sort, the
  // push or the pop alone would reverse the priority.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (stack->PushTop(nodes[static_cast<std::size_t>(*it)]) < 0)
      return E_OUTOFMEMORY;
  return S_OK;
}

// Takes one node from the bottom of the stack and tries to move it. Skipped lets the phase go on
// with the next node, while Stop ends the phase.
HRESULT VyrQelStFreeSmooth::SmoothStepByStep(VyrQelStSmooth* smooth, VyrQelStStack* stack,
                                             VyrQelStListOfObjects& mustBeIn, VyrQelStListOfObjects& fixed,
                                             const VyrQelStQualityFilter* filter)
{
  VyrQelStObject* object = stack->PopBottom();
  if (!object)
    return Stop;
  if (object->IsFrozen())
    return Skipped;
  VyrQelStNode* base = BaseNode(object);
  // Tested again although the first stack was already filtered, because propagation can add nodes
  // that never went through SmoothSortedInit.
  if (!base || !MayMove(base, *_SelectedNodes, mustBeIn, fixed))
    return Skipped;
  VyrIQelStPartition* support = _WorkStudio->GetSupport(object);
  if (!support || IsFrozenFace(support))
    return Stop;
  auto* node = static_cast<VyrQelStNode*>(object);
  // The status check refuses a node on a corner of its line, which would leave no evaluator and end
  // the pass: such a node is passed over here.
  if (VyrQelStSitsOnACornerOfItsLine(node))
    return Skipped;
  smooth->SetObject(node);
  // With propagation, earlier moves may have improved the elements around this node since it was
  // stacked. They are evaluated afresh, and a node that no longer passes the filter is left alone.
  if (_Propagate)
  {
    smooth->TopologicalStatus();
    VyrQelStQualityEvaluator* evaluator = smooth->GetQualityEvaluator();
    if (!evaluator)
      return Stop;
    evaluator->Evaluate();
    if (!VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), filter ? filter : &kBadOrWarningFilter))
      return Skipped;
  }
  // The geometrical status comes first, as the move is carried out only when it is valid for the
  // current mode.
  if (smooth->GeometricalStatus(static_cast<SmoothMode>(_Mode)) != VyrQelStOpValid || !smooth->Execute(0))
    return Skipped;
  if (_Propagate)
  {
    VyrQelStQualityEvaluator* evaluator = smooth->GetQualityEvaluator();
    const VyrQelStQualityEvaluator::SmoothInfo* info = smooth->GetSmoothInfo();
    if (!evaluator || !info)
      return Stop;
    // Judged on the quality after the move. When the surroundings no longer pass the filter,
    // nothing is pushed and the propagation dies out here.
    if (!VyrQelStQualityEvaluator::IsSelected(&info->_After, filter ? filter : &kBadFilter))
      return Skipped;
    // Copied by value, so the figures passed on do not change if the evaluator is altered while
    // nodes are pushed.
    VyrQelStQEInfo infos = *evaluator->GetInfos();
    evaluator->PushNode(stack, node, infos, &kAllFilter, 0);
  }
  return Smoothed;
}

// Runs up to three kinds of phase in a fixed order: contours, surface, constraints. A deviation
// above zero switches its phase on, and with none set nothing moves. Positions stay in the work
// studio, so a later call with another mode goes on from where this one ended.
HRESULT VyrQelStFreeSmooth::Execute(VyrIQelCriteriaSet* criteriaSet, const VyrQelStQualityFilter* filter)
{
  if (!_WorkStudio)
    return VYR_FAIL("there is no work studio");
  const int n = static_cast<int>(_WorkStudio->GetNumberOf(VyrQelStTypeNode));
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (VyrQelDebugger* debugger = _WorkStudio->GetDebugger())
  {
    VyrQelDebugOptions options;
    debugger->GetState(options);
    if (options.Trace && print)
      print->TraPrint("Smoothing Gradient  Prop:%d NbVertices:%d NbMaxSmooth:%d\n", _Propagate, n, 3 * n);
  }
  const double start = VyrQelTimer(0);
  VyrQelStSmooth smooth(_WorkStudio);
  if (criteriaSet)
    smooth.SetCriteriaSet(criteriaSet, VyrQelStQualityEvaluator::NoSupport);
  // The test falls back on the work studio's own criteria when none are given. It comes before the
  // first phase, so a refusal leaves the nodes unmoved.
  VyrIQelCriteriaSet* tested = criteriaSet ? criteriaSet : _WorkStudio->GetCriteriaSet();
  if (_SurfaceDeviation > 0.0 && !HasWarpAngle(tested))
    return VYR_FAIL("a surface deviation needs a warp angle criterion");
  // Both deviations feed the same margin. The entry points below set one or the other on an
  // object, not both.
  if (_ConstraintDeviation > 0.0)
    smooth.SetMargin(_ConstraintDeviation);
  if (_BoundaryDeviation > 0.0)
    smooth.SetMargin(_BoundaryDeviation);
  if (_SurfaceDeviation > 0.0)
    smooth.SetOffset(_SurfaceDeviation);
  VyrQelStStack* created = nullptr;
  if (FAILED(_WorkStudio->CreateStack(created)) || !created)
    return VYR_FAIL("the work studio does not create a stack");
  std::unique_ptr<VyrQelStStack> stack(created);

  int smoothed = 0;
  int remaining = 0;
  int total = 0;
  // One phase starts from an empty stack, fills it by priority and takes steps until Stop or the
  // limit. Its result is that of the stacking, so S_FALSE also comes through to the caller.
  auto runPhase = [&](VyrQelStListOfObjects& mustBeIn, VyrQelStListOfObjects& fixed, unsigned char byValue,
                      int limit) -> HRESULT {
    stack->Reset();
    const HRESULT stacked = SmoothSortedInit(stack.get(), mustBeIn, fixed, byValue, criteriaSet, filter);
    if (FAILED(stacked))
      return VYR_FAIL("the nodes of a phase cannot be stacked");
    total += 1 + n;
    int calls = 0;
    for (; calls < limit; ++calls)
    {
      const HRESULT answer = SmoothStepByStep(&smooth, stack.get(), mustBeIn, fixed, filter);
      if (answer == Stop)
        break;
      if (answer == Smoothed)
        ++smoothed;
    }
    // Nodes are counted as remaining when the limit ended the phase. They go into the trace and
    // are not smoothed later.
    if (calls >= limit)
      remaining += stack->GetNumberOfObjects();
    return stacked;
  };

  VyrQelStListOfObjects none(1);
  if (_BoundaryDeviation > 0.0)
  {
    VyrQelStListOfObjects fixed(*_ExternalNodes);
    fixed.Add(*_NonManifoldNodes);
    for (int contour = 0; contour < _NbContours; ++contour)
    {
      VyrQelStListOfObjects slice(10);
      // The slice serves as the must-be-in list, so a contour phase moves nodes of that contour
      // and no others.
      slice.Add(*_ContourNodes, _ContourStarts[contour], _ContourStarts[contour + 1] - _ContourStarts[contour]);
      if (runPhase(slice, fixed, 1, kBoundaryCallsPerNode * slice.GetNumberOf()) != S_OK)
        return VYR_FAIL("the nodes of a contour are not stacked for smoothing");
    }
  }
  if (_SurfaceDeviation > 0.0)
  {
    VyrQelStListOfObjects fixed(*_ExternalNodes);
    fixed.Add(*_NonManifoldNodes);
    // The contour nodes have just been placed within their own deviation, so the surface phase
    // must not move them again.
    if (_BoundaryDeviation > 0.0)
      fixed.Add(*_ContourNodes);
    VYR_TRY(runPhase(none, fixed, 0, kCallsPerNode * n));
  }
  if (_ConstraintDeviation > 0.0)
  {
    VyrQelStListOfObjects fixed(*_ExternalNodes);
    fixed.Add(*_NonManifoldNodes);
    VYR_TRY(runPhase(none, fixed, 1, kCallsPerNode * n));
  }
  stack.reset();
  if (_WorkStudio->GetVerboseMode())
  {
    if (print)
      print->TraPrint("Total Number of Smooths %d  Remaining Smooths %d (%6.2f %%) \n", smoothed, remaining,
                      static_cast<float>(remaining) * 100.0f / (total > 0 ? total : 1));
    if (VyrTrace* perfo = VyrQelTraceServices::_Perfo)
      perfo->TraPrint("Cpu Smoothing : %f \n", VyrQelTimer(0) - start);
  }
  return S_OK;
}

// Writes the work studio back and then settles the positions on the support of the given studio.
// S_FALSE means that the positions were written but the projection was left out, because there is
// no support or it carries an offset.
HRESULT VyrQelStFreeSmooth::Export(unsigned char keepOnlyBetter, unsigned char project, VyrIQelCriteriaSet*)
{
  if (!_Studio || !_WorkStudio)
    return E_UNEXPECTED;
  VyrQelStListOfObjects scratch(10);
  if (keepOnlyBetter)
    for (VyrIQelStPartition* partition = _WorkStudio->GetFirstPartition(); partition; partition = partition->GetNext())
      for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      {
        if (!node->IsModified() || node->IsFrozen())
          continue;
        VyrQelStNode* base = BaseNode(node);
        if (!base)
          return VYR_FAIL("a modified node has no base node");
        // The new position has to leave strictly fewer bad elements. One against two is exported,
        // while two against two keeps the old position. The comparison must come before the
        // export, as it needs the old positions in the given studio.
        if (BadElementsAround(_WorkStudio, node, scratch) < BadElementsAround(_Studio, base, scratch))
          node->SetOutsideGeometry();
        else
          node->Exportable(0);
      }
  VYR_TRY(_WorkStudio->Export(0));

  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  if (!support || support->GetOffset() != 0.0)
    return S_FALSE;
  // A geometric tolerance of 0.01 gives a projection tolerance of 0.05.
  const double tolerance = kProjectionToleranceRatio * _Studio->GetGeometricTolerance();
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      if (!object->IsModified() || object->IsFrozen())
        continue;
      auto* node = static_cast<VyrQelStNode*>(object);
      VyrQelPointOnSupport* position = node->GetPosition();
      if (!position)
        return VYR_FAIL("a modified node has no position");
      // The work is done on a clone, which is then set on the node. The unique pointer deletes the
      // clone at the end of the round, also when it was not set.
      std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
      if (project)
      {
        if (moved->Is2DPointOnSupport())
        {
          moved->ProjectOnGeometry(tolerance, nullptr);
          node->SetPosition(moved.get());
        }
      }
      else
      {
        // Without projection the node keeps its smoothed place in space. The point is still
        // projected, and then the saved coordinates are put back over the projected ones.
        double kept[3];
        moved->GetCoordinates(kept);
        moved->ProjectOnGeometry(tolerance, nullptr);
        moved->SetCoordinates(kept);
        node->SetPosition(moved.get());
      }
      node->SetOutsideGeometry();
    }
  // Runs after the node loop because it reads the marks set there. One marked end is enough to
  // mark the object inside the edge.
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      VyrQelStObject* inner = edge->GetInter();
      if (!inner)
        continue;
      VyrQelStObject** ends = edge->GetFathers();
      if (ends[0]->IsOutsideGeometry() || ends[1]->IsOutsideGeometry())
        inner->SetOutsideGeometry();
    }
  return S_OK;
}

// Relaxes the constraints over the whole studio. The smart Laplacian pass starts from the
// positions the gradient pass left in the work studio. They are exported once, without comparing
// quality, and projected onto the support.
HRESULT VyrQelStFreeSmooth::FreeSmoothing(VyrIQelStudio* studio, unsigned char contourPartitions,
                                          double constraintDeviation, VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio)
    return E_FAIL;
  VyrQelStFreeSmooth free;
  VYR_TRY(free.Initialize(studio, 0, contourPartitions));
  free._ConstraintDeviation = constraintDeviation;
  free._Propagate = 1;
  free._Mode = VyrQelStQualityEvaluator::Gradient;
  VYR_TRY(free.Execute(criteriaSet, nullptr));
  free._Mode = VyrQelStQualityEvaluator::SmartLaplacian;
  VYR_TRY(free.Execute(criteriaSet, nullptr));
  return free.Export(0, 1, criteriaSet);
}

// Lets nodes leave the surface and, with a boundary deviation, the free contours. The mode follows
// from the boundary deviation: 0.5 selects Gradient3D and 0 selects Offset. Nodes are written back
// where they reduce the number of bad elements, and keep their place in space.
HRESULT VyrQelStFreeSmooth::FreeDistorting(VyrIQelStudio* studio, double surfaceDeviation, double boundaryDeviation,
                                           VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio)
    return E_FAIL;
  VyrQelStFreeSmooth free;
  VYR_TRY(free.Initialize(studio, 1, 0));
  free._SurfaceDeviation = surfaceDeviation;
  free._BoundaryDeviation = boundaryDeviation;
  free._Propagate = 1;
  free._Mode = boundaryDeviation > 0.0 ? VyrQelStQualityEvaluator::Gradient3D : VyrQelStQualityEvaluator::Offset;
  free.Execute(criteriaSet, nullptr);
  VYR_TRY(free.Export(1, 0, criteriaSet));
  return S_OK;
}

// Moves nodes off the surface by at most the offset, for the given nodes or, with a null list, for
// the whole studio. Propagation is off, so the nodes stacked at the start are the ones tried.
HRESULT VyrQelStFreeSmooth::FreeOffsetting(VyrIQelStudio* studio, double offset, VyrIQelCriteriaSet* criteriaSet,
                                           VyrQelStListOfObjects* nodes, unsigned char keepOnlyBetter)
{
  if (!studio)
    return E_FAIL;
  VyrQelStFreeSmooth free;
  VYR_TRY(free.Initialize(studio, 1, 0));
  free._SurfaceDeviation = offset;
  free._Propagate = 0;
  if (nodes)
    free.SetNodes(*nodes);
  VyrIQelCriteriaSet* tested = criteriaSet ? criteriaSet : studio->GetCriteriaSet();
  // Leaves with S_FALSE before anything is moved or exported, so the given studio keeps its
  // positions.
  if (!HasWarpAngle(tested))
    return S_FALSE;
  free._Mode = VyrQelStQualityEvaluator::Offset;
  free.Execute(criteriaSet, nullptr);
  VYR_TRY(free.Export(keepOnlyBetter, 0, criteriaSet));
  return S_OK;
}

// Smooths the given nodes in up to four passes, each with its own work studio. The first switch
// asks for the constraint pass, and either of the other two for the surface and boundary pass.
// Each pass exports before the next is initialised, so the next one starts from the improved
// positions. The progressive part repeats both with growing deviations.
HRESULT VyrQelStFreeSmooth::FreeSmooth(VyrIQelStudio* studio, VyrQelStListOfObjects* nodes,
                                       const unsigned char switches[3], const double deviations[3],
                                       unsigned char progressive, unsigned char filtered,
                                       VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio || !nodes || nodes->GetNumberOf() == 0 || !switches || !deviations)
    return E_INVALIDARG;
  // A null filter leaves the defaults of the single steps in force. With filtering, the gradient
  // passes take bad and warning elements and the Laplacian pass takes all.
  const VyrQelStQualityFilter* gradientFilter = filtered ? &kBadOrWarningFilter : nullptr;
  const VyrQelStQualityFilter* laplacianFilter = filtered ? &kAllFilter : nullptr;
  const bool surfacePass = switches[1] || switches[2];

  if (switches[0])
  {
    VyrQelStFreeSmooth free;
    VYR_TRY(free.Initialize(studio, 0, 1));
    free._ConstraintDeviation = deviations[0];
    free._Propagate = 1;
    free.SetNodes(*nodes);
    free._Mode = VyrQelStQualityEvaluator::Gradient;
    VYR_TRY(free.Execute(criteriaSet, gradientFilter));
    free._Mode = VyrQelStQualityEvaluator::SmartLaplacian;
    VYR_TRY(free.Execute(criteriaSet, laplacianFilter));
    VYR_TRY(free.Export(0, 1, criteriaSet));
  }
  if (surfacePass)
  {
    VyrQelStFreeSmooth free;
    VYR_TRY(free.Initialize(studio, 1, 0));
    free._SurfaceDeviation = deviations[1];
    free._BoundaryDeviation = deviations[2];
    free._Propagate = 0;
    free.SetNodes(*nodes);
    free._Mode = VyrQelStQualityEvaluator::Gradient3D;
    free.Execute(criteriaSet, gradientFilter);
    VYR_TRY(free.Export(1, 0, criteriaSet));
  }
  if (!progressive)
    return S_OK;

  const double minSize = studio->GetMinMeshSize(1);
  // With a mesh size of 10 the bound is 5.7. A minimum size of 6 gives no steps, while 5 gives
  // five steps of 1, so a deviation of 0.3 grows from 1.3 to 5.3.
  const int steps = minSize > kNoProgressiveRatio * studio->GetMeshSize() ? 0 : kProgressiveSteps;
  const double step = minSize / kProgressiveSteps;
  if (switches[0])
  {
    VyrQelStFreeSmooth free;
    VYR_TRY(free.Initialize(studio, 0, 1));
    free._Propagate = 1;
    free.SetNodes(*nodes);
    // The same work studio serves all steps, so each one goes on from the positions of the step
    // before. The export after the loop writes the final state once.
    for (int k = 1; k <= steps; ++k)
    {
      free._ConstraintDeviation = deviations[0] + k * step;
      free._Mode = VyrQelStQualityEvaluator::Gradient;
      VYR_TRY(free.Execute(criteriaSet, gradientFilter));
      free._Mode = VyrQelStQualityEvaluator::SmartLaplacian;
      VYR_TRY(free.Execute(criteriaSet, laplacianFilter));
    }
    VYR_TRY(free.Export(0, 1, criteriaSet));
  }
  if (surfacePass)
  {
    VyrQelStFreeSmooth free;
    VYR_TRY(free.Initialize(studio, 1, 0));
    free._Propagate = 1;
    free.SetNodes(*nodes);
    for (int k = 1; k <= steps; ++k)
    {
      // Both deviations grow together, so even one that was given as zero becomes positive at the
      // first step and switches its phase on, provided the minimum size is above zero.
      free._SurfaceDeviation = deviations[1] + k * step;
      free._BoundaryDeviation = deviations[2] + k * step;
      free._Mode = VyrQelStQualityEvaluator::Gradient3D;
      free.Execute(criteriaSet, gradientFilter);
    }
    VYR_TRY(free.Export(1, 0, criteriaSet));
  }
  return S_OK;
}
