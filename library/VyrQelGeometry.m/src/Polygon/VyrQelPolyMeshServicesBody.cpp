// The export of a mesh part to a checked polyhedral body. Which cells the elements share is found
// by a studio of the elements, which lies above the geometry: its registered services fill the body,
// and the body is checked here.
#include "VyrPolyBody.h"
#include "VyrPolyBodyChecker.h"
#include "VyrPolyDiagnosis.h"
#include "VyrQelGeomStudioServices.h"
#include "VyrQelPolyMeshServices.h"

HRESULT VyrQelPolyMeshServices::ExportMesh(VyrIQelMeshPart* part, VyrPolyBody*& body,
                                           VyrMapOfIntToInt* vertexToNode, VyrMapOfIntToInt* nodeToVertex,
                                           VyrQelHashITab* elementFilter)
{
  body = nullptr;
  if (!part)
    return E_INVALIDARG;
  const VyrQelGeomStudioServices* services = VyrQelGeomStudioServices::Get();
  if (!services)
    return VYR_FAIL("no studio services are registered to share the elements' cells");
  VyrPolyBody* made = VyrPolyBody::NewNative(true);
  if (!made)
    return E_OUTOFMEMORY;

  const HRESULT filled = services->FillPolyBody(
      part, made, vertexToNode, nodeToVertex, elementFilter,
      [](VyrQelGeometricalEngine* engine, VyrQelPolySupport& record) { return ExportMesh(engine, record); });
  if (FAILED(filled))
  {
    made->Release();
    return filled;
  }

  VyrPolyBodyChecker::FullCheck(made);
  const VyrPolyDiagnosis* diagnosis = Poly::GetDiagnosis(made);
  if (diagnosis && diagnosis->GetNbErrors() > 0)
  {
    made->Release();
    return VYR_FAIL("the body built from the mesh fails its check");
  }
  body = made;
  return S_OK;
}
