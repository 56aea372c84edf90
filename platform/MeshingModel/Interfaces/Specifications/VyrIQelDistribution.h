// A node distribution as the host describes it on an edge: its type (1 isometric, 2 and 3
// progressive, 4 a law of abscissas), the mode that says which values it gives, the values
// themselves, its symmetric and reverse flags and, for a law, its law object and abscissas.
//
// Isometric modes: 1 a number of elements, any other a size. Progressive modes: 1 number of
// elements and ratio, 2 and 3 number of elements and first size, 4 and 5 ratio and first size,
// 6 first and last size.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrResult.h"

extern const IID IID_VyrIQelDistribution;

class VyrIQelDistribution : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelDistribution)

public:
  virtual HRESULT GetType(int& type) = 0;
  virtual HRESULT GetIsometricMode(int& mode) = 0;
  virtual HRESULT GetProgressMode(int& mode) = 0;
  virtual HRESULT GetNumberOfElements(int& count) = 0;
  virtual HRESULT GetSize1(double& size) = 0;
  virtual HRESULT GetSize2(double& size) = 0;
  virtual HRESULT GetRatio(double& ratio) = 0;
  virtual HRESULT GetSymmetric(unsigned char& symmetric) = 0;
  virtual HRESULT GetReverse(unsigned char& reverse) = 0;
  // The law object carries a reference for the caller; null when the distribution has none.
  virtual HRESULT GetLaw(VyrBaseUnknown*& law) = 0;
  // A new array that the caller frees with delete[].
  virtual HRESULT GetAbscissas(int& count, double*& abscissas) = 0;
};

using VyrIQelDistribution_var = VyrHandle<VyrIQelDistribution>;
