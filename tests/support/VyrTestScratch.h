// A folder of this process for a test's parts and meshes, emptied when made and removed at exit.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

struct VyrTestScratch
{
  explicit VyrTestScratch(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
  {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~VyrTestScratch()
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  VyrTestScratch(const VyrTestScratch&) = delete;
  VyrTestScratch& operator=(const VyrTestScratch&) = delete;

  std::filesystem::path folder;
};
