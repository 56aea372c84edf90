// The operations of a local specification that only the meshers use: whether the mesher applied it
// since it last changed, what owns it, the finite elements it produced, and its marks of failure
// and of being meshed.
#pragma once

#include "VyrIQelLocalSpecification.h"

class VyrQelListOfFEEntities;

extern const IID IID_VyrIQelLocalSpecificationPrivate;

class VyrIQelLocalSpecificationPrivate : public VyrIQelLocalSpecification
{
  VYR_DECLARE_INTERFACE(VyrIQelLocalSpecificationPrivate)

public:
  // Cleared by every change of an attribute or support.
  virtual unsigned char IsUpToDate() const = 0;
  virtual void SetUpToDate(unsigned char upToDate) = 0;
  // The object that created the specification (not referenced): a mesh part, a topology or a
  // mesher object.
  virtual HRESULT SetFather(VyrBaseUnknown* father) = 0;
  virtual VyrBaseUnknown* GetFather() const = 0;
  // The entities meshed for the specification (the specification takes the list over; null
  // clears it), and the list it holds (borrowed).
  virtual HRESULT SetResult(VyrQelListOfFEEntities* result) = 0;
  virtual HRESULT GetResult(VyrQelListOfFEEntities*& result) const = 0;
  virtual void SetFailureFlag(int failed) = 0;
  virtual int GetFailureFlag() const = 0;
  virtual void SetMeshed(int meshed) = 0;
  virtual int IsMeshed() const = 0;
};

using VyrIQelLocalSpecificationPrivate_var = VyrHandle<VyrIQelLocalSpecificationPrivate>;
