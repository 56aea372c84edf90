// The tests and measures of the treatment of over-connected nodes: whether an edge can be swapped
// or treated, the bad elements around a node and the regularity of a neighbourhood.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// Number of sons from which a node counts as over-connected: a node with 5 is left alone, one with
// 6 qualifies.
constexpr int kOverconnected = 6;

// Counts the sons of dimension 2. GetSons fills n with the length of the array; a null array gives
// 0 and null entries are skipped.
int FaceSons(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  int count = 0;
  for (unsigned int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2 ? 1 : 0;
  return count;
}

// An edge partition bounding more than two face partitions, or a vertex partition with such an
// edge partition, is not treated.
bool ShapeAllowed(VyrIQelStPartition* partition)
{
  if (!partition)
    return false;
  if (partition->GetDimension() == 1)
    return FaceSons(partition) <= 2;
  if (partition->GetDimension() == 0)
  {
    unsigned int n = 0;
    VyrIQelStPartition** sons = partition->GetSons(n);
    for (unsigned int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 1 && FaceSons(sons[i]) > 2)
        return false;
  }
  // Partitions of dimension 2 or more have no condition to meet here and are accepted.
  return true;
}

// The sons of a node are the objects of higher dimension built on it; a null node counts 0, so it
// stays below the threshold.
int LinkedEdges(const VyrQelStNode* node) { return node ? node->GetNbOfSons() : 0; }
}  // namespace

// Despite its name this does more than test: when the checks pass it executes the swap, and true
// means that at least one swap was done. The caller must therefore treat the mesh around the edge
// as changed after true.
bool VyrQelStSplitEdge::IsValidForSwapping(VyrIQelStudio* studio, VyrQelStEdge* edge, VyrQelStSwap* swap)
{
  if (!studio || !edge || !swap)
    return false;
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition || !ShapeAllowed(partition) || partition->GetDimension() == 1)
    return false;
  // The fathers of a face are its edges, so three fathers mean a triangle. One triangle beside the
  // edge is enough; an edge with only quadrangles, or with no face, is refused.
  bool triangle = false;
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (int i = 0; faces && i < n; ++i)
    triangle = triangle || (faces[i] && faces[i]->GetNbOfFathers() == 3);
  if (!triangle)
    return false;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  swap->SetObject(edge);
  // The statuses are ordered values, so anything below the valid level is a refusal. The geometry
  // is asked for only once the topology is accepted.
  if (swap->TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      swap->GeometricalStatus(1, 1, 1, &bad, 1) < VyrQelStOpValid)
    return false;
  int done = 0;
  return SUCCEEDED(swap->Execute(done, nullptr)) && done > 0;
}

// Picks the more connected end of the edge and collects into the list the edges around it that may
// be treated. The list is emptied first, even when the arguments are refused, and true guarantees
// at least one entry. The node may already be set when the result is false, so it has a meaning
// only with true.
bool VyrQelStSplitEdge::IsValidForOverconnectedTreatment(VyrIQelStudio* studio, VyrQelStEdge* edge,
                                                         VyrQelStQualityEvaluator*&, VyrQelStListOfObjects& edges,
                                                         VyrQelStNode*& node)
{
  edges.Reset();
  if (!studio || !edge)
    return false;
  VyrIQelStPartition* partition = edge->GetPartition();
  VyrQelStNode* start = edge->GetStartNode();
  VyrQelStNode* end = edge->GetEndNode();
  if (!partition || !start || !end || !ShapeAllowed(partition))
    return false;
  if (LinkedEdges(start) < kOverconnected && LinkedEdges(end) < kOverconnected)
    return false;
  // A tie keeps the start node: 7 and 7 give the start, 6 at the start and 8 at the end give the
  // end. The larger count is at least 6 because of the test before.
  node = LinkedEdges(end) > LinkedEdges(start) ? end : start;
  if (!ShapeAllowed(node->GetPartition()))
    return false;
  short n = 0;
  VyrQelStObject** linked = node->GetSons(n);
  for (int i = 0; linked && i < n; ++i)
  {
    VyrQelStObject* candidate = linked[i];
    // Only edges that carry at least one son are candidates, and their own partition must also
    // accept topological changes. The edge passed in can be among them.
    if (!candidate || candidate->GetDimension() != 1 || candidate->GetNbOfSons() == 0)
      continue;
    VyrIQelStPartition* own = candidate->GetPartition();
    if (own && own->IsTopoOpimizable())
      edges.Add(candidate);
  }
  return edges.GetNumberOf() > 0;
}

HRESULT VyrQelStSplitEdge::CountBadElementsAroundNode(VyrIQelStudio* studio, VyrQelStNode* node,
                                                      VyrQelStQualityEvaluator* evaluator, int& nbBad, double& worst)
{
  // Both outputs hold -1 until everything has succeeded. A count of 0 thus means that the elements
  // were evaluated and none is bad, while -1 means that there is no answer.
  nbBad = -1;
  worst = -1.0;
  if (!studio || !node || !evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStObject* face : faces)
    VYR_TRY(evaluator->AddElement(face));
  if (FAILED(evaluator->Evaluate()))
    return VYR_FAIL("the elements around the node could not be evaluated");
  const VyrQelStQEInfo* infos = evaluator->GetInfos();
  if (!infos)
    return VYR_FAIL("the evaluation of the elements around the node gave no quality");
  // A failed computation and an orientation flag left at 0 are handled alike: without a common
  // orientation no count is returned.
  int oriented = 0;
  double orientation = 1.0;
  if (FAILED(evaluator->ComputeOrientation(oriented, orientation, 1)) || !oriented)
    return VYR_FAIL("the elements around the node are not oriented alike");
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  int count = 0;
  for (int i = 0; i < infos->_NbElements; ++i)
    count += VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[i], &bad) ? 1 : 0;
  nbBad = count;
  worst = infos->_Worst;
  return S_OK;
}

// Computes one regularity value for the faces around a whole set of nodes. It first gathers the
// faces, then stores an angle for the given nodes, and last asks the evaluator for the regularity;
// on failure the output stays at -1.
HRESULT VyrQelStSplitEdge::RegularityAroundNode(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes,
                                                double& regularity)
{
  regularity = -1.0;
  if (!studio || nodes.GetNumberOf() == 0)
    return E_INVALIDARG;
  auto evaluator = std::make_unique<VyrQelStQualityEvaluator>(studio);
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects linked(10);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    linked.Reset();
    node->GetLinkedFaces(linked, nullptr);
    // Neighbouring nodes share faces. The test keeps a shared face from entering the evaluator
    // twice, which would give it double weight.
    for (VyrQelStObject* face : linked)
      if (!faces.IsIn(face))
      {
        faces.Add(face);
        if (FAILED(evaluator->AddElement(face)))
          return VYR_FAIL("an element around the node could not be evaluated");
      }
  }
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    // Find returns the position of the node in the records, negative when it is absent. Such a
    // node, or one whose angle cannot be computed, is passed over without failing the whole
    // computation.
    const int index = evaluator->Find(node);
    if (index < 0 || !records)
      continue;
    double angle = 0.0;
    if (SUCCEEDED(evaluator->ComputeAngle(&records[index], angle)))
      evaluator->SetAngle(&records[index], angle);
  }
  if (FAILED(evaluator->ComputeRegularity(0)) || !evaluator->GetInfos())
    return VYR_FAIL("the regularity around the node could not be computed");
  regularity = evaluator->GetInfos()->_Regularity;
  return S_OK;
}
