/*
 * Sends the developer log to a temporary file and reads it back on request. The process number in
 * its name keeps test processes running at once apart.
 */
#include "VyrTestDevLog.h"

#include "VyrDevLog.h"
#include "VyrFileSystem.h"

#include <filesystem>
#include <unistd.h>

VyrTestDevLogCapture::VyrTestDevLogCapture()
    : _path((std::filesystem::temp_directory_path() / ("vyrqel-devlog-" + std::to_string(getpid()) + ".log")).string())
{
  std::filesystem::remove(_path);
  VyrDevLog::OpenFile(_path.c_str());
}

VyrTestDevLogCapture::~VyrTestDevLogCapture()
{
  VyrDevLog::Close();
  std::filesystem::remove(_path);
}

std::string VyrTestDevLogCapture::Text() const
{
  VyrDevLog::Close();
  std::string text;
  VyrFileSystem::ReadFile(_path, text);
  VyrDevLog::OpenFile(_path.c_str());
  return text;
}

int VyrTestDevLogCapture::Count(const char* message) const
{
  const std::string text = Text();
  int count = 0;
  // The search resumes one character further, so overlapping matches count too: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
    ++count;
  return count;
}
