// A folder of this process for a benchmark's parts and meshes, removed at exit.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace VyrBench
{
struct Scratch
{
  explicit Scratch(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
  {
    std::filesystem::create_directories(folder);
  }
  ~Scratch()
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
};
}  // namespace VyrBench
