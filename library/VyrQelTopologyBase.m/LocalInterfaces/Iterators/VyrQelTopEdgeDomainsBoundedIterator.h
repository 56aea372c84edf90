// The domains of the uses of an edge, in radial order, one per use; with a region as context, only
// the domains of that region.
#pragma once

#include "VyrQelTopBoundedIterator.h"

#include "VyrQelArrayOfPtr.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;

class VyrQelTopEdgeDomainsBoundedIterator : public VyrQelTopBoundedIterator
{
public:
  VyrQelTopEdgeDomainsBoundedIterator();
  ~VyrQelTopEdgeDomainsBoundedIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation) override;

private:
  VyrQelTopEdge* _Object = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Domains;  // admits duplicates
  VyrQelArrayOfPtr _Uses;  // parallel to the domains
  int _Position = 0;
};
