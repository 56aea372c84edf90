// The support made of the faces of a surface studio. These members of the geometry's support and
// its manager read the studio, which lies above the geometry, so they are defined with the studio:
// the studio finds the element face behind each of its faces, the support cuts them into triangles.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelFace.h"
#include "VyrQelStFace.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"

#include <memory>
#include <new>
#include <vector>

HRESULT VyrQelTessMPSupport::BuildFromStudio(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  std::vector<VyrQelStFace*> faces;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      faces.push_back(static_cast<VyrQelStFace*>(face));
  if (faces.empty())
    return VYR_FAIL("the studio has no faces");
  const int nodeCapacity =
      static_cast<int>(studio->GetNumberOf(VyrQelStTypeIntNode) + studio->GetNumberOf(VyrQelStTypeNode));

  // A face that names no element of the mesh is left out.
  std::vector<VyrQelFace> records;
  for (VyrQelStFace* face : faces)
  {
    VyrQelFace record;
    if (VyrQelStudioOfMeshServices::FindFace(face, record) == S_OK)
      records.push_back(record);
  }
  return BuildFromElementFaces(records, nodeCapacity);
}

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  if (_support || studio->GetDimension() != 2)
    return S_FALSE;
  VyrQelTessMPSupport* support = nullptr;
  const HRESULT hr = ComputeTessSupport(studio, support);
  if (SUCCEEDED(hr))
    _support = support;
  return hr;
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelStudio* studio, VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!studio)
    return E_INVALIDARG;
  std::unique_ptr<VyrQelTessMPSupport> built(new (std::nothrow) VyrQelTessMPSupport());
  if (!built)
    return E_OUTOFMEMORY;
  VYR_TRY(built->BuildFromStudio(studio));
  support = built.release();
  return S_OK;
}
