/*
 * Builds a specification object from its late type and hands it out through its interface. The
 * host object comes first, then the component, name and father are set on it where it supports
 * them.
 */
#include "VyrQelLocalSpecificationServices.h"

#include "VyrEQelLocalSpecificationADP.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrObject.h"

HRESULT VyrQelLocalSpecificationServices::Create(const char* lateType, const char* parentLateType, const char* component,
                                                 const char* name, VyrBaseUnknown* father,
                                                 VyrIQelLocalSpecification*& spec)
{
  // Cleared first, so each failure below leaves the caller with null.
  spec = nullptr;
  if (!lateType || !*lateType)
    return E_INVALIDARG;
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject(lateType, parentLateType && *parentLateType ? parentLateType : "VyrQelLocalSpecification"));
  void* found = nullptr;
  if (FAILED(host->QueryInterface(IID_VyrIQelLocalSpecification, &found)) || !found)
    return E_FAIL;
  spec = static_cast<VyrIQelLocalSpecification*>(found);
  // Component and name are set only on this adaptor; another implementation goes without them and
  // the call still succeeds.
  if (auto* adaptor = dynamic_cast<VyrEQelLocalSpecificationADP*>(spec))
  {
    adaptor->SetBasicComponent(component ? component : "");
    adaptor->SetLitteral(name ? name : "");
  }
  // Also optional: without this interface the father is dropped and the result stays S_OK.
  VyrIQelLocalSpecificationPrivate_var marks(spec);
  if (marks)
    marks->SetFather(father);
  return S_OK;
}
