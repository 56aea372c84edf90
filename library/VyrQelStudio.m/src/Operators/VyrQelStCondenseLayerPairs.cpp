// Layer condensation, the pairs to condense: the transition faces beyond the band are filtered and
// grouped into domains sorted end to end. The simulation of each rim node's condensation lives in
// VyrQelStCondenseLayerSimulation.cpp.
#include "VyrQelStCondenseLayer.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelStCondenseLayerLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStTools.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <unordered_set>
#include <vector>

using namespace VyrQelStCondenseLayerLocal;

// ---- Pairs to condense -------------------------------------------------------------------------

HRESULT VyrQelStCondenseLayer::Compute()
{
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  // S_FALSE still counts as success under the HRESULT convention, so an empty candidate list is
  // reported as nothing to do, not as an error.
  if (_Candidates->GetNumberOf() == 0)
    return S_FALSE;
  // FilterFaces rebuilds _Candidates in place, so it has to come before the sort: the domain
  // starts are indices into that list and would point at the wrong faces if it changed afterwards.
  VYR_TRY(FilterFaces());
  // The starts of a former run are released here. Clearing the pointer and the count before the
  // sort keeps a failed sort from leaving them on freed memory.
  delete[] _DomainStarts;
  _DomainStarts = nullptr;
  _NbDomains = 0;
  VYR_TRY(SortObjectsByDomains(_Studio, *_Candidates, _NbDomains, _DomainStarts, 0, 0));
  if (!_DomainStarts || _NbDomains == 0)
    return S_FALSE;
  // The junction nodes have to be known before the loop below, because GetDomainNodesLists leaves
  // them out of both rows.
  VYR_TRY(FilterNodesByDomain());
  VyrIQelCriteriaSet* criteria = GetCriteria(1);
  if (!criteria)
    return VYR_FAIL("the layer condensation has no criteria set");

  for (int d = 0; d < _NbDomains; ++d)
  {
    // Domain d covers the candidates from _DomainStarts[d] up to, but not including,
    // _DomainStarts[d + 1], so the array needs one entry more than there are domains. With starts
    // 0, 4, 9, domain 1 takes 5 faces from index 4.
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
    // Closure is judged on the chain of faces, not on the two rows of nodes; of the two results
    // only closed is used here.
    VYR_TRY(GetFirstDomainObject(domain, first, closed));
    if (closed)
    {
      if (inner.GetNumberOf() == 0 || !inner[0])
        return VYR_FAIL("a closed layer has no first inner node");
      // A ring has no natural first node, so the sorts may have begun the two rows at unrelated
      // places. The outer row is turned to begin at the node nearest to inner[0], which lets the
      // pairing below start with nodes that face each other.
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
        // Squared distances order the nodes as true distances would, and the strict comparison
        // keeps the first of several equally near nodes.
        if (square < best)
        {
          best = square;
          nearest = k;
        }
      }
      VyrQelStListOfObjects rotated(10);
      // The cyclic order is kept: with outer = A, B, C, D and nearest = 2, the row becomes C, D,
      // A, B. With nearest = 0 the second Add takes no node and the row is unchanged.
      rotated.Add(outer, nearest, outer.GetNumberOf() - nearest);
      rotated.Add(outer, 0, nearest);
      outer = rotated;
    }
    // The extraction is greedy, so its result depends on the end it starts from. It is run in both
    // directions and the run with more pairs is kept; on a tie the forward run wins. Both rows are
    // inverted together so that they still run the same way.
    Pairs forward;
    VYR_TRY(ExtractTransitionDomainCondenses(criteria, inner, outer, forward, closed, allQuads ? 1 : 0));
    inner.Invert();
    outer.Invert();
    Pairs backward;
    VYR_TRY(ExtractTransitionDomainCondenses(criteria, inner, outer, backward, closed, allQuads ? 1 : 0));
    const Pairs& chosen = backward.sources.size() > forward.sources.size() ? backward : forward;
    // The three lists are parallel: entry k of the sources, the targets and the move flags
    // describes one condensation, so they must grow together.
    for (std::size_t k = 0; k < chosen.sources.size(); ++k)
    {
      _Sources->Add(chosen.sources[k]);
      _Targets->Add(chosen.targets[k]);
      _MoveFlags->Append(chosen.moves[k]);
    }
  }
  // A node can be condensed away once only, so a source found twice, for instance from two
  // domains, makes the whole computation fail.
  VyrQelStListOfObjects pairs(10);
  return CheckDuplicate(*_Sources, pairs);
}

// Stops at the first object met a second time and hands it back in pairs along with E_FAIL. For A,
// B, A the result is pairs = A; a list without repeats gives an empty pairs and S_OK.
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

// Narrows _Candidates in two passes. The first collects the candidate faces on both sides of each
// edge that joins the rim to the outer row where the layer is locally thinner than the minimum
// size. The second keeps those that IsATransitionFace still finds bad after smoothing.
HRESULT VyrQelStCondenseLayer::FilterFaces()
{
  if (!_Studio)
    return E_FAIL;
  const double minSize = GetMinSize();
  if (_Candidates->GetNumberOf() == 0)
    return S_OK;
  // The copy is needed because _Candidates is emptied at once and refilled at the end, while the
  // membership test in between still has to see the original faces.
  const VyrQelStListOfObjects candidates(*_Candidates);
  _Candidates->Reset();
  VyrQelStListOfObjects collected(10);
  VyrQelStListOfObjects linked(10);
  for (VyrQelStNode* rim : VyrTyped<VyrQelStNode>(*_RimNodes))
  {
    // Such a node could not become a source later either: ExtractTransitionDomainCondenses skips
    // inner nodes of support dimension below 2.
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
      // The far node must be frozen or lie on an edge or vertex of the support, the same condition
      // that GetDomainNodesLists sets for the outer row. One frozen face beside the edge is enough
      // to rule the edge out.
      if (frozenFace || !(other->IsFrozen() || other->GetSupportDimension() <= 1))
        continue;
      // Only the stretch of each row next to this edge is gathered: the end node and its direct
      // neighbours on the same row. CheckLayerLocalWidth looks no further than the edges leaving
      // the two ends, so this is enough.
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
  // A face is collected once for each thin edge it touches; without this step it would be
  // evaluated and added to _Candidates several times.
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

// Measures the layer at one crossing edge by the distance from each end to the row segments that
// leave the other end. The lists inner and outer tell which neighbours belong to a row.
HRESULT VyrQelStCondenseLayer::CheckLayerLocalWidth(double minSize, VyrQelStEdge* edge, VyrQelStListOfObjects& inner,
                                                    VyrQelStListOfObjects& outer, unsigned char& thin)
{
  // Thin is assumed from the start, so the early return on a short distance needs no further
  // assignment; only a full pass without one reaches the reset to 0.
  thin = 1;
  if (!edge)
    return E_INVALIDARG;
  VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
  // Each end takes its turn as the measured point p, with q as the node whose row is followed.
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
      // The segment from q to r must run along one row. An edge that crosses the layer or leaves
      // it says nothing about the width.
      if (!r || !((outer.IsIn(q) && outer.IsIn(r)) || (inner.IsIn(q) && inner.IsIn(r))))
        continue;
      double pp[3];
      double qq[3];
      double rr[3];
      p->GetCoordinates(pp);
      q->GetCoordinates(qq);
      r->GetCoordinates(rr);
      // Compared as squares, which avoids a root: with a minimum size of 2, a distance of 1.5
      // gives 2.25 < 4 and the layer is thin. A distance equal to the minimum is not thin.
      if (SquareDistanceToSegment(pp, qq, rr) < minSize * minSize)
        return S_OK;
    }
  }
  thin = 0;
  return S_OK;
}

// Tries to repair the face on its own by smoothing, in the evaluator's records. A face that is
// still selected as bad afterwards is a transition face; one that smoothing can bring right needs
// no condensation and is left out.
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
    // Counts the nodes visited, including those skipped just below, so that no more nodes are
    // handled than the evaluator has records.
    ++handed;
    const int index = evaluator->Find(node);
    // A frozen node gets no point on its support, and neither does a node the evaluator does not
    // know.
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

// Looks for a node shared by two faces that do not share an edge. The HRESULT does not tell
// whether one was found: faces with nothing in common also give S_OK, so the caller has to test
// node itself.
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

// Finds the nodes where two domains touch at a corner only. It compares the end faces of the
// domains, which requires _Candidates to be sorted end to end within each domain.
// GetDomainNodesLists then drops these nodes, so that two domains do not both condense the same
// one.
HRESULT VyrQelStCondenseLayer::FilterNodesByDomain()
{
  if (_NbDomains < 2)
    return S_OK;
  // For a domain of one face, first and last are the same index and the four trials below simply
  // repeat themselves.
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
      // The search stops at the first trial that gives a node, so one ordered couple of domains
      // adds at most one junction. The outer loops also visit the couple in the reverse order,
      // with its trials in another sequence.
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

// Builds the layer's own criteria set as a copy of the shape criteria, without the TR3 records
// when skipTriangles is set. The result is cached, so skipTriangles only matters on the call that
// builds the set.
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
    // The criterion goes in before its records and its activity, which refer to it. If its records
    // are all for TR3 and are skipped, it remains in the set without any.
    made->AddCriterion(criterion, 1);
    for (int k = 0; k < count; ++k)
      if (!(skipTriangles && records[k].Connectivity == triangle))
        made->AddRecord(criterion, records[k]);
    int active = 1;
    // Without this a criterion switched off in the shape set would not carry that state into the
    // copy.
    if (SUCCEEDED(shape->GetActivity(criterion, active)))
      made->SetActivity(criterion, active);
  }
  made->SetName(shape->GetName());
  // The cache is filled only once the copy is complete, so a call that fails earlier leaves it
  // empty and the next call tries again.
  _LayerCriteria = made;
  return _LayerCriteria;
}

// Splits the nodes of one domain into its rim row and its outer row, sorts each end to end, makes
// both run in the same direction and trims their ends. The extraction relies on this common
// direction, since it advances along both rows together.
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
  // Neighbouring faces share nodes, so repeats are the normal case here. They must go before the
  // sort, which succeeds only when the nodes reached are as many as the nodes in the list.
  inner.RemoveDuplicates();
  outer.RemoveDuplicates();
  VYR_TRY(SortDomainEndToEnd(inner));
  VYR_TRY(SortDomainEndToEnd(outer));
  if (inner.GetNumberOf() >= 2 && outer.GetNumberOf() >= 2)
  {
    if (!inner[0] || !inner[1] || !outer[0] || !outer[1])
      return VYR_FAIL("a layer of a domain has lost one of its first two nodes");
    // Each row was sorted from its own first end, so they may run in opposite directions. Walking
    // the inner row, the first two different outer nodes linked to it show the direction: if they
    // sit at positions 3 and then 2 of the outer row, that row is inverted. With fewer than two
    // found, the order is left alone.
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
  // Trimming comes last because it compares the first nodes of the two rows, then the last ones,
  // which face each other only once the directions agree.
  return FilterExtremities(inner, outer);
}

// Returns an object to start a chain from: the first with at most one neighbour inside the list.
// In A-B-C that is an end, A or C, whichever comes first in the list. In a ring each object has
// two, so list[0] is returned with closed set to 1. An empty list gives a null first and S_OK.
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
    // Only neighbours that belong to the list count, so the surrounding mesh does not hide the end
    // of a chain.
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

// Takes one step along the chain. Leaving out previous stops the walk from turning back; next
// stays null when the chain ends.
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

// Reorders the list by walking from neighbour to neighbour. The objects must form one chain or one
// ring: with A-B and a separate C, the walk stops after two of three objects and fails, leaving
// the list partly filled.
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
    // The count ends the walk once each object is placed, which in a ring happens before the step
    // that would return to the start.
    if (list.GetNumberOf() == copy.GetNumberOf())
      return S_OK;
    VyrQelStObject* next = nullptr;
    VYR_TRY(GetNextDomainObject(copy, previous, current, next));
    // GetNextDomainObject excludes only the object just left. Stopping at one placed earlier keeps
    // a loop inside the list from running forever.
    if (next && list.IsIn(next))
      next = nullptr;
    previous = current;
    current = next;
  }
  return VYR_FAIL("the domain's objects do not follow end to end");
}

// Trims the first pair of nodes, then the last, where the layer is already wide enough or where
// the outer node has no counterpart on the rim.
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
    // After the first end was handled, a row with a single node has no separate last node, so
    // there is no second end to examine.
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
    // When an edge joins the end nodes, both are dropped if it is the only link of each to the
    // other row and is longer than the minimum size: there the layer needs no condensing. When
    // they only share a face, as on a diagonal, the outer node alone is dropped, and only if no
    // rim node is linked to it.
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
