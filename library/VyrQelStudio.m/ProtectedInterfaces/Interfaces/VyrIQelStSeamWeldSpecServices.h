// The imposed supports of a seam-weld specification: for each, the partition tag, its orientation
// and the abscissas along it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelStSeamWeldSpecServices;

class VyrIQelStSeamWeldSpecServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStSeamWeldSpecServices)

public:
  virtual int GetNumberOfSupports() = 0;
  virtual HRESULT AddSupport(unsigned int tag, int orientation, int nbAbscissas, const double* abscissas) = 0;
  virtual HRESULT GetSupport(int index, unsigned int& tag, int& orientation, int& nbAbscissas, double*& abscissas) = 0;
  virtual HRESULT RemoveAllSupports() = 0;
};

using VyrIQelStSeamWeldSpecServices_var = VyrHandle<VyrIQelStSeamWeldSpecServices>;
