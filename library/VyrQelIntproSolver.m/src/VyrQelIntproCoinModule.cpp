#include "VyrQelIntproCoinModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace
{
// The module, beside the library that holds this function.
const std::string& ModulePath()
{
  static const std::string path = [] {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname)
      return std::string(kVyrQelIntproCoinModule);
    return (std::filesystem::path(info.dli_fname).parent_path() / kVyrQelIntproCoinModule).string();
  }();
  return path;
}

const VyrQelIntproCoinEntries* LoadModule()
{
  void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? ::dlsym(module, kVyrQelIntproCoinEntry) : nullptr;
  return entry ? reinterpret_cast<VyrQelIntproCoinEntry>(entry)() : nullptr;
}
}  // namespace

const VyrQelIntproCoinEntries* VyrQelIntproCoin()
{
  // Loaded once and kept for the life of the process.
  static const VyrQelIntproCoinEntries* const entries = LoadModule();
  return entries;
}

const char* VyrQelIntproCoinPath() { return ModulePath().c_str(); }
