// The parameter sets of a mesher feature as its streams record them: each set has an index, a stamp
// that changes with its values and the rules text it holds. A stream written with one set is reusable
// while the set's stamp and text are unchanged.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrUnicodeString;

extern const IID IID_VyrIQelStreamParameterAccess;

class VyrIQelStreamParameterAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamParameterAccess)

public:
  // The index of the parameter set in force.
  virtual int GetIndex() = 0;
  // The stamp and the rules text of the set of an index; E_INVALIDARG for an index with no set.
  virtual HRESULT GetValue(int index, unsigned int& stamp) = 0;
  virtual HRESULT GetName(int index, VyrUnicodeString& rulesText) = 0;
  // The same as one pair, for the streams of older formats: the index in force, and the stamp in
  // force.
  virtual HRESULT GetCurrentIndex(int& index) = 0;
  virtual HRESULT GetCurrentValue(unsigned int& stamp) = 0;
};

using VyrIQelStreamParameterAccess_var = VyrHandle<VyrIQelStreamParameterAccess>;
