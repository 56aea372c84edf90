// Layer condensation: beside a boundary layer (frozen rows of faces along an edge partition), the
// thin transition faces of the row beyond the band are found, grouped into domains, and the band's
// rim nodes are condensed onto the nodes one row further out where the simulation accepts it; then
// short edges of bad faces are collapsed, the row is smoothed and short layer edges are freed.
#include "VyrQelStCondenseLayer.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrListValVyrBoolean.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStCondenseLayerLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStStack.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_set>
#include <vector>

using namespace VyrQelStCondenseLayerLocal;

namespace VyrQelStCondenseLayerLocal
{
// A null object, or one without sons, gives an empty vector.
std::vector<VyrQelStObject*> Sons(const VyrQelStObject* object, int dimension)
{
  std::vector<VyrQelStObject*> sons;
  short n = 0;
  VyrQelStObject** all = object ? object->GetSons(n) : nullptr;
  for (int i = 0; all && i < n; ++i)
    if (all[i] && all[i]->GetDimension() == dimension)
      sons.push_back(all[i]);
  return sons;
}

std::vector<VyrQelStObject*> NodesOf(const VyrQelStObject* object)
{
  VyrQelStListOfObjects list(4);
  if (object)
    object->GetComposition(list);
  return {list.begin(), list.end()};
}

// The node is not checked to be an end: anything other than the start node gives the start node
// back.
VyrQelStNode* OtherEnd(const VyrQelStEdge* edge, const VyrQelStObject* node)
{
  return edge->GetStartNode() == node ? edge->GetEndNode() : edge->GetStartNode();
}

// The result is squared, so callers take the root before comparing it with a length. The
// parameters and the foot of the projection are dropped.
double SquareDistanceToSegment(const double point[3], const double a[3], const double b[3])
{
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double square = DBL_MAX;
  VyrQelMath::ProjectPointOnSegment(a, b, point, 0.0, t, u, foot, square);
  return square;
}

double EdgeLength(const VyrQelStEdge* edge)
{
  double direction[3];
  return edge->Direction(direction);
}

}  // namespace VyrQelStCondenseLayerLocal

VyrQelStCondenseLayer::VyrQelStCondenseLayer(VyrIQelStudio* studio)
    : _Studio(studio),
      _Contours(std::make_unique<VyrQelStListOfPartitions>()),
      _Candidates(std::make_unique<VyrQelStListOfObjects>(10)),
      _RimNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _OuterNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _JunctionNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Sources(std::make_unique<VyrQelStListOfObjects>(10)),
      _Targets(std::make_unique<VyrQelStListOfObjects>(10)),
      _MoveFlags(std::make_unique<VyrListValVyrBoolean>())
{
}

VyrQelStCondenseLayer::~VyrQelStCondenseLayer() { Clean(); }

// Frees what the class holds through raw pointers, the two start arrays and the criteria
// reference, and nulls them so that a second call finds nothing to free. The lists are emptied but
// kept, ready for the next SetSupport.
void VyrQelStCondenseLayer::Clean()
{
  _Source = _Target = nullptr;
  _NbLayers = _NbDomains = _NbContours = 0;
  _Sizes.clear();
  delete[] _DomainStarts;
  _DomainStarts = nullptr;
  delete[] _ContourStarts;
  _ContourStarts = nullptr;
  if (_LayerCriteria)
  {
    _LayerCriteria->Release();
    _LayerCriteria = nullptr;
  }
  _Contours->Reset();
  for (VyrQelStListOfObjects* list :
       {_Candidates.get(), _RimNodes.get(), _OuterNodes.get(), _JunctionNodes.get(), _Sources.get(), _Targets.get()})
    list->Reset();
  _MoveFlags->RemoveAll();
}

HRESULT VyrQelStCondenseLayer::SetSupport(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers,
                                          const double* sizes)
{
  if (!source || !target)
    return E_INVALIDARG;
  // Clean comes after the argument test, so a refused call keeps the former support, and before
  // the assignments, since it would wipe them.
  Clean();
  _Source = source;
  _Target = target;
  _NbLayers = nbLayers;
  // One entry more than the layers, left at zero: three layers give s0, s1, s2, 0. A negative
  // count still gives one zero entry, and null sizes leave zeros throughout.
  _Sizes.assign(static_cast<std::size_t>(std::max(nbLayers, 0)) + 1, 0.0);
  for (int i = 0; sizes && i < nbLayers; ++i)
    _Sizes[static_cast<std::size_t>(i)] = sizes[i];
  _NbContours = target->GetContours(*_Contours, _ContourStarts, 0);
  return S_OK;
}

double VyrQelStCondenseLayer::GetMinSize() const { return _Studio ? _Studio->GetMinMeshSize(1) : 0.0; }

// The steps share the member lists: the walk fills the candidates, rim and outer nodes, and the
// condensation consumes the pairs in _Sources and _Targets. The first failure ends the run, with
// the changes of earlier steps left in place.
HRESULT VyrQelStCondenseLayer::Execute()
{
  if (!_Studio)
    return E_FAIL;
  VyrQelStListOfObjects layerFaces(10);
  // True means the step failed; S_FALSE, as from a walk without layers, lets the run continue.
  const auto step = [](HRESULT result) { return FAILED(result); };
  HRESULT result = GetExternalLayer(_Source, _Target, _NbLayers, layerFaces, *_Candidates, *_RimNodes, *_OuterNodes,
                                    _CheckLayer);
  if (step(result))
    return result;
  if (step(result = Compute()))
    return result;
  if (step(result = ExecuteTransitionDomainCondense()))
    return result;
  if (_AddTriangles && step(result = CondenseForTriangles()))
    return result;
  // The layer count is tested first because it guards the index _NbLayers - 1. Smoothing is
  // skipped when the last layer is no thicker than the minimal mesh size.
  if (_Smoothing && _NbLayers >= 1 && _Sizes[static_cast<std::size_t>(_NbLayers - 1)] > GetMinSize() &&
      step(result = Smooth()))
    return result;
  if (step(result = UnfreezeSmallEdges()))
    return result;
  return S_OK;
}

// ---- The band and the row beyond it ------------------------------------------------------------

HRESULT VyrQelStCondenseLayer::GetExternalLayer(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers,
                                                VyrQelStListOfObjects& layerFaces,
                                                VyrQelStListOfObjects& externalFaces, VyrQelStListOfObjects& rimNodes,
                                                VyrQelStListOfObjects& outerNodes, unsigned char check)
{
  layerFaces.Reset();
  externalFaces.Reset();
  rimNodes.Reset();
  outerNodes.Reset();
  if (!source || !target)
    return E_INVALIDARG;
  if (nbLayers < 1)
    return S_FALSE;
  VyrIQelStudio* studio = target->GetStudio();
  if (!studio)
    return E_UNEXPECTED;

  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(studio->GetCriteriaSetForShape());
  // If the stored sizes are fewer than nbLayers the last size counts as 0, so checkSize is not
  // positive and IsValidFace leaves out its distance test.
  const double lastSize = nbLayers - 1 < static_cast<int>(_Sizes.size()) ? _Sizes[static_cast<std::size_t>(nbLayers - 1)] : 0.0;
  const double checkSize = std::min(GetMinSize(), lastSize);
  double deviations[3] = {0.0, 0.0, 0.0};
  studio->GetDeviationSizes(deviations[0], deviations[1], deviations[2]);

  VyrQelStStack* madeNodes = nullptr;
  studio->CreateStack(madeNodes);
  if (!madeNodes)
    return VYR_FAIL("the studio could not make a stack of nodes");
  OwnedStack nodes(madeNodes);
  VyrQelStStack* madeFaces = nullptr;
  studio->CreateStack(madeFaces);
  if (!madeFaces)
    return VYR_FAIL("the studio could not make a stack of faces");
  OwnedStack faces(madeFaces);
  VyrQelStListOfObjects sourceNodes(10);
  VyrQelExtIStPartition1D::GetAllNodes(source, sourceNodes);
  nodes->PushTop(sourceNodes);

  VyrQelStListOfObjects rejected(10);
  VyrQelStListOfObjects current(10);
  VyrQelStListOfObjects linked(10);
  VyrQelStListOfObjects elements(10);
  // The index is not reset between levels, so a level handles the nodes pushed during the one
  // before. This relies on the stack listing its nodes in the order they were pushed.
  int index = 0;
  for (int level = nbLayers + 1; level >= 0; --level)
  {
    current.Reset();
    // A snapshot: nodes pushed during this level wait for the next one. IsValidFace and the rim
    // and outer split below also use it to tell the nodes already reached from those further out.
    current.Add(*nodes);
    const int end = current.GetNumberOf();
    for (; index < end; ++index)
    {
      auto* node = static_cast<VyrQelStNode*>(current[index]);
      if (level == 0)
      {
        linked.Reset();
        node->GetLinkedFaces(linked, nullptr);
        // One unfrozen face is enough to make the node an outer node; a node surrounded by frozen
        // faces is left out.
        for (VyrQelStObject* face : linked)
          if (!face->IsFrozen())
          {
            outerNodes.Add(node);
            break;
          }
        continue;
      }
      // The check one level earlier may already have put this node among the outer nodes, and it
      // must not count as rim as well.
      if (level == 1 && !outerNodes.IsIn(node))
        rimNodes.Add(node);
      elements.Reset();
      node->GetAllElements(elements);
      for (VyrQelStObject* element : elements)
      {
        if (element->GetDimension() != 2 || faces->IsIn(element) || element->GetPartition() != target)
          continue;
        // The check is made on the last layer row, and not when there is a single layer.
        if (check && nbLayers > 1 && level == nbLayers)
        {
          unsigned char valid = 1;
          unsigned char keep = 1;
          IsValidFace(static_cast<VyrQelStFace*>(element), &evaluator, checkSize, deviations[0], deviations[1], current,
                      valid, keep);
          if (!valid || !keep)
          {
            // Both verdicts thaw the face, but they send it different ways. Bad quality alone puts
            // it in rejected, so it still counts as a layer face. A face not to be kept becomes an
            // external face, its nodes already reached become rim and the others outer, so the
            // band is one row shorter there.
            element->UnFreeze();
            if (keep)
              rejected.Add(element);
            for (VyrQelStObject* member : NodesOf(element))
            {
              if (current.IsIn(member))
              {
                if (!keep)
                  rimNodes.Add(member);
              }
              else
              {
                member->UnFreeze();
                if (!keep)
                  outerNodes.Add(member);
              }
            }
          }
        }
        if (!element->IsFrozen() && !rejected.IsIn(element))
          externalFaces.Add(element);
        // Level 1 looks beyond the band, so a frozen face met there joins neither the layer nor
        // the external faces.
        if (!externalFaces.IsIn(element) && level > 1)
          faces->PushTop(element);
        for (VyrQelStObject* member : NodesOf(element))
          nodes->PushTop(member);
      }
    }
  }
  layerFaces.Add(*faces);
  // A face can be reached from several of its nodes, and a node from several faces, so repeats are
  // removed at the end.
  rimNodes.RemoveDuplicates();
  externalFaces.RemoveDuplicates();
  outerNodes.RemoveDuplicates();
  return S_OK;
}

// Gives two separate verdicts: valid comes from the quality criteria, keep from the thickness of
// the face. Both are set to 1 before the arguments are tested, so the walk, which ignores the
// result code, reads usable values after an early return.
HRESULT VyrQelStCondenseLayer::IsValidFace(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator, double checkSize,
                                           double firstDeviation, double secondDeviation,
                                           VyrQelStListOfObjects& current, unsigned char& valid, unsigned char& keep)
{
  valid = keep = 1;
  if (!face || !evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  evaluator->AddElement(face);
  evaluator->Evaluate();
  if (VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), &kBad))
    valid = 0;
  if (checkSize <= 0.0)
    return S_FALSE;

  VyrQelStListOfObjects edges(4);
  face->GetEdges(edges);
  VyrQelStEdge* reference = nullptr;
  int candidates = 0;
  for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(edges))
  {
    bool blocked = false;
    // An edge is blocked if it touches a frozen node already reached. In a quadrangle with two
    // such nodes on one edge, the opposite edge alone stays free and becomes the reference.
    for (VyrQelStObject* node : NodesOf(object))
      blocked = blocked || (node->IsFrozen() && current.IsIn(node));
    if (!blocked)
    {
      ++candidates;
      reference = object;
    }
  }
  // Zero or several free edges give no clear outer side. In a triangle with two reached frozen
  // nodes each edge touches one of them, so the edge between those two serves instead.
  if (candidates != 1)
  {
    reference = nullptr;
    for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(edges))
    {
      const std::vector<VyrQelStObject*> ends = NodesOf(object);
      if (ends.size() == 2 && current.IsIn(ends[0]) && current.IsIn(ends[1]))
      {
        reference = object;
        break;
      }
    }
    if (!reference)
      return S_FALSE;
  }
  double a[3];
  double b[3];
  reference->GetStartNode()->GetCenter(a);
  reference->GetEndNode()->GetCenter(b);
  // An edge with a single face lies on a border of the mesh and takes the second deviation; others
  // take the first.
  const double margin = Sons(reference, 2).size() == 1 ? secondDeviation : firstDeviation;
  for (VyrQelStObject* node : NodesOf(face))
  {
    if (reference->IsAFather(node))
      continue;
    double centre[3];
    node->GetCenter(centre);
    const double distance = std::sqrt(SquareDistanceToSegment(centre, a, b)) + margin;
    // The margin is added to the distance, which makes the test milder. If the product on the left
    // is 1.0, a distance of 0.7 with a margin of 0.1 gives 0.8 and the face is not kept. One node
    // that close is enough.
    if (kKeepRatio * checkSize > distance)
    {
      keep = 0;
      break;
    }
  }
  return S_OK;
}

// ---- Execution ---------------------------------------------------------------------------------

HRESULT VyrQelStCondenseLayer::ExecuteTransitionDomainCondense()
{
  // The three lists are parallel, one entry per pair, so a difference in length is refused before
  // anything is condensed.
  if (_Sources->GetNumberOf() != _Targets->GetNumberOf() || _MoveFlags->Size() != _Sources->GetNumberOf())
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  VyrQelStCondensation condensation(_Studio, VyrQelStOperatorModeOptimization);
  for (int k = 0; k < _Sources->GetNumberOf(); ++k)
  {
    auto* a = static_cast<VyrQelStNode*>((*_Sources)[k]);
    auto* b = static_cast<VyrQelStNode*>((*_Targets)[k]);
    if (!a || !b)
      continue;
    Thawed thawed(a);
    condensation.SetNodes(a, b);
    // The topological test comes first, and the geometrical one runs only if it passes. A refused
    // pair is skipped and the others go on.
    if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
        condensation.GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
      continue;
    std::unique_ptr<VyrQelPointOnSupport> clone;
    // The final position is prepared before Execute, while both nodes still have theirs. A pair
    // with a node on a curve or point support gets no clone, so the kept node is not repositioned.
    if (a->GetSupportDimension() >= 2 && b->GetSupportDimension() >= 2)
    {
      if (!b->GetPosition() || !a->GetPosition())
        return VYR_FAIL("a node to condense on the surface has no position");
      clone.reset(b->GetPosition()->Clone());
      if (!clone)
        return VYR_FAIL("the position of the kept node could not be copied");
      // The flags are read from 1 and the node lists from 0, so pair 0 uses flag 1. Without the
      // flag the clone holds the kept node's own position.
      if ((*_MoveFlags)[k + 1])
        clone->PositionBetween(a->GetPosition(), b->GetPosition(), 0.5, 0);
    }
    if (!condensation.GetObjectsToBeDeleted())
      continue;
    int count = 0;
    condensation.Execute(count, nullptr);
    if (count == 0)
      continue;
    // Reached only after Execute reports a count; the earlier exits leave thawed to go out of
    // scope without Keep.
    thawed.Keep();
    if (count == 1 && clone)
      b->SetPosition(clone.get());
  }
  return S_OK;
}

// Looks only at faces that the evaluator selects with kAnyBad. An edge shared by two such faces
// may be listed twice.
HRESULT VyrQelStCondenseLayer::GetCandidateEdges(VyrQelStListOfObjects& faces, VyrQelStListOfObjects& rimNodes,
                                                 VyrQelStListOfObjects& edges)
{
  edges.Reset();
  if (!_Studio)
    return E_FAIL;
  VyrQelStQualityEvaluator evaluator(_Studio);
  const double minSize = GetMinSize();
  const bool simplex = _Studio->IsSimplexOnly() != 0;
  for (VyrQelStObject* face : faces)
  {
    evaluator.Init();
    evaluator.AddElement(face);
    evaluator.Evaluate();
    if (!VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), &kAnyBad))
      continue;
    VyrQelStListOfObjects own(4);
    face->GetEdges(own);
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(own))
    {
      VyrIQelStPartition* partition = edge->GetPartition();
      VyrQelStNode* s = edge->GetStartNode();
      VyrQelStNode* t = edge->GetEndNode();
      if (!partition || !s || !t)
        continue;
      VyrIQelStSpec* spec = partition->GetActiveSpec();
      // Unless the studio is simplex only, edges of a partition that is a disc are left out, as
      // are those of frozen partitions or of ones with an external specification.
      if (!(simplex || !partition->IsADisc(0)) || partition->IsFrozen() || (spec && spec->GetExternal()))
        continue;
      const bool sRim = rimNodes.IsIn(s) != 0;
      const bool tRim = rimNodes.IsIn(t) != 0;
      const VyrIQelStPartition* sPartition = s->GetPartition();
      const VyrIQelStPartition* tPartition = t->GetPartition();
      const bool boundary = sPartition && tPartition && sPartition->GetDimension() < 2 &&
                            tPartition->GetDimension() < 2 && partition->IsTopoOpimizable() && !spec;
      const double length = EdgeLength(edge);
      // Two rules: an edge between two rim nodes, or on a boundary, must be no longer than the
      // minimal size, while a triangle's edge from the rim to a node on a curve or point passes at
      // whatever length. With a minimal size of 1.0, a rim edge of 0.8 is taken by the first rule
      // and one of 1.2 is not.
      if (((sRim && tRim) || boundary) && length <= minSize)
        edges.Add(edge);
      else if (face->GetNbOfFathers() == 3 && ((sRim && tPartition && tPartition->GetDimension() <= 1) ||
                                               (tRim && sPartition && sPartition->GetDimension() <= 1)))
        edges.Add(edge);
    }
  }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::CondenseForTriangles()
{
  if (!_Source || !_Target)
    return E_FAIL;
  VyrQelStListOfObjects layerFaces(10);
  // The walk is repeated because the domain condensation may have changed the faces and nodes
  // around the band; it refills the member lists.
  const HRESULT walked = GetExternalLayer(_Source, _Target, _NbLayers, layerFaces, *_Candidates, *_RimNodes,
                                          *_OuterNodes, _CheckLayer);
  if (FAILED(walked) || _RimNodes->GetNumberOf() == 0 || !_Studio)
    return walked;
  VyrQelStCondensation condensation(_Studio, VyrQelStOperatorModeOptimization);
  std::unordered_set<const VyrQelStObject*> deleted;
  VyrQelStListOfObjects edges(10);
  VYR_TRY(GetCandidateEdges(*_Candidates, *_RimNodes, edges));
  if (edges.GetNumberOf() == 0)
    return S_FALSE;
  std::vector<double> lengths;
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
    lengths.push_back(EdgeLength(edge));
  // Indices are sorted, not edges: lengths 3, 1, 2 give the order 1, 2, 0, and equal lengths keep
  // their listed order. Lengths are measured once, so condensations in the loop do not reorder
  // what remains.
  std::vector<int> order(lengths.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&lengths](int x, int y) {
    return lengths[static_cast<std::size_t>(x)] < lengths[static_cast<std::size_t>(y)];
  });

  for (int position : order)
  {
    auto* edge = static_cast<VyrQelStEdge*>(edges[position]);
    // The set is asked first, by address alone, so an edge removed by an earlier condensation is
    // never dereferenced.
    if (deleted.count(edge) || !edge->GetPartition())
      continue;
    VyrQelStNode* s = edge->GetStartNode();
    VyrQelStNode* t = edge->GetEndNode();
    if (!s || !t)
      continue;
    // The frozen states are saved before the thaw so that they can be put back at the end of the
    // pass.
    const bool sFrozen = s->IsFrozen();
    const bool tFrozen = t->IsFrozen();
    const bool edgeFrozen = edge->IsFrozen();
    s->UnFreeze();
    t->UnFreeze();
    if (edgeFrozen && edge->GetPartition()->IsTopoOpimizable())
      edge->UnFreeze();

    int chosen = -1;
    double bestWorst = DBL_MAX;
    // Direction 0 condenses s onto t, direction 1 condenses t onto s.
    VyrQelStNode* directions[2][2] = {{s, t}, {t, s}};
    for (int d = 0; d < 2; ++d)
    {
      condensation.SetNodes(directions[d][0], directions[d][1]);
      if (condensation.GeometricalStatus(0, 1, 1, &kAnyBad, 0) != VyrQelStOpValid)
        continue;
      // With no face to rebuild there is no quality to compare, so this direction is taken at
      // once, even over direction 0 if that was already chosen.
      if (!condensation.RebuildsAFace())
      {
        chosen = d;
        break;
      }
      VyrQelStQualityEvaluator before(_Studio);
      VyrQelStQualityEvaluator after(_Studio);
      condensation.LoadInitial(&before, 0);
      condensation.LoadSimulate(&after, 0);
      before.Evaluate();
      after.Evaluate();
      const VyrQelStQEInfo* b = before.GetInfos();
      const VyrQelStQEInfo* a = after.GetInfos();
      // Neither the number of bad elements nor the worst value may rise. From 2 bad and a worst of
      // 5, a result of 2 and 4 passes, but 1 and 6 does not.
      if (!a || !b || a->_NbBad > b->_NbBad || a->_Worst > b->_Worst)
        continue;
      // The strict comparison leaves direction 0 chosen when both end with the same worst value.
      if (a->_Worst < bestWorst)
      {
        bestWorst = a->_Worst;
        chosen = d;
      }
    }
    bool executed = false;
    if (chosen >= 0)
    {
      // The loop may have left the operator on the other direction, so the nodes are set and the
      // status computed again before the list of objects to delete is read.
      condensation.SetNodes(directions[chosen][0], directions[chosen][1]);
      condensation.GeometricalStatus(0, 1, 1, &kAnyBad, 0);
      VyrQelStListOfObjects* toDelete = condensation.GetObjectsToBeDeleted();
      std::vector<VyrQelStObject*> going;
      if (toDelete)
        going.assign(toDelete->begin(), toDelete->end());
      int count = 0;
      condensation.Execute(count, nullptr);
      if (count == 1)
      {
        executed = true;
        deleted.insert(going.begin(), going.end());
      }
    }
    // The chosen test passes over the node that was to be condensed, and the set keeps Freeze from
    // being called on a deleted object.
    if (sFrozen && chosen != 0 && !deleted.count(s))
      s->Freeze(0);
    if (tFrozen && chosen != 1 && !deleted.count(t))
      t->Freeze(0);
    if (edgeFrozen && !executed && !deleted.count(edge))
      edge->Freeze(0);
    // Unless the target is simplex only, the triangles around the kept node are thawed.
    if (executed && !_Target->IsSimplexOnly())
    {
      VyrQelStNode* kept = directions[chosen][1];
      VyrQelStListOfObjects linked(10);
      kept->GetLinkedFaces(linked, nullptr);
      for (VyrQelStObject* face : linked)
        if (face->GetNbOfFathers() == 3)
          face->UnFreeze();
    }
  }
  return S_OK;
}

// Works on local lists, so the candidates and nodes held by the class stay as the earlier steps
// left them.
HRESULT VyrQelStCondenseLayer::Smooth()
{
  VyrQelStListOfObjects layerFaces(10);
  VyrQelStListOfObjects external(10);
  VyrQelStListOfObjects rim(10);
  VyrQelStListOfObjects outer(10);
  const HRESULT walked = GetExternalLayer(_Source, _Target, _NbLayers, layerFaces, external, rim, outer, _CheckLayer);
  if (FAILED(walked))
    return walked;
  VyrQelStQualityEvaluator evaluator(_Studio);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(external))
    VyrQelStSmooth::SmoothElement(face, &evaluator);
  VyrQelStListOfObjects nodes(outer);
  nodes.Add(rim);
  std::vector<VyrQelStObject*> refrozen;
  std::vector<VyrIQelStPartition*> unsmoothable;
  for (VyrQelStObject* node : nodes)
  {
    VyrIQelStPartition* partition = node->GetPartition();
    // Nodes under an active specification are not thawed here, though they stay in the list given
    // to SmoothNodes.
    if (!partition || partition->GetActiveSpec())
      continue;
    if (node->IsFrozen())
    {
      node->UnFreeze();
      refrozen.push_back(node);
    }
    // Each partition is noted once and made smoothable just for the call below; the flag is
    // cleared again afterwards.
    if (!partition->IsSmoothable() &&
        std::find(unsmoothable.begin(), unsmoothable.end(), partition) == unsmoothable.end())
    {
      unsmoothable.push_back(partition);
      partition->SetSmoothable(1, 0);
    }
  }
  VyrQelStSmooth::SmoothNodes(_Studio, nodes);
  // Only nodes that were frozen on entry are frozen again.
  for (VyrQelStObject* node : refrozen)
    node->Freeze(0);
  for (VyrIQelStPartition* partition : unsmoothable)
    partition->SetSmoothable(0, 0);
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::UnfreezeSmallEdges()
{
  if (!_Studio)
    return E_FAIL;
  VyrQelStListOfObjects layerFaces(10);
  VyrQelStListOfObjects external(10);
  VyrQelStListOfObjects rim(10);
  VyrQelStListOfObjects outer(10);
  const HRESULT walked = GetExternalLayer(_Source, _Target, _NbLayers, layerFaces, external, rim, outer, _CheckLayer);
  if (FAILED(walked))
    return walked;
  // Without a layer (a count of 0, or below) there is no last size to halve.
  const double minSize = GetMinSize();
  // With a minimal size of 1.0 and a last layer of 1.6 the limit is 0.8. Without layers the walk
  // has returned an empty rim, so the loop has nothing to do.
  const double limit =
      _NbLayers <= 0 ? minSize : std::min(minSize, 0.5 * _Sizes[static_cast<std::size_t>(_NbLayers - 1)]);
  for (VyrQelStObject* object : rim)
  {
    // Rim nodes on a curve or point support keep their state.
    if (object->GetSupportDimension() < 2)
      continue;
    const auto edges = Sons(object, 1);
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
    {
      if (EdgeLength(edge) > limit)
        continue;
      // One face outside the layer is enough to leave the edge alone; an edge without faces
      // passes.
      bool allLayer = true;
      for (VyrQelStObject* face : Sons(edge, 2))
        allLayer = allLayer && layerFaces.IsIn(face);
      if (!allLayer)
        continue;
      // The rim node is thawed together with its edge.
      edge->UnFreeze();
      object->UnFreeze();
    }
  }
  return S_OK;
}
