// Records the CAD face and surface parameters of exported nodes by tag: each tag gets a dense index in
// the order it was first added, and its record is the projection of its point on the geometry.
#pragma once

#include "VyrIQelParametricData.h"

class VyrQelHashUITab;

class VyrEQelParametricData : public VyrIQelParametricData
{
  VYR_DECLARE_CLASS(VyrEQelParametricData)

public:
  VyrEQelParametricData();
  ~VyrEQelParametricData() override;

  HRESULT Initialize(int size) override;
  HRESULT AddPoint(unsigned int tag, VyrQelPointOnSupport* point, double maxDistance) override;
  HRESULT RemovePoint(unsigned int tag) override;
  HRESULT GetParameters(int& count, VyrQelCUV*& records) override;
  // Frees everything; the object can be initialised again.
  virtual HRESULT Reset();

private:
  VyrQelHashUITab* _tags = nullptr;
  VyrQelCUV* _records = nullptr;
  int _count = 0;
  int _recordsCapacity = 0;
};
