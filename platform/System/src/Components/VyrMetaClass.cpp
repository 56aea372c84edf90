/*
 * Keeps one meta-object per name and the links between them: the base, the late types a class
 * extends, and the reverse list of extensions. Retrieve and LateType create a name that is absent,
 * so a late type can be named before the class of that name is defined. The registry and the links
 * change under one recursive lock, since these methods call one another while holding it.
 */
#include "VyrMetaClass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

// All meta-objects by name. Never destroyed: meta-objects outlive every component.
struct VyrMetaClassRegistry
{
  std::recursive_mutex guard;
  std::unordered_map<std::string, VyrMetaClass*> byName;

  static VyrMetaClassRegistry& Get()
  {
    static auto* const registry = new VyrMetaClassRegistry();
    return *registry;
  }

  // The caller holds the guard and has found the name absent: emplace would keep an earlier entry,
  // and the new object could not be found by name.
  VyrMetaClass* Make(const char* name, VyrMetaKind kind, VyrMetaClass* base, const char* framework,
                     const VyrIID* iid)
  {
    auto* made = new VyrMetaClass(name, kind, base, framework, iid);
    byName.emplace(made->_name, made);
    return made;
  }
};

VyrMetaClass::VyrMetaClass(const char* name, VyrMetaKind kind, VyrMetaClass* base, const char* framework,
                           const VyrIID* iid)
    : _name(name),
      _kind(kind),
      _base(base),
      _framework(framework ? framework : ""),
      _iid(iid ? *iid : VyrIID()),
      _hasIID(iid != nullptr)
{}

VyrMetaClass* VyrMetaClass::Retrieve(const char* name, VyrMetaKind kind, VyrMetaClass* base,
                                     const char* lateType, const char* framework, const VyrIID* iid)
{
  VyrMetaClassRegistry& registry = VyrMetaClassRegistry::Get();
  const std::lock_guard lock(registry.guard);
  if (const auto found = registry.byName.find(name); found != registry.byName.end())
  {
    VyrMetaClass* existing = found->second;
    // A late type first met by name and defined later as a class keeps its object but takes
    // the definition.
    if (existing->_kind == VyrMetaKind::LateType && kind != VyrMetaKind::LateType)
    {
      existing->_kind = kind;
      // Replaces a parent set earlier by LateType, even when the new base is null.
      existing->_base = base;
      existing->_framework = framework ? framework : "";
      if (iid)
      {
        existing->_iid = *iid;
        existing->_hasIID = true;
      }
      if (lateType)
        existing->SetExtensionOf(LateType(lateType));
    }
    // Unless a late type has just taken its definition, the other arguments are ignored: the first
    // class definition of a name stands.
    return existing;
  }
  VyrMetaClass* made = registry.Make(name, kind, base, framework, iid);
  if (lateType)
    made->SetExtensionOf(LateType(lateType));
  return made;
}

VyrMetaClass* VyrMetaClass::Find(const char* name)
{
  if (!name)
    return nullptr;
  VyrMetaClassRegistry& registry = VyrMetaClassRegistry::Get();
  const std::lock_guard lock(registry.guard);
  const auto found = registry.byName.find(name);
  return found == registry.byName.end() ? nullptr : found->second;
}

VyrMetaClass* VyrMetaClass::LateType(const char* name, const char* parent)
{
  VyrMetaClassRegistry& registry = VyrMetaClassRegistry::Get();
  const std::lock_guard lock(registry.guard);
  // An unknown parent is created too, as a late type without a base. The first parent given stays:
  // after LateType("A", "B"), a call LateType("A", "C") registers C but leaves B as the base of A.
  // A name given as its own parent gets no base, which would be a loop.
  VyrMetaClass* parentMeta = parent && *parent ? LateType(parent) : nullptr;
  VyrMetaClass* meta = Find(name);
  if (!meta)
    meta = registry.Make(name, VyrMetaKind::LateType, parentMeta, nullptr, nullptr);
  else if (!meta->_base && parentMeta && parentMeta != meta)
    meta->_base = parentMeta;
  return meta;
}

// Links both sides together, and once only: this class lists the late type, and the late type
// lists this class, in order of declaration.
void VyrMetaClass::SetExtensionOf(VyrMetaClass* lateType)
{
  if (!lateType || lateType == this)
    return;
  VyrMetaClassRegistry& registry = VyrMetaClassRegistry::Get();
  const std::lock_guard lock(registry.guard);
  if (std::find(_extended.begin(), _extended.end(), lateType) != _extended.end())
    return;
  _extended.push_back(lateType);
  lateType->_extensions.push_back(this);
}

bool VyrMetaClass::IsAKindOf(const char* name) const
{
  if (!name)
    return false;
  // Each step up the bases also goes into the late types extended there and, by recursion, into
  // their bases, so an extension is a kind of the type it extends. The links must hold no cycle
  // for this to end.
  for (const VyrMetaClass* meta = this; meta; meta = meta->_base)
  {
    if (meta->_name == name)
      return true;
    for (const VyrMetaClass* extended : meta->_extended)
      if (extended->IsAKindOf(name))
        return true;
  }
  return false;
}

std::vector<VyrMetaClass*> VyrMetaClass::GetExtensions() const
{
  VyrMetaClassRegistry& registry = VyrMetaClassRegistry::Get();
  const std::lock_guard lock(registry.guard);
  // A copy, made under the lock, so that the caller can walk it while further extensions are
  // declared.
  return _extensions;
}
