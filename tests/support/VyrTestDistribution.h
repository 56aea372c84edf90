// A distribution of elements along edges as a host describes it (its type, mode, counts, sizes and
// law), handed to a distribution specification as its "VyrQelStudioDistribution" reference.
#pragma once

#include "VyrIQelDistribution.h"

#include <algorithm>
#include <vector>

class VyrTestDistribution : public VyrIQelDistribution
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelDistribution)
    {
      AddRef();
      *out = static_cast<VyrIQelDistribution*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetType(int& value) override { return value = type, S_OK; }
  HRESULT GetIsometricMode(int& value) override { return value = mode, S_OK; }
  HRESULT GetProgressMode(int& value) override { return value = mode, S_OK; }
  HRESULT GetNumberOfElements(int& value) override { return value = elements, S_OK; }
  HRESULT GetSize1(double& value) override { return value = size1, S_OK; }
  HRESULT GetSize2(double& value) override { return value = size2, S_OK; }
  HRESULT GetRatio(double& value) override { return value = ratio, S_OK; }
  HRESULT GetSymmetric(unsigned char& value) override { return value = symmetric, S_OK; }
  HRESULT GetReverse(unsigned char& value) override { return value = reverse, S_OK; }
  HRESULT GetLaw(VyrBaseUnknown*& law) override
  {
    law = abscissas.empty() ? nullptr : this;
    if (law)
      AddRef();
    return S_OK;
  }
  HRESULT GetAbscissas(int& count, double*& values) override
  {
    count = static_cast<int>(abscissas.size());
    values = new double[abscissas.size() + 1];
    std::copy(abscissas.begin(), abscissas.end(), values);
    return S_OK;
  }

  int type = 1;  // 1 isometric, 2 and 3 progressions, 4 a law
  int mode = 1;  // isometric: 1 by the count, else by the size
  int elements = 0;
  double size1 = 0.0;
  double size2 = 0.0;
  double ratio = 0.0;
  unsigned char symmetric = 0;
  unsigned char reverse = 0;
  std::vector<double> abscissas;
};
