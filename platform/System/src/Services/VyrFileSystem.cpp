/*
 * Gives access to files and folders by paths held as VyrUnicodeString, with outcomes reported as
 * an HRESULT or a bool. Writing and appending share one helper and differ only in the open mode.
 * The functions that join and split paths work on the text alone and do not touch the disk.
 */
#include "VyrFileSystem.h"

#include "VyrGetEnv.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
fs::path PathOf(const VyrUnicodeString& path) { return fs::path(path.Str()); }

HRESULT Store(const VyrUnicodeString& path, std::string_view bytes, std::ios::openmode mode)
{
  std::ofstream file(PathOf(path), std::ios::binary | mode);
  if (!file)
    return E_FAIL;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, since the last buffered bytes are written here and a full disk may
  // show only now.
  file.close();
  return file ? S_OK : E_FAIL;
}
}  // namespace

namespace
{
constexpr std::int64_t kNanoseconds = 1000000000;
// Longer than any clock tick of a file system's time stamps.
constexpr std::int64_t kStampMargin = 2 * kNanoseconds;
}  // namespace

HRESULT VyrFileSystem::GetStamp(const VyrUnicodeString& path, Stamp& stamp)
{
  // Reset first, so that a failure leaves an empty stamp and not the values of an earlier call.
  stamp = Stamp();
  struct stat status = {};
  if (path.IsEmpty() || ::stat(path.Str().c_str(), &status) != 0)
    return E_FAIL;
  stamp.Inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.Size = static_cast<std::int64_t>(status.st_size);
  // Seconds and nanoseconds become one count: 5 s and 20 ns give 5000000020.
  stamp.Written = static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanoseconds + status.st_mtim.tv_nsec;
  stamp.Changed = static_cast<std::int64_t>(status.st_ctim.tv_sec) * kNanoseconds + status.st_ctim.tv_nsec;
  return S_OK;
}

bool VyrFileSystem::IsRecent(const Stamp& stamp)
{
  timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t present = static_cast<std::int64_t>(now.tv_sec) * kNanoseconds + now.tv_nsec;
  // A file written this lately could be written again within the same clock tick, with no change
  // in its time stamp. With the margin of 2 s, a write 1.5 s ago is recent and one exactly 2 s ago
  // is not; a time in the future counts as recent.
  return stamp.Written > present - kStampMargin;
}

bool VyrFileSystem::Exists(const VyrUnicodeString& path)
{
  // With an error code the test does not throw: a path that cannot be examined counts as absent.
  std::error_code error;
  return !path.IsEmpty() && fs::exists(PathOf(path), error);
}

bool VyrFileSystem::IsFile(const VyrUnicodeString& path)
{
  std::error_code error;
  return !path.IsEmpty() && fs::is_regular_file(PathOf(path), error);
}

bool VyrFileSystem::IsDirectory(const VyrUnicodeString& path)
{
  std::error_code error;
  return !path.IsEmpty() && fs::is_directory(PathOf(path), error);
}

HRESULT VyrFileSystem::ListDirectory(const VyrUnicodeString& path, VyrListVal<VyrUnicodeString>& names)
{
  names.RemoveAll();
  std::error_code error;
  fs::directory_iterator entries(PathOf(path), error);
  if (error)
    return E_FAIL;
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : entries)
    found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());  // the same listing on every run
  for (std::string& name : found)
    names.Append(VyrUnicodeString(std::move(name)));
  return S_OK;
}

HRESULT VyrFileSystem::ReadFile(const VyrUnicodeString& path, std::string& bytes)
{
  bytes.clear();
  // Turns away folders, which some systems let a stream open, so that the failure shows only on
  // reading.
  if (!IsFile(path))
    return E_FAIL;
  std::ifstream file(PathOf(path), std::ios::binary);
  if (!file)
    return E_FAIL;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad())
  {
    bytes.clear();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT VyrFileSystem::WriteFile(const VyrUnicodeString& path, std::string_view bytes)
{
  return Store(path, bytes, std::ios::trunc);
}

HRESULT VyrFileSystem::AppendToFile(const VyrUnicodeString& path, std::string_view bytes)
{
  return Store(path, bytes, std::ios::app);
}

HRESULT VyrFileSystem::MakeDirectory(const VyrUnicodeString& path)
{
  if (path.IsEmpty())
    return E_INVALIDARG;
  // S_FALSE still passes SUCCEEDED, so a caller who only needs the folder to be there can ignore
  // the difference. Missing parent folders are created below as well.
  if (IsDirectory(path))
    return S_FALSE;
  std::error_code error;
  fs::create_directories(PathOf(path), error);
  return error ? E_FAIL : S_OK;
}

// Gives S_FALSE when there was nothing to remove. A folder is removed only when empty; one with
// content gives E_FAIL.
HRESULT VyrFileSystem::Remove(const VyrUnicodeString& path)
{
  std::error_code error;
  const bool removed = fs::remove(PathOf(path), error);
  if (error)
    return E_FAIL;
  return removed ? S_OK : S_FALSE;
}

// Puts exactly one slash between the two: "/a//" and "/b" give "/a/b". A name with a leading slash
// is thus taken relative to the folder, except when the folder is empty and the name is returned
// unchanged.
VyrUnicodeString VyrFileSystem::Join(const VyrUnicodeString& folder, const VyrUnicodeString& name)
{
  if (folder.IsEmpty())
    return name;
  if (name.IsEmpty())
    return folder;
  std::string joined = folder.Str();
  // Stops at one character, so that the root stays "/"; "/" and "b" then give "/b", with no second
  // slash.
  while (joined.size() > 1 && joined.back() == '/')
    joined.pop_back();
  std::string_view rest = name.Str();
  while (!rest.empty() && rest.front() == '/')
    rest.remove_prefix(1);
  if (joined != "/")
    joined += '/';
  joined += rest;
  return VyrUnicodeString(std::move(joined));
}

// The text before the last slash: "/a/b" gives "/a". The root keeps its slash, so "/b" gives "/",
// and a path without a slash has an empty folder.
VyrUnicodeString VyrFileSystem::Folder(const VyrUnicodeString& path)
{
  const int slash = path.SearchLastSubString("/");
  if (slash < 0)
    return VyrUnicodeString();
  return path.SubString(0, slash == 0 ? 1 : static_cast<std::size_t>(slash));
}

VyrUnicodeString VyrFileSystem::FileName(const VyrUnicodeString& path)
{
  const int slash = path.SearchLastSubString("/");
  return slash < 0 ? path : path.SubString(static_cast<std::size_t>(slash) + 1);
}

VyrUnicodeString VyrGetTempDirectory()
{
  const char* folder = VyrGetEnv("TMPDIR");
  // A variable set to nothing counts as unset; an empty folder would make Join return bare names.
  return VyrUnicodeString(folder && *folder ? folder : "/tmp");
}

VyrUnicodeString VyrMakePath(const VyrUnicodeString& folder, const VyrUnicodeString& name)
{
  return VyrFileSystem::Join(folder, name);
}
