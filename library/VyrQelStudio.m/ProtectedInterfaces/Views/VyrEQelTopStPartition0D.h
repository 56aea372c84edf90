// The studio partition of a topological vertex (extension of late type "VyrQelTopVertex"): the studio's
// 0D partition, which finds its vertex again by its tag (the vertex's stream number) in the
// topology manager it is given, and answers from it where its geometry lies and how a point on
// it is made.
// With no manager the queries answer E_UNEXPECTED, null or 0; a vertex that is not found gives E_FAIL.
#pragma once

#include "VyrQelExtIStPartition0D.h"

class VyrQelTopManager;

class VyrEQelTopStPartition0D : public VyrQelExtIStPartition0D
{
  VYR_DECLARE_CLASS(VyrEQelTopStPartition0D)

public:
  VyrEQelTopStPartition0D();
  ~VyrEQelTopStPartition0D() override;

  // Takes a reference on the manager (null allowed) and drops the one held.
  void SetTopManager(VyrQelTopManager* manager);
  VyrQelTopManager* GetTopManager() const { return _TopManager; }

  VyrQelPointOnSupport* CreatePoint() const override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  int IsNotOnSupport() const override;
  virtual void DumpMesh() const;

private:
  VyrQelTopManager* _TopManager = nullptr;  // referenced
};
