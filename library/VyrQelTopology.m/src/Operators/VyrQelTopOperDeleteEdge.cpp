/*
 * Deletes an inactive edge by taking its first two uses out of the contours of the faces connected
 * to them, then removing the first use's contour from its domain. SetOperands or UnStream supplies
 * the edge, InternalCheck rejects a null or untagged one, and Run does the work. Run ends by
 * clearing the edge's External flag and marking it modified.
 */
#include "VyrQelTopOperDeleteEdge.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteEdge, VyrQelTopOperator, "VyrQelTopOperator045");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteEdge);

namespace
{
// Takes use out of the first contour of each face that lets it go; a contour left empty goes too.
// Every face is walked, whichever of them held the use.
void RemoveUseFromFaceContours(VyrQelTopEdgeUse* use, const VyrQelListOfTopologicalObject& faces)
{
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    if (!face)
      continue;
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    while (contour)
    {
      auto* next = static_cast<VyrQelTopFaceContour*>(contour->GetNext());
      const int removed = contour->RemoveComponent(use);
      if (removed >= 0)
      {
        // A contour that held only this use drops to zero components and is removed and then
        // released; one with four keeps its other three and stays.
        if (contour->GetNumberOfComponents() == 0)
        {
          contour->Remove(1);
          contour->Release();
        }
        // The walk stops at the first contour that gives up the use, so each face loses it from at
        // most one contour.
        break;
      }
      VyrQelTraceServices::_Print->TraPrint(" FaceContour %u ->Remove () renvoie %i\n", contour->GetTag(), removed);
      contour = next;
    }
  }
}
}  // namespace

VyrQelTopOperDeleteEdge::VyrQelTopOperDeleteEdge() : VyrQelTopOperator(45)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperDeleteEdge::SetOperands(VyrQelTopEdge* edge)
{
  _Edge = edge;
  Reset();
}

HRESULT VyrQelTopOperDeleteEdge::InternalCheck()
{
  if (!_Edge)
    return E_UNEXPECTED;
  if (_Edge->GetTag() == 0)
    return VYR_FAIL("the edge has been deleted");
  return S_OK;
}

HRESULT VyrQelTopOperDeleteEdge::Run()
{
  // The edge must already be inactive; Run refuses an active one and does not deactivate it.
  if (!_Edge || _Edge->IsActive())
    return E_UNEXPECTED;
  const short check = _Edge->Check();
  if (check != 0)
  {
    VyrQelTraceServices::_Print->TraPrint("Check edge %u renvoie %i !\n", _Edge->GetTag(), static_cast<int>(check));
    VyrQelTraceServices::Exit("\"Try to Delete Invalid Edge\"", 1, __FILE__, __LINE__);
    return VYR_FAIL("the edge to delete is invalid");
  }

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // The end vertices are marked modified because they lose an edge. Either may be null, so each is
  // tested.
  _Edge->GetCurrentVertices(start, end);
  if (start)
    start->SetModified(1);
  if (end)
    end->SetModified(1);

  VyrQelTopEdgeUse* first = _Edge->GetFirstUse();
  if (!first)
    return VYR_FAIL("the edge has no use");
  VyrQelTopEdgeUse* second = first->GetNextRadial();
  VyrQelListOfTopologicalObject faces;
  // The faces of both uses go into one list before any contour changes, and each use is then
  // looked for in all of them.
  first->GetConnectedFaces(faces, 0, 0);
  if (second)
    second->GetConnectedFaces(faces, 0, 0);

  RemoveUseFromFaceContours(first, faces);
  if (second)
    RemoveUseFromFaceContours(second, faces);

  // A use may have no contour, or its contour no domain; there is then nothing to remove and the
  // deletion carries on.
  VyrQelTopDomainContour* contour = first->GetContour();
  if (contour && contour->GetDomain())
    contour->GetDomain()->RemoveContour(contour, 1, 0);

  _Edge->SetNotFlag(VyrQelTopStatus::External);
  _Edge->SetModified(1);
  return _Edge->Check() > 0 ? E_FAIL : S_OK;
}

void VyrQelTopOperDeleteEdge::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Edge);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge ? _Edge->GetTag() : 0u,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperDeleteEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  // An object from another manager or of another dimension is refused before the cast, and _Edge
  // keeps its earlier value.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  _Edge = static_cast<VyrQelTopEdge*>(object);
  Reset();
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}
