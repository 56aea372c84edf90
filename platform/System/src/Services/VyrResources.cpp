/*
 * Finds the resource folder from the place of the library that holds this code, and looks
 * reference files up there and in the folders of an environment variable. The resource folder is
 * worked out once per process, while the variable is read on each call. What is not found comes
 * back as an empty string.
 */
#include "VyrResources.h"

#include "VyrFileSystem.h"
#include "VyrGetEnv.h"

#include <dlfcn.h>
#include <filesystem>

namespace
{
// The folder of the shared object (or program) that holds this function.
std::filesystem::path OwnLibraryFolder()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) || !info.dli_fname)
    return {};
  std::error_code error;
  // Links are resolved, so a library loaded through a symbolic link is placed where its real file
  // lies, next to its resources.
  std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error)
    return {};
  return library.parent_path();
}

VyrUnicodeString FindFolder()
{
  const std::filesystem::path libraryFolder = OwnLibraryFolder();
  if (libraryFolder.empty())
    return VyrUnicodeString();
  std::error_code error;
  // A library in /opt/x/lib gives /opt/x/share/vyrqel/resources.
  const std::filesystem::path resources =
      std::filesystem::weakly_canonical(libraryFolder / ".." / "share" / "vyrqel" / "resources", error);
  if (error || !std::filesystem::is_directory(resources, error))
    return VyrUnicodeString();
  return VyrUnicodeString(resources.generic_string());
}
}  // namespace

const VyrUnicodeString& VyrResources::Folder()
{
  static const VyrUnicodeString folder = FindFolder();
  return folder;
}

VyrListVal<VyrUnicodeString> VyrResources::ReffilesPath()
{
  VyrListVal<VyrUnicodeString> folders;
  // First in the list, and so searched before the folders of the variable.
  if (!Folder().IsEmpty())
    folders.Append(Folder());
  if (const char* path = VyrGetEnv("VyrReffilesPath"))
  {
    std::string_view rest = path;
    while (!rest.empty())
    {
      // Empty pieces are skipped: "/a;;/b" adds "/a" and "/b".
      const std::size_t separator = rest.find(';');
      const std::string_view folder = rest.substr(0, separator);
      if (!folder.empty())
        folders.Append(VyrUnicodeString(folder));
      if (separator == std::string_view::npos)
        break;
      rest.remove_prefix(separator + 1);
    }
  }
  return folders;
}

namespace
{
// A name that stays inside the folder it is looked for in: not absolute, no ".." step.
bool StaysInside(const VyrUnicodeString& relative)
{
  const std::filesystem::path path(relative.Str());
  if (path.is_absolute())
    return false;
  // Compares whole steps: "a..b" passes, while "a/../b" is refused although it would end inside
  // the folder.
  for (const std::filesystem::path& step : path)
    if (step == "..")
      return false;
  return true;
}
}  // namespace

VyrUnicodeString VyrResources::FindReferenceFile(const VyrUnicodeString& relative)
{
  // Names come from mesh parts and rules; one must not reach files outside the folders.
  if (relative.IsEmpty() || !StaysInside(relative))
    return VyrUnicodeString();
  // The first folder that has the file wins, so a file among the resources hides one of the same
  // name in a folder of the variable.
  for (const VyrUnicodeString& folder : ReffilesPath())
  {
    VyrUnicodeString candidate = VyrFileSystem::Join(folder, relative);
    if (VyrFileSystem::IsFile(candidate))
      return candidate;
  }
  return VyrUnicodeString();
}
