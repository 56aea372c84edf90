// Creation, listing and removal of the local specifications that an object (a topology, a mesher
// object) holds.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListValVyrBaseUnknown_var.h"

class VyrIQelLocalSpecification;

extern const IID IID_VyrIQelLocalSpecificationAccess;

class VyrIQelLocalSpecificationAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelLocalSpecificationAccess)

public:
  // A new specification of late type `type` owned by `owner` (one reference for the caller).
  virtual HRESULT CreateSpecification(VyrBaseUnknown* owner, const char* type, VyrBaseUnknown* extra,
                                      VyrIQelLocalSpecification*& spec) = 0;
  // The specifications of that late type (all of them for an empty type), in creation order.
  virtual HRESULT GetSpecifications(const char* type, VyrListValVyrBaseUnknown_var& specs) = 0;
  // Removes one specification (null: all of them).
  virtual HRESULT RemoveSpecification(VyrIQelLocalSpecification* spec) = 0;
  virtual HRESULT Update() = 0;
};

using VyrIQelLocalSpecificationAccess_var = VyrHandle<VyrIQelLocalSpecificationAccess>;
