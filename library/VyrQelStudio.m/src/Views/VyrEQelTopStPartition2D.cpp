// The studio partition of a topological domain.

#include "VyrEQelTopStPartition2D.h"

#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrRawCollint.h"

// Answers the studio's questions about one topological domain by looking the domain up from the
// partition's tag on every call, so no pointer to the domain is held between calls. The only state
// of its own used here is a counted reference to the topology manager, which does the lookup.
// SetTopManager has to come first: until then the geometry and rib queries return E_UNEXPECTED and
// the disc test answers false.
VYR_DEFINE_EXTENSION(VyrEQelTopStPartition2D, VyrQelExtIStPartition2D, "VyrQelTopDomain");
VYR_REGISTER_BOA(VyrIQelStPartition, VyrEQelTopStPartition2D);

namespace
{
VyrQelTopDomain* FindDomain(VyrQelTopManager* manager, unsigned tag)
{
  // The dimension is tested before the static_cast because a stream number may belong to another
  // kind of object; a null manager, an unknown tag and a wrong dimension all give null.
  VyrQelTopologicalObject* object = manager ? manager->GetObjectFromStreamNumber(tag) : nullptr;
  return object && object->GetDimension() == VyrQelTopologicalDimension::Domain ? static_cast<VyrQelTopDomain*>(object)
                                                                               : nullptr;
}
}  // namespace

VyrEQelTopStPartition2D::VyrEQelTopStPartition2D() = default;

VyrEQelTopStPartition2D::~VyrEQelTopStPartition2D() { SetTopManager(nullptr); }

void VyrEQelTopStPartition2D::SetTopManager(VyrQelTopManager* manager)
{
  // The new manager is retained before the old one is released, so setting the same manager again
  // cannot drop its last reference in between.
  if (manager)
    manager->AddRef();
  if (_TopManager)
    _TopManager->Release();
  _TopManager = manager;
}

HRESULT VyrEQelTopStPartition2D::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopDomain* domain = FindDomain(_TopManager, GetTag());
  if (!domain)
    return VYR_FAIL("the partition's tag names no domain of the topology");
  VyrQelPath* path = domain->GetSupport();
  // Faces that are not equivalent, or a missing support, are no error: the lists come back as they
  // were passed in, with S_OK.
  if (!domain->IsFacesEquivalent(0) || !path)
    return S_OK;
  const VyrQelListOfTopologicalObject& faces = domain->GetFaces();
  const int count = domain->GetNumberOfFaces(1);
  for (int i = 0; i < count && i < faces.Size(); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(faces.GetAt(i));
    if (VyrFace* cad = face ? face->GetVyrFace() : nullptr)
    {
      // The same support path is appended once per cell to keep both lists in step: three usable
      // faces add three equal paths and three cells.
      paths.Append(path);
      cells.Append(cad);
    }
  }
  return S_OK;
}

bool VyrEQelTopStPartition2D::IsADisc(int mode) const
{
  VyrQelTopDomain* domain = FindDomain(_TopManager, GetTag());
  return domain && domain->IsADisc(mode) != 0;
}

HRESULT VyrEQelTopStPartition2D::GetFeatureRibDomains(VyrRawCollint& domains) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopologicalObject* object = _TopManager->GetObjectFromStreamNumber(GetTag());
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject ribs;
  const HRESULT found = VyrQelTopFeatureServices::GetFeatureRibDomains(static_cast<VyrQelTopDomain*>(object), ribs);
  // Ribs listed before a failure are still delivered, so the caller can receive tags together with
  // a failing result.
  for (VyrQelTopologicalObject* rib : ribs)
    if (rib)
      domains.Append(static_cast<int>(rib->GetTag()));
  return FAILED(found) ? found : S_OK;
}

HRESULT VyrEQelTopStPartition2D::GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features) const
{
  features.RemoveAll();
  return S_OK;
}
