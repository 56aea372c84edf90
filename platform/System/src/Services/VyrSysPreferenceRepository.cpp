#include "VyrSysPreferenceRepository.h"

#include "VyrUnicodeString.h"

#include <cstdio>
#include <memory>
#include <mutex>

struct VyrPreferenceRegistry
{
  std::mutex guard;
  std::map<std::string, std::unique_ptr<VyrSysPreferenceRepository>> byName;

  static VyrPreferenceRegistry& Get()
  {
    static auto* const registry = new VyrPreferenceRegistry();  // lives until the process ends
    return *registry;
  }

  static VyrSysPreferenceRepository* Make(std::string name)
  {
    return new VyrSysPreferenceRepository(std::move(name));
  }
};

VyrSysPreferenceRepository* VyrSysPreferenceRepository::Open(const char* name)
{
  if (!name)
    return nullptr;
  VyrPreferenceRegistry& registry = VyrPreferenceRegistry::Get();
  const std::lock_guard lock(registry.guard);
  const auto found = registry.byName.find(name);
  return found == registry.byName.end() ? nullptr : found->second.get();
}

VyrSysPreferenceRepository* VyrSysPreferenceRepository::Create(const char* name)
{
  if (!name)
    return nullptr;
  VyrPreferenceRegistry& registry = VyrPreferenceRegistry::Get();
  const std::lock_guard lock(registry.guard);
  auto& slot = registry.byName[name];
  if (!slot)
    slot.reset(VyrPreferenceRegistry::Make(name));
  return slot.get();
}

HRESULT VyrSysPreferenceRepository::ReadPreference(const char* key, int& value) const
{
  VyrUnicodeString text;
  if (FAILED(ReadPreference(key, text)))
    return E_FAIL;
  return text.ConvertToNum(value) ? S_OK : E_FAIL;
}

HRESULT VyrSysPreferenceRepository::ReadPreference(const char* key, double& value) const
{
  VyrUnicodeString text;
  if (FAILED(ReadPreference(key, text)))
    return E_FAIL;
  return text.ConvertToNum(value) ? S_OK : E_FAIL;
}

HRESULT VyrSysPreferenceRepository::ReadPreference(const char* key, VyrUnicodeString& value) const
{
  if (!key)
    return E_FAIL;
  const auto found = _values.find(key);
  if (found == _values.end())
    return E_FAIL;
  value = VyrUnicodeString(found->second);
  return S_OK;
}

void VyrSysPreferenceRepository::WritePreference(const char* key, int value)
{
  if (key)
    _values[key] = std::to_string(value);
}

void VyrSysPreferenceRepository::WritePreference(const char* key, double value)
{
  if (!key)
    return;
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);  // reads back to the same double
  _values[key] = text;
}

void VyrSysPreferenceRepository::WritePreference(const char* key, const char* value)
{
  if (key)
    _values[key] = value ? value : "";
}

bool VyrSysPreferenceRepository::HasPreference(const char* key) const
{
  return key && _values.count(key) != 0;
}

void VyrSysPreferenceRepository::RemovePreference(const char* key)
{
  if (key)
    _values.erase(key);
}
