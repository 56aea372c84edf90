// The parameter access of a local specification: its values by name, a boolean being an integer 2,
// a list of paths being its supports of that name.
#include "VyrEQelSpecParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

// Forwards parameter reads to the local specification that this object extends, keeping no values
// of its own. Scalar reads share ReadAttribute, while lists of paths go to GetSupports instead.
// Each read obtains the interface, uses it and releases it again. Stamps are not supported, and
// the bag never counts as up to date.
VYR_DEFINE_EXTENSION(VyrEQelSpecParameterAccess, VyrIQelParameterAccess, "VyrQelLocalSpecification",
                     "VyrQelLocalSpecification_Memory");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrEQelSpecParameterAccess);

namespace
{
constexpr const char* kClassName = "VyrEQelSpecParameterAccess";
constexpr int kSwitchOn = 2;

// Reads the attribute of the local specification that this access extends.
template <class T>
HRESULT ReadAttribute(VyrBaseUnknown* access, const char* name, T& value)
{
  // Checking the pointer as well as the code means that a success without an interface also ends
  // in E_FAIL. Past this point the reference is released whether or not the attribute was found.
  VyrIQelLocalSpecification* specification = nullptr;
  if (FAILED(access->QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&specification))) ||
      !specification)
    return E_FAIL;
  const HRESULT read = specification->GetAttribute(name, value);
  specification->Release();
  return read;
}
}  // namespace

VyrEQelSpecParameterAccess::VyrEQelSpecParameterAccess() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelSpecParameterAccess::~VyrEQelSpecParameterAccess() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// The list is emptied before anything can fail, so paths from an earlier read do not remain when
// the specification cannot be reached.
HRESULT VyrEQelSpecParameterAccess::GetParameter(const char* name, VyrQelListOfPath& paths)
{
  // A list of paths is a list of supports of the local specification ("Sources", "Geometry").
  paths.RemoveAll();
  VyrIQelLocalSpecification* specification = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&specification))) ||
      !specification)
    return E_FAIL;
  const HRESULT read = specification->GetSupports(name, paths);
  specification->Release();
  return read;
}

HRESULT VyrEQelSpecParameterAccess::GetParameter(const char* name, unsigned char& value)
{
  value = 0;
  // The attribute is read into a local integer, so a failed read leaves the caller's value at 0.
  int integer = 0;
  const HRESULT read = ReadAttribute(this, name, integer);
  if (FAILED(read))
    return read;
  // Only 2 means on: 2 gives 1, while 0, 1 and 3 give 0.
  value = integer == kSwitchOn ? 1 : 0;
  return S_OK;
}

HRESULT VyrEQelSpecParameterAccess::GetParameter(const char* name, VyrUnicodeString& value)
{
  value = VyrUnicodeString();
  return ReadAttribute(this, name, value);
}

HRESULT VyrEQelSpecParameterAccess::GetParameter(const char* name, double& value)
{
  value = 0.0;
  return ReadAttribute(this, name, value);
}

HRESULT VyrEQelSpecParameterAccess::GetParameter(const char* name, int& value)
{
  value = 0;
  return ReadAttribute(this, name, value);
}

// Sets the stamp to 0 but returns E_NOTIMPL, so callers have to check the code before using the
// number.
HRESULT VyrEQelSpecParameterAccess::GetParameterStamp(const char*, unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}

HRESULT VyrEQelSpecParameterAccess::GetBagStamp(unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}

HRESULT VyrEQelSpecParameterAccess::RemoveParameters() { return E_NOTIMPL; }

HRESULT VyrEQelSpecParameterAccess::UpdateBag() { return S_OK; }

// The answer is 0 even right after UpdateBag, which succeeds without doing anything, so do not
// wait for it to change.
unsigned char VyrEQelSpecParameterAccess::IsBagUpToDate() { return 0; }

HRESULT VyrEQelSpecParameterAccess::GetBagUpdateStamp(unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}
