// The studio partition of a topological region (extension of late type "VyrQelTopRegion"): the studio's
// 3D partition, which finds its region again by its tag (the region's stream number) in the
// topology manager it is given, and answers from it where its geometry lies.
// With no manager the queries answer E_UNEXPECTED, null or 0; a region that is not found gives E_FAIL.
#pragma once

#include "VyrQelExtIStPartition3D.h"

class VyrQelTopManager;

class VyrEQelTopStPartition3D : public VyrQelExtIStPartition3D
{
  VYR_DECLARE_CLASS(VyrEQelTopStPartition3D)

public:
  VyrEQelTopStPartition3D();
  ~VyrEQelTopStPartition3D() override;

  // Takes a reference on the manager (null allowed) and drops the one held.
  void SetTopManager(VyrQelTopManager* manager);
  VyrQelTopManager* GetTopManager() const { return _TopManager; }

  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;

private:
  VyrQelTopManager* _TopManager = nullptr;  // referenced
};
