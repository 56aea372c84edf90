// A parameter access that holds no parameter: every read fails and every stamp is 0. A test's own
// access derives from it and answers the few parameters the code under test reads; one whose bag
// stamps must read as known sets `bagStamps` to S_OK.
#pragma once

#include "VyrIQelParameterAccess.h"
#include "VyrQelListOfPath.h"
#include "VyrUnicodeString.h"

#include <string_view>

class VyrTestNoParameters : public VyrIQelParameterAccess
{
public:
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, unsigned char&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, VyrUnicodeString&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, double&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, int&) override { return E_FAIL; }
  HRESULT GetParameterStamp(const char*, unsigned int& stamp) override
  {
    stamp = 0;
    return E_FAIL;
  }
  HRESULT GetBagStamp(unsigned int& stamp) override
  {
    stamp = 0;
    return bagStamps;
  }
  HRESULT RemoveParameters() override { return S_OK; }
  HRESULT UpdateBag() override { return S_OK; }
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override
  {
    stamp = 0;
    return bagStamps;
  }

protected:
  HRESULT bagStamps = E_FAIL;  // what both bag stamps answer
};

// The host's angle between curves (in radians), the only parameter this access answers.
class VyrTestCurveAngle : public VyrTestNoParameters
{
public:
  using VyrTestNoParameters::GetParameter;
  explicit VyrTestCurveAngle(double radians) : _Radians(radians) {}
  HRESULT GetParameter(const char* name, double& value) override
  {
    if (std::string_view(name) != "AngleBetweenCurvesValue")
      return E_FAIL;
    value = _Radians;
    return S_OK;
  }

private:
  double _Radians;
};
