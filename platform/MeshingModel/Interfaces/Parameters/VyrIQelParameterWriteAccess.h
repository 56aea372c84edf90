// Writing named parameters of an object (a topology, a mesher), by type. A name the object does not
// keep is refused with E_FAIL.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrUnicodeString;

extern const IID IID_VyrIQelParameterWriteAccess;

class VyrIQelParameterWriteAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelParameterWriteAccess)

public:
  virtual HRESULT SetParameter(const char* name, unsigned char value) = 0;
  virtual HRESULT SetParameter(const char* name, const VyrUnicodeString& value) = 0;
  virtual HRESULT SetParameter(const char* name, double value) = 0;
  virtual HRESULT SetParameter(const char* name, int value) = 0;
};

using VyrIQelParameterWriteAccess_var = VyrHandle<VyrIQelParameterWriteAccess>;
