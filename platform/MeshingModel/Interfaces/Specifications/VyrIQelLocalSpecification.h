// A local specification of a mesh part: a named set of attributes and of support lists (paths to
// the geometry it applies to) that the user gives to part of a mesh part ("ConnectorList" is the
// list of its supports).
//
// Attributes are addressed by name. A value written to a name appends to its values; a read gives
// the last value written (so that a single-valued attribute reads what was last set), and
// `GetAttributeValues` gives them all. A read of a name that holds no value of that type fails
// (E_FAIL) and leaves the output as it was.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrRawColl.h"

class VyrIQelMeshPart;
class VyrQelListOfPath;
class VyrUnicodeString;

extern const IID IID_VyrIQelLocalSpecification;

class VyrIQelLocalSpecification : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelLocalSpecification)

public:
  virtual HRESULT SetAttribute(const char* name, const VyrUnicodeString& value) = 0;
  virtual HRESULT SetAttribute(const char* name, double value) = 0;
  virtual HRESULT SetAttribute(const char* name, int value) = 0;
  virtual HRESULT GetAttribute(const char* name, VyrUnicodeString& value) const = 0;
  virtual HRESULT GetAttribute(const char* name, double& value) const = 0;
  virtual HRESULT GetAttribute(const char* name, int& value) const = 0;

  // The component of the mesh part the specification belongs to ("Mesh", "Topology").
  virtual HRESULT GetBasicComponent(VyrUnicodeString& component) const = 0;
  // The name given at creation (may be empty).
  virtual HRESULT GetLitteral(VyrUnicodeString& name) const = 0;

  // Support lists by name: added to (paths already held are not added twice), read, and removed
  // from (an empty list removes them all).
  virtual HRESULT AddSupports(const char* name, const VyrQelListOfPath& paths) = 0;
  virtual HRESULT GetSupports(const char* name, VyrQelListOfPath& paths) const = 0;
  virtual HRESULT RemoveSupports(const char* name, const VyrQelListOfPath& paths) = 0;

  // Objects outside the mesh part that the specification refers to, by name (one reference held on
  // each).
  virtual HRESULT SetExternalReferences(const char* name, const VyrListPtr<VyrBaseUnknown>& objects) = 0;
  virtual HRESULT GetExternalReferences(const char* name, VyrListPtr<VyrBaseUnknown>& objects) const = 0;
  virtual HRESULT RemoveExternalReferences(const char* name) = 0;

  // The mesh part it belongs to (one reference for the caller); E_FAIL when it has none.
  virtual HRESULT GetMeshPart(VyrIQelMeshPart*& part) const = 0;

  // Every value of an attribute, as texts (numbers written with "%.17g"), reals or integers.
  virtual HRESULT GetAttributeValues(const char* name, VyrListVal<VyrUnicodeString>& values) const = 0;
  virtual int GetNumberOfAttributes() const = 0;
};

using VyrIQelLocalSpecification_var = VyrHandle<VyrIQelLocalSpecification>;
