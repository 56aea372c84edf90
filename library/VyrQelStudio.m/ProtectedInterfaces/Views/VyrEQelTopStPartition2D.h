// The studio partition of a topological domain (extension of late type "VyrQelTopDomain"): the studio's
// 2D partition, which finds its domain again by its tag (the domain's stream number) in the
// topology manager it is given, and answers from it where its geometry lies.
// With no manager the queries answer E_UNEXPECTED, null or 0; a domain that is not found gives E_FAIL.
#pragma once

#include "VyrQelExtIStPartition2D.h"

class VyrQelTopManager;

class VyrEQelTopStPartition2D : public VyrQelExtIStPartition2D
{
  VYR_DECLARE_CLASS(VyrEQelTopStPartition2D)

public:
  VyrEQelTopStPartition2D();
  ~VyrEQelTopStPartition2D() override;

  // Takes a reference on the manager (null allowed) and drops the one held.
  void SetTopManager(VyrQelTopManager* manager);
  VyrQelTopManager* GetTopManager() const { return _TopManager; }

  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  bool IsADisc(int mode) const override;
  // The stream numbers of the feature-rib domains of the domain.
  HRESULT GetFeatureRibDomains(VyrRawCollint& domains) const override;
  // Empties the list; S_OK.
  HRESULT GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features) const override;

private:
  VyrQelTopManager* _TopManager = nullptr;  // referenced
};
