/*
 * Creates local specifications on request and remembers them in one list, from which the listing
 * picks by type. A specification joins the list only once its creation has succeeded, and removal
 * empties the whole list, whichever specification is named.
 */
#include "VyrTestCoatingSpecAccess.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrQelLocalSpecificationServices.h"

#include <string>

VYR_DEFINE_CLASS(VyrTestCoatingSpecAccess, VyrIQelLocalSpecificationAccess);
VYR_REGISTER_BOA(VyrIQelLocalSpecificationAccess, VyrTestCoatingSpecAccess);

VyrTestCoatingSpecAccess::~VyrTestCoatingSpecAccess() = default;

HRESULT VyrTestCoatingSpecAccess::CreateSpecification(VyrBaseUnknown* owner, const char* type, VyrBaseUnknown*,
                                                      VyrIQelLocalSpecification*& spec)
{
  VYR_TRY(VyrQelLocalSpecificationServices::Create(type, nullptr, "Mesh", "", owner, spec));
  _specs.Append(VyrBaseUnknown_var(spec));
  return S_OK;
}

HRESULT VyrTestCoatingSpecAccess::GetSpecifications(const char* type, VyrListValVyrBaseUnknown_var& specs)
{
  specs.RemoveAll();
  for (const VyrBaseUnknown_var& spec : _specs)
  {
    const VyrBaseUnknown* implementation = spec->GetImpl(0);
    const VyrBaseUnknown* host = implementation ? implementation->GetExtendedObject() : nullptr;
    // The type is compared with that of the object the implementation extends, by exact name; a
    // null or empty type takes them all.
    if (!type || !*type || (host && std::string(host->IsA()) == type))
      specs.Append(spec);
  }
  return S_OK;
}

HRESULT VyrTestCoatingSpecAccess::RemoveSpecification(VyrIQelLocalSpecification*)
{
  _specs.RemoveAll();
  return S_OK;
}

