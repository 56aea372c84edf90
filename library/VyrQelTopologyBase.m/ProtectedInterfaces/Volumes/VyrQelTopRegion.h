// A region of the topology: the meshing counterpart of a volume, bounded by the uses of its domains.
// The region holds one reference on each domain use it lists.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrMemoryPool.h"
#include "VyrQelTopologicalObject.h"
#include "VyrResult.h"

class VyrQelTopBoundaryIterator;
class VyrQelTopDomain;
class VyrQelTopVolume;

class VyrQelTopRegion : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopRegion)
  VYR_DECLARE_POOL(VyrQelTopRegion)

public:
  VyrQelTopRegion(VyrQelTopRegion* next, VyrQelTopManager* manager, VyrQelTopVolume* volume, int initialStatus);
  ~VyrQelTopRegion() override;

  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  void Dump() const override;
  void DumpStatus() const override;
  void Remove(unsigned char fromMap) override;

  // Makes a domain use of domain with orientation and hands it to the domain.
  HRESULT AddFather(VyrQelTopDomain* domain, int orientation);
  void RemoveFather(VyrQelTopDomain* domain, int orientation);
  int GetNumberOfDomains() const;
  VyrQelTopDomain* GetDomain(int i, short& orientation) const;
  VyrQelTopVolume* GetVolume() const { return _Volume; }
  // The selection interface answers the region itself.
  VyrQelTopRegion* GetSelectedTopRegion() { return this; }
  VyrQelTopRegion* GetNext() const;
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;

private:
  VyrQelTopVolume* _Volume = nullptr;  // not owned
  VyrQelArrayOfPtr _DomainUses;  // unique; one reference on each
};
