// The partition of a volume. Its mesh state is computed from its regions and their faces; its
// geometry is the CAD volume it meshes. `LocateOnSupport` answers S_FALSE.
#pragma once

#include "VyrQelExtIStPartition.h"

class VyrQelExtIStPartition3D : public VyrQelExtIStPartition
{
  VYR_DECLARE_CLASS(VyrQelExtIStPartition3D)

public:
  VyrQelExtIStPartition3D();
  ~VyrQelExtIStPartition3D() override;

  int GetDimension() const override { return 3; }
  HRESULT LocateOnSupport(int mode) override;
  VyrQelPointOnSupport* CreatePoint() const override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;

protected:
  VyrQelStMeshState ComputeMeshState() override;
};
