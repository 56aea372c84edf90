// The local-specification access of a mesher or topology: creates, lists and removes the local
// specifications of its object, keeping one reference on each it created, in creation order.
#pragma once

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrListValVyrBaseUnknown_var.h"

class VyrEQelLocalSpecificationAccessMemory : public VyrIQelLocalSpecificationAccess
{
  VYR_DECLARE_CLASS(VyrEQelLocalSpecificationAccessMemory)

public:
  VyrEQelLocalSpecificationAccessMemory();
  ~VyrEQelLocalSpecificationAccessMemory() override;

  HRESULT CreateSpecification(VyrBaseUnknown* owner, const char* type, VyrBaseUnknown* extra,
                              VyrIQelLocalSpecification*& spec) override;
  HRESULT GetSpecifications(const char* type, VyrListValVyrBaseUnknown_var& specs) override;
  HRESULT RemoveSpecification(VyrIQelLocalSpecification* spec) override;
  HRESULT Update() override;

private:
  VyrListValVyrBaseUnknown_var _specifications;
  int _topologySpecifications = 0;
};
