// The specification services of the host environment that keeps nothing on disk (late type
// "VyrQelTopologySpecificationServices_Memory"): it keeps the creation number, finds the topology
// of the specification's mesh part and knows no connector links.
#pragma once

#include "VyrIQelTopologySpecificationServices.h"

class VyrEQelTopologySpecificationServicesMemory : public VyrIQelTopologySpecificationServices
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecificationServicesMemory)

public:
  VyrEQelTopologySpecificationServicesMemory();
  ~VyrEQelTopologySpecificationServicesMemory() override;

  void SetSpecification(VyrIQelTopologySpecification* specification) override
  {
    _Specification = specification;
  }
  VyrIQelTopology* GetTopology() override;
  HRESULT GetCreationNumber(unsigned& number) override
  {
    number = _CreationNumber;
    return S_OK;
  }
  void SetCreationNumber(unsigned number) override { _CreationNumber = number; }
  VyrListValVyrBaseUnknown_var* GetConnectorLinks() override { return nullptr; }
  void OnUnregister() override {}
  void OnRegister() override {}

private:
  VyrIQelTopologySpecification* _Specification = nullptr;  // no reference
  unsigned _CreationNumber = 0;
};
