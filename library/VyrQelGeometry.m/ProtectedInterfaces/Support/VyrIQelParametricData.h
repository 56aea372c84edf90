// The interface that records, for exported nodes identified by a tag, the CAD cell and surface
// parameters of their projection on the geometry, and reads them back.
//
// Initialize first (S_FALSE when already done); AddPoint and RemovePoint fail with E_FAIL before it.
// GetParameters hands out a new array that the caller frees with free().
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelPointOnSupport;
struct VyrQelCUV;

extern const IID IID_VyrIQelParametricData;

class VyrIQelParametricData : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelParametricData)

public:
  virtual HRESULT Initialize(int size) = 0;
  virtual HRESULT AddPoint(unsigned int tag, VyrQelPointOnSupport* point, double maxDistance) = 0;
  virtual HRESULT RemovePoint(unsigned int tag) = 0;
  virtual HRESULT GetParameters(int& count, VyrQelCUV*& records) = 0;
};

using VyrIQelParametricData_var = VyrHandle<VyrIQelParametricData>;
