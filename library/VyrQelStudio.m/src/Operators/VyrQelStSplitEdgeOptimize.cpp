// The edge splits of the partition optimisation: the longest edge of badly shaped triangles, the
// boundary edges next to triangles of a quad-dominant mesh, the edges at over-connected nodes, and
// the quad-dominant split of the mesh editing.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSplitEdgeLocal.h"
#include "VyrQelStStack.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <vector>

using VyrQelStSplitEdgeLocal::Length;

namespace
{
constexpr double kSmallestLength = 2.220446049250313e-16;
// Used on both sides of the split: a face at or below this value is a candidate, and a new
// triangle must lie above it.
constexpr double kBadShape = 0.1;

// The shape factor of a studio face, on an engine of its connectivity.
bool ShapeFactor(VyrQelStObject* face, const VyrIQelCriterion& criterion, double& value)
{
  VyrIQelConnectivity* connectivity = face->GetConnectivity();
  if (!connectivity)
    return false;
  std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
  VyrQelStListOfObjects nodes(10);
  if (!engine || FAILED(static_cast<VyrQelStFace*>(face)->LoadGE(engine.get(), nodes)))
    return false;
  return SUCCEEDED(criterion.Evaluate(*engine, value));
}

// The edge partition has no frozen or missing son partition.
bool SonsUsable(VyrIQelStPartition* partition)
{
  if (partition->GetDimension() != 1)
    return true;
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; i < n; ++i)
    if (!sons || !sons[i] || sons[i]->IsFrozen())
      return false;
  return true;
}
}  // namespace

// Goes through the triangles once, takes the longest usable edge of each badly shaped one, and
// splits it if the operator agrees and the new triangles come out better than the bound. attempted
// counts the edges that pass the topological test, count the splits carried out.
HRESULT VyrQelStSplitEdge::SplitForQuality(VyrIQelStPartition* partition, int& attempted, int& count,
                                           const VyrQelStQualityFilter*, int)
{
  attempted = 0;
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  if (!partition->IsSimplexOnly())
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio || !studio->GetCriteriaSet())
    return VYR_FAIL("the partition lies in no studio, or its studio has no criteria set");
  VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("ShapeFactor");
  if (!criterion)
    return VYR_FAIL("no shape factor criterion is registered");
  VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);

  VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
  while (face)
  {
    // Taken before anything changes, since the split deletes the current face.
    VyrQelStObject* next = face->GetNext();
    double shape = 0.0;
    // A shape of 0.25 is passed over and one of 0.08 goes on.
    if (!ShapeFactor(face, *criterion, shape) || shape > kBadShape)
    {
      face = next;
      continue;
    }
    VyrQelStEdge* longest = nullptr;
    double longestLength = kSmallestLength;
    short nbEdges = 0;
    VyrQelStObject** edges = face->GetFathers(nbEdges);
    for (int i = 0; edges && i < nbEdges; ++i)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[i]);
      VyrIQelStPartition* own = edge ? edge->GetPartition() : nullptr;
      if (!own || own->IsFrozen() || !SonsUsable(own))
        continue;
      const double length = Length(edge);
      // With >= the last of several equally long edges wins.
      if (length > kSmallestLength && length >= longestLength)
      {
        longest = edge;
        longestLength = length;
      }
    }
    if (!longest)
    {
      face = next;
      continue;
    }
    split.SetObject(longest, nullptr);
    if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid)
    {
      face = next;
      continue;
    }
    ++attempted;
    bool accepted = split.GeometricalStatus(0, 1, 1, nullptr, 0) == VyrQelStOpValid;
    if (accepted)
    {
      // Every new triangle must be well shaped.
      VyrQelStQualityEvaluator* evaluator = split._Evaluator.get();
      int nbEngines = 0;
      VyrQelGeometricalEngine** engines = nullptr;
      if (!evaluator || FAILED(evaluator->GetGeometricalEngines(nbEngines, engines)) || !engines)
        accepted = false;
      for (int i = 0; accepted && i < nbEngines; ++i)
      {
        double value = 0.0;
        // Written as a negation so that a value of exactly 0.1, or one that is not a number, also
        // refuses the split.
        if (!engines[i] || FAILED(criterion->Evaluate(*engines[i], value)) || !(value > kBadShape))
          accepted = false;
      }
      // Frees the array only; the engines it points to are not deleted here.
      delete[] engines;
    }
    if (!accepted)
    {
      face = next;
      continue;
    }
    VyrQelStListOfObjects* deleted = split.GetObjectsToBeDeleted();
    // The face across the edge may be the next one in the list. If the split deletes F1 and F2,
    // next moves from F2 to F3; it has to do so before Execute, while F2 can still be read.
    while (next && deleted && deleted->IsIn(next))
      next = next->GetNext();
    if (SUCCEEDED(split.Execute()))
      ++count;
    face = next;
  }
  return S_OK;
}

// Sweeps the partition twice, first with the wider filter and then with the one for bad elements,
// leaving triangles on the boundary alone. The results are added to attempted and count, so the
// caller must have set both beforehand.
HRESULT VyrQelStSplitEdge::SplitBoundaryEdges(VyrIQelStPartition* partition, int& attempted, int& count, int level)
{
  if (!partition || level == -1)
    return VYR_FAIL("the partition of the boundary edges is missing or its level is unset");
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition of the boundary edges lies in no studio");
  const int regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  const VyrQelStQualityFilter filters[2] = {{VyrQelStQualityFilter::BadOrWarning, 1.0},
                                            {VyrQelStQualityFilter::Bad, 1.0}};
  for (const VyrQelStQualityFilter& filter : filters)
  {
    // The sweep resets the counters it is given, hence a fresh pair for each filter.
    int tried = 0;
    int done = 0;
    const HRESULT result = SplitBoundaryEdges(partition, tried, done, &filter, 1, 0, regularity);
    attempted += tried;
    count += done;
    if (FAILED(result))
      return result;
  }
  return S_OK;
}

// Differs from SplitBoundaryEdges in making a single sweep, with the filter for bad elements, and
// in also treating triangles that have an edge on the boundary. The sweep's S_FALSE is turned into
// S_OK.
HRESULT VyrQelStSplitEdge::SplitBoundaryEdgesFE(VyrIQelStPartition* partition, int& attempted, int& count, int level)
{
  if (!partition || level == -1)
    return VYR_FAIL("the partition of the boundary edges is missing or its level is unset");
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition of the boundary edges lies in no studio");
  const int regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
  const HRESULT result = SplitBoundaryEdges(partition, attempted, count, &filter, 1, 1, regularity);
  return FAILED(result) ? result : S_OK;
}

// Queues the nodes of a point or curve partition and hands them one by one to the node variant,
// sharing the three operators among them. A failure ends the sweep, with the counts reached so
// far.
HRESULT VyrQelStSplitEdge::SplitBoundaryEdges(VyrIQelStPartition* partition, int& attempted, int& count,
                                              const VyrQelStQualityFilter* filter, int smoothing, int freeEdges,
                                              int regularity)
{
  attempted = 0;
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsNoSimplex())
    return S_FALSE;
  unsigned int nbSons = 0;
  partition->GetSons(nbSons);
  // Only a boundary with exactly one son is treated: with two, a split would also change the mesh
  // on the other side.
  if (partition->GetDimension() > 1 || nbSons != 1)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition of the boundary edges lies in no studio");
  VyrQelStStack* stack = nullptr;
  const HRESULT created = studio->CreateStack(stack);
  if (FAILED(created))
    return created;
  if (!stack)
    return VYR_FAIL("the studio could not make a stack of edges");
  std::unique_ptr<VyrQelStStack> owned(stack);

  VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);
  split.SplitMode = QuadSplit;
  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  // The queue is filled before the first split and nothing is added later, so nodes made by the
  // splits get no turn of their own.
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    stack->PushTop(node);
  while (stack->GetNumberOfObjects() > 0)
  {
    VyrQelStObject* node = stack->PopBottom();
    if (!node)
      continue;
    int tried = 0;
    int done = 0;
    const HRESULT result = SplitBoundaryEdges(partition, static_cast<VyrQelStNode*>(node), &split, &merge,
                                              &condensation, tried, done, filter, smoothing, freeEdges, regularity);
    attempted += tried;
    count += done;
    if (FAILED(result))
      return result;
  }
  return S_OK;
}

namespace
{
// A missing edge gives 0 and so is never taken for a boundary edge, which has exactly one face.
int NbFaces(const VyrQelStObject* edge) { return edge ? edge->GetNbOfSons() : 0; }

// The other boundary edges (one face each) met at the two ends of an edge, the edge left out,
// counted together up to two: the count goes on from the first end to the second.
int OtherBoundaryEdges(VyrQelStNode* a, VyrQelStNode* b, const VyrQelStObject* except)
{
  int count = 0;
  for (VyrQelStNode* node : {a, b})
  {
    short n = 0;
    VyrQelStObject** edges = node->GetSons(n);
    for (int i = 0; edges && i < n && count < 2; ++i)
      if (edges[i] && edges[i] != except && edges[i]->GetDimension() == 1 && NbFaces(edges[i]) == 1)
        ++count;
  }
  return count;
}
}  // namespace

// Looks for a triangle at the node and tries to turn it into part of a quadrangle. If the triangle
// has no boundary edge, a quadrangle next to it is split at its boundary edge and the triangle
// merged across their common edge; if it has one and freeEdges is set, that edge itself is split.
// At most one split is made per call, because the lists gathered here may name deleted objects
// afterwards.
HRESULT VyrQelStSplitEdge::SplitBoundaryEdges(VyrIQelStPartition* partition, VyrQelStNode* node,
                                              VyrQelStSplitEdge* split, VyrQelStMerge* merge,
                                              VyrQelStCondensation* condensation, int& attempted, int& count,
                                              const VyrQelStQualityFilter* filter, int smoothing, int freeEdges,
                                              int regularity)
{
  attempted = 0;
  count = 0;
  if (!partition || !partition->IsTopoOpimizable())
    return S_FALSE;
  if (!node)
    return E_INVALIDARG;
  if (!split || !merge || !condensation)
    return E_INVALIDARG;

  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = partition->GetSons(nbSons);
  const auto inSon = [&](const VyrQelStObject* object) {
    VyrIQelStPartition* own = object->GetPartition();
    for (unsigned int i = 0; sons && i < nbSons; ++i)
      if (sons[i] == own)
        return true;
    return false;
  };

  VyrQelStListOfObjects elements(10);
  node->GetAllElements(elements);
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element : elements)
  {
    // The number of edges tells the shape: three for a triangle, four for a quadrangle. Triangles
    // of other face partitions are left out.
    if (element->GetDimension() != 2 || element->GetNbOfFathers() != 3 || !inSon(element))
      continue;
    auto* triangle = static_cast<VyrQelStFace*>(element);
    short nbEdges = 0;
    VyrQelStObject** edges = triangle->GetFathers(nbEdges);
    // A copy, so that the loops below do not depend on the array lent by the triangle.
    std::vector<VyrQelStObject*> own(edges, edges + nbEdges);
    bool boundary = false;
    for (VyrQelStObject* edge : own)
      boundary = boundary || NbFaces(edge) == 1;
    // The list is shared by all turns of the loop and has to be emptied for each triangle.
    nodes.Reset();
    triangle->GetComposition(nodes);

    if (!boundary)
    {
      for (VyrQelStObject* m : nodes)
      {
        short nbAround = 0;
        VyrQelStObject** around = m->GetSons(nbAround);
        std::vector<VyrQelStObject*> candidates(around, around + nbAround);
        for (VyrQelStObject* candidate : candidates)
        {
          if (!candidate || candidate->GetDimension() != 1)
            continue;
          VyrIQelStPartition* edgePartition = candidate->GetPartition();
          // Exactly one face is also what makes reading the first son below valid.
          if (edgePartition != partition || !edgePartition->IsTopoOpimizable() || NbFaces(candidate) != 1)
            continue;
          short k = 0;
          VyrQelStObject* quad = candidate->GetSons(k)[0];
          if (!quad || quad->GetNbOfFathers() != 4)
            continue;
          VyrQelStEdge* shared = static_cast<VyrQelStFace*>(quad)->GetCommonEdge(triangle, nullptr);
          // The merge takes this edge away, so a frozen one rules the quadrangle out.
          if (!shared || shared->IsFrozen())
            continue;
          split->SetObject(static_cast<VyrQelStEdge*>(candidate), nullptr);
          if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid)
            continue;
          ++attempted;
          if (split->GeometricalStatus(0, 1, 1, filter, 0) != VyrQelStOpValid)
            continue;
          if (SUCCEEDED(split->Execute()))
            ++count;
          // The split alone would leave the triangle in place; merging across the common edge is
          // what removes it. If the merge is refused, the split stays.
          merge->SetObject(shared);
          if (merge->GeometricalStatus(static_cast<unsigned char>(regularity), 1, 1, filter, smoothing) ==
              VyrQelStOpValid)
          {
            int merged = 0;
            VYR_TRY(merge->Execute(merged, nullptr));
          }
          return S_OK;
        }
      }
      continue;
    }
    if (!freeEdges)
      continue;

    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(own))
    {
      if (NbFaces(edge) != 1)
        continue;
      VyrIQelStPartition* edgePartition = edge->GetPartition();
      VyrQelStNode* a = edge->GetStartNode();
      VyrQelStNode* b = edge->GetEndNode();
      if (!edgePartition || !edgePartition->IsTopoOpimizable() || !a || !b || a->IsFrozen() || b->IsFrozen())
        continue;
      // The boundary must go on beyond the edge: two further boundary edges have to be met at its
      // ends.
      if (OtherBoundaryEdges(a, b, edge) != 2)
        continue;
      // The third corner is found now, because the split replaces the triangle.
      VyrQelStNode* opposite = nullptr;
      for (VyrQelStNode* m : VyrTyped<VyrQelStNode>(nodes))
        if (m != a && m != b)
          opposite = m;
      split->SetObject(edge, nullptr);
      // A refusal from here on ends the work on this node; its other triangles are not tried.
      if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid)
        return S_OK;
      ++attempted;
      if (split->GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid || FAILED(split->Execute()))
        return S_OK;
      ++count;
      VyrQelStNode* middle = split->GetInfos()._NewNode;
      VyrQelStObject* ends[2] = {middle, opposite};
      // With M the new node on edge AB, triangle ABC becomes AMC and MBC with MC between them.
      // Merging across MC gives the quadrangle AMBC.
      if (VyrQelStEdge* inner = opposite ? VyrQelStEdge::Find(2, ends, nullptr) : nullptr)
      {
        merge->SetObject(inner);
        int merged = 0;
        if (merge->GeometricalStatus(static_cast<unsigned char>(regularity), 1, 1, filter, smoothing) ==
                VyrQelStOpValid &&
            SUCCEEDED(merge->Execute(merged, nullptr)) && merged > 0)
          return S_OK;
      }
      // Without the merge there would be two triangles in place of one, so the new node is
      // condensed with end a. The split remains counted.
      condensation->SetNodes(middle, a);
      int condensed = 0;
      condensation->Execute(condensed, nullptr);
      return S_OK;
    }
  }
  return S_OK;
}

namespace
{
// An inner node of a regular quadrangle mesh has four edges; 5 are still tolerated, 6 are not.
constexpr int kOverconnected = 6;

// An edge on the boundary, or one where three faces meet, is not between two quadrangles whatever
// their shape.
bool BetweenTwoQuads(const VyrQelStObject* edge)
{
  if (!edge || edge->GetNbOfSons() != 2)
    return false;
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  return faces[0] && faces[1] && faces[0]->GetNbOfFathers() == 4 && faces[1]->GetNbOfFathers() == 4;
}

bool BetweenTwoTriangles(const VyrQelStObject* edge)
{
  if (!edge || edge->GetNbOfSons() != 2)
    return false;
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  return faces[0] && faces[1] && faces[0]->GetNbOfFathers() == 3 && faces[1]->GetNbOfFathers() == 3;
}

// Sorts a list by its values; a list of fewer than two entries is in order.
HRESULT SortBy(VyrQelStListOfObjects& list, std::vector<double>& values)
{
  if (list.GetNumberOf() < 2)
    return S_OK;
  return list.Sort(list.GetNumberOf(), values.data());
}
}  // namespace

// Relieves nodes with too many edges. At each, the edges between two quadrangles are rated by a
// trial status and split in the sorted order; the triangles this leaves are merged into
// quadrangles, and new edges that no merge could use are condensed away. The stages depend on this
// order, since each works on what the one before has left.
HRESULT VyrQelStSplitEdge::SplitEdges(VyrIQelStPartition* partition, int& count, int& merged,
                                      const VyrQelStQualityFilter* filter, int smoothing)
{
  count = 0;
  merged = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsNoSimplex())
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);
  split.SplitMode = QuadSplit;
  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects nodes(10);
  // The nodes are listed before the first split, so those added on the way are not examined.
  VYR_TRY(partition->GetComposition(VyrQelStTypeNode, nodes));

  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    short nbEdges = 0;
    VyrQelStObject** edges = node->GetSons(nbEdges);
    if (nbEdges < kOverconnected)
      continue;
    VyrQelStListOfObjects candidates(10);
    for (int i = 0; edges && i < nbEdges; ++i)
      if (edges[i] && edges[i]->GetDimension() == 1 && BetweenTwoQuads(edges[i]))
        candidates.Add(edges[i]);
    if (candidates.GetNumberOf() == 0)
      continue;

    VyrQelStListOfObjects kept(10);
    std::vector<double> regularities;
    for (VyrQelStEdge* candidate : VyrTyped<VyrQelStEdge>(candidates))
    {
      split.SetObject(candidate, nullptr);
      split.PreferredNode = node;
      // Only a trial: the status supplies the regularity by which the edges are sorted, and
      // Execute is left for the second loop.
      if (split.GeometricalStatus(1, 1, 0, nullptr, 0) != VyrQelStOpValid)
        continue;
      kept.Add(candidate);
      // A value is pushed even without an evaluator, so that kept and regularities stay in step.
      regularities.push_back(split._Evaluator ? split._Evaluator->GetInfos()->_RegularitySum : 0.0);
    }
    split.ResetPoint();
    VYR_TRY(SortBy(kept, regularities));

    VyrQelStListOfObjects newEdges(10);
    VyrQelStListOfObjects toMerge(10);
    for (VyrQelStEdge* candidate : VyrTyped<VyrQelStEdge>(kept))
    {
      // Neighbouring edges of the node share a quadrangle. Once the first of them is split, that
      // quadrangle is gone and the second no longer qualifies.
      if (!BetweenTwoQuads(candidate))
        continue;
      split.SetObject(candidate, nullptr);
      split.PreferredNode = node;
      if (split.TopologicalStatus() >= VyrQelStOpTopologicallyValid && SUCCEEDED(split.Execute()))
        ++count;
      VyrQelStNode* latest = split.GetInfos()._NewNode;
      // The split edge ended at the node, so the edge sought is its half between the node and the
      // new node.
      VyrQelStObject* ends[2] = {node, latest};
      VyrQelStEdge* atNode = latest ? VyrQelStEdge::Find(2, ends, nullptr) : nullptr;
      if (!atNode)
        continue;
      newEdges.Add(atNode);
      short nbFaces = 0;
      VyrQelStObject** faces = atNode->GetSons(nbFaces);
      for (int f = 0; faces && f < nbFaces; ++f)
      {
        short m = 0;
        VyrQelStObject** faceEdges = faces[f]->GetFathers(m);
        // The new edge lies in both faces and is added twice, hence the removal of duplicates
        // before the merges are rated.
        for (int e = 0; faceEdges && e < m; ++e)
          toMerge.Add(faceEdges[e]);
      }
    }
    toMerge.RemoveDuplicates();

    VyrQelStListOfObjects mergeable(10);
    std::vector<double> mergeRegularities;
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(toMerge))
    {
      merge.SetObject(edge);
      // Ranks the merges without a filter; the caller's filter is applied below, just before each
      // merge is carried out.
      if (merge.GeometricalStatus(1, 0, 0, nullptr, 0) != VyrQelStOpValid)
        continue;
      mergeable.Add(edge);
      const VyrQelStQualityEvaluator* evaluator = merge.GetInfos()._Evaluator;
      mergeRegularities.push_back(evaluator ? evaluator->GetInfos()->_RegularitySum : 0.0);
    }
    VYR_TRY(SortBy(mergeable, mergeRegularities));
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(mergeable))
    {
      // An earlier merge may have taken this edge's faces: the merge then finds no pair.
      if (!BetweenTwoTriangles(edge))
        continue;
      merge.SetObject(edge);
      // Asked again because earlier merges may have changed the surroundings since the ranking.
      if (merge.GeometricalStatus(1, 1, 1, filter, smoothing) != VyrQelStOpValid)
        continue;
      // The merge deletes the edge, so it has to leave newEdges first, or the condensation loop
      // would read an object that is gone.
      newEdges.Remove(edge);
      int done = 0;
      VYR_TRY(merge.Execute(done, nullptr));
      merged += done;
    }

    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(newEdges))
    {
      // Still between two triangles means that no merge has used the edge. Condensing its far end
      // with the node takes the extra edge away from the node again.
      if (!BetweenTwoTriangles(edge))
        continue;
      VyrQelStNode* other = edge->GetStartNode() == node ? edge->GetEndNode() : edge->GetStartNode();
      condensation.SetNodes(other, node);
      if (merged > 0)
        condensation.GeometricalStatus(0, 1, 1, filter, smoothing);
      // Condensations are not reported: count still includes a split that one of them takes back.
      int done = 0;
      VYR_TRY(condensation.Execute(done, nullptr));
    }
  }
  return S_OK;
}

// Splits one edge for the mesh editing and then merges where bad elements allow it, returning the
// new node. Null means that there was no edge, that the split was refused or that an operation
// failed; after a failed merge the split is already in the mesh.
VyrQelStNode* VyrQelStSplitEdge::SplitAndMerge(VyrIQelStudio* studio, VyrQelStEdge* edge, VyrQelStNode* preferred,
                                               VyrQelStOperatorMode mode)
{
  if (!edge)
    return nullptr;
  VyrQelStListOfObjects candidates(10);
  short nbFaces = 0;
  VyrQelStObject** faces = edge->GetSons(nbFaces);
  for (int f = 0; faces && f < nbFaces; ++f)
  {
    short m = 0;
    VyrQelStObject** faceEdges = faces[f] ? faces[f]->GetFathers(m) : nullptr;
    // The edge itself is left out because the split replaces it. For two quadrangles that share
    // it, 3 + 3 = 6 outer edges are gathered, and this has to happen while the old faces still
    // exist.
    for (int e = 0; faceEdges && e < m; ++e)
      if (faceEdges[e] && faceEdges[e] != edge)
        candidates.FindOrAdd(faceEdges[e]);
  }

  VyrQelStSplitEdge split(studio, mode);
  split.SplitMode = QuadSplit;
  split.SetObject(edge, nullptr);
  split.PreferredNode = preferred;
  // No geometrical status is asked: the split is carried out whatever its shape, and quality is
  // looked after by the merges below.
  if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid || FAILED(split.Execute()))
    return nullptr;
  VyrQelStNode* node = split.GetInfos()._NewNode;

  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  for (VyrQelStEdge* candidate : VyrTyped<VyrQelStEdge>(candidates))
  {
    merge.SetObject(candidate);
    // A refused merge is normal and merely passes to the next edge, whereas a failing Execute ends
    // the method.
    if (merge.GeometricalStatus(0, 1, 1, &bad, 1) != VyrQelStOpValid)
      continue;
    int done = 0;
    if (FAILED(merge.Execute(done, nullptr)))
      return nullptr;
  }
  return node;
}
