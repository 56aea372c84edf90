/*
 * Reads and writes single meshing parameters by name, on a rules set or on a mesh part that stores
 * its rules as text. The overloads of GetGlobalSpecification and SetGlobalSpecification lead to
 * the Read and Write templates, which get a rules set from GetRules, locate the rule that has the
 * parameter and call it. For a part, that set is a temporary object made from the text, so Write
 * has to serialise it back into the part for the change to last.
 */
#include "VyrQelExtIMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_INTERFACE(VyrIQelParameterAccess, "{8A4E1C7B-2D9F-4B36-A0E5-6C7D8E9F0A1B}");
VYR_DEFINE_INTERFACE(VyrIQelMesherParameterAccess, "{3E9B5D21-C47A-4F18-9263-B8A1D0C2E4F7}");
VYR_DEFINE_CLASS(VyrQelExtIMesherParameterAccess, VyrIQelMesherParameterAccess);
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrQelExtIMesherParameterAccess);

namespace
{
// Reading and writing must use the same group, or a part's rules would not be found again.
constexpr const char* kMeshGroup = "Mesh";

// The pointer comes from QueryInterface with a reference that the caller must release; the callers
// here hand it to a handle with Attach. A null object or one without the interface gives null.
VyrIQelMeshPart* AsMeshPart(VyrBaseUnknown* object)
{
  void* found = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(VyrIQelMeshPart::ClassId(), &found)))
    return static_cast<VyrIQelMeshPart*>(found);
  return nullptr;
}
}  // namespace

// On success the caller owns one reference on rules. The flag fromPart tells whether rules is the
// object itself (0) or a set rebuilt from a part's text (1), in which case changes to it do not
// reach the part by themselves.
HRESULT VyrQelExtIMesherParameterAccess::GetRules(VyrBaseUnknown* object, VyrQelRulesSet*& rules, unsigned char& fromPart)
{
  rules = nullptr;
  fromPart = 0;
  if (!object)
    return E_INVALIDARG;
  if (auto* set = dynamic_cast<VyrQelRulesSet*>(object))
  {
    // Gives the caller a reference of its own, so that both branches can be released in the same
    // way.
    set->AddRef();
    rules = set;
    return S_OK;
  }
  VyrHandle<VyrIQelMeshPart> part;
  part.Attach(AsMeshPart(object));
  if (!part)
    return E_FAIL;
  VyrUnicodeString attribute;
  GetMeshRuleAttribute(attribute);
  VyrUnicodeString text;
  // A part whose rule text is empty counts as having no rules, and the call fails instead of
  // returning an empty set.
  if (FAILED(part->GetParameter(kMeshGroup, attribute.Str(), text)) || text.IsEmpty())
    return E_FAIL;
  fromPart = 1;
  return VyrQelRulesSetServicesPrivate::ReadFromBuffer(text, rules);
}

// On failure value is left at T(), not at what the caller had in it. T also selects the rule's
// GetParameter overload, so a type that the parameter does not support is refused by the rule.
template <class T>
HRESULT VyrQelExtIMesherParameterAccess::Read(VyrBaseUnknown* object, const char* name, T& value)
{
  value = T();
  if (!object)
    return E_INVALIDARG;
  VyrQelRulesSet* read = nullptr;
  unsigned char fromPart = 0;
  const HRESULT found = GetRules(object, read, fromPart);
  if (FAILED(found))
    return found;
  VyrQelRulesSet_var rules;
  // Takes over the reference that GetRules returned without adding another.
  rules.Attach(read);
  VyrIQelRule* rule = rules->LocateParameter(name);
  if (!rule)
    return E_FAIL;
  // Read into a local first, so that a failing call cannot leave a partial result in value.
  T kept = T();
  const HRESULT result = rule->GetParameter(name, 1, &kept);
  if (SUCCEEDED(result))
    value = kept;
  return result;
}

// Changes the first value of the parameter. A failure in the rule or in the serialisation returns
// before the part is touched, so the part keeps its old text.
template <class T>
HRESULT VyrQelExtIMesherParameterAccess::Write(VyrBaseUnknown* object, const char* name, const T& value)
{
  if (!object)
    return E_INVALIDARG;
  VyrQelRulesSet* read = nullptr;
  unsigned char fromPart = 0;
  const HRESULT found = GetRules(object, read, fromPart);
  if (FAILED(found))
    return found;
  VyrQelRulesSet_var rules;
  rules.Attach(read);
  VyrIQelRule* rule = rules->LocateParameter(name);
  if (!rule)
    return E_FAIL;
  const HRESULT written = rule->SetParameter(name, 1, &value);
  // When the object is itself the rules set, the change is already in place and there is nothing
  // to write back.
  if (FAILED(written) || !fromPart)
    return written;
  // The rules came from the part's text: write them back into it.
  VyrUnicodeString text;
  const HRESULT serialised = VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text);
  if (FAILED(serialised))
    return serialised;
  VyrUnicodeString attribute;
  GetMeshRuleAttribute(attribute);
  VyrHandle<VyrIQelMeshPart> part;
  part.Attach(AsMeshPart(object));
  return WriteParameters(part, attribute.c_str(), text);
}

HRESULT VyrQelExtIMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                const VyrUnicodeString& value)
{
  return Write(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char value)
{
  return Write(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value)
{
  return Write(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value)
{
  return Write(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                VyrUnicodeString& value)
{
  return Read(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char& value)
{
  return Read(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value)
{
  return Read(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value)
{
  return Read(object, name, value);
}

HRESULT VyrQelExtIMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelRules";
  return S_OK;
}

HRESULT VyrQelExtIMesherParameterAccess::GetMeshRuleAttribute(VyrUnicodeString& name)
{
  name = "MeshRule";
  return S_OK;
}

HRESULT VyrQelExtIMesherParameterAccess::WriteParameters(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text)
{
  // The attribute name must not be empty; the text may be, and GetRules then treats the part as
  // having no rules.
  if (!part || !name || !*name)
    return E_INVALIDARG;
  return part->SetParameter(kMeshGroup, name, text);
}

HRESULT VyrQelExtIMesherParameterAccess::WriteParametersOld(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text)
{
  return WriteParameters(part, name, text);
}
