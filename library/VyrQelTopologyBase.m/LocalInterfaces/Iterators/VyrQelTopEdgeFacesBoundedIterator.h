// The faces of the uses of an edge, in radial order, one per use; with a volume as context, only the
// faces of that volume.
#pragma once

#include "VyrQelTopBoundedIterator.h"

#include "VyrQelArrayOfPtr.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;

class VyrQelTopEdgeFacesBoundedIterator : public VyrQelTopBoundedIterator
{
public:
  VyrQelTopEdgeFacesBoundedIterator();
  ~VyrQelTopEdgeFacesBoundedIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation) override;

private:
  VyrQelTopEdge* _Object = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;  // admits duplicates
  VyrQelArrayOfPtr _Uses;  // parallel to the faces
  int _Position = 0;
};
