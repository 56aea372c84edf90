// File and directory access. Paths use `/`.
#pragma once

#include "VyrListVal.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <cstdint>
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

  // What tells a state of a file or a directory from the next: its inode, size, last write time and
  // last change time. A write, a replacement or an entry added to a directory changes it, unless it
  // falls within the clock tick of the last change: a stamp that is `IsRecent` does not yet prove the
  // same state. The change time, which no one can set, also tells a rewrite whose write time was put
  // back (a copy that keeps times) and a change of access rights.
  struct Stamp
  {
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    std::int64_t Written = 0;  // nanoseconds
    std::int64_t Changed = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  // E_FAIL (stamp reset) when there is nothing at the path.
  static HRESULT GetStamp(const VyrUnicodeString& path, Stamp& stamp);
  // Whether a stamp is too close to the present for a later change to show in it.
  static bool IsRecent(const Stamp& stamp);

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

// The directory for temporary files: $TMPDIR when set, else /tmp.
VyrUnicodeString VyrGetTempDirectory();
// A folder and a name joined as `VyrFileSystem::Join` does.
VyrUnicodeString VyrMakePath(const VyrUnicodeString& folder, const VyrUnicodeString& name);
