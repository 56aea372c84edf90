// What a topology specification needs from its environment: the topology of its mesh part,
// its creation number, the geometry links of its connectors and the registration events.
//
// The memory implementation (late type "VyrQelTopologySpecificationServices_Memory") keeps the
// creation number and knows no connector links; the host serves the plain late type.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListValVyrBaseUnknown_var.h"

class VyrIQelTopology;
class VyrIQelTopologySpecification;

extern const IID IID_VyrIQelTopologySpecificationServices;

class VyrIQelTopologySpecificationServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologySpecificationServices)

public:
  // Binds the services to the specification that created them (no reference held).
  virtual void SetSpecification(VyrIQelTopologySpecification* specification) = 0;
  // The topology of the specification's mesh part, with a reference for the caller, or null.
  virtual VyrIQelTopology* GetTopology() = 0;
  virtual HRESULT GetCreationNumber(unsigned& number) = 0;
  virtual void SetCreationNumber(unsigned number) = 0;
  // A new list of the geometry links of the specification's connectors (the caller deletes it), or null.
  virtual VyrListValVyrBaseUnknown_var* GetConnectorLinks() = 0;
  virtual void OnUnregister() = 0;
  virtual void OnRegister() = 0;
};

using VyrIQelTopologySpecificationServices_var = VyrHandle<VyrIQelTopologySpecificationServices>;
