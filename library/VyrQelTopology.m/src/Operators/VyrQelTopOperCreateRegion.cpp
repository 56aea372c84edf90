/*
 * Creates a region for a volume and makes the domain of each boundary face a father of it, with
 * the orientation the boundary iterator reports. SetOperands stores the volume and InternalCheck
 * tests it before Run does the work. Stream records the volume alone, and UnStream reads it back
 * through SetOperands, so the region exists again only after another Run.
 */
#include "VyrQelTopOperCreateRegion.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateRegion, VyrQelTopOperator, "VyrQelTopOperator039");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateRegion);

VyrQelTopOperCreateRegion::VyrQelTopOperCreateRegion() : VyrQelTopOperator(39)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateRegion::SetOperands(VyrQelTopVolume* volume)
{
  _Volume = volume;
  // Cleared so that Stream, which needs a region, writes nothing until Run has made one for the
  // new volume.
  _Region = nullptr;
  Reset();
}

HRESULT VyrQelTopOperCreateRegion::InternalCheck()
{
  if (!_Volume)
    return E_INVALIDARG;
  // A volume with tag 0 is refused.
  return _Volume->GetTag() == 0 ? E_FAIL : S_OK;
}

HRESULT VyrQelTopOperCreateRegion::Run()
{
  if (!_Volume)
    return VYR_FAIL("the operator has no volume");
  VyrQelTopManager* manager = _Volume->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  _Region = manager->CreateRegion(_Volume, 1);
  if (!_Region)
    return VYR_FAIL("the region could not be created");
  // Announced before its fathers are added, so that an open step takes it back even when a later
  // face of the boundary fails.
  manager->RegisterObjectCreation(_Region, -1);
  // Owned here, so the early returns in the loop free the iterator too.
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(_Volume->CreateTopBoundaryIterator(0));
  if (!boundary)
    return VYR_FAIL("the volume gives no boundary iterator");
  HRESULT result = S_OK;
  short orientation = 0;
  // An empty boundary leaves the result at S_OK and the region without fathers. The domain is
  // passed once per face, so a domain met through two faces reaches AddFather twice.
  while (VyrQelTopologicalObject* object = boundary->Next(&orientation, nullptr))
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    // Every face of a region's boundary lies in exactly one domain.
    if (face->GetNumberOfDomain() != 1)
      return VYR_FAIL("a boundary face does not lie in exactly one domain");
    result = _Region->AddFather(face->GetIemeDomain(0), orientation);
    if (FAILED(result))
      return result;
  }
  return result;
}

void VyrQelTopOperCreateRegion::Stream()
{
  if (!_Volume || !_Region)
    return;
  StreamOperatorVersion();
  StreamTopObject(_Volume);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vo%9u Re%9u MaxOp%9u\n", IsA(), _Volume->GetTag(),
                                         _Region->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateRegion::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  // Null, manager and dimension are tested in this order, so the cast to a volume below is reached
  // only by a volume of this topology.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Volume)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVolume*>(object));
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vo%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}
