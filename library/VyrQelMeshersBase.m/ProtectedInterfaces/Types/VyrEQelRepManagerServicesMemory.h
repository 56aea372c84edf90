// The representation-manager services of a mesh request: the mesh part of a topology, a mesher, a
// local specification or a mesh part is found, and its representation manager is asked for an
// interface.
#pragma once

#include "VyrIQelRepManagerServices.h"

class VyrEQelRepManagerServicesMemory : public VyrIQelRepManagerServices
{
  VYR_DECLARE_CLASS(VyrEQelRepManagerServicesMemory)

public:
  VyrEQelRepManagerServicesMemory();
  ~VyrEQelRepManagerServicesMemory() override;

  VyrBaseUnknown* GetRepManager(VyrBaseUnknown* object, const IID& iid) override;
  void* GetMeshData(VyrBaseUnknown* object) override;
  HRESULT Refresh() override;
  bool IsActive() override;
};
