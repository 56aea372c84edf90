// Layer condensation, the pairs to condense: the transition faces beyond the band are filtered, grouped
// into domains sorted end to end, and each rim node's condensation onto the next row is simulated and
// kept where the quality allows it.
#include "VyrQelStCondenseLayer.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStCondenseLayerLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStTools.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <unordered_set>
#include <vector>

using namespace VyrQelStCondenseLayerLocal;

// ---- Pairs to condense -------------------------------------------------------------------------

HRESULT VyrQelStCondenseLayer::Compute()
{
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  if (_Candidates->GetNumberOf() == 0)
    return S_FALSE;
  VYR_TRY(FilterFaces());
  delete[] _DomainStarts;
  _DomainStarts = nullptr;
  _NbDomains = 0;
  VYR_TRY(SortObjectsByDomains(_Studio, *_Candidates, _NbDomains, _DomainStarts, 0, 0));
  if (!_DomainStarts || _NbDomains == 0)
    return S_FALSE;
  VYR_TRY(FilterNodesByDomain());
  VyrIQelCriteriaSet* criteria = GetCriteria(1);
  if (!criteria)
    return VYR_FAIL("the layer condensation has no criteria set");

  for (int d = 0; d < _NbDomains; ++d)
  {
    VyrQelStListOfObjects domain(10);
    domain.Add(*_Candidates, _DomainStarts[d], _DomainStarts[d + 1] - _DomainStarts[d]);
    VyrQelStListOfObjects inner(10);
    VyrQelStListOfObjects outer(10);
    VYR_TRY(GetDomainNodesLists(domain, *_RimNodes, *_OuterNodes, inner, outer));
    bool allQuads = true;
    for (VyrQelStObject* face : domain)
      allQuads = allQuads && face->GetNbOfFathers() == 4;
    VyrQelStObject* first = nullptr;
    unsigned char closed = 0;
    VYR_TRY(GetFirstDomainObject(domain, first, closed));
    if (closed)
    {
      if (inner.GetNumberOf() == 0 || !inner[0])
        return VYR_FAIL("a closed layer has no first inner node");
      double reference[3];
      static_cast<VyrQelStNode*>(inner[0])->GetCoordinates(reference);
      int nearest = 0;
      double best = DBL_MAX;
      for (int k = 0; k < outer.GetNumberOf(); ++k)
      {
        double xyz[3];
        static_cast<VyrQelStNode*>(outer[k])->GetCoordinates(xyz);
        const double square = (xyz[0] - reference[0]) * (xyz[0] - reference[0]) +
                              (xyz[1] - reference[1]) * (xyz[1] - reference[1]) +
                              (xyz[2] - reference[2]) * (xyz[2] - reference[2]);
        if (square < best)
        {
          best = square;
          nearest = k;
        }
      }
      VyrQelStListOfObjects rotated(10);
      rotated.Add(outer, nearest, outer.GetNumberOf() - nearest);
      rotated.Add(outer, 0, nearest);
      outer = rotated;
    }
    Pairs forward;
    VYR_TRY(ExtractTransitionDomainCondenses(criteria, inner, outer, forward, closed, allQuads ? 1 : 0));
    inner.Invert();
    outer.Invert();
    Pairs backward;
    VYR_TRY(ExtractTransitionDomainCondenses(criteria, inner, outer, backward, closed, allQuads ? 1 : 0));
    const Pairs& chosen = backward.sources.size() > forward.sources.size() ? backward : forward;
    for (std::size_t k = 0; k < chosen.sources.size(); ++k)
    {
      _Sources->Add(chosen.sources[k]);
      _Targets->Add(chosen.targets[k]);
      _MoveFlags->Append(chosen.moves[k]);
    }
  }
  VyrQelStListOfObjects pairs(10);
  return CheckDuplicate(*_Sources, pairs);
}

HRESULT VyrQelStCondenseLayer::CheckDuplicate(VyrQelStListOfObjects& list, VyrQelStListOfObjects& pairs)
{
  pairs.Reset();
  std::unordered_set<const VyrQelStObject*> seen;
  for (VyrQelStObject* object : list)
    if (!seen.insert(object).second)
    {
      pairs.Add(object);
      return E_FAIL;
    }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::FilterFaces()
{
  if (!_Studio)
    return E_FAIL;
  const double minSize = GetMinSize();
  if (_Candidates->GetNumberOf() == 0)
    return S_OK;
  const VyrQelStListOfObjects candidates(*_Candidates);
  _Candidates->Reset();
  VyrQelStListOfObjects collected(10);
  VyrQelStListOfObjects linked(10);
  for (VyrQelStNode* rim : VyrTyped<VyrQelStNode>(*_RimNodes))
  {
    if (rim->GetSupportDimension() < 2)
      continue;
    const auto edges = Sons(rim, 1);
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
    {
      VyrQelStNode* other = OtherEnd(edge, rim);
      if (!other || !_OuterNodes->IsIn(other))
        continue;
      bool frozenFace = false;
      for (VyrQelStObject* face : Sons(edge, 2))
        frozenFace = frozenFace || face->IsFrozen();
      if (frozenFace || !(other->IsFrozen() || other->GetSupportDimension() <= 1))
        continue;
      VyrQelStListOfObjects inner(10);
      linked.Reset();
      rim->GetLinkedNodes(linked);
      for (VyrQelStObject* node : linked)
        if (_RimNodes->IsIn(node))
          inner.Add(node);
      inner.Add(rim);
      VyrQelStListOfObjects outer(10);
      linked.Reset();
      other->GetLinkedNodes(linked);
      for (VyrQelStObject* node : linked)
        if (_OuterNodes->IsIn(node))
          outer.Add(node);
      outer.Add(other);
      unsigned char thin = 0;
      VYR_TRY(CheckLayerLocalWidth(minSize, edge, inner, outer, thin));
      if (thin)
        for (VyrQelStObject* face : Sons(edge, 2))
          if (candidates.IsIn(face))
            collected.Add(face);
    }
  }
  collected.RemoveDuplicates();
  VyrQelStQualityEvaluator evaluator(_Studio);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(collected))
  {
    evaluator.Init();
    unsigned char transition = 0;
    VYR_TRY(IsATransitionFace(face, &evaluator, transition));
    if (transition)
      _Candidates->Add(face);
  }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::CheckLayerLocalWidth(double minSize, VyrQelStEdge* edge, VyrQelStListOfObjects& inner,
                                                    VyrQelStListOfObjects& outer, unsigned char& thin)
{
  thin = 1;
  if (!edge)
    return E_INVALIDARG;
  VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
  for (int k = 0; k < 2; ++k)
  {
    VyrQelStNode* p = ends[k];
    VyrQelStNode* q = ends[1 - k];
    if (!p || !q)
      continue;
    for (VyrQelStObject* son : Sons(q, 1))
    {
      if (son == edge)
        continue;
      VyrQelStNode* r = OtherEnd(static_cast<VyrQelStEdge*>(son), q);
      if (!r || !((outer.IsIn(q) && outer.IsIn(r)) || (inner.IsIn(q) && inner.IsIn(r))))
        continue;
      double pp[3];
      double qq[3];
      double rr[3];
      p->GetCoordinates(pp);
      q->GetCoordinates(qq);
      r->GetCoordinates(rr);
      if (SquareDistanceToSegment(pp, qq, rr) < minSize * minSize)
        return S_OK;
    }
  }
  thin = 0;
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::IsATransitionFace(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator,
                                                 unsigned char& transition)
{
  transition = 0;
  if (!face || !evaluator)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer has no studio");
  VyrIQelCriteriaSet* criteria = _Studio->GetCriteriaSet();
  if (!criteria)
    return S_FALSE;
  evaluator->Init();
  evaluator->SetCriteriaSet(criteria);
  evaluator->AddElement(face);
  evaluator->Evaluate();
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  int handed = 0;
  const auto nodes = NodesOf(face);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    if (handed >= count)
      break;
    ++handed;
    const int index = evaluator->Find(node);
    if (node->IsFrozen() || index < 0 || !records)
      continue;
    evaluator->SetPoint(&records[index], node->GetPosition());
  }
  evaluator->Smooth(&kBad, 1);
  evaluator->Evaluate();
  if (VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), &kBad))
    transition = 1;
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::OnlyOneNodeInCommon(VyrQelStFace* first, VyrQelStFace* second, VyrQelStNode*& node)
{
  node = nullptr;
  if (!first || !second)
    return E_INVALIDARG;
  if (first->GetCommonEdge(second, nullptr))
    return S_FALSE;
  const std::vector<VyrQelStObject*> others = NodesOf(second);
  for (VyrQelStObject* candidate : NodesOf(first))
    if (std::find(others.begin(), others.end(), candidate) != others.end())
    {
      node = static_cast<VyrQelStNode*>(candidate);
      break;
    }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::FilterNodesByDomain()
{
  if (_NbDomains < 2)
    return S_OK;
  const auto ends = [this](int d) {
    const int first = _DomainStarts[d];
    const int last = _DomainStarts[d + 1] - 1;
    return std::pair<VyrQelStFace*, VyrQelStFace*>{static_cast<VyrQelStFace*>((*_Candidates)[first]),
                                                    static_cast<VyrQelStFace*>((*_Candidates)[last])};
  };
  for (int i = 0; i < _NbDomains; ++i)
    for (int j = 0; j < _NbDomains; ++j)
    {
      if (i == j)
        continue;
      const auto [firstI, lastI] = ends(i);
      const auto [firstJ, lastJ] = ends(j);
      const std::pair<VyrQelStFace*, VyrQelStFace*> trials[4] = {
          {firstI, firstJ}, {firstI, lastJ}, {lastI, firstJ}, {lastI, lastJ}};
      for (const auto& [a, b] : trials)
      {
        VyrQelStNode* common = nullptr;
        OnlyOneNodeInCommon(a, b, common);
        if (common)
        {
          _JunctionNodes->Add(common);
          break;
        }
      }
    }
  return S_OK;
}

VyrIQelCriteriaSet* VyrQelStCondenseLayer::GetCriteria(unsigned char skipTriangles)
{
  if (_LayerCriteria)
    return _LayerCriteria;
  VyrIQelCriteriaSet* shape = _Studio ? _Studio->GetCriteriaSetForShape() : nullptr;
  if (!shape)
    return nullptr;
  VyrIQelCriteriaSet* made = nullptr;
  if (FAILED(VyrQelCriteriaSetServices::CreateSet(made)) || !made)
    return nullptr;
  const VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  for (VyrIQelCriterion* criterion : VyrQelCriterionServices::GetAllCriteria())
  {
    if (!criterion || !shape->HasCriterion(criterion->GetName()))
      continue;
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    if (FAILED(shape->GetRecords(criterion, count, records)))
      continue;
    made->AddCriterion(criterion, 1);
    for (int k = 0; k < count; ++k)
      if (!(skipTriangles && records[k].Connectivity == triangle))
        made->AddRecord(criterion, records[k]);
    int active = 1;
    if (SUCCEEDED(shape->GetActivity(criterion, active)))
      made->SetActivity(criterion, active);
  }
  made->SetName(shape->GetName());
  _LayerCriteria = made;
  return _LayerCriteria;
}

HRESULT VyrQelStCondenseLayer::GetDomainNodesLists(VyrQelStListOfObjects& domainFaces, VyrQelStListOfObjects& rimNodes,
                                                   VyrQelStListOfObjects& outerNodes, VyrQelStListOfObjects& inner,
                                                   VyrQelStListOfObjects& outer)
{
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  inner.Reset();
  outer.Reset();
  for (VyrQelStObject* face : domainFaces)
    for (VyrQelStObject* node : NodesOf(face))
    {
      if (_JunctionNodes->IsIn(node))
        continue;
      const bool onRim = node->IsFrozen() || node->GetSupportDimension() <= 1;
      if (onRim && rimNodes.IsIn(node))
        inner.Add(node);
      if (onRim && outerNodes.IsIn(node))
        outer.Add(node);
    }
  inner.RemoveDuplicates();
  outer.RemoveDuplicates();
  VYR_TRY(SortDomainEndToEnd(inner));
  VYR_TRY(SortDomainEndToEnd(outer));
  if (inner.GetNumberOf() >= 2 && outer.GetNumberOf() >= 2)
  {
    if (!inner[0] || !inner[1] || !outer[0] || !outer[1])
      return VYR_FAIL("a layer of a domain has lost one of its first two nodes");
    VyrQelStObject* found[2] = {nullptr, nullptr};
    int nbFound = 0;
    VyrQelStListOfObjects linked(10);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(inner))
    {
      linked.Reset();
      node->GetLinkedNodes(linked);
      for (VyrQelStObject* other : linked)
        if (outer.IsIn(other) && other != found[0])
        {
          found[nbFound++] = other;
          break;
        }
      if (nbFound == 2)
        break;
    }
    if (nbFound == 2 && outer.Find(found[1]) < outer.Find(found[0]))
      outer.Invert();
  }
  return FilterExtremities(inner, outer);
}

HRESULT VyrQelStCondenseLayer::GetFirstDomainObject(VyrQelStListOfObjects& list, VyrQelStObject*& first,
                                                    unsigned char& closed)
{
  first = nullptr;
  closed = 0;
  if (!_Studio)
    return E_FAIL;
  if (list.GetNumberOf() == 0)
    return S_OK;
  first = list[0];
  VyrQelStListOfObjects adjacent(10);
  const auto neighboursIn = [&](VyrQelStObject* object) {
    adjacent.Reset();
    GetAllSameTypeAdjacentObjects(object, adjacent, 0, 0);
    int count = 0;
    for (VyrQelStObject* other : adjacent)
      count += list.IsIn(other) && other != object ? 1 : 0;
    return count;
  };
  for (VyrQelStObject* object : list)
    if (neighboursIn(object) <= 1)
    {
      first = object;
      return S_OK;
    }
  closed = neighboursIn(first) > 1 ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::GetNextDomainObject(VyrQelStListOfObjects& list, VyrQelStObject* previous,
                                                   VyrQelStObject* current, VyrQelStObject*& next)
{
  next = nullptr;
  VyrQelStListOfObjects adjacent(10);
  VYR_TRY(GetAllSameTypeAdjacentObjects(current, adjacent, 0, 0));
  for (VyrQelStObject* other : adjacent)
    if (list.IsIn(other) && other != current && other != previous)
    {
      next = other;
      break;
    }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::SortDomainEndToEnd(VyrQelStListOfObjects& list)
{
  if (!_Studio)
    return E_INVALIDARG;
  if (list.GetNumberOf() < 2)
    return S_OK;
  VyrQelStListOfObjects copy(list);
  list.Reset();
  VyrQelStObject* current = nullptr;
  unsigned char closed = 0;
  VYR_TRY(GetFirstDomainObject(copy, current, closed));
  VyrQelStObject* previous = nullptr;
  while (current)
  {
    list.Add(current);
    if (list.GetNumberOf() == copy.GetNumberOf())
      return S_OK;
    VyrQelStObject* next = nullptr;
    VYR_TRY(GetNextDomainObject(copy, previous, current, next));
    if (next && list.IsIn(next))
      next = nullptr;
    previous = current;
    current = next;
  }
  return VYR_FAIL("the domain's objects do not follow end to end");
}

HRESULT VyrQelStCondenseLayer::FilterExtremities(VyrQelStListOfObjects& inner, VyrQelStListOfObjects& outer)
{
  if (!_Studio)
    return E_UNEXPECTED;
  const double minSize = GetMinSize();
  const auto linkedIn = [](VyrQelStObject* node, const VyrQelStListOfObjects& list) {
    VyrQelStListOfObjects linked(10);
    static_cast<VyrQelStNode*>(node)->GetLinkedNodes(linked);
    int count = 0;
    for (VyrQelStObject* other : linked)
      count += list.IsIn(other) ? 1 : 0;
    return count;
  };
  for (int end = 0; end < 2; ++end)
  {
    if (inner.GetNumberOf() == 0 || outer.GetNumberOf() == 0)
      return S_OK;
    if (end == 1 && (inner.GetNumberOf() <= 1 || outer.GetNumberOf() <= 1))
      return S_OK;
    VyrQelStObject* a = end == 0 ? inner[0] : inner[inner.GetNumberOf() - 1];
    VyrQelStObject* b = end == 0 ? outer[0] : outer[outer.GetNumberOf() - 1];
    if (!a || !b)
      continue;
    VyrQelStListOfObjects byFaces(10);
    static_cast<VyrQelStNode*>(a)->GetLinkedNodesByFaces(byFaces, static_cast<const VyrIQelStPartition*>(nullptr));
    if (!byFaces.IsIn(b))
      continue;
    VyrQelStObject* pair[2] = {a, b};
    if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr))
    {
      if (linkedIn(a, outer) <= 1 && linkedIn(b, inner) <= 1 && EdgeLength(edge) > minSize)
      {
        inner.Remove(a);
        outer.Remove(b);
      }
    }
    else if (linkedIn(b, inner) == 0)
      outer.Remove(b);
  }
  return S_OK;
}

HRESULT VyrQelStCondenseLayer::ExtractTransitionDomainCondenses(VyrIQelCriteriaSet* criteria,
                                                                VyrQelStListOfObjects& inner,
                                                                VyrQelStListOfObjects& outer, Pairs& pairs,
                                                                unsigned char closed, unsigned char allQuads)
{
  if (!criteria)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  VyrQelStCondensation condensation(_Studio, VyrQelStOperatorModeOptimization);
  unsigned char chain = closed;
  int j = 0;
  const int nbInner = inner.GetNumberOf();
  const int nbOuter = outer.GetNumberOf();
  int i = 0;
  while (i < nbInner)
  {
    VyrQelStObject* a = inner[i];
    if (!a || a->GetSupportDimension() < 2)
    {
      ++i;
      continue;
    }
    const int startJ = j;
    bool advanced = false;
    for (int jj = j; jj < nbOuter && !advanced; ++jj)
    {
      VyrQelStObject* b = outer[jj];
      if (!b)
        continue;
      VyrQelStListOfObjects common(10);
      static_cast<VyrQelStNode*>(a)->GetCommonFaces(static_cast<VyrQelStNode*>(b), common, nullptr);
      if (common.GetNumberOf() == 0)
      {
        chain = 0;
        continue;
      }
      for (int mode : {1, 0})
      {
        unsigned char move = 0;
        unsigned char accepted = 0;
        VYR_TRY(SimulateLocalTransitionCondense(closed, &condensation, criteria, chain, mode, i, jj, inner, outer,
                                                move, accepted));
        if (!accepted)
          continue;
        chain = 1;
        pairs.sources.push_back(a);
        pairs.targets.push_back(b);
        pairs.moves.push_back(move);
        j = jj + 1;
        i += mode == 1 ? 1 : 2;
        advanced = true;
        break;
      }
      if (advanced)
        break;
      chain = 0;
      if (pairs.sources.size() != pairs.targets.size())
        return VYR_FAIL("the sources and targets of the condensations do not pair");
      // The pairs accepted before are simulated again, from the last backwards, each at its own
      // place in the pairs found, so that its neighbours are the pairs before and after it.
      bool kept = false;
      while (!pairs.sources.empty())
      {
        const int k = static_cast<int>(pairs.sources.size()) - 1;
        VyrQelStListOfObjects sources(10);
        VyrQelStListOfObjects targets(10);
        for (std::size_t p = 0; p < pairs.sources.size(); ++p)
        {
          sources.Add(pairs.sources[p]);
          targets.Add(pairs.targets[p]);
        }
        unsigned char move = 0;
        unsigned char accepted = 0;
        const HRESULT simulated = SimulateLocalTransitionCondense(closed, &condensation, criteria, 1, 0, k, k,
                                                                  sources, targets, move, accepted);
        if (FAILED(simulated))
          break;  // the pair stays
        if (accepted)
        {
          kept = true;
          break;
        }
        pairs.sources.pop_back();
        pairs.targets.pop_back();
        pairs.moves.pop_back();
      }
      if (!kept && allQuads && nbInner == nbOuter)
      {
        j = jj + 1;
        ++i;
        advanced = true;
      }
    }
    if (!advanced)
    {
      j = startJ;
      ++i;
    }
  }
  return pairs.sources.size() == pairs.targets.size() ? S_OK : E_FAIL;
}

int VyrQelStCondenseLayer::RetrieveInitialQEElement(VyrQelStQualityEvaluator& initial, const VyrQelStQEElement& element,
                                                    VyrQelStQualityEvaluator& simulated, const Neighbours& around,
                                                    unsigned char chain, int mode)
{
  int nodeCount = 0;
  VyrQelStQualityEvaluator::QENode* simulatedNodes = simulated.GetQENodes(nodeCount);
  int initialCount = 0;
  VyrQelStQualityEvaluator::QENode* initialNodes = initial.GetQENodes(initialCount);
  const VyrQelStQEInfo* infos = initial.GetInfos();
  if (!infos || !simulatedNodes || !initialNodes)
    return -1;
  for (int g = 0; g < infos->_NbElements; ++g)
  {
    const VyrQelStQEElement& candidate = infos->_Elements[g];
    int shared = 0;
    for (int p = 0; p < candidate._NbNodes; ++p)
    {
      const VyrQelStNode* node = initialNodes[candidate._NodeIndices[static_cast<std::size_t>(p)]]._Node;
      if (node == around.a || node == around.b)
        continue;
      for (int q = 0; q < element._NbNodes; ++q)
      {
        const VyrQelStNode* other = simulatedNodes[element._NodeIndices[static_cast<std::size_t>(q)]]._Node;
        if (other == node || (chain && node == around.pa && other == around.pb) ||
            (mode == 1 && node == around.na && other == around.nb))
        {
          ++shared;
          break;
        }
      }
    }
    if (shared > element._NbNodes - 2)
      return g;
  }
  return -1;
}

HRESULT VyrQelStCondenseLayer::SimulateLocalTransitionCondense(unsigned char closed, VyrQelStCondensation* condensation,
                                                               VyrIQelCriteriaSet* criteria, unsigned char chain,
                                                               int mode, int i, int j, VyrQelStListOfObjects& inner,
                                                               VyrQelStListOfObjects& outer, unsigned char& move,
                                                               unsigned char& accepted)
{
  move = accepted = 0;
  if (!criteria || !condensation)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  const int nbInner = inner.GetNumberOf();
  const int nbOuter = outer.GetNumberOf();
  Neighbours around;
  around.a = static_cast<VyrQelStNode*>(inner[i]);
  around.b = static_cast<VyrQelStNode*>(outer[j]);
  if (!around.a || !around.b)
    return VYR_FAIL("a node of the pair to condense is missing");
  VyrQelStQualityEvaluator local(_Studio);
  local.SetCriteriaSet(criteria);
  const auto at = [closed](const VyrQelStListOfObjects& list, int k) -> VyrQelStNode* {
    const int n = list.GetNumberOf();
    if (k < 0)
      return closed && n > 0 ? static_cast<VyrQelStNode*>(list[n - 1]) : nullptr;
    if (k >= n)
      return closed && n > 0 ? static_cast<VyrQelStNode*>(list[0]) : nullptr;
    return static_cast<VyrQelStNode*>(list[k]);
  };
  (void)nbInner;
  (void)nbOuter;
  around.pa = at(inner, i - 1);
  around.pb = at(outer, j - 1);
  around.na = at(inner, i + 1);
  around.nb = at(outer, j + 1);

  const auto orientedOnly = [&](VyrQelStNode* removed, VyrQelStNode* kept) {
    Thawed thawed(removed);
    condensation->SetNodes(removed, kept);
    return condensation->TopologicalStatus() >= VyrQelStOpTopologicallyValid &&
           condensation->GeometricalStatus(0, 1, 0, nullptr, 0) == VyrQelStOpValid;
  };
  if (mode == 1 && around.na && around.nb && !orientedOnly(around.na, around.nb))
    return S_OK;
  Thawed thawedA(around.a);
  condensation->SetNodes(around.a, around.b);
  if (condensation->TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      condensation->GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
    return S_OK;

  const int withNeighbours = around.a->GetSupportDimension() >= 2 && around.b->GetSupportDimension() >= 2 ? 1 : 0;
  VyrQelStQualityEvaluator simulated(_Studio);
  simulated.SetCriteriaSet(criteria);
  VYR_TRY(condensation->LoadSimulate(&simulated, withNeighbours));
  const VyrQelStQEInfo* simulatedInfos = simulated.GetInfos();
  if (!simulatedInfos)
    return VYR_FAIL("the simulated condensation gave no quality");
  int nodeCount = 0;
  VyrQelStQualityEvaluator::QENode* records = simulated.GetQENodes(nodeCount);
  int degenerate = 0;
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  for (int e = 0; e < simulatedInfos->_NbElements; ++e)
  {
    const VyrQelStQEElement& element = simulatedInfos->_Elements[e];
    std::vector<VyrQelStNode*> own;
    for (int p = 0; p < element._NbNodes; ++p)
      own.push_back(records[element._NodeIndices[static_cast<std::size_t>(p)]]._Node);
    const auto holds = [&own](const VyrQelStNode* node) {
      return node && std::find(own.begin(), own.end(), node) != own.end();
    };
    // An element on both next nodes vanishes with their condensation; one on the previous pair
    // belongs to the previous condensation.
    if ((mode == 1 && holds(around.na) && holds(around.nb)) || (chain && (holds(around.pa) || holds(around.pb))))
      continue;
    std::vector<VyrQelStNode*> nodes;
    for (VyrQelStNode* node : own)
      nodes.push_back(mode == 1 && node == around.na ? around.nb : node);
    VYR_TRY(local.AddElement(element._Connectivity, static_cast<int>(nodes.size()), nodes.data(), element._Partition));
    // Flattened along one contour of the target: every node on the boundary of the same contour.
    bool onOneContour = true;
    int contour = -1;
    for (VyrQelStNode* node : nodes)
    {
      if (!node || node->GetSupportDimension() >= 2)
      {
        onOneContour = false;
        break;
      }
      VyrIQelStPartition* partition = node->GetPartition();
      int found = -1;
      for (int c = 0; c < _NbContours && found < 0 && _ContourStarts; ++c)
        for (int k = _ContourStarts[c]; k < _ContourStarts[c + 1]; ++k)
        {
          VyrIQelStPartition* edgePartition = (*_Contours)[k];
          if (edgePartition == partition || (edgePartition && partition && partition->IsASon(edgePartition)))
          {
            found = c;
            break;
          }
        }
      if (found < 0 || (contour >= 0 && found != contour))
      {
        onOneContour = false;
        break;
      }
      contour = found;
    }
    double angle = 180.0;
    if (onOneContour && minAngle && element._Engine && SUCCEEDED(minAngle->Evaluate(*element._Engine, angle)) &&
        angle < kDegenerateAngle)
      ++degenerate;
  }
  thawedA.Restore();
  if (degenerate > 0)
    return S_OK;

  // The kept nodes may move halfway towards the removed ones.
  VyrQelStListOfObjects localNodes(10);
  local.Evaluate();
  int localCount = 0;
  VyrQelStQualityEvaluator::QENode* localRecords = local.GetQENodes(localCount);
  const int bIndex = local.Find(around.b);
  const int nbIndex = around.nb ? local.Find(around.nb) : -1;
  std::unique_ptr<VyrQelPointOnSupport> bClone(around.b->GetPosition() ? around.b->GetPosition()->Clone() : nullptr);
  std::unique_ptr<VyrQelPointOnSupport> nbClone(
      around.nb && around.nb->GetPosition() ? around.nb->GetPosition()->Clone() : nullptr);
  const auto midpointTrial = [&](VyrQelStNode* from, VyrQelStNode* kept, int index, VyrQelPointOnSupport* clone) {
    if (index < 0 || !clone || !localRecords || !from || from->GetSupportDimension() < 2 ||
        kept->GetSupportDimension() < 2 || !from->GetPosition() || !kept->GetPosition())
      return std::pair<bool, HRESULT>{false, S_OK};
    const double worst = local.GetInfos()->_Worst;
    double old[3];
    kept->GetCoordinates(old);
    clone->PositionBetween(from->GetPosition(), kept->GetPosition(), 0.5, 0);
    local.ChangeCoordinates(clone->GetCoordinates(), &localRecords[index]);
    local.Evaluate();
    int oriented = 0;
    double value = 0.0;
    const HRESULT checked = local.ComputeOrientation(oriented, value, 0);
    if (FAILED(checked))
      return std::pair<bool, HRESULT>{false, checked};
    if (local.GetInfos()->_Worst <= worst && oriented)
      return std::pair<bool, HRESULT>{true, S_OK};
    local.ChangeCoordinates(old, &localRecords[index]);
    return std::pair<bool, HRESULT>{false, S_OK};
  };
  const auto [bMoved, bResult] = midpointTrial(around.a, around.b, bIndex, bClone.get());
  if (FAILED(bResult))
    return bResult;
  move = bMoved ? 1 : 0;
  if (mode == 1)
  {
    const auto [nbMoved, nbResult] = midpointTrial(around.na, around.nb, nbIndex, nbClone.get());
    (void)nbMoved;
    if (FAILED(nbResult))
      return nbResult;
  }
  if (around.b->GetSupportDimension() < 2 && bIndex >= 0 && bClone)
    local.SetPoint(&localRecords[bIndex], bClone.get());
  if (around.nb && around.nb->GetSupportDimension() < 2 && nbIndex >= 0 && nbClone)
    local.SetPoint(&localRecords[nbIndex], nbClone.get());
  bClone.reset();
  nbClone.reset();
  local.Evaluate();

  VyrQelStQualityEvaluator initial(_Studio);
  initial.SetCriteriaSet(criteria);
  VYR_TRY(condensation->LoadInitial(&initial, withNeighbours));
  initial.Evaluate();
  const VyrQelStQEInfo* initialInfos = initial.GetInfos();
  const VyrQelStQEInfo* localInfos = local.GetInfos();
  if (!initialInfos || !localInfos)
    return VYR_FAIL("the quality before or after the condensation is missing");

  const auto compare = [&](bool first, bool& worse) -> bool {
    for (int e = 0; e < localInfos->_NbElements; ++e)
    {
      const VyrQelStQEElement& element = localInfos->_Elements[e];
      if (!VyrQelStQualityEvaluator::IsSelected(&element, &kBad))
        continue;
      const int g = RetrieveInitialQEElement(initial, element, local, around, chain, mode);
      if (g < 0)
        continue;
      const VyrQelStQEElement& before = initialInfos->_Elements[g];
      if (element._Quality > before._Quality || element._Second > before._Second)
      {
        worse = true;
        if (!first || element._Quality > 0.5)
          return false;
      }
    }
    return true;
  };
  bool worse = false;
  if (!compare(true, worse))
    return S_OK;
  if (worse)
  {
    std::vector<std::unique_ptr<Thawed>> thawed;
    for (VyrQelStNode* node : {around.b, around.pb, around.nb})
      if (node && node->IsFrozen() && node->GetSupportDimension() <= 1)
        thawed.push_back(std::make_unique<Thawed>(node));
    local.Smooth(&kBad, kSimulationSmoothing);
    local.Evaluate();
    thawed.clear();
    bool ignored = false;
    if (!compare(false, ignored))
      return S_OK;
  }
  accepted = 1;
  return S_OK;
}
