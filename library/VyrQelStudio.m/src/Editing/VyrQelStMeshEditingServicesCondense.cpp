// Nodes glued by hand: a node onto another and the nodes along a path of edges. A kept node outside
// the studio brings the elements around it in as frozen context. The nodes of a free boundary paired
// by proximity live in VyrQelStMeshEditingServicesCondensePairs.cpp.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingCondenseLocal.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

using namespace VyrQelStMeshEditing;
using namespace VyrQelStMeshEditingCondenseLocal;

namespace
{
constexpr int kQualityFilterMode = 5;
constexpr double kQualityFilterThreshold = 1.0;
constexpr double kMidRatio = 0.5;

// The environment switch, when on, overrides the caller's ratio. Anything outside 0 to 1 becomes
// -1, which CondenseStNodes reads as no ratio given: 0.25 stays 0.25, while 1.2 becomes -1.
double NodeRatio(double ratio)
{
  static const VyrSwitch fromEnvironment("VyrQelStRatioNodePositionCondensation");
  if (fromEnvironment.IsOn())
    ratio = fromEnvironment.DoubleValue(ratio);
  return ratio < 0.0 || ratio > 1.0 ? -1.0 : ratio;
}
}  // namespace

// Two nodes ------------------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::CondenseStNodes(VyrIQelStudio* studio, VyrQelStNode* removed, VyrQelStNode* kept,
                                                     unsigned char move, unsigned char qualityTest, double ratio,
                                                     unsigned char)
{
  if (!studio || !removed || !kept)
    return E_INVALIDARG;
  // S_FALSE is a success code, so a caller that tests FAILED does not report a removed node lying
  // off the free boundary.
  if (!OnFreeBoundary(removed))
    return S_FALSE;
  VyrQelStListOfObjects linked;
  removed->GetLinkedNodes(linked);
  int neighbours = 0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(linked))
  {
    VyrQelStListOfObjects common;
    removed->GetCommonFaces(node, common, static_cast<const VyrIQelStPartition*>(nullptr));
    // Counts the linked nodes that share exactly one face with the removed node, that is, its
    // neighbours along a border. A corner node of a lone quad has two such neighbours along its
    // sides; a node whose links all lie between two faces has none and is refused.
    neighbours += common.GetNumberOf() == 1;
  }
  if (neighbours == 0)
    return VYR_FAIL("no node linked to the removed one shares a single face with it");

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeEdition);
  condensation.SetNodes(removed, kept);
  // The geometric status is asked for only once the topology is accepted, since the second test is
  // skipped when the first one fails.
  if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      condensation.GeometricalStatus(0, 1, 0, nullptr, 0) < VyrQelStOpValid)
    return VYR_FAIL("the condensation is not valid, in topology or in geometry");
  if (qualityTest)
  {
    VyrQelStQualityFilter filter;
    filter._Mode = kQualityFilterMode;
    filter._Threshold = kQualityFilterThreshold;
    VyrQelStQualityEvaluator simulated(studio);
    // The condensation is only simulated here, and a result picked out by the filter is refused
    // before Execute changes the studio. A simulation or evaluation that fails refuses it as well.
    if (FAILED(condensation.LoadSimulate(&simulated, 0)) || FAILED(simulated.Evaluate()) || !simulated.GetInfos() ||
        VyrQelStQualityEvaluator::IsSelected(simulated.GetInfos(), &filter))
      return VYR_FAIL("the condensed faces would fall below the quality filter");
  }

  ratio = NodeRatio(ratio);
  std::unique_ptr<VyrQelPointOnSupport> point;
  VyrIQelStPartition* volume = GetPartition3D(studio);
  // A valid ratio asks for a new position even when move is zero; move without a ratio uses the
  // middle, 0.5. A frozen kept node, or a studio without a 3D partition, leaves the kept node
  // where it is. The point is computed before Execute, while the removed node still has a position
  // to read.
  if ((move || ratio >= 0.0) && !kept->IsFrozen() && volume)
  {
    point.reset(volume->CreatePoint());
    if (point)
      point->PositionBetween(removed->GetPosition(), kept->GetPosition(), ratio >= 0.0 ? ratio : kMidRatio, 0);
  }
  int count = 0;
  condensation.Execute(count, nullptr);
  // The position is applied only when Execute reports work done, so a failed condensation does not
  // shift the kept node.
  if (count > 0 && point)
    kept->SetPosition(point.get());
  return count > 0 ? S_OK : E_FAIL;
}

// Turns two mesh nodes into studio nodes, importing the faces around the kept node when the studio
// lacks it, and passes them to CondenseStNodes. The result is held back until the studio has been
// exported and the context removed.
HRESULT VyrQelStMeshEditingServices::CondenseNodesInternal(VyrIQelStudio* studio, VyrQelNode* removedNode,
                                                           VyrQelNode* keptNode, unsigned char move)
{
  if (!studio || !removedNode || !keptNode || removedNode == keptNode)
    return E_INVALIDARG;
  VyrQelStNode* removed = StNode(studio, removedNode);
  if (!removed)
    return VYR_FAIL("the removed node is not in the studio");
  const int order = studio->GetElementOrder();
  if (!StNode(studio, keptNode))
  {
    // A kept node from outside must belong to the same mesh as the removed one, as its elements
    // are imported into the studio of that mesh.
    if (!removedNode->GetMesh() || removedNode->GetMesh() != keptNode->GetMesh())
      return E_INVALIDARG;
    VyrIQelStPartition* partition = removed->GetPartition();
    VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
    if (!partition || !ofMesh)
      return VYR_FAIL("the removed node has no partition or the studio no mesh");
    std::vector<int> offsets;
    std::vector<VyrQelElement*> elements;
    VyrQelNode* hosts[1] = {keptNode};
    VYR_TRY(VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(std::span<VyrQelNode* const>(hosts, 1), offsets,
                                                                  elements));
    for (VyrQelElement* element : elements)
    {
      // One element of an unsuited kind refuses the whole edit, while an element that offers no
      // face is merely passed over.
      switch (FitOf(element, order))
      {
      case Fit::Broken:
        return VYR_FAIL("an element around the kept node has no connectivity description");
      case Fit::Volume:
        return ReportError(studio, "MeshEditing_0029");
      case Fit::Quadratic:
        return ReportError(studio, "MeshEditing_0027");
      case Fit::Linear:
        return ReportError(studio, "MeshEditing_0028");
      case Fit::NoFace:
        continue;
      case Fit::Yes:
        ImportContext(ofMesh, partition, element, order);
        break;
      }
    }
    // The import can leave the node absent, for instance when no element around it offers a face,
    // so it is looked up again.
    if (!StNode(studio, keptNode))
      return VYR_FAIL("the kept node is not imported into the studio");
  }
  VyrQelStNode* kept = StNode(studio, keptNode);
  HRESULT result = E_FAIL;
  // An Inter node on either side leaves the result at E_FAIL, which is reported below. No quality
  // test is made, and the ratio of -1 leaves the position to move unless the environment switch
  // supplies a ratio.
  if (!removed->IsInter() && !kept->IsInter())
    result = CondenseStNodes(studio, removed, kept, move, 0, -1.0, 0);
  // These steps run after a failed condensation too, so the imported context is taken out again
  // before the error is reported.
  studio->Export(1);
  studio->FlagExternalObjects(1);
  studio->UpdateAssociativity();
  RemoveContext(studio);
  if (FAILED(result))
    return ReportError(studio, "MeshEditing_0011");
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint("Mesh Editing: CondenseNodes\n");
  return result;
}

HRESULT VyrQelStMeshEditingServices::CondenseNodes(VyrIQelStudio* studio, VyrQelNode* removedNode,
                                                   VyrQelNode* keptNode, unsigned char move)
{
  if (!studio || !removedNode || !keptNode || removedNode == keptNode)
    return E_INVALIDARG;
  if (IsEditingStudio(studio))
    return CondenseNodesInternal(studio, removedNode, keptNode, move);

  // A mesher's studio: the condensation runs in a studio of the elements around the removed node.
  VyrQelStNode* removed = StNode(studio, removedNode);
  // The kept node must be unknown to the mesher's studio, because ReplaceInMesherStudio brings it
  // in later in place of the removed one.
  if (!removed || removed->IsExternal() || StNode(studio, keptNode))
    return VYR_FAIL("the removed node is missing, external, or the kept node is already in the studio");
  VyrQelStListOfObjects around;
  removed->GetAllElements(around);
  VyrQelStudioOfMesh* temporary = nullptr;
  if (const HRESULT made = TemporaryStudio(studio, around, temporary); FAILED(made))
  {
    // A failed creation can still hand back a studio, which has to be taken down here.
    if (temporary)
      RemoveTemporary(temporary);
    return made;
  }
  const HRESULT result = CondenseNodesInternal(temporary, removedNode, keptNode, move);
  // What the temporary studio holds tells whether the condensation took place: the removed node is
  // gone and the kept one is present. Only then is the change carried over, and it has to be read
  // before the temporary studio is removed.
  if (!StNode(temporary, removedNode) && StNode(temporary, keptNode))
    ReplaceInMesherStudio(studio, removed, keptNode, 0, 1, 1);
  RemoveTemporary(temporary);
  studio->Export(1);
  return result;
}

// Condenses the nodes along a path of edges. A non-empty entity list gives the path and takes
// precedence over the end edges; otherwise the shortest edge path between the two edges is
// computed.
HRESULT VyrQelStMeshEditingServices::CondenseNodes(VyrIQelStudio* studio, VyrQelEdge* first,
                                                   VyrQelListOfFEEntities* entities, VyrQelEdge* last, double ratio,
                                                   unsigned char flag)
{
  if (!studio)
    return E_INVALIDARG;
  const bool listed = entities && entities->Size() > 0;
  if ((!first || !last) && !listed)
    return E_INVALIDARG;
  VyrQelStListOfObjects objects;
  if (!listed)
  {
    VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
    VyrQelStEdge* from = ofMesh ? ofMesh->FindStEdge(first->GetElement(), first->GetLocalNumber()) : nullptr;
    VyrQelStEdge* to = ofMesh ? ofMesh->FindStEdge(last->GetElement(), last->GetLocalNumber()) : nullptr;
    if (!from || !to)
      return VYR_FAIL("an end edge of the path is not in the studio");
    double length = 0.0;
    VYR_TRY(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(from, to, nullptr, objects, length));
  }
  else
  {
    // The list is indexed from 1, so this is its first set, which the size test above guarantees
    // to exist.
    objects.Extend((*entities)[1]->GetNumberOfEntities());
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *entities, objects, 1, 0);
  }
  // An empty path ends with S_FALSE before any edition is opened.
  if (objects.GetNumberOf() == 0)
    return S_FALSE;
  studio->OpenEdition();
  return VyrQelStCondensation::CondenseNodes(objects, ratio, flag);
}
