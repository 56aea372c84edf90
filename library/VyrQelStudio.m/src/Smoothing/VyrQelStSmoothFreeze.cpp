// Before a studio is optimised, the elements that its constraints pin down are frozen: an element
// alone in a sharp corner of a face partition that smoothing cannot make good, and the elements
// along constraint edges too short for the minimum size. A quadrangle in a sharp corner is split,
// where triangles are allowed.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplit.h"
#include "VyrTyped.h"

namespace
{
constexpr double kSharpCornerAngle = 15.0;  // degrees
constexpr int kCornerSmoothingPasses = 12;

void FreezeAndList(VyrQelStObject* object, VyrQelStListOfObjects& frozen)
{
  object->Freeze(0);
  frozen.FindOrAdd(object);
}

// Whether one of the triangle's nodes is the only node of an edge partition.
bool TouchesALoneEdgeNode(const VyrQelStListOfObjects& nodes)
{
  for (VyrQelStObject* node : nodes)
  {
    VyrIQelStPartition* partition = node->GetPartition();
    if (partition && partition->GetDimension() == 1 && partition->GetNumberOf(VyrQelStTypeNode) == 1)
      return true;
  }
  return false;
}

// A triangle alone in a sharp corner: frozen with its nodes when smoothing cannot make it good.
void FreezeCornerTriangle(VyrIQelStudio* studio, VyrQelStFace* triangle, VyrQelStListOfObjects& nodes,
                          VyrQelStListOfObjects& frozen)
{
  if (TouchesALoneEdgeNode(nodes))
    return;
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.Init();
  if (FAILED(evaluator.AddElement(triangle)))
    return;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    const int index = evaluator.Find(node);
    if (!node->IsFrozen() && index >= 0)
      evaluator.SetPoint(&records[index], node->GetPosition());
  }
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  evaluator.Smooth(&bad, kCornerSmoothingPasses);
  evaluator.Evaluate();
  if (!VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), &bad))
    return;
  FreezeAndList(triangle, frozen);
  for (VyrQelStObject* node : nodes)
    if (!node->IsFrozen())
      FreezeAndList(node, frozen);
}

// Whether the element folds over itself: a corner whose signed area along the element's normal is
// not positive (a concave or folded quadrangle, an inverted corner).
bool IsFolded(VyrQelStObject* element)
{
  auto* face = static_cast<VyrQelStFace*>(element);
  VyrIQelConnectivity* connectivity = face->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  VyrQelStListOfObjects nodes(4);
  if (!engine || FAILED(face->LoadGE(engine, nodes)))
    return false;
  const double* areas = engine->GetMainAreas();
  if (!areas)
    return true;
  const int count = nodes.GetNumberOf();
  const int corners = count == 3 || count == 6 ? 3 : 4;
  for (int c = 0; c < corners; ++c)
    if (!(areas[1 + c] > 0.0))
      return true;
  return false;
}

HRESULT TreatCorner(VyrIQelStudio* studio, VyrIQelStPartition* face, VyrQelStNode* corner,
                    VyrQelStListOfObjects& frozen)
{
  VyrQelStListOfObjects elements(10);
  corner->GetAllElements(elements);
  VyrQelStObject* only = nullptr;
  int count = 0;
  for (VyrQelStObject* element : elements)
    if (element->GetDimension() == 2 && element->GetPartition() == face && !element->IsFrozen())
    {
      only = element;
      ++count;
    }
  if (count != 1)
    return S_OK;

  auto* element = static_cast<VyrQelStFace*>(only);
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return VYR_FAIL("the element's connectivity has no geometric engine");
  VyrQelStListOfObjects nodes(4);
  VYR_TRY(element->LoadGE(engine, nodes));
  int nbAngles = 0;
  const double* angles = nullptr;
  VYR_TRY(engine->GetNodesInteriorAngles(0, nbAngles, angles));
  const int index = nodes.Find(corner);
  if (index < 0 || !angles || index >= nbAngles)
    return VYR_FAIL("the corner has no interior angle in the element");
  if (angles[index] > kSharpCornerAngle)
    return S_OK;

  if (nodes.GetNumberOf() == 3)
    FreezeCornerTriangle(studio, element, nodes, frozen);
  else if (nodes.GetNumberOf() == 4 && !studio->IsNoSimplex() && !face->IsNoSimplex())
  {
    // Where triangles are forbidden the quadrangle keeps its sharp corner.
    VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
    split.SetObject(element);
    split.SetSpliter(static_cast<VyrQelStNode*>(nodes[(index + 1) % 4]));
    int executed = 0;
    split.Execute(executed, nullptr);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStSmooth::FreezeNodesByConstraints(VyrIQelStudio* studio, VyrQelStListOfObjects& frozen)
{
  if (!studio)
    return E_INVALIDARG;
  frozen.Reset();
  const double minSize = studio->GetMinMeshSize(1);
  if (!(minSize > 0.0) || !(studio->GetMeshSize() > 0.0))
    return S_FALSE;

  // Sharp corners of the face partitions.
  VyrQelStListOfPartitions fathers(10);
  for (VyrIQelStPartition* face = studio->GetFirstPartition(); face; face = face->GetNext())
  {
    if (face->GetDimension() != 2)
      continue;
    fathers.Reset();
    face->GetAllFathers(fathers);
    for (VyrIQelStPartition* vertex : fathers)
    {
      if (vertex->GetDimension() != 0)
        continue;
      if (VyrQelStObject* corner = vertex->GetFirst(VyrQelStTypeNode))
        VYR_TRY(TreatCorner(studio, face, static_cast<VyrQelStNode*>(corner), frozen));
    }
  }

  // Constraint edges too short for the minimum size.
  VyrQelStListOfObjects elements(10);
  VyrQelStListOfObjects nodes(4);
  for (VyrIQelStPartition* edge = studio->GetFirstPartition(); edge; edge = edge->GetNext())
  {
    if (edge->GetDimension() != 1)
      continue;
    VyrQelStListOfPartitions alone(1);
    alone.Add(edge);
    int count = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double deviation = 0.0;
    if (FAILED(VyrQelExtIStPartition1D::ComputeLengthStatistics(alone, count, minimum, maximum, mean, deviation)))
      continue;
    if (count * mean > 2.0 * minSize || mean > minSize)
      continue;
    for (VyrQelStObject* object = edge->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
    {
      elements.Reset();
      object->GetAllElements(elements);
      for (VyrQelStObject* element : elements)
      {
        // A folded element is left to the clean-up, which may split or swap it; frozen, it would
        // stay broken.
        if (element->IsFrozen() || (element->GetDimension() == 2 && IsFolded(element)))
          continue;
        FreezeAndList(element, frozen);
        nodes.Reset();
        element->GetComposition(nodes);
        for (VyrQelStObject* node : nodes)
          if (!node->IsFrozen())
            FreezeAndList(node, frozen);
      }
    }
  }
  return S_OK;
}
