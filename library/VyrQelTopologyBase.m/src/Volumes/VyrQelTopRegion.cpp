// The region: the uses of its domains and its lifecycle.
#include "VyrQelTopRegion.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainUse.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

// Keeps the domains that bound a region as a list of use objects, each tying one domain to the
// region with an orientation. AddFather creates a use and enters it on both sides; RemoveFather
// and Remove take uses out and give up the region's reference. The list counts from 1, while
// GetDomain takes an index from 0.
VYR_DEFINE_CLASS(VyrQelTopRegion, VyrQelTopologicalObject);
VYR_DEFINE_POOL(VyrQelTopRegion);

VyrQelTopRegion::VyrQelTopRegion(VyrQelTopRegion* next, VyrQelTopManager* manager, VyrQelTopVolume* volume,
                                 int initialStatus)
  : VyrQelTopologicalObject(manager, next, initialStatus), _Volume(volume), _DomainUses(0, 1)
{
}

VyrQelTopRegion::~VyrQelTopRegion() = default;

VyrQelTopologicalDimension VyrQelTopRegion::GetDimension() const { return VyrQelTopologicalDimension::Region; }
short VyrQelTopRegion::Check() const { return 0; }

HRESULT VyrQelTopRegion::GetConnected(VyrQelTopologicalDimension, VyrQelListOfTopologicalObject&, int, int) const
{
  return E_NOTIMPL;
}

void VyrQelTopRegion::DumpStatus() const {}

VyrQelTopRegion* VyrQelTopRegion::GetNext() const
{
  return static_cast<VyrQelTopRegion*>(VyrQelTopologicalObject::GetNext());
}

HRESULT VyrQelTopRegion::AddFather(VyrQelTopDomain* domain, int orientation)
{
  if (!domain)
    return E_INVALIDARG;
  auto* use = new VyrQelTopDomainUse(domain, this, orientation);  // the region's reference
  domain->AddSon(use);
  // Each call makes a new use, so adding the same domain twice gives two entries; RemoveFather
  // then takes out both if their orientations match.
  if (!_DomainUses.Contains(use))
    _DomainUses.Append(use);
  return S_OK;
}

void VyrQelTopRegion::RemoveFather(VyrQelTopDomain* domain, int orientation)
{
  if (!domain)
    return;
  // Goes from the last position down because removal shifts later entries: after taking out 2 of
  // 3, position 1 is still in place.
  for (int i = _DomainUses.Size(); i >= 1; --i)
  {
    auto* use = static_cast<VyrQelTopDomainUse*>(_DomainUses[i]);
    if (!use || use->GetDomain() != domain || use->GetDomainOrientation() != orientation)
      continue;
    _DomainUses.RemovePosition(i);
    domain->RemoveSon(use);
    use->Remove();
    // Must come last: it gives up the region's reference, and the use may be gone afterwards.
    use->Release();
  }
}

int VyrQelTopRegion::GetNumberOfDomains() const { return _DomainUses.Size(); }

VyrQelTopDomain* VyrQelTopRegion::GetDomain(int i, short& orientation) const
{
  // Index 0 is position 1 of the array. The index is not checked here, so callers keep it below
  // GetNumberOfDomains.
  const auto* use = static_cast<const VyrQelTopDomainUse*>(_DomainUses[i + 1]);
  orientation = use ? static_cast<short>(use->GetDomainOrientation()) : 0;
  return use ? use->GetDomain() : nullptr;
}

void VyrQelTopRegion::Remove(unsigned char fromMap)
{
  for (VyrQelTopDomainUse* use : VyrTyped<VyrQelTopDomainUse>(_DomainUses))
    if (use)
    {
      use->Remove();
      use->Release();
    }
  // Empties the list before the base class goes on, so that no pointer to a released use remains.
  _DomainUses.RemoveAll();
  VyrQelTopologicalObject::Remove(fromMap);
}

void VyrQelTopRegion::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin TopRegion dump ***********\n");
  VyrQelTopologicalObject::Dump();
  print.TraPrint("Number of domains: %i\n", GetNumberOfDomains());
  for (const VyrQelTopDomainUse* use : VyrTyped<const VyrQelTopDomainUse>(_DomainUses))
  {
    if (use && use->GetDomain())
      print.TraPrint(" domain = %u, orient = %i \n", use->GetDomain()->GetTag(), use->GetDomainOrientation());
    else
      print.TraPrint(" domain = NULL \n");
  }
  print.TraPrint("\n");
  print.TraPrint(" ******* End   TopRegion dump ***********\n");
}
