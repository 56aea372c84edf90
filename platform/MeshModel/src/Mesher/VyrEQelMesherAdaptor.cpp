/*
 * Tells which bodies a part meshes by looking at its first support alone; further supports are not
 * consulted. Both methods set their output before checking the part.
 */
#include "VyrEQelMesherAdaptor.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"

VYR_DEFINE_CLASS(VyrEQelMesherAdaptor, VyrQelExtIMesher);

VyrEQelMesherAdaptor::VyrEQelMesherAdaptor() = default;
VyrEQelMesherAdaptor::~VyrEQelMesherAdaptor() = default;

HRESULT VyrEQelMesherAdaptor::IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies)
{
  meshingBodies = 0;
  if (!part)
    return E_INVALIDARG;
  if (VyrQelPath* support = part->GetSupport(1))
  {
    // Gives 1 only for a support that has a body and lists no cells; a body with cells gives 0.
    meshingBodies = support->GetBody() && support->GetCells().empty() ? 1 : 0;
    support->Release();
  }
  return S_OK;
}

HRESULT VyrEQelMesherAdaptor::GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies)
{
  bodies = nullptr;
  if (!part)
    return E_INVALIDARG;
  VyrQelPath* support = part->GetSupport(1);
  // S_FALSE passes a SUCCEEDED test while the list is still null, so callers must check the
  // pointer.
  if (!support)
    return S_FALSE;
  bodies = new VyrQelListOfPath();
  bodies->Append(support);
  support->Release();
  return S_OK;
}
