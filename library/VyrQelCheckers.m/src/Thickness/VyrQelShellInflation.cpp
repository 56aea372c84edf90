/*
 * Builds a solid mesh part of one layer by inflating a shell part, and pairs the solids with the
 * shells they came from. Create makes the part, ties it to its support and hands out the element
 * map found on it; BuildMapping then fills a list of pairs through that map. OpenEdition and
 * CloseEdition bracket the work done on the new part.
 */
#include "VyrQelShellInflation.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrIQelThicknessAndOffsetAccess.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRepManagerServices.h"
#include "VyrQelShellThicknessTable.h"

namespace
{
constexpr const char* kInflationPartType = "VyrQelInflation";
constexpr const char* kInflationMesher = "VyrQelInflationMesher_Memory";
constexpr int kLinearOrder = 1;
constexpr int kOneLayer = 1;

// The interface is asked for while the reference on the manager is still held; only then is that
// reference given back.
bool AnswersThickness(VyrIQelMeshPart* part)
{
  VyrBaseUnknown* repManager = VyrQelRepManagerServices::GetRepManagerFromFeature(part, IID_VyrBaseUnknown);
  const VyrIQelThicknessAndOffsetAccess_var access(repManager);
  if (repManager)
    repManager->Release();
  return static_cast<bool>(access);
}
}  // namespace

// On failure `part` may still be set: once the part exists, a later step can fail without
// releasing it. The caller must therefore release a non-null `part` whatever the result.
HRESULT VyrQelShellInflation::Create(VyrIQelMeshManager* manager, VyrIQelMeshPart* support, double thickness,
                                     double ratio, VyrIQelMeshPart*& part, VyrIQelInflate3DElementMap_var& map)
{
  part = nullptr;
  map = nullptr;
  if (!manager || !support)
    return E_INVALIDARG;
  // The part type is the host's: an inflation part is a solid part meshed by the inflation mesher.
  VyrMetaClass::LateType(kInflationMesher, "VyrQelMesher_Memory");
  auto* mesher = new VyrObject(kInflationMesher);
  const HRESULT created = manager->CreateMeshPart(kInflationPartType, "3D", mesher, part);
  mesher->Release();
  // Here `part` is put back to null, so this failure leaves the caller nothing to release.
  if (FAILED(created) || !part)
  {
    part = nullptr;
    return E_OUTOFMEMORY;
  }
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(support, path)) || !path)
    return E_OUTOFMEMORY;
  part->SetSupport(path);
  path->Release();
  // The inflation mesher finds the shell among the part's fathers.
  part->AddFatherMeshPart(support);

  part->SetParameter("Mesh", "ElementOrder", kLinearOrder);
  part->SetParameter("Mesh", "NbLayers", kOneLayer);
  part->SetParameter("Mesh", "ThicknessValue", thickness);
  part->SetParameter("Mesh", "ThicknessRatioValue", ratio);

  // The element map is an interface of the part's own mesh component, so a part whose component
  // does not offer it cannot be used for mapping.
  map = VyrIQelInflate3DElementMap_var(part->GetComponent("Mesh"));
  if (!map)
    return VYR_FAIL("the inflation part's mesh component is not an element map");
  return S_OK;
}

HRESULT VyrQelShellInflation::BuildMapping(VyrIQelMeshPart* part, VyrIQelMeshPart* support,
                                           VyrIQelInflate3DElementMap* map, VyrQelListOfFEEntities* list,
                                           VyrQelHashITab* filter)
{
  if (!part || !support || !map)
    return E_INVALIDARG;
  // A support that gives no access to thickness is lent a thickness table for the duration of the
  // mapping. One that already answers keeps its own manager, and nothing is removed from it
  // afterwards.
  const bool lend = !AnswersThickness(support);
  if (lend)
  {
    auto* table = new VyrQelShellThicknessTable();
    support->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
    table->Release();
  }
  const HRESULT built = map->BuildMapping(part, list, filter);
  // Removed before the result is returned, so the support loses the lent table even when the
  // mapping failed.
  if (lend)
    support->RemoveComponent(VyrIQelRepManagerServices::RepManagerComponent);
  return built;
}

HRESULT VyrQelShellInflation::OpenEdition(VyrIQelMeshPart* part)
{
  const VyrIQelMeshPartPrivate_var edit(part);
  return edit ? edit->OpenEdition(1) : E_NOINTERFACE;
}

HRESULT VyrQelShellInflation::CloseEdition(VyrIQelMeshPart* part)
{
  const VyrIQelMeshPartPrivate_var edit(part);
  return edit ? edit->Close(1, 1, 0, 0) : E_NOINTERFACE;
}
