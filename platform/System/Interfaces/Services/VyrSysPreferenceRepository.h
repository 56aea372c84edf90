// The preference repository: named repositories of keys and values, set by the host.
//
// A repository holds text values under keys; a read converts the text to the type asked for. A
// key that is missing, or whose text is not of that type, leaves the value as it was, so that a
// preset default stays.
#pragma once

#include "VyrResult.h"

#include <map>
#include <string>

class VyrUnicodeString;

class VyrSysPreferenceRepository
{
public:
  // The repository of that name, or null when the host has not created it.
  static VyrSysPreferenceRepository* Open(const char* name);
  // The repository of that name, created empty when it does not exist; it lives until the
  // process ends.
  static VyrSysPreferenceRepository* Create(const char* name);

  const char* GetName() const { return _name.c_str(); }

  // S_OK when the key is there and its value is of the type; E_FAIL otherwise (value unchanged).
  HRESULT ReadPreference(const char* key, int& value) const;
  HRESULT ReadPreference(const char* key, double& value) const;
  HRESULT ReadPreference(const char* key, VyrUnicodeString& value) const;

  void WritePreference(const char* key, int value);
  void WritePreference(const char* key, double value);
  void WritePreference(const char* key, const char* value);
  bool HasPreference(const char* key) const;
  void RemovePreference(const char* key);

  VyrSysPreferenceRepository(const VyrSysPreferenceRepository&) = delete;
  VyrSysPreferenceRepository& operator=(const VyrSysPreferenceRepository&) = delete;

private:
  explicit VyrSysPreferenceRepository(std::string name) : _name(std::move(name)) {}
  friend struct VyrPreferenceRegistry;

  std::string _name;
  std::map<std::string, std::string> _values;
};
