/*
 * Ties a domain to a region with an orientation, under a reference count. Release deletes the use
 * when its count reaches zero, and the destructor only clears the two pointers, so neither the
 * domain nor the region is released with it.
 */
#include "VyrQelTopDomainUse.h"

#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VyrQelTopDomainUse::VyrQelTopDomainUse(VyrQelTopDomain* domain, VyrQelTopRegion* region, int orientation)
  : _Region(region), _Domain(domain), _Orientation(orientation)
{
}

VyrQelTopDomainUse::~VyrQelTopDomainUse()
{
  _Region = nullptr;
  _Domain = nullptr;
}

unsigned VyrQelTopDomainUse::AddRef() { return ++_ReferenceCount; }

unsigned VyrQelTopDomainUse::Release()
{
  if (--_ReferenceCount > 0)
    return _ReferenceCount;
  delete this;
  return 0;
}

void VyrQelTopDomainUse::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" DumpFaceUse : region = %u, domain = %u, orient = %i \n",
                                        _Region ? _Region->GetTag() : 0u, _Domain ? _Domain->GetTag() : 0u,
                                        _Orientation);
}
