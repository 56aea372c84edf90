/*
 * An object of a late type that gets its interfaces from extensions, component objects made on
 * demand and owned by it. QueryInterface goes through the extension classes of the type and its
 * parents for one with a dictionary entry for the interface, makes that extension unless it
 * exists, and lets the entry's creator produce the pointer.
 */
#include "VyrObject.h"

#include "VyrComponentLinks.h"
#include "VyrFillDictionary.h"
#include "VyrMetaClass.h"

#include <algorithm>

namespace
{
// The late type itself (when it is also a class) and then the extensions declared on it, for it
// and each of its parents in turn.
template <class Visit>
bool ForEachExtensionClass(VyrMetaClass* lateType, Visit&& visit)
{
  for (VyrMetaClass* type = lateType; type; type = type->GetBase())
  {
    if (type->GetKind() != VyrMetaKind::LateType && visit(type))
      return true;
    for (VyrMetaClass* extension : type->GetExtensions())
      if (visit(extension))
        return true;
  }
  return false;
}
}  // namespace

VyrObject::VyrObject(const char* lateType, const char* parentLateType)
    : _lateType(VyrMetaClass::LateType(lateType ? lateType : "", parentLateType))
{}

VyrObject::~VyrObject()
{
  // Extensions are deleted, not released, since the object owns them; the newest goes first.
  for (auto extension = _extensions.rbegin(); extension != _extensions.rend(); ++extension)
    delete extension->second;
}

VyrMetaClass* VyrObject::GetMetaObject() const { return _lateType; }

// The new object shares the late type but has none of the extensions made so far.
VyrBaseUnknown* VyrObject::CreateItself() const { return new VyrObject(_lateType->GetName()); }

VyrBaseUnknown* VyrObject::GetExtension(const VyrMetaClass* extensionClass) const
{
  for (const auto& [meta, extension] : _extensions)
    if (meta == extensionClass)
      return extension;
  return nullptr;
}

// Keeps one extension per class, so that its state lasts between queries. A class without a
// factory gives null and leaves nothing behind.
VyrBaseUnknown* VyrObject::MakeExtension(VyrMetaClass* extensionClass)
{
  if (VyrBaseUnknown* existing = GetExtension(extensionClass))
    return existing;
  const VyrMetaClass::Factory factory = extensionClass->GetFactory();
  if (!factory)
    return nullptr;
  VyrBaseUnknown* extension = VyrMakeExtension(this, factory);
  _extensions.emplace_back(extensionClass, extension);
  return extension;
}

HRESULT VyrObject::QueryInterface(const IID& iid, void** out)
{
  if (!out)
    return E_INVALIDARG;
  *out = nullptr;
  // Answered by the object itself, without a search, so that this query gives the same pointer
  // whichever extensions exist.
  if (iid == IID_VyrBaseUnknown)
  {
    AddRef();
    *out = static_cast<VyrBaseUnknown*>(this);
    return S_OK;
  }
  VyrModule::Load();  // the extensions are declared by the registrations
  ForEachExtensionClass(_lateType, [&](VyrMetaClass* extensionClass) {
    const VyrDictionaryEntry* entry = VyrFillDictionary::Find(extensionClass, iid);
    if (!entry)
      return false;
    VyrBaseUnknown* extension = MakeExtension(extensionClass);
    if (!extension)
      return false;
    *out = entry->creator(extension);
    // A creator that yields null does not end the search: the next extension class is tried.
    return *out != nullptr;
  });
  return *out ? S_OK : E_NOINTERFACE;
}
