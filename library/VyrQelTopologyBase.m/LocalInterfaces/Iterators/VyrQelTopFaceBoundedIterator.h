// The volumes of a face's two uses, with the face's orientation in each.
#pragma once

#include "VyrQelTopBoundedIterator.h"

class VyrQelTopFace;
class VyrQelTopVolume;

class VyrQelTopFaceBoundedIterator : public VyrQelTopBoundedIterator
{
public:
  VyrQelTopFaceBoundedIterator();
  ~VyrQelTopFaceBoundedIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation) override;

private:
  VyrQelTopFace* _Object = nullptr;
  VyrQelTopVolume* _Volumes[2] = {nullptr, nullptr};
  int _Position = 0;
  int _Count = 0;
};
