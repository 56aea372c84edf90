#include "VyrBaseUnknown.h"

#include "VyrComponentLinks.h"
#include "VyrFillDictionary.h"
#include "VyrForgetOnDestruction.h"
#include "VyrMetaClass.h"
#include "VyrScopeExit.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

constinit const IID IID_VyrBaseUnknown = VyrMakeIID("{00000000-0000-0000-C000-000000000046}");

namespace
{
// The host object whose extension is being constructed on this thread. The extension's
// VyrBaseUnknown part is the first thing constructed, so it takes the host before anything else,
// and the extension's own constructor already knows the object it extends.
thread_local VyrBaseUnknown* extendedByNextObject = nullptr;
}  // namespace

VyrBaseUnknown::VyrBaseUnknown()
{
  if (VyrBaseUnknown* host = std::exchange(extendedByNextObject, nullptr))
    VyrComponentLinks::Of(this).host = host;
}

VyrBaseUnknown* VyrMakeExtension(VyrBaseUnknown* host, VyrBaseUnknown* (*factory)())
{
  extendedByNextObject = host;
  const VyrScopeExit clear([] { extendedByNextObject = nullptr; });
  VyrBaseUnknown* extension = factory();
  VyrComponentLinks::Of(extension).host = host;
  return extension;
}

VyrBaseUnknown::~VyrBaseUnknown()
{
  if (_links)
  {
    for (const auto forget : _links->forgets)
      forget(this);
    // Ties forward their counts to this object, so they are deleted directly, newest first.
    for (auto tie = _links->ties.rbegin(); tie != _links->ties.rend(); ++tie)
      delete tie->second;
    delete _links;
  }
}

HRESULT VyrBaseUnknown::QueryInterface(const IID& iid, void** out)
{
  if (!out)
    return E_INVALIDARG;
  *out = nullptr;
  if (_links && _links->host)
    return _links->host->QueryInterface(iid, out);
  if (iid == IID_VyrBaseUnknown)
  {
    AddRef();
    *out = this;
    return S_OK;
  }
  return QueryOwnInterface(iid, out);
}

HRESULT VyrBaseUnknown::QueryOwnInterface(const IID& iid, void** out)
{
  if (!out)
    return E_INVALIDARG;
  *out = nullptr;
  const VyrDictionaryEntry* entry = VyrFillDictionary::Find(GetMetaObject(), iid);
  if (!entry || !entry->creator)
    return E_NOINTERFACE;
  *out = entry->creator(this);
  return *out ? S_OK : E_NOINTERFACE;
}

std::uint32_t VyrBaseUnknown::AddRef()
{
  if (_links && _links->host)
    return _links->host->AddRef();
  return _references.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t VyrBaseUnknown::Release()
{
  if (_links && _links->host)
    return _links->host->Release();
  const std::uint32_t left = _references.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

VyrMetaClass* VyrBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* VyrBaseUnknown::IsA() const { return GetMetaObject()->GetName(); }

namespace
{
// The persistent, transient and memory forms of a late type ("X", "XObj", "X_Memory") share the
// stem "X".
std::string_view Stem(std::string_view type)
{
  for (const std::string_view suffix : {std::string_view("_Memory"), std::string_view("Obj")})
    if (type.size() > suffix.size() && type.substr(type.size() - suffix.size()) == suffix)
      return type.substr(0, type.size() - suffix.size());
  return type;
}
}  // namespace

bool VyrBaseUnknown::IsAKindOf(const char* name) const
{
  const VyrMetaClass* meta = GetMetaObject();
  const VyrBaseUnknown* host = GetExtendedObject();
  if (!host || host == this)
    return meta->IsAKindOf(name);
  // An extension made on a host object is of its own classes and of the kind of that object (its
  // late type, that type's other forms and its parents), not of the other late types its class
  // extends: one class serves hosts of several types, and a caller asks the type to tell them apart.
  if (!name)
    return false;
  for (const VyrMetaClass* own = meta; own; own = own->GetBase())
    if (std::strcmp(own->GetName(), name) == 0)
      return true;
  if (host->IsAKindOf(name))
    return true;
  for (const VyrMetaClass* type = host->GetMetaObject(); type; type = type->GetBase())
    if (Stem(type->GetName()) == Stem(name))
      return true;
  return false;
}

const IID& VyrBaseUnknown::ClassId() { return IID_VyrBaseUnknown; }

const char* VyrBaseUnknown::ClassName() { return "VyrBaseUnknown"; }

VyrMetaClass* VyrBaseUnknown::MetaObject()
{
  static VyrMetaClass* const meta = VyrMetaClass::Retrieve("VyrBaseUnknown", VyrMetaKind::Interface, nullptr,
                                                           nullptr, "VyrSystem", &IID_VyrBaseUnknown);
  return meta;
}

VyrBaseUnknown* VyrBaseUnknown::GetImpl(int) { return this; }

VyrBaseUnknown* VyrBaseUnknown::CreateItself() const
{
  const VyrMetaClass::Factory factory = GetMetaObject()->GetFactory();
  return factory ? factory() : nullptr;
}

VyrBaseUnknown* VyrBaseUnknown::GetExtendedObject() const { return _links ? _links->host : nullptr; }

VyrBaseUnknown* VyrTieFind(VyrBaseUnknown* object, const IID& iid)
{
  if (const VyrComponentLinks* links = VyrComponentLinks::Find(object))
    for (const auto& [tieIID, tie] : links->ties)
      if (tieIID == iid)
        return tie;
  return nullptr;
}

void VyrTieAdd(VyrBaseUnknown* object, const IID& iid, VyrBaseUnknown* tie)
{
  VyrComponentLinks::Of(object).ties.emplace_back(iid, tie);
}

void VyrForgetOnDestruction(VyrBaseUnknown* object, void (*forget)(const VyrBaseUnknown*))
{
  std::vector<void (*)(const VyrBaseUnknown*)>& forgets = VyrComponentLinks::Of(object).forgets;
  if (std::find(forgets.begin(), forgets.end(), forget) == forgets.end())
    forgets.push_back(forget);
}
