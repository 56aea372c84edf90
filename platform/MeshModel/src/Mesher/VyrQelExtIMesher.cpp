/*
 * Supplies the neutral answers of a mesher, for derived classes such as VyrEQelMesherAdaptor to
 * build on. Methods given a part refuse a null one with E_INVALIDARG and otherwise succeed, with
 * S_FALSE where there is nothing to report. Only Invalidate acts on the part, clearing its
 * up-to-date state.
 */
#include "VyrQelExtIMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"

VYR_DEFINE_CLASS(VyrQelExtIMesher, VyrBaseUnknown);

VyrQelExtIMesher::VyrQelExtIMesher() = default;
VyrQelExtIMesher::~VyrQelExtIMesher() = default;

HRESULT VyrQelExtIMesher::IsConnecting(VyrIQelMeshPart* part, VyrQelPath*)
{
  return part ? S_FALSE : E_INVALIDARG;
}

HRESULT VyrQelExtIMesher::BeforeUpdating(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }

HRESULT VyrQelExtIMesher::AfterUpdating(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }

HRESULT VyrQelExtIMesher::GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents)
{
  parents = nullptr;
  return part ? S_FALSE : E_INVALIDARG;
}

VyrBaseUnknown* VyrQelExtIMesher::GetImplementation() { return nullptr; }

HRESULT VyrQelExtIMesher::OnMeshPartRemove(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }

HRESULT VyrQelExtIMesher::Invalidate(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  part->SetUpToDate(false);
  return S_OK;
}

HRESULT VyrQelExtIMesher::IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes)
{
  // Cleared before the check, so a null part reads as not meshing shapes; any other part answers
  // 1.
  meshingShapes = 0;
  if (!part)
    return E_INVALIDARG;
  meshingShapes = 1;
  return S_OK;
}
