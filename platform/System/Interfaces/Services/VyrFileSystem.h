// File and directory access. Paths use `/`.
#pragma once

#include "VyrListVal.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <string>
#include <string_view>

class VyrFileSystem
{
public:
  static bool Exists(const VyrUnicodeString& path);
  static bool IsFile(const VyrUnicodeString& path);
  static bool IsDirectory(const VyrUnicodeString& path);

  // The names (not paths) of the entries of a directory, sorted; E_FAIL when it is not one.
  static HRESULT ListDirectory(const VyrUnicodeString& path, VyrListVal<VyrUnicodeString>& names);

  // The whole content of a file; E_FAIL when it cannot be read (bytes emptied).
  static HRESULT ReadFile(const VyrUnicodeString& path, std::string& bytes);
  // Writes (replaces) a file; E_FAIL when it cannot be written.
  static HRESULT WriteFile(const VyrUnicodeString& path, std::string_view bytes);
  static HRESULT AppendToFile(const VyrUnicodeString& path, std::string_view bytes);

  // Creates a directory and its missing parents; S_FALSE when it already existed.
  static HRESULT MakeDirectory(const VyrUnicodeString& path);
  // Removes a file or an empty directory; S_FALSE when there was nothing.
  static HRESULT Remove(const VyrUnicodeString& path);

  // "a" + "/" + "b", with one separator.
  static VyrUnicodeString Join(const VyrUnicodeString& folder, const VyrUnicodeString& name);
  // The part before the last `/` ("" when none), and the part after it.
  static VyrUnicodeString Folder(const VyrUnicodeString& path);
  static VyrUnicodeString FileName(const VyrUnicodeString& path);
};
