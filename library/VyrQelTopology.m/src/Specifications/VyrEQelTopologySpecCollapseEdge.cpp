/*
 * Collapses the specification's edge through the topology edit and can later find the merge vertex
 * that stands for that collapse. Apply performs the edit in a forced context and doesn't keep the
 * resulting vertex. GetTopologicalObjects therefore searches for it again, starting from the
 * current end vertices of the edge.
 */
#include "VyrEQelTopologySpecCollapseEdge.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCollapseEdge, VyrQelExtITopologySpecification, "VyrQelCollapseEdgeLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCollapseEdge);

VyrEQelTopologySpecCollapseEdge::VyrEQelTopologySpecCollapseEdge()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecCollapseEdge");
}
VyrEQelTopologySpecCollapseEdge::~VyrEQelTopologySpecCollapseEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecCollapseEdge");
}

HRESULT VyrEQelTopologySpecCollapseEdge::Apply()
{
  // A collapse keeps the errors of the previous application: it collects none of its own.
  VyrIQelTopologyEdit_var edit;
  edit.Attach(GetTopologyEdit());
  if (!edit)
    return VYR_FAIL("the topology has no edit");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");

  VyrQelTopEdge* edge = nullptr;
  GetEdge(edge);  // a missing edge reaches the edit, which refuses it

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  // Receives the vertex produced by the edit, which is not used any further here.
  VyrQelTopVertex* vertex = nullptr;
  const HRESULT collapsed = edit->CollapseEdge(edge, 0, vertex);
  context.Reset();
  // Every success code is flattened to S_OK, while a failure code is passed on unchanged.
  return FAILED(collapsed) ? collapsed : S_OK;
}

// Any selection passes; judging the edge is left to the edit when Apply runs.
bool VyrEQelTopologySpecCollapseEdge::IsValidSelection(int, VyrBaseUnknown**) { return true; }

HRESULT VyrEQelTopologySpecCollapseEdge::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  VyrQelTopEdge* edge = nullptr;
  VYR_TRY(GetEdge(edge));
  if (!edge)
    return E_FAIL;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A collapsed edge has one and the same merge vertex at both ends. The kind test also rules out
  // an edge that merely closes on an ordinary vertex. In these cases the answer is S_OK with an
  // empty list, so callers must look at the size.
  if (!start || start != end || !start->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)))
    return S_OK;

  // Merge vertices nest: the one whose support edge is this edge lies somewhere below the current one.
  VyrQelListOfTopologicalObject work;
  work.Append(start);
  // Size() is read again on each pass because the body appends to the list, which makes this a
  // breadth-first search. If the current vertex M1 supports another edge and its mother M2
  // supports this one, pass 0 appends M2 and pass 1 finds it.
  for (int i = 0; i < work.Size(); ++i)
  {
    // The cast relies on the list holding merge vertices only: start was tested above, and mothers
    // and fathers are tested before they are appended.
    auto* merge = static_cast<VyrQelTopVertexMerge*>(work.GetAt(i));
    if (merge->GetSupportEdge() == edge)
    {
      objects.Append(merge);
      break;
    }
    for (VyrQelTopVertex* merged : {merge->GetMother(), merge->GetFather()})
      if (merged && merged->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)))
        work.Append(merged);
  }
  return S_OK;
}
