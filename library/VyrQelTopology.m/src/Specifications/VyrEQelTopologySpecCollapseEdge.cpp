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

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCollapseEdge, VyrQelExtITopologySpecification, "VyrQelCollapseEdgeLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCollapseEdge);

VyrEQelTopologySpecCollapseEdge::VyrEQelTopologySpecCollapseEdge() = default;
VyrEQelTopologySpecCollapseEdge::~VyrEQelTopologySpecCollapseEdge() = default;

HRESULT VyrEQelTopologySpecCollapseEdge::GetEdge(VyrQelTopEdge*& edge)
{
  edge = nullptr;
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return E_FAIL;
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  if (FAILED(GetGeometryLink(link, onSpecification)) || !link)
    return E_FAIL;
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  if (onSpecification)
    return E_FAIL;
  VyrQelListOfTopologicalObject objects;
  const HRESULT listed = VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects);
  if (FAILED(listed) || objects.Size() != 1 || !objects.GetAt(0) ||
      objects.GetAt(0)->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  edge = static_cast<VyrQelTopEdge*>(objects.GetAt(0));
  return S_OK;
}

HRESULT VyrEQelTopologySpecCollapseEdge::Apply()
{
  // A collapse keeps the errors of the previous application: it collects none of its own.
  VyrIQelTopology* topology = GetTopology();
  VyrIQelTopologyEdit_var edit;
  edit.Attach(VyrQelTopSpecificationTools::GetEdit(topology));
  if (topology)
    topology->Release();
  if (!edit)
    return E_FAIL;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_FAIL;

  VyrQelTopEdge* edge = nullptr;
  GetEdge(edge);  // a missing edge reaches the edit, which refuses it

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  VyrQelTopVertex* vertex = nullptr;
  const HRESULT collapsed = edit->CollapseEdge(edge, 0, vertex);
  context.Reset();
  return FAILED(collapsed) ? collapsed : S_OK;
}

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
  if (!start || start != end || !start->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)))
    return S_OK;

  // Merge vertices nest: the one whose support edge is this edge lies somewhere below the current one.
  VyrQelListOfTopologicalObject work;
  work.Append(start);
  for (int i = 0; i < work.Size(); ++i)
  {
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
