// Rows of elements split along a picked path, and faces selected by quality and split.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelEdge.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitFaces.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

using namespace VyrQelStMeshEditing;

namespace
{
// Values of picked->GetType() that SetPathToSplit accepts; a pick of another type is refused with
// E_INVALIDARG.
constexpr int kNodes = 1;
constexpr int kEdges = 2;
// IsReadyToSplit can answer 1, which is S_FALSE and passes FAILED() as a success, so SplitElements
// has to test for it by name.
constexpr HRESULT kNotReady = 1;

// The format must hold exactly one int conversion, since count is the only argument handed to it.
void TraceCount(const char* format, int count)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, count);
}

// A null node gives null instead of a lookup, which lets callers pass a start or end that is not
// set.
VyrQelStNode* StNode(VyrIQelStudio* studio, VyrQelNode* node)
{
  return node ? studio->FindStNode(static_cast<void*>(node)) : nullptr;
}

// The cast is not checked, so the object must be non-null and a node; SetPathToSplit tests for
// dimension 0 before calling.
VyrQelNode* HostNode(VyrQelStObject* object)
{
  return static_cast<VyrQelNode*>(object->GetExported());
}
}  // namespace

// Updates the path after one pick. The current start, path and end are put in one ordered list,
// ComputePath changes that list for the picked node or edge, and the list is then cut back into
// start node, middle entities and end node.
HRESULT VyrQelStMeshEditingServices::SetPathToSplit(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                    VyrQelNode*& start, VyrQelListOfFEEntities& path,
                                                    VyrQelNode*& end, const double point[3], unsigned char option,
                                                    unsigned char& out)
{
  if (!studio || !picked || !point || picked->GetNumberOfEntities() != 1)
    return E_INVALIDARG;
  // Order matters here: start first, then the path, then the end, because the ends are later
  // recognised by their place in the list.
  VyrQelStListOfObjects objects;
  if (VyrQelStNode* first = StNode(studio, start))
    objects.Add(first);
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, path, objects, 0, 0);
  if (VyrQelStNode* last = StNode(studio, end))
    objects.Add(last);

  VyrQelStObject* object = nullptr;
  const int kind = static_cast<int>(picked->GetType());
  if (kind == kNodes)
    object = StNode(studio, picked->GetNodes()[0]);
  else if (kind == kEdges)
  {
    // An edge has no direct lookup as a node does; it is found by its element and local number,
    // through the concrete studio class.
    auto* ofMesh = dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl());
    const VyrQelEdge& edge = picked->GetEdges()[0];
    object = ofMesh ? ofMesh->FindStEdge(edge.GetElement(), edge.GetLocalNumber()) : nullptr;
  }
  else
    return E_INVALIDARG;
  if (!object)
    return VYR_FAIL("the picked entity is not in the studio");

  VyrQelStListOfObjects elements;
  object->GetAllElements(elements);
  // The element nearest to the point settles which of the elements around the picked entity
  // ComputePath receives. A negative index means there is none, and it must be stopped before it
  // is used as a subscript.
  const int nearest = VyrQelStObject::GetNearest(elements, point);
  if (nearest < 0)
    return VYR_FAIL("no element is near the point");
  VyrQelStSplitFaces split(studio, VyrQelStOperatorModeEdition);
  split.ComputePath(object, objects, static_cast<VyrQelStFace*>(elements[nearest]), option, out);

  // A path that the pick emptied (its first object picked again) hands back no ends either: given
  // back, they would make the next pick start from them again, and no pick could clear the path.
  path.RemoveAll();
  const int total = objects.GetNumberOf();
  start = nullptr;
  end = nullptr;
  HRESULT result = S_OK;
  if (total > 0)
  {
    // Only nodes have dimension 0, so a list node, edge, edge gives a start, a path of two edges
    // and a null end. A path that begins with an edge leaves start null.
    if (objects[0]->GetDimension() == 0)
    {
      start = HostNode(objects[0]);
      objects.Remove(objects[0]);
    }
    // Computed after the start was removed: a list of a single node gives last = -1 here, so that
    // node is not reported as the end too.
    const int last = objects.GetNumberOf() - 1;
    if (last >= 0 && objects[last]->GetDimension() == 0)
    {
      end = HostNode(objects[last]);
      objects.Remove(objects[last]);
    }
    if (objects.GetNumberOf() > 0)
      result = VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, objects, path, 1);
  }
  // The traced total was read before the ends were taken out, so it counts them.
  TraceCount("Mesh Editing: SetPathToSplit:%d\n", total);
  return result;
}

HRESULT VyrQelStMeshEditingServices::SplitElements(VyrIQelStudio* studio, VyrQelNode* start,
                                                   VyrQelListOfFEEntities& path, VyrQelNode* end)
{
  // The path itself is required, while start and end may both be null.
  if (!studio || path.Size() == 0)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, path, objects, 1, 0);
  VyrQelStSplitFaces split(studio, VyrQelStOperatorModeEdition);
  split.SetPath(StNode(studio, start), objects, StNode(studio, end));
  const HRESULT ready = split.IsReadyToSplit(nullptr);
  if (FAILED(ready) || ready == kNotReady)
    return ReportError(studio, "MeshEditing_0020");
  const HRESULT executed = split.Execute();
  // The export runs before the result of Execute is tested, so it happens on failure as well.
  studio->Export(1);
  TraceCount("Mesh Editing: SplitElements:%d\n", objects.GetNumberOf());
  if (FAILED(executed))
    return ReportError(studio, "MeshEditing_0016");
  return S_OK;
}

// Keeps the faces that the criteria and the filter select, then either hands them back in elements
// (selectOnly) or splits them with SplitQuads. S_FALSE means there was no face to look at.
HRESULT VyrQelStMeshEditingServices::SplitFaces(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements,
                                                VyrIQelCriteriaSet* criteriaSet, const VyrQelStQualityFilter* filter,
                                                unsigned char selectOnly)
{
  if (!studio || !elements || !criteriaSet || !filter)
    return E_INVALIDARG;
  if (elements->Size() == 0)
    return S_FALSE;
  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *elements, objects, 1, 0);
  objects.FilterDimension(2);
  if (objects.GetNumberOf() == 0)
    return S_FALSE;

  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(criteriaSet);
  VyrQelStListOfObjects selected;
  for (VyrQelStObject* face : objects)
  {
    VyrIQelStPartition* partition = face->GetPartition();
    // Faces of a frozen partition are never selected, so they are neither returned nor split.
    if (partition && partition->IsFrozen())
      continue;
    // Init starts the evaluator again for each face, so that the infos tested by IsSelected
    // concern this face alone.
    evaluator.Init();
    evaluator.AddElement(face);
    if (SUCCEEDED(evaluator.Evaluate()) && VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), filter))
      selected.Add(face);
  }
  // Selection ends before OpenEdition, so it overwrites the caller's list but opens no edition and
  // exports nothing.
  if (selectOnly)
    return VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, selected, *elements, 1);

  studio->OpenEdition();
  studio->ResetActivePartition(0);
  const HRESULT split = VyrQelStSplit::SplitQuads(studio, selected, criteriaSet);
  if (FAILED(split))
  {
    // The caller gets the code of the split itself, unless reporting it ran out of memory, which
    // takes precedence.
    const HRESULT reported = ReportError(studio, "MeshEditing_0031");
    return reported == E_OUTOFMEMORY ? reported : split;
  }
  studio->Export(1);
  return S_OK;
}
