// The parameter access of a local specification: its string, real and integer values by name, a
// boolean being an integer that is 2, and its support lists by name; the bag has no stamps.
#pragma once

#include "VyrIQelParameterAccess.h"

class VyrEQelSpecParameterAccess : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelSpecParameterAccess)

public:
  VyrEQelSpecParameterAccess();
  ~VyrEQelSpecParameterAccess() override;

  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) override;
  HRESULT GetParameter(const char* name, unsigned char& value) override;
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override;
  HRESULT GetParameter(const char* name, double& value) override;
  HRESULT GetParameter(const char* name, int& value) override;
  HRESULT GetParameterStamp(const char* name, unsigned int& stamp) override;
  HRESULT GetBagStamp(unsigned int& stamp) override;
  HRESULT RemoveParameters() override;
  HRESULT UpdateBag() override;
  unsigned char IsBagUpToDate() override;
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override;
};
