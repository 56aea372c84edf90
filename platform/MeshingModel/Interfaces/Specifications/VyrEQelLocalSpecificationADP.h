// The host's local specification: attributes, support lists and references by name, with the
// marks the meshers keep on it.
//
// It extends the host objects of late type "VyrQelLocalSpecification" and of every late type that
// descends from it ("VyrQelLocalSpecification_Memory" does). A mesher that needs its own behaviour
// derives from it and registers its class on a more specific late type; both interfaces then answer
// through the derived object. Every change clears the up-to-date mark.
#pragma once

#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrQelAttribute.h"
#include "VyrUnicodeString.h"

#include <memory>
#include <utility>
#include <vector>

class VyrQelListOfFEEntities;
class VyrQelPath;

class VyrEQelLocalSpecificationADP : public VyrIQelLocalSpecificationPrivate
{
  VYR_DECLARE_CLASS(VyrEQelLocalSpecificationADP)

public:
  VyrEQelLocalSpecificationADP();
  ~VyrEQelLocalSpecificationADP() override;

  // The component and name given by whoever creates the specification.
  void SetBasicComponent(const VyrUnicodeString& component) { _component = component; }
  void SetLitteral(const VyrUnicodeString& name) { _litteral = name; }

  // VyrIQelLocalSpecification
  HRESULT SetAttribute(const char* name, const VyrUnicodeString& value) override;
  HRESULT SetAttribute(const char* name, double value) override;
  HRESULT SetAttribute(const char* name, int value) override;
  HRESULT GetAttribute(const char* name, VyrUnicodeString& value) const override;
  HRESULT GetAttribute(const char* name, double& value) const override;
  HRESULT GetAttribute(const char* name, int& value) const override;
  HRESULT GetBasicComponent(VyrUnicodeString& component) const override;
  HRESULT GetLitteral(VyrUnicodeString& name) const override;
  HRESULT AddSupports(const char* name, const VyrQelListOfPath& paths) override;
  HRESULT GetSupports(const char* name, VyrQelListOfPath& paths) const override;
  HRESULT RemoveSupports(const char* name, const VyrQelListOfPath& paths) override;
  HRESULT SetExternalReferences(const char* name, const VyrListPtr<VyrBaseUnknown>& objects) override;
  HRESULT GetExternalReferences(const char* name, VyrListPtr<VyrBaseUnknown>& objects) const override;
  HRESULT RemoveExternalReferences(const char* name) override;
  HRESULT GetMeshPart(VyrIQelMeshPart*& part) const override;
  HRESULT GetAttributeValues(const char* name, VyrListVal<VyrUnicodeString>& values) const override;
  int GetNumberOfAttributes() const override { return static_cast<int>(_attributes.size()); }

  // VyrIQelLocalSpecificationPrivate
  unsigned char IsUpToDate() const override { return _upToDate; }
  void SetUpToDate(unsigned char upToDate) override { _upToDate = upToDate ? 1 : 0; }
  HRESULT SetFather(VyrBaseUnknown* father) override;
  VyrBaseUnknown* GetFather() const override { return _father; }
  HRESULT SetResult(VyrQelListOfFEEntities* result) override;
  HRESULT GetResult(VyrQelListOfFEEntities*& result) const override;
  void SetFailureFlag(int failed) override { _failed = failed; }
  int GetFailureFlag() const override { return _failed; }
  void SetMeshed(int meshed) override { _meshed = meshed; }
  int IsMeshed() const override { return _meshed; }

private:
  // The attribute of that name, made of that type when `create` is set (null when it exists with
  // another type).
  VyrQelAttribute* FindAttribute(const char* name) const;
  HRESULT Append(const char* name, VyrQelAttributeType type, const void* value, std::size_t size);

  struct Supports
  {
    VyrUnicodeString Name;
    std::vector<VyrQelPath*> Paths;  // one reference each
  };
  struct References
  {
    VyrUnicodeString Name;
    std::vector<VyrBaseUnknown*> Objects;  // one reference each
  };

  VyrUnicodeString _component;
  VyrUnicodeString _litteral;
  std::vector<VyrQelAttribute_var> _attributes;
  std::vector<Supports> _supports;
  std::vector<References> _references;
  VyrBaseUnknown* _father = nullptr;  // not referenced: it owns the specification
  std::unique_ptr<VyrQelListOfFEEntities, void (*)(VyrQelListOfFEEntities*)> _result;
  unsigned char _upToDate = 0;
  int _failed = 0;
  int _meshed = 0;
};
