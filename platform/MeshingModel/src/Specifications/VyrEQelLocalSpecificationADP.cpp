/*
 * Keeps one local mesh specification in memory: named attributes, named lists of support paths,
 * named references to other objects, a link to its father and a result list. Entries are found by
 * a linear search on their name, and changes to attributes, supports or references set _upToDate
 * to 0, while setting the father or the result does not. Paths and referenced objects are counted
 * by hand: each stored pointer stands for one AddRef, which a removal method or the destructor
 * gives back.
 */
#include "VyrEQelLocalSpecificationADP.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrMetaClass.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"

#include <cstring>

VYR_DEFINE_INTERFACE(VyrIQelLocalSpecification, "{2B7E4D19-6A3C-4E85-9F12-C8D05A7B3E61}");
VYR_DEFINE_INTERFACE(VyrIQelLocalSpecificationPrivate, "{9D31F6A2-4B8E-4C07-8A5D-E1F2C3B4A596}");
VYR_DEFINE_INTERFACE(VyrIQelLocalSpecificationAccess, "{5F8C2A3B-7D14-4E9A-B6C0-1A2B3C4D5E6F}");

VYR_DEFINE_EXTENSION(VyrEQelLocalSpecificationADP, VyrIQelLocalSpecificationPrivate, "VyrQelLocalSpecification");
VYR_REGISTER_BOA(VyrIQelLocalSpecification, VyrEQelLocalSpecificationADP);
VYR_REGISTER_BOA(VyrIQelLocalSpecificationPrivate, VyrEQelLocalSpecificationADP);

// The memory-only local specifications descend from the saved ones.
static const VyrRegistrar vyrRegisterLocalSpecificationMemory(
  [] { VyrMetaClass::LateType("VyrQelLocalSpecification_Memory", "VyrQelLocalSpecification"); });

namespace
{
// Deleter of _result, given as a plain function so that the delete is compiled here, where the
// list type is complete.
void DeleteResult(VyrQelListOfFEEntities* result)
{
  delete result;
}
}  // namespace

VyrEQelLocalSpecificationADP::VyrEQelLocalSpecificationADP() : _result(nullptr, &DeleteResult) {}

VyrEQelLocalSpecificationADP::~VyrEQelLocalSpecificationADP()
{
  // No null test is needed, because AddSupports and SetExternalReferences never store a null
  // pointer.
  for (Supports& supports : _supports)
    for (VyrQelPath* path : supports.Paths)
      path->Release();
  for (References& references : _references)
    for (VyrBaseUnknown* object : references.Objects)
      object->Release();
}

// The result is borrowed from _attributes and must not be released. A name occurs once at most,
// since Append reuses the attribute it finds.
VyrQelAttribute* VyrEQelLocalSpecificationADP::FindAttribute(const char* name) const
{
  if (!name)
    return nullptr;
  for (const VyrQelAttribute_var& attribute : _attributes)
    if (attribute->GetName() == name)
      return attribute;
  return nullptr;
}

HRESULT VyrEQelLocalSpecificationADP::Append(const char* name, VyrQelAttributeType type, const void* value, std::size_t size)
{
  if (!name || !*name)
    return E_INVALIDARG;
  VyrQelAttribute* attribute = FindAttribute(name);
  if (!attribute)
  {
    VyrQelAttribute_var made;
    made.Attach(new VyrQelAttribute(name, type));
    _attributes.push_back(made);
    // Stays valid after the local holder is gone, because the copy in _attributes keeps the
    // attribute alive.
    attribute = made;
  }
  HRESULT written = E_FAIL;
  if (type == VyrQelAttributeText)
    written = attribute->SetText(static_cast<const char*>(value), type);
  else
  {
    // A number appends to the values of its type; a value of another type starts the list again.
    std::vector<unsigned char> bytes;
    if (attribute->GetType() == type && attribute->GetValues())
    {
      // Copied out first, since these bytes belong to the attribute that SetValues is about to
      // change.
      const auto* held = static_cast<const unsigned char*>(attribute->GetValues());
      bytes.assign(held, held + attribute->GetSizeInBytes());
    }
    const auto* added = static_cast<const unsigned char*>(value);
    bytes.insert(bytes.end(), added, added + size);
    // The size is that of one value, so the division gives the count: 8 bytes held plus 8 added
    // for a second real make 16 / 8 = 2.
    written = attribute->SetValues(type, static_cast<int>(bytes.size() / size), bytes.data());
  }
  if (SUCCEEDED(written))
    _upToDate = 0;
  return written;
}

HRESULT VyrEQelLocalSpecificationADP::SetAttribute(const char* name, const VyrUnicodeString& value)
{
  return Append(name, VyrQelAttributeText, value.c_str(), value.GetLengthInByte() + 1);
}

HRESULT VyrEQelLocalSpecificationADP::SetAttribute(const char* name, double value)
{
  return Append(name, VyrQelAttributeReal, &value, sizeof value);
}

HRESULT VyrEQelLocalSpecificationADP::SetAttribute(const char* name, int value)
{
  // Values are kept as raw bytes, so their width is fixed at 32 bits here and not left to int.
  const std::int32_t stored = value;
  return Append(name, VyrQelAttributeInteger, &stored, sizeof stored);
}

HRESULT VyrEQelLocalSpecificationADP::GetAttribute(const char* name, VyrUnicodeString& value) const
{
  const VyrQelAttribute* attribute = FindAttribute(name);
  // Read into a local first, so the caller's value is unchanged on failure.
  VyrUnicodeString text;
  if (!attribute || FAILED(attribute->GetText(text)))
    return E_FAIL;
  value = text;
  return S_OK;
}

// Gives the value added last: after 1.5 and then 2.5 there are two values, and index 2 - 1 holds
// 2.5. An integer attribute is not converted but fails. GetAttributeValues returns the whole list.
HRESULT VyrEQelLocalSpecificationADP::GetAttribute(const char* name, double& value) const
{
  const VyrQelAttribute* attribute = FindAttribute(name);
  if (!attribute || attribute->GetType() != VyrQelAttributeReal || attribute->GetNumberOfValues() == 0)
    return E_FAIL;
  return attribute->GetReal(attribute->GetNumberOfValues() - 1, value);
}

HRESULT VyrEQelLocalSpecificationADP::GetAttribute(const char* name, int& value) const
{
  const VyrQelAttribute* attribute = FindAttribute(name);
  if (!attribute || attribute->GetType() != VyrQelAttributeInteger || attribute->GetNumberOfValues() == 0)
    return E_FAIL;
  return attribute->GetInteger(attribute->GetNumberOfValues() - 1, value);
}

HRESULT VyrEQelLocalSpecificationADP::GetAttributeValues(const char* name, VyrListVal<VyrUnicodeString>& values) const
{
  values.RemoveAll();
  const VyrQelAttribute* attribute = FindAttribute(name);
  if (!attribute)
    return E_FAIL;
  VyrUnicodeString text;
  if (SUCCEEDED(attribute->GetText(text)))
  {
    values.Append(text);
    return S_OK;
  }
  for (int index = 0; index < attribute->GetNumberOfValues(); ++index)
  {
    double value = 0.0;
    attribute->GetReal(index, value);
    // Seventeen significant digits are enough to get the same double back from the text, at the
    // price of 0.1 reading 0.10000000000000001.
    values.Append(VyrUnicodeString::FromNum(value, "%.17g"));
  }
  return S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::GetBasicComponent(VyrUnicodeString& component) const
{
  component = _component;
  // S_FALSE is a success code, so SUCCEEDED does not reveal an empty component; compare with S_OK
  // for that.
  return _component.IsEmpty() ? S_FALSE : S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::GetLitteral(VyrUnicodeString& name) const
{
  name = _litteral;
  return S_OK;
}

// Adds to the paths already under the name, unlike SetExternalReferences, which replaces. Each
// path is compared with the growing list by pointer and by IsEqual, so one that appears twice in
// the argument is stored once.
HRESULT VyrEQelLocalSpecificationADP::AddSupports(const char* name, const VyrQelListOfPath& paths)
{
  if (!name || !*name)
    return E_INVALIDARG;
  Supports* held = nullptr;
  for (Supports& supports : _supports)
    if (supports.Name == name)
      held = &supports;
  if (!held)
  {
    _supports.push_back(Supports{name, {}});
    // Points into the vector, which is safe to use only because _supports does not grow again in
    // this call.
    held = &_supports.back();
  }
  for (VyrQelPath* path : paths)
  {
    if (!path)
      continue;
    bool known = false;
    for (const VyrQelPath* stored : held->Paths)
      known = known || stored == path || stored->IsEqual(path);
    if (known)
      continue;
    path->AddRef();
    held->Paths.push_back(path);
  }
  _upToDate = 0;
  return S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::GetSupports(const char* name, VyrQelListOfPath& paths) const
{
  paths.RemoveAll();
  if (!name)
    return E_INVALIDARG;
  for (const Supports& supports : _supports)
    if (supports.Name == name)
    {
      for (VyrQelPath* path : supports.Paths)
        paths.Append(path);
      return S_OK;
    }
  return E_FAIL;
}

HRESULT VyrEQelLocalSpecificationADP::RemoveSupports(const char* name, const VyrQelListOfPath& paths)
{
  if (!name)
    return E_INVALIDARG;
  for (Supports& supports : _supports)
  {
    if (supports.Name != name)
      continue;
    std::vector<VyrQelPath*> kept;
    for (VyrQelPath* stored : supports.Paths)
    {
      // An empty argument means all paths, and Locate gives 0 for a path that is not in the list.
      const bool removed = paths.IsEmpty() || paths.Locate(stored) != 0;
      if (removed)
        stored->Release();
      else
        kept.push_back(stored);
    }
    // The name stays even when no path is left, so GetSupports then returns S_OK with an empty
    // list, and E_FAIL only for a name never added.
    supports.Paths = std::move(kept);
    _upToDate = 0;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT VyrEQelLocalSpecificationADP::SetExternalReferences(const char* name, const VyrListPtr<VyrBaseUnknown>& objects)
{
  if (!name || !*name)
    return E_INVALIDARG;
  // The new references are taken before the old ones are dropped. An object present in both lists
  // might otherwise lose its last reference in RemoveExternalReferences and be destroyed before it
  // is stored again.
  for (VyrBaseUnknown* object : objects)
    if (object)
      object->AddRef();
  RemoveExternalReferences(name);
  References references{name, {}};
  for (VyrBaseUnknown* object : objects)
    if (object)
      references.Objects.push_back(object);
  _references.push_back(std::move(references));
  _upToDate = 0;
  return S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::GetExternalReferences(const char* name, VyrListPtr<VyrBaseUnknown>& objects) const
{
  objects.RemoveAll();
  if (!name)
    return E_INVALIDARG;
  for (const References& references : _references)
    if (references.Name == name)
    {
      for (VyrBaseUnknown* object : references.Objects)
        objects.Append(object);
      return S_OK;
    }
  return E_FAIL;
}

HRESULT VyrEQelLocalSpecificationADP::RemoveExternalReferences(const char* name)
{
  if (!name)
    return E_INVALIDARG;
  for (auto at = _references.begin(); at != _references.end(); ++at)
    if (at->Name == name)
    {
      for (VyrBaseUnknown* object : at->Objects)
        object->Release();
      // Erasing invalidates the iterator, so the loop must be left right after it.
      _references.erase(at);
      _upToDate = 0;
      return S_OK;
    }
  // An unknown name is no failure, which lets SetExternalReferences call this without checking
  // first.
  return S_FALSE;
}

HRESULT VyrEQelLocalSpecificationADP::GetMeshPart(VyrIQelMeshPart*& part) const
{
  part = nullptr;
  // The father is the mesh part, or an object that a mesh part carries (its host object answers).
  for (VyrBaseUnknown* object : {_father, _father ? _father->GetExtendedObject() : nullptr})
  {
    void* found = nullptr;
    // The father itself is asked before its extended object. The reference taken by a successful
    // QueryInterface passes to the caller, who must release it.
    if (object && SUCCEEDED(object->QueryInterface(VyrIQelMeshPart::ClassId(), &found)) && found)
    {
      part = static_cast<VyrIQelMeshPart*>(found);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT VyrEQelLocalSpecificationADP::SetFather(VyrBaseUnknown* father)
{
  // Stored without AddRef, so the father must outlive this object or be reset to null before it
  // goes.
  _father = father;
  return S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::SetResult(VyrQelListOfFEEntities* result)
{
  // Takes ownership and deletes the list held before, so pointers got earlier from GetResult
  // become invalid. Null clears the result; the list already held must not be passed again.
  _result.reset(result);
  return S_OK;
}

HRESULT VyrEQelLocalSpecificationADP::GetResult(VyrQelListOfFEEntities*& result) const
{
  // Still owned by this object: the caller must not delete it. Without a result the pointer is
  // null and the code S_FALSE, which SUCCEEDED accepts.
  result = _result.get();
  return result ? S_OK : S_FALSE;
}
