// The local-specification access that a host gives the "Mesh" component of a coating part: the
// specifications it made, of the late type asked for at creation, listed in creation order.
#pragma once

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrListValVyrBaseUnknown_var.h"

class VyrTestCoatingSpecAccess final : public VyrIQelLocalSpecificationAccess
{
  VYR_DECLARE_CLASS(VyrTestCoatingSpecAccess)

public:
  VyrTestCoatingSpecAccess() = default;
  HRESULT CreateSpecification(VyrBaseUnknown* owner, const char* type, VyrBaseUnknown* extra,
                              VyrIQelLocalSpecification*& spec) override;
  HRESULT GetSpecifications(const char* type, VyrListValVyrBaseUnknown_var& specs) override;
  HRESULT RemoveSpecification(VyrIQelLocalSpecification* spec) override;
  HRESULT Update() override { return S_OK; }

private:
  ~VyrTestCoatingSpecAccess() override;
  VyrListValVyrBaseUnknown_var _specs;
};

