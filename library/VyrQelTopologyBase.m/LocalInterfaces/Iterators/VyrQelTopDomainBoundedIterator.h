// The regions of a domain's two uses, with the domain's orientation in each.
#pragma once

#include "VyrQelTopBoundedIterator.h"

class VyrQelTopDomain;
class VyrQelTopRegion;

class VyrQelTopDomainBoundedIterator : public VyrQelTopBoundedIterator
{
public:
  VyrQelTopDomainBoundedIterator();
  ~VyrQelTopDomainBoundedIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation) override;

private:
  VyrQelTopDomain* _Object = nullptr;
  VyrQelTopRegion* _Regions[2] = {nullptr, nullptr};
  int _Position = 0;
  int _Count = 0;
};
