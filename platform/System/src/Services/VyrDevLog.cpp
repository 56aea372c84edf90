/*
 * Appends lines to a development log shared by the whole process. The file comes from an
 * environment variable at first use, or from OpenFile later; the flag `on` lets writers skip the
 * lock while no log is open.
 */
#include "VyrDevLog.h"

#include "VyrGetEnv.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace
{
struct Log
{
  std::mutex guard;
  std::FILE* file = nullptr;
  std::atomic<bool> on{false};

  Log()
  {
    if (const char* path = VyrGetEnv("VyrQelDevLog"); path && *path)
      Open(path);
  }

  bool Open(const char* path)
  {
    std::FILE* opened = std::fopen(path, "a");
    if (!opened)
      return false;
    // The old file is closed only once the new one is open, so a failed open leaves the log as it
    // was.
    if (file)
      std::fclose(file);
    file = opened;
    on = true;
    return true;
  }
};

Log& TheLog()
{
  static auto* const log = new Log();  // lives until the process ends, for late writers
  return *log;
}
}  // namespace

bool VyrDevLog::IsOn() { return TheLog().on.load(std::memory_order_relaxed); }

void VyrDevLog::Write(std::string_view line)
{
  Log& log = TheLog();
  if (!log.on.load(std::memory_order_relaxed))
    return;
  const std::lock_guard lock(log.guard);
  // Tested again under the lock, since Close may have run after the flag was read.
  if (!log.file)
    return;
  std::fwrite(line.data(), 1, line.size(), log.file);
  std::fputc('\n', log.file);
  // Flushed line by line, so that a crash does not lose the lines before it.
  std::fflush(log.file);
}

HRESULT VyrDevLog::OpenFile(const char* path)
{
  if (!path || !*path)
    return E_INVALIDARG;
  Log& log = TheLog();
  const std::lock_guard lock(log.guard);
  return log.Open(path) ? S_OK : E_FAIL;
}

void VyrDevLog::Close()
{
  Log& log = TheLog();
  const std::lock_guard lock(log.guard);
  log.on = false;
  if (log.file)
    std::fclose(log.file);
  log.file = nullptr;
}
