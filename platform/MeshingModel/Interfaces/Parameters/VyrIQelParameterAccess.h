// Named parameters of an object (a mesher, a topology, a local specification), read by type.
//
// Booleans exchanged as integers follow the switch convention: 2 means on, 1 means off. Each read
// sets its output to its empty form first (empty list or text, false, 0.0, 0). The parameters form
// a bag whose stamps tell when they changed.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelListOfPath;
class VyrUnicodeString;

extern const IID IID_VyrIQelParameterAccess;

class VyrIQelParameterAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelParameterAccess)

public:
  virtual HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) = 0;
  virtual HRESULT GetParameter(const char* name, unsigned char& value) = 0;
  virtual HRESULT GetParameter(const char* name, VyrUnicodeString& value) = 0;
  virtual HRESULT GetParameter(const char* name, double& value) = 0;
  virtual HRESULT GetParameter(const char* name, int& value) = 0;
  // The stamp of one parameter and of the whole bag: they grow when a value changes.
  virtual HRESULT GetParameterStamp(const char* name, unsigned int& stamp) = 0;
  virtual HRESULT GetBagStamp(unsigned int& stamp) = 0;
  // Drops the parameters of the bag; brings the bag up to date with its object (a component tells
  // this before its stream is written).
  virtual HRESULT RemoveParameters() = 0;
  virtual HRESULT UpdateBag() = 0;
  // Whether the bag agrees with its object, so that a stream written with it may be reused.
  virtual unsigned char IsBagUpToDate() = 0;
  virtual HRESULT GetBagUpdateStamp(unsigned int& stamp) = 0;
};

using VyrIQelParameterAccess_var = VyrHandle<VyrIQelParameterAccess>;

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelParameterAccess, Class> : public VyrTieBase<VyrIQelParameterAccess, Class>
{
public:
  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) override
  {
    return this->Target()->GetParameter(name, paths);
  }
  HRESULT GetParameter(const char* name, unsigned char& value) override
  {
    return this->Target()->GetParameter(name, value);
  }
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override
  {
    return this->Target()->GetParameter(name, value);
  }
  HRESULT GetParameter(const char* name, double& value) override { return this->Target()->GetParameter(name, value); }
  HRESULT GetParameter(const char* name, int& value) override { return this->Target()->GetParameter(name, value); }
  HRESULT GetParameterStamp(const char* name, unsigned int& stamp) override
  {
    return this->Target()->GetParameterStamp(name, stamp);
  }
  HRESULT GetBagStamp(unsigned int& stamp) override { return this->Target()->GetBagStamp(stamp); }
  HRESULT RemoveParameters() override { return this->Target()->RemoveParameters(); }
  HRESULT UpdateBag() override { return this->Target()->UpdateBag(); }
  unsigned char IsBagUpToDate() override { return this->Target()->IsBagUpToDate(); }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override { return this->Target()->GetBagUpdateStamp(stamp); }
};
